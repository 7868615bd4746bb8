#pragma once

// Explosion and combo sounds come too thick in a cascade; the game manager holds them back.

#include "UGXMLNode.h"

namespace qm {

// A sound that may play only so often: `Count` plays at once, then silence until `Delay`
// seconds have passed, when both values are loaded again.
struct TSoundLimiter {
    // What the configuration gives.
    double ConfigDelay = 0.0;
    int ConfigCount = 0;
    double Delay = 0.0;
    int Count = 0;

    // The configuration's delay and count under those attribute names, loaded at once.
    void Load(const IGXMLNode& config, const char* delayName, const char* countName);
    void Reload();
    // Whether a sound may play now; every call spends one of the count.
    bool Spend();
    // One frame of `seconds`.
    void Update(double seconds);
};

} // namespace qm
