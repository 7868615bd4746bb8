#pragma once

// The background scene's view of the game: the game configuration's root and a level, the
// player's current one in the campaign or a fixed one in a scene.

#include "UBackground.h"

#include <functional>

namespace qm {

class TGameData;

class TBackgroundHost : public IBackgroundHost {
public:
    TBackgroundHost(TGameData& data, std::function<int()> level);

    const IGXMLNode& GameConfig() const override;
    int CurrentLevel() const override { return FLevel(); }
    PGXMLNode CurrentLevelConfig() const override;

private:
    TGameData& FData;
    std::function<int()> FLevel;
};

} // namespace qm
