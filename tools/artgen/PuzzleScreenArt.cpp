// The puzzle screen of a secret level: a night-blue panel in a brass rim for the moves and the
// buttons, its teal buttons in four states, the parchment notice plate with a night ribbon, the
// secret box (a small sea chest bound in brass with a compass rose on its lid), the brass border
// that outlines the puzzle's cells, and the "SCLGo" countdown strip. Lit from the upper left.

#include "ArtGenerator.h"
#include "ArtPalette.h"

#include <cmath>
#include <string>

namespace artgen {

namespace {

const std::string Folder = "gfx/ui/puzzlescreen/";
constexpr int PanelWidth = 200;
constexpr int PanelHeight = 384;
constexpr int ButtonSize = 48;
constexpr int NoticeSize = 120;
constexpr int BoxSize = 48;
// The border reaches 6 px past a 48 px cell on each side.
constexpr int BorderSize = 60;
constexpr int GoWidth = 240;
constexpr int GoHeight = 120;
constexpr int GoFrames = 4;

void Shadowed(cairo_t* cr, double x, double y, double w, double h, double r) {
    RoundedRect(cr, x + ShadowOffsetX * 2, y + ShadowOffsetY * 2, w, h, r);
    cairo_set_source_rgba(cr, 0, 0, 0, ShadowAlpha);
    cairo_fill(cr);
}

// A plate of `top` to `bottom` in a brass rim `rim` pixels wide.
void BrassPlate(cairo_t* cr, double x, double y, double w, double h, double r, double rim, const TColor& top,
                const TColor& bottom) {
    Shadowed(cr, x, y, w, h, r);
    RoundedRect(cr, x, y, w, h, r);
    cairo_pattern_t* brass = BrassPattern(x, y, x + w, y + h);
    cairo_set_source(cr, brass);
    cairo_fill(cr);
    cairo_pattern_destroy(brass);
    RoundedRect(cr, x + rim, y + rim, w - 2 * rim, h - 2 * rim, std::max(1.0, r - rim));
    cairo_pattern_t* fill = VerticalGradient(y + rim, y + h - rim, top, bottom);
    cairo_set_source(cr, fill);
    cairo_fill(cr);
    cairo_pattern_destroy(fill);
}

void Panel(cairo_t* cr) {
    BrassPlate(cr, 2, 2, PanelWidth - 6, PanelHeight - 6, 18, 5, Mix(palette::Night, palette::TealDark, 0.4),
               palette::Night);
    // Two engraved lines set the moves apart from the buttons.
    for (const double y : {150.0, 270.0}) {
        cairo_move_to(cr, 24, y);
        cairo_line_to(cr, PanelWidth - 28, y);
        SetColor(cr, palette::BrassDark, 0.8);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
    }
    // The moves counter sits in a sunken round well.
    cairo_arc(cr, PanelWidth / 2.0, 88, 38, 0, 2 * Pi);
    SetColor(cr, palette::Night, 0.9);
    cairo_fill_preserve(cr);
    SetColor(cr, palette::BrassLight, 0.9);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
}

void Button(cairo_t* cr, const TColor& top, const TColor& bottom, double shift) {
    BrassPlate(cr, 2 + shift, 2 + shift, ButtonSize - 6, ButtonSize - 6, 10, 3, top, bottom);
    // A gleam along the upper edge.
    RoundedRect(cr, 8 + shift, 6 + shift, ButtonSize - 18, 8, 4);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.18);
    cairo_fill(cr);
}

void Notice(cairo_t* cr) {
    BrassPlate(cr, 2, 2, NoticeSize - 6, NoticeSize - 6, 14, 5, palette::Parchment,
               Mix(palette::Parchment, palette::SandLight, 0.7));
    cairo_rectangle(cr, 7, 8, NoticeSize - 16, 26);
    SetColor(cr, palette::Night);
    cairo_fill(cr);
}

// A small sea chest: a night-blue body, a brass band and lock, and a compass rose on the lid.
void SecretBox(cairo_t* cr) {
    BrassPlate(cr, 5, 8, BoxSize - 12, BoxSize - 14, 6, 3, Mix(palette::TealDark, palette::Night, 0.3),
               palette::Night);
    cairo_rectangle(cr, 5, 20, BoxSize - 12, 4);
    cairo_pattern_t* brass = BrassPattern(0, 20, BoxSize, 24);
    cairo_set_source(cr, brass);
    cairo_fill(cr);
    cairo_pattern_destroy(brass);
    const double cx = BoxSize / 2.0 - 1;
    const double cy = 33;
    for (int i = 0; i < 4; ++i) {
        const double a = i * Pi / 2;
        cairo_move_to(cr, cx + 9 * std::cos(a), cy + 9 * std::sin(a));
        cairo_line_to(cr, cx + 2.5 * std::cos(a + Pi / 2), cy + 2.5 * std::sin(a + Pi / 2));
        cairo_line_to(cr, cx + 2.5 * std::cos(a - Pi / 2), cy + 2.5 * std::sin(a - Pi / 2));
        cairo_close_path(cr);
    }
    SetColor(cr, palette::BrassLight);
    cairo_fill(cr);
    cairo_arc(cr, cx, cy, 1.8, 0, 2 * Pi);
    SetColor(cr, palette::Coral);
    cairo_fill(cr);
}

// A brass frame around one cell; shared edges are cut off by the game.
void Border(cairo_t* cr) {
    RoundedRect(cr, 1.5, 1.5, BorderSize - 3, BorderSize - 3, 7);
    RoundedRect(cr, 7, 7, BorderSize - 14, BorderSize - 14, 3);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_pattern_t* brass = BrassPattern(0, 0, BorderSize, BorderSize);
    cairo_set_source(cr, brass);
    cairo_fill(cr);
    cairo_pattern_destroy(brass);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_rectangle(cr, 6, 6, BorderSize - 12, BorderSize - 12);
    SetColor(cr, palette::Night, 0.35);
    cairo_fill(cr);
}

// One frame of the countdown: a brass number (3, 2, 1) or the word "Go!" on a night ribbon.
void GoFrame(cairo_t* cr, cairo_font_face_t* face, int frame) {
    RoundedRect(cr, 10, 24, GoWidth - 20, GoHeight - 48, 20);
    SetColor(cr, palette::Night, 0.85);
    cairo_fill(cr);
    const char* const texts[GoFrames] = {"3", "2", "1", "Go!"};
    cairo_pattern_t* brass = BrassPattern(0, 30, 0, GoHeight - 30);
    DrawOutlinedText(cr, face, texts[frame], 56, GoWidth / 2.0, GoHeight / 2.0, brass);
    cairo_pattern_destroy(brass);
}

} // namespace

void DrawPuzzleScreenArt(TArtContext& context) {
    SavePicture(context, Folder + "Panel.png", PanelWidth, PanelHeight, Panel);
    const TColor teal = palette::TealLight;
    const TColor dark = palette::TealDark;
    SavePicture(context, Folder + "ButtonNormal.png", ButtonSize, ButtonSize,
                [&](cairo_t* cr) { Button(cr, teal, dark, 0); });
    SavePicture(context, Folder + "ButtonHover.png", ButtonSize, ButtonSize,
                [&](cairo_t* cr) { Button(cr, Mix(teal, White, 0.25), teal, 0); });
    SavePicture(context, Folder + "ButtonPressed.png", ButtonSize, ButtonSize,
                [&](cairo_t* cr) { Button(cr, dark, teal, 1); });
    SavePicture(context, Folder + "ButtonDisabled.png", ButtonSize, ButtonSize, [&](cairo_t* cr) {
        Button(cr, Mix(teal, palette::SandDark, 0.7), Mix(dark, palette::Ink, 0.5), 0);
    });
    SavePicture(context, Folder + "Notice.png", NoticeSize, NoticeSize, Notice);
    SavePicture(context, "gfx/elements/SecretBox.png", BoxSize, BoxSize, SecretBox);
    SavePicture(context, "gfx/stuff/Border.png", BorderSize, BorderSize, Border);
    cairo_font_face_t* bold = LoadFace(context, "DejaVuSans-Bold.ttf", "the puzzle countdown");
    for (int frame = 0; frame < GoFrames; ++frame) {
        SavePicture(context, Folder + "SCLGo" + std::to_string(frame + 1) + ".png", GoWidth, GoHeight,
                    [&](cairo_t* cr) { GoFrame(cr, bold, frame); });
    }
}

} // namespace artgen
