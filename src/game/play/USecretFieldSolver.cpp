/*
 * Models a secret-level field as a string of cell characters and searches breadth-first for the
 * fewest swaps that remove every box. A board is built from sublevel records and settles in rounds
 * until nothing changes: lines of three or more are cleared, elements fall, and boxes at the foot
 * of each column leave. A move swaps two adjacent, different marbles and must make a line.
 * SolveSecretField expands one depth at a time and keeps each distinct board once. It stops at the
 * move or work limit, and it records which opening moves begin a shortest win.
 */
#include "USecretFieldSolver.h"

#include "UGError.h"
#include "UGStrings.h"

#include <cstdint>
#include <cstdlib>
#include <unordered_map>
#include <utility>

namespace qm {

namespace {

constexpr int MinLine = 3;
// The first moves are told apart by one bit each.
constexpr size_t MaxTrackedFirstMoves = 64;

bool IsMarble(char cell) {
    return cell >= '1' && cell <= '8';
}

bool InBoard(const TSecretBoard& board, int row, int col) {
    return row >= 0 && col >= 0 && row < board.Rows && col < board.Cols;
}

bool SameMarble(const TSecretBoard& board, int row, int col, char colour) {
    return InBoard(board, row, col) && board.At(row, col) == colour;
}

// The run of the marble's colour through (row, col) along (dRow, dCol), the cell included.
int RunThrough(const TSecretBoard& board, int row, int col, int dRow, int dCol) {
    const char colour = board.At(row, col);
    int run = 1;
    // The run is counted backwards, then forwards from the cell, so the middle cell of five gets
    // 5; leaving the board ends the run.
    for (int k = 1; SameMarble(board, row - k * dRow, col - k * dCol, colour); ++k) {
        ++run;
    }
    for (int k = 1; SameMarble(board, row + k * dRow, col + k * dCol, colour); ++k) {
        ++run;
    }
    return run;
}

bool LineThrough(const TSecretBoard& board, int row, int col) {
    return IsMarble(board.At(row, col)) &&
           (RunThrough(board, row, col, 0, 1) >= MinLine || RunThrough(board, row, col, 1, 0) >= MinLine);
}

// Empties every cell of every line at once, as the match state removes all groups together.
bool ClearLines(TSecretBoard& board) {
    // Cells are marked first and emptied afterwards, so emptying one line cannot hide another
    // line, or a crossing, found in the same pass.
    std::vector<bool> cleared(board.Cells.size(), false);
    bool any = false;
    for (int r = 0; r < board.Rows; ++r) {
        for (int c = 0; c < board.Cols; ++c) {
            if (LineThrough(board, r, c)) {
                cleared[static_cast<size_t>(r * board.Cols + c)] = true;
                any = true;
            }
        }
    }
    for (size_t i = 0; i < cleared.size(); ++i) {
        if (cleared[i]) {
            board.Cells[i] = sbEmpty;
        }
    }
    return any;
}

// Elements keep their order in a column and pass over holes to the lowest free cells.
void Fall(TSecretBoard& board) {
    for (int c = 0; c < board.Cols; ++c) {
        // target walks up from the bottom past holes. Each element, taken bottom-up, goes to the
        // lowest free cell, so order is kept. In a column of four with a hole at the bottom and
        // elements in rows 0 and 2, the elements end in rows 1 and 2. The source is emptied before
        // the target is written, so an element that stays in place survives.
        int target = board.Rows - 1;
        for (int r = board.Rows - 1; r >= 0; --r) {
            const char cell = board.At(r, c);
            if (cell == sbHole || cell == sbEmpty) {
                continue;
            }
            while (board.At(target, c) == sbHole) {
                --target;
            }
            board.At(r, c) = sbEmpty;
            board.At(target, c) = cell;
            --target;
        }
    }
}

// The boxes at the foot of each column, the lowest cell that is no hole and the boxes resting
// on it, leave the board.
bool CollectBoxes(TSecretBoard& board) {
    bool any = false;
    for (int c = 0; c < board.Cols; ++c) {
        // Scanning upward skips holes and stops at the first cell that is not a box, so a box
        // resting on a marble stays on the board.
        for (int r = board.Rows - 1; r >= 0; --r) {
            char& cell = board.At(r, c);
            if (cell == sbHole) {
                continue;
            }
            if (cell != sbBox) {
                break;
            }
            cell = sbEmpty;
            any = true;
        }
    }
    return any;
}

struct TSearchNode {
    std::string Cells;
    // -1 marks the root; PathTo walks parents back to it and inserts at the front, so the swaps
    // come out in play order.
    int Parent = -1;
    TSecretSwap Move;
    // Which of the opening board's moves reach this board in the fewest swaps.
    uint64_t FirstMoves = 0;
};

std::vector<TSecretSwap> PathTo(const std::vector<TSearchNode>& nodes, int index) {
    std::vector<TSecretSwap> path;
    for (; nodes[static_cast<size_t>(index)].Parent >= 0; index = nodes[static_cast<size_t>(index)].Parent) {
        path.insert(path.begin(), nodes[static_cast<size_t>(index)].Move);
    }
    return path;
}

} // namespace

TSecretBoard SecretBoardFromRecords(const TCellsStructsArr& records) {
    TSecretBoard board;
    board.Rows = records.RowCount();
    board.Cols = records.ColumnCount();
    // Every cell starts as a hole; only cells whose record has layers are overwritten.
    board.Cells.assign(static_cast<size_t>(board.Rows * board.Cols), sbHole);
    for (int r = 0; r < board.Rows; ++r) {
        for (int c = 0; c < board.Cols; ++c) {
            const TCellStruct& record = records.At(r, c);
            if (record.LayerCount == lcHole) {
                continue;
            }
            const std::string cell = Format("row %d, column %d", r + 1, c + 1);
            // Both the character value 0 (a cell the text did not reach) and the digit '0' mean
            // that no special is preset.
            if (record.Special != 0 && record.Special != '0') {
                throw EGError("SecretBoardFromRecords", "the preset special at " + cell + " is not modelled");
            }
            if (record.Box) {
                board.At(r, c) = sbBox;
            } else if (IsMarble(record.Marble)) {
                board.At(r, c) = record.Marble;
            } else {
                throw EGError("SecretBoardFromRecords", "the cell at " + cell +
                                                            " has no preset marble or box, so the first fill "
                                                            "puts a random marble there");
            }
        }
    }
    return board;
}

void SettleSecretBoard(TSecretBoard& board) {
    for (;;) {
        // Lines are cleared until none remain before any boxes are collected. Each collection is
        // followed by a fall and another round of lines, until a round collects nothing.
        while (ClearLines(board)) {
            Fall(board);
        }
        if (!CollectBoxes(board)) {
            return;
        }
        Fall(board);
    }
}

std::vector<TSecretSwap> SecretBoardMoves(const TSecretBoard& board) {
    std::vector<TSecretSwap> moves;
    // A single copy is swapped, tested and swapped back for every pair, instead of copying the
    // board for each move.
    TSecretBoard trial = board;
    for (int r = 0; r < board.Rows; ++r) {
        for (int c = 0; c < board.Cols; ++c) {
            // Only the neighbour below and the neighbour to the right are tried, so each adjacent
            // pair is checked once. Equal colours are skipped because swapping them changes
            // nothing.
            const int neighbours[2][2] = {{r + 1, c}, {r, c + 1}};
            for (const auto& n : neighbours) {
                if (!InBoard(board, n[0], n[1]) || !IsMarble(board.At(r, c)) ||
                    !IsMarble(board.At(n[0], n[1])) || board.At(r, c) == board.At(n[0], n[1])) {
                    continue;
                }
                std::swap(trial.At(r, c), trial.At(n[0], n[1]));
                // Only the two swapped cells need testing, since any new line must pass through
                // one of them.
                if (LineThrough(trial, r, c) || LineThrough(trial, n[0], n[1])) {
                    moves.push_back({r, c, n[0], n[1]});
                }
                std::swap(trial.At(r, c), trial.At(n[0], n[1]));
            }
        }
    }
    return moves;
}

bool PlaySecretSwap(TSecretBoard& board, const TSecretSwap& swap) {
    if (!InBoard(board, swap.Row1, swap.Col1) || !InBoard(board, swap.Row2, swap.Col2) ||
        std::abs(swap.Row1 - swap.Row2) + std::abs(swap.Col1 - swap.Col2) != 1) {
        return false;
    }
    char& a = board.At(swap.Row1, swap.Col1);
    char& b = board.At(swap.Row2, swap.Col2);
    if (!IsMarble(a) || !IsMarble(b)) {
        return false;
    }
    std::swap(a, b);
    // A swap that makes no line is undone, leaving the board as it was given.
    if (!LineThrough(board, swap.Row1, swap.Col1) && !LineThrough(board, swap.Row2, swap.Col2)) {
        std::swap(a, b);
        return false;
    }
    SettleSecretBoard(board);
    return true;
}

bool SecretBoardWon(const TSecretBoard& board) {
    return board.Cells.find(sbBox) == std::string::npos;
}

TSecretFieldSolution SolveSecretField(const TSecretBoard& opening, int moveLimit, size_t workLimit) {
    TSecretFieldSolution solution;
    TSecretBoard board = opening;
    // The opening is judged after its own cascade. If that alone wins, Swaps stays empty.
    SettleSecretBoard(board);
    const std::vector<TSecretSwap> openingMoves = SecretBoardMoves(board);
    solution.FirstMoves = static_cast<int>(openingMoves.size());
    if (SecretBoardWon(board)) {
        solution.Solved = true;
        return solution;
    }
    std::vector<TSearchNode> nodes;
    // The index of every board met.
    std::unordered_map<std::string, int> seen;
    nodes.push_back({board.Cells, -1, {}, 0});
    seen.emplace(board.Cells, 0);
    // Work is counted in cells: each board expanded and each swap tried costs the board's cell
    // count. An 8x8 board with 10 moves costs 64 + 640.
    const size_t boardWork = board.Cells.size();
    size_t work = 0;
    size_t levelBegin = 0;
    for (int depth = 0; depth < moveLimit; ++depth) {
        // Nodes from levelBegin up to levelEnd are the boards at this depth; nodes pushed during
        // the loop form the next depth.
        const size_t levelEnd = nodes.size();
        if (levelBegin == levelEnd) {
            break;
        }
        std::vector<int> won;
        for (size_t n = levelBegin; n < levelEnd; ++n) {
            board.Cells = nodes[n].Cells;
            // The root reuses openingMoves, so bit m stays tied to openingMoves[m].
            const std::vector<TSecretSwap> moves = n == 0 ? openingMoves : SecretBoardMoves(board);
            work += boardWork;
            for (size_t m = 0; m < moves.size(); ++m) {
                work += boardWork;
                if (work > workLimit) {
                    solution.Cut = true;
                    solution.StatesSearched = nodes.size();
                    return solution;
                }
                TSecretBoard next = board;
                // Every listed move makes a line, so this swap is always played and settled.
                PlaySecretSwap(next, moves[m]);
                const uint64_t reach =
                    n == 0 ? (m < MaxTrackedFirstMoves ? uint64_t{1} << m : 0) : nodes[n].FirstMoves;
                auto found = seen.find(next.Cells);
                if (found != seen.end()) {
                    // Met at this depth along another path: it is as short from these first moves.
                    if (found->second >= static_cast<int>(levelEnd)) {
                        nodes[static_cast<size_t>(found->second)].FirstMoves |= reach;
                    }
                    continue;
                }
                const int index = static_cast<int>(nodes.size());
                seen.emplace(next.Cells, index);
                nodes.push_back({next.Cells, static_cast<int>(n), moves[m], reach});
                if (SecretBoardWon(next)) {
                    won.push_back(index);
                }
            }
        }
        // The whole depth is finished before stopping, so every shortest win adds its first moves.
        // Swaps follows the first win found.
        if (!won.empty()) {
            uint64_t firstMoves = 0;
            for (int index : won) {
                firstMoves |= nodes[static_cast<size_t>(index)].FirstMoves;
            }
            solution.Solved = true;
            solution.Swaps = PathTo(nodes, won.front());
            // Bits are counted only for opening moves that exist and have a bit.
            for (size_t m = 0; m < openingMoves.size() && m < MaxTrackedFirstMoves; ++m) {
                solution.WinningFirstMoves += (firstMoves >> m) & 1 ? 1 : 0;
            }
            // Tells whether the first listed opening move (bit 0) starts a shortest win.
            solution.HintWins = (firstMoves & 1) != 0;
            break;
        }
        levelBegin = levelEnd;
    }
    solution.StatesSearched = nodes.size();
    return solution;
}

std::string SecretSwapText(const TSecretSwap& swap) {
    // Rows and columns are shown from 1: swapping (0,2) with (1,2) reads "(1,3)-(2,3)".
    return Format("(%d,%d)-(%d,%d)", swap.Row1 + 1, swap.Col1 + 1, swap.Row2 + 1, swap.Col2 + 1);
}

} // namespace qm
