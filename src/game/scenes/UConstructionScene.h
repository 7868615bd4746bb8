#pragma once

#include <functional>
#include <memory>
#include <string>

namespace qm {

class TGameData;
class TGameGlobals;

// The construction screen of the first level with more bricks in stock than it needs, for looking at the
// screen, dragging bricks in or putting them all in (--developer adds the keys: C builds every
// cell, Ctrl with A..L gives a small bonus). The scene runs a game manager of its own; leaving the
// screen leads nowhere. Opened with --scene construction.
class TConstructionScene {
public:
    static constexpr const char* SceneName = "construction";
    static constexpr int BricksInStock = 60;

    // `openScreen` shows a screen of the configuration by name.
    TConstructionScene(TGameData& data, const std::function<bool(const std::string&)>& openScreen);
    ~TConstructionScene();

private:
    std::unique_ptr<TGameGlobals> FGlobals;
};

} // namespace qm
