// The credits' pictures: the studio's seal that heads the scrolling names (a brass plaque with
// the studio's logo and name), and the quill seal a builder can drag: the red wax seal
// itself, its empty place (a brass ring on the corner of a letter) and the letter sealed once it
// is set, its ribbon hanging down to the ring.

#include "ArtGenerator.h"
#include "ArtPalette.h"

#include <cmath>
#include <string>

namespace artgen {

namespace {

const std::string CreditsFolder = "gfx/ui/credits/";
constexpr int QuillSealSize = 64;
constexpr TColor SealWaxLight = Rgb(0xD8, 0x4A, 0x3C);
constexpr TColor SealWaxDark = Rgb(0x7E, 0x1C, 0x1A);

void SaveCreditsPicture(TArtContext& context, const std::string& name, cairo_surface_t* surface) {
    SavePng(context, CreditsFolder + name + ".png", surface);
}

// A feather quill from the lower left to the upper right, centred on (cx, cy).
void PressedQuill(cairo_t* cr, double cx, double cy, double length, TColor vane, TColor shaft) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, -Pi / 4);
    const double half = length / 2;
    cairo_move_to(cr, -half, 0);
    cairo_curve_to(cr, -half * 0.3, -length * 0.16, half * 0.5, -length * 0.2, half, -length * 0.02);
    cairo_curve_to(cr, half * 0.5, length * 0.1, -half * 0.3, length * 0.1, -half, 0);
    SetColor(cr, vane);
    cairo_fill(cr);
    cairo_move_to(cr, -half - length * 0.08, 0);
    cairo_line_to(cr, half, -length * 0.02);
    SetColor(cr, shaft);
    cairo_set_line_width(cr, std::max(1.0, length * 0.03));
    cairo_stroke(cr);
    cairo_restore(cr);
}

// A round blob of wax with a wavy rim and a quill pressed into it.
void QuillWaxSeal(cairo_t* cr, double cx, double cy, double radius) {
    for (int i = 0; i <= 24; ++i) {
        const double a = i * 2 * Pi / 24;
        const double r = radius * (1.0 + 0.06 * std::sin(i * 2.7));
        if (i == 0) {
            cairo_move_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
        } else {
            cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
        }
    }
    cairo_close_path(cr);
    cairo_pattern_t* wax =
        cairo_pattern_create_radial(cx - radius * 0.3, cy - radius * 0.3, 1, cx, cy, radius);
    AddStop(wax, 0, Mix(SealWaxLight, White, 0.3));
    AddStop(wax, 0.6, SealWaxLight);
    AddStop(wax, 1, SealWaxDark);
    cairo_set_source(cr, wax);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(wax);
    SetColor(cr, palette::Ink, 0.6);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    cairo_arc(cr, cx, cy, radius * 0.68, 0, 2 * Pi);
    SetColor(cr, SealWaxDark, 0.8);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    PressedQuill(cr, cx, cy, radius * 1.1, SealWaxDark, Mix(SealWaxDark, palette::Ink, 0.5));
}

void StudioSealPicture(TArtContext& context) {
    const int w = 240;
    const int h = 96;
    cairo_surface_t* surface = NewSurface(w, h);
    cairo_t* cr = cairo_create(surface);
    RoundedRect(cr, 4 + ShadowOffsetX * 2, 4 + ShadowOffsetY * 2, w - 10, h - 10, 14);
    SetColor(cr, palette::Ink, ShadowAlpha);
    cairo_fill(cr);
    cairo_pattern_t* brass = BrassPattern(0, 4, 0, h - 6);
    RoundedRect(cr, 4, 4, w - 10, h - 10, 14);
    cairo_set_source(cr, brass);
    cairo_fill(cr);
    cairo_pattern_destroy(brass);
    RoundedRect(cr, 10, 10, w - 22, h - 22, 10);
    SetColor(cr, palette::Night, 0.95);
    cairo_fill(cr);
    // The studio's own logo, as on the loading screen, presenting the game.
    cairo_font_face_t* bold = LoadFace(context, "DejaVuSans-Bold.ttf", "the credits' studio seal");
    cairo_save(cr);
    cairo_translate(cr, 12, 12);
    cairo_scale(cr, 0.72, 0.72);
    DrawLogo(cr, TLogo::Developer, bold);
    cairo_restore(cr);
    cairo_pattern_t* fill = VerticalGradient(24, 50, palette::BrassLight, palette::BrassDark);
    DrawOutlinedText(cr, bold, "presents", 22, 160, h / 2.0, fill, 2.0);
    cairo_pattern_destroy(fill);
    cairo_destroy(cr);
    SaveCreditsPicture(context, "StudioSeal", surface);
}

void QuillSealPicture(TArtContext& context) {
    cairo_surface_t* surface = NewSurface(QuillSealSize, QuillSealSize);
    cairo_t* cr = cairo_create(surface);
    cairo_arc(cr, QuillSealSize / 2.0 + ShadowOffsetX * 2, QuillSealSize / 2.0 + ShadowOffsetY * 2, 27, 0,
              2 * Pi);
    SetColor(cr, palette::Ink, ShadowAlpha);
    cairo_fill(cr);
    QuillWaxSeal(cr, QuillSealSize / 2.0, QuillSealSize / 2.0, 27);
    cairo_destroy(cr);
    SaveCreditsPicture(context, "QuillSeal", surface);
}

// The place: a brass ring, open inside, that frames the seal once it lies there.
void QuillSealPlacePicture(TArtContext& context) {
    const int size = 80;
    cairo_surface_t* surface = NewSurface(size, size);
    cairo_t* cr = cairo_create(surface);
    cairo_arc(cr, size / 2.0, size / 2.0, 34, 0, 2 * Pi);
    cairo_set_line_width(cr, 5);
    cairo_pattern_t* brass = BrassPattern(0, 6, 0, size - 6);
    cairo_set_source(cr, brass);
    cairo_stroke(cr);
    cairo_pattern_destroy(brass);
    cairo_arc(cr, size / 2.0, size / 2.0, 36.5, 0, 2 * Pi);
    SetColor(cr, palette::Ink, 0.8);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    const double dashes[] = {4, 4};
    cairo_set_dash(cr, dashes, 2, 0);
    cairo_arc(cr, size / 2.0, size / 2.0, 28, 0, 2 * Pi);
    SetColor(cr, palette::Parchment, 0.7);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    cairo_destroy(cr);
    SaveCreditsPicture(context, "QuillSealPlace", surface);
}

// The letter sealed: a parchment fold with two ribbons down to the seal in the ring's middle.
void SealedLetterPicture(TArtContext& context) {
    const int w = 100;
    const int h = 140;
    cairo_surface_t* surface = NewSurface(w, h);
    cairo_t* cr = cairo_create(surface);
    for (int side = -1; side <= 1; side += 2) {
        cairo_move_to(cr, 50 + side * 4, 4);
        cairo_line_to(cr, 50 + side * 16, 4);
        cairo_line_to(cr, 50 + side * 10, 96);
        cairo_line_to(cr, 50 + side * 2, 96);
        cairo_close_path(cr);
        SetColor(cr, side < 0 ? palette::TealLight : palette::Coral);
        cairo_fill_preserve(cr);
        SetColor(cr, palette::Ink, 0.7);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    }
    QuillWaxSeal(cr, 50, 98, 29);
    cairo_destroy(cr);
    SaveCreditsPicture(context, "QuillSealPlaced", surface);
}

} // namespace

void DrawCreditsArt(TArtContext& context) {
    StudioSealPicture(context);
    QuillSealPicture(context);
    QuillSealPlacePicture(context);
    SealedLetterPicture(context);
}

} // namespace artgen
