#include "USecretFieldSolver.h"

#include "UGError.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace {

constexpr int Rows = 6;
constexpr int Cols = 9;

TSecretBoard Board(const std::string& field) {
    return SecretBoardFromRecords(LoadSublevelText(field, Rows, Cols, TSublevelParseContext()));
}

std::string SwapsText(const std::vector<TSecretSwap>& swaps) {
    std::string text;
    for (const TSecretSwap& swap : swaps) {
        text += (text.empty() ? "" : " ") + SecretSwapText(swap);
    }
    return text;
}

// Small fields, each worked out by hand, that need one rule of the board to be won.
TEST(SecretFieldSolverTest, FindsTheShortestSolutionOrNone) {
    struct TCase {
        const char* Name;
        const char* Field;
        int MoveLimit;
        bool Solved;
        const char* Swaps;
        int FirstMoves;
        int WinningFirstMoves;
        bool HintWins;
    };
    const TCase cases[] = {
        // The line of three under the box clears and the box lands on the bottom row.
        {"one line under the box", "#+##\n1211", 3, true, "(2,1)-(2,2)", 1, 1, true},
        {"no move left for the last swap", "#+##\n1211", 0, false, "", 1, 0, false},
        // The box falls past a hole to the lowest cell of its column.
        {"falls past a hole", "#+##\n####\n1211", 1, true, "(3,1)-(3,2)", 1, 1, true},
        // Only the line that the first clearing makes by falling takes the marble under the box.
        {"a cascade clears the way", "#+##\n#331\n3112", 1, true, "(2,4)-(3,4)", 1, 1, true},
        // A line at the first fill clears before the player moves; the box is collected at once.
        {"won at the first fill", "#+\n#1\n#1\n#1", 1, true, "", 0, 0, false},
        // Two boxes, one swap each, in reading order; one swap is not enough.
        {"two boxes", "#+####+##\n1211#1211", 2, true, "(2,1)-(2,2) (2,6)-(2,7)", 2, 2, true},
        {"two boxes, one move", "#+####+##\n1211#1211", 1, false, "", 2, 0, false},
        // The hint (the first swap in reading order) clears the left column and does not help.
        {"the hint is a decoy", "1##+##\n2#####\n1#####\n1#1211", 2, true, "(4,3)-(4,4)", 2, 1, false},
        // The only swap leaves a lone 3 under the box, and no swap is left.
        {"a lone marble under the box", "#+##\n#3##\n1211", 5, false, "", 1, 0, false},
        {"no swap at all", "#+##\n1212", 5, false, "", 0, 0, false},
    };
    for (const TCase& c : cases) {
        const TSecretFieldSolution solution = SolveSecretField(Board(c.Field), c.MoveLimit);
        EXPECT_EQ(solution.Solved, c.Solved) << c.Name;
        EXPECT_FALSE(solution.Cut) << c.Name;
        EXPECT_EQ(SwapsText(solution.Swaps), c.Swaps) << c.Name;
        EXPECT_EQ(solution.FirstMoves, c.FirstMoves) << c.Name;
        EXPECT_EQ(solution.WinningFirstMoves, c.WinningFirstMoves) << c.Name;
        EXPECT_EQ(solution.HintWins, c.HintWins) << c.Name;
    }
}

// A solution replayed swap by swap on the board wins it, and only its last swap does.
TEST(SecretFieldSolverTest, ASolutionPlaysOutToAWin) {
    TSecretBoard board = Board("#+####+##\n1211#1211");
    SettleSecretBoard(board);
    const TSecretFieldSolution solution = SolveSecretField(board, 4);
    ASSERT_EQ(solution.Swaps.size(), 2u);
    EXPECT_FALSE(PlaySecretSwap(board, {1, 1, 1, 2})) << "a swap without a line is refused";
    EXPECT_TRUE(PlaySecretSwap(board, solution.Swaps[0]));
    EXPECT_FALSE(SecretBoardWon(board));
    EXPECT_TRUE(PlaySecretSwap(board, solution.Swaps[1]));
    EXPECT_TRUE(SecretBoardWon(board));
}

// A search cut short proves nothing: it says so instead of "no solution".
TEST(SecretFieldSolverTest, GivesUpAtItsWorkLimit) {
    const TSecretBoard board = Board("#+####+##\n1211#1211");
    const TSecretFieldSolution cut = SolveSecretField(board, 2, 3 * board.Cells.size());
    EXPECT_TRUE(cut.Cut);
    EXPECT_FALSE(cut.Solved);
    const TSecretFieldSolution full = SolveSecretField(board, 2);
    EXPECT_FALSE(full.Cut);
    EXPECT_TRUE(full.Solved);
}

// Lines clear together, elements keep their order as they fall past holes, and boxes standing
// on boxes at the foot of a column are collected together.
TEST(SecretFieldSolverTest, SettlingClearsFallsAndCollects) {
    struct TCase {
        const char* Field;
        std::vector<std::string> Settled;
    };
    const TCase cases[] = {
        {"+#\n+#\n#1\n21\n21\n21",
         {".########", ".########", "#.#######", "..#######", "..#######", "..#######"}},
        {"3##\n+##\n###\n1##\n122\n122",
         {".########", ".########", "#########", ".########", ".22######", "322######"}},
        // The bottom line lets the column down by one cell; the box is not at the foot yet.
        {"#+\n#1\n#2\n#1\n222",
         {"#.#######", "#+#######", "#1#######", "#2#######", ".1.######", "#########"}},
    };
    for (const TCase& c : cases) {
        TSecretBoard board = Board(c.Field);
        SettleSecretBoard(board);
        std::string expected;
        for (const std::string& row : c.Settled) {
            expected += row;
        }
        EXPECT_EQ(board.Cells, expected) << c.Field;
    }
}

TEST(SecretFieldSolverTest, RefusesCellsTheFirstFillWouldFillAtRandom) {
    for (const char* field : {"#+\n.1", "#@\n11", "#+\n1a"}) {
        EXPECT_THROW(Board(field), EGError) << field;
    }
}

} // namespace
} // namespace qm
