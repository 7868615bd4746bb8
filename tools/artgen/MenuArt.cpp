// The menu's own pictures: the tall frame of its buttons (dark teal glass in a brass rim with a
// parchment plate for the player's name), its buttons in four states, the larger coral play
// button, the plate of the level pop-up and the parchment slots of the players dialog, plain,
// under the pointer and chosen. Every picture is stretched by its border, so none carries words.

#include "ArtGenerator.h"
#include "ArtPalette.h"

#include <cmath>
#include <string>

namespace artgen {

namespace {

const std::string MenuFolder = "gfx/ui/menuscreen/";

template <typename TDraw>
void MenuPicture(TArtContext& context, const std::string& name, int width, int height, TDraw draw) {
    SavePicture(context, MenuFolder + name + ".png", width, height, draw);
}

// A brass rim around a face, with the drop shadow of a raised piece and a gleam along its top.
void MenuRimmedPlate(cairo_t* cr, double w, double h, double radius, double rim, cairo_pattern_t* face,
                     double press = 0.0, bool shadow = true) {
    if (shadow) {
        RoundedRect(cr, 2 + ShadowOffsetX * 1.5, 2 + ShadowOffsetY * 1.5, w - 5, h - 5, radius);
        SetColor(cr, palette::Ink, ShadowAlpha);
        cairo_fill(cr);
    }
    cairo_pattern_t* brass = BrassPattern(0, 2 + press, 0, h - 3 + press);
    RoundedRect(cr, 2 + press, 2 + press, w - 5, h - 5, radius);
    cairo_set_source(cr, brass);
    cairo_fill(cr);
    cairo_pattern_destroy(brass);
    RoundedRect(cr, 2 + rim + press, 2 + rim + press, w - 5 - 2 * rim, h - 5 - 2 * rim, radius - rim / 2);
    cairo_set_source(cr, face);
    cairo_fill(cr);
    RoundedRect(cr, 5 + rim + press, 4 + rim + press, w - 11 - 2 * rim, (h - 2 * rim) * 0.22, radius / 2);
    SetColor(cr, White, 0.16);
    cairo_fill(cr);
    RoundedRect(cr, 2 + press, 2 + press, w - 5, h - 5, radius);
    cairo_set_line_width(cr, 1.5);
    SetColor(cr, palette::Ink, 0.85);
    cairo_stroke(cr);
}

void MenuFrame(TArtContext& context) {
    MenuPicture(context, "Frame", 72, 72, [](cairo_t* cr) {
        // One flat colour inside: the middle of the picture is stretched over the whole frame.
        const TColor face = Mix(palette::TealDark, palette::Night, 0.55);
        cairo_pattern_t* glass = cairo_pattern_create_rgb(face.R, face.G, face.B);
        MenuRimmedPlate(cr, 72, 72, 16, 7, glass);
        cairo_pattern_destroy(glass);
        // Brass studs in the corners, where the rim is riveted.
        for (int corner = 0; corner < 4; ++corner) {
            const double x = corner % 2 ? 60 : 12;
            const double y = corner / 2 ? 60 : 12;
            cairo_arc(cr, x, y, 2.2, 0, 2 * Pi);
            SetColor(cr, palette::BrassLight);
            cairo_fill_preserve(cr);
            SetColor(cr, palette::Ink, 0.6);
            cairo_set_line_width(cr, 0.8);
            cairo_stroke(cr);
        }
    });
}

void MenuButtons(TArtContext& context, const std::string& prefix, TColor light, TColor dark) {
    struct TState {
        const char* Name;
        TColor Top;
        TColor Bottom;
        double Press;
    };
    const TState states[] = {
        {"Normal", light, dark, 0.0},
        {"Hover", Mix(light, palette::SeaGlass, 0.4), light, 0.0},
        {"Pressed", dark, Mix(dark, palette::Night, 0.5), 1.5},
        {"Disabled", Rgb(0x8A, 0x8F, 0x8C), Rgb(0x5E, 0x63, 0x62), 0.0},
    };
    for (const TState& state : states) {
        MenuPicture(context, prefix + state.Name, 60, 48, [&state](cairo_t* cr) {
            cairo_pattern_t* face =
                VerticalGradient(6 + state.Press, 40 + state.Press, state.Top, state.Bottom);
            MenuRimmedPlate(cr, 60, 48, 9, 4, face, state.Press, state.Press == 0.0);
            cairo_pattern_destroy(face);
        });
    }
}

void MenuPopupPlate(TArtContext& context) {
    MenuPicture(context, "Popup", 48, 48, [](cairo_t* cr) {
        cairo_pattern_t* face =
            cairo_pattern_create_rgb(palette::Parchment.R, palette::Parchment.G, palette::Parchment.B);
        MenuRimmedPlate(cr, 48, 48, 12, 4, face);
        cairo_pattern_destroy(face);
    });
}

// The slots are parchment strips with a thin ink line; the chosen one glows sea glass with a
// brass edge, so it stands out even for a name that fills it.
void MenuSlots(TArtContext& context) {
    struct TSlot {
        const char* Name;
        TColor Top;
        TColor Bottom;
        bool Brass;
    };
    const TSlot slots[] = {
        {"SlotNormal", palette::Parchment, Mix(palette::Parchment, palette::SandLight, 0.6), false},
        {"SlotOver", White, palette::Parchment, false},
        {"SlotSelected", Mix(palette::SeaGlass, White, 0.45), palette::SeaGlass, true},
    };
    for (const TSlot& slot : slots) {
        MenuPicture(context, slot.Name, 40, 32, [&slot](cairo_t* cr) {
            cairo_pattern_t* face = VerticalGradient(1, 31, slot.Top, slot.Bottom);
            RoundedRect(cr, 1, 1, 38, 30, 6);
            cairo_set_source(cr, face);
            cairo_fill_preserve(cr);
            cairo_pattern_destroy(face);
            cairo_set_line_width(cr, slot.Brass ? 2.5 : 1.2);
            if (slot.Brass) {
                SetColor(cr, palette::BrassDark);
            } else {
                SetColor(cr, palette::Ink, 0.45);
            }
            cairo_stroke(cr);
        });
    }
}

// The play button's blink, drawn over it with additive blending (so its light is in its colours,
// on black, not in its opacity): a slanted band of warm light
// that sweeps across the button's face from left to right, brightest in the middle frames.
void MenuPlayBlink(TArtContext& context) {
    constexpr int Frames = 12;
    constexpr int Width = 190;
    constexpr int Height = 56;
    cairo_surface_t* surface = NewSurface(Width * Frames, Height);
    cairo_t* cr = cairo_create(surface);
    for (int frame = 0; frame < Frames; ++frame) {
        const double t = frame / static_cast<double>(Frames - 1);
        const double left = frame * Width;
        cairo_save(cr);
        RoundedRect(cr, left + 7, 7, Width - 15, Height - 15, 6);
        cairo_clip(cr);
        const double centre = left - 40 + t * (Width + 80);
        cairo_pattern_t* band = cairo_pattern_create_linear(centre - 45, 0, centre + 45, Height * 0.5);
        const double strength = 0.45 * std::sin(Pi * t);
        // Added light is carried by the colour itself: black adds nothing, so the face is opaque.
        cairo_pattern_add_color_stop_rgb(band, 0.0, 0.0, 0.0, 0.0);
        cairo_pattern_add_color_stop_rgb(band, 0.5, strength, 0.9 * strength, 0.7 * strength);
        cairo_pattern_add_color_stop_rgb(band, 1.0, 0.0, 0.0, 0.0);
        cairo_set_source(cr, band);
        cairo_paint(cr);
        cairo_pattern_destroy(band);
        cairo_restore(cr);
    }
    cairo_destroy(cr);
    SavePng(context, MenuFolder + "PlayBlink." + std::to_string(Frames) + ".png", surface);
}

// The little brass buttons of the level pop-up that step to the previous and the next monument:
// a round plate in four states, the arrow drawn in ink on it.
void MenuStepButtons(TArtContext& context) {
    struct TState {
        const char* Name;
        TColor Face;
        double Ink;
    };
    const TState states[] = {
        {"Normal", palette::BrassLight, 0.85},
        {"Hover", Mix(palette::BrassLight, White, 0.35), 0.95},
        {"Pressed", palette::BrassDark, 0.85},
        {"Disabled", Rgb(0xB8, 0xB2, 0xA4), 0.3},
    };
    for (int direction = -1; direction <= 1; direction += 2) {
        for (const TState& state : states) {
            const std::string name = std::string(direction < 0 ? "Prev" : "Next") + state.Name;
            MenuPicture(context, name, 36, 36, [&state, direction](cairo_t* cr) {
                cairo_arc(cr, 18, 18, 15, 0, 2 * Pi);
                SetColor(cr, state.Face);
                cairo_fill_preserve(cr);
                SetColor(cr, palette::Ink, 0.8);
                cairo_set_line_width(cr, 1.5);
                cairo_stroke(cr);
                cairo_move_to(cr, 18 + 5 * direction, 18);
                cairo_line_to(cr, 18 - 4 * direction, 10);
                cairo_line_to(cr, 18 - 4 * direction, 26);
                cairo_close_path(cr);
                SetColor(cr, palette::Ink, state.Ink);
                cairo_fill(cr);
            });
        }
    }
}

} // namespace

void DrawMenuArt(TArtContext& context) {
    MenuFrame(context);
    MenuButtons(context, "Button", palette::TealLight, palette::TealDark);
    MenuButtons(context, "Play", palette::Coral, Mix(palette::Coral, palette::Ink, 0.35));
    MenuPopupPlate(context);
    MenuSlots(context);
    MenuPlayBlink(context);
    MenuStepButtons(context);
}

} // namespace artgen
