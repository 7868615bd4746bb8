#pragma once

// The campaign map's decisions, apart from its drawing: which region shows a monument, when the
// medal of a finished monument is due, and where the game goes once the medal has arrived (or a
// change the program was closed in the middle of is finished on the next visit).

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qm {

class TGameManager;

namespace map {

// The map's three regions of the Quill Coast.
enum TRegion : int { rgNorth = 0, rgIsles = 1, rgWest = 2 };
inline constexpr int RegionCount = 3;
// Monuments placed on the map: the eight of the campaign.
inline constexpr int MapLevelCount = 8;

// The region a campaign level's monument stands in; levels 1..8 only.
int RegionOfLevel(int level);
std::string MapToStr(int region);

// How many lines the history text scrolls by: never negative, nothing for an empty text or a
// font without height.
int HistoryScrollRange(int lineCount, int visibleHeight, int lineHeight);

struct TMapPoint {
    double X, Y;
};

// The centres of the medal row's slots on the screen, level 1 first.
inline constexpr std::array<TMapPoint, MapLevelCount> MedalRow = {
    {{74, 102}, {127, 102}, {179, 102}, {231, 102}, {282, 102}, {335, 102}, {387, 102}, {439, 102}}};

// The level of the won medal under the pointer, 0 for none: the medals of levels 1 to
// `completed` are in the row, each taking the pointer within `MedalReach` pixels of its centre.
inline constexpr double MedalReach = 24.0;
int MedalAt(double x, double y, int completed);

// How far each medal of the row has grown: a medal under the pointer grows to full size and
// stays so while the pointer is on it; any other shrinks back to rest.
class TMedalGrowth {
public:
    static constexpr double GrowSeconds = 0.3;
    // A grown medal is this many times its size in the row.
    static constexpr double FullScale = 2.2;

    // `held` is the level of the medal under the pointer, 0 for none.
    void Step(double seconds, int held);
    // The developer's look at a medal: it stands fully grown, then shrinks back.
    void Pop(int level);
    // From 0 at rest to 1 fully grown.
    double Growth(int level) const;
    // The medal's scale as a multiple of its size in the row, eased.
    double Scale(int level) const;

private:
    std::array<double, MapLevelCount> FGrowth{};
};

// The professor beside the map plays a loop of gestures (talking, pointing, smiling), each
// forward from rest to its height and back, at ProfessorFps frames a second. His strip holds
// ProfessorGestureFrames frames per gesture, gesture after gesture.
inline constexpr int ProfessorGestureCount = 3;
inline constexpr int ProfessorGestureFrames = 4;
inline constexpr int ProfessorLoopLength = 10;
inline constexpr double ProfessorFps = 10.0;

// The gestures of one loop, drawn from a generator of their own seeded with `seed`, so that
// the professor leaves the game's random numbers alone.
std::vector<int> ChooseProfessorGestures(uint32_t seed);
// The frame of his strip `seconds` into the loop; the loop starts again at its end.
int ProfessorFrame(const std::vector<int>& gestures, double seconds);

// Where the map leads once the medal of the finished monument has arrived.
enum class TMapLeadsTo { StayOnMap, Congratulations, Menu };

} // namespace map

// A medal is due when the map opens after a finished monument and no change is under way.
bool MedalDue(TGameManager& manager);
// The medal starts its flight: from now on the change is stored with the player, so that a
// program closed before the medal arrives finishes it on the next visit.
void StartMedalFlight(TGameManager& manager);
// The medal arrived, or a change left unfinished is taken up: the next level is the player's,
// or the pass is over (the congratulations, or the menu after a replay).
map::TMapLeadsTo FinishLevelChange(TGameManager& manager);
// The map's play: the level the map shows is played.
void PlayFromMap(TGameManager& manager);

} // namespace qm
