#pragma once

#include <memory>

namespace qm {

class TGameData;
class TGameGlobals;

// The campaign map of a player who stands at level 4 in the isles, three medals won and the
// years of the earlier pass and of this one on the year bar, for looking at the map without
// playing a campaign there. --developer adds the map's keys (Ctrl with 1..8 adds a minute to a
// level, P starts the next pass, M grows a medal, E opens the secret maps). The scene runs a
// game manager of its own; leaving the screen leads nowhere. Opened with --scene map.
class TMapScene {
public:
    static constexpr const char* SceneName = "map";
    static constexpr int Level = 4;

    explicit TMapScene(TGameData& data);
    ~TMapScene();

private:
    std::unique_ptr<TGameGlobals> FGlobals;
};

} // namespace qm
