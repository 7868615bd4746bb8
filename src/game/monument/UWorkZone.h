#pragma once

#include "UBrick.h"

#include <memory>
#include <vector>

namespace qm {

class IBarHost;

// The ground beside the board where bricks land and workers will carry them to the monument.
// Until the workers exist, every brick thrown counts as delivered.
class TWorkZone {
public:
    explicit TWorkZone(IBarHost& host) : FHost(host) {}

    // Throws `count` bricks from (x, y).
    void LaunchBricks(int count, int x, int y);
    // Moves and draws the bricks, deepest last; frees the finished ones.
    void UpdateAndDraw();
    // A new sublevel (or a return from the construction screen): the workers take their places.
    void Repopulate() { ++FRepopulations; }
    // Workers who were leaving go at once.
    void ReleaseDepartingWorkers() {}
    void SublevelEnded(bool /*won*/) {}
    // During the pause the bricks in flight are not seen; those thrown while hidden start hidden.
    void SetBricksInFlightHidden(bool hidden);
    bool BricksInFlightHidden() const { return FFlyingHidden; }
    size_t BricksInFlight() const;
    size_t BrickCount() const { return FBricks.size(); }
    const std::vector<std::unique_ptr<TBrick>>& Bricks() const { return FBricks; }
    int Repopulations() const { return FRepopulations; }

private:
    IBarHost& FHost;
    std::vector<std::unique_ptr<TBrick>> FBricks;
    int FRepopulations = 0;
    bool FFlyingHidden = false;
};

} // namespace qm
