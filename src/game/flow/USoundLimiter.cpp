/*
 * Throttles a sound: Spend allows plays while the count lasts. Update counts the delay down only
 * once the count is spent. Reload restores both values.
 */
#include "USoundLimiter.h"

#include <algorithm>

namespace qm {

namespace {

// A delay this small counts as none.
constexpr double LimiterEpsilon = 0.00001;

} // namespace

void TSoundLimiter::Load(const IGXMLNode& config, const char* delayName, const char* countName) {
    ConfigDelay = config.GetFloat(delayName);
    ConfigCount = config.GetInt(countName);
    Reload();
}

void TSoundLimiter::Reload() {
    Delay = ConfigDelay;
    Count = ConfigCount;
}

bool TSoundLimiter::Spend() {
    // A delay at or under epsilon allows every play. The count never drops below zero.
    const bool allowed = Count > 0 || Delay <= LimiterEpsilon;
    Count = std::max(0, Count - 1);
    return allowed;
}

void TSoundLimiter::Update(double seconds) {
    if (Count == 0 && Delay > LimiterEpsilon) {
        Delay -= seconds;
    }
    if (Delay <= LimiterEpsilon) {
        Reload();
    }
}

} // namespace qm
