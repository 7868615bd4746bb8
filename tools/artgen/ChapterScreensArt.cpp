// The pictures of the screens between the game's chapters: the eighth monument, small, for the
// congratulations (built, glowing in the sun, or its empty site with the outline still to
// build), and the quill in its inkpot that greets a new builder.

#include "ArtGenerator.h"
#include "ArtPalette.h"

#include <cmath>
#include <string>

namespace artgen {

namespace {

// The picture's size in pixels; the tier widths, the ground's curve points and the beacon sizes
// below are fixed numbers made for a 200 by 160 frame.
constexpr int SmallMonumentWidth = 200;
constexpr int SmallMonumentHeight = 160;
// With five tiers, tier 0 is 130 px wide and 20 px tall and tier 4 is 130 - 88 = 42 px wide and 20
// - 6 = 14 px tall, so the stack is 85 px high.
constexpr int SmallMonumentTiers = 5;

// The lighthouse-temple of the eighth monument in tiers narrowing upward, standing on y = base.
void EighthMonumentTiers(cairo_t* cr, double base, bool built) {
    // The horizontal centre, 100.
    const double cx = SmallMonumentWidth / 2.0;
    // Climbs upward: each tier stands on the top edge of the one below.
    double bottom = base;
    for (int tier = 0; tier < SmallMonumentTiers; ++tier) {
        const double w = 130 - tier * 22;
        const double h = 20 - tier * 1.5;
        // The same rectangle path is filled and then stroked (fill_preserve keeps it) when built,
        // or only stroked dashed when not.
        cairo_rectangle(cr, cx - w / 2, bottom - h, w, h);
        if (built) {
            cairo_pattern_t* stone =
                VerticalGradient(bottom - h, bottom, palette::SandLight, palette::SandDark);
            cairo_set_source(cr, stone);
            cairo_fill_preserve(cr);
            cairo_pattern_destroy(stone);
            SetColor(cr, palette::Ink, 0.9);
            cairo_set_line_width(cr, 1.3);
            cairo_stroke(cr);
        } else {
            const double dashes[] = {5, 4};
            // The dash pattern stays on the cairo context until it is cleared at the end of this
            // branch, so each dashed outline is set up and cleared here.
            cairo_set_dash(cr, dashes, 2, 0);
            SetColor(cr, palette::Parchment, 0.75);
            cairo_set_line_width(cr, 1.5);
            cairo_stroke(cr);
            cairo_set_dash(cr, nullptr, 0, 0);
        }
        // After the loop, bottom is the top of the highest tier: with base 138 that is 138 - 85 =
        // 53.
        bottom -= h;
    }
    // The beacon on top.
    if (built) {
        // The glow's centre is 12 px above the top tier. Its alpha falls to 0 at radius 34, where
        // the arc below ends, so the circle has no visible edge. It reaches up to y = 53 - 12 - 34
        // = 7, inside the frame.
        cairo_pattern_t* glow = cairo_pattern_create_radial(cx, bottom - 12, 2, cx, bottom - 12, 34);
        AddStop(glow, 0, White, 0.95);
        AddStop(glow, 0.3, palette::BrassLight, 0.7);
        AddStop(glow, 1, palette::BrassLight, 0.0);
        cairo_arc(cr, cx, bottom - 12, 34, 0, 2 * Pi);
        cairo_set_source(cr, glow);
        cairo_fill(cr);
        cairo_pattern_destroy(glow);
        // The beacon box, 16 by 18, stands on the top tier. Its stroke uses the 1.3 px line width
        // left by the tier loop.
        cairo_rectangle(cr, cx - 8, bottom - 18, 16, 18);
        SetColor(cr, palette::BrassDark);
        cairo_fill_preserve(cr);
        SetColor(cr, palette::Ink);
        cairo_stroke(cr);
    } else {
        // The empty site shows only a dashed beacon outline. Its stroke keeps the 1.5 px width set
        // in the tier loop.
        const double dashes[] = {5, 4};
        cairo_set_dash(cr, dashes, 2, 0);
        cairo_rectangle(cr, cx - 8, bottom - 18, 16, 18);
        SetColor(cr, palette::Parchment, 0.75);
        cairo_stroke(cr);
        cairo_set_dash(cr, nullptr, 0, 0);
    }
}

void EighthMonumentGround(cairo_t* cr, double base) {
    // A mound from x = 6 to x = 194. Its cubic top has both control points 8 px above base, so its
    // middle rises to base - 5.5, and the bottom tier overlaps it there.
    cairo_move_to(cr, 6, base + 2);
    cairo_curve_to(cr, 50, base - 8, 150, base - 8, SmallMonumentWidth - 6, base + 2);
    cairo_line_to(cr, SmallMonumentWidth - 14, SmallMonumentHeight - 4);
    cairo_line_to(cr, 14, SmallMonumentHeight - 4);
    cairo_close_path(cr);
    cairo_pattern_t* sand =
        VerticalGradient(base - 8, SmallMonumentHeight, palette::SandDark, palette::BrassDark);
    cairo_set_source(cr, sand);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(sand);
    SetColor(cr, palette::Ink, 0.8);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
}

void EighthMonumentPicture(TArtContext& context, bool built) {
    cairo_surface_t* surface = NewSurface(SmallMonumentWidth, SmallMonumentHeight);
    cairo_t* cr = cairo_create(surface);
    // base = 160 - 22 = 138, the line both the mound and the tiers are placed on.
    const double base = SmallMonumentHeight - 22;
    // The ground is drawn first so the tiers cover it.
    EighthMonumentGround(cr, base);
    EighthMonumentTiers(cr, base, built);
    cairo_destroy(cr);
    // The built and empty versions go to two files in the same folder.
    SavePng(context,
            std::string("gfx/ui/congratulations/") + (built ? "EighthMonumentSm" : "NoEighthMonumentSm") +
                ".png",
            surface);
}

void WelcomeQuillPicture(TArtContext& context) {
    // A 100 by 100 picture.
    const int size = 100;
    cairo_surface_t* surface = NewSurface(size, size);
    cairo_t* cr = cairo_create(surface);
    // The inkpot.
    RoundedRect(cr, 22, 58, 44, 34, 8);
    cairo_pattern_t* glass = VerticalGradient(58, 92, palette::TealLight, palette::Night);
    cairo_set_source(cr, glass);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(glass);
    SetColor(cr, palette::Ink);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    cairo_rectangle(cr, 34, 50, 20, 9);
    SetColor(cr, palette::BrassDark);
    cairo_fill_preserve(cr);
    SetColor(cr, palette::Ink);
    cairo_stroke(cr);
    // The quill standing in it, leaning right.
    cairo_save(cr);
    // The origin moves into the neck (its centre x is 34 + 10 = 44). A rotation of Pi / 7 turns
    // the quill clockwise on screen, so its tip, drawn straight up at y = -52, leans right.
    cairo_translate(cr, 44, 56);
    cairo_rotate(cr, Pi / 7);
    cairo_move_to(cr, 0, 0);
    // Two curves from the nib at (0, 0) to the tip at (2, -52) and back make the vane. One bulges
    // to x = -14 and the other to x = 12.
    cairo_curve_to(cr, -14, -20, -12, -40, 2, -52);
    cairo_curve_to(cr, 12, -38, 10, -18, 0, 0);
    // The gradient is given in the rotated coordinates, so it runs along the quill rather than
    // straight down the picture.
    cairo_pattern_t* vane = VerticalGradient(-52, 0, White, palette::Parchment);
    cairo_set_source(cr, vane);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(vane);
    SetColor(cr, palette::Ink, 0.8);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    // The shaft starts 4 px below the nib and ends 2 px short of the tip.
    cairo_move_to(cr, 0, 4);
    cairo_line_to(cr, 1.5, -50);
    SetColor(cr, palette::SandDark);
    cairo_stroke(cr);
    cairo_restore(cr);
    cairo_destroy(cr);
    SavePng(context, "gfx/ui/welcome/Quill.png", surface);
}

} // namespace

void DrawChapterScreensArt(TArtContext& context) {
    // Three files come out: the built monument, its empty site and the quill.
    EighthMonumentPicture(context, true);
    EighthMonumentPicture(context, false);
    WelcomeQuillPicture(context);
}

} // namespace artgen
