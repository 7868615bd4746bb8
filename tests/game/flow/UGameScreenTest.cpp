/*
 * Tests the game screen through a widget tree built from inline XML, with a scripted host in place
 * of the rest of the game. The fixture registers the widget classes and installs the host as the
 * screen's static host. Each test then opens a fresh screen as the widget manager's root and
 * drives it with keys, mouse moves and frames. RunFrames advances the game clock and alternates
 * the screen's frame update with the state queue's update, so a state the screen pushes takes
 * effect in the same frame. The free functions tested alongside need no screen: dialog key
 * mapping, the back-animation schedule, the secret-map view and special resource names.
 */
#include "UGameScreen.h"

#include "Common/core/widgets/WidgetTestApp.h"
#include "UBars.h"
#include "UCoreStates.h"
#include "UGKeys.h"
#include "UGWidButton.h"
#include "UGWidCheckBox.h"
#include "UGWidLabel.h"
#include "UGWidScrollBar.h"
#include "UGWidgetClasses.h"
#include "UGameDialogs.h"
#include "game/play/BarTestHost.h"
#include "game/play/NullPlayManager.h"
#include "game/play/PlayTestHost.h"

#include <gtest/gtest.h>

#include <cmath>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace qm {
namespace {

// Every widget the screen looks up, in the plain style of the widget fixture.
std::string ScreenXml() {
    // The in-game menu's ShuffleBtn sits at 132,229 with size 52x52. That is the same rectangle as
    // the Shuffle tip's hot area in the game configuration, so a mouse over the button is also
    // over the tip.
    std::string xml =
        R"(<R><Widget Type="GameScreen" Name="GameScreen" Style="Plain" Width="800" Height="600">
      <Widget Type="Widget" Name="InGameMenu" Style="Plain" Width="226" Height="350">
        <Widget Type="Widget" Name="PanelInfoImage" Style="Plain"/>
        <Widget Type="Button" Name="ShuffleBtn" Style="Plain" X="132" Y="229" Width="52" Height="52"/>
        <Widget Type="Button" Name="MenuBtn" Style="Plain" X="40" Y="290" Width="52" Height="52"/>
        <Widget Type="Button" Name="ExitBtn" Style="Plain" X="122" Y="290" Width="52" Height="52"/>
        <Widget Type="Label" Name="ScoresValueLabel" Style="Plain"/>
        <Widget Type="Label" Name="BricksValueLabel" Style="Plain"/>
        <Widget Type="Label" Name="ScoreMultiplyMode" Style="Plain"/>
      </Widget>)";
    // Each ambient widget is an empty plain widget; the screen only has to find it by name.
    for (const char* name : {"BackgroundWidget", "SkyWidget", "CloudsWidget", "ConstructionWidget",
                             "BeforeWorkZoneWidget", "WorkZoneWidget", "AfterWorkZoneWidget",
                             "TimeLineWidget", "FieldWidget", "BrickWidget", "StateQueueWidget"}) {
        xml += std::string(R"(<Widget Type="Widget" Style="Plain" Name=")") + name + R"("/>)";
    }
    // The tip bubble starts hidden. The tip test expects it to be shown only while a tip is
    // current, with its Text label set from that tip's configured text.
    xml += R"(<Widget Type="Widget" Name="IntfTip" Style="Plain" Visible="0">
        <Widget Type="Label" Name="Text" Style="Plain"/></Widget>)";
    xml += R"(<Widget Type="Dialog" Style="Plain" Modal="1" Visible="0" Name="TipDialog">
        <Widget Type="Button" Name="OkBtn" Style="Plain"/></Widget>)";
    // These four share one layout: a modal game dialog with a single OkBtn, which Enter or Escape
    // answers in the dialog test.
    for (const char* name : {"SecretMapDialog", "LossLifeDialog1", "LossLifeDialog2", "GameOverDialog"}) {
        xml += std::string(R"(<Widget Type="GameDialog" Style="Plain" Modal="1" Visible="0" Name=")") + name +
               R"("><Widget Type="Button" Name="OkBtn" Style="Plain"/></Widget>)";
    }
    // The pause dialog names ResumeBtn as both its default and its back button, so Enter, Space
    // and Escape all resume from it. The options dialog names CancelBtn as its back button.
    xml += R"(<Widget Type="GameDialog" Style="Plain" Modal="1" Visible="0" Name="StageCompleteDialog">
        <Widget Type="Widget" Name="Icons" Style="Plain"/>
        <Widget Type="Widget" Name="ProgressBar" Style="Plain"/>
        <Widget Type="Label" Name="PercentCompleteLabel" Style="Plain"/>
        <Widget Type="Label" Name="BricksLabel" Style="Plain"/>
        <Widget Type="Label" Name="TimeBonusLabel" Style="Plain"/>
        <Widget Type="Label" Name="JewelsCaption" Style="Plain"/>
        <Widget Type="Label" Name="JewelsCompleteLabel" Style="Plain"/>
        <Widget Type="Label" Name="SecretMapOk" Style="Plain"/>
        <Widget Type="Button" Name="OkBtn" Style="Plain"/></Widget>
      <Widget Type="GameDialog" Style="Plain" Modal="1" Visible="0" Name="PauseDialog" DefaultButton="ResumeBtn"
              BackButton="ResumeBtn">
        <Widget Type="Widget" Name="ProgressBar" Style="Plain"/>
        <Widget Type="Label" Name="LevelLabel" Style="Plain"/>
        <Widget Type="Label" Name="SublevelLabel" Style="Plain"/>
        <Widget Type="Label" Name="PercentCompleteLabel" Style="Plain"/>
        <Widget Type="Button" Name="ResumeBtn" Style="Plain"/>
        <Widget Type="Button" Name="HelpBtn" Style="Plain"/>
        <Widget Type="Button" Name="OptionsBtn" Style="Plain"/>
        <Widget Type="Button" Name="ExitBtn" Style="Plain"/></Widget>
      <Widget Type="HelpDialog" Style="Plain" Modal="1" Visible="0" Name="HelpDialog">
        <Widget Type="Widget" Name="Page1" Style="Plain"/>
        <Widget Type="Widget" Name="Page2" Style="Plain"/>
        <Widget Type="Button" Name="BackBtn" Style="Plain"/>
        <Widget Type="Button" Name="NextBtn" Style="Plain"/></Widget>
      <Widget Type="OptionsDialog" Style="Plain" Modal="1" Visible="0" Name="OptionsDialog" BackButton="CancelBtn">
        <Widget Type="ScrollBar" Name="MusicVolume" Style="PlainSlider" Kind="Horizontal" UpDownButtons="0" Width="220" Height="20"/>
        <Widget Type="ScrollBar" Name="SoundVolume" Style="PlainSlider" Kind="Horizontal" UpDownButtons="0" Width="220" Height="20"/>
        <Widget Type="CheckBox" Name="FullScreen" Style="Plain" Width="20" Height="20"/>
        <Widget Type="CheckBox" Name="HardwareCursor" Style="Plain" Width="20" Height="20"/>
        <Widget Type="CheckBox" Name="ShowTips" Style="Plain" Width="20" Height="20"/>
        <Widget Type="CheckBox" Name="MuteSounds" Style="Plain" Width="20" Height="20"/>
        <Widget Type="Button" Name="OkBtn" Style="Plain"/>
        <Widget Type="Button" Name="CancelBtn" Style="Plain"/></Widget>)";
    // Closes the GameScreen element opened at the start, then the root element.
    return xml + "</Widget></R>";
}

// BonusReady gives the hint animation one channel with one motion segment of length 3. Tips are
// indexed in document order, so Shuffle is tip 0 and ExtraBonus is tip 1, as CurrentIntfTip
// reports them. The ExtraBonus hot area spans x from 13 to 75 and y from 520 to 596.
const char* const GameConfigXml = R"(<G>
  <GamesAni><BonusReady><Channel Id="0"><Segment Type="Motion" Length="3"/></Channel></BonusReady></GamesAni>
  <IntfTip Id="Shuffle" HotX="132" HotY="229" HotWidth="52" HotHeight="52" TipX="60" TipY="196" Text="Shuffle"/>
  <IntfTip Id="ExtraBonus" HotX="13" HotY="520" HotWidth="62" HotHeight="76" TipX="20" TipY="486" Text="Bonus"/>
</G>)";

// Stands for any bonus state: the screen only asks whether one is queued.
class TFakeBonusState : public TGameState {
public:
    using TGameState::TGameState;
    // Answering true makes the queue hold a bonus state, which the frame-motion test expects to
    // leave the screen ambient.
    bool IsBonusState() const override { return true; }
};

// Receives the keys the screen passes on to play.
class TKeyState : public TGameState {
public:
    using TGameState::TGameState;
    // Records each key that reaches play, so the pause test can tell which keys the screen kept
    // for itself.
    void KeyDown(int key, const TGInputState&) override { Keys.push_back(key); }
    std::vector<int> Keys;
};

// Only the mouse-bonus flag is scripted. The hint test arms it to show that a bonus being aimed
// suppresses the bonus-ready hint.
class TScreenManager : public test::TNullPlayManager {
public:
    bool MouseBonusArmed() const override { return Armed; }
    bool Armed = false;
};

// The fields below decide what the screen sees, and Kinds and BricksHidden record what it did.
// Every bar except the bonus bar is absent, and hooks with no bearing on these tests do nothing.
class TScreenHost : public IGameScreenHost {
public:
    TGameStateQueue& StateQueue() override { return Queue; }
    TField* CurrentField() override { return Field; }
    TTimeBar* TimeBar() override { return nullptr; }
    TBrickBar* BrickBar() override { return nullptr; }
    TShuffleBar* ShuffleBar() override { return nullptr; }
    TBonusBar* BonusBar() override { return &Bonus; }
    PGXMLNode GameConfig() const override { return Config; }
    PGXMLNode CurrentLevelConfig() const override { return nullptr; }
    // Each bonus state the screen creates is logged by kind and pushed onto the queue, so tests
    // can check both the number of creations and the queue's contents.
    void PushBonusState(int kind) override {
        Kinds.push_back(kind);
        Queue.Push<TFakeBonusState>();
    }
    size_t BricksInFlight() const override { return Flying; }
    int SelectedBonusKind() const override { return Selected; }
    bool ShowTips() const override { return true; }
    double ConstructionBuiltRatio() const override { return 0.5; }
    int RemainingConstructionCells() const override { return 12; }
    int SubLevelNumber() const override { return 1; }
    TStageSecretMaps StageSecretMaps() const override { return Maps; }
    // In the first test the intro runs only when this is false; most tests keep it true so that no
    // intro holds the screen.
    bool LowVideoMemory() const override { return LowMemory; }
    void SetBricksInFlightHidden(bool hidden) override { BricksHidden = hidden; }
    int Score() const override { return 0; }
    int BricksInStock() const override { return 0; }
    bool ScoreMultiplierOn() const override { return false; }
    bool IsDeveloperUser() const override { return false; }
    std::vector<std::string> DiagnosticLines() const override { return {}; }
    void UpdatePlayTime() override {}
    void SublevelShown() override {}
    void UpdateMusic() override {}
    void UpdateSoundLimiters() override {}
    void PauseFieldTransformationSound(bool /*paused*/) override {}
    void ShowMenuScreen() override {}
    void ShowBonusScreen(int /*page*/) override {}
    void LoadSpecialResources() override {}
    void DrawWorkZone() override {}
    void DrawSmallMonument() override {}
    void DrawSky() override {}
    void DrawClouds() override {}
    void DrawBackdrop() override {}
    void DrawCabin(int /*x*/, int /*y*/, int /*layer*/) override {}
    void ShiftClouds(int /*dy*/, double /*seconds*/) override {}
    uint32_t BackgroundTint() const override { return 0xFFFFFFFF; }
    void DrawWorkZoneForeground() override {}
    void WorkZoneClick(int /*x*/, int /*y*/) override {}
    void SetWorkZoneFrozen(bool /*frozen*/) override {}
    void ScreenBuilt() override {}
    void PlayResumedFromOtherScreen() override {}

    // Members are built in declaration order: Manager must exist before Queue takes its address,
    // and Bars before Bonus takes it.
    TScreenManager Manager;
    TGameStateQueue Queue{&Manager};
    test::TBarTestHost Bars;
    TBonusBar Bonus{Bars};
    PGXMLNode Config = test::WidgetTestApp::Parse(GameConfigXml, "G.xml");
    std::vector<int> Kinds;
    int Selected = 0;
    bool LowMemory = true;
    bool BricksHidden = false;
    size_t Flying = 0;
    TField* Field = nullptr;
    TStageSecretMaps Maps;
};

class GameScreenTest : public ::testing::Test {
protected:
    // Engine classes are registered before the game screen's, and the host is installed before any
    // screen exists, because Open builds the screen from XML by type name.
    GameScreenTest() {
        RegisterEngineWidgetClasses();
        RegisterGameScreenClasses();
        TGameScreen::SetHost(&Host);
    }
    // Clearing the root first destroys the screen while its host is still installed; only after
    // that is the host removed.
    ~GameScreenTest() override {
        Test.Manager().SetRoot(nullptr);
        TGameScreen::SetHost(nullptr);
    }

    // Builds the screen and shows it as the manager's root.
    TGameScreen& Open() {
        // Each call parses the XML anew and replaces the manager's root, so every case starts with
        // fresh dialogs and a freshly shown screen. The manager owns the returned screen, which
        // lives until the next Open or the fixture's teardown.
        PGXMLNode root = test::WidgetTestApp::Parse(ScreenXml(), "screens.xml");
        std::unique_ptr<TGWidget> screen =
            CreateAbstract(Test.App(), TGXMLWidgetParams(root->GetCollection("Widget")->GetItem(0)));
        // A reference dynamic_cast throws std::bad_cast if the first widget is not a game screen.
        auto& result = dynamic_cast<TGameScreen&>(*screen);
        Test.Manager().SetRoot(std::move(screen));
        result.ShowScreen();
        return result;
    }

    // Frames of the screen's own update with the game clock at `step` seconds.
    void RunFrames(TGameScreen& screen, int frames, double step = 0.01) {
        // Each frame adds `step` seconds of game time; a step of zero stands for paused play in
        // the hint test.
        Test.App().GameClock->Step = step;
        for (int i = 0; i < frames; ++i) {
            // The screen updates before the queue, so a bonus state pushed in this frame is
            // already running when the frame ends.
            screen.UpdateFrame();
            Host.Queue.Update();
        }
    }

    // Host is declared before Test, so it is built first and destroyed last, and it outlives the
    // widget app.
    TScreenHost Host;
    test::WidgetTestApp Test;
};

// Builds an input state whose only set key is Alt (VK_MENU), to tell Alt+Enter apart from Enter.
TGInputState Keys(bool alt) {
    TGInputState state;
    state.Keys[VK_MENU] = alt;
    return state;
}

TEST_F(GameScreenTest, PauseKeysToggleOnlyWhenNothingHoldsTheScreen) {
    struct TCase {
        const char* Name;
        int Key;
        bool Alt;
        const char* OpenDialog;
        bool Intro;
        bool Paused;
    };
    // Escape, Space and Enter pause. Alt+Enter does not, and no key pauses while a dialog is up or
    // the intro runs. Whatever pauses also hides the flying bricks and pauses the queue.
    const TCase cases[] = {
        {"Escape", VK_ESCAPE, false, nullptr, false, true},
        {"Space", VK_SPACE, false, nullptr, false, true},
        {"Enter", VK_RETURN, false, nullptr, false, true},
        {"Alt+Enter", VK_RETURN, true, nullptr, false, false},
        {"Escape over the stage-complete dialog", VK_ESCAPE, false, "StageCompleteDialog", false, false},
        {"Escape over a loss dialog", VK_ESCAPE, false, "LossLifeDialog1", false, false},
        {"Escape during the intro", VK_ESCAPE, false, nullptr, true, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The intro runs only when video memory is not low, so this line decides whether the case
        // starts in the intro.
        Host.LowMemory = !c.Intro;
        // The key state is pushed before the screen opens. The queue update below then makes it
        // the running state that receives the keys passed on.
        Host.Queue.Clear();
        auto& keys = Host.Queue.Push<TKeyState>();
        TGameScreen& screen = Open();
        Host.Queue.Update();
        EXPECT_EQ(screen.IntroRunning(), c.Intro);
        if (c.OpenDialog) {
            // A null callback is enough here, because the case only checks that the open dialog
            // blocks the pause.
            screen.ShowDialog(c.OpenDialog, nullptr);
        }
        // The key goes straight to the screen rather than through the widget manager, to test the
        // screen's own handling.
        screen.KeyDown(c.Key, Keys(c.Alt));
        EXPECT_EQ(screen.Paused(), c.Paused);
        EXPECT_EQ(Host.Queue.Paused(), c.Paused);
        EXPECT_EQ(Host.BricksHidden, c.Paused);
        // Alt+Enter belongs to the window (full screen), so play sees it; the pause keys it
        // does not.
        EXPECT_EQ(keys.Keys, c.Alt ? std::vector<int>{VK_RETURN} : std::vector<int>{});
        if (c.Paused) {
            // Now the pause dialog answers the key, as the widget manager hands it round.
            Test.Manager().KeyDown(c.Key);
            EXPECT_FALSE(screen.Paused());
            EXPECT_FALSE(Host.BricksHidden) << "the bricks fly on in sight";
        }
    }
}

// Frames where the board waits for the player and only ambient things move are presented at a
// lower rate; whatever play or the screen starts brings the full rate back.
TEST_F(GameScreenTest, TheBoardAtRestIsAmbientAndWhatPlayStartsIsLively) {
    test::TTestHost playHost;
    // Declared outside the loop so the lambdas can capture it by reference; each case replaces it
    // with a new board.
    std::unique_ptr<TField> field = test::MakeField(playHost, {"123", "231", "312"});
    struct TCase {
        const char* Name;
        std::function<void(TGameScreen&)> Start;
        TGFrameMotion Motion;
    };
    // The first three cases expect ambient frames: nothing happening, a pause, or a bonus state
    // that only waits. Each later case adds one thing in motion and expects lively frames.
    const TCase cases[] = {
        {"the board waits", [](TGameScreen&) {}, fmAmbient},
        {"play is paused", [](TGameScreen& s) { s.SetPaused(true); }, fmAmbient},
        {"a bonus waits to be used", [this](TGameScreen&) { Host.Queue.Push<TFakeBonusState>(); }, fmAmbient},
        {"another play state runs", [this](TGameScreen&) { Host.Queue.Push<TKeyState>(); }, fmLively},
        {"bricks fly", [this](TGameScreen&) { Host.Flying = 2; }, fmLively},
        {"a marble is on its way", [&field](TGameScreen&) { field->Cell(1, 1).Ready = false; }, fmLively},
        {"the board shakes", [&field](TGameScreen&) { field->ShakeTime = 0.5; }, fmLively},
        {"a dialog comes up",
         [this](TGameScreen& s) {
             // Low memory is turned off for this case only; the loop sets it back to true at the
             // start of each case.
             Host.LowMemory = false;
             s.ShowDialog("TipDialog", nullptr);
         },
         fmLively},
        {"the bonus-ready hint plays",
         [this](TGameScreen& s) {
             // A full bar with kind 4 selected makes one frame create a bonus state and start the
             // bonus-ready hint, which counts as motion.
             Host.Bonus.Add(1.0);
             Host.Selected = 4;
             RunFrames(s, 1);
         },
         fmLively},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Every case starts from the same rest: only a wait state queued, an empty bonus bar, no
        // bonus selected, nothing flying and a fresh board.
        Host.Queue.Clear();
        Host.Queue.Push<TWaitState>();
        Host.Bonus.ResetBar();
        Host.Selected = 0;
        Host.Flying = 0;
        Host.LowMemory = true;
        field = test::MakeField(playHost, {"123", "231", "312"});
        Host.Field = field.get();
        TGameScreen& screen = Open();
        // Two frames let the screen settle before the check that it is at rest.
        RunFrames(screen, 2);
        ASSERT_EQ(Test.Manager().FrameMotion(), fmAmbient) << "at rest before";
        c.Start(screen);
        // One queue update makes a state pushed by the case the running state before the frame
        // motion is read.
        Host.Queue.Update();
        EXPECT_EQ(Test.Manager().FrameMotion(), c.Motion);
    }
    // The host must not keep pointing at the board, which is destroyed when the test ends.
    Host.Field = nullptr;
}

TEST_F(GameScreenTest, AFullBonusBarCreatesOneBonusStateOfAValidKind) {
    struct TCase {
        int Selected;
        std::vector<int> Created;
    };
    // The save file keeps flags above the seventh bit.
    const TCase cases[] = {{4, {4}}, {15, {15}}, {0x80 | 7, {7}}, {3, {}}, {16, {}}, {0, {}}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Selected);
        Host.Queue.Clear();
        Host.Kinds.clear();
        Host.Bonus.ResetBar();
        Host.Bonus.Add(1.0);
        Host.Selected = c.Selected;
        TGameScreen& screen = Open();
        // stderr is captured over five frames to count how many times a refused kind is reported.
        testing::internal::CaptureStderr();
        RunFrames(screen, 5);
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(Host.Kinds, c.Created);
        // Creating a bonus state does not empty the bar, yet five frames with the bar still full
        // create only one state.
        EXPECT_GE(Host.Bonus.Total(), TBonusBar::ReadyAt) << "the bar stays full";
        // A kind counts as refused when one is selected but the case expects nothing to be
        // created; with kind 0 there is nothing to report.
        const bool refused = c.Selected != 0 && c.Created.empty();
        // A refused kind is reported in one line, not once a frame, and play goes on.
        const size_t lines = static_cast<size_t>(std::count(errors.begin(), errors.end(), '\n'));
        EXPECT_EQ(lines, refused ? 1u : 0u) << errors;
        EXPECT_EQ(errors.find("TGameScreen.CreateBonusState") != std::string::npos, refused) << errors;
    }
}

TEST_F(GameScreenTest, TheBonusReadyHintStartsAtMostOnceAMinuteOfGameTime) {
    Host.Bonus.Add(1.0);
    Host.Selected = 4;
    TGameScreen& screen = Open();
    // One frame creates the bonus state and starts the hint at once.
    RunFrames(screen, 1, 1.0);
    EXPECT_EQ(screen.BonusReadyStarts(), 1);
    // After these frames the clock reads 59 s, less than a minute since the first start at 1 s.
    // The two frames that follow reach 61 s and bring the second start.
    RunFrames(screen, 58, 1.0);
    EXPECT_EQ(screen.BonusReadyStarts(), 1);
    RunFrames(screen, 2, 1.0);
    EXPECT_EQ(screen.BonusReadyStarts(), 2);
    // Paused play does not count towards the minute.
    RunFrames(screen, 500, 0.0);
    EXPECT_EQ(screen.BonusReadyStarts(), 2);
    // An armed bonus is being aimed: no hint.
    Host.Manager.Armed = true;
    // Two minutes of game time with the bonus armed start no hint.
    RunFrames(screen, 120, 1.0);
    EXPECT_EQ(screen.BonusReadyStarts(), 2);
    // The bar stayed full for the whole test, yet only one bonus state, of kind 4, was ever
    // created.
    EXPECT_EQ(Host.Kinds, std::vector<int>{4});
}

// Options that only remember what was set and how often they were saved.
class TRecordedOptions : public IGameOptions {
public:
    int MusicVolume() const override { return Music; }
    int SoundVolume() const override { return Sound; }
    bool FullScreen() const override { return Full; }
    bool HardwareCursor() const override { return Cursor; }
    bool TipsEnabled() const override { return Tips; }
    bool MuteSounds() const override { return Muted; }
    void SetMusicVolume(int volume) override { Music = volume; }
    void SetSoundVolume(int volume) override { Sound = volume; }
    void SetFullScreen(bool on) override { Full = on; }
    void SetHardwareCursor(bool on) override { Cursor = on; }
    void SetTipsEnabled(bool on) override { Tips = on; }
    void SetMuteSounds(bool on) override { Muted = on; }
    // Saves counts writes, which tells Enter in the options dialog apart from Escape, which must
    // save nothing.
    void SaveOptions() override { ++Saves; }

    // These are the values the options dialog sees when it opens. Music 40 is expected to put the
    // slider at 80 on its track, and Escape must bring music back to 40 and tips back on.
    int Music = 40, Sound = 60, Saves = 0;
    bool Full = false, Cursor = true, Tips = true, Muted = false;
};

// Every dialog of the game screen answers Enter (its default button) and Escape (its way back);
// only the dialog on top answers, once per key, and play stays paused under the options and the
// help that the pause opens.
TEST_F(GameScreenTest, EveryDialogAnswersEnterAndEscape) {
    struct TCase {
        const char* Name;
        // Opens the dialogs; the last one opened is on top.
        std::function<void(TGameScreen&)> Open;
        int Key;
        // What the key must have done.
        std::function<void(TGameScreen&)> Check;
    };
    TRecordedOptions options;
    bool okRan = false;
    // Pauses, then clicks the named button of the pause dialog with the dialog itself as sender,
    // so the options or the help open on top of the pause.
    auto pauseThen = [](const char* dialog) {
        return [dialog](TGameScreen& s) {
            s.SetPaused(true);
            s.GetChild("PauseDialog").GetChildAs<TGWidButton>(dialog).OnClick(s.GetChild("PauseDialog"));
        };
    };
    auto visible = [](TGameScreen& s, const char* name) { return s.GetChild(name).IsVisible(); };
    const TCase cases[] = {
        {"Enter resumes from the pause", [](TGameScreen& s) { s.SetPaused(true); }, VK_RETURN,
         [&](TGameScreen& s) {
             EXPECT_FALSE(s.Paused());
             EXPECT_FALSE(visible(s, "PauseDialog"));
         }},
        {"Escape resumes from the pause", [](TGameScreen& s) { s.SetPaused(true); }, VK_ESCAPE,
         [&](TGameScreen& s) { EXPECT_FALSE(s.Paused()); }},
        {"Enter keeps the options and writes them", pauseThen("OptionsBtn"), VK_RETURN,
         [&](TGameScreen& s) {
             EXPECT_EQ(options.Saves, 1);
             EXPECT_EQ(options.Music, 7) << "the change made while open stays";
             EXPECT_TRUE(options.Muted);
             EXPECT_FALSE(visible(s, "OptionsDialog"));
             EXPECT_TRUE(s.Paused()) << "the pause below did not hear the key";
             EXPECT_TRUE(visible(s, "PauseDialog"));
             EXPECT_TRUE(Host.Queue.Paused());
         }},
        {"Escape cancels the options", pauseThen("OptionsBtn"), VK_ESCAPE,
         [&](TGameScreen& s) {
             EXPECT_EQ(options.Saves, 0);
             EXPECT_EQ(options.Music, 40) << "the volume of the moment the dialog opened";
             EXPECT_TRUE(options.Tips);
             EXPECT_FALSE(options.Muted) << "the sounds play again";
             EXPECT_FALSE(visible(s, "OptionsDialog"));
             EXPECT_TRUE(s.Paused());
         }},
        {"Enter turns the help's page", pauseThen("HelpBtn"), VK_RETURN,
         [&](TGameScreen& s) {
             EXPECT_EQ(s.GetChildAs<THelpDialog>("HelpDialog").Page(), 1);
             EXPECT_TRUE(visible(s, "HelpDialog"));
         }},
        {"Escape closes the help back to the pause", pauseThen("HelpBtn"), VK_ESCAPE,
         [&](TGameScreen& s) {
             EXPECT_FALSE(visible(s, "HelpDialog"));
             EXPECT_TRUE(s.Paused());
             EXPECT_TRUE(visible(s, "PauseDialog"));
         }},
        {"Escape on the help's second page turns back",
         [&](TGameScreen& s) {
             // Next turns the help to page 1 first, so that Escape has a page to turn back to.
             pauseThen("HelpBtn")(s);
             s.GetChildAs<THelpDialog>("HelpDialog").Next();
         },
         VK_ESCAPE,
         [&](TGameScreen& s) {
             EXPECT_EQ(s.GetChildAs<THelpDialog>("HelpDialog").Page(), 0);
             EXPECT_TRUE(visible(s, "HelpDialog"));
             EXPECT_TRUE(s.GetChild("HelpDialog").GetChild("NextBtn").IsVisible());
         }},
        {"Enter leaves the stage-complete dialog",
         [&](TGameScreen& s) { s.ShowDialog("StageCompleteDialog", [&] { okRan = true; }); }, VK_RETURN,
         [&](TGameScreen& s) {
             EXPECT_TRUE(okRan);
             EXPECT_FALSE(visible(s, "StageCompleteDialog"));
         }},
        {"Escape leaves the stage-complete dialog",
         [&](TGameScreen& s) { s.ShowDialog("StageCompleteDialog", [&] { okRan = true; }); }, VK_ESCAPE,
         [&](TGameScreen&) { EXPECT_TRUE(okRan); }},
        {"Escape answers a loss dialog",
         [&](TGameScreen& s) { s.ShowDialog("LossLifeDialog1", [&] { okRan = true; }); }, VK_ESCAPE,
         [&](TGameScreen& s) {
             EXPECT_TRUE(okRan);
             EXPECT_FALSE(s.Paused()) << "the key went to the dialog, not to the pause";
         }},
        {"Enter answers the game-over dialog",
         [&](TGameScreen& s) { s.ShowDialog("GameOverDialog", [&] { okRan = true; }); }, VK_RETURN,
         [&](TGameScreen&) { EXPECT_TRUE(okRan); }},
        {"Enter answers the tip", [&](TGameScreen& s) { s.ShowDialog("TipDialog", [&] { okRan = true; }); },
         VK_RETURN, [&](TGameScreen&) { EXPECT_TRUE(okRan); }},
        {"a letter does nothing",
         [&](TGameScreen& s) { s.ShowDialog("StageCompleteDialog", [&] { okRan = true; }); }, 'A',
         [&](TGameScreen& s) {
             EXPECT_FALSE(okRan);
             EXPECT_TRUE(visible(s, "StageCompleteDialog"));
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Host.LowMemory = true;
        Host.Queue.Clear();
        // Options and okRan are reset in place, since the cases capture them by reference.
        options = TRecordedOptions();
        okRan = false;
        TGameScreen& screen = Open();
        // The options dialog gets the recorded options before any case can open it, so its
        // controls read and write them.
        auto& dialog = screen.GetChildAs<TOptionsDialog>("OptionsDialog");
        dialog.SetOptions(&options);
        c.Open(screen);
        // Runs only when the options dialog is open. The slider must first show music 40; then
        // music is set to 7, tips turned off and sounds muted, each applying at once, before the
        // key is sent.
        if (dialog.IsVisible()) {
            auto& music = dialog.GetChildAs<TGWidScrollBar>("MusicVolume");
            EXPECT_DOUBLE_EQ(music.Slider().X, 0.4 * 200) << "the slider shows the volume on its track";
            music.SetValue(7, true);
            ASSERT_EQ(options.Music, 7) << "a slider applies at once";
            dialog.GetChildAs<TGWidCheckBox>("ShowTips").Click(TGInputState());
            ASSERT_FALSE(options.Tips);
            dialog.GetChildAs<TGWidCheckBox>("MuteSounds").Click(TGInputState());
            ASSERT_TRUE(options.Muted) << "the mute switch applies at once";
        }
        // Key down and key up go through the widget manager, which hands them to the dialog on
        // top.
        Test.Manager().KeyDown(c.Key);
        Test.Manager().KeyUp(c.Key);
        c.Check(screen);
    }
}

// Alt+Enter is the window's: no dialog takes it for its default button.
TEST(DialogKeyActionTest, EnterSpaceAndEscapeButNotAltEnter) {
    // Enter and Space map to the default button and Escape to the back button. With Alt held,
    // Enter maps to nothing, as does any other key.
    EXPECT_EQ(DialogKeyAction(VK_RETURN, false), TDialogKeyAction::Default);
    EXPECT_EQ(DialogKeyAction(VK_SPACE, false), TDialogKeyAction::Default);
    EXPECT_EQ(DialogKeyAction(VK_ESCAPE, false), TDialogKeyAction::Back);
    EXPECT_EQ(DialogKeyAction(VK_RETURN, true), TDialogKeyAction::None);
    EXPECT_EQ(DialogKeyAction('A', false), TDialogKeyAction::None);
}

TEST(BackAniScheduleTest, StartsAtWholeSecondsThatThePeriodDivides) {
    struct TCase {
        const char* Name;
        TBackAniSchedule::TEntry Entry;
        double Step;
        std::vector<int> Starts;
    };
    // In these cases a start falls on a whole second that is a multiple of the period and not
    // before the delay. Delay 5 with period 3 first starts at 6, then every 3 s unless the entry
    // runs once. Period 4 with no delay starts at 4.
    const TCase cases[] = {
        {"once, delay 5, period 3", {3, 5.0, true}, 0.01, {6}},
        {"once, at frames of 30 ms", {3, 5.0, true}, 0.03, {6}},
        {"repeating, delay 5, period 3", {3, 5.0, false}, 0.01, {6, 9, 12, 15, 18}},
        {"period 4, no delay", {4, 0.0, false}, 0.01, {4, 8, 12, 16, 20}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TBackAniSchedule schedule;
        schedule.Add(c.Entry);
        std::vector<int> starts;
        // This runs 20.5 s of frames, which is 2050 frames at 10 ms or 683 at 30 ms, so starts up
        // to 20 s are counted and 21 s is never reached.
        const int frames = static_cast<int>(20.5 / c.Step);
        for (int i = 0; i < frames; ++i) {
            if (!schedule.Step(c.Step).empty()) {
                // The clock is rounded because a sum of steps like 0.01 drifts away from the exact
                // second.
                starts.push_back(static_cast<int>(std::lround(schedule.Clock())));
            }
        }
        EXPECT_EQ(starts, c.Starts);
    }
}

// The help's texts are the configuration's HelpText elements: each on its page, in document
// order, broken into lines where the text breaks; a page without texts shows none.
TEST_F(GameScreenTest, TheHelpShowsTheConfiguredTextsOfEachPage) {
    THelpDialog& help = Open().GetChildAs<THelpDialog>("HelpDialog");
    const PGXMLNode config = test::WidgetTestApp::Parse(
        "<G><HelpText Page=\"1\" Font=\"F\" X=\"1\" Y=\"2\">Bricks\nfly</HelpText>"
        "<HelpText Page=\"0\" Font=\"F\" X=\"3\" Y=\"4\">Swap\r\ntwo\nmarbles</HelpText>"
        "<HelpText Page=\"1\" Font=\"F\" X=\"5\" Y=\"6\">Gauges</HelpText></G>",
        "G.xml");
    // Texts are sorted by their Page attribute, not by their position in the file.
    help.LoadTexts(*config);
    auto lines = [&](int page) {
        std::vector<std::vector<std::string>> texts;
        for (const TScreenTextBlock* text : help.TextsOf(page)) {
            texts.push_back(text->Lines());
        }
        return texts;
    };
    using TTexts = std::vector<std::vector<std::string>>;
    // Page 0's text breaks at CRLF just as at LF, and page 1 keeps its two texts in document
    // order.
    EXPECT_EQ(lines(0), (TTexts{{"Swap", "two", "marbles"}}));
    EXPECT_EQ(lines(1), (TTexts{{"Bricks", "fly"}, {"Gauges"}}));
    EXPECT_EQ(lines(2), TTexts{});
    // Loading again replaces the earlier texts, so an empty configuration leaves none on any page.
    help.LoadTexts(*test::WidgetTestApp::Parse("<G/>", "G.xml"));
    EXPECT_EQ(lines(0), TTexts{});
}

// What stage complete tells of the secret maps: the pieces found of the map being assembled, or
// the sign that the maps are done once the secret level is won or every map is complete; on the
// last two levels (outside a replay) nothing of a map is found, so the pieces' count and its
// icon row go, and only a won secret level is told.
TEST_F(GameScreenTest, StageCompleteTellsThePiecesOfTheSecretMapOrThatTheMapsAreDone) {
    struct TCase {
        const char* Name;
        TStageSecretMaps Maps;
        bool PiecesShown;
        const char* Pieces;
        bool MapDone;
        bool IconsCut;
    };
    // The pieces label reads the fourth and fifth values as found over needed, so
    // {false,false,2,3,9} shows "3/9". Seven maps done or a won secret level show the done sign
    // instead. When the first value is true, as in the level 8 cases, the pieces are hidden and
    // the icons cut, and only a won secret level shows the sign.
    const TCase cases[] = {
        {"level 3, a map under way", {false, false, 2, 3, 9}, true, "3/9", false, false},
        {"level 3, nothing found yet", {false, false, 0, 0, 6}, true, "0/6", false, false},
        {"level 3, six maps done", {false, false, 6, 1, 4}, true, "1/4", false, false},
        {"level 3, seven maps done", {false, false, 7, 0, 0}, false, "", true, false},
        {"level 5, the secret level won", {false, true, 3, 2, 5}, false, "", true, false},
        {"level 8, nothing won", {true, false, 4, 2, 5}, false, "", false, true},
        {"level 8, seven maps but no secret level", {true, false, 7, 0, 0}, false, "", false, true},
        {"level 8, the secret level won", {true, true, 7, 0, 0}, false, "", true, true},
    };
    // One screen serves every case; the dialog is reopened for each case and closed with its OK
    // button at the end.
    TGameScreen& screen = Open();
    TGWidget& stage = screen.GetChild("StageCompleteDialog");
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Host.Maps = c.Maps;
        // The view is computed straight from the maps to check the icon cut, which the widgets do
        // not expose.
        const TStageSecretMapView view = StageSecretMapView(c.Maps);
        EXPECT_EQ(view.IconsCut, c.IconsCut);
        screen.ShowDialog("StageCompleteDialog", [] {});
        EXPECT_EQ(stage.GetChild("JewelsCompleteLabel").IsVisible(), c.PiecesShown);
        EXPECT_EQ(stage.GetChild("JewelsCaption").IsVisible(), c.PiecesShown);
        EXPECT_EQ(stage.GetChild("SecretMapOk").IsVisible(), c.MapDone);
        if (c.PiecesShown) {
            EXPECT_EQ(stage.GetChildAs<TGWidLabel>("JewelsCompleteLabel").Caption, c.Pieces);
        }
        // Clicking OK closes the dialog, so the next ShowDialog opens it again.
        stage.GetChild("OkBtn").OnClick(stage.GetChild("OkBtn"));
    }
}

TEST(BackAniScheduleTest, DrawsEachPeriodFromItsRange) {
    PGXMLNode level = test::WidgetTestApp::Parse(
        R"(<L><BackAni PeriodFrom="7" PeriodTo="7"/><BackAni PeriodFrom="2" PeriodTo="4" RunOnce="1"/></L>)",
        "L.xml");
    // The second period is drawn at random, so loading twenty times checks that every draw stays
    // within 2 to 4; the range 7 to 7 must always give 7.
    for (int round = 0; round < 20; ++round) {
        TBackAniSchedule schedule;
        schedule.Load(*level->GetCollection("BackAni"));
        ASSERT_EQ(schedule.Entries().size(), 2u);
        EXPECT_EQ(schedule.Entries()[0].Period, 7);
        EXPECT_GE(schedule.Entries()[1].Period, 2);
        EXPECT_LE(schedule.Entries()[1].Period, 4);
        EXPECT_TRUE(schedule.Entries()[1].RunOnce);
    }
}

TEST_F(GameScreenTest, TheExtraBonusTipNeedsAnExtraBonus) {
    struct TCase {
        int X;
        int Y;
        int Selected;
        int Tip;
    };
    // The ExtraBonus area starts at x 13, and the case at x 13 expects no tip, so the left edge
    // lies outside the area. The Shuffle tip at 150,250 is shown with no bonus selected.
    const TCase cases[] = {
        {40, 550, 0, -1},  // the extra-bonus area without a bonus
        {40, 550, 4, 1},   // with one
        {13, 550, 4, -1},  // on the edge: not inside
        {150, 250, 0, 0},  // the shuffle tip needs nothing
        {400, 300, 4, -1}, // nowhere in particular
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.X << "," << c.Y << " bonus " << c.Selected);
        Host.Selected = c.Selected;
        TGameScreen& screen = Open();
        // The mouse moves through the widget manager, and one frame then lets the screen pick the
        // tip under it.
        Test.Manager().MouseMove(c.X, c.Y);
        RunFrames(screen, 1);
        EXPECT_EQ(screen.CurrentIntfTip(), c.Tip);
        // The screen XML always contains IntfTip, so the pointer FindChild returns is dereferenced
        // directly.
        TGWidget& bubble = *screen.FindChild("IntfTip");
        EXPECT_EQ(bubble.IsVisible(), c.Tip >= 0);
        if (c.Tip >= 0) {
            EXPECT_EQ(dynamic_cast<TGWidLabel&>(bubble.GetChild("Text")).Caption,
                      c.Tip == 1 ? "Bonus" : "Shuffle");
        }
    }
}

// Ids of the kinds in resource names: the time-line freeze is 4, the diagonal 13, the phantom 6,
// the wild chameleon 14.
TEST(SpecialResourceNames, TheSelectedBonusAndThePhantomsAndChameleonsOnTheBoard) {
    test::TTestHost host;
    struct TCase {
        std::string What;
        int Selected;
        std::vector<std::string> Rows;
        bool PhantomPreset;
        std::vector<std::string> Names;
    };
    // Names come in this order: the selected bonus, then phantoms, then chameleons, as the
    // "everything" case shows. A kind that is no extra bonus adds nothing, and flag bits above the
    // kind are ignored.
    const std::vector<TCase> cases = {
        {"nothing", bkNone, {"12", "34"}, false, {}},
        {"a selected bonus", bkTimeLineFreeze, {}, false, {"Special4"}},
        {"the flags above the kind", bkTimeLineFreeze | 0x80, {}, false, {"Special4"}},
        {"a kind that is no extra bonus", bkRandom, {"12", "34"}, false, {}},
        {"the phantom selected and on the board", bkPhantomBonuses, {"1o", "34"}, false, {"Special6"}},
        {"everything", bkDiagonal, {"o2", "3W"}, false, {"Special13", "Special6", "Special14"}},
        {"a phantom still to drop", bkNone, {"12", "34"}, true, {"Special6"}},
    };
    for (const TCase& c : cases) {
        // An empty row list gives no board, so SpecialResourceNames is also tested with a null
        // field.
        std::unique_ptr<TField> field = c.Rows.empty() ? nullptr : test::MakeField(host, c.Rows);
        if (c.PhantomPreset) {
            // A phantom preset on a cell, still to drop, adds the phantom's name just as one on
            // the board does.
            field->Cell(1, 1).PresetSpecial = 'o';
        }
        EXPECT_EQ(SpecialResourceNames(c.Selected, field.get()), c.Names) << c.What;
    }
}

} // namespace
} // namespace qm
