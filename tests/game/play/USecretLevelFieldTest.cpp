/*
 * Builds secret puzzle levels from XML text definitions on an 8 x 8 field and plays them through
 * the game state queue to check the board, the puzzle notices and the undo copies. TSecretHost
 * sends pack states into the test's queue, TSecretManager hands out the field and counts down
 * moves, and TPuzzleHost records what the waiting state announces. Build must run before any play:
 * it wires the hosts to the queue and field, fills the board from the definition, then pushes the
 * waiting state and a drop state. Settle steps frames until the queue is back to a single state
 * and the field is stable.
 */
#include "USecretLevelField.h"

#include "BarTestHost.h"
#include "NullPlayManager.h"
#include "PlayTestHost.h"
#include "UCascadeStates.h"
#include "UGRandom.h"
#include "UGWidget.h"
#include "USCLTimeBar.h"
#include "USecretLevelWaitState.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <string>
#include <vector>

namespace qm {
namespace {

// The board's host: packing states go into the secret level's queue.
class TSecretHost : public test::TTestHost {
public:
    // The base call runs first; the extra TPackState lands in the secret level's queue, which
    // Build sets before any field exists.
    void PushPackState() override {
        TTestHost::PushPackState();
        Queue->Push<TPackState>();
    }
    bool OnPuzzleScreen() const override { return true; }
    TGameStateQueue* Queue = nullptr;
};

class TSecretManager : public test::TNullPlayManager {
public:
    TField* CurrentField() override { return Field; }
    // Each puzzle move spends one of the MovesLeft that TPuzzleHost reports through
    // PuzzleMovesLeft, so a case's Moves are used up here.
    void MakePuzzleMoveHook() override { --MovesLeft; }
    TField* Field = nullptr;
    int MovesLeft = 0;
};

// The puzzle screen as plain values: what the waiting state announced, in order.
class TPuzzleHost : public ISecretLevelHost {
public:
    // Bar is built on BarHost, so BarHost must stay declared before Bar; members are constructed
    // in declaration order.
    explicit TPuzzleHost(TSecretManager& manager) : FManager(manager), Bar(BarHost) {}
    bool IntroFinished() const override { return true; }
    int PuzzleMovesLeft() const override { return FManager.MovesLeft; }
    int PiecesFound() const override { return 3; }
    bool PuzzleClosed() const override { return Closed; }
    bool GameClockRunning() const override { return true; }
    bool IsNoticeVisible(const std::string& name) const override { return Notice == name; }
    bool ChecksArmed() const override { return Armed; }
    TSCLTimeBar& TimeBar() override { return Bar; }
    void PuzzleWon() override { Events.push_back("won"); }
    void PuzzleOutOfTime() override { Events.push_back("out of time"); }
    // Besides recording the notice, this makes IsNoticeVisible report it and disarms the checks.
    // The cases set Armed back to true before each Build.
    void AnnounceNoMoreMoves() override {
        Events.push_back(notice::NoMoreMoves);
        Notice = notice::NoMoreMoves;
        Armed = false;
    }
    void AnnounceOutOfMoves() override {
        Events.push_back(notice::OutOfMoves);
        Notice = notice::OutOfMoves;
        Armed = false;
    }

    TSecretManager& FManager;
    test::TBarTestHost BarHost;
    TSCLTimeBar Bar;
    bool Closed = false;
    bool Armed = true;
    std::string Notice;
    std::vector<std::string> Events;
};

// The two cells, as row and column, that are clicked in turn to make one swap.
struct TPuzzleSwap {
    int Row1, Col1, Row2, Col2;
};

// A secret level played from its definition: the first fill, then swaps by clicks.
class SecretLevelField : public ::testing::Test {
protected:
    // The states are cleared in the destructor body, before FieldPtr and Puzzle are destroyed, so
    // no queued state outlives what it points to.
    ~SecretLevelField() override { Queue.Clear(); }

    // The fixed seed keeps the first fill the same on every run. Each call appends a new node to
    // Document and snapshots only that node. Host.Queue is set before the field is constructed,
    // the wait state is pushed before the drop state, and Settle runs last.
    void Build(const std::string& text, int moves) {
        SetRandomSeed(3);
        pugi::xml_node node = Document.append_child("SecretLevelField");
        node.append_attribute("SecretLevelMarbles").set_value("123");
        node.append_attribute("IsBonusesCanDroppedOnPuzzle").set_value("0");
        node.append_attribute("IsNewElementsDropping").set_value("0");
        node.append_child("Field").text().set(text.c_str());
        PGXMLNode config = CreateXMLSnapshot(node, "Secret.xml");
        Host.Queue = &Queue;
        FieldPtr =
            std::make_unique<TSecretLevelField>(Host, 8, 8, 0, 0, ReadSecretFieldRules(*config, false));
        Host.Field = FieldPtr.get();
        Manager.Field = FieldPtr.get();
        Manager.MovesLeft = moves;
        FieldPtr->FillFromDefinition(*config);
        Puzzle.Bar.Start(100.0);
        Wait = &Queue.Push<TSecretLevelWaitState>(Puzzle);
        Queue.Push<TDropNewElementsState>(true);
        Settle();
    }
    TSecretLevelField& Field() { return *FieldPtr; }
    // One frame is 0.01 s on the host clock, one queue update and one draw.
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            Host.Tick(0.01);
            Queue.Update();
            Field().Draw();
        }
    }
    void Settle() {
        // The loop is capped at 6000 frames, 60 s of game time. The two extra frames let a state
        // that has just finished leave before the count is checked.
        for (int i = 0; i < 6000 && !(Queue.Count() == 1 && Field().IsStable()); ++i) {
            Frames(1);
        }
        Frames(2);
        ASSERT_EQ(Queue.Count(), 1u) << "the board settles";
    }
    void Click(int row, int col) {
        TGInputState input;
        // A click lands on the cell's centre on screen; two clicks in a row make a swap.
        const TGIntPoint centre = Field().CellCentre(Field().Cell(row, col));
        input.X = centre.X;
        input.Y = centre.Y;
        Queue.MouseDown(0, input);
    }
    void Play(const TPuzzleSwap& swap) {
        Click(swap.Row1, swap.Col1);
        Click(swap.Row2, swap.Col2);
        Settle();
    }
    // The board's rows within the definition's width and height.
    std::vector<std::string> Board(size_t rows, size_t cols) const {
        std::vector<std::string> text = test::FieldText(*FieldPtr);
        text.resize(rows);
        for (std::string& row : text) {
            row.resize(cols);
        }
        return text;
    }

    pugi::xml_document Document;
    TSecretHost Host;
    TSecretManager Manager;
    // Queue takes &Manager, and Puzzle takes Manager, so both must stay declared after Manager.
    TGameStateQueue Queue{&Manager};
    TPuzzleHost Puzzle{Manager};
    std::unique_ptr<TSecretLevelField> FieldPtr;
    TSecretLevelWaitState* Wait = nullptr;
};

struct TPuzzlePlayCase {
    const char* Name;
    const char* Definition;
    int Moves;
    std::vector<TPuzzleSwap> Swaps;
    std::vector<std::string> Board;
    std::vector<std::string> Events;
    // The number of undo copies the field should hold after the swaps.
    size_t SavedStates;
};

// Boards of three columns (the rest of the 8 x 8 field are holes, "#"); the board as the trace
// writes it after the swaps: "B" a box, "." an empty cell. Nothing new drops after the first
// fill, so cleared cells stay empty while what is above them falls.
TEST_F(SecretLevelField, MovesOnBoardsFromTheirDefinitions) {
    // Trace of the second case: swapping (1,0) and (2,0) turns "133" into "333" and "311" into
    // "111". Both lines clear, the box falls to the bottom and is taken off, and the "22" from the
    // top row lands in the bottom row, which gives ".22". The third case shows that a "+" in a
    // definition is traced as "B".
    const TPuzzlePlayCase cases[] = {
        {"a box already at the bottom is taken off at once and the marble above falls",
         "12#\n+3#\n",
         2,
         {},
         {".2#", "13#"},
         {"won"},
         0},
        {"two lines cleared bring the box down: won",
         "+22\n133\n311\n",
         1,
         {{1, 0, 2, 0}},
         {"...", "...", ".22"},
         {"won"},
         1},
        {"a swap without a line changes nothing and keeps no copy",
         "+22\n133\n311\n",
         1,
         {{1, 1, 2, 1}},
         {"B22", "133", "311"},
         {},
         0},
        {"a line that leaves the box above a marble: the last move is spent",
         "+23\n312\n213\n321\n",
         1,
         {{3, 1, 3, 2}},
         {"B.3", "3.2", "2.3", "322"},
         {notice::OutOfMoves},
         1},
        {"no swap makes a line: no more moves",
         "+12\n213\n",
         3,
         {},
         {"B12", "213"},
         {notice::NoMoreMoves},
         0},
    };
    // The fixture is shared by all the cases, so the queue and the puzzle's records are reset
    // before Build replaces the field. Clearing the queue first means no state still points at the
    // old field.
    for (const TPuzzlePlayCase& test : cases) {
        SCOPED_TRACE(test.Name);
        Queue.Clear();
        Puzzle.Events.clear();
        Puzzle.Notice.clear();
        Puzzle.Armed = true;
        Build(test.Definition, test.Moves);
        for (const TPuzzleSwap& swap : test.Swaps) {
            Play(swap);
        }
        const std::vector<std::string>& want = test.Board;
        // Every case gives a non-empty Board, so want[0] exists.
        EXPECT_EQ(Board(want.size(), want[0].size()), want);
        EXPECT_EQ(Puzzle.Events, test.Events);
        EXPECT_EQ(Field().SavedStateCount(), test.SavedStates);
        EXPECT_TRUE(Field().Filled);
    }
}

// Undo takes the board back to where the last swap started, and the notices may come again.
TEST_F(SecretLevelField, UndoRestoresTheBoardBeforeTheSwap) {
    // Two moves allow both swaps; each swap that makes a line should keep one undo copy.
    Build("+23\n312\n213\n321\n", 2);
    const std::vector<std::string> start = Board(4, 3);
    Play({3, 1, 3, 2});
    const std::vector<std::string> afterFirst = Board(4, 3);
    ASSERT_NE(afterFirst, start);
    Play({2, 0, 3, 0});
    ASSERT_EQ(Field().SavedStateCount(), 2u);
    // Each RestoreState(true) takes one copy off, newest first: the first restores afterFirst, the
    // second restores start.
    for (const auto& want : {afterFirst, start}) {
        Field().RestoreState(true);
        Settle();
        EXPECT_EQ(Board(4, 3), want);
    }
    EXPECT_EQ(Field().SavedStateCount(), 0u);
    Field().RestoreState(true);
    EXPECT_EQ(Board(4, 3), start) << "nothing to undo changes nothing";
    // The test sets the moves itself so that the replayed swap has a move to spend.
    Manager.MovesLeft = 1;
    Play({3, 1, 3, 2});
    EXPECT_EQ(Board(4, 3), afterFirst) << "the board plays on after the undo";
}

// Builds the field directly, without Build or Settle: only the definition fill and one
// Refill(false), then AllBoxesDown is read. "+1\n21\n" leaves a marble below the box, so it is
// false. A box over a hole, as in "1+\n2#\n", or in the bottom row, as in "12\n+3\n", is true.
TEST_F(SecretLevelField, AllBoxesDownWhenNothingBelowThemCanMove) {
    struct TCase {
        const char* Definition;
        bool Down;
    };
    const TCase cases[] = {
        {"+1\n21\n", false},
        {"1+\n2#\n", true},
        {"12\n+3\n", true},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Definition);
        // The queue is cleared and the old field released before the new field is made, so no
        // state outlives it.
        Queue.Clear();
        FieldPtr.reset();
        pugi::xml_node node = Document.append_child("SecretLevelField");
        node.append_attribute("SecretLevelMarbles").set_value("12");
        node.append_attribute("IsBonusesCanDroppedOnPuzzle").set_value("0");
        node.append_attribute("IsNewElementsDropping").set_value("0");
        node.append_child("Field").text().set(test.Definition);
        PGXMLNode config = CreateXMLSnapshot(node, "Secret.xml");
        FieldPtr =
            std::make_unique<TSecretLevelField>(Host, 8, 8, 0, 0, ReadSecretFieldRules(*config, false));
        Host.Field = FieldPtr.get();
        Manager.Field = FieldPtr.get();
        FieldPtr->FillFromDefinition(*config);
        FieldPtr->Refill(false);
        EXPECT_EQ(FieldPtr->AllBoxesDown(), test.Down);
    }
}

} // namespace
} // namespace qm
