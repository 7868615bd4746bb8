#pragma once

// A small pure model of the secret level's board and a search for its shortest solution. The
// puzzle's board has no refill after the first fill and no specials, so a position is only the
// elements on the cells; the model plays the board's own rules on it: a swap of two orthogonal
// neighbours, neither of them a box, counts when it makes a line of three or more; every line
// clears at once; elements fall within their columns past holes; lines made by the fall clear in
// turn; once the board is quiet, the boxes standing at the foot of their column (its lowest cell
// that is no hole, or on other boxes there) are collected and the rest falls again. The puzzle is
// won when no box is left.
//
// Three things of the game are left out on purpose, and level-check answers for them instead of
// the model. Colour cells: a field text has no symbol for one, and the secret field makes every
// cell plain. Chameleons: one could only be a preset special, and every preset special is refused
// (the game itself refuses the chameleon's letter). Time: the model counts swaps, and level-check
// asks a field's time limit to give each of its moves a share of the bar.

#include "ULevels.h"

#include <cstddef>
#include <string>
#include <vector>

namespace qm {

// What a cell of the model holds.
constexpr char sbHole = '#';
constexpr char sbEmpty = '.';
constexpr char sbBox = '+';

// The board row by row, row 0 the top; a cell holds sbHole, sbEmpty, sbBox or a marble colour
// "1".."8".
struct TSecretBoard {
    int Rows = 0;
    int Cols = 0;
    std::string Cells;

    char At(int row, int col) const { return Cells[static_cast<size_t>(row * Cols + col)]; }
    char& At(int row, int col) { return Cells[static_cast<size_t>(row * Cols + col)]; }
    bool operator==(const TSecretBoard&) const = default;
};

// One swap; cells numbered from 0, row 0 the top. The second cell is the lower or the right one.
struct TSecretSwap {
    int Row1 = 0;
    int Col1 = 0;
    int Row2 = 0;
    int Col2 = 0;

    bool operator==(const TSecretSwap&) const = default;
};

// The board the first fill makes of a secret field's records: every cell that is no hole must
// carry a preset marble or box, since any other cell is filled at random; preset specials are
// not modelled. Either raises an error naming the cell. The board is not settled yet.
TSecretBoard SecretBoardFromRecords(const TCellsStructsArr& records);

// Clears lines, lets elements fall and collects boxes until the board is quiet, as the game does
// after the first fill and after every swap.
void SettleSecretBoard(TSecretBoard& board);

// The swaps that make a line on a quiet board, in the order of the board's own move search
// (reading order; for each cell its lower neighbour before its right one). The first is the
// hint the game would show.
std::vector<TSecretSwap> SecretBoardMoves(const TSecretBoard& board);

// Plays one swap on a quiet board and settles it; false (board untouched) when the swap makes
// no line.
bool PlaySecretSwap(TSecretBoard& board, const TSecretSwap& swap);

bool SecretBoardWon(const TSecretBoard& board);

struct TSecretFieldSolution {
    bool Solved = false;
    // The search stopped at its work limit before the move limit: nothing is proven.
    bool Cut = false;
    // A shortest list of swaps that wins (empty when the settled board is won already).
    std::vector<TSecretSwap> Swaps;
    // Swaps possible on the opening board, and how many of them begin a shortest solution.
    int FirstMoves = 0;
    int WinningFirstMoves = 0;
    // The first swap of the board's own move search (the game's hint) begins a shortest solution.
    bool HintWins = false;
    size_t StatesSearched = 0;
};

// The cells the search may visit (each board searched for swaps and each swap played counts the
// cells of the board) before it gives up: some seconds at most on any board, while the fields
// of the game take a small part of it.
constexpr size_t SecretSolverWorkLimit = 20000000;

// A breadth-first search over settled boards, each board met once, up to `moveLimit` swaps and
// `workLimit` cells visited. Without refills every swap keeps or shrinks the board, so the
// boards met within a few swaps stay few.
TSecretFieldSolution SolveSecretField(const TSecretBoard& opening, int moveLimit,
                                      size_t workLimit = SecretSolverWorkLimit);

// "(4,2)-(4,3)": the two cells of a swap as (row,column), both counted from 1 from the top left.
std::string SecretSwapText(const TSecretSwap& swap);

} // namespace qm
