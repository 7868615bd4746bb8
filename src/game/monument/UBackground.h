#pragma once

// The living backdrop behind the screens: a day that runs from dawn to dusk and starts again, a
// sky whose colours follow the hour, stars at night, a sun and a moon travelling along the
// level's path, drifting clouds, and the tint of the hour that the land and the monuments take.
//
// The day is measured by `DayTime`, 0.3 at dawn, 0.88 at dusk and 0.94 at the end of the night;
// its clock runs on the interface clock, so the day goes on while play is paused. Pictures are
// drawn from the player's current level ("levels/Back/NN/Background", "levels/NN/CabinK").

#include "UGAnimotion.h"
#include "UGGraphicsDevice.h"
#include "UGXMLNode.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qm {

class TGResManager;
class TGSequence;
class TGTimer;

// What the background needs of the game: the day's constants on the game configuration's root
// and the player's current level, whose pictures and cabins it draws.
class IBackgroundHost {
public:
    virtual ~IBackgroundHost() = default;
    virtual const IGXMLNode& GameConfig() const = 0;
    // 1-based.
    virtual int CurrentLevel() const = 0;
    // The level's element (CabinX, CabinY); none outside the campaign's levels.
    virtual PGXMLNode CurrentLevelConfig() const = 0;
};

// The day's constants, read from the game configuration's root with the usual "Attribute not
// found" error naming the file when one is missing.
struct TDaySettings {
    double DayStart = 0.0;
    double DayEnd = 0.0;
    double SunriseTime = 0.0;
    double SunriseSpeed = 0.0;
    int DayCloudsAmount = 0;

    static TDaySettings Read(const IGXMLNode& config);
};

using TLandPalette = std::array<uint32_t, 256>;

// Where the day stands in a palette: rising with the day up to dusk (0.88), then falling back to
// dawn's 0.30 over the night (0.88..0.94).
double PalettePosition(double dayTime);
// The palette entry of a position: round(clamp(p, 0, 1) * 255).
int PaletteIndex(double position);
// The tint of the hour: the land palette's colour, darkened towards both ends of the palette.
uint32_t DayTint(const TLandPalette& palette, double dayTime);
// The column of the sky palette (its width given) drawn at a time of day.
int SkyColumn(int paletteWidth, double dayTime);
// Opacity of the stars, 0..1: full outside DayStart..DayEnd, none in the middle 70 % of it, and
// fading out again at the end of the night (0.9..0.94).
double StarsOpacity(const TDaySettings& day, double dayTime);
// Opacity of the clouds, 0..1: they fade out at dusk and back in just before dawn.
double CloudsOpacity(double dayTime);
// The row of a palette picture as 32-bit ARGB; a 16-bit picture (1 bit alpha, 5 bits per
// channel) is widened. Reads at most 256 pixels of the sequence's first frame.
TLandPalette ReadPaletteRow(const TGSequence& sequence);

class TBackground {
public:
    static constexpr double DayLength = 300.0;
    static constexpr double Dawn = 0.3;
    static constexpr double NightEnd = 0.94;
    static constexpr double DawnClock = 0.9;

    // `resources` may be absent where nothing is drawn (tests); the clock is the interface clock.
    TBackground(IBackgroundHost& host, TGResManager* resources, TGTimer& interfaceClock);
    ~TBackground();
    TBackground(const TBackground&) = delete;
    TBackground& operator=(const TBackground&) = delete;

    // Rebuilds sun, moon and clouds when the sky description changed or the clouds were shifted;
    // the same sky with unshifted clouds changes nothing. No sky leaves an empty sky.
    void Refresh(const PGXMLNode& sky);
    // Every frame: computes the tint of the hour, then advances the day.
    void UpdateTint();
    // The sky gradient of the hour and the stars.
    void DrawSky();
    // The moon, then the sun; each keeps its time for the next rebuild.
    void DrawSunAndMoon();
    // Drifts the clouds on by the interface clock's step and draws them.
    void DrawClouds();
    // Drifts the clouds on by `seconds` without drawing them.
    void MoveClouds(double seconds);
    // The level's land (its sky is open) at (0, 0), tinted.
    void DrawBack();
    // The level's land of the construction screen at (0, 0), tinted.
    void DrawBigBack();
    // The land of the construction screen of another level (from 1), tinted, with the opacity
    // `alpha` (0..1): the menu fades between the lands of two monuments.
    void DrawBigBack(int level, double alpha);
    // The level's cabin `k` (1 behind the work zone, 2 in front of it), placed from the level's
    // CabinX, CabinY and the layer's position (x, y).
    void DrawCabin(int x, int y, int k);
    // Moves every cloud down by dy pixels over `seconds`, then lets them drift on at the new
    // height; the sun and the moon stay.
    void ShiftClouds(int dy, double seconds);
    bool CloudsShifted() const { return FCloudShift != 0; }

    void ResetDay();
    // Clamped to 0.3..1; dawn itself pins the day's clock at its start.
    void SetDayTime(double dayTime);

    double DayTime() const { return FDayTime; }
    double DayClock() const { return FDayClock; }
    uint32_t Tint() const { return FTint; }
    const std::string& SkyId() const { return FSkyId; }
    const TDaySettings& Day() const { return FDay; }
    // Where each cloud is now (big cloud sets first, then the small clouds).
    std::vector<TGPointD> CloudPoints() const;
    // The palette is read from the picture on first use; tests set one of their own.
    void SetLandPalette(const TLandPalette& palette);

private:
    struct TCloud {
        PGAnimotion Animotion;
        // Big cloud sets are numbered 0..2; small clouds have -1.
        int Set = -1;
    };

    void AdvanceDay();
    void EnsureLandPalette();
    std::string LevelFolder() const;
    PGAnimotion NewAnimotion() const;
    void BuildSunAndMoon();
    void BuildClouds(int yFrom, int yTo, int smallYFrom, int smallYTo);
    void AddBigCloudSet(int set, int y);
    void AddSmallCloud(int y);
    void ShiftCloud(TCloud& cloud, int dy, double seconds);
    void DrawLevelPicture(const std::string& name);
    uint32_t CloudRandom(uint32_t n);
    int UniformBetween(int from, int to);

    IBackgroundHost& FHost;
    TGResManager* FResources;
    TGTimer& FClock;
    TDaySettings FDay;
    std::string FSkyId;
    int FCloudShift = 0;
    double FDayTime = Dawn;
    double FDayClock = DawnClock;
    bool FFirstDay = true;
    bool FSunrisePassed = false;
    double FHalfDay = 0.0;
    double FMidDay = 0.0;
    TLandPalette FLandPalette{};
    bool FLandPaletteRead = false;
    uint32_t FTint = 0xFFFFFFFF;
    PGAnimotion FSun;
    PGAnimotion FMoon;
    double FSunTime = 0.0;
    double FMoonTime = 0.0;
    std::vector<TGPointD> FSunPath;
    std::vector<TCloud> FClouds;
    // The clouds draw from a generator of their own, so that rebuilding the sky on a screen
    // change never changes what play draws from the game's generator.
    uint32_t FCloudSeed = 0;
};

} // namespace qm
