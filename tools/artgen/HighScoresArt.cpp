// The high-score dialog's pictures: the sandstone board behind the table, the glow of a rank
// under the pointer, the parchment plate of the rank tips, the medals of the finished passes
// (bronze, silver and gold, one strip) and the seven rank pictures, from the apprentice's trowel
// to the keeper's crowned monument, each on a shield that grows richer with the rank.

#include "ArtGenerator.h"
#include "ArtPalette.h"

#include <cmath>
#include <string>

namespace artgen {

namespace {

// Draws the high-score dialog's pictures into new cairo surfaces and writes each one as a PNG
// under this folder. DrawHighScoresArt calls five builders in turn. Each builder creates its own
// surface and context, draws, destroys the context and passes the surface to SavePng, so no
// drawing state passes between them. A rank picture is built in two layers on one 80-unit square:
// RankShield first, then RankEmblem. The three medals share one strip surface, and PassMedal draws
// each at its own horizontal offset.
const std::string HighScoresFolder = "gfx/ui/highscores/";
// Side of each rank square. RankShield places shapes as fractions of it, and RankEmblem uses fixed
// pixel offsets from its centre, so those offsets assume this value.
constexpr int RankPictureSize = 80;
// Width of one medal frame. With 3 frames the strip is 144 x 48, and the frame count also goes
// into the strip's file name.
constexpr int PassMedalSize = 48;
constexpr int PassMedalFrames = 3;

// Every picture except the medal strip is saved through here, so the name "Board" becomes
// "gfx/ui/highscores/Board.png".
void SaveHighScoresPicture(TArtContext& context, const std::string& name, cairo_surface_t* surface) {
    SavePng(context, HighScoresFolder + name + ".png", surface);
}

void HighScoresBoard(TArtContext& context) {
    const int size = 96;
    cairo_surface_t* surface = NewSurface(size, size);
    cairo_t* cr = cairo_create(surface);
    // The shadow is laid first, shifted by twice the shadow offset. It is one unit smaller than
    // the brass body (size - 8 against size - 7), so the body covers most of it and only a rim
    // shows below and to the right.
    RoundedRect(cr, 3 + ShadowOffsetX * 2, 3 + ShadowOffsetY * 2, size - 8, size - 8, 14);
    SetColor(cr, palette::Ink, ShadowAlpha);
    cairo_fill(cr);
    // The brass gradient runs from y 2 to y 92, the board's top to its bottom. The pattern is
    // destroyed once the fill has used it.
    cairo_pattern_t* brass = BrassPattern(0, 2, 0, size - 4);
    RoundedRect(cr, 2, 2, size - 7, size - 7, 14);
    cairo_set_source(cr, brass);
    cairo_fill(cr);
    cairo_pattern_destroy(brass);
    // Flat inside: the middle is stretched over the whole board.
    const TColor face = Mix(palette::TealDark, palette::Night, 0.6);
    // The face is inset 7 units inside the brass body (9 against 2, and 75 wide against 89), which
    // leaves an even 7-unit brass frame on every side.
    RoundedRect(cr, 9, 9, size - 21, size - 21, 9);
    SetColor(cr, face, 0.94);
    cairo_fill(cr);
    // The outer outline is rebuilt after the face fill and stroked last, so its ink edge lies over
    // the brass, the face and the shadow rim.
    RoundedRect(cr, 2, 2, size - 7, size - 7, 14);
    SetColor(cr, palette::Ink, 0.85);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    cairo_destroy(cr);
    SaveHighScoresPicture(context, "Board", surface);
}

void RankGlowPicture(TArtContext& context) {
    const int size = 40;
    cairo_surface_t* surface = NewSurface(size, size);
    cairo_t* cr = cairo_create(surface);
    // fill_preserve keeps the rounded rectangle as the current path. The same shape therefore gets
    // a faint 0.28 wash and then a strong 0.9 edge in the same colour.
    RoundedRect(cr, 2, 2, size - 4, size - 4, 10);
    SetColor(cr, palette::BrassLight, 0.28);
    cairo_fill_preserve(cr);
    SetColor(cr, palette::BrassLight, 0.9);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    cairo_destroy(cr);
    SaveHighScoresPicture(context, "RankGlow", surface);
}

void RankTipPlate(TArtContext& context) {
    const int w = 48;
    const int h = 40;
    cairo_surface_t* surface = NewSurface(w, h);
    cairo_t* cr = cairo_create(surface);
    // As on the board, the shadow is drawn first at one shadow offset. The plate at (1.5, 1.5), 43
    // x 35 inside the 48 x 40 picture, then covers most of it.
    RoundedRect(cr, 2 + ShadowOffsetX, 2 + ShadowOffsetY, w - 5, h - 5, 8);
    SetColor(cr, palette::Ink, ShadowAlpha);
    cairo_fill(cr);
    RoundedRect(cr, 1.5, 1.5, w - 5, h - 5, 8);
    SetColor(cr, palette::Night, 0.92);
    cairo_fill_preserve(cr);
    SetColor(cr, palette::BrassLight);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    cairo_destroy(cr);
    SaveHighScoresPicture(context, "TipPlate", surface);
}

// A round medal on a ribbon; `metal` lightest and darkest tone.
void PassMedal(cairo_t* cr, double x, TColor light, TColor dark) {
    // The medal is centred in its 48-wide frame at x + 24. The ribbon runs from y 2 to 22, and the
    // disc of radius 15 at y 30 reaches up to y 15. The disc therefore covers the ribbon's lower
    // ends, which is why the ribbon is drawn first.
    const double cx = x + PassMedalSize / 2.0;
    // The ribbon: two coral tails behind the disc.
    for (int side = -1; side <= 1; side += 2) {
        // side -1 builds the left tail, from cx - 4 and cx - 14 at the top narrowing to cx - 8 and
        // cx - 1 at y 22, and fills it coral. side 1 builds its mirror image and fills it light
        // teal.
        cairo_move_to(cr, cx + side * 4, 2);
        cairo_line_to(cr, cx + side * 14, 2);
        cairo_line_to(cr, cx + side * 8, 22);
        cairo_line_to(cr, cx + side * 1, 22);
        cairo_close_path(cr);
        SetColor(cr, side < 0 ? palette::Coral : palette::TealLight);
        cairo_fill_preserve(cr);
        SetColor(cr, palette::Ink, 0.7);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    }
    const double cy = 30;
    // The gradient starts from a small circle up and to the left of the centre, so the lightened
    // tone sits there and darkens toward the rim. The outer radius of 16 just covers the radius-15
    // disc.
    cairo_pattern_t* disc = cairo_pattern_create_radial(cx - 4, cy - 5, 2, cx, cy, 16);
    AddStop(disc, 0, Mix(light, White, 0.5));
    AddStop(disc, 0.5, light);
    AddStop(disc, 1, dark);
    cairo_arc(cr, cx, cy, 15, 0, 2 * Pi);
    cairo_set_source(cr, disc);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(disc);
    SetColor(cr, palette::Ink, 0.85);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    // A quill pressed into the disc.
    cairo_move_to(cr, cx - 7, cy + 8);
    // The two curves go out from the lower-left point to (cx + 8, cy - 9) and back by a tighter
    // path. Together they enclose a thin leaf shape, which is filled in the medal's own dark tone.
    cairo_curve_to(cr, cx - 2, cy, cx + 4, cy - 6, cx + 8, cy - 9);
    cairo_curve_to(cr, cx + 3, cy - 2, cx, cy + 3, cx - 7, cy + 8);
    SetColor(cr, dark, 0.9);
    cairo_fill(cr);
    cairo_arc(cr, cx, cy, 11, 0, 2 * Pi);
    SetColor(cr, White, 0.35);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

void PassMedals(TArtContext& context) {
    // PassMedal takes the frame's left edge, so frame f starts at f * 48. Frame 0 gets bronze
    // tones, frame 1 silver and frame 2 the palette's brass.
    cairo_surface_t* surface = NewSurface(PassMedalSize * PassMedalFrames, PassMedalSize);
    cairo_t* cr = cairo_create(surface);
    PassMedal(cr, 0, Rgb(0xD9, 0x93, 0x5B), Rgb(0x8A, 0x4E, 0x24));
    PassMedal(cr, PassMedalSize, Rgb(0xE4, 0xE8, 0xEC), Rgb(0x86, 0x8E, 0x98));
    PassMedal(cr, 2 * PassMedalSize, palette::BrassLight, palette::BrassDark);
    cairo_destroy(cr);
    // The name follows the same "<name>.<frames>.png" form that SaveStrip in GemArt.h writes, here
    // "Medals.3.png".
    SavePng(context, HighScoresFolder + "Medals." + std::to_string(PassMedalFrames) + ".png", surface);
}

// The shield every rank stands on: sandstone for the lowest, teal, then brass for the highest.
void RankShield(cairo_t* cr, int rank) {
    // The shield is one closed path. Its straight top runs from 14% to 86% of the width at 10%
    // height, and two curves meet in a point at the bottom centre, 94% down.
    const double s = RankPictureSize;
    cairo_move_to(cr, s * 0.14, s * 0.10);
    cairo_line_to(cr, s * 0.86, s * 0.10);
    cairo_curve_to(cr, s * 0.88, s * 0.55, s * 0.74, s * 0.80, s * 0.50, s * 0.94);
    cairo_curve_to(cr, s * 0.26, s * 0.80, s * 0.12, s * 0.55, s * 0.14, s * 0.10);
    cairo_close_path(cr);
    // Tones by rank: ranks 1 and 2 are sandstone, 3 to 5 teal, and 6 and 7 brass.
    const TColor top = rank <= 2 ? palette::SandLight : rank <= 5 ? palette::TealLight : palette::BrassLight;
    const TColor bottom = rank <= 2 ? palette::SandDark : rank <= 5 ? palette::TealDark : palette::BrassDark;
    cairo_pattern_t* face = VerticalGradient(s * 0.1, s * 0.94, top, bottom);
    cairo_set_source(cr, face);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(face);
    SetColor(cr, palette::Ink, 0.9);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    // Stars along the top, one per rank above the first.
    for (int star = 0; star < rank - 1; ++star) {
        // Stars sit 8.5 units apart, centred on x 40. For rank 4 there are three stars, at offsets
        // -8.5, 0 and +8.5. Rank 1 draws no stars.
        const double cx = s * 0.5 + (star - (rank - 2) / 2.0) * 8.5;
        const double cy = s * 0.19;
        // Ten vertices at 36-degree steps from straight up, alternating an outer radius of 3.6 and
        // an inner radius of 1.6, make a five-pointed star.
        for (int p = 0; p < 10; ++p) {
            const double a = -Pi / 2 + p * Pi / 5;
            const double r = p % 2 ? 1.6 : 3.6;
            if (p == 0) {
                cairo_move_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
            } else {
                cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
            }
        }
        cairo_close_path(cr);
        // Ranks 6 and 7 stand on brass, so their stars change from brass light to night.
        SetColor(cr, rank >= 6 ? palette::Night : palette::BrassLight);
        cairo_fill(cr);
    }
}

// Draws one outlined sandstone block. It sets its own 1.2 line width, which stays in force for any
// later stroke in the same emblem.
void EmblemStone(cairo_t* cr, double x, double y, double w, double h) {
    cairo_rectangle(cr, x, y, w, h);
    SetColor(cr, palette::SandLight);
    cairo_fill_preserve(cr);
    SetColor(cr, palette::Ink, 0.9);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
}

// What each rank carries on its shield: the tools and works of a builder's life.
void RankEmblem(cairo_t* cr, int rank) {
    // All emblem coordinates are absolute on the 80-unit square with cx = 40; for example, 0.42 *
    // 80 = 33.6. The 1.4 width set below applies to strokes made before any EmblemStone call.
    const double s = RankPictureSize;
    const double cx = s / 2;
    cairo_set_line_width(cr, 1.4);
    switch (rank) {
    case 1: // the apprentice's trowel
        cairo_move_to(cr, cx - 12, s * 0.42);
        cairo_line_to(cr, cx + 12, s * 0.42);
        cairo_line_to(cr, cx, s * 0.70);
        cairo_close_path(cr);
        SetColor(cr, Rgb(0xB8, 0xBE, 0xC4));
        cairo_fill_preserve(cr);
        SetColor(cr, palette::Ink);
        cairo_stroke(cr);
        // The handle runs from y 24 to 33.6 and ends exactly on the blade's top edge.
        cairo_rectangle(cr, cx - 2, s * 0.30, 4, s * 0.12);
        SetColor(cr, palette::Coral);
        cairo_fill(cr);
        break;
    case 2: // a stone carried on a yoke
        cairo_move_to(cr, cx - 18, s * 0.38);
        cairo_line_to(cr, cx + 18, s * 0.38);
        SetColor(cr, palette::Ink);
        cairo_set_line_width(cr, 2.5);
        cairo_stroke(cr);
        // The yoke is at y 30.4 and the stone's top at 35.2, so the stone hangs just below it.
        EmblemStone(cr, cx - 9, s * 0.44, 18, 14);
        break;
    case 3: // a wall of three courses
        for (int course = 0; course < 3; ++course) {
            // Courses rise by 8 from y 51.2. Each course has three 10 x 8 stones starting at x 24,
            // so the wall is 30 wide and 24 high.
            const double y = s * 0.64 - course * 8;
            const double shift = course % 2 ? 5 : 0;
            for (int b = 0; b < 3; ++b) {
                EmblemStone(cr, cx - 16 + shift + b * 10 - (course % 2 ? 5 : 0), y, 10, 8);
            }
        }
        break;
    case 4: // a tower
        // The body spans y 28.8 to 62.8. The 4 x 4 merlons at x 31, 38 and 45 sit on its top at y
        // 24.8, and the door stops 1 unit above the base.
        EmblemStone(cr, cx - 8, s * 0.36, 16, 34);
        for (int m = 0; m < 3; ++m) {
            EmblemStone(cr, cx - 9 + m * 7, s * 0.31, 4, 4);
        }
        cairo_rectangle(cr, cx - 2.5, s * 0.66, 5, 9);
        SetColor(cr, palette::Ink);
        cairo_fill(cr);
        break;
    case 5: // the master's mallet and chisel crossed
        // save and restore keep the move and the rotation inside this case. The mallet is drawn at
        // -45 degrees and the chisel after a further 90-degree turn, so the two cross at right
        // angles at (40, 41.6).
        cairo_save(cr);
        cairo_translate(cr, cx, s * 0.52);
        cairo_rotate(cr, -Pi / 4);
        cairo_rectangle(cr, -2, -14, 4, 28);
        SetColor(cr, palette::BrassDark);
        cairo_fill(cr);
        cairo_rectangle(cr, -7, -18, 14, 8);
        SetColor(cr, palette::SandDark);
        cairo_fill_preserve(cr);
        SetColor(cr, palette::Ink);
        cairo_stroke(cr);
        cairo_rotate(cr, Pi / 2);
        cairo_rectangle(cr, -1.5, -16, 3, 30);
        SetColor(cr, Rgb(0xB8, 0xBE, 0xC4));
        cairo_fill_preserve(cr);
        SetColor(cr, palette::Ink);
        cairo_stroke(cr);
        cairo_restore(cr);
        break;
    case 6: // the architect's compass over a plan
        // The plan's top is at y 44.8 and the compass legs end at y 52.8, so the legs stand inside
        // the plan.
        cairo_rectangle(cr, cx - 15, s * 0.56, 30, 14);
        SetColor(cr, palette::Parchment);
        cairo_fill_preserve(cr);
        SetColor(cr, palette::Ink);
        cairo_stroke(cr);
        cairo_move_to(cr, cx - 10, s * 0.66);
        cairo_line_to(cr, cx, s * 0.32);
        cairo_line_to(cr, cx + 10, s * 0.66);
        SetColor(cr, palette::Ink);
        cairo_set_line_width(cr, 2.2);
        cairo_stroke(cr);
        cairo_arc(cr, cx, s * 0.32, 3, 0, 2 * Pi);
        SetColor(cr, palette::Coral);
        cairo_fill(cr);
        break;
    default: // the keeper: a stepped monument under a crown of light
        // The default case also catches any rank above 7. Blocks 34, 26, 18 and 10 wide are
        // stacked upward from y 56, each centred on x 40.
        for (int step = 0; step < 4; ++step) {
            const double w = 34 - step * 8;
            EmblemStone(cr, cx - w / 2, s * 0.70 - step * 8, w, 8);
        }
        cairo_arc(cr, cx, s * 0.36, 6, 0, 2 * Pi);
        SetColor(cr, White, 0.9);
        cairo_fill(cr);
        // The eight rays, 45 degrees apart and running from radius 8 to radius 12, are added to
        // one path and stroked once.
        for (int ray = 0; ray < 8; ++ray) {
            const double a = ray * Pi / 4;
            cairo_move_to(cr, cx + 8 * std::cos(a), s * 0.36 + 8 * std::sin(a));
            cairo_line_to(cr, cx + 12 * std::cos(a), s * 0.36 + 12 * std::sin(a));
        }
        SetColor(cr, White, 0.9);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
        break;
    }
}

void RankPictures(TArtContext& context) {
    for (int rank = 1; rank <= 7; ++rank) {
        cairo_surface_t* surface = NewSurface(RankPictureSize, RankPictureSize);
        cairo_t* cr = cairo_create(surface);
        RankShield(cr, rank);
        RankEmblem(cr, rank);
        cairo_destroy(cr);
        // Names are padded to two digits, so rank 3 is saved as "Rank03.png".
        SaveHighScoresPicture(context, (rank < 10 ? "Rank0" : "Rank") + std::to_string(rank), surface);
    }
}

} // namespace

// The builders share nothing but the context, so their order only decides the order in which files
// are written.
void DrawHighScoresArt(TArtContext& context) {
    HighScoresBoard(context);
    RankGlowPicture(context);
    RankTipPlate(context);
    PassMedals(context);
    RankPictures(context);
}

} // namespace artgen
