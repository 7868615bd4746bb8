#pragma once

// The kinds of the bonuses: the specials the board makes and the extra bonuses of the bonus bar,
// shared by the play states and the player's saved choice.

#include <cstdint>

namespace qm {

// The extra bonuses of the bonus bar (their numbers are the saved ones).
enum TBonusKind : int32_t {
    bkNone = 0,
    bkLineHorizontal = 1,
    bkCrossFire = 2,
    bkRandom = 3,
    bkDiagonal = 4,
    bkAddScores = 5,
    bkTimeLineFreeze = 6,
    bkSingleCellBomb = 7,
    bkCornerStoneTeleport = 8,
    bkWildChameleon = 9,
    bkBomb = 10,
    bkCornerStoneDown = 11,
    bkColorChange = 12,
    bkX2BuildingMaterials = 13,
    bkColorBomb = 14,
    bkPhantomBonuses = 15,
};

// The kinds a player can own as extra bonuses.
inline constexpr int32_t FirstExtraBonusKind = bkDiagonal;
inline constexpr int32_t LastExtraBonusKind = bkPhantomBonuses;
inline bool IsExtraBonusKind(int32_t kind) {
    return kind >= FirstExtraBonusKind && kind <= LastExtraBonusKind;
}

} // namespace qm
