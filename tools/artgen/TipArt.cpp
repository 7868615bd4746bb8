// The tips: the note the tip dialog is drawn on (a parchment card in a teal and brass border,
// stretched by its 40-pixel edges, so its middle row and column repeat cleanly), its brass close
// stud and the coral arrows that point at what a tip explains.

#include "ArtGenerator.h"
#include "ArtPalette.h"

#include <cmath>
#include <string>

namespace artgen {

// Named rather than anonymous: the generator is compiled in unity batches, where the helpers of
// every family share one file.
namespace tipart {

constexpr int FrameWidth = 171;
constexpr int FrameHeight = 183;
constexpr double FrameRadius = 16.0;

void TipFrame(TArtContext& context) {
    cairo_surface_t* surface = NewSurface(FrameWidth, FrameHeight);
    cairo_t* cr = cairo_create(surface);
    const double x = 2, y = 2, w = FrameWidth - 6, h = FrameHeight - 6;
    // The shadow falls down and right, as everywhere on the coast.
    RoundedRect(cr, x + ShadowOffsetX * 2, y + ShadowOffsetY * 2, w, h, FrameRadius);
    SetColor(cr, palette::Ink, ShadowAlpha);
    cairo_fill(cr);
    RoundedRect(cr, x, y, w, h, FrameRadius);
    cairo_pattern_t* border = VerticalGradient(y, y + h, palette::TealLight, palette::TealDark);
    cairo_set_source(cr, border);
    cairo_fill(cr);
    cairo_pattern_destroy(border);
    // A brass line inside the teal, then the card.
    RoundedRect(cr, x + 5, y + 5, w - 10, h - 10, FrameRadius - 4);
    cairo_pattern_t* brass = BrassPattern(x, y, x + w, y + h);
    cairo_set_source(cr, brass);
    cairo_fill(cr);
    cairo_pattern_destroy(brass);
    RoundedRect(cr, x + 8, y + 8, w - 16, h - 16, FrameRadius - 6);
    cairo_pattern_t* card = VerticalGradient(y + 8, y + h - 8, palette::Parchment, palette::SandLight);
    cairo_set_source(cr, card);
    cairo_fill(cr);
    cairo_pattern_destroy(card);
    // A quill's mark in the upper left corner says "a tip".
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    SetColor(cr, palette::TealDark, 0.55);
    cairo_set_line_width(cr, 2.0);
    cairo_move_to(cr, 17, 33);
    cairo_curve_to(cr, 21, 25, 27, 19, 35, 15);
    cairo_stroke(cr);
    cairo_move_to(cr, 22, 25);
    cairo_line_to(cr, 27, 27);
    cairo_move_to(cr, 26, 21);
    cairo_line_to(cr, 31, 23);
    cairo_stroke(cr);
    cairo_destroy(cr);
    SavePng(context, "gfx/interface/TipFrame.png", surface);
}

// One arrow pointing down, its tip at (tipX, tipY).
void ArrowDown(cairo_t* cr, double tipX, double tipY, double length, double width) {
    const double head = width * 0.9;
    const double shaft = width * 0.38;
    cairo_move_to(cr, tipX, tipY);
    cairo_line_to(cr, tipX - width / 2, tipY - head);
    cairo_line_to(cr, tipX - shaft / 2, tipY - head);
    cairo_line_to(cr, tipX - shaft / 2, tipY - length);
    cairo_line_to(cr, tipX + shaft / 2, tipY - length);
    cairo_line_to(cr, tipX + shaft / 2, tipY - head);
    cairo_line_to(cr, tipX + width / 2, tipY - head);
    cairo_close_path(cr);
}

void PaintArrowPath(cairo_t* cr, double y0, double y1) {
    cairo_pattern_t* fill = VerticalGradient(y0, y1, Rgb(0xF2, 0x8A, 0x70), palette::Coral);
    cairo_set_source(cr, fill);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(fill);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, 2.0);
    SetColor(cr, palette::Ink, 0.85);
    cairo_stroke(cr);
}

// `turns` quarter turns clockwise of a down arrow whose tip touches (tipX, tipY).
void Arrow(cairo_t* cr, double tipX, double tipY, int turns, double length, double width) {
    cairo_save(cr);
    cairo_translate(cr, tipX, tipY);
    cairo_rotate(cr, turns * Pi / 2);
    ArrowDown(cr, 0, 0, length, width);
    cairo_restore(cr);
    PaintArrowPath(cr, tipY - length, tipY + length);
}

void TipArrow(TArtContext& context) {
    const int width = 36;
    const int height = 48;
    cairo_surface_t* surface = NewSurface(width, height);
    cairo_t* cr = cairo_create(surface);
    Arrow(cr, width / 2.0, height - 3.0, 0, height - 6.0, 30.0);
    cairo_destroy(cr);
    SavePng(context, "gfx/interface/TipArrow.png", surface);
}

// Two arrows pointing at each other over two neighbouring cells, the gap between them over the
// cells' common edge.
void TipArrowPair(TArtContext& context, bool row) {
    const int length = 150;
    const int across = 36;
    const int width = row ? length : across;
    const int height = row ? across : length;
    const double arrow = 34.0;
    const double gap = 40.0;
    cairo_surface_t* surface = NewSurface(width, height);
    cairo_t* cr = cairo_create(surface);
    const double cx = width / 2.0;
    const double cy = height / 2.0;
    if (row) {
        Arrow(cr, cx - gap, cy, 3, arrow, 28.0);
        Arrow(cr, cx + gap, cy, 1, arrow, 28.0);
    } else {
        Arrow(cr, cx, cy - gap, 0, arrow, 28.0);
        Arrow(cr, cx, cy + gap, 2, arrow, 28.0);
    }
    cairo_destroy(cr);
    SavePng(context, row ? "gfx/interface/TipArrowsRow.png" : "gfx/interface/TipArrowsColumn.png", surface);
}

// The close button in the card's corner: a round brass stud with an ink cross, in the four
// states of every button (the hover lighter, the pressed sunk and shaded, the disabled grey).
enum class TCloseState { Normal, Hover, Pressed, Disabled };

void TipClose(TArtContext& context, TCloseState state, const char* name) {
    constexpr int Side = 32;
    SavePicture(context, std::string("gfx/interface/") + name + ".png", Side, Side, [state](cairo_t* cr) {
        const double c = Side / 2.0;
        const double r = 12.0;
        const bool pressed = state == TCloseState::Pressed;
        const double sink = pressed ? 1.0 : 0.0;
        if (!pressed) {
            cairo_arc(cr, c + ShadowOffsetX, c + ShadowOffsetY, r, 0, 2 * Pi);
            SetColor(cr, palette::Ink, ShadowAlpha);
            cairo_fill(cr);
        }
        cairo_arc(cr, c + sink, c + sink, r, 0, 2 * Pi);
        if (state == TCloseState::Disabled) {
            SetColor(cr, Rgb(0xB4, 0xAE, 0xA2));
            cairo_fill_preserve(cr);
        } else {
            cairo_pattern_t* brass = BrassPattern(c - r, c - r, c + r, c + r);
            cairo_set_source(cr, brass);
            cairo_fill_preserve(cr);
            cairo_pattern_destroy(brass);
        }
        SetColor(cr, palette::Ink, 0.85);
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
        if (state == TCloseState::Hover) {
            cairo_arc(cr, c, c, r - 1.0, 0, 2 * Pi);
            SetColor(cr, White, 0.25);
            cairo_fill(cr);
        }
        if (pressed) {
            cairo_arc(cr, c + sink, c + sink, r - 1.0, Pi, 1.5 * Pi);
            SetColor(cr, palette::Ink, 0.35);
            cairo_set_line_width(cr, 2.0);
            cairo_stroke(cr);
        }
        const double arm = 5.0;
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_width(cr, 3.0);
        cairo_move_to(cr, c + sink - arm, c + sink - arm);
        cairo_line_to(cr, c + sink + arm, c + sink + arm);
        cairo_move_to(cr, c + sink + arm, c + sink - arm);
        cairo_line_to(cr, c + sink - arm, c + sink + arm);
        SetColor(cr, state == TCloseState::Disabled ? Rgb(0x7A, 0x74, 0x6A) : palette::Ink, 0.9);
        cairo_stroke(cr);
    });
}

} // namespace tipart

void DrawTipArt(TArtContext& context) {
    tipart::TipFrame(context);
    tipart::TipArrow(context);
    tipart::TipArrowPair(context, true);
    tipart::TipArrowPair(context, false);
    tipart::TipClose(context, tipart::TCloseState::Normal, "TipCloseNormal");
    tipart::TipClose(context, tipart::TCloseState::Hover, "TipCloseHover");
    tipart::TipClose(context, tipart::TCloseState::Pressed, "TipClosePressed");
    tipart::TipClose(context, tipart::TCloseState::Disabled, "TipCloseDisabled");
}

} // namespace artgen
