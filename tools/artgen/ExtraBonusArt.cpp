// The extra bonuses as the player owns them: each one a round seal of pale sandstone in a notched
// brass ring, with the bonus's own gem set in its face and the bonus's emblem on the gem. A seal
// reads as "a bonus kept for later" beside the square bezels of the specials on the board. The
// chosen seal is the same stone lit: a warmer face, a bright ring, a sea-glass halo and a spark on
// the gem.

#include "GemArt.h"

#include <cmath>
#include <string>

namespace artgen {

// Named rather than anonymous: the generator is compiled in unity batches.
namespace extrabonusart {

constexpr int Side = 56;
constexpr double Middle = Side / 2.0;
constexpr double RingRadius = 23.0;
constexpr double FaceRadius = 19.5;
constexpr double GemRadius = 13.5;
constexpr int RingNotches = 12;
constexpr int FirstExtraId = 4;
constexpr int LastExtraId = 15;

void Halo(cairo_t* cr) {
    cairo_pattern_t* halo =
        cairo_pattern_create_radial(Middle, Middle, RingRadius - 2, Middle, Middle, Middle);
    AddStop(halo, 0, palette::SeaGlass, 0.95);
    AddStop(halo, 1, palette::SeaGlass, 0.0);
    cairo_rectangle(cr, 0, 0, Side, Side);
    cairo_set_source(cr, halo);
    cairo_fill(cr);
    cairo_pattern_destroy(halo);
}

// The brass ring with its shadow and the notches cut round it, like the marks of a dial.
void Ring(cairo_t* cr, bool lit) {
    cairo_arc(cr, Middle + ShadowOffsetX, Middle + ShadowOffsetY, RingRadius, 0, 2 * Pi);
    SetColor(cr, palette::Ink, ShadowAlpha);
    cairo_fill(cr);
    cairo_arc(cr, Middle, Middle, RingRadius, 0, 2 * Pi);
    cairo_pattern_t* brass =
        BrassPattern(Middle - RingRadius, Middle - RingRadius, Middle + RingRadius, Middle + RingRadius);
    cairo_set_source(cr, brass);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(brass);
    SetColor(cr, palette::Ink, 0.8);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    if (lit) {
        cairo_arc(cr, Middle, Middle, RingRadius - 1.5, Pi, 1.5 * Pi);
        SetColor(cr, White, 0.8);
        cairo_set_line_width(cr, 1.6);
        cairo_stroke(cr);
    }
    cairo_set_line_width(cr, 1.2);
    for (int i = 0; i < RingNotches; ++i) {
        const double a = i * 2 * Pi / RingNotches;
        cairo_move_to(cr, Middle + (FaceRadius + 0.5) * std::cos(a),
                      Middle + (FaceRadius + 0.5) * std::sin(a));
        cairo_line_to(cr, Middle + (RingRadius - 1.0) * std::cos(a),
                      Middle + (RingRadius - 1.0) * std::sin(a));
    }
    SetColor(cr, palette::BrassDark, 0.9);
    cairo_stroke(cr);
}

// The sandstone face, light at the upper left, with a carved groove round the gem.
void Face(cairo_t* cr, bool lit) {
    cairo_arc(cr, Middle, Middle, FaceRadius, 0, 2 * Pi);
    cairo_pattern_t* face =
        cairo_pattern_create_radial(Middle - 6, Middle - 7, 2, Middle, Middle, FaceRadius);
    AddStop(face, 0, lit ? palette::Parchment : palette::SandLight);
    AddStop(face, 1, lit ? palette::SandLight : palette::SandDark);
    cairo_set_source(cr, face);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(face);
    SetColor(cr, palette::Ink, 0.7);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    cairo_arc(cr, Middle + 0.8, Middle + 0.8, GemRadius + 2.2, 0, 2 * Pi);
    SetColor(cr, palette::Ink, 0.35);
    cairo_set_line_width(cr, 1.4);
    cairo_stroke(cr);
}

void Gem(cairo_t* cr, int id, bool lit) {
    const TGemTones tones = SpecialGemTones(id);
    cairo_arc(cr, Middle, Middle, GemRadius, 0, 2 * Pi);
    cairo_pattern_t* gem = cairo_pattern_create_radial(Middle - 4, Middle - 5, 1, Middle, Middle, GemRadius);
    AddStop(gem, 0, tones.Light);
    AddStop(gem, lit ? 0.7 : 0.55, tones.Body);
    AddStop(gem, 1, tones.Deep);
    cairo_set_source(cr, gem);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(gem);
    SetColor(cr, palette::Ink, 0.75);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    // The specials' emblem, drawn a little smaller inside the seal's gem.
    cairo_save(cr);
    cairo_translate(cr, Middle, Middle);
    cairo_scale(cr, 0.82, 0.82);
    cairo_translate(cr, -Centre, -Centre);
    DrawSpecialEmblem(cr, id);
    cairo_restore(cr);
    cairo_arc(cr, Middle - 5.5, Middle - 6.5, lit ? 3.0 : 2.2, 0, 2 * Pi);
    SetColor(cr, White, lit ? 0.9 : 0.65);
    cairo_fill(cr);
}

// A four-pointed spark on the upper left of the ring: the chosen seal catches the light.
void Spark(cairo_t* cr) {
    const double x = Middle - 15, y = Middle - 15;
    cairo_move_to(cr, x, y - 7);
    cairo_line_to(cr, x + 1.6, y - 1.6);
    cairo_line_to(cr, x + 7, y);
    cairo_line_to(cr, x + 1.6, y + 1.6);
    cairo_line_to(cr, x, y + 7);
    cairo_line_to(cr, x - 1.6, y + 1.6);
    cairo_line_to(cr, x - 7, y);
    cairo_line_to(cr, x - 1.6, y - 1.6);
    cairo_close_path(cr);
    SetColor(cr, White, 0.95);
    cairo_fill(cr);
}

void Seal(TArtContext& context, int id, bool lit) {
    const std::string name = "gfx/bonuses/" + std::to_string(id) + (lit ? "/BonusSel.png" : "/Bonus.png");
    SavePicture(context, name, Side, Side, [&](cairo_t* cr) {
        if (lit) {
            Halo(cr);
        }
        Ring(cr, lit);
        Face(cr, lit);
        Gem(cr, id, lit);
        if (lit) {
            Spark(cr);
        }
    });
}

} // namespace extrabonusart

void DrawExtraBonusArt(TArtContext& context) {
    for (int id = extrabonusart::FirstExtraId; id <= extrabonusart::LastExtraId; ++id) {
        extrabonusart::Seal(context, id, false);
        extrabonusart::Seal(context, id, true);
    }
}

} // namespace artgen
