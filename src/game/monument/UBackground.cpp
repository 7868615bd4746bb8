#include "UBackground.h"

#include "UGError.h"
#include "UGResManager.h"
#include "UGSprite.h"
#include "UGStrings.h"
#include "UGTexturePack.h"
#include "UGTimer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qm {

namespace {

// The palette runs forward with the day up to dusk and back to dawn's colours over the night.
constexpr double Dusk = 0.88;
// Written out rather than derived from the ends, so that the night's end lands on dawn's palette
// entry exactly and not a rounding below it.
constexpr double NightLength = 0.06;
constexpr double PaletteFallBack = 0.58;

// The sky palette is drawn one column wide across the screen, 600 pixels high from its 512 rows,
// and once more mirrored below the screen for the camera's flight.
constexpr double SkyScaleX = 800.0;
constexpr double SkyScaleY = 1.171875;
constexpr double SkyMirrorY = 1198.0;
constexpr int SkyLastColumn = 253;

// Stars fade in over the outer 30 % of the day and out again at the end of the night.
constexpr double StarsFadeSpan = 0.3;
constexpr double StarsNightFade = 0.9;

// Clouds fade out after dusk and come back just before dawn.
constexpr double CloudsFadeStart = 0.82;
constexpr double CloudsFadeOutSpan = 0.015;
constexpr double CloudsReturn = 0.92;
constexpr double CloudsFadeInSpan = 0.02;

// Sun and moon: the sun crosses the sky for 200 s and rests 74 s out of sight; the moon rests
// 200 s, crosses in 70 s and rests 4 s.
constexpr double SunCrossing = 200.0;
constexpr double SunRest = 74.0;
constexpr double MoonRestBefore = 200.0;
constexpr double MoonCrossing = 70.0;
constexpr double MoonRestAfter = 4.0;
constexpr double OutOfSight = -300.0;

// Big clouds: three sets side by side, each a screen wide, crossing a screen in 80 s with their
// three turning decorations; small clouds cross from x -300 to 900 in 50..79 s.
constexpr int BigCloudSets = 3;
constexpr double ScreenWidth = 800.0;
constexpr double BigCloudCrossing = 80.0;
constexpr double SmallCloudStart = -300.0;
constexpr double SmallCloudEnd = 900.0;
constexpr double SmallCloudCrossing = 50.0;
constexpr int SmallCloudCrossingSpread = 30;
constexpr double ShiftedCloudCrossing = 80.0;
constexpr double CloudRunOnSpeed = 10.0;
constexpr double FullTurn = 360.0;

struct TCloudDecoration {
    double X;
    double Y;
    const char* SeqId;
};
constexpr TCloudDecoration CloudDecorations[] = {
    {290, 80, "decorations/cloud_01"},
    {90, 124, "decorations/cloud_01"},
    {740, 121, "decorations/cloud_02"},
};

// The cabins' places are given for a layer at this height.
constexpr int CabinLayerY = 431;

const char* const LandPaletteName = "PixelFormat1555/landpalette";
const char* const SkyPaletteName = "PixelFormat1555/skypalette";
const char* const StarsName = "Decorations/Stars";
const char* const SunName = "Decorations/sun";
const char* const MoonName = "Decorations/Moon";
const char* const BigCloudName = "Decorations/DayClouds";
const char* const SmallCloudName = "Decorations/DayClouds01";

uint32_t WithOpacity(uint32_t color, double opacity) {
    const auto alpha = static_cast<uint32_t>(std::lround(std::clamp(opacity, 0.0, 1.0) * 255.0));
    return (alpha << 24) | (color & 0x00FFFFFFu);
}

uint32_t Widen1555(uint16_t pixel) {
    const uint32_t r = (pixel >> 10) & 0x1F;
    const uint32_t g = (pixel >> 5) & 0x1F;
    const uint32_t b = pixel & 0x1F;
    return 0xFF000000u | r << 19 | g << 11 | b << 3;
}

// A straight move of channel 0 from where the time line ends to (x, y).
TGMotionSeg& MoveTo(IGAnimotion& animotion, double x, double y, double length) {
    TGMotionSeg& move = animotion.AddMotionSeg(0);
    move.X.AddKey(1.0, x);
    move.Y.AddKey(1.0, y);
    move.Length = length;
    return move;
}

// A move of channel 0 from (x0, y0) to (x1, y1), repeated for good.
void LoopBetween(IGAnimotion& animotion, double x0, double y0, double x1, double y1, double length) {
    TGMotionSeg& loop = animotion.AddMotionSeg(0);
    loop.X.AddKey(0.0, x0);
    loop.Y.AddKey(0.0, y0);
    loop.X.AddKey(1.0, x1);
    loop.Y.AddKey(1.0, y1);
    loop.Length = length;
    loop.SetLoopStart(true);
    loop.SetLoopEnd(true);
}

// Channel 0 rests at (x, y) for `length`.
TGMotionSeg& Rest(IGAnimotion& animotion, double x, double y, double length) {
    TGMotionSeg& rest = animotion.AddMotionSeg(0);
    for (double t : {0.0, 1.0}) {
        rest.X.AddKey(t, x);
        rest.Y.AddKey(t, y);
    }
    rest.Length = length;
    return rest;
}

// Channel 0 through the points of the path, point i at curve time i / (n - 1); a path of one
// point holds it.
TGMotionSeg& Travel(IGAnimotion& animotion, const std::vector<TGPointD>& path, double length) {
    TGMotionSeg& travel = animotion.AddMotionSeg(0);
    const size_t last = path.size() - 1;
    for (size_t i = 0; i < path.size(); ++i) {
        const double t = last == 0 ? 0.0 : static_cast<double>(i) / static_cast<double>(last);
        travel.X.AddKey(t, path[i].X);
        travel.Y.AddKey(t, path[i].Y);
    }
    if (last == 0) {
        travel.X.AddKey(1.0, path[0].X);
        travel.Y.AddKey(1.0, path[0].Y);
    }
    travel.Length = length;
    return travel;
}

} // namespace

// ---- the day's arithmetic ----

TDaySettings TDaySettings::Read(const IGXMLNode& config) {
    TDaySettings day;
    day.DayStart = config.GetFloat("DayStart");
    day.DayEnd = config.GetFloat("DayEnd");
    day.SunriseTime = config.GetFloat("SunriseTime");
    day.SunriseSpeed = config.GetFloat("SunriseSpeed");
    day.DayCloudsAmount = config.GetInt("DayCloudsAmount");
    return day;
}

double PalettePosition(double dayTime) {
    if (dayTime <= Dusk) {
        return dayTime;
    }
    return Dusk - (1.0 - (TBackground::NightEnd - dayTime) / NightLength) * PaletteFallBack;
}

int PaletteIndex(double position) {
    return static_cast<int>(std::lround(std::clamp(position, 0.0, 1.0) * 255.0));
}

uint32_t DayTint(const TLandPalette& palette, double dayTime) {
    const double p = PalettePosition(dayTime);
    const uint32_t c = palette[static_cast<size_t>(PaletteIndex(p))];
    const double x = (p - 0.5) * 2.0;
    const double k = (1.0 - x * x) * 0.9 + 0.1;
    auto channel = [&](int shift) {
        return static_cast<uint32_t>(std::lround(k * ((c >> shift) & 0xFF))) << shift;
    };
    return 0xFF000000u | channel(16) | channel(8) | channel(0);
}

int SkyColumn(int paletteWidth, double dayTime) {
    int column = static_cast<int>(std::lround((paletteWidth - 3) * PalettePosition(dayTime))) + 1;
    if (column > SkyLastColumn && column < SkyLastColumn + 4) {
        column = SkyLastColumn;
    }
    return std::clamp(column, 0, std::max(paletteWidth - 2, 0));
}

double StarsOpacity(const TDaySettings& day, double dayTime) {
    const double halfDay = (day.DayEnd - day.DayStart) / 2.0;
    const double midDay = (day.DayStart + day.DayEnd) / 2.0;
    double g = 1.0;
    if (halfDay > 0.0) {
        const double inside = std::max((halfDay - std::abs(dayTime - midDay)) / halfDay, 0.0);
        g = std::max(StarsFadeSpan - inside, 0.0) / StarsFadeSpan;
    }
    if (dayTime > StarsNightFade) {
        g = (TBackground::NightEnd - dayTime) * g / (TBackground::NightEnd - StarsNightFade);
    }
    return std::clamp(g, 0.0, 1.0);
}

double CloudsOpacity(double dayTime) {
    if (dayTime < CloudsFadeStart) {
        return 1.0;
    }
    const double opacity = dayTime < CloudsReturn
                               ? 1.0 - (dayTime - CloudsFadeStart) / CloudsFadeOutSpan
                               : 1.0 - (TBackground::NightEnd - dayTime) / CloudsFadeInSpan;
    return std::clamp(opacity, 0.0, 1.0);
}

TLandPalette ReadPaletteRow(const TGSequence& sequence) {
    TLandPalette row{};
    const TGSprite& sprite = sequence.GetSprite(0);
    TGTexturePack& pack = sprite.Pack();
    const int format = pack.Format();
    if (format != pfA8R8G8B8 && format != pfA1R5G5B5) {
        throw EGError("ReadPaletteRow", Format("%s: pixel format %d is neither 32-bit nor 16-bit 1555",
                                               sequence.Name().c_str(), format));
    }
    for (int i = 0; i < sprite.FragmentCount(); ++i) {
        const TGSpriteFragment& fragment = sprite.Fragment(i);
        if (fragment.SpriteRect.Top != 0) {
            continue;
        }
        const TGRect rect{fragment.AtlasRect.Top, fragment.AtlasRect.Left, fragment.AtlasRect.Right,
                          fragment.AtlasRect.Top + 1};
        const TGLockedRect locked = pack.Lock(fragment.TextureIndex, &rect, false);
        for (int x = 0; x < rect.Width(); ++x) {
            const int target = fragment.SpriteRect.Left + x;
            if (target < 0 || target >= static_cast<int>(row.size())) {
                continue;
            }
            if (format == pfA8R8G8B8) {
                uint32_t pixel = 0;
                std::memcpy(&pixel, locked.Bits + x * 4, sizeof pixel);
                row[static_cast<size_t>(target)] = pixel;
            } else {
                uint16_t pixel = 0;
                std::memcpy(&pixel, locked.Bits + x * 2, sizeof pixel);
                row[static_cast<size_t>(target)] = Widen1555(pixel);
            }
        }
        pack.Unlock(fragment.TextureIndex);
    }
    return row;
}

// ---- the scene ----

TBackground::TBackground(IBackgroundHost& host, TGResManager* resources, TGTimer& interfaceClock)
    : FHost(host), FResources(resources), FClock(interfaceClock) {
    ResetDay();
    FDay = TDaySettings::Read(host.GameConfig());
    FHalfDay = (FDay.DayEnd - FDay.DayStart) / 2.0;
    FMidDay = (FDay.DayStart + FDay.DayEnd) / 2.0;
}

TBackground::~TBackground() = default;

void TBackground::ResetDay() {
    FFirstDay = true;
    FSunrisePassed = false;
    FDayTime = Dawn;
    FDayClock = DawnClock;
}

void TBackground::SetDayTime(double dayTime) {
    FDayTime = std::clamp(dayTime, Dawn, 1.0);
    if (FDayTime == Dawn) {
        FDayClock = DawnClock;
    }
}

// The first day opens with a quick sunrise up to d·s and then runs evenly to the end; later days
// stretch the sunrise thirty-fold and slow it as much.
void TBackground::AdvanceDay() {
    FDayClock += FClock.Step;
    const double d = FDay.SunriseTime * (FFirstDay ? 1.0 : 30.0);
    const double s = FDay.SunriseSpeed * (FFirstDay ? 1.0 : 1.0 / 30.0);
    if (FDayClock / DayLength >= d) {
        FSunrisePassed = true;
        if (d >= 1.0) {
            // No day left after the sunrise: it ends here.
            SetDayTime(1.0);
        } else {
            SetDayTime(d * s + (1.0 - d * s) / (1.0 - d) * (FDayClock - d * DayLength) / DayLength);
        }
    } else {
        if (FSunrisePassed) {
            FFirstDay = false;
        }
        SetDayTime(s * FDayClock / DayLength);
    }
    if (FDayTime > NightEnd) {
        ResetDay();
    }
}

void TBackground::SetLandPalette(const TLandPalette& palette) {
    FLandPalette = palette;
    FLandPaletteRead = true;
}

// The manager creates the scene before any screen's pictures are loaded, so the palette is read
// by the first screen that shows the sky.
void TBackground::EnsureLandPalette() {
    if (FLandPaletteRead) {
        return;
    }
    if (!FResources) {
        throw EGError("TBackground.UpdateTint",
                      "no land palette: the scene has no resources to read it from");
    }
    SetLandPalette(ReadPaletteRow(FResources->GetSeq(LandPaletteName)));
}

void TBackground::UpdateTint() {
    EnsureLandPalette();
    FTint = DayTint(FLandPalette, FDayTime);
    AdvanceDay();
}

void TBackground::DrawSky() {
    TGSequence& palette = FResources->GetSeq(SkyPaletteName);
    const TGSprite& sky = palette.GetSprite(0);
    const double column = SkyColumn(sky.PixelWidth(), FDayTime);
    const TGRectD source{column, 0.0, column + 1.0, sky.Height()};
    sky.DrawEx({0.0, 0.0}, {SkyScaleX, SkyScaleY}, 0.0, 0.0, 0.0, source, 0xFFFFFFFF, bmNone);
    sky.DrawEx({0.0, 0.0}, {SkyScaleX, -SkyScaleY}, 0.0, SkyMirrorY, 0.0, source, 0xFFFFFFFF, bmNone);
    const double stars = StarsOpacity(FDay, FDayTime);
    if (stars > 0.0) {
        FResources->GetSeq(StarsName).GetSprite(0).DrawAt(WithOpacity(0xFFFFFF, stars), bmDefault, 0.0, 0.0);
    }
}

void TBackground::DrawSunAndMoon() {
    if (FMoon) {
        FMoon->Draw();
        FMoonTime = FMoon->GetChannel(0).Time();
    }
    if (FSun) {
        FSun->Draw();
        FSunTime = FSun->GetChannel(0).Time();
    }
}

void TBackground::DrawClouds() {
    MoveClouds(FClock.Step);
    const uint32_t color = WithOpacity(FTint, CloudsOpacity(FDayTime));
    for (TCloud& cloud : FClouds) {
        cloud.Animotion->GetRoot().Color = color;
        cloud.Animotion->Render(false);
    }
}

// A step shows each channel where the step began; the second, empty step puts every cloud where
// its time now is, so that a shift starts from the point on screen.
void TBackground::MoveClouds(double seconds) {
    for (TCloud& cloud : FClouds) {
        cloud.Animotion->Update(seconds);
        cloud.Animotion->Update(0.0);
    }
}

std::string TBackground::LevelFolder() const {
    return Format("%02d", FHost.CurrentLevel());
}

void TBackground::DrawLevelPicture(const std::string& name) {
    FResources->GetSeq(name).GetSprite(0).DrawAt(FTint, bmDefault, 0.0, 0.0);
}

void TBackground::DrawBack() {
    DrawLevelPicture("levels/Back/" + LevelFolder() + "/Background");
}

void TBackground::DrawBigBack() {
    DrawLevelPicture("levels/BigBackMarvanes/" + LevelFolder() + "/BigBackground");
}

void TBackground::DrawBigBack(int level, double alpha) {
    const double opacity = std::clamp(alpha, 0.0, 1.0) * static_cast<double>(FTint >> 24);
    const uint32_t color = (FTint & 0x00FFFFFFu) | (static_cast<uint32_t>(std::lround(opacity)) << 24);
    FResources->GetSeq("levels/BigBackMarvanes/" + Format("%02d", level) + "/BigBackground")
        .GetSprite(0)
        .DrawAt(color, bmDefault, 0.0, 0.0);
}

void TBackground::DrawCabin(int x, int y, int k) {
    const PGXMLNode level = FHost.CurrentLevelConfig();
    if (!level) {
        return;
    }
    const int left = level->GetInt("CabinX") + x;
    const int top = level->GetInt("CabinY") + y - CabinLayerY;
    FResources->GetSeq("levels/" + LevelFolder() + "/Cabin" + std::to_string(k))
        .GetSprite(0)
        .DrawAt(FTint, bmDefault, left, top);
}

uint32_t TBackground::CloudRandom(uint32_t n) {
    FCloudSeed = FCloudSeed * 134775813u + 1u;
    return static_cast<uint32_t>((static_cast<uint64_t>(FCloudSeed) * n) >> 32);
}

int TBackground::UniformBetween(int from, int to) {
    if (to < from) {
        std::swap(from, to);
    }
    return from + static_cast<int>(CloudRandom(static_cast<uint32_t>(to - from + 1)));
}

std::vector<TGPointD> TBackground::CloudPoints() const {
    std::vector<TGPointD> points;
    for (const TCloud& cloud : FClouds) {
        const TGActiveChannel& channel = cloud.Animotion->GetChannel(0);
        points.push_back({channel.X, channel.Y});
    }
    return points;
}

PGAnimotion TBackground::NewAnimotion() const {
    return std::make_shared<TGAnimotion>(FResources, &FClock);
}

void TBackground::Refresh(const PGXMLNode& sky) {
    const std::string id = sky ? sky->GetString("Id") : std::string();
    if (id == FSkyId && FCloudShift == 0) {
        return;
    }
    FCloudShift = 0;
    FSkyId = id;
    FSunPath.clear();
    FClouds.clear();
    FSun.reset();
    FMoon.reset();
    if (!sky) {
        return;
    }
    const PGXMLCollection path = sky->GetCollection("SunPath");
    for (size_t i = 0; i < path->Count(); ++i) {
        const PGXMLNode point = path->GetItem(i);
        FSunPath.push_back(
            {static_cast<double>(point->GetInt("X")), static_cast<double>(point->GetInt("Y"))});
    }
    const int yFrom = sky->GetInt("CloudsYFrom");
    const int yTo = sky->GetInt("CloudsYTo");
    if (!FSunPath.empty()) {
        BuildSunAndMoon();
    }
    BuildClouds(yFrom, yTo, sky->GetIntDef("SmallCloudsYFrom", yFrom), sky->GetIntDef("SmallCloudsYTo", yTo));
}

void TBackground::BuildSunAndMoon() {
    const TGPointD start = FSunPath.front();
    FSun = NewAnimotion();
    TGActiveChannel& sun = FSun->GetChannel(0);
    sun.SeqId = SunName;
    sun.Pivot = pvCenter;
    sun.X = start.X;
    sun.Y = start.Y;
    Travel(*FSun, FSunPath, SunCrossing).SetLoopStart(true);
    Rest(*FSun, OutOfSight, OutOfSight, SunRest).SetLoopEnd(true);
    sun.SetTime(FSunTime);

    FMoon = NewAnimotion();
    TGActiveChannel& moon = FMoon->GetChannel(0);
    moon.SeqId = MoonName;
    moon.Pivot = pvCenter;
    moon.X = OutOfSight;
    moon.Y = OutOfSight;
    Rest(*FMoon, OutOfSight, OutOfSight, MoonRestBefore).SetLoopStart(true);
    Travel(*FMoon, FSunPath, MoonCrossing);
    Rest(*FMoon, OutOfSight, OutOfSight, MoonRestAfter).SetLoopEnd(true);
    moon.SetTime(FMoonTime);
}

void TBackground::BuildClouds(int yFrom, int yTo, int smallYFrom, int smallYTo) {
    const int y = UniformBetween(yFrom, yTo);
    for (int set = 0; set < BigCloudSets; ++set) {
        AddBigCloudSet(set, y);
    }
    for (int i = 0; i < FDay.DayCloudsAmount; ++i) {
        AddSmallCloud(UniformBetween(smallYFrom, smallYTo));
    }
}

void TBackground::AddBigCloudSet(int set, int y) {
    PGAnimotion cloud = NewAnimotion();
    TGActiveChannel& body = cloud->GetChannel(0);
    body.SeqId = BigCloudName;
    body.Pivot = pvLeftTop;
    const double x = -ScreenWidth * set;
    body.X = x;
    body.Y = y;
    LoopBetween(*cloud, x, y, x + ScreenWidth, y, BigCloudCrossing);
    for (int i = 0; i < static_cast<int>(std::size(CloudDecorations)); ++i) {
        const TCloudDecoration& decoration = CloudDecorations[i];
        TGActiveChannel& piece = cloud->GetChannel(i + 1);
        piece.Parent = &body;
        piece.SeqId = decoration.SeqId;
        piece.Pivot = pvCenter;
        piece.X = decoration.X;
        piece.Y = decoration.Y;
        TGMotionSeg& turn = cloud->AddMotionSeg(i + 1);
        turn.Angle.AddKey(0.0, 0.0);
        turn.Angle.AddKey(1.0, FullTurn);
        turn.Length = BigCloudCrossing;
        turn.SetLoopStart(true);
        turn.SetLoopEnd(true);
    }
    FClouds.push_back({cloud, set});
}

void TBackground::AddSmallCloud(int y) {
    PGAnimotion cloud = NewAnimotion();
    TGActiveChannel& body = cloud->GetChannel(0);
    body.SeqId = SmallCloudName;
    body.Pivot = pvLeftTop;
    body.X = SmallCloudStart;
    body.Y = y;
    const double crossing = SmallCloudCrossing + CloudRandom(SmallCloudCrossingSpread);
    LoopBetween(*cloud, SmallCloudStart, y, SmallCloudEnd, y, crossing);
    body.SetTime(CloudRandom(static_cast<uint32_t>(crossing)));
    cloud->Update(0.0);
    FClouds.push_back({cloud, -1});
}

void TBackground::ShiftClouds(int dy, double seconds) {
    FCloudShift = dy;
    for (TCloud& cloud : FClouds) {
        ShiftCloud(cloud, dy, seconds);
    }
}

// The cloud goes down from where it is, drifts on to the end of its way at a slow pace and then
// takes up its loop again at the new height.
void TBackground::ShiftCloud(TCloud& cloud, int dy, double seconds) {
    IGAnimotion& animotion = *cloud.Animotion;
    TGActiveChannel& body = animotion.GetChannel(0);
    const double x = body.X;
    const double y = body.Y + dy;
    body.ClearSegments();
    MoveTo(animotion, x, y, seconds);
    if (cloud.Set >= 0) {
        const double end = cloud.Set % 2 == 0 ? ScreenWidth : 0.0;
        MoveTo(animotion, end, y, std::abs(end - x) / CloudRunOnSpeed);
        LoopBetween(animotion, end - ScreenWidth, y, end, y, BigCloudCrossing);
    } else {
        MoveTo(animotion, SmallCloudEnd, y, std::abs(SmallCloudEnd - x) / CloudRunOnSpeed);
        LoopBetween(animotion, SmallCloudStart, y, SmallCloudEnd, y, ShiftedCloudCrossing);
    }
}

} // namespace qm
