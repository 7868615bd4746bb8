// The screens a start passes before the menu: two splash pictures with the studio's and the
// publishers' logos large on a night sea, and the loading screen's backdrop with its row of seven
// empty ink wells and the drop of ink that fills each. None carries words of its own: the
// company names in the logos are names, and the loading screen's line is drawn by the game in the
// player's language.

#include "ArtGenerator.h"
#include "ArtPalette.h"

#include <cmath>
#include <string>

namespace artgen {

// A namespace of its own: the families share one unit when the build merges them.
namespace front_screens {
namespace {

const std::string Folder = "gfx/ui/front/";
constexpr int ScreenWidth = 800;
constexpr int ScreenHeight = 600;
// The loading screen's indicators: seven wells from x = 30 every 70 pixels.
constexpr int Indicators = 7;
constexpr double IndicatorFirstX = 30;
constexpr double IndicatorStep = 70;
constexpr double IndicatorY = 400;
constexpr int IndicatorSize = 60;
constexpr double LogoSize = 100;

// A night sky over a calm sea, with a few stars and the lit path of a low moon.
void NightSea(cairo_t* cr, double horizon) {
    cairo_pattern_t* sky = VerticalGradient(0, horizon, Mix(palette::Night, palette::Ink, 0.5),
                                            Mix(palette::Night, palette::TealDark, 0.45));
    cairo_rectangle(cr, 0, 0, ScreenWidth, horizon);
    cairo_set_source(cr, sky);
    cairo_fill(cr);
    cairo_pattern_destroy(sky);
    cairo_pattern_t* sea =
        VerticalGradient(horizon, ScreenHeight, Mix(palette::TealDark, palette::Night, 0.55),
                         Mix(palette::Night, palette::Ink, 0.6));
    cairo_rectangle(cr, 0, horizon, ScreenWidth, ScreenHeight - horizon);
    cairo_set_source(cr, sea);
    cairo_fill(cr);
    cairo_pattern_destroy(sea);
    // Stars on a fixed scatter, so every run draws the same sky.
    for (int i = 0; i < 70; ++i) {
        const double x = std::fmod(i * 211.7 + 37, ScreenWidth);
        const double y = std::fmod(i * 97.3 + 11, horizon - 20);
        cairo_arc(cr, x, y, 0.6 + (i % 3) * 0.45, 0, 2 * Pi);
        SetColor(cr, palette::Parchment, 0.35 + 0.2 * (i % 4));
        cairo_fill(cr);
    }
    // The moon's path on the water: short bright strokes narrowing toward the horizon.
    for (int row = 0; row < 14; ++row) {
        const double y = horizon + 6 + row * row * 0.9;
        const double half = 6 + row * 5.5;
        cairo_move_to(cr, ScreenWidth * 0.5 - half, y);
        cairo_line_to(cr, ScreenWidth * 0.5 + half, y);
        cairo_set_line_width(cr, 1.5);
        SetColor(cr, palette::BrassLight, 0.32 - row * 0.018);
        cairo_stroke(cr);
    }
}

// A soft light behind a logo, so the emblem stands out of the night.
void Halo(cairo_t* cr, double cx, double cy, double radius) {
    cairo_pattern_t* glow = cairo_pattern_create_radial(cx, cy, 0, cx, cy, radius);
    AddStop(glow, 0.0, palette::SeaGlass, 0.28);
    AddStop(glow, 1.0, palette::SeaGlass, 0.0);
    cairo_arc(cr, cx, cy, radius, 0, 2 * Pi);
    cairo_set_source(cr, glow);
    cairo_fill(cr);
    cairo_pattern_destroy(glow);
}

void LogoAt(cairo_t* cr, TLogo logo, cairo_font_face_t* bold, double x, double y, double size) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, size / LogoSize, size / LogoSize);
    DrawLogo(cr, logo, bold);
    cairo_restore(cr);
}

template <typename TDraw>
void ScreenPicture(TArtContext& context, const std::string& name, int width, int height, TDraw draw) {
    SavePicture(context, name, width, height, draw);
}

// The studio alone, large, over the sea.
void StudioSplash(TArtContext& context, cairo_font_face_t* bold) {
    ScreenPicture(context, Folder + "Splash1.png", ScreenWidth, ScreenHeight, [&](cairo_t* cr) {
        NightSea(cr, 430);
        Halo(cr, 400, 270, 240);
        LogoAt(cr, TLogo::Developer, bold, 250, 110, 300);
    });
}

// The two publishers side by side.
void PublisherSplash(TArtContext& context, cairo_font_face_t* bold) {
    ScreenPicture(context, Folder + "Splash2.png", ScreenWidth, ScreenHeight, [&](cairo_t* cr) {
        NightSea(cr, 430);
        Halo(cr, 250, 270, 190);
        Halo(cr, 550, 270, 190);
        LogoAt(cr, TLogo::Publisher, bold, 130, 150, 240);
        LogoAt(cr, TLogo::SecondPublisher, bold, 430, 150, 240);
    });
}

// An empty ink well: a dark brass-rimmed hollow the drop fills.
void EmptyWell(cairo_t* cr, double x, double y) {
    const double cx = x + IndicatorSize / 2.0, cy = y + IndicatorSize / 2.0, r = IndicatorSize / 2.0 - 3;
    cairo_arc(cr, cx + 2, cy + 3, r, 0, 2 * Pi);
    SetColor(cr, palette::Ink, 0.5);
    cairo_fill(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * Pi);
    cairo_pattern_t* brass = BrassPattern(cx - r, cy - r, cx + r, cy + r);
    cairo_set_source(cr, brass);
    cairo_fill(cr);
    cairo_pattern_destroy(brass);
    cairo_arc(cr, cx, cy, r - 5, 0, 2 * Pi);
    cairo_pattern_t* hollow = cairo_pattern_create_radial(cx - 4, cy - 4, 2, cx, cy, r - 5);
    AddStop(hollow, 0.0, Mix(palette::Night, palette::TealDark, 0.3));
    AddStop(hollow, 1.0, palette::Ink);
    cairo_set_source(cr, hollow);
    cairo_fill(cr);
    cairo_pattern_destroy(hollow);
    cairo_arc(cr, cx, cy, r, 0, 2 * Pi);
    cairo_set_line_width(cr, 1.5);
    SetColor(cr, palette::Ink);
    cairo_stroke(cr);
}

// The backdrop: the sea, a quill laid along the row of wells and the dark strip the logos and the
// line of text stand on.
void LoadingBackdrop(TArtContext& context) {
    ScreenPicture(context, Folder + "LoadingBack.png", ScreenWidth, ScreenHeight, [&](cairo_t* cr) {
        NightSea(cr, 300);
        cairo_rectangle(cr, 0, 490, ScreenWidth, ScreenHeight - 490);
        cairo_pattern_t* strip =
            VerticalGradient(490, ScreenHeight, Mix(palette::Ink, palette::Night, 0.4), palette::Ink);
        cairo_set_source(cr, strip);
        cairo_fill(cr);
        cairo_pattern_destroy(strip);
        cairo_move_to(cr, 0, 490.5);
        cairo_line_to(cr, ScreenWidth, 490.5);
        cairo_set_line_width(cr, 1.0);
        SetColor(cr, palette::BrassDark, 0.8);
        cairo_stroke(cr);
        // The shelf the wells stand on.
        const double shelfLeft = IndicatorFirstX - 12;
        const double shelfRight = IndicatorFirstX + IndicatorStep * (Indicators - 1) + IndicatorSize + 12;
        RoundedRect(cr, shelfLeft, IndicatorY + IndicatorSize - 8, shelfRight - shelfLeft, 18, 6);
        cairo_pattern_t* wood =
            VerticalGradient(IndicatorY + IndicatorSize - 8, IndicatorY + IndicatorSize + 10,
                             palette::SandDark, palette::BrassDark);
        cairo_set_source(cr, wood);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(wood);
        SetColor(cr, palette::Ink);
        cairo_stroke(cr);
        for (int i = 0; i < Indicators; ++i) {
            EmptyWell(cr, IndicatorFirstX + IndicatorStep * i, IndicatorY);
        }
    });
}

// The drop of ink that fills a well: teal ink with a bright glint, drawn over the empty well.
void WellFill(TArtContext& context) {
    ScreenPicture(context, Folder + "LoadingFill.png", IndicatorSize, IndicatorSize, [&](cairo_t* cr) {
        const double c = IndicatorSize / 2.0, r = IndicatorSize / 2.0 - 9;
        cairo_arc(cr, c, c, r, 0, 2 * Pi);
        cairo_pattern_t* ink = cairo_pattern_create_radial(c - 5, c - 6, 1, c, c, r);
        AddStop(ink, 0.0, palette::SeaGlass);
        AddStop(ink, 0.45, palette::TealLight);
        AddStop(ink, 1.0, palette::TealDark);
        cairo_set_source(cr, ink);
        cairo_fill(cr);
        cairo_pattern_destroy(ink);
        cairo_arc(cr, c - 6, c - 7, 4, 0, 2 * Pi);
        SetColor(cr, White, 0.75);
        cairo_fill(cr);
    });
}

} // namespace
} // namespace front_screens

void DrawFrontScreenArt(TArtContext& context) {
    using namespace front_screens;
    cairo_font_face_t* bold = LoadFace(context, "DejaVuSans-Bold.ttf", "the splash screens");
    StudioSplash(context, bold);
    PublisherSplash(context, bold);
    cairo_font_face_destroy(bold);
    LoadingBackdrop(context);
    WellFill(context);
}

} // namespace artgen
