// The play screen around the board (the coast behind it is each level's own, in SkyArt): the
// carved side panel, the brass frame of the board, the plates under the score and brick
// counters, the round buttons of the panel, the banners of its short announcements and the gull
// and sail that cross the sky.

#include "ArtGenerator.h"
#include "ArtPalette.h"

#include <cmath>
#include <string>

namespace artgen {

namespace {

// Destroys the drawing context before handing the surface to SavePng, so no picture may touch its
// cr after this call. The name gains the folder and extension: "SidePanel" is written as
// gfx/gamescreen/SidePanel.png.
void Save(TArtContext& context, const std::string& name, cairo_surface_t* surface, cairo_t* cr) {
    cairo_destroy(cr);
    SavePng(context, "gfx/gamescreen/" + name + ".png", surface);
}

// A soft shadow under the light from the upper left: a few widening passes of the shape.
void SoftShadow(cairo_t* cr, double x, double y, double w, double h, double r, double alpha) {
    // Each pass grows the shape by 1.5 px on every side and paints a fainter layer. For alpha 0.5
    // the layers are about 0.33, 0.2, 0.14 and 0.11. Where they overlap they add up, so the shadow
    // is darkest at its core and fades outward. It is offset by twice the shared shadow offset.
    for (int pass = 0; pass < 4; ++pass) {
        const double grow = pass * 1.5;
        RoundedRect(cr, x + ShadowOffsetX * 2 - grow, y + ShadowOffsetY * 2 - grow, w + 2 * grow,
                    h + 2 * grow, r + grow);
        SetColor(cr, palette::Ink, alpha / (pass + 1.5));
        cairo_fill(cr);
    }
}

// Text with an ink outline and a gradient fill, centred on (cx, cy).
void OutlinedText(cairo_t* cr, cairo_font_face_t* face, const std::string& text, double size, double cx,
                  double cy, const TColor& top, const TColor& bottom) {
    // The gradient spans one text size centred on cy, top colour above and bottom colour below.
    // The outline is a seventh of the size, about 4.3 px for the 30 px banner text.
    cairo_pattern_t* fill = VerticalGradient(cy - size / 2, cy + size / 2, top, bottom);
    DrawOutlinedText(cr, face, text, size, cx, cy, fill, size / 7);
    cairo_pattern_destroy(fill);
}

// Sandstone blocks: a warm gradient, courses of mortar and a little grain.
void Stonework(cairo_t* cr, double x, double y, double w, double h, unsigned seed) {
    cairo_pattern_t* stone = VerticalGradient(y, y + h, palette::SandLight, palette::SandDark);
    cairo_rectangle(cr, x, y, w, h);
    cairo_set_source(cr, stone);
    cairo_fill(cr);
    cairo_pattern_destroy(stone);
    // Courses are 46 px high. Joints fall every 76 px, and every second course is shifted by 38,
    // half a block, so the joints stagger from row to row.
    const double course = 46;
    for (int row = 0; y + row * course < y + h; ++row) {
        const double top = y + row * course;
        cairo_move_to(cr, x, top + 0.5);
        cairo_line_to(cr, x + w, top + 0.5);
        const double shift = (row % 2) ? 38 : 0;
        for (double joint = x + shift; joint < x + w; joint += 76) {
            cairo_move_to(cr, joint + 0.5, top);
            // std::min stops the joints of the last, partial course at the bottom edge of the
            // area.
            cairo_line_to(cr, joint + 0.5, std::min(top + course, y + h));
        }
    }
    // All mortar lines are gathered in one path and stroked at once, so they share this width and
    // colour.
    cairo_set_line_width(cr, 1.0);
    SetColor(cr, palette::BrassDark, 0.45);
    cairo_stroke(cr);
    // The fixed seed drives a linear congruential generator, so each run places the grain in the
    // same spots. Each grain takes two steps of the generator, one for x and one for y.
    unsigned state = seed;
    // There is one grain per 60 square pixels. The side panel's 216 by 350 stone gets 75600 / 60 =
    // 1260 grains.
    for (int i = 0; i < static_cast<int>(w * h / 60); ++i) {
        state = state * 1103515245u + 12345u;
        const double gx = x + (state >> 8) % static_cast<unsigned>(w);
        state = state * 1103515245u + 12345u;
        const double gy = y + (state >> 8) % static_cast<unsigned>(h);
        cairo_rectangle(cr, gx, gy, 1, 1);
    }
    // All grain squares are filled in one pass at a faint 8% ink.
    SetColor(cr, palette::Ink, 0.08);
    cairo_fill(cr);
}

// A recess cut into the stone: dark inside, shaded along its upper and left edges.
void Recess(cairo_t* cr, double x, double y, double w, double h, double r, double alpha) {
    // The recess is built in three layers: a translucent night fill, then a dark 2 px line just
    // inside the edge, then a thin white line half a pixel outside it.
    RoundedRect(cr, x, y, w, h, r);
    SetColor(cr, palette::Night, alpha);
    cairo_fill(cr);
    RoundedRect(cr, x + 1, y + 1, w - 2, h - 2, r);
    cairo_set_line_width(cr, 2.0);
    SetColor(cr, palette::Ink, 0.5);
    cairo_stroke(cr);
    RoundedRect(cr, x - 0.5, y - 0.5, w + 1, h + 1, r + 0.5);
    cairo_set_line_width(cr, 1.0);
    SetColor(cr, White, 0.35);
    cairo_stroke(cr);
}

// The panel picture is 226 by 350, but the stone covers only the left 216 px. The brass strip
// stands at the stone's right edge, and the last 10 px are left for the shadow.
void SidePanel(TArtContext& context) {
    const int width = 226;
    const int height = 350;
    cairo_surface_t* surface = NewSurface(width, height);
    cairo_t* cr = cairo_create(surface);
    // The shadow and clip rectangle start at -20, so their rounded top and left corners lie off
    // the picture. It spans -20 to 216 across and -20 to 340 down, so only the lower right corner
    // shows rounded.
    SoftShadow(cr, -20, -20, width - 10 + 20, height + 10, 16, 0.5);
    // The save and restore keep the clip to the stonework. The brass edge and recesses drawn
    // afterwards are not cut by it.
    cairo_save(cr);
    RoundedRect(cr, -20, -20, width - 10 + 20, height + 10, 16);
    cairo_clip(cr);
    Stonework(cr, 0, 0, width - 10, height, 17);
    cairo_restore(cr);
    // The brass edge towards the board.
    cairo_pattern_t* brass = BrassPattern(width - 16, 0, width - 6, 0);
    // The 7 px strip runs from x = 209 to 216 along the stone's right edge and stops 16 px short
    // of the bottom. The brass pattern runs horizontally across it.
    cairo_rectangle(cr, width - 17, 0, 7, height - 16);
    cairo_set_source(cr, brass);
    cairo_fill(cr);
    cairo_pattern_destroy(brass);
    // The hollows the gauges stand in: the marbles beside the brick gauge, and the shuffle gauge.
    Recess(cr, 10, 48, 78, 178, 10, 0.55);
    // This recess is the wide one, 100 by 54, just below the tall one.
    Recess(cr, 12, 228, 100, 54, 10, 0.55);
    Save(context, "SidePanel", surface, cr);
}

// The 120 px square holds the whole frame: shadow, a dark bed, a brass rim and its bevel lines.
void FieldFrame(TArtContext& context) {
    const int size = 120;
    cairo_surface_t* surface = NewSurface(size, size);
    cairo_t* cr = cairo_create(surface);
    SoftShadow(cr, 2, 2, size - 8, size - 8, 14, 0.6);
    // The board's bed: a dark translucent well the cells sit in.
    RoundedRect(cr, 14, 14, size - 30, size - 30, 6);
    SetColor(cr, palette::Night, 0.72);
    cairo_fill(cr);
    // The brass rim with a bevel under the light.
    RoundedRect(cr, 3, 3, size - 8, size - 8, 14);
    RoundedRect(cr, 13, 13, size - 28, size - 28, 6);
    // With the even-odd rule the two nested rectangles fill only the band between them. The bed
    // drawn before shows through the hole, since the hole (13 to 107) covers the bed (14 to 106).
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_pattern_t* brass = BrassPattern(0, 0, size, size);
    cairo_set_source(cr, brass);
    cairo_fill(cr);
    cairo_pattern_destroy(brass);
    // The winding rule comes back so the strokes and any later fills are not affected.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    // The outer and inner ink lines sit on half pixels so their edges line up with the rim. The
    // white line at 490 lies just inside the outer edge as the bevel's highlight.
    RoundedRect(cr, 3.5, 3.5, size - 9, size - 9, 14);
    cairo_set_line_width(cr, 1.2);
    SetColor(cr, palette::Ink, 0.9);
    cairo_stroke(cr);
    RoundedRect(cr, 12.5, 12.5, size - 27, size - 27, 6);
    SetColor(cr, palette::Ink, 0.8);
    cairo_stroke(cr);
    RoundedRect(cr, 5, 5, size - 12, size - 12, 12);
    SetColor(cr, White, 0.4);
    cairo_stroke(cr);
    Save(context, "FieldFrame", surface, cr);
}

// Exactly the size of the counters it stands under.
void ValuePlate(TArtContext& context) {
    // The plate is a brass plate with a dark inset 5 px in from each side.
    const int width = 116;
    const int height = 36;
    cairo_surface_t* surface = NewSurface(width, height);
    cairo_t* cr = cairo_create(surface);
    SoftShadow(cr, 1, 1, width - 6, height - 6, 9, 0.4);
    cairo_pattern_t* brass = BrassPattern(0, 0, 0, height);
    RoundedRect(cr, 1, 1, width - 5, height - 5, 9);
    cairo_set_source(cr, brass);
    cairo_fill(cr);
    cairo_pattern_destroy(brass);
    RoundedRect(cr, 5, 5, width - 13, height - 13, 6);
    // The inset darkens from a deep blue at the top to the night colour at the bottom.
    cairo_pattern_t* inset = VerticalGradient(5, height - 8, {0.08, 0.12, 0.19}, palette::Night);
    cairo_set_source(cr, inset);
    cairo_fill(cr);
    cairo_pattern_destroy(inset);
    RoundedRect(cr, 1.5, 1.5, width - 6, height - 6, 9);
    cairo_set_line_width(cr, 1.0);
    SetColor(cr, palette::Ink);
    cairo_stroke(cr);
    Save(context, "ValuePlate", surface, cr);
}

// The round buttons of the panel: a teal stone with a symbol, in four states.
void RoundButtons(TArtContext& context) {
    // Lift moves a pressed button right and down by that many pixels. Grey blends the teal toward
    // grey at 80% of its value and dims the symbol. Glow blends the top of the face toward white.
    struct TState {
        const char* Suffix;
        double Lift;
        double Grey;
        double Glow;
    };
    const TState states[] = {
        {"Normal", 0, 0, 0}, {"Hover", 0, 0, 0.35}, {"Pressed", 1.5, 0, 0}, {"Disabled", 0, 1, 0}};
    const char* symbols[] = {"Pause", "Exit", "Shuffle"};
    const int size = 52;
    for (const char* symbol : symbols) {
        for (const TState& state : states) {
            cairo_surface_t* surface = NewSurface(size, size);
            cairo_t* cr = cairo_create(surface);
            // Normal buttons centre on 24, pressed ones on 25.5. With r = 21 the rim reaches 47 or
            // 48.5 px and the shadow 48 or 49.5 px, all inside the 52 px picture.
            const double c = size / 2.0 - 2 + state.Lift;
            const double r = size / 2.0 - 5;
            cairo_arc(cr, c + 2, c + 2, r + 1, 0, 2 * Pi);
            SetColor(cr, palette::Ink, 0.35);
            cairo_fill(cr);
            cairo_arc(cr, c, c, r + 2, 0, 2 * Pi);
            cairo_pattern_t* rim = BrassPattern(0, 0, size, size);
            cairo_set_source(cr, rim);
            cairo_fill(cr);
            cairo_pattern_destroy(rim);
            const TColor top = Mix(palette::TealLight, {0.6, 0.6, 0.6}, state.Grey * 0.8);
            const TColor bottom = Mix(palette::TealDark, {0.4, 0.4, 0.4}, state.Grey * 0.8);
            cairo_arc(cr, c, c, r - 1, 0, 2 * Pi);
            cairo_pattern_t* face = VerticalGradient(c - r, c + r, Mix(top, White, state.Glow), bottom);
            cairo_set_source(cr, face);
            cairo_fill(cr);
            cairo_pattern_destroy(face);
            cairo_arc(cr, c, c, r + 2, 0, 2 * Pi);
            cairo_set_line_width(cr, 1.0);
            SetColor(cr, palette::Ink);
            cairo_stroke(cr);
            // The symbol in parchment with an ink edge.
            cairo_new_path(cr);
            // Any symbol other than Pause or Exit gets the shuffle arc, from -0.9π round to 0.4π.
            const std::string name = symbol;
            if (name == "Pause") {
                RoundedRect(cr, c - 8, c - 9, 6, 18, 1.5);
                RoundedRect(cr, c + 2, c - 9, 6, 18, 1.5);
            } else if (name == "Exit") {
                cairo_move_to(cr, c - 8, c - 8);
                cairo_line_to(cr, c + 8, c + 8);
                cairo_move_to(cr, c + 8, c - 8);
                cairo_line_to(cr, c - 8, c + 8);
            } else {
                cairo_arc(cr, c, c, 9, -Pi * 0.9, Pi * 0.4);
            }
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            // Pause's two bars are filled in parchment with a thin ink line. The cross and the arc
            // are strokes, laid wide in ink first and then narrower in parchment, which leaves an
            // ink edge. A disabled button's symbol drops to 0.6 alpha.
            if (name == "Pause") {
                SetColor(cr, palette::Parchment, state.Grey > 0 ? 0.6 : 1.0);
                cairo_fill_preserve(cr);
                cairo_set_line_width(cr, 1.0);
                SetColor(cr, palette::Ink);
                cairo_stroke(cr);
            } else {
                cairo_set_line_width(cr, 6.0);
                SetColor(cr, palette::Ink);
                cairo_stroke_preserve(cr);
                cairo_set_line_width(cr, 3.5);
                SetColor(cr, palette::Parchment, state.Grey > 0 ? 0.6 : 1.0);
                cairo_stroke(cr);
            }
            // The file name joins symbol, "Btn" and state, for example ShuffleBtnPressed. That
            // makes 12 pictures, three symbols in four states each.
            Save(context, std::string(symbol) + "Btn" + state.Suffix, surface, cr);
        }
    }
}

// A ribbon banner carrying a short call, for the announcements over the board.
void Banner(TArtContext& context, cairo_font_face_t* bold, const std::string& name, const std::string& text,
            int width, const TColor& cloth) {
    // The banner is always 70 px high; only its width varies with the call's text.
    const int height = 70;
    cairo_surface_t* surface = NewSurface(width, height);
    cairo_t* cr = cairo_create(surface);
    SoftShadow(cr, 6, 8, width - 16, height - 20, 12, 0.45);
    RoundedRect(cr, 4, 6, width - 14, height - 18, 12);
    cairo_set_source_rgb(cr, cloth.R, cloth.G, cloth.B);
    cairo_pattern_t* fill =
        VerticalGradient(6, height - 12, Mix(cloth, White, 0.3), Mix(cloth, palette::Ink, 0.3));
    cairo_set_source(cr, fill);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(fill);
    cairo_set_line_width(cr, 2.0);
    SetColor(cr, palette::Ink);
    cairo_stroke(cr);
    RoundedRect(cr, 9, 11, width - 24, height - 28, 8);
    cairo_set_line_width(cr, 1.5);
    SetColor(cr, palette::BrassLight, 0.9);
    cairo_stroke(cr);
    // The 30 px text sits at y = (70 - 12) / 2 + 3 = 32. For the 260 px banner its centre is x =
    // 125.
    OutlinedText(cr, bold, text, 30, (width - 10) / 2.0, (height - 12) / 2.0 + 3, White, palette::BrassLight);
    Save(context, name, surface, cr);
}

// A heart with "+1" for the life won by points.
void ExtraLife(TArtContext& context, cairo_font_face_t* bold) {
    const int size = 64;
    cairo_surface_t* surface = NewSurface(size, size);
    cairo_t* cr = cairo_create(surface);
    // The heart outline takes an offset, so one path serves both the shadow at (2, 2) and the
    // heart itself.
    auto heart = [&](double dx, double dy) {
        cairo_move_to(cr, 32 + dx, 56 + dy);
        cairo_curve_to(cr, 4 + dx, 36 + dy, 4 + dx, 8 + dy, 32 + dx, 20 + dy);
        cairo_curve_to(cr, 60 + dx, 8 + dy, 60 + dx, 36 + dy, 32 + dx, 56 + dy);
        cairo_close_path(cr);
    };
    heart(2, 2);
    SetColor(cr, palette::Ink, 0.35);
    cairo_fill(cr);
    heart(0, 0);
    // The fill runs from a whitened coral at the top (y = 10) to a dark red at the point (y = 56).
    cairo_pattern_t* fill = VerticalGradient(10, 56, Mix(palette::Coral, White, 0.35), {0.6, 0.18, 0.14});
    cairo_set_source(cr, fill);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(fill);
    cairo_set_line_width(cr, 2.0);
    SetColor(cr, palette::Ink);
    cairo_stroke(cr);
    OutlinedText(cr, bold, "+1", 20, 32, 32, White, palette::BrassLight);
    Save(context, "ExtraLife", surface, cr);
}

// The down arrow that points at the charged bonus.
void BonusArrow(TArtContext& context) {
    const int width = 40;
    const int height = 48;
    cairo_surface_t* surface = NewSurface(width, height);
    cairo_t* cr = cairo_create(surface);
    // The arrow takes one offset for both axes, so the same shape draws its shadow 1.5 px down and
    // right.
    auto arrow = [&](double d) {
        cairo_move_to(cr, 12 + d, 2 + d);
        cairo_line_to(cr, 26 + d, 2 + d);
        cairo_line_to(cr, 26 + d, 22 + d);
        cairo_line_to(cr, 36 + d, 22 + d);
        cairo_line_to(cr, 19 + d, 44 + d);
        cairo_line_to(cr, 2 + d, 22 + d);
        cairo_line_to(cr, 12 + d, 22 + d);
        cairo_close_path(cr);
    };
    arrow(1.5);
    SetColor(cr, palette::Ink, 0.4);
    cairo_fill(cr);
    arrow(0);
    // The brass runs top to bottom, along the arrow's length.
    cairo_pattern_t* brass = BrassPattern(0, 0, 0, height);
    cairo_set_source(cr, brass);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(brass);
    cairo_set_line_width(cr, 1.5);
    SetColor(cr, palette::Ink);
    cairo_stroke(cr);
    Save(context, "BonusArrow", surface, cr);
}

// The sky's passers-by: a gull in two wing beats and a small sail.
void SkyPassers(TArtContext& context) {
    // The two frames differ only in the wing tips, at y = 2 and then 14. The body point stays at
    // (20, 14), so switching frames beats the wings in place.
    for (int frame = 0; frame < 2; ++frame) {
        cairo_surface_t* surface = NewSurface(40, 24);
        cairo_t* cr = cairo_create(surface);
        const double lift = frame == 0 ? 2 : 14;
        cairo_move_to(cr, 2, lift);
        cairo_curve_to(cr, 10, lift - 2, 16, 10, 20, 14);
        cairo_curve_to(cr, 24, 10, 30, lift - 2, 38, lift);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_width(cr, 2.6);
        SetColor(cr, {0.2, 0.24, 0.3}, 0.85);
        cairo_stroke(cr);
        Save(context, "Gull" + std::to_string(frame + 1), surface, cr);
    }
    // The sail picture is 44 by 48 and is built from three parts: a brown hull, the parchment
    // mainsail with an ink edge, and a coral sail in front of the mast.
    cairo_surface_t* surface = NewSurface(44, 48);
    cairo_t* cr = cairo_create(surface);
    cairo_move_to(cr, 4, 36);
    cairo_line_to(cr, 40, 36);
    cairo_line_to(cr, 34, 44);
    cairo_line_to(cr, 10, 44);
    cairo_close_path(cr);
    SetColor(cr, {0.42, 0.28, 0.18});
    cairo_fill(cr);
    cairo_move_to(cr, 22, 4);
    cairo_line_to(cr, 22, 34);
    cairo_line_to(cr, 38, 34);
    cairo_close_path(cr);
    SetColor(cr, palette::Parchment);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 1.0);
    SetColor(cr, palette::Ink, 0.7);
    cairo_stroke(cr);
    cairo_move_to(cr, 20, 8);
    cairo_line_to(cr, 8, 34);
    cairo_line_to(cr, 20, 34);
    cairo_close_path(cr);
    SetColor(cr, palette::Coral);
    cairo_fill(cr);
    Save(context, "Sail", surface, cr);
}

} // namespace

// The bold face is loaded once and shared by the three banners and the extra life. Each call below
// writes its own pictures.
void DrawGameScreenArt(TArtContext& context) {
    cairo_font_face_t* bold = LoadFace(context, "DejaVuSans-Bold.ttf", "the play screen's banners");
    SidePanel(context);
    FieldFrame(context);
    ValuePlate(context);
    RoundButtons(context);
    Banner(context, bold, "HurryUp", "Hurry up!", 260, palette::Coral);
    Banner(context, bold, "NoMoves", "No moves left", 300, palette::TealDark);
    Banner(context, bold, "BonusReady", "Bonus!", 150, palette::TealLight);
    ExtraLife(context, bold);
    BonusArrow(context);
    SkyPassers(context);
}

} // namespace artgen
