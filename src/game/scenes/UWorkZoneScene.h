#pragma once

#include <memory>

namespace qm {

class TGameData;
class TWorkZone;

// A scene for people to look at the work zone alone on the play screen's coast: level 1's first
// workers, bricks thrown onto the ground without pause, a stone dropped now and then for the
// servant and the big workers, the feeder and the baby on stage from the start, the master in
// front. A click on a worker makes him answer. Opened with --scene workzone.
class TWorkZoneScene {
public:
    static constexpr const char* SceneName = "workzone";
    static constexpr const char* ResourceSetName = "Level01";

    explicit TWorkZoneScene(TGameData& data);
    ~TWorkZoneScene();
    void Draw();
    void MouseDown(int x, int y);

    const TWorkZone& Zone() const { return *FZone; }

private:
    class TBars;
    class THost;

    TGameData& FData;
    std::unique_ptr<TBars> FBars;
    std::unique_ptr<THost> FHost;
    std::unique_ptr<TWorkZone> FZone;
    double FBrickClock = 0.0;
    double FStoneClock = 0.0;
    int FStones = 0;
};

} // namespace qm
