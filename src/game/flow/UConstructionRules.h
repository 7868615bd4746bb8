#pragma once

// The rules of placing bricks into the monument, apart from the screen that shows them: where
// the pile's bricks lie and which one a press picks, which cell a point falls on, what a brick
// set into a cell gives (the extra bonus of a bonus cell, the small bonus of its cell), how the
// cells open, and how all the bricks go in at once.

#include "UGGraphicsDevice.h"
#include "UPlayer.h"

#include <optional>
#include <string>
#include <vector>

namespace qm {

// What placing bricks asks of the game besides the player, and what the screen shows of it.
class IConstructionRulesHost {
public:
    virtual ~IConstructionRulesHost() = default;
    virtual TPlayer& Player() = 0;
    // The bricks in stock finish the monument (see the game manager).
    virtual bool CanCompleteConstruction() const = 0;
    virtual void PlaySound(const std::string& name) = 0;
    virtual void AddScore(int points) = 0;
    virtual void FreezeTimeBar() = 0;
    virtual void FillShuffleBar() = 0;
    // A bonus cell was built: the extra bonus of that kind shows at the cell.
    virtual void ShowSpecialAt(int kind, int row, int column) = 0;
    // A small bonus was won at the cell: the stars burst and its notice is queued.
    virtual void ShowSmallBonusWon(int bonus, int row, int column) = 0;
    // A brick was set into the cell: the dust rises and the hover areas are rebuilt.
    virtual void ShowBrickSet(int row, int column) = 0;
};

struct TCellIndex {
    int Row = 0;
    int Column = 0;
    bool operator==(const TCellIndex&) const = default;
};

namespace construction {

inline constexpr const char* BonusSound = "BonusReceiveOnConstruction";
inline constexpr const char* InsertSound = "InsertBlockInConstruction";
// The pile's brick, 70 pixels square before the pile's scale.
inline constexpr const char* PileBrickSequence = "ui/constructionscreen/PileBrick";
// The pile: three bricks a row, rows going up, at most eighteen drawn, each at 0.7 of its size.
inline constexpr int PileColumns = 3;
inline constexpr int PileDrawn = 18;
inline constexpr double PileScale = 0.7;
inline constexpr int PileLeft = 615;
inline constexpr int PileBottom = 370;
inline constexpr int PileStep = 49;
// What a press on a pile brick counts as: this far right and down of its corner.
inline constexpr int PileHitWidth = 49;
inline constexpr int PileHitHeight = 42;

// The top-left corner of brick i of the pile.
TGPointD PileBrickCorner(int index);
// The drawn brick of the pile under a point; none when the point misses them all.
std::optional<int> PileBrickAt(double x, double y, int stock);
// The cell under a point for a grid whose top-left corner is at (originX, originY), with cells of
// `cellSize`; none outside the grid.
std::optional<TCellIndex> CellAt(double x, double y, double originX, double originY, int cellSize,
                                 const TConstrucionCells& cells);
// The top-left corner of a cell on screen.
TGPointD CellCorner(TCellIndex cell, double originX, double originY, int cellSize);

// The extra bonus a bonus cell gives: the first possible one while fewer than two are possible,
// else the one its count names. Raises with `context` when none is possible.
int32_t BonusOfCell(const TPlayerData& progress, const TConstructionCell& cell, const char* context);

// The bonus cells beyond the possible extra bonuses become empty cells, and no count points past
// the list.
void LimitBonusCells(TPlayerData& progress);

// Sets the brick just taken from the pile into an open cell; true when the brick is to go back to
// the pile (a small bonus that gives a brick).
bool InsertBlock(IConstructionRulesHost& host, TCellIndex cell);

// Applies a small bonus won now; true when the brick is to go back to the pile.
bool ApplySmallBonus(IConstructionRulesHost& host, int32_t bonus);

// The brick in hand is let go over `cell` (none outside the grid): it goes into the cell when the
// cell is open, else (or when a bonus gives it back) it returns to the pile.
void DropBrick(IConstructionRulesHost& host, std::optional<TCellIndex> cell);

// The finished monument pays for the bricks left: the score grows by `pointsPerBrick` for each,
// the stock empties, and the corners of the pile's drawn bricks (at most eighteen) are returned
// for them to fly off.
std::vector<TGPointD> ScoresForRemainedBrick(IConstructionRulesHost& host, int pointsPerBrick);

// Every brick in stock into the open cells, column by column from the left, each column from
// the bottom up; bricks that a bonus gave back return to the stock after the pass.
void PutAllBlocks(IConstructionRulesHost& host);

// Turns every cell still to build into a built one (the developer's and the hidden level's key).
void BuildEverything(TPlayerData& progress);

} // namespace construction

} // namespace qm
