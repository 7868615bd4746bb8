// The dialogs over the game's screens: the parchment frame in its brass rim with a teal ribbon
// along the top, the buttons in four states, the horizontal slider of the volumes (track and
// thumb), the check boxes, the progress track and its fill, the stage-complete icons (the
// monument, the bricks, the hourglass) and the help's animated examples as frame strips. The
// frame and the buttons are stretched by their borders, so none carries words.

#include "ArtGenerator.h"
#include "ArtPalette.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace artgen {

namespace {

const std::string DialogFolder = "gfx/dialogs/";

template <typename TDraw>
void DialogPicture(TArtContext& context, const std::string& name, int width, int height, TDraw draw) {
    SavePicture(context, DialogFolder + name + ".png", width, height, draw);
}

void DialogBrassRim(cairo_t* cr, double x, double y, double w, double h, double radius) {
    cairo_pattern_t* brass = BrassPattern(x, y, x, y + h);
    RoundedRect(cr, x, y, w, h, radius);
    cairo_set_source(cr, brass);
    cairo_fill(cr);
    cairo_pattern_destroy(brass);
}

void DialogInkOutline(cairo_t* cr, double x, double y, double w, double h, double radius,
                      double alpha = 0.85) {
    RoundedRect(cr, x, y, w, h, radius);
    cairo_set_line_width(cr, 1.5);
    SetColor(cr, palette::Ink, alpha);
    cairo_stroke(cr);
}

// The frame: 96 x 96, stretched by 36 px borders; the ribbon is in the top border, so it stays
// at the top of every dialog.
void DialogFrame(TArtContext& context) {
    DialogPicture(context, "Frame", 96, 96, [](cairo_t* cr) {
        RoundedRect(cr, 2 + ShadowOffsetX * 2, 2 + ShadowOffsetY * 2, 91, 91, 12);
        SetColor(cr, palette::Ink, ShadowAlpha);
        cairo_fill(cr);
        DialogBrassRim(cr, 2, 2, 91, 91, 12);
        RoundedRect(cr, 8, 8, 79, 79, 8);
        SetColor(cr, palette::Parchment);
        cairo_fill(cr);
        // The teal ribbon under the title.
        cairo_rectangle(cr, 8, 10, 79, 20);
        cairo_pattern_t* ribbon = VerticalGradient(10, 30, palette::TealLight, palette::TealDark);
        cairo_set_source(cr, ribbon);
        cairo_fill(cr);
        cairo_pattern_destroy(ribbon);
        cairo_rectangle(cr, 8, 30, 79, 2);
        SetColor(cr, palette::BrassDark);
        cairo_fill(cr);
        DialogInkOutline(cr, 2, 2, 91, 91, 12);
        for (int corner = 0; corner < 4; ++corner) {
            cairo_arc(cr, corner % 2 ? 87 : 8, corner / 2 ? 87 : 8, 2.4, 0, 2 * Pi);
            SetColor(cr, palette::BrassLight);
            cairo_fill_preserve(cr);
            SetColor(cr, palette::Ink, 0.6);
            cairo_set_line_width(cr, 0.8);
            cairo_stroke(cr);
        }
    });
}

void DialogButtons(TArtContext& context) {
    struct TState {
        const char* Name;
        TColor Top;
        TColor Bottom;
        double Press;
    };
    const TState states[] = {
        {"Normal", palette::SandLight, palette::SandDark, 0.0},
        {"Hover", Mix(palette::SandLight, White, 0.5), palette::SandLight, 0.0},
        {"Pressed", palette::SandDark, Mix(palette::SandDark, palette::Ink, 0.3), 1.5},
        {"Disabled", Rgb(0xB5, 0xB0, 0xA6), Rgb(0x8C, 0x88, 0x80), 0.0},
    };
    for (const TState& state : states) {
        DialogPicture(context, std::string("Button") + state.Name, 60, 44, [&state](cairo_t* cr) {
            if (state.Press == 0.0) {
                RoundedRect(cr, 2 + ShadowOffsetX, 2 + ShadowOffsetY, 55, 39, 6);
                SetColor(cr, palette::Ink, ShadowAlpha);
                cairo_fill(cr);
            }
            const double p = state.Press;
            DialogBrassRim(cr, 2 + p, 2 + p, 55, 39, 6);
            cairo_pattern_t* face = VerticalGradient(5 + p, 38 + p, state.Top, state.Bottom);
            RoundedRect(cr, 5 + p, 5 + p, 49, 33, 4);
            cairo_set_source(cr, face);
            cairo_fill(cr);
            cairo_pattern_destroy(face);
            RoundedRect(cr, 7 + p, 6 + p, 45, 8, 3);
            SetColor(cr, White, 0.25);
            cairo_fill(cr);
            DialogInkOutline(cr, 2 + p, 2 + p, 55, 39, 6);
        });
    }
}

// The slider of a volume: a sunken teal groove and a brass thumb shaped like a lamp.
void DialogSlider(TArtContext& context) {
    DialogPicture(context, "SliderTrack", 60, 24, [](cairo_t* cr) {
        RoundedRect(cr, 2, 7, 55, 10, 5);
        cairo_pattern_t* groove = VerticalGradient(7, 17, palette::Night, palette::TealDark);
        cairo_set_source(cr, groove);
        cairo_fill(cr);
        cairo_pattern_destroy(groove);
        DialogInkOutline(cr, 2, 7, 55, 10, 5);
    });
    struct TThumb {
        const char* Name;
        double Glow;
    };
    for (const TThumb& thumb :
         {TThumb{"SliderThumb", 0.0}, TThumb{"SliderThumbHover", 0.35}, TThumb{"SliderThumbPressed", -0.2}}) {
        DialogPicture(context, thumb.Name, 20, 24, [&thumb](cairo_t* cr) {
            DialogBrassRim(cr, 2, 1, 15, 21, 5);
            if (thumb.Glow > 0) {
                RoundedRect(cr, 4, 3, 11, 17, 4);
                SetColor(cr, White, thumb.Glow);
                cairo_fill(cr);
            } else if (thumb.Glow < 0) {
                RoundedRect(cr, 4, 3, 11, 17, 4);
                SetColor(cr, palette::Ink, -thumb.Glow);
                cairo_fill(cr);
            }
            for (double x : {7.5, 11.5}) {
                cairo_move_to(cr, x, 7);
                cairo_line_to(cr, x, 16);
            }
            cairo_set_line_width(cr, 1.2);
            SetColor(cr, palette::Ink, 0.5);
            cairo_stroke(cr);
            DialogInkOutline(cr, 2, 1, 15, 21, 5);
        });
    }
}

// Check boxes: a parchment square in a brass rim; the tick is a coral stroke.
void DialogCheckBoxes(TArtContext& context) {
    struct TBox {
        const char* Name;
        bool Checked;
        bool Hover;
    };
    for (const TBox& box : {TBox{"CheckOff", false, false}, TBox{"CheckOffHover", false, true},
                            TBox{"CheckOn", true, false}, TBox{"CheckOnHover", true, true}}) {
        DialogPicture(context, box.Name, 28, 28, [&box](cairo_t* cr) {
            DialogBrassRim(cr, 2, 2, 23, 23, 5);
            RoundedRect(cr, 5, 5, 17, 17, 3);
            SetColor(cr, box.Hover ? White : palette::Parchment);
            cairo_fill(cr);
            if (box.Checked) {
                cairo_move_to(cr, 8, 14);
                cairo_line_to(cr, 12.5, 19);
                cairo_line_to(cr, 21, 6);
                cairo_set_line_width(cr, 3.5);
                cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
                cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
                SetColor(cr, palette::Coral);
                cairo_stroke(cr);
            }
            DialogInkOutline(cr, 2, 2, 23, 23, 5);
        });
    }
}

// The progress of the monument: a dark track of 212 x 24 and the brass fill inside it (200 x 14,
// 6 and 5 px in), which the game cuts at the share built.
void DialogProgress(TArtContext& context) {
    DialogPicture(context, "ProgressTrack", 212, 24, [](cairo_t* cr) {
        RoundedRect(cr, 1, 1, 209, 21, 7);
        SetColor(cr, palette::Night, 0.85);
        cairo_fill(cr);
        DialogInkOutline(cr, 1, 1, 209, 21, 7);
    });
    DialogPicture(context, "ProgressFill", 200, 14, [](cairo_t* cr) {
        cairo_pattern_t* fill = BrassPattern(0, 0, 0, 14);
        RoundedRect(cr, 0, 0, 200, 14, 5);
        cairo_set_source(cr, fill);
        cairo_fill(cr);
        cairo_pattern_destroy(fill);
        SlantedBands(cr, 0, 0, 200, 14);
    });
}

void DialogMarble(cairo_t* cr, double cx, double cy, double r, const TColor& colour, double alpha = 1.0) {
    cairo_pattern_t* ball = cairo_pattern_create_radial(cx - r * 0.35, cy - r * 0.35, r * 0.1, cx, cy, r);
    AddStop(ball, 0.0, Mix(colour, White, 0.7), alpha);
    AddStop(ball, 0.5, colour, alpha);
    AddStop(ball, 1.0, Mix(colour, palette::Ink, 0.45), alpha);
    cairo_arc(cr, cx, cy, r, 0, 2 * Pi);
    cairo_set_source(cr, ball);
    cairo_fill(cr);
    cairo_pattern_destroy(ball);
}

void DialogBrick(cairo_t* cr, double x, double y, double w, double h) {
    cairo_pattern_t* stone = VerticalGradient(y, y + h, palette::SandLight, palette::SandDark);
    RoundedRect(cr, x, y, w, h, 2);
    cairo_set_source(cr, stone);
    cairo_fill(cr);
    cairo_pattern_destroy(stone);
    DialogInkOutline(cr, x, y, w, h, 2, 0.6);
}

// A scrap of the secret map: a torn sheet with its route and the cross where it leads.
void DialogMapPiece(cairo_t* cr, double y) {
    cairo_move_to(cr, 7, y + 4);
    cairo_line_to(cr, 31, y + 2);
    cairo_line_to(cr, 34, y + 16);
    cairo_line_to(cr, 30, y + 34);
    cairo_line_to(cr, 9, y + 36);
    cairo_line_to(cr, 5, y + 20);
    cairo_close_path(cr);
    SetColor(cr, palette::Parchment);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 1.5);
    SetColor(cr, palette::Ink, 0.85);
    cairo_stroke(cr);
    const double dashes[] = {3.0, 2.0};
    cairo_set_dash(cr, dashes, 2, 0);
    cairo_move_to(cr, 10, y + 30);
    cairo_curve_to(cr, 14, y + 18, 20, y + 26, 22, y + 14);
    cairo_set_line_width(cr, 1.2);
    SetColor(cr, palette::TealDark);
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
    cairo_set_line_width(cr, 2.5);
    SetColor(cr, palette::Coral);
    for (const double d : {-1.0, 1.0}) {
        cairo_move_to(cr, 25 - 4 * d, y + 8);
        cairo_line_to(cr, 25 + 4 * d, y + 16);
    }
    cairo_stroke(cr);
}

// The four stage-complete icons in a column, one row of 48 px each: the monument (a stepped
// pyramid), two bricks, the hourglass, and a scrap of the secret map. The game cuts the last row
// off on the levels where no map is found.
void DialogStageIcons(TArtContext& context) {
    DialogPicture(context, "StageIcons", 40, 192, [](cairo_t* cr) {
        for (int step = 0; step < 4; ++step) {
            DialogBrick(cr, 4 + step * 4, 30 - step * 8, 32 - step * 8, 8);
        }
        DialogBrick(cr, 4, 66, 16, 10);
        DialogBrick(cr, 20, 66, 16, 10);
        DialogBrick(cr, 12, 56, 16, 10);
        cairo_move_to(cr, 10, 100);
        cairo_line_to(cr, 30, 100);
        cairo_line_to(cr, 20, 116);
        cairo_line_to(cr, 30, 132);
        cairo_line_to(cr, 10, 132);
        cairo_line_to(cr, 20, 116);
        cairo_close_path(cr);
        SetColor(cr, palette::SeaGlass, 0.8);
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, 1.5);
        SetColor(cr, palette::Ink, 0.85);
        cairo_stroke(cr);
        cairo_move_to(cr, 14, 131);
        cairo_line_to(cr, 26, 131);
        cairo_line_to(cr, 20, 122);
        cairo_close_path(cr);
        SetColor(cr, palette::BrassLight);
        cairo_fill(cr);
        for (double y : {98.0, 134.0}) {
            DialogBrick(cr, 6, y - 2, 28, 4);
        }
        DialogMapPiece(cr, 150);
    });
}

constexpr int DialogExampleFrames = 8;
constexpr int DialogExampleWidth = 132;
constexpr int DialogExampleHeight = 72;
const TColor DialogExampleColours[] = {palette::Coral, palette::TealLight, palette::BrassLight};

template <typename TFrame> void DialogExample(TArtContext& context, const std::string& name, TFrame frame) {
    DialogPicture(context, "Help" + name + "." + std::to_string(DialogExampleFrames),
                  DialogExampleWidth * DialogExampleFrames, DialogExampleHeight, [&frame](cairo_t* cr) {
                      for (int i = 0; i < DialogExampleFrames; ++i) {
                          cairo_save(cr);
                          cairo_translate(cr, i * DialogExampleWidth, 0);
                          cairo_rectangle(cr, 0, 0, DialogExampleWidth, DialogExampleHeight);
                          cairo_clip(cr);
                          RoundedRect(cr, 1, 1, DialogExampleWidth - 3, DialogExampleHeight - 3, 6);
                          SetColor(cr, palette::Night, 0.9);
                          cairo_fill(cr);
                          frame(cr, i / static_cast<double>(DialogExampleFrames - 1));
                          cairo_restore(cr);
                      }
                  });
}

// A swap: the odd marble of a row trades places with the one above it, and the row of three
// vanishes.
void DialogSwapExample(TArtContext& context) {
    DialogExample(context, "Swap", [](cairo_t* cr, double t) {
        const double swap = std::clamp(t * 2.0, 0.0, 1.0);
        const double fade = std::clamp((t - 0.6) / 0.4, 0.0, 1.0);
        const double r = 12;
        for (int column = 0; column < 4; ++column) {
            const double x = 24 + column * 28;
            if (column == 2) {
                DialogMarble(cr, x, 22 + 28 * swap, r, palette::Coral, 1.0 - fade);
                DialogMarble(cr, x, 50 - 28 * swap, r, palette::TealLight);
            } else if (column < 3) {
                DialogMarble(cr, x, 22, r, DialogExampleColours[(column + 1) % 3]);
                DialogMarble(cr, x, 50, r, palette::Coral, 1.0 - fade);
            } else {
                DialogMarble(cr, x, 22, r, palette::BrassLight);
                DialogMarble(cr, x, 50, r, palette::TealLight);
            }
        }
    });
}

// Four in a row leave a star behind: the marbles shrink into the second one, which turns to a
// glowing special.
void DialogSpecialExample(TArtContext& context) {
    DialogExample(context, "Special", [](cairo_t* cr, double t) {
        const double r = 12;
        const double gather = std::clamp(t * 1.6, 0.0, 1.0);
        for (int column = 0; column < 4; ++column) {
            const double home = 24 + column * 28;
            const double x = home + (52 - home) * gather;
            if (gather < 1.0) {
                DialogMarble(cr, x, 36, r * (1.0 - 0.5 * gather), palette::TealLight);
            }
        }
        if (gather >= 1.0) {
            const double glow = 0.5 + 0.5 * std::sin(t * 4 * Pi);
            cairo_arc(cr, 52, 36, 18, 0, 2 * Pi);
            SetColor(cr, palette::BrassLight, 0.25 + 0.25 * glow);
            cairo_fill(cr);
            DialogMarble(cr, 52, 36, r, palette::TealLight);
            cairo_move_to(cr, 52, 26);
            for (int k = 1; k <= 10; ++k) {
                const double a = -Pi / 2 + k * Pi / 5;
                const double radius = k % 2 ? 4.0 : 9.0;
                cairo_line_to(cr, 52 + radius * std::cos(a), 36 + radius * std::sin(a));
            }
            cairo_close_path(cr);
            SetColor(cr, White, 0.9);
            cairo_fill(cr);
        }
    });
}

// A match on a cell with a brick layer breaks the layer, and the brick flies off to the builders.
void DialogBricksExample(TArtContext& context) {
    DialogExample(context, "Bricks", [](cairo_t* cr, double t) {
        const double r = 12;
        const double fade = std::clamp(t * 2.5, 0.0, 1.0);
        for (int column = 0; column < 3; ++column) {
            const double x = 24 + column * 28;
            cairo_rectangle(cr, x - 14, 36, 28, 28);
            SetColor(cr, palette::SandDark, column == 1 ? 0.8 * (1.0 - fade) : 0.0);
            cairo_fill(cr);
            DialogMarble(cr, x, 50, r, palette::BrassLight, 1.0 - fade);
        }
        const double fly = std::clamp((t - 0.3) / 0.7, 0.0, 1.0);
        DialogBrick(cr, 42 + 70 * fly, 44 - 34 * std::sin(fly * Pi) - 10 * fly, 20, 12);
    });
}

} // namespace

void DrawDialogArt(TArtContext& context) {
    DialogFrame(context);
    DialogButtons(context);
    DialogSlider(context);
    DialogCheckBoxes(context);
    DialogProgress(context);
    DialogStageIcons(context);
    DialogSwapExample(context);
    DialogSpecialExample(context);
    DialogBricksExample(context);
}

} // namespace artgen
