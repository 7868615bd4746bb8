#pragma once

#include "UGXMLNode.h"

#include <string>

namespace qm {

// The sky behind the screens; it takes its description from the node the manager chooses.
class TBackground {
public:
    void Refresh(PGXMLNode sky) {
        FSky = std::move(sky);
        ++FRefreshes;
    }
    const PGXMLNode& Sky() const { return FSky; }
    int Refreshes() const { return FRefreshes; }
    // The puzzle screen pushes the clouds down at once.
    void ShiftClouds(int dy, int dx) {
        FCloudShiftY = dy;
        FCloudShiftX = dx;
    }
    bool CloudsShifted() const { return FCloudShiftY != 0 || FCloudShiftX != 0; }

private:
    PGXMLNode FSky;
    int FRefreshes = 0;
    int FCloudShiftY = 0;
    int FCloudShiftX = 0;
};

} // namespace qm
