// The construction screen's own pictures: the sandstone brick of the pile, the glow over a cell
// that takes the dragged brick (one for each cell size of the monuments), the brass star of a
// cell that gave a small bonus, the puff of dust where a brick is set, the panel along the foot
// of the screen with its buttons, the tray under the pile, the counter plate and the ribbon of the
// finished monument.

#include "ArtGenerator.h"
#include "ArtPalette.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace artgen {

namespace {

template <typename TDraw>
void ScreenPicture(TArtContext& context, const std::string& name, int width, int height, TDraw draw) {
    SavePicture(context, name, width, height, draw);
}

const std::string Folder = "gfx/ui/constructionscreen/";
// The cell sizes of the monuments' outlines.
constexpr int CellSizes[] = {18, 20, 22};
constexpr int PileBrickSize = 70;
constexpr int DustFrames = 8;
constexpr int DustSize = 56;

// A dressed sandstone block: lit face, a bevel bright on the upper left and dark on the lower
// right, a few chisel marks.
void Block(cairo_t* cr, double x, double y, double w, double h) {
    RoundedRect(cr, x + ShadowOffsetX * 2, y + ShadowOffsetY * 2, w, h, 5);
    SetColor(cr, palette::Ink, ShadowAlpha);
    cairo_fill(cr);
    cairo_pattern_t* face = cairo_pattern_create_linear(x, y, x + w, y + h);
    AddStop(face, 0.0, Mix(palette::SandLight, White, 0.25));
    AddStop(face, 0.55, palette::SandLight);
    AddStop(face, 1.0, palette::SandDark);
    RoundedRect(cr, x, y, w, h, 5);
    cairo_set_source(cr, face);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(face);
    cairo_set_line_width(cr, 2.0);
    SetColor(cr, palette::Ink, 0.75);
    cairo_stroke(cr);
    // The bevel.
    cairo_set_line_width(cr, 2.0);
    cairo_move_to(cr, x + 4, y + h - 5);
    cairo_line_to(cr, x + 4, y + 4);
    cairo_line_to(cr, x + w - 5, y + 4);
    SetColor(cr, White, 0.55);
    cairo_stroke(cr);
    cairo_move_to(cr, x + w - 4, y + 5);
    cairo_line_to(cr, x + w - 4, y + h - 4);
    cairo_line_to(cr, x + 5, y + h - 4);
    SetColor(cr, palette::BrassDark, 0.6);
    cairo_stroke(cr);
    // Chisel marks slanting with the light.
    cairo_set_line_width(cr, 1.0);
    for (int i = 0; i < 5; ++i) {
        const double mx = x + w * (0.2 + 0.15 * i);
        const double my = y + h * (0.3 + 0.1 * ((i * 7) % 4));
        cairo_move_to(cr, mx, my);
        cairo_line_to(cr, mx + 6, my + 3);
    }
    SetColor(cr, palette::BrassDark, 0.45);
    cairo_stroke(cr);
}

void PileBrick(TArtContext& context) {
    ScreenPicture(context, Folder + "PileBrick.png", PileBrickSize, PileBrickSize, [](cairo_t* cr) {
        // A brick seen from the front, a little wider than high, standing on the pile's rows.
        Block(cr, 4, 12, 60, 46);
        // A mortar line across its middle, so it reads as a building block.
        cairo_move_to(cr, 8, 35.5);
        cairo_line_to(cr, 60, 35.5);
        cairo_move_to(cr, 34.5, 16);
        cairo_line_to(cr, 34.5, 35);
        cairo_set_line_width(cr, 1.5);
        SetColor(cr, palette::BrassDark, 0.55);
        cairo_stroke(cr);
    });
}

// The open cell's glow: sea glass, brighter at the rim, with brass corner marks.
void AllowedCells(TArtContext& context) {
    for (int size : CellSizes) {
        const std::string name =
            Folder + "AllowedCell" + std::to_string(size) + "X" + std::to_string(size) + ".png";
        ScreenPicture(context, name, size, size, [size](cairo_t* cr) {
            const double s = size;
            cairo_pattern_t* glow = cairo_pattern_create_radial(s / 2, s / 2, 1, s / 2, s / 2, s * 0.75);
            AddStop(glow, 0.0, palette::SeaGlass, 0.15);
            AddStop(glow, 1.0, palette::SeaGlass, 0.6);
            cairo_rectangle(cr, 0, 0, s, s);
            cairo_set_source(cr, glow);
            cairo_fill(cr);
            cairo_pattern_destroy(glow);
            cairo_rectangle(cr, 1, 1, s - 2, s - 2);
            cairo_set_line_width(cr, 2.0);
            SetColor(cr, White, 0.85);
            cairo_stroke(cr);
            const double arm = std::max(3.0, s / 4);
            for (int corner = 0; corner < 4; ++corner) {
                const double cx = corner % 2 ? s - 1 : 1;
                const double cy = corner / 2 ? s - 1 : 1;
                const double dx = corner % 2 ? -arm : arm;
                const double dy = corner / 2 ? -arm : arm;
                cairo_move_to(cr, cx + dx, cy);
                cairo_line_to(cr, cx, cy);
                cairo_line_to(cr, cx, cy + dy);
            }
            cairo_set_line_width(cr, 2.0);
            SetColor(cr, palette::BrassLight);
            cairo_stroke(cr);
        });
    }
}

void StarPath(cairo_t* cr, double cx, double cy, double outer, double inner, int points) {
    for (int i = 0; i < 2 * points; ++i) {
        const double r = i % 2 ? inner : outer;
        const double a = -Pi / 2 + i * Pi / points;
        if (i == 0) {
            cairo_move_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
        } else {
            cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
        }
    }
    cairo_close_path(cr);
}

// The small-bonus cell's mark: a brass star in a soft halo.
void CellStar(TArtContext& context) {
    ScreenPicture(context, "gfx/stuff/CS_Star.png", 24, 24, [](cairo_t* cr) {
        cairo_pattern_t* halo = cairo_pattern_create_radial(12, 12, 2, 12, 12, 12);
        AddStop(halo, 0.0, palette::BrassLight, 0.7);
        AddStop(halo, 1.0, palette::BrassLight, 0.0);
        cairo_rectangle(cr, 0, 0, 24, 24);
        cairo_set_source(cr, halo);
        cairo_fill(cr);
        cairo_pattern_destroy(halo);
        StarPath(cr, 12.8, 12.8, 9, 4, 5);
        SetColor(cr, palette::Ink, ShadowAlpha);
        cairo_fill(cr);
        StarPath(cr, 12, 12, 9, 4, 5);
        cairo_pattern_t* brass = BrassPattern(4, 4, 20, 20);
        cairo_set_source(cr, brass);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(brass);
        cairo_set_line_width(cr, 1.2);
        SetColor(cr, palette::Ink, 0.8);
        cairo_stroke(cr);
    });
}

// A puff of sandstone dust that billows out and thins over eight frames.
void Dust(TArtContext& context) {
    const std::string name = "gfx/stuff/Dust." + std::to_string(DustFrames) + ".png";
    ScreenPicture(context, name, DustSize * DustFrames, DustSize, [](cairo_t* cr) {
        const double lobes[][3] = {{-0.5, 0.2, 0.55},  {0.45, 0.25, 0.5},  {0.0, -0.35, 0.6},
                                   {-0.3, -0.2, 0.45}, {0.35, -0.15, 0.4}, {0.0, 0.3, 0.5}};
        for (int frame = 0; frame < DustFrames; ++frame) {
            const double t = frame / static_cast<double>(DustFrames - 1);
            const double cx = frame * DustSize + DustSize / 2.0;
            const double cy = DustSize / 2.0 + 4 * t;
            const double spread = 6 + 14 * t;
            const double radius = 6 + 9 * t;
            const double alpha = 0.75 * (1 - t) + 0.05;
            for (const auto& lobe : lobes) {
                const double lx = cx + lobe[0] * spread;
                const double ly = cy + lobe[1] * spread;
                const double r = radius * (0.7 + lobe[2] * 0.6);
                cairo_pattern_t* puff = cairo_pattern_create_radial(lx - r / 3, ly - r / 3, 0, lx, ly, r);
                AddStop(puff, 0.0, Mix(palette::SandLight, White, 0.3), alpha);
                AddStop(puff, 0.7, palette::SandDark, alpha * 0.6);
                AddStop(puff, 1.0, palette::SandDark, 0.0);
                cairo_arc(cr, lx, ly, r, 0, 2 * Pi);
                cairo_set_source(cr, puff);
                cairo_fill(cr);
                cairo_pattern_destroy(puff);
            }
        }
    });
}

// A carved band of sandstone along the foot of the screen, rimmed with brass above.
void Panel(TArtContext& context) {
    ScreenPicture(context, Folder + "Panel.png", 800, 72, [](cairo_t* cr) {
        cairo_pattern_t* stone = VerticalGradient(6, 72, palette::SandLight, palette::SandDark);
        cairo_rectangle(cr, 0, 6, 800, 66);
        cairo_set_source(cr, stone);
        cairo_fill(cr);
        cairo_pattern_destroy(stone);
        for (int joint = 0; joint < 800; joint += 100) {
            cairo_move_to(cr, joint + 50.5, 10);
            cairo_line_to(cr, joint + 50.5, 72);
        }
        cairo_move_to(cr, 0, 40.5);
        cairo_line_to(cr, 800, 40.5);
        cairo_set_line_width(cr, 1.0);
        SetColor(cr, palette::BrassDark, 0.35);
        cairo_stroke(cr);
        cairo_pattern_t* rim = BrassPattern(0, 0, 0, 8);
        cairo_rectangle(cr, 0, 0, 800, 7);
        cairo_set_source(cr, rim);
        cairo_fill(cr);
        cairo_pattern_destroy(rim);
        cairo_move_to(cr, 0, 7.5);
        cairo_line_to(cr, 800, 7.5);
        cairo_set_line_width(cr, 1.5);
        SetColor(cr, palette::Ink, 0.7);
        cairo_stroke(cr);
    });
}

// The pile's place: a timber pallet on the ground in a faint shade, where the bricks stack up.
void PileTray(TArtContext& context) {
    ScreenPicture(context, Folder + "PileTray.png", 180, 330, [](cairo_t* cr) {
        RoundedRect(cr, 4, 4, 172, 322, 12);
        SetColor(cr, palette::Night, 0.22);
        cairo_fill(cr);
        // The pallet's boards under the bottom row of bricks.
        for (int board = 0; board < 3; ++board) {
            const double y = 304 + board * 7;
            RoundedRect(cr, 10, y, 160, 6, 2);
            cairo_pattern_t* wood = VerticalGradient(y, y + 6, Rgb(0xB5, 0x82, 0x4E), Rgb(0x7A, 0x4E, 0x2A));
            cairo_set_source(cr, wood);
            cairo_fill_preserve(cr);
            cairo_pattern_destroy(wood);
            cairo_set_line_width(cr, 1.0);
            SetColor(cr, palette::Ink, 0.7);
            cairo_stroke(cr);
        }
    });
}

// The plate of the brick counter: a recess in brass.
void CounterPlate(TArtContext& context) {
    ScreenPicture(context, Folder + "CounterPlate.png", 120, 40, [](cairo_t* cr) {
        RoundedRect(cr, 1 + ShadowOffsetX, 1 + ShadowOffsetY, 118, 38, 8);
        SetColor(cr, palette::Ink, ShadowAlpha);
        cairo_fill(cr);
        cairo_pattern_t* brass = BrassPattern(0, 0, 0, 40);
        RoundedRect(cr, 1, 1, 116, 36, 8);
        cairo_set_source(cr, brass);
        cairo_fill(cr);
        cairo_pattern_destroy(brass);
        RoundedRect(cr, 6, 6, 106, 26, 5);
        SetColor(cr, palette::Night, 0.9);
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, 1.5);
        SetColor(cr, palette::Ink, 0.8);
        cairo_stroke(cr);
    });
}

// The panel's buttons: harbour teal in a brass rim, in four states.
void Buttons(TArtContext& context) {
    struct TState {
        const char* Name;
        TColor Top;
        TColor Bottom;
        double Press;
    };
    const TState states[] = {
        {"ButtonNormal", palette::TealLight, palette::TealDark, 0.0},
        {"ButtonHover", Mix(palette::TealLight, palette::SeaGlass, 0.45), palette::TealLight, 0.0},
        {"ButtonPressed", palette::TealDark, Mix(palette::TealDark, palette::Night, 0.5), 1.5},
        {"ButtonDisabled", Rgb(0x8A, 0x8F, 0x8C), Rgb(0x5E, 0x63, 0x62), 0.0},
    };
    for (const TState& state : states) {
        ScreenPicture(context, Folder + state.Name + ".png", 60, 48, [&state](cairo_t* cr) {
            const double p = state.Press;
            if (p == 0.0) {
                RoundedRect(cr, 2 + ShadowOffsetX * 1.5, 2 + ShadowOffsetY * 1.5, 56, 43, 8);
                SetColor(cr, palette::Ink, ShadowAlpha);
                cairo_fill(cr);
            }
            cairo_pattern_t* rim = BrassPattern(0, 2 + p, 0, 45 + p);
            RoundedRect(cr, 2 + p, 2 + p, 55, 42, 8);
            cairo_set_source(cr, rim);
            cairo_fill(cr);
            cairo_pattern_destroy(rim);
            cairo_pattern_t* face = VerticalGradient(6 + p, 40 + p, state.Top, state.Bottom);
            RoundedRect(cr, 6 + p, 6 + p, 47, 34, 6);
            cairo_set_source(cr, face);
            cairo_fill(cr);
            cairo_pattern_destroy(face);
            // A gleam along the top, where the light falls.
            RoundedRect(cr, 9 + p, 8 + p, 41, 9, 4);
            SetColor(cr, White, 0.18);
            cairo_fill(cr);
            RoundedRect(cr, 2 + p, 2 + p, 55, 42, 8);
            cairo_set_line_width(cr, 1.5);
            SetColor(cr, palette::Ink, 0.85);
            cairo_stroke(cr);
        });
    }
}

// The ribbon over the finished monument: parchment between brass edges, with notched ends.
void FinalRibbon(TArtContext& context) {
    ScreenPicture(context, Folder + "FinalRibbon.png", 400, 64, [](cairo_t* cr) {
        auto path = [cr](double dx, double dy) {
            cairo_move_to(cr, 4 + dx, 8 + dy);
            cairo_line_to(cr, 396 + dx, 8 + dy);
            cairo_line_to(cr, 380 + dx, 32 + dy);
            cairo_line_to(cr, 396 + dx, 56 + dy);
            cairo_line_to(cr, 4 + dx, 56 + dy);
            cairo_line_to(cr, 20 + dx, 32 + dy);
            cairo_close_path(cr);
        };
        path(ShadowOffsetX * 2, ShadowOffsetY * 2);
        SetColor(cr, palette::Ink, ShadowAlpha);
        cairo_fill(cr);
        path(0, 0);
        cairo_pattern_t* paper = VerticalGradient(8, 56, palette::Parchment, palette::SandLight);
        cairo_set_source(cr, paper);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(paper);
        cairo_set_line_width(cr, 2.0);
        SetColor(cr, palette::Ink, 0.8);
        cairo_stroke(cr);
        cairo_pattern_t* brass = BrassPattern(0, 10, 0, 54);
        cairo_rectangle(cr, 24, 11, 352, 4);
        cairo_rectangle(cr, 24, 49, 352, 4);
        cairo_set_source(cr, brass);
        cairo_fill(cr);
        cairo_pattern_destroy(brass);
    });
}

} // namespace

void DrawConstructionScreenArt(TArtContext& context) {
    PileBrick(context);
    AllowedCells(context);
    CellStar(context);
    Dust(context);
    Panel(context);
    PileTray(context);
    CounterPlate(context);
    Buttons(context);
    FinalRibbon(context);
}

} // namespace artgen
