/*
 * Drives the play states of a TGameStateQueue over a real TField built from text rows, and checks
 * which states are created and finalized, how the board ends and what the states ask of the
 * manager. TStatesHost routes the field's own requests into the same queue and counts collected
 * boxes toward a quota. TStatesManager answers from plain fields and records sounds, calls and the
 * one open dialog. Build must run first: it wires these together, seeds the generator and pushes
 * the waiting state every test starts from; Frames then advance time in 0.01 s steps.
 */
#include "UCoreStates.h"

#include "NullPlayManager.h"
#include "PlayTestHost.h"
#include "UGError.h"
#include "UGKeys.h"
#include "UGRandom.h"
#include "UGStrings.h"
#include "UGWidget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace qm {
namespace {

// The board's host for the states: the field's own calls reach the queue as the game's do.
class TStatesHost : public test::TTestHost {
public:
    // Pushing here puts the pack state on the queue the fixture runs, so Queue must be set, as
    // Build does, before the field can ask for one.
    void PushPackState() override {
        TTestHost::PushPackState();
        Queue->Push<TPackState>();
    }
    bool SubLevelCompleteQueued() const override { return Queue->HasExact<TSubLevelCompleteState>(); }
    // Each collected box counts toward Quota; with Build's Quota of 1 the first box already
    // reports QuotaReached, which the win and loss tests rely on.
    void BoxCollected(int x, int y, bool second) override {
        TTestHost::BoxCollected(x, y, second);
        ++Counted;
        QuotaReached = Counted >= Quota;
    }
    bool OnPuzzleScreen() const override { return PuzzleScreen; }
    TGameStateQueue* Queue = nullptr;
    bool PuzzleScreen = false;
};

// A manager of plain values that records what the states asked of it.
class TStatesManager : public test::TNullPlayManager {
public:
    TField* CurrentField() override { return Field; }

    void PlaySound(const std::string& name) override { Sounds.push_back(name); }
    bool TimeBarStopped() const override { return TimeStopped; }
    // Only the shuffle bar can read as full. Tests on boards without a move set ShuffleFull so the
    // board waits for a shuffle instead of being cleared as out of moves.
    bool BarFull(TBarKind bar) const override { return bar == TBarKind::Shuffle && ShuffleFull; }
    // The bar runs empty at once.
    void DrainTimeBar(bool award) override {
        Calls.push_back(award ? "drain with points" : "drain");
        TimeStopped = true;
    }
    int Lives() const override { return LivesLeft; }
    void LoseLife() override { --LivesLeft; }
    // Only one dialog is held: a later ShowDialog replaces both the name and the OK callback.
    void ShowDialog(const std::string& name, std::function<void()> onOk) override {
        Calls.push_back("show " + name);
        Dialog = name;
        OnOk = std::move(onOk);
    }
    bool IsDialogVisible(const std::string& name) const override { return Dialog == name; }
    void HideDialog(const std::string& name) override {
        if (Dialog == name) {
            Dialog.clear();
        }
    }
    void GoToNextSublevel() override { Calls.push_back("next sublevel"); }
    void RestartSublevel(bool fromFirst) override {
        Calls.push_back(fromFirst ? "restart level" : "restart");
    }
    void ShowConstructionScreen() override { Calls.push_back("construction"); }
    void MakePuzzleMoveHook() override { Calls.push_back("puzzle move"); }
    bool IsDeveloperUser() const override { return Developer; }
    bool IsEasterEggUser() const override { return EasterEggUser; }
    bool EasterEggMode() const override { return EasterEggOn; }
    bool AllSecretMapsComplete() const override { return AllMaps; }
    void StartColorCellBlast(int x, int y) override { Calls.push_back(Format("blast %d %d", x, y)); }
    void StartPlantedColumn(int column) override { Calls.push_back(Format("planted %d", column)); }
    void SetSequentialSecretLevels() override { Calls.push_back("sequential"); }
    // The player closes the dialog on show.
    void PressOk() {
        // The callback is copied before it runs, so a callback that shows another dialog and
        // replaces OnOk does not destroy the function still executing.
        auto ok = OnOk;
        ok();
    }

    TField* Field = nullptr;
    bool TimeStopped = false;
    bool ShuffleFull = false;
    int LivesLeft = 3;
    bool Developer = false;
    bool EasterEggUser = false;
    bool EasterEggOn = false;
    bool AllMaps = false;
    std::string Dialog;
    std::function<void()> OnOk;
    std::vector<std::string> Sounds;
    std::vector<std::string> Calls;
};

class CoreStates : public ::testing::Test {
protected:
    // The states go before the field they point into and the trace they write to.
    ~CoreStates() override {
        // The destructor body runs before any member is destroyed, and members go in reverse
        // order, so without this the queue would be cleared only after FieldPtr and Trace are
        // gone; the hook is unset first so finalizing states write nothing.
        Queue.Trace = nullptr;
        Queue.Clear();
    }
    // Every board is settled and waits for the player: a waiting state and nothing else.
    void Build(const std::vector<std::string>& rows) {
        // A fixed seed makes every refill repeat from run to run, which the exact board texts
        // below depend on.
        SetRandomSeed(7);
        Host.Queue = &Queue;
        // One box to come keeps a board without layers from being won at once.
        Host.Quota = 1;
        FieldPtr = test::MakeField(Host, rows);
        Host.Field = FieldPtr.get();
        Manager.Field = FieldPtr.get();
        Queue.Trace = [this](const std::string& line) { Trace.push_back(line); };
        // Wait points into the queue and is valid only until the next Queue.Clear, so a test that
        // clears must call Build again to renew it.
        Wait = &Queue.Push<TWaitState>();
    }
    TField& Field() { return *FieldPtr; }

    // Each frame ticks the host by 0.01 s, then updates the states, then draws the field, so 100
    // frames are one simulated second.
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            Host.Tick(0.01);
            Queue.Update();
            Field().Draw();
        }
    }
    // Frames until only the waiting state is left, at most a simulated minute.
    void Settle() {
        // Both conditions must hold to stop early, so a lone waiting state over a moving field
        // keeps the loop going.
        for (int i = 0; i < 6000 && !(Queue.Count() == 1 && Field().IsStable()); ++i) {
            Frames(1);
        }
        ASSERT_EQ(Queue.Count(), 1u) << "the board settles";
    }
    // The pointer sits on the cell's centre; leftHeld sets button 0 so that a MouseMove reads as a
    // drag.
    TGInputState At(const TCell& cell, bool leftHeld = false) const {
        TGInputState input;
        const TGIntPoint centre = FieldPtr->CellCentre(cell);
        input.X = centre.X;
        input.Y = centre.Y;
        input.SetButton(0, leftHeld);
        return input;
    }
    void Click(int row, int col) { Queue.MouseDown(0, At(Field().Cell(row, col))); }
    // The trace's "Create:" lines, in order, without the prefix.
    std::vector<std::string> Created() const { return Lines("Create: "); }
    std::vector<std::string> Lines(const std::string& prefix) const {
        std::vector<std::string> names;
        for (const std::string& line : Trace) {
            // rfind from position 0 can only match at the start, so this keeps just the lines that
            // begin with the prefix.
            if (line.rfind(prefix, 0) == 0) {
                names.push_back(line.substr(prefix.size()));
            }
        }
        return names;
    }
    bool Traced(const std::string& line) const {
        return std::find(Trace.begin(), Trace.end(), line) != Trace.end();
    }

    TStatesHost Host;
    TStatesManager Manager;
    TGameStateQueue Queue{&Manager};
    std::unique_ptr<TField> FieldPtr;
    TWaitState* Wait = nullptr;
    std::vector<std::string> Trace;
};

// Rows 0 and 1 exchange the 2 and the 1 of column 2: the top row becomes 1 1 1 3.
const std::vector<std::string> SwapBoard = {"1123", "2314", "3431"};

TEST_F(CoreStates, AMatchingSwapRunsMatchPackDropAndAFinalMatch) {
    Build(SwapBoard);
    // The new top row is chosen so that nothing lines up again.
    for (int c = 0; c < 3; ++c) {
        Field().Cell(0, c).PresetMarble = "565"[c];
    }
    // The combo is set high first so that its drop back to 1 shows that the move reset it.
    Field().ComboCount = 4;
    Click(0, 2);
    Click(1, 2);
    Settle();
    const std::vector<std::string> expected = {"TWaitState", "TSwapElementsState",    "TMatchState",
                                               "TPackState", "TDropNewElementsState", "TMatchState"};
    EXPECT_EQ(Created(), expected);
    // Each ends only after its successor is queued, and the last match pushes no pack state.
    const std::vector<std::string> finalized = {"TSwapElementsState", "TMatchState", "TPackState",
                                                "TDropNewElementsState", "TMatchState"};
    EXPECT_EQ(Lines("Finilize: "), finalized);
    // The three 1s of 1113 clear, the refill brings the preset 5, 6, 5 into columns 0 to 2, and
    // the 2 swapped down stays in row 1.
    EXPECT_EQ(test::FieldText(Field()), (std::vector<std::string>{"5653", "2324", "3431"}));
    EXPECT_EQ(Field().ComboCount, 1) << "the move starts a new combo";
    EXPECT_EQ(Manager.Sounds, (std::vector<std::string>{"ClickElement", "ClickElement", "DropNewElements"}));
}

TEST_F(CoreStates, ASwapWithoutALineGoesBackAndKeepsTheCombo) {
    Build(SwapBoard);
    Field().ComboCount = 4;
    TSimpleElement* left = Field().Cell(2, 0).Element.get();
    // Swapping the first two cells of row 2 gives 4331, and neither column 0 (1, 2, 4) nor column
    // 1 (1, 3, 3) gets three equal, so no line forms.
    Click(2, 0);
    Click(2, 1);
    Frames(1);
    EXPECT_TRUE(left->IsLocked()) << "both elements are locked while they travel";
    Settle();
    // No TMatchState is created: the swap state itself sends both elements back.
    EXPECT_EQ(Created(), (std::vector<std::string>{"TWaitState", "TSwapElementsState"}));
    EXPECT_EQ(test::FieldText(Field()), SwapBoard);
    EXPECT_EQ(Field().Cell(2, 0).Element.get(), left);
    EXPECT_FALSE(left->IsLocked());
    EXPECT_EQ(left->GetPosition().X, Field().CellCentre(Field().Cell(2, 0)).X) << "it travelled home";
    EXPECT_EQ(Field().ComboCount, 4);
}

TEST_F(CoreStates, ACascadeCountsEveryGroupSinceTheSwap) {
    Build(SwapBoard);
    // The refill of the top row lines up three 3s with the one standing in column 3.
    for (int c = 0; c < 3; ++c) {
        Field().Cell(0, c).PresetMarble = "233"[c];
    }
    Field().MarbleSet = "78";
    Click(0, 2);
    Click(1, 2);
    Settle();
    const std::vector<std::string> created = Created();
    // Two or more packs and a combo of at least 2 show that the refill's own line counted on top
    // of the swap's.
    EXPECT_GE(std::count(created.begin(), created.end(), "TPackState"), 2);
    EXPECT_GE(Field().ComboCount, 2);
    EXPECT_EQ(created.back(), "TMatchState");
}

TEST_F(CoreStates, ASwappedSpecialFiresWithoutALine) {
    // Swapping the special with the 1 beside it gives 1a23, with no line of three, yet the same
    // chain as a matching swap runs.
    Build({"a123", "2314", "3431"});
    Click(0, 0);
    Click(0, 1);
    Settle();
    const std::vector<std::string> created = Created();
    const std::vector<std::string> expected = {"TWaitState", "TSwapElementsState",    "TMatchState",
                                               "TPackState", "TDropNewElementsState", "TMatchState"};
    EXPECT_EQ(std::vector<std::string>(created.begin(), created.begin() + 6), expected);
    EXPECT_TRUE(Field().SpecialsBeforeMatching.empty());
    EXPECT_FALSE(Field().HasSpecial()) << "the special fired and is gone";
}

TEST_F(CoreStates, AShuffleMovesElementsWithoutMakingLines) {
    // No row or column of this board holds three equal elements, so nothing moves until the
    // shuffle is pushed by hand.
    Build({"1212", "3434", "1212", "3434"});
    std::string colours;
    for (const std::string& row : test::FieldText(Field())) {
        colours += row;
    }
    Queue.Push<TShuffleState>();
    for (int i = 0; i < 2000 && !Traced("Finilize: TShuffleState"); ++i) {
        Frames(1);
    }
    ASSERT_TRUE(Traced("Finilize: TShuffleState"));
    std::string after;
    for (const std::string& row : test::FieldText(Field())) {
        after += row;
    }
    EXPECT_NE(after, colours) << "elements changed places";
    // Sorting both strings compares them as multisets: the shuffle may move elements but must
    // neither add nor lose any.
    std::sort(colours.begin(), colours.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, colours) << "the same elements";
    EXPECT_FALSE(Field().FindMatches(true, true));
    EXPECT_EQ(Manager.Sounds, std::vector<std::string>{"Shuffle"});
    EXPECT_EQ(Created().back(), "TMatchState");
}

// Drag sends a MouseMove with the left button held instead of a second click; Swaps says whether a
// swap state must follow.
struct TClickCase {
    const char* Name;
    int Row;
    int Col;
    bool Drag;
    bool Swaps;
};

TEST_F(CoreStates, ClicksAndDragsAfterASelection) {
    const TClickCase cases[] = {
        {"click on the right neighbour", 1, 2, false, true},
        {"drag onto the right neighbour", 1, 2, true, true},
        {"click on the neighbour below", 2, 1, false, true},
        {"click on a diagonal neighbour", 2, 2, false, false},
        {"click on a far cell", 0, 3, false, false},
        {"drag onto a far cell", 0, 3, true, false},
    };
    for (const TClickCase& test : cases) {
        SCOPED_TRACE(test.Name);
        Trace.clear();
        // The queue is cleared before Build replaces FieldPtr, so no state from the previous case
        // is left pointing into the old field.
        Queue.Clear();
        Build(SwapBoard);
        Click(1, 1);
        ASSERT_EQ(Wait->FirstCell(), &Field().Cell(1, 1));
        EXPECT_TRUE(Field().Cell(1, 1).Element->IsSelected());
        const TCell& target = Field().Cell(test.Row, test.Col);
        if (test.Drag) {
            Queue.MouseMove(At(target, true));
        } else {
            Queue.MouseDown(0, At(target));
        }
        // Only the orthogonal neighbours (1,2) and (2,1), clicked or dragged onto, start a swap; a
        // diagonal or distant target only clears the selection.
        EXPECT_EQ(Queue.HasExact<TSwapElementsState>(), test.Swaps);
        EXPECT_EQ(Wait->FirstCell(), nullptr) << "the selection is gone either way";
        EXPECT_FALSE(Field().Cell(1, 1).Element->IsSelected());
        EXPECT_FALSE(target.Element->IsSelected()) << "the second cell is never selected";
    }
}

TEST_F(CoreStates, ADroppedSelectionLeavesOnlyTheSuperBonusLit) {
    Build({"c123", "2314", "3431"});
    Click(0, 0);
    Wait->DropSelection(true);
    EXPECT_EQ(Wait->FirstCell(), nullptr);
    EXPECT_TRUE(Field().Cell(0, 0).Element->IsSelected()) << "the super bonus stays lit";
    Click(1, 0);
    Wait->DropSelection(true);
    EXPECT_FALSE(Field().Cell(1, 0).Element->IsSelected());
}

struct TPuzzleMoveCase {
    const char* Name;
    bool PuzzleScreen;
    int Col; // the neighbour of (0, 2) swapped with it
    bool Spent;
};

TEST_F(CoreStates, OnlyAValidSwapOnThePuzzleScreenSpendsAMove) {
    const TPuzzleMoveCase cases[] = {
        {"a line on the puzzle screen", true, 3, true},
        {"no line on the puzzle screen", true, 1, false},
        {"a line in the campaign", false, 3, false},
    };
    for (const TPuzzleMoveCase& test : cases) {
        SCOPED_TRACE(test.Name);
        Queue.Clear();
        Manager.Calls.clear();
        // Swapping (0,2) with (0,3) turns the top row into 1112, a line; with (0,1) it reads 1211
        // and makes none.
        Build({"1121", "5678", "7856"});
        // The host outlives each case, so the flag is set anew for every one.
        Host.PuzzleScreen = test.PuzzleScreen;
        Click(0, 2);
        Click(0, test.Col);
        Settle();
        const bool spent = std::count(Manager.Calls.begin(), Manager.Calls.end(), "puzzle move") == 1;
        EXPECT_EQ(spent, test.Spent) << ::testing::PrintToString(Manager.Calls);
    }
}

TEST_F(CoreStates, TheColorBlastKeyStartsAtTheFirstColorCell) {
    Build(SwapBoard);
    Manager.Developer = true;
    // With no cell of Kind 4 yet, the key starts the blast at 400, 300.
    Queue.KeyDown('M', TGInputState());
    Field().Cell(2, 0).Kind = 4;
    Field().Cell(1, 3).Kind = 4;
    Queue.KeyDown('M', TGInputState());
    // (1,3) comes before (2,0) in row order, so it is the cell chosen; the blast point is its
    // screen corner moved by 25 on each axis.
    const TGIntPoint corner = Field().CellToScreen(1, 3, false);
    EXPECT_EQ(Manager.Calls, (std::vector<std::string>{"blast 400 300",
                                                       Format("blast %d %d", corner.X + 25, corner.Y + 25)}));
    // Neither in the easter-egg mode nor with every secret map complete; the easter-egg user
    // has the key too.
    Manager.Calls.clear();
    Manager.EasterEggOn = true;
    Queue.KeyDown('M', TGInputState());
    Manager.EasterEggOn = false;
    Manager.AllMaps = true;
    Queue.KeyDown('M', TGInputState());
    EXPECT_TRUE(Manager.Calls.empty());
    Manager.AllMaps = false;
    Manager.Developer = false;
    Manager.EasterEggUser = true;
    Queue.KeyDown('M', TGInputState());
    EXPECT_EQ(Manager.Calls.size(), 1u);
}

TEST_F(CoreStates, PlantedColumnAndSecretLevelOrderAreTheDevelopersKeys) {
    Build(SwapBoard);
    Manager.EasterEggUser = true;
    // The selection at (1,2) gives the planted-column key its column, which is why the developer's
    // call reads planted 2.
    Click(1, 2);
    Queue.KeyDown('Q', TGInputState());
    Queue.KeyDown('L', TGInputState());
    EXPECT_TRUE(Manager.Calls.empty()) << "not for the easter-egg user";
    Manager.Developer = true;
    Queue.KeyDown('Q', TGInputState());
    Queue.KeyDown('L', TGInputState());
    // With the selection dropped, this Q records nothing, leaving a single planted call.
    Wait->DropSelection(true);
    Queue.KeyDown('Q', TGInputState());
    EXPECT_EQ(Manager.Calls, (std::vector<std::string>{"planted 2", "sequential"}));
}

TEST_F(CoreStates, TheSecretLevelStateEndsWithItsBurstOfGlows) {
    Build(SwapBoard);
    auto& secret = Queue.Push<TSecretLevelState>();
    Frames(1);
    // One frame creates the glow burst; its glows are counted by probing channel indexes from 0
    // until one is missing.
    ASSERT_TRUE(secret.GlowBurst());
    int glows = 0;
    while (secret.GlowBurst()->HasChannel(glows)) {
        ++glows;
    }
    EXPECT_GE(glows, TSecretLevelState::MinGlows);
    EXPECT_LE(glows, TSecretLevelState::MaxGlows);
    EXPECT_EQ(Manager.Sounds, std::vector<std::string>{"Secret Challenge Level"});
    // At 0.01 s a frame, GlowSeconds * 50 frames is half of GlowSeconds; the next run brings the
    // total to GlowSeconds plus 0.1 s, past the glows' end.
    Frames(static_cast<int>(TSecretLevelState::GlowSeconds * 50));
    EXPECT_TRUE(Queue.HasExact<TSecretLevelState>()) << "the glows are still flying";
    Frames(static_cast<int>(TSecretLevelState::GlowSeconds * 50) + 10);
    EXPECT_FALSE(Queue.HasExact<TSecretLevelState>());
}

TEST_F(CoreStates, ClicksOnCellsInALineOrOnBoxesSelectNothing) {
    // (0,0) lies in the line of 1s and (1,1) holds a box, so neither click may select anything or
    // play a sound.
    Build({"1113", "2B14", "3431"});
    Host.Quota = 2;
    Click(0, 0);
    EXPECT_EQ(Wait->FirstCell(), nullptr);
    Click(1, 1);
    EXPECT_EQ(Wait->FirstCell(), nullptr);
    EXPECT_TRUE(Manager.Sounds.empty());
}

TEST_F(CoreStates, ASelectionTakenByTheBoardCannotBeSwapped) {
    Build(SwapBoard);
    Click(1, 1);
    // Removing the selected cell's element stands for the board taking it; one frame lets the
    // waiting state notice and drop the selection.
    Field().Cell(1, 1).Element.reset();
    Frames(1);
    EXPECT_EQ(Wait->FirstCell(), nullptr);
    Click(1, 2);
    EXPECT_FALSE(Queue.HasExact<TSwapElementsState>());
}

// No swap of this board makes a line of three.
const std::vector<std::string> StuckBoard = {"123", "231", "312"};

TEST_F(CoreStates, ABoardWithoutMovesWaitsForAFullShuffleBar) {
    Build(StuckBoard);
    TCell* a = nullptr;
    TCell* b = nullptr;
    ASSERT_FALSE(Field().HasPossibleMove(a, b));
    // A full shuffle bar keeps the stuck board waiting, so 20 frames create no new state.
    Manager.ShuffleFull = true;
    Frames(20);
    EXPECT_EQ(Created(), std::vector<std::string>{"TWaitState"});
}

TEST_F(CoreStates, ABoardWithoutMovesIsClearedAndFilledAgain) {
    Build(StuckBoard);
    // The old elements carry a mark that new ones do not.
    constexpr uint32_t Old = 0x12345678;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            Field().Cell(r, c).Element->Tint = Old;
        }
    }
    // With the shuffle bar not full, one frame on the stuck board queues the out-of-moves state.
    Frames(1);
    ASSERT_TRUE(Queue.HasExact<TOutOfMovesState>());
    // A board this small may be stuck again; what counts is the board the first clearing left.
    for (int i = 0; i < 2000 && !Traced("Finilize: TOutOfMovesState"); ++i) {
        Frames(1);
    }
    ASSERT_TRUE(Traced("Finilize: TOutOfMovesState"));
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            const TCell& cell = Field().Cell(r, c);
            ASSERT_TRUE(cell.Element) << r << "," << c;
            EXPECT_FALSE(cell.Element->IsDying());
            EXPECT_NE(cell.Element->Tint, Old);
        }
    }
    EXPECT_FALSE(Field().FindMatches(true, true)) << "the new elements avoid lines";
}

TEST_F(CoreStates, TimeRunningOutLosesALifeAndRestartsTheSublevel) {
    Build({"123", "231", "312"});
    Manager.ShuffleFull = true;
    Field().Cell(2, 2).Kind = 2;
    Manager.TimeStopped = true;
    Frames(1);
    ASSERT_TRUE(Queue.HasExact<TSubLevelFailState>());
    // The elements fall out of the board before the dialog shows.
    Frames(400);
    EXPECT_EQ(Manager.LivesLeft, 2);
    EXPECT_EQ(Manager.Calls, (std::vector<std::string>{"drain", "show LossLifeDialog1", "restart"}));
    EXPECT_TRUE(Queue.HasExact<TSubLevelFailState>()) << "the state waits for the dialog";
    // PressOk runs the callback the state gave ShowDialog; the bar is restarted before the next
    // frames so that no second fail state is created.
    Manager.PressOk();
    // The sublevel starts again with a new time bar.
    Manager.TimeStopped = false;
    Frames(2);
    EXPECT_FALSE(Queue.HasExact<TSubLevelFailState>());
    EXPECT_EQ(std::count(Trace.begin(), Trace.end(), "Create: TSubLevelFailState"), 1);
}

TEST_F(CoreStates, TheLastLifeLostIsGameOver) {
    Build({"123", "231", "312"});
    Manager.ShuffleFull = true;
    // With no lives left, the game-over dialog replaces the loss dialog and the restart starts
    // over from the first sublevel, recorded as restart level.
    Manager.LivesLeft = 0;
    Field().Cell(2, 2).Kind = 2;
    Manager.TimeStopped = true;
    Frames(400);
    EXPECT_EQ(Manager.Calls, (std::vector<std::string>{"drain", "show GameOverDialog", "restart level"}));
}

TEST_F(CoreStates, ClearedLayersAndTheBoxQuotaWinTheSublevel) {
    Build(StuckBoard);
    Manager.ShuffleFull = true;
    // With the quota already marked reached, the first frame creates exactly two states after the
    // waiting one.
    Host.QuotaReached = true;
    Frames(1);
    const std::vector<std::string> created = Created();
    ASSERT_EQ(created.size(), 3u);
    EXPECT_EQ(created[1], "TGameToConstructionScreenState");
    EXPECT_EQ(created[2], "TSubLevelCompleteState");
    // The drain with points comes some frames after the dialog, so frames run until TimeStopped
    // shows it, for at most 10 simulated seconds.
    for (int i = 0; i < 1000 && !Manager.TimeStopped; ++i) {
        Frames(1);
    }
    EXPECT_EQ(Manager.Calls, (std::vector<std::string>{"show StageCompleteDialog", "drain with points"}));
    Frames(50);
    EXPECT_LT(Field().Cell(0, 0).Element->GetPosition().Y, 0) << "the elements flew up and away";
    EXPECT_TRUE(Queue.HasExact<TGameToConstructionScreenState>()) << "the dialog is still open";
    Manager.PressOk();
    for (int i = 0; i < 100 && !Traced("Finilize: TSubLevelCompleteState"); ++i) {
        Frames(1);
    }
    EXPECT_EQ(Manager.Calls, (std::vector<std::string>{"show StageCompleteDialog", "drain with points",
                                                       "construction", "next sublevel"}));
}

TEST_F(CoreStates, TheLastBoxHomeInTheFrameTheTimeRunsOutWins) {
    // The box sits on the bottom row, so it is collected in the same frame the stopped bar is
    // seen; with Quota 1 that reaches the quota and the win is chosen over the loss.
    Build({"123", "231", "3B2"});
    Manager.ShuffleFull = true;
    Host.Quota = 1;
    Manager.TimeStopped = true;
    Frames(1);
    EXPECT_FALSE(Queue.HasExact<TSubLevelFailState>());
    EXPECT_TRUE(Queue.HasExact<TSubLevelCompleteState>());
    EXPECT_EQ(Host.Collected, 1);
}

TEST_F(CoreStates, TheTimeRunningOutWithoutTheLastBoxLoses) {
    Build({"123", "231", "3B2"});
    Manager.ShuffleFull = true;
    // With a quota of 2 the one box falls short, so the stopped bar leads to the fail state.
    Host.Quota = 2;
    Manager.TimeStopped = true;
    Frames(1);
    EXPECT_TRUE(Queue.HasExact<TSubLevelFailState>());
}

} // namespace
} // namespace qm
