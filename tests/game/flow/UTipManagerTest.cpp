/*
 * Tests for the tip manager and its tips, driven by a fake host that exposes the game state as
 * plain fields. Each tip kind's Condition is checked against a small board or host setting; when
 * it fires, the test also checks the point and arrow the tip aims at. Screen tips are checked
 * against their own screen. Manager tests call Update frame by frame through RunUntilShown and
 * watch the host's record of shown dialogs and its set of seen names. A second manager on the same
 * host, or a player read back from a save, inherits those names. LayOutTip and WrapTipText are
 * checked with worked sizes, and a missing Tip element must raise a named error.
 */
#include "UTipManager.h"

#include "Common/core/widgets/WidgetTestApp.h"
#include "UGError.h"
#include "UGameManager.h"
#include "UGamePlayers.h"
#include "UPlayer.h"
#include "USaveFile.h"
#include "game/play/PlayTestHost.h"
#include "game/player/PlayerTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace qm {
namespace {

// Tips are looked up by Id. TimeBarValue is written with a decimal comma, and TargetX and TargetY
// give fixed aim points for tips that do not point at the board.
constexpr const char* TipsXml = R"(<G>
  <Tip Id="Match" Text="Swap these two"/>
  <Tip Id="Bricks" Text="Bricks fly"/>
  <Tip Id="Bonus1" Text="b1"/><Tip Id="Bonus2" Text="b2"/><Tip Id="Bonus3" Text="b3"/>
  <Tip Id="Timer" Text="t" TimeBarValue="0,25" TargetX="261" TargetY="100"/>
  <Tip Id="CornerStone" Text="c"/><Tip Id="ClearField" Text="f"/>
  <Tip Id="ColorCell" Text="cc" TimeBarValue="0,9"/><Tip Id="BrickFill" Text="bf" TimeBarValue="0,9" TargetX="49" TargetY="60"/>
  <Tip Id="ArmourCell" Text="a" TimeBarValue="0,9"/><Tip Id="ChargeBonus" Text="ch" TimeBarValue="0,9" TargetX="44" TargetY="525"/>
  <Tip Id="Marble3" Text="m" TimeBarValue="0,9"/><Tip Id="Construction" Text="k"/>
  <Tip Id="BonusScreen" Text="bs"/>
</G>)";

// A game of plain values: the board, the bar and the player's names are set by each test.
class TFakeTipHost : public ITipHost {
public:
    TScreenState Screen() const override { return State; }
    bool PlayScreenReady() const override { return Ready; }
    // Ready answers both the play-screen question and the at-rest question, so clearing it blocks
    // board tips and screen tips alike.
    bool ScreenAtRest() const override { return Ready; }
    bool SublevelEnding() const override { return Ending; }
    TField* Field() const override { return Board; }
    // Leaving TimeShare empty models a bar that is not running; the "timer while the bar stands"
    // case relies on this.
    std::optional<double> RunningTimeShare() const override { return TimeShare; }
    std::vector<TTipBrick> WorkZoneBricks() const override { return Bricks; }
    bool StoneOnPlatform() const override { return Stone; }
    int SelectedExtraBonus() const override { return ExtraBonus; }
    int Level() const override { return LevelNumber; }
    // Every fake game has monument colour '3', matching the marble tips that the tests add.
    char MonumentColor() const override { return '3'; }
    bool TipsEnabled() const override { return SwitchOn; }
    void SwitchTipsOff() override { SwitchOn = false; }
    bool HasSeen(const std::string& name) const override { return SeenNames.count(name) > 0; }
    void MarkSeen(const std::string& name) override { SeenNames.insert(name); }
    bool TipsDisabled() const override { return false; }
    // Linear search over the Tip elements by Id; an Id that is not found returns null.
    PGXMLNode TipConfig(const std::string& id) const override {
        PGXMLCollection tips = Config->GetCollection("Tip");
        for (size_t i = 0; i < tips->Count(); ++i) {
            if (tips->GetItem(i)->GetStringDef("Id", "") == id) {
                return tips->GetItem(i);
            }
        }
        return nullptr;
    }
    std::string Translate(const std::string& text) const override { return text; }
    // Every frame lasts 0.01 seconds on either clock. So 100 Update calls make one second, and
    // RunUntilShown's default of 300 frames makes three.
    double FrameSeconds(bool /*gameClock*/) const override { return Frame; }
    // Eight pixels per character and 20-pixel lines are the text sizes the layout works from.
    double TextWidth(const std::string& text) const override {
        return 8.0 * static_cast<double>(text.size());
    }
    double LineHeight() const override { return 20.0; }
    double TipsOffCaptionWidth() const override { return 150.0; }
    bool HasTipDialog() const override { return DialogThere; }
    bool TipDialogVisible() const override { return DialogShown; }
    // Every shown view is kept. Tests read the latest one with Shown.back() and count shows by the
    // vector's size.
    void ShowTipDialog(const TTipView& view) override {
        DialogShown = true;
        Shown.push_back(view);
    }
    void HideTipDialog() override { DialogShown = false; }

    TScreenState State = TScreenState::Game;
    bool Ready = true;
    bool Ending = false;
    TField* Board = nullptr;
    std::optional<double> TimeShare;
    std::vector<TTipBrick> Bricks;
    bool Stone = false;
    int ExtraBonus = 0;
    int LevelNumber = 1;
    bool SwitchOn = true;
    // The seen names live as long as the host, which is how a later manager on the same host finds
    // earlier shows.
    std::set<std::string> SeenNames;
    PGXMLNode Config = test::WidgetTestApp::Parse(TipsXml, "G.xml");
    double Frame = 0.01;
    // DialogThere false models a screen that has no tip dialog.
    bool DialogThere = true;
    bool DialogShown = false;
    std::vector<TTipView> Shown;
};

// Runs frames until a tip's dialog opens or `frames` have passed; the name of the tip shown.
std::string RunUntilShown(TTipManager& manager, TFakeTipHost& host, int frames = 300) {
    // The count taken before the loop tells a new show apart from earlier shows on the same host.
    const size_t before = host.Shown.size();
    for (int i = 0; i < frames && host.Shown.size() == before; ++i) {
        manager.Update();
    }
    TTip* active = manager.ActiveTip();
    // An empty name means either that no dialog opened in time or that no tip was active at the
    // end.
    return host.Shown.size() > before && active ? active->Name() : "";
}

// One row of ConditionCases. Target and Arrow are checked only when Expected is true.
struct TConditionCase {
    const char* Name;
    TTipKind Kind;
    std::vector<std::string> Board;
    std::optional<double> TimeShare;
    std::vector<TTipBrick> Bricks;
    bool Stone;
    int ExtraBonus;
    int Level;
    bool Expected;
    TTipPoint Target;
    TTipArrow Arrow;
};

// Cells are 48 pixels from (0, 0): the centre of (r, c) is (48 c + 24, 48 r + 24). Colour cells
// and layers are set on cell (1, 1) of a board whose cell shows "C" (a colour cell) or "A" (two
// layers).
const TConditionCase ConditionCases[] = {
    {"match in a row",
     TTipKind::Match,
     {"1121", "3434", "5656"},
     {},
     {},
     false,
     0,
     1,
     true,
     {144, 24},
     TTipArrow::RowPair},
    {"match in a column",
     TTipKind::Match,
     {"112", "341", "565"},
     {},
     {},
     false,
     0,
     1,
     true,
     {120, 48},
     TTipArrow::ColumnPair},
    {"no match on the board", TTipKind::Match, {"123", "456", "781"}, {}, {}, false, 0, 1, false, {}, {}},
    {"brick in flight over the line",
     TTipKind::Bricks,
     {"1"},
     {},
     {{0, 300, 400}, {0, 310, 410}},
     false,
     0,
     1,
     true,
     {310, 410},
     TTipArrow::Pointer},
    {"brick landed", TTipKind::Bricks, {"1"}, {}, {{1, 300, 400}}, false, 0, 1, false, {}, {}},
    {"brick below the line", TTipKind::Bricks, {"1"}, {}, {{0, 300, 530}}, false, 0, 1, false, {}, {}},
    {"line special", TTipKind::Bonus1, {"12", "3a"}, {}, {}, false, 0, 1, true, {72, 72}, TTipArrow::Pointer},
    {"cross fire special",
     TTipKind::Bonus2,
     {"b2", "34"},
     {},
     {},
     false,
     0,
     1,
     true,
     {24, 24},
     TTipArrow::Pointer},
    {"super bonus", TTipKind::Bonus3, {"12", "c4"}, {}, {}, false, 0, 1, true, {24, 72}, TTipArrow::Pointer},
    {"another special only", TTipKind::Bonus1, {"12", "3b"}, {}, {}, false, 0, 1, false, {}, {}},
    {"timer under its level",
     TTipKind::Timer,
     {"1"},
     0.2,
     {},
     false,
     0,
     1,
     true,
     {261, 100},
     TTipArrow::Pointer},
    {"timer at its level", TTipKind::Timer, {"1"}, 0.25, {}, false, 0, 1, false, {}, {}},
    {"timer while the bar stands", TTipKind::Timer, {"1"}, {}, {}, false, 0, 1, false, {}, {}},
    {"box on the board",
     TTipKind::CornerStone,
     {"12", "B4"},
     {},
     {},
     false,
     0,
     1,
     true,
     {24, 72},
     TTipArrow::Pointer},
    {"no box", TTipKind::CornerStone, {"12", "34"}, {}, {}, false, 0, 1, false, {}, {}},
    {"stone on the platform", TTipKind::ClearField, {"1"}, {}, {}, true, 0, 1, true, {}, TTipArrow::Pointer},
    {"platform empty", TTipKind::ClearField, {"1"}, {}, {}, false, 0, 1, false, {}, {}},
    {"colour cell once the bar runs",
     TTipKind::ColorCell,
     {"12", "3C"},
     0.9,
     {},
     false,
     0,
     1,
     true,
     {72, 72},
     TTipArrow::Pointer},
    {"colour cell before its level", TTipKind::ColorCell, {"12", "3C"}, 0.95, {}, false, 0, 1, false, {}, {}},
    {"bricks gauge", TTipKind::BrickFill, {"1"}, 0.5, {}, false, 0, 1, true, {49, 60}, TTipArrow::Pointer},
    {"two layers",
     TTipKind::ArmourCell,
     {"12", "3A"},
     0.5,
     {},
     false,
     0,
     1,
     true,
     {72, 72},
     TTipArrow::Pointer},
    {"colour cell is no armour", TTipKind::ArmourCell, {"12", "3C"}, 0.5, {}, false, 0, 1, false, {}, {}},
    {"extra bonus chosen",
     TTipKind::ChargeBonus,
     {"1"},
     0.5,
     {},
     false,
     6,
     1,
     true,
     {44, 525},
     TTipArrow::Pointer},
    {"no extra bonus", TTipKind::ChargeBonus, {"1"}, 0.5, {}, false, 0, 1, false, {}, {}},
    {"monument marble",
     TTipKind::Marvane,
     {"12", "43"},
     0.5,
     {},
     false,
     0,
     1,
     true,
     {72, 72},
     TTipArrow::Pointer},
    {"monument marble on the hidden level",
     TTipKind::Marvane,
     {"12", "43"},
     0.5,
     {},
     false,
     0,
     9,
     false,
     {},
     {}},
    {"no monument marble", TTipKind::Marvane, {"12", "45"}, 0.5, {}, false, 0, 1, false, {}, {}},
};

// Pairs a screen tip kind with the screen it belongs to.
struct TScreenTipCase {
    TTipKind Kind;
    TScreenState Screen;
};
const TScreenTipCase ScreenTipCases[] = {
    {TTipKind::Construction, TScreenState::Construction},
    {TTipKind::PuzzleScreen, TScreenState::Puzzle},
    {TTipKind::PuzzleBonusStar, TScreenState::Puzzle},
    {TTipKind::BonusScreen, TScreenState::Bonus},
};

// Worked targets, with cell centres at (48 c + 24, 48 r + 24): the row match "1121" aims at (144,
// 24), halfway between cells (0, 2) and (0, 3), whose swap lines up three 1s. The column case aims
// at (120, 48), between rows 0 and 1 of column 2. Specials and the box aim at their cell's centre:
// "a" at (1, 1) gives (72, 72). Of two bricks in flight, the target is the second one, (310, 410).
TEST(UTipManagerTest, EachTipsConditionFindsItsSituation) {
    for (const TConditionCase& c : ConditionCases) {
        SCOPED_TRACE(c.Name);
        test::TTestHost play;
        std::unique_ptr<TField> field = test::MakeField(play, c.Board);
        // After MakeField builds the board, cells marked C or A are given their special kind; C
        // cells also get colour 2.
        for (int r = 0; r < field->RowCount; ++r) {
            for (int col = 0; col < field->ColCount; ++col) {
                const char symbol = c.Board[static_cast<size_t>(r)][static_cast<size_t>(col)];
                TCell& cell = field->Cell(r, col);
                if (symbol == 'C') {
                    cell.Kind = ckColorCell;
                    cell.CellColor = 2;
                } else if (symbol == 'A') {
                    cell.Kind = ckTwoLayers;
                }
            }
        }
        TFakeTipHost host;
        host.Board = field.get();
        host.TimeShare = c.TimeShare;
        host.Bricks = c.Bricks;
        host.Stone = c.Stone;
        host.ExtraBonus = c.ExtraBonus;
        host.LevelNumber = c.Level;
        // Tips are made with colour '3', the same colour the host reports.
        PTip tip = MakeTip(c.Kind, '3');
        // The boundary cases fix the time thresholds: the timer comes at 0.2 but not at 0.25, and
        // the colour cell comes at 0.9 but not at 0.95.
        ASSERT_EQ(tip->Condition(host), c.Expected);
        if (c.Expected) {
            EXPECT_EQ(tip->Target, c.Target);
            EXPECT_EQ(tip->Arrow, c.Arrow);
        }
        // No tip of the board comes off the game screen or while its board is busy.
        host.Ready = false;
        EXPECT_FALSE(tip->Condition(host));
    }
}

// The tips of the other screens come on their screen once no other dialog is up there, with the
// switch off too, and point at nothing.
TEST(UTipManagerTest, ScreenTipsComeOnTheirScreenAtRest) {
    // All four kinds are forced, which is why they come with the switch off. Each one holds only
    // on its own screen and only while Ready is true.
    for (const TScreenTipCase& c : ScreenTipCases) {
        PTip tip = MakeTip(c.Kind);
        SCOPED_TRACE(tip->Name());
        EXPECT_TRUE(tip->IsForced());
        TFakeTipHost host;
        host.SwitchOn = false;
        host.State = c.Screen;
        EXPECT_TRUE(tip->Condition(host));
        EXPECT_EQ(tip->Target, TTipPoint{});
        host.Ready = false;
        EXPECT_FALSE(tip->Condition(host));
        host.Ready = true;
        host.State = TScreenState::Game;
        EXPECT_FALSE(tip->Condition(host));
    }
}

TEST(UTipManagerTest, SwitchSeenFlagsAndOrderDecideWhichTipComes) {
    test::TTestHost play;
    // A match and a box at once: the match tip comes first, the box a second after it closes.
    std::unique_ptr<TField> field = test::MakeField(play, {"1121", "3B34", "5656"});
    TFakeTipHost host;
    host.Board = field.get();
    TTipManager manager(host);
    // The board holds both a match and a box "B". The match tip comes first and is marked seen as
    // it is shown.
    EXPECT_EQ(RunUntilShown(manager, host), "TMatchTip");
    EXPECT_TRUE(host.SeenNames.count("TMatchTip"));
    manager.CloseActive();
    EXPECT_FALSE(host.DialogShown);
    // Fifty frames of 0.01 s make half a second, short of the one-second gap, so no tip is active
    // yet.
    for (int i = 0; i < 50; ++i) {
        manager.Update();
    }
    EXPECT_EQ(manager.ActiveTip(), nullptr) << "the next tip waits a second after the last one";
    EXPECT_EQ(RunUntilShown(manager, host), "TCornerStoneTip");
    manager.CloseActive();

    // A second manager for the same player (after a restart) finds both seen.
    TTipManager again(host);
    // Both names are already in the host's seen set, so nothing is shown within 300 frames.
    EXPECT_EQ(RunUntilShown(again, host), "");

    // With the switch off only forced tips come; ticking the box turns the switch off.
    TFakeTipHost off;
    off.Board = field.get();
    off.SwitchOn = false;
    off.TimeShare = 0.5;
    TTipManager quiet(off);
    // With SwitchOn false, the match and box tips never come. TimeShare 0.5 lets the marble tip's
    // condition hold once it is added.
    EXPECT_EQ(RunUntilShown(quiet, off), "");
    // The board's "3" cells match colour '3', so the added marble tip fires and is shown as
    // forced.
    quiet.AddMarvaneTip('3');
    EXPECT_EQ(RunUntilShown(quiet, off), "TMarble3Tip");
    EXPECT_TRUE(off.Shown.back().Forced);

    TFakeTipHost ticking;
    ticking.Board = field.get();
    TTipManager ticked(ticking);
    ASSERT_EQ(RunUntilShown(ticked, ticking), "TMatchTip");
    // Clicking the tips-off box turns the host's switch off and also hides the open dialog.
    ticked.TipsOffClicked();
    EXPECT_FALSE(ticking.SwitchOn);
    EXPECT_FALSE(ticking.DialogShown);
}

// The same game, with the switch and the seen names in a player of the save.
class TPlayerTipHost : public TFakeTipHost {
public:
    // Only a reference is kept, so the player must outlive the host.
    explicit TPlayerTipHost(TPlayer& player) : FPlayer(player) {}
    bool TipsEnabled() const override { return FPlayer.ActiveData().TipsEnabled; }
    void SwitchTipsOff() override { FPlayer.ActiveData().TipsEnabled = false; }
    bool HasSeen(const std::string& name) const override { return FPlayer.HasSeenName(name); }
    void MarkSeen(const std::string& name) override { FPlayer.AddSeenName(name); }

private:
    TPlayer& FPlayer;
};

TEST(UTipManagerTest, SeenTipsAndTheSwitchComeBackFromTheSave) {
    test::TTestHost play;
    std::unique_ptr<TField> field = test::MakeField(play, {"1121", "3B34", "5656"});
    PGXMLNode config = test::MakePlayerConfig();
    // Both player sets are built from the same config, so the read-back set has a player 1 to
    // fill.
    TGamePlayers players(config);
    TPlayer& ann = players.GetPlayer(1);
    ann.Name = "Ann";
    ASSERT_TRUE(ann.Main.TipsEnabled) << "a new player starts with tips on";
    TPlayerTipHost host(ann);
    host.Board = field.get();
    TTipManager manager(host);
    ASSERT_EQ(RunUntilShown(manager, host), "TMatchTip");
    manager.TipsOffClicked();

    TGamePlayers read(config);
    // Writing and then reading the save carries player 1's switch and seen names into the fresh
    // set.
    ReadSaveStream(WriteSaveStream(players), read);
    TPlayer& again = read.GetPlayer(1);
    EXPECT_FALSE(again.Main.TipsEnabled);
    // Switched back on, the match tip stays seen and the box tip comes.
    again.Main.TipsEnabled = true;
    TPlayerTipHost after(again);
    after.Board = field.get();
    TTipManager next(after);
    // The match tip was marked seen before the switch went off. With the switch back on, the next
    // unseen tip, the box tip, comes.
    EXPECT_EQ(RunUntilShown(next, after), "TCornerStoneTip");
}

TEST(UTipManagerTest, MonumentMarbleTipComesOncePerColour) {
    test::TTestHost play;
    std::unique_ptr<TField> field = test::MakeField(play, {"12", "43"});
    TFakeTipHost host;
    host.Board = field.get();
    host.TimeShare = 0.5;
    host.SwitchOn = false;
    {
        // This manager is destroyed at the end of the block, but its seen name stays in the host.
        TTipManager manager(host);
        manager.AddMarvaneTip('3');
        ASSERT_EQ(RunUntilShown(manager, host), "TMarble3Tip");
        manager.CloseActive();
    }
    // The next level of the same colour, prepared afresh, and the next start of the game.
    TTipManager manager(host);
    manager.AddMarvaneTip('3');
    // Adding the same colour twice keeps a single marble tip, and because TMarble3Tip was already
    // seen, none is shown.
    manager.AddMarvaneTip('3');
    EXPECT_EQ(std::count_if(manager.Tips().begin(), manager.Tips().end(),
                            [](const PTip& tip) { return tip->Kind() == TTipKind::Marvane; }),
              1);
    EXPECT_EQ(RunUntilShown(manager, host), "");
}

TEST(UTipManagerTest, PendingTipDiesWithItsScreen) {
    test::TTestHost play;
    std::unique_ptr<TField> field = test::MakeField(play, {"1121", "3434"});
    TFakeTipHost host;
    host.Board = field.get();
    TTipManager manager(host);
    // The match tip waits its tenth of a second; the screen changes meanwhile to one without a
    // dialog.
    manager.Update();
    ASSERT_NE(manager.ActiveTip(), nullptr);
    // The change is announced before the state switches to a screen without a dialog. After 300
    // frames, nothing has been shown or marked seen.
    manager.ScreenChanging();
    host.State = TScreenState::Map;
    host.DialogThere = false;
    for (int i = 0; i < 300; ++i) {
        manager.Update();
    }
    EXPECT_TRUE(host.Shown.empty());
    EXPECT_FALSE(host.SeenNames.count("TMatchTip")) << "a tip never shown can come again";

    // A tip whose wait outlasts its moment (the board got busy) is not opened either.
    host.State = TScreenState::Game;
    host.DialogThere = true;
    TTipManager busy(host);
    busy.Update();
    ASSERT_NE(busy.ActiveTip(), nullptr);
    // Ready stays false for 30 frames, longer than the tenth-of-a-second wait, and the manager
    // drops the tip instead of opening it. Once Ready returns, the same tip comes.
    host.Ready = false;
    for (int i = 0; i < 30; ++i) {
        busy.Update();
    }
    EXPECT_TRUE(host.Shown.empty());
    EXPECT_EQ(busy.ActiveTip(), nullptr);
    host.Ready = true;
    EXPECT_EQ(RunUntilShown(busy, host), "TMatchTip");
}

// The player's press closes the tip on show when that tip waits for an action: every tip but the
// monument marble's, which waits for its close button. A tip still in its delay has not been
// read, so a press then leaves it to come; and the dialog lets the screen's presses through
// exactly for the tips they close.
TEST(UTipManagerTest, ThePlayersActionClosesOnlyATipOnShowThatWaitsForIt) {
    // With WaitForDialog, the case runs until the dialog opens; without it, one Update leaves the
    // tip in its delay. Closes is both the expected PlayerActed result and the view's
    // ClosesOnAction flag.
    struct TActionCase {
        const char* Name;
        TScreenState Screen;
        bool Marble;
        bool BonusScreenTip;
        bool WaitForDialog;
        bool Closes;
        std::string Tip;
    };
    const TActionCase cases[] = {
        {"the match tip on show", TScreenState::Game, false, false, true, true, "TMatchTip"},
        {"the match tip still in its delay", TScreenState::Game, false, false, false, false, "TMatchTip"},
        {"the monument marble's tip", TScreenState::Game, true, false, true, false, "TMarble3Tip"},
        {"the bonus screen's tip", TScreenState::Bonus, false, true, true, true, "TBonusScreenTip"},
    };
    for (const TActionCase& c : cases) {
        SCOPED_TRACE(c.Name);
        test::TTestHost play;
        std::unique_ptr<TField> field = test::MakeField(play, {"1121", "3434"});
        TFakeTipHost host;
        host.Board = field.get();
        host.State = c.Screen;
        host.TimeShare = 0.5;
        // With the switch off only the forced marble tip can come.
        host.SwitchOn = !c.Marble;
        TTipManager manager(host);
        if (c.Marble) {
            manager.AddMarvaneTip('3');
        }
        if (c.BonusScreenTip) {
            manager.AddTip(MakeTip(TTipKind::BonusScreen));
        }
        if (c.WaitForDialog) {
            ASSERT_EQ(RunUntilShown(manager, host), c.Tip);
            EXPECT_EQ(host.Shown.back().ClosesOnAction, c.Closes);
        } else {
            manager.Update();
            ASSERT_NE(manager.ActiveTip(), nullptr);
            ASSERT_FALSE(host.DialogShown);
        }
        // PlayerActed reports whether it closed a tip. A closed tip leaves no active tip and a
        // hidden dialog, while the marble tip's dialog stays up.
        EXPECT_EQ(manager.PlayerActed(), c.Closes);
        EXPECT_EQ(manager.ActiveTip() == nullptr, c.Closes);
        EXPECT_EQ(host.DialogShown, c.WaitForDialog && !c.Closes);
        if (!c.WaitForDialog) {
            EXPECT_EQ(RunUntilShown(manager, host), c.Tip) << "the press did not take the tip away unread";
        }
    }
}

// Worked: the middle is (400, 296). With no target, the 251 by 153 box sits at x = 400 − 125.5 =
// 274.5 and y = 296 − 76.5 = 219.5. A forced tip has no tips-off box, so its height is 103 and y =
// 296 − 51.5 = 244.5. A target on the middle gives the same box as no target.
TEST(UTipManagerTest, DialogStandsBesideItsTargetTowardsTheMiddle) {
    struct TLayoutCase {
        const char* Name;
        bool HasTarget;
        TTipPoint Target;
        bool Forced;
        TTipLayout Expected;
    };
    // Text 200 x 40: the width steps to 251 (91 + 4 x 40); the height to 103, plus 50 for the
    // tips-off box.
    const TLayoutCase cases[] = {
        {"no target: the middle", false, {}, false, {274.5, 219.5, 251, 153}},
        {"forced: no room for the box", false, {}, true, {274.5, 244.5, 251, 103}},
        {"target on the middle: over it", true, {400, 296}, false, {274.5, 219.5, 251, 153}},
        {"target left of the middle: to its right", true, {100, 296}, false, {121.48, 219.5, 251, 153}},
        {"target down right: up and left of it", true, {790, 590}, false, {547.13, 425.02, 251, 153}},
    };
    for (const TLayoutCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The arguments are text width 200, text height 40, a tips-off caption width of 150 (as
        // the fake host reports), then forced, whether there is a target, and the target.
        const TTipLayout layout = LayOutTip(200, 40, 150, c.Forced, c.HasTarget, c.Target);
        EXPECT_NEAR(layout.X, c.Expected.X, 0.5);
        EXPECT_NEAR(layout.Y, c.Expected.Y, 0.5);
        EXPECT_EQ(layout.Width, c.Expected.Width);
        EXPECT_EQ(layout.Height, c.Expected.Height);
    }
}

// At 8 pixels a character, an 80-pixel line holds ten. "one two three" is 104 wide, so "three"
// moves down, and "three four", at exactly 80, still fits. A newline always breaks, and a word
// wider than the line stays whole on its own line.
TEST(UTipManagerTest, TextBreaksIntoLinesThatFit) {
    const auto width = [](const std::string& s) { return 8.0 * static_cast<double>(s.size()); };
    EXPECT_EQ(WrapTipText("one two three four", 80, width),
              (std::vector<std::string>{"one two", "three four"}));
    EXPECT_EQ(WrapTipText("a\nb c", 300, width), (std::vector<std::string>{"a", "b c"}));
    EXPECT_EQ(WrapTipText("unbreakablewordlongerthanthebox", 80, width),
              (std::vector<std::string>{"unbreakablewordlongerthanthebox"}));
}

// With an empty <G/> config, TipConfig finds no Tip. The first tip to need its element, the match
// tip, must raise an error that names both TTip.Config and TMatchTip.
TEST(UTipManagerTest, MissingTipElementIsNamed) {
    test::TTestHost play;
    std::unique_ptr<TField> field = test::MakeField(play, {"1121", "3434"});
    TFakeTipHost host;
    host.Board = field.get();
    host.Config = test::WidgetTestApp::Parse("<G/>", "G.xml");
    TTipManager manager(host);
    try {
        RunUntilShown(manager, host);
        FAIL() << "no error";
    } catch (const EGError& error) {
        EXPECT_NE(std::string(error.what()).find("TTip.Config"), std::string::npos);
        EXPECT_NE(std::string(error.what()).find("TMatchTip"), std::string::npos);
    }
}

} // namespace
} // namespace qm
