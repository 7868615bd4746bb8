#include "UPuzzleScreen.h"

#include "BlankArt.h"
#include "TestHelpers.h"
#include "UGNullWindow.h"
#include "UGRandom.h"
#include "UGSilentBassEngine.h"
#include "UGWidgetClasses.h"
#include "UGWidgetManager.h"
#include "UGameData.h"
#include "UGameManager.h"
#include "UParticleEffects.h"
#include "USCLTimeBar.h"
#include "USecretLevelWaitState.h"
#include "UTerraIncognitaWidget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace {

namespace fs = std::filesystem;

// The puzzle screen's widgets in a plain style: every name the screen looks up, nothing drawn (the
// labels, which would need a font, stay hidden).
const char* const ScreenXml = R"(<WidgetStyle Name="Plain" DefaultWidget="Widget"/>
<WidgetStyle Name="PlainDialog"><Visual Type="SolidRect" Name="Background"/></WidgetStyle>
<Widget Type="Widget" Name="PuzzleScreen" Style="Plain" Width="800" Height="600">
  <Widget Type="PuzzleScreen" Name="PuzzleScreen" Style="Plain" Width="800" Height="600">
    <Widget Type="Widget" Name="Interface" Style="Plain" Width="294" Height="600">
      <Widget Type="Label" Name="MovesCountLabel" Style="Plain" Visible="0"/>
      <Widget Type="Button" Name="UndoBtn" Style="Plain" Width="40" Height="40"/>
      <Widget Type="Button" Name="ContinueBtn" Style="Plain" Width="40" Height="40"/>
      <Widget Type="Widget" Name="TimeLineWidget" Style="Plain"/>
    </Widget>
    <Widget Type="Widget" Name="FieldWidget" Style="Plain"/>
    <Widget Type="Widget" Name="GameWidget" Style="Plain"/>
    <Widget Type="TerraIncognitaWidget" Name="TerraIncognitaWidget" Style="Plain" Visible="0"/>
    <Widget Type="Dialog" Name="TipDialog" Style="PlainDialog" Modal="1" Visible="0">
      <Widget Type="Button" Name="OkBtn" Style="Plain"/>
    </Widget>
    <Widget Type="GameDialog" Name="ExitConfirm" Style="PlainDialog" Modal="1" Visible="0">
      <Widget Type="Button" Name="YesBtn" Style="Plain"/>
      <Widget Type="Button" Name="NoBtn" Style="Plain"/>
    </Widget>
    <Widget Type="GameDialog" Name="WellDoneDialog" Style="PlainDialog" Modal="1" Visible="0">
      <Widget Type="Label" Name="RewardLabel" Style="Plain" Visible="0"/>
      <Widget Type="Button" Name="OkBtn" Style="Plain"/>
    </Widget>
    <Widget Type="GameDialog" Name="SCLAddScores" Style="PlainDialog" Modal="1" Visible="0">
      <Widget Type="Label" Name="SCLScores" Style="Plain" Visible="0"/>
      <Widget Type="Button" Name="OkBtn" Style="Plain"/>
    </Widget>
    <Widget Type="GameDialog" Name="SCLOutOfMoves" Style="PlainDialog" Modal="1" Visible="0">
      <Widget Type="Button" Name="OkBtn" Style="Plain"/>
    </Widget>
    <Widget Type="GameDialog" Name="SCLNoMoreMoves" Style="PlainDialog" Modal="1" Visible="0">
      <Widget Type="Button" Name="OkBtn" Style="Plain"/>
    </Widget>
    <Widget Type="GameDialog" Name="SCLOutOfTime" Style="PlainDialog" Modal="1" Visible="0">
      <Widget Type="Button" Name="OkBtn" Style="Plain"/>
    </Widget>
  </Widget>
</Widget>)";

// The pool of secret levels offered once a level's own is won: each pays its own MaxPoints for
// a full bar, and no two pay the same.
const std::vector<int> PoolMaxPoints = {1000, 2000, 4000};

std::string PoolXml() {
    std::string xml;
    for (int points : PoolMaxPoints) {
        xml += "<SecretLevelField SCLTimeLimit=\"100\" PuzzleMoves=\"3\" SecretLevelMarbles=\"123\" "
               "MaxPoints=\"" +
               std::to_string(points) +
               "\" IsBonusesCanDroppedOnPuzzle=\"0\" IsNewElementsDropping=\"0\"><Field>\n"
               "########\n#+22####\n#133####\n#311####\n</Field></SecretLevelField>\n";
    }
    return xml;
}

// Keeps whether the music was last paused or resumed.
class TMusicPauses : public TGSilentBassEngine {
public:
    TMusicPauses() : TGSilentBassEngine(0, 0) {}
    void PauseMusic(bool pause) override { Paused = pause; }
    bool Paused = false;
};

// The shipped game configuration over the small engine fixture, with the real puzzle screen built
// from a plain widget tree whenever the manager opens it; another screen is only recorded, and it
// takes the puzzle screen's place.
class PuzzleScreenVisits : public ::testing::Test {
protected:
    void SetUp() override {
        SetRandomSeed(7);
        data = test::CopyFixtureWithShippedGame("minimal", dir);
        dir.Write("minimal/config/game/levels/SecretLevels.xml", PoolXml());
        dir.Write("minimal/config/PuzzleScreen.xml", ScreenXml);
        info.ProgramFolder = data;
        info.UserFolder = dir.Path() / "user";
        info.Ticks = &ticks;
        info.Window = &window;
        info.Backend = &renderer;
        RegisterEngineWidgetClasses();
        RegisterPuzzleScreen();
        StartGame();
    }
    void StartGame() {
        game = std::make_unique<TGameData>(info, "GameConfig.xml", false);
        if (game->Players->NamedPlayerCount() == 0) {
            game->Players->SetPlayerSlot(1, game->Players->NewPlayer("Ada"));
        }
        game->SoundEngine = music;
        // The countdown and its lightning draw pictures; blank ones of the same names stand in.
        std::vector<test::TBlankSequence> sequences;
        for (const std::string& name : ParticleSequenceNames()) {
            sequences.push_back({name, 8, 8, 8});
        }
        for (int count = 1; count <= 4; ++count) {
            sequences.push_back({"ui/puzzlescreen/SCLGo" + std::to_string(count), 1, 24, 12});
        }
        shippedArt = std::move(game->ResManager);
        game->ResManager = test::MakeBlankArt(*game->Device, fonts, "PuzzleScreenTestArt", sequences, 256);
        globals = std::make_unique<TGameGlobals>(*game);
        Manager().ScreenSwitcher = [this](const std::string& screen, const std::string&) {
            switches.push_back(screen);
            if (screen == TPuzzleScreen::ClassName) {
                GetWidgetManager(*game).ShowScreenFromConfig(screen);
            } else {
                GetWidgetManager(*game).SetRoot(nullptr);
            }
        };
    }
    void TearDown() override {
        globals.reset();
        if (game) {
            game->ResManager = std::move(shippedArt);
        }
        game.reset();
    }
    TGameManager& Manager() const { return globals->Manager(); }
    TPlayerData& Progress() const { return Manager().Progress(); }
    TPuzzleScreen& Screen() const {
        TGWidget* root = GetWidgetManager(*game).Root();
        auto* screen =
            root ? dynamic_cast<TPuzzleScreen*>(root->FindChild(TPuzzleScreen::ClassName)) : nullptr;
        if (!screen) {
            throw std::runtime_error("the puzzle screen is not open");
        }
        return *screen;
    }
    TGWidget& Widget(const std::string& name) const { return *Screen().FindChild(name); }
    void Press(const std::string& dialog, const std::string& button = "OkBtn") {
        TGWidget& widget = *Widget(dialog).FindChild(button);
        widget.OnClick(widget);
    }
    // Frames as the game runs them: the widgets tick and draw, the frame ends. The sky behind the
    // screen's widgets needs pictures this fixture has not, so only the widgets draw.
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            game->GameClock->Step = FrameSeconds;
            game->InterfaceClock->Step = FrameSeconds;
            GetWidgetManager(*game).Update();
            if (TGWidget* root = GetWidgetManager(*game).Root()) {
                if (TGWidget* screen = root->FindChild(TPuzzleScreen::ClassName)) {
                    for (const std::unique_ptr<TGWidget>& widget : screen->Children()) {
                        widget->Draw();
                    }
                }
            }
            Manager().EndFrame();
        }
    }
    // A completed map opens the puzzle screen, and its fade-in ends.
    void OpenPuzzle() {
        Progress().PiecesFound = MapPieces;
        Manager().ShowPuzzleScreen();
        Frames(EffectFrames);
    }
    // The wait state sees the last box collected with half the time left.
    void WinWithHalfTheTime() {
        Manager().SCLTimeBar().SetFill(0.5);
        Screen().PuzzleWon();
    }
    std::vector<size_t> UsedPoolFields() const {
        std::vector<size_t> used;
        for (size_t i = 0; i < Progress().SecretLevelsUsed.size(); ++i) {
            if (Progress().SecretLevelsUsed[i]) {
                used.push_back(i);
            }
        }
        return used;
    }

    static constexpr double FrameSeconds = 0.02;
    // Long enough for any dissolve of the screen to end.
    static constexpr int EffectFrames = 80;
    static constexpr int MapPieces = 6;
    // The countdown's sounds and lightning end 3.3 s after it starts.
    static constexpr int IntroFrames = 170;

    test::TempDir dir;
    fs::path data;
    TGManualTickSource ticks{100};
    TGNullWindow window;
    TGNullRenderBackend renderer;
    TGAppStartInfo info;
    std::shared_ptr<TMusicPauses> music = std::make_shared<TMusicPauses>();
    std::unique_ptr<TGameData> game;
    TGNewXMLNode fonts{"Fonts"};
    std::unique_ptr<TGResManager> shippedArt;
    std::unique_ptr<TGameGlobals> globals;
    std::vector<std::string> switches;
};

// Level 2 is entered with level 1's secret level won, so a pool field is already chosen. Its own
// secret level is won first (the reward, no pool field used); then a repeated visit plays the
// chosen pool field and pays half of that field's MaxPoints, and only that field is used, even
// when the next field is asked for before the player leaves.
TEST_F(PuzzleScreenVisits, ARepeatedWinPaysThePlayedFieldsPointsAndUsesOnlyThatField) {
    Manager().SetSequentialSecretLevels();
    Manager().Player().AddSeenName("TSCLTip");
    Manager().Player().AddSeenName("TSCLBonusStarTip");
    Progress().Level = 2;
    Progress().SecretMapsCompleted = 1;
    Progress().SecretLevelWon = 1;
    Manager().ShowGameScreen(false);
    Manager().EndFrame();
    ASSERT_EQ(Progress().SecretLevelWon, 0) << "the level starts with its own secret level";

    OpenPuzzle();
    const int scoreBeforeFirst = Progress().Score;
    WinWithHalfTheTime();
    Frames(2);
    Press("WellDoneDialog");
    Frames(EffectFrames);
    WidgetAs<TTerraIncognitaWidget>(Widget("TerraIncognitaWidget")).Press();
    Frames(EffectFrames);
    EXPECT_EQ(Progress().Score - scoreBeforeFirst, TPuzzleScreen::FirstWinReward);
    EXPECT_EQ(Progress().SecretLevelWon, 1);
    EXPECT_EQ(UsedPoolFields(), std::vector<size_t>{}) << "the level's own field is not in the pool";
    ASSERT_NE(switches.back(), TPuzzleScreen::ClassName) << "the first visit has ended";

    OpenPuzzle();
    const size_t played = static_cast<size_t>(Progress().SecretLevelIndex);
    ASSERT_LT(played, PoolMaxPoints.size());
    const int scoreBefore = Progress().Score;
    WinWithHalfTheTime();
    const int announced = PoolMaxPoints[played] / 2;
    const TSecretLevelWaitState* wait = TheSecretLevelStateQueue().FindExact<TSecretLevelWaitState>();
    ASSERT_TRUE(wait) << "the repeated visit waits for the payout";
    EXPECT_EQ(wait->TargetScore, announced);
    Frames(5);
    // Preparing a level asks for the next secret level; the visit still uses the field it played.
    Manager().Player().SecretLevelFieldNode();
    Press("SCLAddScores");
    Frames(EffectFrames);
    EXPECT_EQ(Progress().Score - scoreBefore, announced);
    EXPECT_EQ(UsedPoolFields(), std::vector<size_t>{played});
    EXPECT_NE(switches.back(), TPuzzleScreen::ClassName) << "the repeated visit has ended";
}

// Only the notices that end or interrupt the puzzle, and the question whether to leave it, hold
// the music; it plays on under the payout and the reward, and comes back when a notice closes.
TEST_F(PuzzleScreenVisits, TheMusicWaitsWhileTheLeaveQuestionOrAnEndNoticeIsOpen) {
    Manager().Player().AddSeenName("TSCLTip");
    OpenPuzzle();
    Frames(IntroFrames);
    ASSERT_TRUE(Screen().IntroFinished());
    struct TCase {
        const char* Dialog;
        bool Holds;
    };
    const TCase cases[] = {{"ExitConfirm", true},  {"SCLOutOfMoves", true}, {"SCLNoMoreMoves", true},
                           {"SCLOutOfTime", true}, {"SCLAddScores", false}, {"WellDoneDialog", false}};
    for (const TCase& c : cases) {
        Widget(c.Dialog).Show();
        Frames(2);
        EXPECT_EQ(music->Paused, c.Holds) << c.Dialog;
        Widget(c.Dialog).Hide();
        Frames(EffectFrames);
        EXPECT_FALSE(music->Paused) << c.Dialog << " closed";
    }
}

// Play starts when both the countdown's sounds and lightning and its animotion are over: a
// longer countdown holds the puzzle, and without one the sounds alone start it.
TEST_F(PuzzleScreenVisits, PlayStartsWhenTheCountdownHasPlayed) {
    struct TCase {
        const char* Name;
        std::string CountDown;
        int FirstFrame;
        int LastFrame;
    };
    const TCase cases[] = {
        {"a countdown of five seconds",
         R"(<SCLGo><Channel Id="1"><Segment Type="Motion" Length="5"/></Channel></SCLGo>)", 250, 290},
        {"no countdown", "", 165, 200},
    };
    const fs::path gameScreen = data / "config" / "game" / "GameScreen.xml";
    const std::string shipped = test::ReadFile(gameScreen);
    for (const TCase& c : cases) {
        const size_t from = shipped.find("<SCLGo>");
        const size_t to = shipped.find("</SCLGo>") + std::string("</SCLGo>").size();
        ASSERT_NE(from, std::string::npos);
        dir.Write("minimal/config/game/GameScreen.xml",
                  shipped.substr(0, from) + c.CountDown + shipped.substr(to));
        TearDown();
        StartGame();
        Manager().Player().AddSeenName("TSCLTip");
        Progress().PiecesFound = MapPieces;
        Manager().ShowPuzzleScreen();
        Frames(1);
        int frames = 0;
        while (!Screen().IntroFinished() && frames < 1000) {
            Frames(1);
            ++frames;
        }
        EXPECT_GE(frames, c.FirstFrame) << c.Name;
        EXPECT_LE(frames, c.LastFrame) << c.Name;
    }
}

} // namespace
} // namespace qm
