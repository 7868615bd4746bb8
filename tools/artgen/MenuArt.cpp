// The menu's own pictures: the tall frame of its buttons (dark teal glass in a brass rim with a
// parchment plate for the player's name), its buttons in four states, the larger coral play
// button, the plate of the level pop-up and the parchment slots of the players dialog, plain,
// under the pointer and chosen. Every picture is stretched by its border, so none carries words.

#include "ArtGenerator.h"
#include "ArtPalette.h"

#include <string>

namespace artgen {

namespace {

const std::string MenuFolder = "gfx/ui/menuscreen/";

template <typename TDraw>
void MenuPicture(TArtContext& context, const std::string& name, int width, int height, TDraw draw) {
    cairo_surface_t* surface = NewSurface(width, height);
    cairo_t* cr = cairo_create(surface);
    draw(cr);
    cairo_destroy(cr);
    SavePng(context, MenuFolder + name + ".png", surface);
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

} // namespace

void DrawMenuArt(TArtContext& context) {
    MenuFrame(context);
    MenuButtons(context, "Button", palette::TealLight, palette::TealDark);
    MenuButtons(context, "Play", palette::Coral, Mix(palette::Coral, palette::Ink, 0.35));
    MenuPopupPlate(context);
    MenuSlots(context);
}

} // namespace artgen
