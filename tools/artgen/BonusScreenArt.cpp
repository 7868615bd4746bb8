// The bonus screen's own pictures: the sandstone tablet of twelve sunken cells beside the niche of
// the chosen bonus, the glow of a lit cell, the brass ring that turns around the chosen bonus, the
// fall of light of a bonus arriving, the carved eye over the niche that blinks, and the dark glass
// panel of a bonus's tip. The bonuses themselves are the specials' (SpecialArt.cpp).

#include "ArtGenerator.h"
#include "ArtPalette.h"

#include <cmath>
#include <string>

namespace artgen {

namespace {

const std::string BonusFolder = "gfx/ui/bonusscreen/";

// The tablet's cells (centres), as the screen places the bonuses: three columns, four rows.
constexpr double CellXs[] = {334, 400, 466};
constexpr double CellYs[] = {157, 225, 291, 359};
constexpr double CellSide = 60;
constexpr double NicheX = 575;
constexpr double NicheY = 222;
constexpr double EyeX = 575;
constexpr double EyeY = 176;

constexpr int ActiveCellFrames = 8;
constexpr int ActiveCellSize = 64;
constexpr int BorderFrames = 12;
constexpr int BorderSize = 68;
constexpr int MiracleFrames = 12;
constexpr int MiracleSize = 64;
constexpr int EyeFrames = 8;
constexpr int EyeWidth = 44;
constexpr int EyeHeight = 28;

template <typename TDraw>
void Picture(TArtContext& context, const std::string& name, int width, int height, TDraw draw) {
    SavePicture(context, name, width, height, draw);
}

// Frames side by side, each `size` wide, drawn by `draw(cr, t)` with t from 0 to 1.
template <typename TDraw>
void Strip(TArtContext& context, const std::string& name, int frames, int width, int height, TDraw draw) {
    Picture(context, name + "." + std::to_string(frames) + ".png", width * frames, height, [&](cairo_t* cr) {
        for (int f = 0; f < frames; ++f) {
            cairo_save(cr);
            cairo_translate(cr, f * width, 0);
            cairo_rectangle(cr, 0, 0, width, height);
            cairo_clip(cr);
            draw(cr, frames > 1 ? f / static_cast<double>(frames - 1) : 0.0, f);
            cairo_restore(cr);
        }
    });
}

void SandstoneFace(cairo_t* cr, double x, double y, double w, double h, double radius) {
    RoundedRect(cr, x + ShadowOffsetX * 3, y + ShadowOffsetY * 3, w, h, radius);
    SetColor(cr, palette::Ink, ShadowAlpha);
    cairo_fill(cr);
    cairo_pattern_t* stone = VerticalGradient(y, y + h, palette::SandLight, palette::SandDark);
    RoundedRect(cr, x, y, w, h, radius);
    cairo_set_source(cr, stone);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(stone);
    cairo_set_line_width(cr, 2);
    SetColor(cr, palette::Ink, 0.8);
    cairo_stroke(cr);
    // A brass inlay a little inside the edge.
    cairo_pattern_t* brass = BrassPattern(x, y, x, y + h);
    RoundedRect(cr, x + 7, y + 7, w - 14, h - 14, radius - 4);
    cairo_set_source(cr, brass);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    cairo_pattern_destroy(brass);
}

// A sunken cell: dark at the top where the lip shades it, lighter at the bottom, and a light
// edge at the lower right where the light from the upper left falls on the far wall.
void SunkenCell(cairo_t* cr, double cx, double cy, double side) {
    const double x = cx - side / 2;
    const double y = cy - side / 2;
    cairo_pattern_t* hollow = VerticalGradient(y, y + side, Mix(palette::SandDark, palette::Ink, 0.55),
                                               Mix(palette::SandDark, palette::Ink, 0.2));
    RoundedRect(cr, x, y, side, side, 8);
    cairo_set_source(cr, hollow);
    cairo_fill(cr);
    cairo_pattern_destroy(hollow);
    cairo_set_line_width(cr, 2);
    cairo_move_to(cr, x + 4, y + side);
    cairo_line_to(cr, x + side, y + side);
    cairo_line_to(cr, x + side, y + 4);
    SetColor(cr, palette::SandLight, 0.9);
    cairo_stroke(cr);
    cairo_move_to(cr, x, y + side - 4);
    cairo_line_to(cr, x, y);
    cairo_line_to(cr, x + side - 4, y);
    SetColor(cr, palette::Ink, 0.7);
    cairo_stroke(cr);
}

// The tablet, the niche under its arch, the plates of the title and the hint, all on a clear
// ground so that the sky and the land show around them.
void Background(TArtContext& context) {
    Picture(context, BonusFolder + "Background.png", 800, 600, [](cairo_t* cr) {
        // The title's plate.
        SandstoneFace(cr, 196, 38, 408, 52, 16);
        // The tablet.
        SandstoneFace(cr, 282, 106, 236, 306, 18);
        for (double cy : CellYs) {
            for (double cx : CellXs) {
                SunkenCell(cr, cx, cy, CellSide);
            }
        }
        // The niche: an arch of stone around a deep teal hollow where the chosen bonus stands.
        const double left = NicheX - 58;
        const double right = NicheX + 58;
        const double top = NicheY - 70;
        const double bottom = NicheY + 78;
        cairo_new_path(cr);
        cairo_move_to(cr, left, bottom);
        cairo_line_to(cr, left, top + 58);
        cairo_arc(cr, NicheX, top + 58, 58, Pi, 2 * Pi);
        cairo_line_to(cr, right, bottom);
        cairo_close_path(cr);
        cairo_pattern_t* stone = VerticalGradient(top, bottom, palette::SandLight, palette::SandDark);
        cairo_set_source(cr, stone);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(stone);
        SetColor(cr, palette::Ink, 0.8);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        cairo_new_path(cr);
        cairo_move_to(cr, left + 12, bottom - 14);
        cairo_line_to(cr, left + 12, top + 58);
        cairo_arc(cr, NicheX, top + 58, 46, Pi, 2 * Pi);
        cairo_line_to(cr, right - 12, bottom - 14);
        cairo_close_path(cr);
        cairo_pattern_t* hollow = cairo_pattern_create_radial(NicheX - 8, NicheY - 8, 4, NicheX, NicheY, 70);
        AddStop(hollow, 0, palette::TealLight);
        AddStop(hollow, 1, Mix(palette::TealDark, palette::Night, 0.6));
        cairo_set_source(cr, hollow);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(hollow);
        cairo_pattern_t* brass = BrassPattern(0, top, 0, bottom);
        cairo_set_source(cr, brass);
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
        cairo_pattern_destroy(brass);
        // The eye's carved boss at the head of the hollow.
        cairo_save(cr);
        cairo_translate(cr, EyeX, EyeY);
        cairo_scale(cr, 1.0, 0.62);
        cairo_arc(cr, 0, 0, 27, 0, 2 * Pi);
        cairo_restore(cr);
        cairo_pattern_t* boss = VerticalGradient(EyeY - 17, EyeY + 17, palette::SandLight, palette::SandDark);
        cairo_set_source(cr, boss);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(boss);
        SetColor(cr, palette::Ink, 0.7);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
        // A plinth under the niche.
        SandstoneFace(cr, left - 8, bottom - 4, 132, 20, 6);
        // The hint's plate, dark so that white letters read on it.
        RoundedRect(cr, 150, 420, 500, 36, 12);
        SetColor(cr, palette::Night, 0.72);
        cairo_fill(cr);
    });
}

// The lit cell: a warm light fills the hollow from the middle out, then stays.
void ActiveCell(TArtContext& context) {
    Strip(context, "gfx/stuff/BonusActiveCell", ActiveCellFrames, ActiveCellSize, ActiveCellSize,
          [](cairo_t* cr, double t, int) {
              const double c = ActiveCellSize / 2.0;
              cairo_pattern_t* glow = cairo_pattern_create_radial(c, c, 2, c, c, 8 + 24 * t);
              AddStop(glow, 0, palette::BrassLight, 0.9);
              AddStop(glow, 0.6, palette::SeaGlass, 0.55 * t + 0.2);
              AddStop(glow, 1, palette::SeaGlass, 0);
              RoundedRect(cr, 2, 2, ActiveCellSize - 4, ActiveCellSize - 4, 9);
              cairo_set_source(cr, glow);
              cairo_fill(cr);
              cairo_pattern_destroy(glow);
          });
}

// The ring of the chosen bonus: a brass square with a gleam that runs once round it per loop.
void ActiveBorder(TArtContext& context) {
    Strip(context, "gfx/stuff/BonusActiveBorder", BorderFrames, BorderSize, BorderSize,
          [](cairo_t* cr, double, int f) {
              const double c = BorderSize / 2.0;
              cairo_pattern_t* brass = BrassPattern(0, 2, 0, BorderSize - 2);
              RoundedRect(cr, 3, 3, BorderSize - 6, BorderSize - 6, 11);
              cairo_set_source(cr, brass);
              cairo_set_line_width(cr, 4);
              cairo_stroke(cr);
              cairo_pattern_destroy(brass);
              const double angle = 2 * Pi * f / BorderFrames - Pi / 2;
              const double gx = c + (c - 5) * std::cos(angle);
              const double gy = c + (c - 5) * std::sin(angle);
              cairo_pattern_t* gleam = cairo_pattern_create_radial(gx, gy, 0, gx, gy, 9);
              AddStop(gleam, 0, White, 0.95);
              AddStop(gleam, 1, palette::BrassLight, 0);
              cairo_arc(cr, gx, gy, 9, 0, 2 * Pi);
              cairo_set_source(cr, gleam);
              cairo_fill(cr);
              cairo_pattern_destroy(gleam);
          });
}

// The light of an arrival: an eight-rayed star that opens and turns, with a ring going out.
void Miracle(TArtContext& context) {
    Strip(context, "gfx/stuff/Miracle", MiracleFrames, MiracleSize, MiracleSize,
          [](cairo_t* cr, double t, int) {
              const double c = MiracleSize / 2.0;
              const double open = std::sin(t * Pi);
              cairo_save(cr);
              cairo_translate(cr, c, c);
              cairo_rotate(cr, t * Pi / 4);
              for (int ray = 0; ray < 8; ++ray) {
                  const double length = (ray % 2 ? 14 : 28) * (0.4 + 0.6 * open);
                  cairo_save(cr);
                  cairo_rotate(cr, ray * Pi / 4);
                  cairo_move_to(cr, -3, 0);
                  cairo_line_to(cr, 0, -length);
                  cairo_line_to(cr, 3, 0);
                  cairo_close_path(cr);
                  SetColor(cr, palette::BrassLight, 0.9);
                  cairo_fill(cr);
                  cairo_restore(cr);
              }
              cairo_restore(cr);
              cairo_pattern_t* core = cairo_pattern_create_radial(c, c, 0, c, c, 14);
              AddStop(core, 0, White, 1);
              AddStop(core, 1, palette::BrassLight, 0);
              cairo_arc(cr, c, c, 14, 0, 2 * Pi);
              cairo_set_source(cr, core);
              cairo_fill(cr);
              cairo_pattern_destroy(core);
              cairo_arc(cr, c, c, 8 + 22 * t, 0, 2 * Pi);
              SetColor(cr, palette::SeaGlass, 0.8 * (1 - t));
              cairo_set_line_width(cr, 2.5);
              cairo_stroke(cr);
          });
}

// The carved eye over the niche: it closes and opens once. Pale, so that the sky's light tints it.
void Eye(TArtContext& context) {
    Strip(context, BonusFolder + "Eye", EyeFrames, EyeWidth, EyeHeight, [](cairo_t* cr, double, int f) {
        const double cx = EyeWidth / 2.0;
        const double cy = EyeHeight / 2.0;
        // Open at both ends of the strip, shut in its middle.
        const double open = std::abs(std::cos(f * Pi / (EyeFrames - 1)));
        const double lid = 2 + 9 * open;
        cairo_move_to(cr, 3, cy);
        cairo_curve_to(cr, cx - 10, cy - lid * 1.3, cx + 10, cy - lid * 1.3, EyeWidth - 3, cy);
        cairo_curve_to(cr, cx + 10, cy + lid * 1.3, cx - 10, cy + lid * 1.3, 3, cy);
        cairo_close_path(cr);
        SetColor(cr, palette::Parchment);
        cairo_fill_preserve(cr);
        cairo_save(cr);
        cairo_clip_preserve(cr);
        cairo_arc(cr, cx, cy, 7, 0, 2 * Pi);
        SetColor(cr, palette::TealDark);
        cairo_fill(cr);
        cairo_arc(cr, cx, cy, 3, 0, 2 * Pi);
        SetColor(cr, palette::Ink);
        cairo_fill(cr);
        cairo_arc(cr, cx - 2, cy - 3, 1.5, 0, 2 * Pi);
        SetColor(cr, White);
        cairo_fill(cr);
        cairo_restore(cr);
        SetColor(cr, palette::Ink, 0.9);
        cairo_set_line_width(cr, 1.6);
        cairo_stroke(cr);
    });
}

// The tip's panel: dark glass in a thin brass rim, stretched by its 16-pixel border.
void TipPanel(TArtContext& context) {
    Picture(context, BonusFolder + "TipPanel.png", 48, 48, [](cairo_t* cr) {
        cairo_pattern_t* brass = BrassPattern(0, 1, 0, 47);
        RoundedRect(cr, 1, 1, 46, 46, 10);
        cairo_set_source(cr, brass);
        cairo_fill(cr);
        cairo_pattern_destroy(brass);
        RoundedRect(cr, 4, 4, 40, 40, 8);
        const TColor glass = Mix(palette::TealDark, palette::Night, 0.7);
        SetColor(cr, glass, 0.96);
        cairo_fill(cr);
        RoundedRect(cr, 1, 1, 46, 46, 10);
        SetColor(cr, palette::Ink, 0.9);
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
    });
}

} // namespace

void DrawBonusScreenArt(TArtContext& context) {
    Background(context);
    ActiveCell(context);
    ActiveBorder(context);
    Miracle(context);
    Eye(context);
    TipPanel(context);
}

} // namespace artgen
