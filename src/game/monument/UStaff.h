#pragma once

// The site's staff: the medics who carry a worker who fell under his brick back to the
// warehouse, and the master who oversees the site from the foreground.

#include "UCharacter.h"

namespace qm {

class TWorker;

class TMedics : public TCharacter {
public:
    enum TState : int { Coming = 0, Carrying = 1, Done = 2 };

    // Come from the warehouse with a stretcher for `worker`, who lies on the ground.
    TMedics(TWorkZone& zone, TWorker& worker);
    void UpdateAndDraw() override;

    const TWorker& Patient() const { return FWorker; }

private:
    TWorker& FWorker;
};

class TMaster : public TCharacter {
public:
    // At (x, y), or at its own place from the configuration when x + y is 0.
    TMaster(TWorkZone& zone, double x, double y);
    void UpdateAndDraw() override;
};

} // namespace qm
