/*
 * Free functions that hold the monument's placing rules over the player's construction cells,
 * reaching the screen only through IConstructionRulesHost. The pile's geometry turns brick indices
 * into corners and a point back into a brick or a cell. A drop goes through DropBrick to
 * InsertBlock. InsertBlock gives a bonus cell's extra bonus, then the cell's small bonus, then
 * builds the cell and opens the one above. Whether the brick returns to stock comes back as a
 * bool, and the callers then add it with BrickCollected.
 */
#include "UConstructionRules.h"

#include "UGError.h"
#include "UPlayHost.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace qm::construction {

namespace {

// A cell that still takes a brick.
bool ToBuild(uint8_t kind) {
    return kind == ckEmpty || kind == ckBonus || kind == ckSmallBonus;
}

// Small bonuses that help only to finish the monument: dropped when the stock finishes it anyway.
bool HelpsOnlyToFinish(int32_t bonus) {
    // True for every bonus except the three score bonuses and the extra life, so those are still
    // granted when the stock would finish the monument anyway.
    return bonus != sbAddScores5000 && bonus != sbAddScores10000 && bonus != sbAddScores50000 &&
           bonus != sbAddLife;
}

void GiveBonusOfCell(IConstructionRulesHost& host, TCellIndex index) {
    TPlayer& player = host.Player();
    TConstructionCell& cell = player.ActiveData().ConstructionCells.At(index.Row, index.Column);
    host.PlaySound(BonusSound);
    // The bonus is read while the cell is still ckBonus. The context string names the caller in
    // the error raised when no extra bonus is possible.
    const int32_t kind = BonusOfCell(player.ActiveData(), cell, "TConstructionScreen.ButtonUpEvent");
    host.ShowSpecialAt(kind, index.Row, index.Column);
    player.AddExtraBonus(kind, true);
    // One bonus cell gives its bonus; the others are plain cells from now on.
    cell.Kind = ckBuilt;
    player.KeeyOnlyCountBonusesOnConstruction(0);
}

} // namespace

TGPointD PileBrickCorner(int index) {
    // Indices run three to a row, then up: with PileLeft 615, PileBottom 370 and PileStep 49,
    // brick 4 is column 1, row 1, with its corner at (664, 321).
    return {static_cast<double>(PileLeft + (index % PileColumns) * PileStep),
            static_cast<double>(PileBottom - (index / PileColumns) * PileStep)};
}

std::optional<int> PileBrickAt(double x, double y, int stock) {
    // Only drawn bricks can be hit, so a stock of 30 tests 18 bricks and a stock of 0 tests none.
    // The hit box is 42 high against a row step of 49, so a press in the 7-pixel gap between rows
    // picks nothing.
    const int drawn = std::min(stock, PileDrawn);
    for (int i = 0; i < drawn; ++i) {
        const TGPointD corner = PileBrickCorner(i);
        if (x >= corner.X && x < corner.X + PileHitWidth && y >= corner.Y && y < corner.Y + PileHitHeight) {
            return i;
        }
    }
    return std::nullopt;
}

std::optional<TCellIndex> CellAt(double x, double y, double originX, double originY, int cellSize,
                                 const TConstrucionCells& cells) {
    // Points left of or above the origin are rejected before flooring, which would otherwise give
    // negative indices. A cell size of 0 or less gives none instead of dividing by it.
    if (cellSize <= 0 || x < originX || y < originY) {
        return std::nullopt;
    }
    // With the origin at (100, 50) and a cell size of 40, the point (185, 130) gives column
    // floor(85/40) = 2 and row floor(80/40) = 2.
    const int column = static_cast<int>(std::floor((x - originX) / cellSize));
    const int row = static_cast<int>(std::floor((y - originY) / cellSize));
    // The right and bottom edges are checked against the grid's size, so a point past the last
    // column or row gives none.
    if (row >= cells.RowCount() || column >= cells.ColumnCount()) {
        return std::nullopt;
    }
    return TCellIndex{row, column};
}

TGPointD CellCorner(TCellIndex cell, double originX, double originY, int cellSize) {
    return {originX + cell.Column * cellSize, originY + cell.Row * cellSize};
}

int32_t BonusOfCell(const TPlayerData& progress, const TConstructionCell& cell, const char* context) {
    const std::vector<int32_t>& possible = progress.ExtraBonusesPossible;
    if (possible.empty()) {
        throw EGError(context, "No extra bonus is possible for a bonus cell");
    }
    // A single possible bonus is returned whatever the cell's count.
    if (possible.size() < 2) {
        return possible.front();
    }
    // The count is clamped to 1..2 and then capped at the last entry. With three possible, count 0
    // or 1 picks entry 1 and count 5 picks entry 2. With two possible, every count picks entry 1,
    // so entry 0 is reached only when exactly one is possible.
    const size_t index = static_cast<size_t>(std::clamp(cell.Count, 1, 2));
    return possible[std::min(index, possible.size() - 1)];
}

void LimitBonusCells(TPlayerData& progress) {
    // Bonus cells are counted in row order. With two possible bonuses, the third bonus cell met
    // becomes empty and the first two keep a count of at most 2. With none possible, every bonus
    // cell becomes empty, so BonusOfCell can no longer raise for them.
    const int possible = static_cast<int>(progress.ExtraBonusesPossible.size());
    int seen = 0;
    TConstrucionCells& cells = progress.ConstructionCells;
    for (int i = 0; i < cells.RowCount(); ++i) {
        for (int j = 0; j < cells.ColumnCount(); ++j) {
            TConstructionCell& cell = cells.At(i, j);
            if (cell.Kind != ckBonus) {
                continue;
            }
            ++seen;
            if (seen > possible) {
                cell.Kind = ckEmpty;
            } else {
                cell.Count = std::min(cell.Count, possible);
            }
        }
    }
}

// Seven bonuses are used at once and removed from the player. sbAddNewBrick does nothing itself:
// it only tells the caller to put the brick back.
bool ApplySmallBonus(IConstructionRulesHost& host, int32_t bonus) {
    TPlayer& player = host.Player();
    bool brickBack = false;
    switch (bonus) {
    case sbFrozenTimer:
        host.FreezeTimeBar();
        break;
    case sbAddNewBrick:
        brickBack = true;
        break;
    case sbAddScores5000:
        host.AddScore(5000);
        break;
    case sbAddScores10000:
        host.AddScore(10000);
        break;
    case sbAddScores50000:
        host.AddScore(50000);
        break;
    case sbFullShuffle:
        host.FillShuffleBar();
        break;
    case sbAddLife:
        // The extra life goes through SetLives with the current count plus one.
        player.SetLives(player.ActiveData().Lives + 1);
        break;
    default:
        // The others stay with the player and work in play.
        return false;
    }
    // Used at once, the bonus is not kept.
    player.RemoveSmallBonus(bonus);
    return brickBack;
}

bool InsertBlock(IConstructionRulesHost& host, TCellIndex index) {
    TPlayer& player = host.Player();
    // The move is recorded before the cell is changed.
    player.RecordConstructionMove();
    TConstrucionCells& cells = player.ActiveData().ConstructionCells;
    // The bonus cell's extra bonus is given first. GiveBonusOfCell turns the cell into ckBuilt, so
    // the small-bonus checks below see a built cell.
    if (cells.At(index.Row, index.Column).Kind == ckBonus) {
        GiveBonusOfCell(host, index);
    }
    TConstructionCell& cell = cells.At(index.Row, index.Column);
    player.BrickCollected();
    // When the stock would finish the monument anyway, a small bonus that only helps to finish is
    // dropped. The cell turns built with SmallBonus 0, so nothing is granted below and the screen
    // draws no star on it.
    if (cell.Kind == ckSmallBonus && host.CanCompleteConstruction() && HelpsOnlyToFinish(cell.SmallBonus)) {
        cell.Kind = ckBuilt;
        cell.SmallBonus = 0;
    }
    player.BrickPlaced();
    bool brickBack = false;
    if (cell.Kind == ckSmallBonus) {
        const int32_t bonus = cell.SmallBonus;
        // sbAnyMathBlastColorCell is skipped once the current secret map or all of them are
        // complete. Every other small bonus on the cell is granted, applied and shown.
        const bool mapsDone = player.AllSecretMapsComplete() || player.SecretMapComplete();
        if (bonus != sbAnyMathBlastColorCell || !mapsDone) {
            host.PlaySound(BonusSound);
            player.AddSmallBonus(bonus);
            brickBack = ApplySmallBonus(host, bonus);
            host.ShowSmallBonusWon(bonus, index.Row, index.Column);
        }
    }
    host.PlaySound(InsertSound);
    // Building closes the cell and opens the one above, but only when that cell still takes a
    // brick; row 0 has nothing above. This is how a column opens upward as it is built.
    cell.Kind = ckBuilt;
    cell.Open = false;
    if (index.Row > 0) {
        TConstructionCell& above = cells.At(index.Row - 1, index.Column);
        if (ToBuild(above.Kind)) {
            above.Open = true;
        }
    }
    host.ShowBrickSet(index.Row, index.Column);
    return brickBack;
}

void DropBrick(IConstructionRulesHost& host, std::optional<TCellIndex> cell) {
    TPlayer& player = host.Player();
    const TConstrucionCells& cells = player.ActiveData().ConstructionCells;
    bool back = true;
    // The drop counts only over a cell that exists (not ckNone) and is open. Otherwise, with no
    // cell under the pointer, or when InsertBlock hands the brick back, BrickCollected returns it.
    if (cell && cells.At(cell->Row, cell->Column).Kind != ckNone && cells.At(cell->Row, cell->Column).Open) {
        back = InsertBlock(host, *cell);
    }
    if (back) {
        player.BrickCollected();
    }
}

std::vector<TGPointD> ScoresForRemainedBrick(IConstructionRulesHost& host, int pointsPerBrick) {
    TPlayerData& progress = host.Player().ActiveData();
    // The score counts the whole stock, while at most 18 corners come back. For example, 25 bricks
    // at 100 points add 2500 and return 18 corners.
    host.AddScore(progress.BricksInStock * pointsPerBrick);
    std::vector<TGPointD> flying;
    const int drawn = std::min(progress.BricksInStock, PileDrawn);
    for (int i = 0; i < drawn; ++i) {
        flying.push_back(PileBrickCorner(i));
    }
    progress.BricksInStock = 0;
    return flying;
}

void PutAllBlocks(IConstructionRulesHost& host) {
    TPlayer& player = host.Player();
    TPlayerData& progress = player.ActiveData();
    int givenBack = 0;
    const int rows = progress.ConstructionCells.RowCount();
    const int columns = progress.ConstructionCells.ColumnCount();
    // The loop goes column by column from the left, each from the bottom row up. Because
    // InsertBlock opens the cell above, one pass can fill a column. An empty stock ends each inner
    // loop at once.
    for (int j = 0; j < columns; ++j) {
        for (int i = rows - 1; i >= 0; --i) {
            if (progress.BricksInStock <= 0) {
                break;
            }
            const TConstructionCell& cell = progress.ConstructionCells.At(i, j);
            if (cell.Kind != ckNone && cell.Open) {
                // BrickPlaced here mirrors the screen's call when a brick is lifted from the pile,
                // before InsertBlock runs as it does after a drag.
                player.BrickPlaced();
                if (InsertBlock(host, {i, j})) {
                    ++givenBack;
                }
            }
        }
    }
    // Bricks given back are added only after the pass, so none of them is placed in this same
    // pass.
    for (int k = 0; k < givenBack; ++k) {
        player.BrickCollected();
    }
}

// Cells already built and ckNone cells stay as they are. No bonus is granted and the stock is not
// touched.
void BuildEverything(TPlayerData& progress) {
    TConstrucionCells& cells = progress.ConstructionCells;
    for (int i = 0; i < cells.RowCount(); ++i) {
        for (int j = 0; j < cells.ColumnCount(); ++j) {
            TConstructionCell& cell = cells.At(i, j);
            if (ToBuild(cell.Kind)) {
                cell.Kind = ckBuilt;
                cell.Open = false;
            }
        }
    }
}

} // namespace qm::construction
