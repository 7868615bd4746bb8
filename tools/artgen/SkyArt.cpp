// The sky behind the screens and the land under it. The sky palette holds one column per time
// of day (dawn pinks, day blues, dusk oranges, night indigo), the land palette the light that
// falls on the land through the day; the game stretches a column across the screen and tints the
// land with the palette's colour. Stars, sun, moon and clouds are drawn white or pale, so that the
// tint of the hour colours them. Each level has its own stretch of the Quill Coast under an open
// (transparent) sky: the play screen's view, the construction screen's wider view, and the
// workers' cabins, the hut behind the work zone and the stacks before it.

#include "ArtGenerator.h"
#include "ArtPalette.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace artgen {

namespace skyart {

// ---- shared pieces ----

template <typename TDraw>
void Picture(TArtContext& context, const std::string& name, int width, int height, TDraw draw) {
    SavePicture(context, "gfx/" + name + ".png", width, height, draw);
}

// The same numbers on every run.
class TDice {
public:
    explicit TDice(unsigned seed) : FState(seed * 2654435761u + 1u) {}
    double Next() {
        FState = FState * 1103515245u + 12345u;
        return ((FState >> 8) & 0xFFFF) / 65535.0;
    }
    double Between(double a, double b) { return a + (b - a) * Next(); }

private:
    unsigned FState;
};

struct TKey {
    double At;
    TColor Color;
};

// The colour of a list of keys (sorted by At) at t, mixed linearly between neighbours.
TColor Lerp(const std::vector<TKey>& keys, double t) {
    if (t <= keys.front().At) {
        return keys.front().Color;
    }
    for (size_t i = 1; i < keys.size(); ++i) {
        if (t <= keys[i].At) {
            const double span = keys[i].At - keys[i - 1].At;
            return Mix(keys[i - 1].Color, keys[i].Color, span > 0 ? (t - keys[i - 1].At) / span : 1.0);
        }
    }
    return keys.back().Color;
}

double Smooth(double t) {
    t = std::clamp(t, 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

void PutPixel(unsigned char* data, int stride, int x, int y, const TColor& c) {
    auto* pixel = reinterpret_cast<uint32_t*>(data + y * stride) + x;
    auto byte = [](double v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    *pixel = 0xFF000000u | byte(c.R) << 16 | byte(c.G) << 8 | byte(c.B);
}

// ---- palettes ----

// Palette position p of a column: the game draws column round(253 p) + 1.
constexpr int SkyPaletteWidth = 256;
constexpr int SkyPaletteHeight = 512;
// The sea line lies near row 300 (y 350 on screen); below it the sky colour stays.
constexpr double SkyHorizonRow = 300;

const std::vector<TKey> SkyTops = {
    {0.00, Rgb(18, 24, 48)},   {0.26, Rgb(30, 36, 78)},   {0.30, Rgb(82, 92, 150)},
    {0.36, Rgb(92, 140, 205)}, {0.45, Rgb(52, 116, 196)}, {0.68, Rgb(46, 108, 190)},
    {0.76, Rgb(76, 106, 176)}, {0.81, Rgb(84, 76, 140)},  {0.85, Rgb(46, 42, 96)},
    {0.88, Rgb(27, 38, 56)},   {1.00, Rgb(22, 30, 50)},
};
const std::vector<TKey> SkyHorizons = {
    {0.00, Rgb(40, 52, 90)},    {0.26, Rgb(110, 90, 130)},  {0.30, Rgb(250, 184, 174)},
    {0.36, Rgb(250, 220, 196)}, {0.45, Rgb(170, 214, 238)}, {0.68, Rgb(180, 216, 236)},
    {0.76, Rgb(250, 214, 150)}, {0.81, Rgb(250, 142, 82)},  {0.85, Rgb(184, 92, 108)},
    {0.88, Rgb(52, 62, 100)},   {1.00, Rgb(40, 52, 90)},
};
// The light on the land: rosy at dawn, white by day, golden and coral at dusk, blue at night.
const std::vector<TKey> LandLight = {
    {0.00, Rgb(140, 154, 216)}, {0.26, Rgb(170, 170, 220)}, {0.30, Rgb(255, 212, 204)},
    {0.38, Rgb(255, 242, 228)}, {0.45, Rgb(255, 255, 255)}, {0.70, Rgb(255, 255, 255)},
    {0.76, Rgb(255, 236, 200)}, {0.81, Rgb(255, 198, 152)}, {0.85, Rgb(204, 168, 200)},
    {0.88, Rgb(140, 154, 216)}, {1.00, Rgb(140, 154, 216)},
};

void SkyPalette(TArtContext& context) {
    cairo_surface_t* surface = NewSurface(SkyPaletteWidth, SkyPaletteHeight);
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int x = 0; x < SkyPaletteWidth; ++x) {
        const double p = std::clamp((x - 1) / 253.0, 0.0, 1.0);
        const TColor top = Lerp(SkyTops, p);
        const TColor horizon = Lerp(SkyHorizons, p);
        for (int y = 0; y < SkyPaletteHeight; ++y) {
            PutPixel(data, stride, x, y, Mix(top, horizon, Smooth(std::pow(y / SkyHorizonRow, 1.3))));
        }
    }
    cairo_surface_mark_dirty(surface);
    SavePng(context, "gfx/PixelFormat1555/skypalette.png", surface);
}

void LandPalette(TArtContext& context) {
    cairo_surface_t* surface = NewSurface(256, 1);
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int x = 0; x < 256; ++x) {
        PutPixel(data, stride, x, 0, Lerp(LandLight, x / 255.0));
    }
    cairo_surface_mark_dirty(surface);
    SavePng(context, "gfx/PixelFormat1555/landpalette.png", surface);
}

// ---- lights of the sky ----

void Stars(TArtContext& context) {
    Picture(context, "decorations/Stars", 800, 420, [](cairo_t* cr) {
        TDice dice(5);
        for (int i = 0; i < 320; ++i) {
            const double x = dice.Between(2, 798);
            const double y = 400 * std::pow(dice.Next(), 1.6) + 2;
            const double size = dice.Between(0.5, 1.5) * (dice.Next() < 0.08 ? 1.8 : 1.0);
            const double alpha = (1.0 - y / 460) * dice.Between(0.5, 1.0);
            const TColor tone = Mix(White, dice.Next() < 0.5 ? palette::SeaGlass : palette::BrassLight, 0.25);
            cairo_arc(cr, x, y, size, 0, 2 * Pi);
            SetColor(cr, tone, alpha);
            cairo_fill(cr);
            if (size > 1.6) {
                // The brightest twinkle with four short rays.
                cairo_set_line_width(cr, 0.7);
                cairo_move_to(cr, x - size * 3, y);
                cairo_line_to(cr, x + size * 3, y);
                cairo_move_to(cr, x, y - size * 3);
                cairo_line_to(cr, x, y + size * 3);
                SetColor(cr, tone, alpha * 0.6);
                cairo_stroke(cr);
            }
        }
    });
}

void Glow(cairo_t* cr, double cx, double cy, double inner, double outer, const TColor& c, double alpha) {
    cairo_pattern_t* glow = cairo_pattern_create_radial(cx, cy, inner, cx, cy, outer);
    AddStop(glow, 0.0, c, alpha);
    AddStop(glow, 1.0, c, 0.0);
    cairo_arc(cr, cx, cy, outer, 0, 2 * Pi);
    cairo_set_source(cr, glow);
    cairo_fill(cr);
    cairo_pattern_destroy(glow);
}

void Sun(TArtContext& context) {
    Picture(context, "decorations/sun", 128, 128, [](cairo_t* cr) {
        Glow(cr, 64, 64, 18, 64, Rgb(255, 236, 170), 0.55);
        Glow(cr, 64, 64, 10, 34, Rgb(255, 248, 210), 0.8);
        cairo_pattern_t* disc = cairo_pattern_create_radial(57, 57, 2, 64, 64, 22);
        AddStop(disc, 0.0, Rgb(255, 255, 240));
        AddStop(disc, 0.7, Rgb(255, 240, 180));
        AddStop(disc, 1.0, Rgb(250, 206, 110));
        cairo_arc(cr, 64, 64, 21, 0, 2 * Pi);
        cairo_set_source(cr, disc);
        cairo_fill(cr);
        cairo_pattern_destroy(disc);
    });
}

void Moon(TArtContext& context) {
    Picture(context, "decorations/Moon", 96, 96, [](cairo_t* cr) {
        Glow(cr, 48, 48, 14, 48, Rgb(200, 220, 255), 0.35);
        cairo_pattern_t* disc = cairo_pattern_create_radial(42, 42, 2, 48, 48, 19);
        AddStop(disc, 0.0, Rgb(252, 250, 236));
        AddStop(disc, 1.0, Rgb(206, 208, 200));
        cairo_arc(cr, 48, 48, 18, 0, 2 * Pi);
        cairo_set_source(cr, disc);
        cairo_fill(cr);
        cairo_pattern_destroy(disc);
        const double craters[][3] = {{42, 42, 4}, {53, 50, 3}, {45, 56, 2.5}, {55, 40, 2}};
        for (const auto& c : craters) {
            cairo_arc(cr, c[0], c[1], c[2], 0, 2 * Pi);
            SetColor(cr, Rgb(150, 152, 150), 0.35);
            cairo_fill(cr);
        }
        // The night side, away from the light of the upper left.
        cairo_arc(cr, 48, 48, 18, 0, 2 * Pi);
        cairo_clip(cr);
        cairo_arc(cr, 57, 56, 17, 0, 2 * Pi);
        SetColor(cr, Rgb(60, 70, 110), 0.35);
        cairo_fill(cr);
        cairo_reset_clip(cr);
    });
}

// ---- clouds ----

// A cloud of round puffs along a flat base: sunlit white above, a cool grey-blue underside.
void PuffCloud(cairo_t* cr, double cx, double cy, double width, double height, unsigned seed) {
    TDice dice(seed);
    const int puffs = std::max(3, static_cast<int>(width / (height * 0.55)));
    std::vector<std::array<double, 3>> circles;
    for (int i = 0; i < puffs; ++i) {
        const double t = (i + 0.5) / puffs;
        const double edge = std::sin(t * Pi);
        const double r = height * (0.28 + 0.3 * edge) * dice.Between(0.8, 1.1);
        circles.push_back({cx - width / 2 + t * width, cy + height / 2 - r * dice.Between(0.75, 1.0), r});
    }
    auto path = [&](double grow) {
        for (const auto& c : circles) {
            cairo_new_sub_path(cr);
            cairo_arc(cr, c[0], c[1], c[2] + grow, 0, 2 * Pi);
        }
    };
    // A soft rim, then the body.
    for (int pass = 3; pass >= 1; --pass) {
        path(pass * 2.0);
        SetColor(cr, White, 0.08);
        cairo_fill(cr);
    }
    path(0);
    cairo_save(cr);
    cairo_clip(cr);
    cairo_pattern_t* body = cairo_pattern_create_linear(0, cy - height / 2, 0, cy + height / 2);
    AddStop(body, 0.0, White, 0.97);
    AddStop(body, 0.6, Rgb(238, 242, 248), 0.95);
    AddStop(body, 1.0, Rgb(190, 202, 222), 0.92);
    cairo_rectangle(cr, cx - width, cy - height, width * 2, height * 2);
    cairo_set_source(cr, body);
    cairo_fill(cr);
    cairo_pattern_destroy(body);
    // Each puff lit on its upper left.
    for (const auto& c : circles) {
        Glow(cr, c[0] - c[2] * 0.35, c[1] - c[2] * 0.35, 0, c[2], White, 0.5);
    }
    cairo_restore(cr);
}

// A puff for the slowly turning pieces of the big clouds: a heap of soft balls of different sizes,
// so that it churns rather than spins as it turns.
void RoundPuff(cairo_t* cr, double cx, double cy, double radius, int balls, unsigned seed) {
    TDice dice(seed);
    std::vector<std::array<double, 3>> heap = {{cx, cy, radius * 0.55}};
    for (int i = 0; i < balls; ++i) {
        const double a = dice.Between(0, 2 * Pi);
        const double r = radius * dice.Between(0.22, 0.42);
        const double d = dice.Between(0.2, 1.0) * (radius - r);
        heap.push_back({cx + std::cos(a) * d, cy + std::sin(a) * d * 0.8, r});
    }
    auto path = [&](double grow) {
        for (const auto& ball : heap) {
            cairo_new_sub_path(cr);
            cairo_arc(cr, ball[0], ball[1], ball[2] + grow, 0, 2 * Pi);
        }
    };
    for (int pass = 4; pass >= 1; --pass) {
        path(pass * 2.5);
        SetColor(cr, White, 0.06);
        cairo_fill(cr);
    }
    path(0);
    cairo_save(cr);
    cairo_clip(cr);
    cairo_pattern_t* body = cairo_pattern_create_radial(cx, cy, 0, cx, cy, radius);
    AddStop(body, 0.0, Rgb(236, 240, 246), 0.85);
    AddStop(body, 1.0, Rgb(206, 214, 230), 0.8);
    cairo_rectangle(cr, cx - radius * 2, cy - radius * 2, radius * 4, radius * 4);
    cairo_set_source(cr, body);
    cairo_fill(cr);
    cairo_pattern_destroy(body);
    for (const auto& ball : heap) {
        Glow(cr, ball[0] - ball[2] * 0.3, ball[1] - ball[2] * 0.3, 0, ball[2], White, 0.45);
    }
    cairo_restore(cr);
}

void Clouds(TArtContext& context) {
    // One screen-wide band of the big clouds; three of them follow each other across the sky, so
    // nothing may be cut at the sides.
    Picture(context, "decorations/DayClouds", 800, 190, [](cairo_t* cr) {
        PuffCloud(cr, 180, 100, 200, 56, 11);
        PuffCloud(cr, 470, 64, 150, 44, 12);
        PuffCloud(cr, 640, 132, 210, 60, 13);
        PuffCloud(cr, 370, 160, 100, 30, 14);
    });
    Picture(context, "decorations/cloud_01", 110, 110, [](cairo_t* cr) { RoundPuff(cr, 55, 55, 44, 6, 21); });
    Picture(context, "decorations/cloud_02", 130, 130, [](cairo_t* cr) { RoundPuff(cr, 65, 65, 52, 8, 22); });
    Picture(context, "decorations/DayClouds01", 200, 80,
            [](cairo_t* cr) { PuffCloud(cr, 100, 42, 170, 52, 31); });
}

// ---- the coast of each level ----

// What sets one stretch of the coast apart from the next.
enum TLandmark : int {
    lmTerracedCliffs,
    lmHarbourLock,
    lmGoldenTerraces,
    lmVolcanicCone,
    lmSaltMarsh,
    lmBlueHighlands,
    lmSeaStacks,
    lmGreenDowns,
    lmRockyCove,
};

struct TCoast {
    TLandmark Landmark;
    TColor Sea;
    TColor FarLand;
    TColor Land;
    TColor Ground;
    TColor GroundDark;
};

const TCoast Coasts[] = {
    {lmTerracedCliffs, Rgb(70, 150, 164), Rgb(150, 160, 176), palette::SandDark, Rgb(206, 176, 122),
     Rgb(128, 98, 64)},
    {lmHarbourLock, Rgb(56, 134, 150), Rgb(140, 156, 172), Rgb(170, 150, 120), Rgb(190, 170, 130),
     Rgb(112, 96, 74)},
    {lmGoldenTerraces, Rgb(80, 160, 170), Rgb(170, 164, 160), Rgb(214, 170, 96), Rgb(222, 190, 118),
     Rgb(150, 110, 56)},
    {lmVolcanicCone, Rgb(60, 120, 140), Rgb(120, 118, 132), Rgb(92, 80, 78), Rgb(138, 122, 108),
     Rgb(70, 58, 54)},
    {lmSaltMarsh, Rgb(84, 146, 150), Rgb(140, 160, 160), Rgb(120, 150, 96), Rgb(150, 160, 104),
     Rgb(84, 96, 62)},
    {lmBlueHighlands, Rgb(62, 130, 170), Rgb(130, 150, 190), Rgb(96, 120, 160), Rgb(170, 170, 150),
     Rgb(96, 100, 96)},
    {lmSeaStacks, Rgb(50, 140, 166), Rgb(150, 164, 178), Rgb(150, 140, 124), Rgb(200, 186, 150),
     Rgb(120, 106, 84)},
    {lmGreenDowns, Rgb(64, 146, 160), Rgb(140, 170, 160), Rgb(110, 156, 96), Rgb(170, 178, 110),
     Rgb(90, 110, 64)},
    {lmRockyCove, Rgb(54, 120, 146), Rgb(134, 140, 160), Rgb(120, 110, 110), Rgb(176, 160, 136),
     Rgb(98, 86, 76)},
};

// Where things stand on the picture: the sea line and the top of the ground of the work zone.
struct TFrame {
    double Width;
    double Horizon;
    double GroundTop;
    // The open plot in the middle of the construction screen's view, 0 when none.
    double PlotLeft;
    double PlotRight;
};

void FillPath(cairo_t* cr, double top, double bottom, const TColor& light, const TColor& dark) {
    cairo_pattern_t* fill = VerticalGradient(top, bottom, light, dark);
    cairo_set_source(cr, fill);
    cairo_fill(cr);
    cairo_pattern_destroy(fill);
}

void Sea(cairo_t* cr, const TFrame& frame, const TCoast& coast) {
    cairo_rectangle(cr, 0, frame.Horizon, frame.Width, 600 - frame.Horizon);
    FillPath(cr, frame.Horizon, frame.GroundTop, Mix(coast.Sea, White, 0.3),
             Mix(coast.Sea, palette::TealDark, 0.5));
    TDice dice(static_cast<unsigned>(coast.Landmark) + 40);
    for (int i = 0; i < 70; ++i) {
        const double y = frame.Horizon + 4 + std::pow(dice.Next(), 1.5) * (frame.GroundTop - frame.Horizon);
        const double x = dice.Between(0, frame.Width);
        const double w = 6 + (y - frame.Horizon) * 0.25;
        cairo_rectangle(cr, x, y, w, 1.2);
    }
    SetColor(cr, White, 0.25);
    cairo_fill(cr);
}

// A ridge of far land over the sea line, pale with the distance.
void FarRidge(cairo_t* cr, const TFrame& frame, const TCoast& coast, double from, double to, double height,
              unsigned seed) {
    TDice dice(seed);
    cairo_move_to(cr, from, frame.Horizon + 1);
    const int steps = 12;
    for (int i = 0; i <= steps; ++i) {
        const double t = static_cast<double>(i) / steps;
        cairo_line_to(cr, from + (to - from) * t,
                      frame.Horizon - height * std::sin(t * Pi) * dice.Between(0.7, 1.0));
    }
    cairo_line_to(cr, to, frame.Horizon + 1);
    cairo_close_path(cr);
    SetColor(cr, coast.FarLand, 0.9);
    cairo_fill(cr);
}

// Stepped cliffs of layered stone: each terrace a lit, slightly ragged top, a shaded face with
// its strata and cracks, and tufts of grass along the lit edge.
void Terraces(cairo_t* cr, double x, double baseY, double width, int steps, double stepHeight,
              const TColor& stone, bool fallsRight) {
    TDice dice(static_cast<unsigned>(x * 7 + width + steps));
    for (int i = 0; i < steps; ++i) {
        const double inset = width * 0.11 * i;
        const double left = fallsRight ? x : x + inset;
        const double right = fallsRight ? x + width - inset : x + width;
        const double top = baseY - stepHeight * (i + 1);
        cairo_move_to(cr, left, top + stepHeight + 1);
        cairo_line_to(cr, left, top + 2);
        for (double edge = left; edge < right; edge += 12) {
            cairo_line_to(cr, edge, top + dice.Between(-1.5, 1.5));
        }
        const double lean = fallsRight ? -5 : 5;
        cairo_line_to(cr, fallsRight ? right : right, top + (fallsRight ? 1 : 0));
        cairo_line_to(cr, fallsRight ? right - lean : right, top + stepHeight + 1);
        cairo_close_path(cr);
        FillPath(cr, top, top + stepHeight, Mix(stone, White, 0.18), Mix(stone, palette::Ink, 0.32));
        cairo_rectangle(cr, left, top - 1, right - left, 3);
        SetColor(cr, Mix(stone, White, 0.5), 0.9);
        cairo_fill(cr);
        for (double seam = top + stepHeight * 0.45; seam < top + stepHeight; seam += stepHeight * 0.3) {
            cairo_rectangle(cr, left, seam, right - left, 0.8);
        }
        SetColor(cr, palette::Ink, 0.14);
        cairo_fill(cr);
        cairo_set_line_width(cr, 0.9);
        for (int crack = 0; crack < static_cast<int>((right - left) / 40); ++crack) {
            const double cx = dice.Between(left + 4, right - 4);
            cairo_move_to(cr, cx, top + 3);
            cairo_line_to(cr, cx + dice.Between(-3, 3), top + stepHeight * dice.Between(0.5, 1.0));
        }
        SetColor(cr, palette::Ink, 0.2);
        cairo_stroke(cr);
        for (double tuft = left + 3; tuft < right - 3; tuft += dice.Between(8, 22)) {
            cairo_save(cr);
            cairo_translate(cr, tuft, top);
            cairo_scale(cr, 2.4, 1.0);
            cairo_arc(cr, 0, 0, dice.Between(1.0, 2.0), Pi, 2 * Pi);
            cairo_restore(cr);
            SetColor(cr, Rgb(118, 146, 84), 0.8);
            cairo_fill(cr);
        }
    }
}

void Cone(cairo_t* cr, double cx, double baseY, double halfWidth, double height, const TColor& rock) {
    cairo_move_to(cr, cx - halfWidth, baseY);
    cairo_curve_to(cr, cx - halfWidth * 0.45, baseY - height * 0.5, cx - halfWidth * 0.2, baseY - height,
                   cx - halfWidth * 0.12, baseY - height);
    cairo_line_to(cr, cx + halfWidth * 0.12, baseY - height);
    cairo_curve_to(cr, cx + halfWidth * 0.2, baseY - height, cx + halfWidth * 0.45, baseY - height * 0.5,
                   cx + halfWidth, baseY);
    cairo_close_path(cr);
    cairo_pattern_t* fill = cairo_pattern_create_linear(cx - halfWidth, 0, cx + halfWidth, 0);
    AddStop(fill, 0.0, Mix(rock, White, 0.2));
    AddStop(fill, 1.0, Mix(rock, palette::Ink, 0.45));
    cairo_set_source(cr, fill);
    cairo_fill(cr);
    cairo_pattern_destroy(fill);
    // Gullies down the flanks, lit on the left and in shade on the right.
    cairo_set_line_width(cr, 1.2);
    for (int i = -4; i <= 4; ++i) {
        const double topX = cx + i * halfWidth * 0.025;
        cairo_move_to(cr, topX, baseY - height + 4);
        cairo_curve_to(cr, topX + i * halfWidth * 0.08, baseY - height * 0.5, topX + i * halfWidth * 0.16,
                       baseY - height * 0.2, cx + i * halfWidth * 0.2, baseY);
        SetColor(cr, i < 0 ? Mix(rock, White, 0.35) : Mix(rock, palette::Ink, 0.6), 0.45);
        cairo_stroke(cr);
    }
    // A thin plume from the dormant crater.
    for (int i = 0; i < 5; ++i) {
        Glow(cr, cx + i * 9, baseY - height - 12 - i * 14, 0, 14 + i * 4, Rgb(220, 220, 226),
             0.35 - i * 0.05);
    }
}

void Stack(cairo_t* cr, double x, double baseY, double width, double height, const TColor& rock) {
    cairo_move_to(cr, x, baseY);
    cairo_line_to(cr, x + width * 0.12, baseY - height);
    cairo_curve_to(cr, x + width * 0.3, baseY - height - 8, x + width * 0.7, baseY - height - 6,
                   x + width * 0.88, baseY - height);
    cairo_line_to(cr, x + width, baseY);
    cairo_close_path(cr);
    cairo_pattern_t* fill = cairo_pattern_create_linear(x, 0, x + width, 0);
    AddStop(fill, 0.0, Mix(rock, White, 0.25));
    AddStop(fill, 1.0, Mix(rock, palette::Ink, 0.4));
    cairo_set_source(cr, fill);
    cairo_fill(cr);
    cairo_pattern_destroy(fill);
    // Green tufts on the flat top and white foam at the foot.
    cairo_rectangle(cr, x + width * 0.12, baseY - height - 4, width * 0.76, 4);
    SetColor(cr, Rgb(120, 150, 90));
    cairo_fill(cr);
    cairo_rectangle(cr, x - 4, baseY - 2, width + 8, 3);
    SetColor(cr, White, 0.6);
    cairo_fill(cr);
}

void Reeds(cairo_t* cr, double from, double to, double baseY, double height, unsigned seed) {
    TDice dice(seed);
    cairo_set_line_width(cr, 1.2);
    for (double x = from; x < to; x += dice.Between(2, 5)) {
        const double h = height * dice.Between(0.5, 1.0);
        cairo_move_to(cr, x, baseY);
        cairo_curve_to(cr, x, baseY - h * 0.5, x + 2, baseY - h * 0.8, x + dice.Between(-2, 5), baseY - h);
        SetColor(cr, Mix(Rgb(130, 140, 70), Rgb(190, 170, 100), dice.Next()));
        cairo_stroke(cr);
        if (dice.Next() < 0.2) {
            cairo_save(cr);
            cairo_translate(cr, x + 1, baseY - h);
            cairo_scale(cr, 1.2, 3.2);
            cairo_arc(cr, 0, 0, 1.2, 0, 2 * Pi);
            cairo_restore(cr);
            SetColor(cr, Rgb(110, 76, 46));
            cairo_fill(cr);
        }
    }
}

// A quay of dressed stone with a lock gate's two pylons.
void HarbourLock(cairo_t* cr, double x, double baseY, double width, const TColor& stone) {
    cairo_rectangle(cr, x, baseY - 22, width, 22);
    FillPath(cr, baseY - 22, baseY, Mix(stone, White, 0.2), Mix(stone, palette::Ink, 0.3));
    for (double joint = x; joint < x + width; joint += 18) {
        cairo_rectangle(cr, joint, baseY - 22, 0.8, 22);
    }
    cairo_rectangle(cr, x, baseY - 11, width, 0.8);
    SetColor(cr, palette::Ink, 0.25);
    cairo_fill(cr);
    for (double px : {x + width * 0.35, x + width * 0.6}) {
        cairo_rectangle(cr, px, baseY - 70, 16, 48);
        FillPath(cr, baseY - 70, baseY - 22, Mix(stone, White, 0.3), Mix(stone, palette::Ink, 0.35));
        cairo_rectangle(cr, px - 3, baseY - 74, 22, 5);
        SetColor(cr, Mix(stone, White, 0.4));
        cairo_fill(cr);
    }
    // The lock's water between the pylons.
    cairo_rectangle(cr, x + width * 0.35 + 16, baseY - 20, width * 0.25 - 16, 16);
    SetColor(cr, palette::TealDark, 0.8);
    cairo_fill(cr);
    // Moored boats with furled sails.
    for (double bx : {x + width * 0.1, x + width * 0.8}) {
        cairo_move_to(cr, bx, baseY + 6);
        cairo_line_to(cr, bx + 34, baseY + 6);
        cairo_line_to(cr, bx + 28, baseY + 14);
        cairo_line_to(cr, bx + 5, baseY + 14);
        cairo_close_path(cr);
        SetColor(cr, Rgb(120, 76, 44));
        cairo_fill(cr);
        cairo_rectangle(cr, bx + 16, baseY - 24, 1.5, 30);
        SetColor(cr, palette::Ink, 0.8);
        cairo_fill(cr);
    }
}

void Arch(cairo_t* cr, double x, double baseY, double width, double height, const TColor& stone) {
    const double thick = width * 0.18;
    cairo_move_to(cr, x, baseY);
    cairo_line_to(cr, x, baseY - height + width / 2);
    cairo_arc(cr, x + width / 2, baseY - height + width / 2, width / 2, Pi, 2 * Pi);
    cairo_line_to(cr, x + width, baseY);
    cairo_line_to(cr, x + width - thick, baseY);
    cairo_line_to(cr, x + width - thick, baseY - height + width / 2);
    cairo_arc_negative(cr, x + width / 2, baseY - height + width / 2, width / 2 - thick, 2 * Pi, Pi);
    cairo_line_to(cr, x + thick, baseY);
    cairo_close_path(cr);
    FillPath(cr, baseY - height, baseY, Mix(stone, White, 0.25), Mix(stone, palette::Ink, 0.3));
}

void Downs(cairo_t* cr, const TFrame& frame, const TColor& grass, double baseY, unsigned seed) {
    TDice dice(seed);
    cairo_move_to(cr, 0, baseY + 20);
    double x = 0;
    while (x < frame.Width) {
        const double w = dice.Between(140, 260);
        cairo_curve_to(cr, x + w * 0.3, baseY - dice.Between(10, 40), x + w * 0.7,
                       baseY - dice.Between(10, 40), x + w, baseY + dice.Between(-5, 10));
        x += w;
    }
    cairo_line_to(cr, frame.Width, frame.GroundTop + 10);
    cairo_line_to(cr, 0, frame.GroundTop + 10);
    cairo_close_path(cr);
    FillPath(cr, baseY - 40, frame.GroundTop, Mix(grass, White, 0.15), Mix(grass, palette::Ink, 0.25));
}

// The ground of the work zone: a gentle rise of packed earth with pebbles, lit from the left.
void Ground(cairo_t* cr, const TFrame& frame, const TCoast& coast, unsigned seed) {
    cairo_move_to(cr, 0, frame.GroundTop + 6);
    cairo_curve_to(cr, frame.Width * 0.25, frame.GroundTop - 10, frame.Width * 0.6, frame.GroundTop + 4,
                   frame.Width, frame.GroundTop - 6);
    cairo_line_to(cr, frame.Width, 600);
    cairo_line_to(cr, 0, 600);
    cairo_close_path(cr);
    FillPath(cr, frame.GroundTop - 10, 600, coast.Ground, coast.GroundDark);
    TDice dice(seed);
    for (int i = 0; i < 700; ++i) {
        const double x = dice.Between(0, frame.Width);
        const double y = dice.Between(frame.GroundTop + 8, 600);
        cairo_rectangle(cr, x, y, 1.5, 1.5);
    }
    SetColor(cr, palette::Ink, 0.12);
    cairo_fill(cr);
    for (int i = 0; i < 40; ++i) {
        const double x = dice.Between(0, frame.Width);
        const double y = dice.Between(frame.GroundTop + 12, 596);
        cairo_save(cr);
        cairo_translate(cr, x, y);
        cairo_scale(cr, 1.6, 1.0);
        cairo_arc(cr, 0, 0, dice.Between(1.2, 2.6), 0, 2 * Pi);
        cairo_restore(cr);
        SetColor(cr, Mix(coast.Ground, White, 0.35), 0.8);
        cairo_fill(cr);
    }
}

// The middle land of each coast, between the sea and the ground of the work zone.
void Landmark(cairo_t* cr, const TFrame& frame, const TCoast& coast, bool wide) {
    const double h = frame.Horizon;
    const double g = frame.GroundTop;
    const double w = frame.Width;
    switch (coast.Landmark) {
    case lmTerracedCliffs:
        FarRidge(cr, frame, coast, 420, 800, 26, 1);
        Terraces(cr, -10, g + 4, 330, 5, 26, coast.Land, true);
        Terraces(cr, wide ? 600 : 680, g + 4, wide ? 210 : 130, 4, 22, coast.Land, false);
        break;
    case lmHarbourLock:
        FarRidge(cr, frame, coast, 0, 380, 30, 2);
        FarRidge(cr, frame, coast, 560, 800, 20, 3);
        HarbourLock(cr, wide ? -20 : 0, g - 14, wide ? 320 : 420, coast.Land);
        break;
    case lmGoldenTerraces:
        FarRidge(cr, frame, coast, 300, 760, 24, 4);
        Terraces(cr, -20, g + 4, 380, 3, 30, coast.Land, true);
        Terraces(cr, wide ? 560 : 640, g + 4, 260, 3, 24, coast.Land, false);
        for (int i = 0; i < 6; ++i) {
            // Far pillars of an old terrace.
            const double px = (wide ? 600 : 680) + i * 16;
            cairo_rectangle(cr, px, g - 96, 5, 24);
            SetColor(cr, Mix(coast.Land, White, 0.3));
            cairo_fill(cr);
        }
        break;
    case lmVolcanicCone:
        FarRidge(cr, frame, coast, 0, 300, 18, 5);
        Cone(cr, wide ? 640 : 560, g + 10, 240, 250, coast.Land);
        Terraces(cr, -10, g + 4, 240, 3, 16, Mix(coast.Land, palette::Ink, 0.2), true);
        break;
    case lmSaltMarsh:
        FarRidge(cr, frame, coast, 100, 600, 14, 6);
        cairo_rectangle(cr, 0, h + 30, w, g - h - 20);
        FillPath(cr, h + 30, g, Mix(coast.Land, White, 0.1), coast.Land);
        for (int i = 0; i < 4; ++i) {
            // Channels of sea water winding through the marsh, wider nearer.
            TDice bends(static_cast<unsigned>(i) + 60);
            const double y = h + 44 + i * (g - h - 40) / 4;
            const double from = bends.Between(-100, w * 0.4);
            cairo_move_to(cr, from, y + bends.Between(-6, 6));
            cairo_curve_to(cr, from + w * 0.2, y - bends.Between(4, 16), from + w * 0.35,
                           y + bends.Between(6, 18), from + w * 0.55, y + bends.Between(-10, 10));
            cairo_curve_to(cr, from + w * 0.7, y - bends.Between(4, 14), from + w * 0.85,
                           y + bends.Between(2, 12), from + w * 1.1, y);
            cairo_set_line_width(cr, 3 + i * 1.5);
            SetColor(cr, Mix(coast.Sea, White, 0.2), 0.9);
            cairo_stroke(cr);
        }
        Reeds(cr, 0, w, g + 6, 34, 7);
        break;
    case lmBlueHighlands:
        FarRidge(cr, frame, coast, 0, 800, 40, 8);
        Downs(cr, frame, coast.Land, h + 30, 9);
        Arch(cr, wide ? 640 : 700, g - 2, 70, 110, Mix(coast.Land, palette::Night, 0.2));
        break;
    case lmSeaStacks:
        FarRidge(cr, frame, coast, 560, 800, 16, 10);
        Stack(cr, wide ? 560 : 300, h + 40, 44, 120, coast.Land);
        Stack(cr, wide ? 640 : 380, h + 30, 34, 86, coast.Land);
        Stack(cr, wide ? 120 : 520, h + 34, 38, 100, coast.Land);
        Terraces(cr, -10, g + 4, 250, 3, 24, coast.Land, true);
        break;
    case lmGreenDowns:
        FarRidge(cr, frame, coast, 200, 800, 22, 11);
        Downs(cr, frame, coast.Land, h + 26, 12);
        Downs(cr, frame, Mix(coast.Land, palette::Ink, 0.1), h + 70, 13);
        break;
    case lmRockyCove:
        FarRidge(cr, frame, coast, 0, 800, 30, 14);
        Terraces(cr, -20, g + 4, 300, 6, 28, coast.Land, true);
        Terraces(cr, wide ? 540 : 620, g + 4, 280, 5, 26, coast.Land, false);
        // The dark mouth of a sea cave in the right cliff.
        cairo_save(cr);
        cairo_translate(cr, wide ? 690 : 740, g - 40);
        cairo_scale(cr, 1.0, 1.3);
        cairo_arc(cr, 0, 0, 22, Pi, 2 * Pi);
        cairo_restore(cr);
        cairo_close_path(cr);
        SetColor(cr, palette::Night, 0.85);
        cairo_fill(cr);
        break;
    }
}

void Coast(cairo_t* cr, const TCoast& coast, const TFrame& frame, bool wide, unsigned seed) {
    Sea(cr, frame, coast);
    Landmark(cr, frame, coast, wide);
    Ground(cr, frame, coast, seed);
    if (wide) {
        // The building plot the monument rises on, swept flat.
        cairo_save(cr);
        cairo_translate(cr, (frame.PlotLeft + frame.PlotRight) / 2, frame.GroundTop + 30);
        cairo_scale(cr, (frame.PlotRight - frame.PlotLeft) / 2, 26);
        cairo_arc(cr, 0, 0, 1, 0, 2 * Pi);
        cairo_restore(cr);
        SetColor(cr, Mix(coast.Ground, White, 0.2), 0.8);
        cairo_fill(cr);
    }
}

// ---- cabins ----

// The layer in front of the work zone is drawn 40 pixels higher than the one behind it, so the
// front picture carries that much empty space on top to line up with the hut.
constexpr int FrontLayerRise = 40;
// The huts are drawn on a 110-pixel grid and shrunk to stay clear of the small monument beside
// them.
constexpr double CabinScale = 0.7;
constexpr int CabinWidth = 78;
constexpr int CabinHeight = 78;

void Hut(cairo_t* cr, const TColor& roof, const TColor& wall) {
    // Walls of planks on a stone footing.
    cairo_rectangle(cr, 14, 52, 78, 50);
    FillPath(cr, 52, 102, Mix(wall, White, 0.15), Mix(wall, palette::Ink, 0.3));
    for (double x = 14; x < 92; x += 9) {
        cairo_rectangle(cr, x, 52, 0.8, 50);
    }
    SetColor(cr, palette::Ink, 0.3);
    cairo_fill(cr);
    cairo_rectangle(cr, 10, 100, 86, 8);
    SetColor(cr, Rgb(150, 140, 126));
    cairo_fill(cr);
    // A door and a lit window.
    RoundedRect(cr, 44, 70, 18, 32, 3);
    SetColor(cr, Mix(wall, palette::Ink, 0.6));
    cairo_fill(cr);
    cairo_rectangle(cr, 22, 64, 14, 12);
    SetColor(cr, palette::BrassLight, 0.9);
    cairo_fill(cr);
    // A steep roof, lit on its left slope.
    cairo_move_to(cr, 4, 56);
    cairo_line_to(cr, 53, 14);
    cairo_line_to(cr, 102, 56);
    cairo_close_path(cr);
    cairo_pattern_t* slope = cairo_pattern_create_linear(4, 0, 102, 0);
    AddStop(slope, 0.0, Mix(roof, White, 0.25));
    AddStop(slope, 0.5, roof);
    AddStop(slope, 1.0, Mix(roof, palette::Ink, 0.35));
    cairo_set_source(cr, slope);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(slope);
    cairo_set_line_width(cr, 1.5);
    SetColor(cr, palette::Ink, 0.6);
    cairo_stroke(cr);
    // A chimney.
    cairo_rectangle(cr, 70, 22, 9, 18);
    SetColor(cr, Rgb(140, 120, 100));
    cairo_fill(cr);
}

void FrontStacks(cairo_t* cr, const TColor& wood) {
    // A low fence in front of the hut.
    for (double x = 2; x < 40; x += 8) {
        cairo_rectangle(cr, x, 84, 4, 24);
    }
    cairo_rectangle(cr, 0, 90, 42, 3);
    cairo_rectangle(cr, 0, 100, 42, 3);
    SetColor(cr, Mix(wood, palette::Ink, 0.15));
    cairo_fill(cr);
    // Crates and a barrel by the door.
    cairo_rectangle(cr, 70, 86, 22, 20);
    FillPath(cr, 86, 106, Mix(wood, White, 0.2), Mix(wood, palette::Ink, 0.3));
    cairo_rectangle(cr, 70, 86, 22, 20);
    cairo_move_to(cr, 70, 86);
    cairo_line_to(cr, 92, 106);
    cairo_set_line_width(cr, 1.2);
    SetColor(cr, palette::Ink, 0.5);
    cairo_stroke(cr);
    cairo_save(cr);
    cairo_translate(cr, 100, 96);
    cairo_scale(cr, 0.8, 1.0);
    cairo_arc(cr, 0, 0, 10, 0, 2 * Pi);
    cairo_restore(cr);
    SetColor(cr, Mix(wood, palette::Ink, 0.25));
    cairo_fill(cr);
}

void Cabins(TArtContext& context, int level, const TCoast& coast) {
    const std::string folder = "levels/" + std::string(level < 10 ? "0" : "") + std::to_string(level) + "/";
    const TColor roofs[] = {palette::Coral,     palette::TealDark, palette::BrassDark,
                            Rgb(80, 70, 72),    Rgb(170, 150, 90), Rgb(60, 80, 130),
                            palette::TealLight, Rgb(120, 60, 50),  Rgb(90, 90, 100)};
    const TColor roof = roofs[(level - 1) % 9];
    const TColor wood = Mix(Rgb(150, 104, 64), coast.Ground, 0.2);
    Picture(context, folder + "Cabin1", CabinWidth, CabinHeight, [&](cairo_t* cr) {
        cairo_scale(cr, CabinScale, CabinScale);
        Hut(cr, roof, wood);
    });
    Picture(context, folder + "Cabin2", CabinWidth, CabinHeight + FrontLayerRise, [&](cairo_t* cr) {
        cairo_translate(cr, 0, FrontLayerRise);
        cairo_scale(cr, CabinScale, CabinScale);
        FrontStacks(cr, wood);
    });
}

} // namespace skyart

void DrawSkyArt(TArtContext& context) {
    using namespace skyart;
    SkyPalette(context);
    LandPalette(context);
    Stars(context);
    Sun(context);
    Moon(context);
    Clouds(context);
    // The play screen's view: the sea line high, the work zone's ground along the bottom. The
    // construction screen's view lies lower and wider, with a plot for the big monument.
    const TFrame play{800, 330, 490, 0, 0};
    const TFrame wide{800, 380, 500, 250, 560};
    for (int level = 1; level <= static_cast<int>(std::size(Coasts)); ++level) {
        const TCoast& coast = Coasts[level - 1];
        const std::string nn = std::string(level < 10 ? "0" : "") + std::to_string(level);
        const auto seed = static_cast<unsigned>(level * 17);
        Picture(context, "levels/Back/" + nn + "/Background", 800, 600,
                [&](cairo_t* cr) { Coast(cr, coast, play, false, seed); });
        Picture(context, "levels/BigBackMarvanes/" + nn + "/BigBackground", 800, 600,
                [&](cairo_t* cr) { Coast(cr, coast, wide, true, seed + 1); });
        Cabins(context, level, coast);
    }
}

} // namespace artgen
