/*
 * Holds the map's rules apart from its drawing: which region each level belongs to, hit-testing
 * and eased growth of the medal row, the professor's looping gesture frames, and how far the
 * history text scrolls. The last four functions drive a level change through the game manager in
 * order: MedalDue decides, StartMedalFlight marks the change as running and saves it, and
 * FinishLevelChange clears it and says where the map leads.
 */
#include "UMapRules.h"

#include "UGError.h"
#include "UGStrings.h"
#include "UGameManager.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <random>

namespace qm {
namespace map {

namespace {

// The first level of each region: the north has two monuments, the isles four, the west two.
constexpr std::array<int, RegionCount> FirstLevelOfRegion = {1, 3, 7};
// MapToStr returns these names, and the map screen builds region picture and button names from
// them.
constexpr std::array<const char*, RegionCount> RegionNames = {"North", "Isles", "West"};

} // namespace

int RegionOfLevel(int level) {
    if (level < 1 || level > MapLevelCount) {
        throw EGError("TMapScreen.RegionOfLevel", Format("no monument of level %d on the map", level));
    }
    int region = 0;
    // Walks forward while the level reaches the next region's first level; level 5 passes 3 but
    // not 7, giving region 1.
    while (region + 1 < RegionCount && level >= FirstLevelOfRegion[static_cast<size_t>(region + 1)]) {
        ++region;
    }
    return region;
}

std::string MapToStr(int region) {
    if (region < 0 || region >= RegionCount) {
        throw EGError("TMapScreen.MapToStr", Format("no region %d", region));
    }
    return RegionNames[static_cast<size_t>(region)];
}

int MedalAt(double x, double y, int completed) {
    // Only medals already won are tested, and the first hit wins; the slots lie about 52 pixels
    // apart, so two reaches of 24 never overlap.
    for (int level = 1; level <= std::min(completed, MapLevelCount); ++level) {
        const TMapPoint centre = MedalRow[static_cast<size_t>(level - 1)];
        if (std::abs(x - centre.X) < MedalReach && std::abs(y - centre.Y) < MedalReach) {
            return level;
        }
    }
    return 0;
}

void TMedalGrowth::Step(double seconds, int held) {
    // A full change from 0 to 1 takes GrowSeconds; every medal but the held one shrinks at the
    // same rate.
    const double change = seconds / GrowSeconds;
    for (int level = 1; level <= MapLevelCount; ++level) {
        double& growth = FGrowth[static_cast<size_t>(level - 1)];
        growth = std::clamp(growth + (level == held ? change : -change), 0.0, 1.0);
    }
}

void TMedalGrowth::Pop(int level) {
    if (level >= 1 && level <= MapLevelCount) {
        FGrowth[static_cast<size_t>(level - 1)] = 1.0;
    }
}

double TMedalGrowth::Growth(int level) const {
    return level >= 1 && level <= MapLevelCount ? FGrowth[static_cast<size_t>(level - 1)] : 0.0;
}

double TMedalGrowth::Scale(int level) const {
    const double t = Growth(level);
    // Smoothstep easing: growth 0.5 gives 0.5, so the scale is 1 + 1.2 × 0.5 = 1.6.
    return 1.0 + (FullScale - 1.0) * t * t * (3.0 - 2.0 * t);
}

std::vector<int> ChooseProfessorGestures(uint32_t seed) {
    // minstd_rand turns a zero seed into 1, so the shift keeps seeds 0 and 1 from giving the same
    // loop.
    std::minstd_rand generator(seed + 1);
    std::uniform_int_distribution<int> pick(0, ProfessorGestureCount - 1);
    std::vector<int> gestures;
    for (int i = 0; i < ProfessorLoopLength; ++i) {
        gestures.push_back(pick(generator));
    }
    return gestures;
}

int ProfessorFrame(const std::vector<int>& gestures, double seconds) {
    if (gestures.empty()) {
        return 0;
    }
    // Each gesture takes its frames forward and then backward.
    const int perGesture = 2 * ProfessorGestureFrames;
    const long total = static_cast<long>(gestures.size()) * perGesture;
    // With 10 gestures of 8 ticks the loop is 80 ticks; at 2.35 s the tick is 23, which is gesture
    // 2, step 7, and mirrors back to frame 0.
    const long tick = static_cast<long>(std::floor(std::max(0.0, seconds) * ProfessorFps)) % total;
    const int gesture = gestures[static_cast<size_t>(tick / perGesture)];
    const int step = static_cast<int>(tick % perGesture);
    const int frame = step < ProfessorGestureFrames ? step : perGesture - 1 - step;
    return gesture * ProfessorGestureFrames + frame;
}

int HistoryScrollRange(int lineCount, int visibleHeight, int lineHeight) {
    if (lineCount <= 0 || lineHeight <= 0) {
        return 0;
    }
    // For example, 40 lines with 17 visible (340 / 20) scroll by 23.
    return std::max(0, lineCount - visibleHeight / lineHeight);
}

} // namespace map

bool MedalDue(TGameManager& manager) {
    const TPlayerData& progress = manager.Progress();
    return !progress.LevelChangeRunning && (progress.MonumentComplete || manager.LevelJustFinished);
}

void StartMedalFlight(TGameManager& manager) {
    if (manager.Player().ReplayMode) {
        return;
    }
    manager.Progress().LevelChangeRunning = true;
    // Saving here lets a program closed mid-flight see LevelChangeRunning and finish the change on
    // its next visit.
    manager.SaveGame();
}

map::TMapLeadsTo FinishLevelChange(TGameManager& manager) {
    TPlayerData& progress = manager.Progress();
    manager.LevelJustFinished = false;
    progress.LevelChangeRunning = false;
    if (progress.MonumentComplete) {
        const bool replay = manager.Player().ReplayMode;
        manager.FinishPass();
        return replay ? map::TMapLeadsTo::Menu : map::TMapLeadsTo::Congratulations;
    }
    // Sets StartFresh so that PlayFromMap opens the next level from its start.
    progress.StartFresh = true;
    manager.SaveGame();
    return map::TMapLeadsTo::StayOnMap;
}

void PlayFromMap(TGameManager& manager) {
    manager.ShowGameScreen(manager.Player().ReplayMode || manager.Progress().StartFresh);
}

} // namespace qm
