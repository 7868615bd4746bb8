// The monuments of the nine levels, each as two pictures cut into the level's construction grid:
// the finished monument ("MarvaneFinal") and its building site ("MarvaneBuild": the same outline
// pegged out in chalk over bare foundations, with a few blocks lying about). The construction view
// shows a built cell from the first and an empty one from the second, so a half-built monument
// rises in finished stone over its own plan. Shapes are laid out in grid units, so every cell of
// the outline is covered by the monument; the medal of each level carries its monument in brass.

#include "ArtGenerator.h"
#include "ArtPalette.h"
#include "MonumentSite.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace artgen {

// Named inside the anonymous namespace: a unity batch puts the families in one unit.
namespace {
namespace monument {

struct TStone {
    TColor Light;
    TColor Dark;
};

const TStone Sandstone{Rgb(246, 236, 212), Rgb(198, 174, 132)};
const TStone Ash{Rgb(222, 216, 206), Rgb(132, 124, 118)};
const TStone BlueStone{Rgb(214, 226, 240), Rgb(118, 140, 172)};
const TStone Marble{Rgb(252, 249, 242), Rgb(198, 190, 178)};
const TStone SeaRock{Rgb(226, 216, 196), Rgb(140, 128, 110)};
const TStone Limewash{Rgb(248, 242, 226), Rgb(204, 188, 156)};

const TColor Timber = Rgb(150, 102, 58);
const TColor TimberDark = Rgb(92, 60, 34);
const TColor Thatch = Rgb(226, 186, 104);
const TColor ThatchDark = Rgb(158, 112, 48);
const TColor Sea = Rgb(70, 150, 160);
const TColor SeaDeep = Rgb(28, 91, 102);
const TColor Chalk = Rgb(252, 250, 244);
const TColor Shade = Rgb(52, 44, 52);

using TPathFn = void (*)(cairo_t*, const TMonumentSite&);

// A monument: what stands there before any work (water, marsh), the masonry's silhouette as a
// path, and what is drawn over the finished stone.
struct TDesign {
    const char* Name;
    TStone Stone;
    TPathFn Ground;
    TPathFn Body;
    TPathFn Dress;
};

// ---- drawing helpers, in grid units of the site ----

void Box(cairo_t* cr, const TMonumentSite& s, double c0, double r0, double c1, double r1) {
    cairo_rectangle(cr, s.X(c0), s.Y(r0), s.X(c1) - s.X(c0), s.Y(r1) - s.Y(r0));
}

// A polygon of grid points, drawn clockwise so that overlapping pieces join under the winding rule.
void Polygon(cairo_t* cr, const TMonumentSite& s, std::initializer_list<std::pair<double, double>> points) {
    bool first = true;
    for (const auto& [c, r] : points) {
        if (first) {
            cairo_move_to(cr, s.X(c), s.Y(r));
            first = false;
        } else {
            cairo_line_to(cr, s.X(c), s.Y(r));
        }
    }
    cairo_close_path(cr);
}

// The upper half of an ellipse standing on row `base`, clockwise.
void HalfEllipse(cairo_t* cr, const TMonumentSite& s, double cc, double base, double a, double b) {
    cairo_save(cr);
    cairo_translate(cr, s.X(cc), s.Y(base));
    cairo_scale(cr, a * s.Cell, b * s.Cell);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, Pi, 2 * Pi);
    cairo_close_path(cr);
    cairo_restore(cr);
}

void Fill(cairo_t* cr, const TColor& c, double alpha = 1.0) {
    SetColor(cr, c, alpha);
    cairo_fill(cr);
}

void Stroke(cairo_t* cr, const TColor& c, double width, double alpha = 1.0) {
    SetColor(cr, c, alpha);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

void Line(cairo_t* cr, const TMonumentSite& s, double c0, double r0, double c1, double r1) {
    cairo_move_to(cr, s.X(c0), s.Y(r0));
    cairo_line_to(cr, s.X(c1), s.Y(r1));
}

// A vertical gradient fill of the current path over rows r0..r1.
void FillVertical(cairo_t* cr, const TMonumentSite& s, double r0, double r1, const TColor& top,
                  const TColor& bottom, double alpha = 1.0) {
    cairo_pattern_t* pattern = cairo_pattern_create_linear(0, s.Y(r0), 0, s.Y(r1));
    AddStop(pattern, 0, top, alpha);
    AddStop(pattern, 1, bottom, alpha);
    cairo_set_source(cr, pattern);
    cairo_fill(cr);
    cairo_pattern_destroy(pattern);
}

// Stone lit from the upper left: pale at the top left of the picture, deeper at the bottom right.
cairo_pattern_t* StonePattern(const TMonumentSite& s, const TStone& stone, double darken = 0.0) {
    cairo_pattern_t* pattern = cairo_pattern_create_linear(0, 0, s.Width() * 0.6, s.Height());
    AddStop(pattern, 0.0, Mix(Mix(stone.Light, White, 0.4), stone.Dark, darken));
    AddStop(pattern, 0.45, Mix(stone.Light, stone.Dark, 0.25 + darken));
    AddStop(pattern, 1.0, Mix(stone.Dark, palette::Ink, 0.1 + darken * 0.5));
    return pattern;
}

// Courses of blocks over the whole picture (the caller clips): mortar joints in shade with a lit
// line under each, the vertical joints staggered from course to course.
void Courses(cairo_t* cr, const TMonumentSite& s, double alpha) {
    const double course = s.Cell / 2.0;
    const double block = s.Cell * 0.75;
    // Each block a shade apart from its neighbours, the same on every run.
    int row = 0;
    for (double y = s.Height(); y > 0; y -= course, ++row) {
        const double shift = (row % 2) * block / 2;
        int index = 0;
        for (double x = shift - block; x < s.Width(); x += block, ++index) {
            const unsigned hash =
                (static_cast<unsigned>(row) * 73856093u) ^ (static_cast<unsigned>(index) * 19349663u);
            const double shade = static_cast<double>(hash % 97) / 96.0 - 0.5;
            cairo_rectangle(cr, x, y - course, block, course);
            SetColor(cr, shade > 0 ? White : palette::Ink, std::fabs(shade) * alpha * 0.6);
            cairo_fill(cr);
        }
    }
    cairo_set_line_width(cr, 0.8);
    row = 0;
    for (double y = s.Height(); y > 0; y -= course, ++row) {
        cairo_move_to(cr, 0, y);
        cairo_line_to(cr, s.Width(), y);
        const double shift = (row % 2) * block / 2;
        for (double x = shift; x < s.Width(); x += block) {
            cairo_move_to(cr, x, y);
            cairo_line_to(cr, x, y - course);
        }
    }
    SetColor(cr, palette::Ink, alpha);
    cairo_stroke(cr);
    for (double y = s.Height() + 1; y > 0; y -= course) {
        cairo_move_to(cr, 0, y);
        cairo_line_to(cr, s.Width(), y);
    }
    SetColor(cr, White, alpha * 0.9);
    cairo_stroke(cr);
}

// A lit rim inside the top and left edges of the current body and a shaded one inside its bottom
// and right edges: the path drawn again, moved, inside a clip of itself.
void Rims(cairo_t* cr, const TMonumentSite& s, TPathFn body, double lit, double shaded) {
    cairo_save(cr);
    body(cr, s);
    cairo_clip(cr);
    cairo_save(cr);
    cairo_translate(cr, 1.2, 1.2);
    body(cr, s);
    cairo_restore(cr);
    Stroke(cr, White, 1.6, lit);
    cairo_save(cr);
    cairo_translate(cr, -1.2, -1.2);
    body(cr, s);
    cairo_restore(cr);
    Stroke(cr, palette::Ink, 1.6, shaded);
    cairo_restore(cr);
}

// A stone block lying on the ground with its lit top and shadow.
void LyingBlock(cairo_t* cr, double x, double ground, double w, double h, const TStone& stone) {
    cairo_rectangle(cr, x + ShadowOffsetX + 1, ground - h + ShadowOffsetY, w, h);
    SetColor(cr, palette::Ink, ShadowAlpha);
    cairo_fill(cr);
    cairo_rectangle(cr, x, ground - h, w, h);
    cairo_pattern_t* pattern = VerticalGradient(ground - h, ground, Mix(stone.Light, White, 0.3), stone.Dark);
    cairo_set_source(cr, pattern);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(pattern);
    Stroke(cr, palette::Ink, 0.8, 0.6);
    cairo_move_to(cr, x + 0.8, ground - h + 0.8);
    cairo_line_to(cr, x + w - 0.8, ground - h + 0.8);
    Stroke(cr, White, 0.8, 0.6);
}

// A surveyor's stake, its head lit on the left.
void Peg(cairo_t* cr, double x, double ground, double height) {
    cairo_move_to(cr, x - 1.2, ground - height);
    cairo_line_to(cr, x + 1.2, ground - height);
    cairo_line_to(cr, x + 0.6, ground);
    cairo_line_to(cr, x - 0.6, ground);
    cairo_close_path(cr);
    Fill(cr, Timber);
    cairo_rectangle(cr, x - 1.2, ground - height, 2.4, 1.6);
    Fill(cr, palette::Coral);
}

// ---- the two pictures ----

// Dressed masonry in the shape of `body`: its shadow, the lit stone, courses and rims.
void Masonry(cairo_t* cr, const TMonumentSite& s, TPathFn body, const TStone& stoneColours) {
    cairo_save(cr);
    cairo_translate(cr, ShadowOffsetX + 0.5, ShadowOffsetY + 0.5);
    body(cr, s);
    cairo_restore(cr);
    Fill(cr, palette::Ink, ShadowAlpha);
    body(cr, s);
    cairo_pattern_t* stone = StonePattern(s, stoneColours);
    cairo_set_source(cr, stone);
    cairo_fill(cr);
    cairo_pattern_destroy(stone);
    cairo_save(cr);
    body(cr, s);
    cairo_clip(cr);
    Courses(cr, s, 0.16);
    cairo_restore(cr);
    Rims(cr, s, body, 0.45, 0.3);
    body(cr, s);
    Stroke(cr, palette::Ink, 1.0, 0.55);
}

void DrawBuilt(cairo_t* cr, const TMonumentSite& s, const TDesign& d) {
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    if (d.Ground) {
        d.Ground(cr, s);
    }
    Masonry(cr, s, d.Body, d.Stone);
    d.Dress(cr, s);
}

// The foundations are the monument's lowest half row in rough stone; above them the outline is
// pegged out in chalk on a pale wash, with chalk lines where the courses will run.
void DrawSite(cairo_t* cr, const TMonumentSite& s, const TDesign& d) {
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    if (d.Ground) {
        d.Ground(cr, s);
    }
    d.Body(cr, s);
    Fill(cr, Chalk, 0.14);
    const double footTop = s.Height() - s.Cell * 0.45;
    cairo_save(cr);
    d.Body(cr, s);
    cairo_clip(cr);
    cairo_rectangle(cr, 0, footTop, s.Width(), s.Height() - footTop);
    cairo_pattern_t* stone = StonePattern(s, d.Stone, 0.25);
    cairo_set_source(cr, stone);
    cairo_fill(cr);
    cairo_pattern_destroy(stone);
    cairo_move_to(cr, 0, footTop + 0.5);
    cairo_line_to(cr, s.Width(), footTop + 0.5);
    Stroke(cr, White, 1.0, 0.5);
    // Chalk lines of the courses to come.
    const double dashes[] = {2.0, 3.0};
    cairo_set_dash(cr, dashes, 2, 0);
    for (int row = 1; row < s.Rows; ++row) {
        cairo_move_to(cr, 0, s.Y(row));
        cairo_line_to(cr, s.Width(), s.Y(row));
    }
    Stroke(cr, Chalk, 0.8, 0.35);
    cairo_restore(cr);
    // The pegged-out outline.
    const double outline[] = {4.0, 2.5};
    cairo_set_dash(cr, outline, 2, 0);
    d.Body(cr, s);
    Stroke(cr, palette::Ink, 2.2, 0.25);
    d.Body(cr, s);
    Stroke(cr, Chalk, 1.2, 0.9);
    cairo_set_dash(cr, nullptr, 0, 0);
    double x0 = 0;
    double y0 = 0;
    double x1 = 0;
    double y1 = 0;
    d.Body(cr, s);
    cairo_path_extents(cr, &x0, &y0, &x1, &y1);
    cairo_new_path(cr);
    const double ground = s.Height() - 0.5;
    // A string between two stakes at the foot.
    cairo_move_to(cr, x0 + 2, ground - s.Cell * 0.55);
    cairo_line_to(cr, x1 - 2, ground - s.Cell * 0.55);
    Stroke(cr, palette::Coral, 0.7, 0.8);
    Peg(cr, x0 + 2, ground, s.Cell * 0.7);
    Peg(cr, x1 - 2, ground, s.Cell * 0.7);
    // Blocks lying ready at the foot.
    const double w = s.Cell * 0.8;
    const double h = s.Cell * 0.45;
    for (double at : {0.18, 0.47, 0.74}) {
        const double x = x0 + (x1 - x0) * at;
        LyingBlock(cr, x, ground, w, h, d.Stone);
    }
    LyingBlock(cr, x0 + (x1 - x0) * 0.47 + w * 0.25, ground - h, w * 0.8, h, d.Stone);
}

// ---- 1: the Lantern Spire of Orrin, a stepped tower crowned with a brass lamp ----

void SpireBody(cairo_t* cr, const TMonumentSite& s) {
    Box(cr, s, 0, 11, 9, 12);
    Box(cr, s, 1, 9, 8, 11.05);
    Box(cr, s, 2, 7, 7, 9.05);
    Polygon(cr, s, {{3, 7.05}, {3.12, 2}, {5.88, 2}, {6, 7.05}});
    Box(cr, s, 3.25, 1, 5.75, 2.05);
    HalfEllipse(cr, s, 4.5, 1.02, 1.25, 0.95);
}

void Cornice(cairo_t* cr, const TMonumentSite& s, double c0, double c1, double r) {
    Box(cr, s, c0, r, c1, r + 0.22);
    Fill(cr, White, 0.5);
    Line(cr, s, c0, r + 0.22, c1, r + 0.22);
    Stroke(cr, palette::Ink, 0.9, 0.45);
}

// A dark arched opening, its sill lit.
void ArchedWindow(cairo_t* cr, const TMonumentSite& s, double cc, double r0, double w, double h) {
    const double x = s.X(cc);
    const double rad = w * s.Cell / 2;
    cairo_new_sub_path(cr);
    cairo_arc(cr, x, s.Y(r0) + rad, rad, Pi, 2 * Pi);
    cairo_line_to(cr, x + rad, s.Y(r0 + h));
    cairo_line_to(cr, x - rad, s.Y(r0 + h));
    cairo_close_path(cr);
    Fill(cr, Shade, 0.85);
    Line(cr, s, cc - w / 2, r0 + h + 0.03, cc + w / 2, r0 + h + 0.03);
    Stroke(cr, White, 0.8, 0.6);
}

void SpireDress(cairo_t* cr, const TMonumentSite& s) {
    Cornice(cr, s, 0, 9, 11);
    Cornice(cr, s, 1, 8, 9);
    Cornice(cr, s, 2, 7, 7);
    Cornice(cr, s, 3.05, 5.95, 2);
    ArchedWindow(cr, s, 4.5, 10.1, 1.0, 1.9);
    for (double r : {3.0, 4.6}) {
        ArchedWindow(cr, s, 4.5, r, 0.42, 0.9);
    }
    for (double cc : {3.2, 5.8}) {
        ArchedWindow(cr, s, cc, 7.6, 0.4, 0.9);
    }
    for (double cc : {2.2, 4.5, 6.8}) {
        ArchedWindow(cr, s, cc, 9.45, 0.36, 0.8);
    }
    // The lamp: a glowing glass room in a brass frame under a brass dome.
    cairo_pattern_t* glow =
        cairo_pattern_create_radial(s.X(4.5), s.Y(1.5), 0, s.X(4.5), s.Y(1.5), s.Cell * 2.2);
    AddStop(glow, 0, palette::BrassLight, 0.55);
    AddStop(glow, 1, palette::BrassLight, 0.0);
    cairo_set_source(cr, glow);
    cairo_arc(cr, s.X(4.5), s.Y(1.5), s.Cell * 2.2, 0, 2 * Pi);
    cairo_fill(cr);
    cairo_pattern_destroy(glow);
    Box(cr, s, 3.25, 1, 5.75, 2);
    cairo_pattern_t* glass = VerticalGradient(s.Y(1), s.Y(2), Rgb(255, 246, 200), palette::BrassLight);
    cairo_set_source(cr, glass);
    cairo_fill(cr);
    cairo_pattern_destroy(glass);
    for (double cc : {3.25, 3.9, 4.5, 5.1, 5.75}) {
        Line(cr, s, cc, 1, cc, 2);
    }
    Line(cr, s, 3.1, 1, 5.9, 1);
    Line(cr, s, 3.1, 2, 5.9, 2);
    cairo_pattern_t* brass = BrassPattern(s.X(3), s.Y(0), s.X(6), s.Y(2));
    cairo_set_source(cr, brass);
    cairo_set_line_width(cr, 1.4);
    cairo_stroke(cr);
    HalfEllipse(cr, s, 4.5, 1.02, 1.25, 0.95);
    cairo_set_source(cr, brass);
    cairo_fill_preserve(cr);
    Stroke(cr, palette::Ink, 0.9, 0.6);
    Polygon(cr, s, {{4.35, 0.1}, {4.5, -0.85}, {4.65, 0.1}});
    cairo_set_source(cr, brass);
    cairo_fill(cr);
    cairo_arc(cr, s.X(4.5), s.Y(0.12), s.Cell * 0.14, 0, 2 * Pi);
    cairo_set_source(cr, brass);
    cairo_fill(cr);
    cairo_pattern_destroy(brass);
    HalfEllipse(cr, s, 4.2, 0.95, 0.45, 0.5);
    Fill(cr, White, 0.35);
}

// ---- 2: the Tide Gate of Valmere, twin pylons and a carved lintel over a sea lock ----

void GateGround(cairo_t* cr, const TMonumentSite& s) {
    Box(cr, s, 0, s.Rows - 0.55, s.Columns, s.Rows);
    FillVertical(cr, s, s.Rows - 0.55, s.Rows, Sea, SeaDeep, 0.9);
    for (double cc = 0.3; cc < s.Columns; cc += 1.1) {
        Line(cr, s, cc, s.Rows - 0.35, cc + 0.5, s.Rows - 0.35);
    }
    Stroke(cr, White, 0.8, 0.5);
}

void GateBody(cairo_t* cr, const TMonumentSite& s) {
    for (double c : {0.0, 10.0}) {
        Polygon(cr, s, {{c + 0.12, 0}, {c + 1, -0.8}, {c + 1.88, 0}, {c + 2, 10}, {c, 10}});
    }
    Box(cr, s, 1.9, 3, 10.1, 5);
    Box(cr, s, 3.6, 2.45, 8.4, 3.05);
    Box(cr, s, 5.1, 2.05, 6.9, 2.5);
}

void GateDress(cairo_t* cr, const TMonumentSite& s) {
    // The lock gates: two timber leaves meeting in the middle, strapped in brass.
    Box(cr, s, 2, 5, 10, 9.7);
    cairo_pattern_t* wood = cairo_pattern_create_linear(s.X(2), 0, s.X(10), 0);
    AddStop(wood, 0, Mix(Timber, White, 0.2));
    AddStop(wood, 0.5, Timber);
    AddStop(wood, 0.5, Mix(Timber, White, 0.1));
    AddStop(wood, 1, TimberDark);
    cairo_set_source(cr, wood);
    cairo_fill(cr);
    cairo_pattern_destroy(wood);
    for (double cc = 2.5; cc < 10; cc += 0.5) {
        Line(cr, s, cc, 5, cc, 9.7);
    }
    Stroke(cr, TimberDark, 0.7, 0.7);
    for (double r : {5.6, 7.2, 8.8}) {
        Box(cr, s, 2, r, 10, r + 0.18);
        Fill(cr, palette::BrassDark);
        Line(cr, s, 2, r + 0.02, 10, r + 0.02);
        Stroke(cr, palette::BrassLight, 0.7);
    }
    for (double side : {-1.0, 1.0}) {
        Line(cr, s, 6 + side * 0.3, 5.8, 6 + side * 3.7, 8.7);
        Line(cr, s, 6 + side * 0.3, 7.3, 6 + side * 3.7, 5.7);
    }
    Stroke(cr, TimberDark, 2.2, 0.9);
    Line(cr, s, 6, 5, 6, 9.7);
    Stroke(cr, palette::Ink, 1.2, 0.8);
    // The walkway's rail along the top of the gates.
    Line(cr, s, 2, 5.25, 10, 5.25);
    Stroke(cr, TimberDark, 1.2);
    // The sea at their foot.
    Box(cr, s, 2, 9.45, 10, 10);
    FillVertical(cr, s, 9.45, 10, Sea, SeaDeep, 0.85);
    Line(cr, s, 2.2, 9.55, 9.8, 9.55);
    Stroke(cr, White, 0.8, 0.55);
    // The lintel's carving: a running wave with the tide disc in the middle.
    Cornice(cr, s, 1.9, 10.1, 3);
    Line(cr, s, 1.9, 4.85, 10.1, 4.85);
    Stroke(cr, palette::Ink, 0.9, 0.4);
    cairo_set_line_width(cr, 1.1);
    for (double cc = 2.3; cc < 9.8; cc += 0.7) {
        if (cc > 5.0 && cc < 7.0) {
            continue;
        }
        cairo_new_sub_path(cr);
        cairo_arc(cr, s.X(cc), s.Y(4.05), s.Cell * 0.22, Pi * 0.9, Pi * 2.4);
    }
    Stroke(cr, palette::Ink, 1.0, 0.45);
    cairo_arc(cr, s.X(6), s.Y(4), s.Cell * 0.78, 0, 2 * Pi);
    cairo_pattern_t* brass = BrassPattern(s.X(5.2), s.Y(3.2), s.X(6.8), s.Y(4.8));
    cairo_set_source(cr, brass);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(brass);
    Stroke(cr, palette::Ink, 0.9, 0.7);
    for (int i = 0; i < 3; ++i) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, s.X(6), s.Y(4.0) + s.Cell * (0.3 - i * 0.3), s.Cell * 0.3, Pi * 1.1, Pi * 1.9);
    }
    Stroke(cr, Mix(palette::TealDark, palette::Ink, 0.3), 1.0, 0.8);
    // The pylons: recessed panels and a band under each cap.
    for (double c : {0.0, 10.0}) {
        Box(cr, s, c + 0.55, 1.0, c + 1.45, 8.5);
        Fill(cr, palette::Ink, 0.12);
        Line(cr, s, c + 1.45, 1.0, c + 1.45, 8.5);
        Line(cr, s, c + 0.55, 8.5, c + 1.45, 8.5);
        Stroke(cr, White, 0.8, 0.5);
        Cornice(cr, s, c + 0.12, c + 1.88, 0);
        Cornice(cr, s, c + 0.05, c + 1.95, 9.0);
        cairo_arc(cr, s.X(c + 1), s.Y(2.2), s.Cell * 0.3, 0, 2 * Pi);
        cairo_pattern_t* ring = BrassPattern(s.X(c + 0.7), s.Y(1.9), s.X(c + 1.3), s.Y(2.5));
        cairo_set_source(cr, ring);
        cairo_set_line_width(cr, 1.6);
        cairo_stroke(cr);
        cairo_pattern_destroy(ring);
    }
}

// ---- 3: the Sunwell of Karsa, a round terrace of pillars around a mirror pool ----

void SunwellBody(cairo_t* cr, const TMonumentSite& s) {
    Box(cr, s, 0, 6, 13, 9);
    Box(cr, s, 1, 5, 12, 6.05);
    Box(cr, s, 2, 1, 11, 5.05);
    Box(cr, s, 4, 0.55, 9, 1.05);
    HalfEllipse(cr, s, 6.5, 0.6, 2.5, 1.25);
}

void SunwellDress(cairo_t* cr, const TMonumentSite& s) {
    // The shaded court between the pillars, lit from below by the pool.
    const int pillars = 6;
    const double left = 2.35;
    const double step = (10.65 - left) / (pillars - 1);
    for (int i = 0; i + 1 < pillars; ++i) {
        const double c0 = left + i * step + 0.3;
        const double c1 = left + (i + 1) * step - 0.3;
        Box(cr, s, c0, 2.0, c1, 5.0);
        FillVertical(cr, s, 2.0, 5.0, Shade, Mix(Shade, palette::TealDark, 0.6), 0.9);
        cairo_set_line_width(cr, 0.9);
        for (int k = 0; k < 3; ++k) {
            const double r = 2.5 + k * 0.45;
            cairo_move_to(cr, s.X(c0 + 0.15), s.Y(r));
            cairo_curve_to(cr, s.X(c0 + 0.5), s.Y(r - 0.12), s.X(c1 - 0.5), s.Y(r + 0.12), s.X(c1 - 0.15),
                           s.Y(r));
        }
        Stroke(cr, palette::SeaGlass, 0.8, 0.35);
        Box(cr, s, c0, 4.55, c1, 5.0);
        FillVertical(cr, s, 4.55, 5.0, palette::SeaGlass, palette::TealLight, 0.95);
        Line(cr, s, c0, 4.6, c1, 4.6);
        Stroke(cr, White, 0.9, 0.8);
    }
    for (int i = 0; i < pillars; ++i) {
        const double cc = left + i * step;
        Line(cr, s, cc - 0.1, 2.2, cc - 0.1, 4.9);
        Line(cr, s, cc + 0.12, 2.2, cc + 0.12, 4.9);
        Stroke(cr, palette::Ink, 0.7, 0.25);
        Box(cr, s, cc - 0.42, 1.95, cc + 0.42, 2.2);
        Fill(cr, White, 0.45);
    }
    // Entablature with sun roundels, the podium and the terrace's steps.
    Cornice(cr, s, 2, 11, 1);
    for (double cc = 2.8; cc < 10.5; cc += 1.1) {
        cairo_arc(cr, s.X(cc), s.Y(1.6), s.Cell * 0.17, 0, 2 * Pi);
        Fill(cr, palette::BrassDark, 0.75);
    }
    Cornice(cr, s, 1, 12, 5);
    Cornice(cr, s, 0, 13, 6);
    for (double r = 6.5; r < 9; r += 0.5) {
        Line(cr, s, 4.5, r, 8.5, r);
        Stroke(cr, palette::Ink, 0.8, 0.35);
        Line(cr, s, 4.5, r + 0.06, 8.5, r + 0.06);
        Stroke(cr, White, 0.8, 0.45);
    }
    for (double cc : {1.2, 11.8}) {
        Box(cr, s, cc - 0.5, 6.6, cc + 0.5, 8.4);
        Fill(cr, palette::Ink, 0.1);
    }
    // The dome's ribs and the brass sun on its crown.
    cairo_save(cr);
    HalfEllipse(cr, s, 6.5, 0.6, 2.5, 1.25);
    cairo_clip(cr);
    for (double k = -2; k <= 2; k += 1) {
        cairo_move_to(cr, s.X(6.5 + k * 1.05), s.Y(0.6));
        cairo_curve_to(cr, s.X(6.5 + k * 0.8), s.Y(0.1), s.X(6.5 + k * 0.3), s.Y(-0.5), s.X(6.5), s.Y(-0.65));
    }
    Stroke(cr, palette::Ink, 0.8, 0.3);
    cairo_restore(cr);
    cairo_pattern_t* brass = BrassPattern(s.X(6.1), s.Y(-1), s.X(6.9), s.Y(-0.4));
    cairo_set_source(cr, brass);
    cairo_set_line_width(cr, 1.0);
    for (int i = 0; i < 8; ++i) {
        const double a = i * Pi / 4;
        cairo_move_to(cr, s.X(6.5), s.Y(-0.8));
        cairo_line_to(cr, s.X(6.5) + std::cos(a) * s.Cell * 0.4, s.Y(-0.8) + std::sin(a) * s.Cell * 0.4);
    }
    cairo_stroke(cr);
    cairo_arc(cr, s.X(6.5), s.Y(-0.8), s.Cell * 0.22, 0, 2 * Pi);
    cairo_fill(cr);
    cairo_pattern_destroy(brass);
}

// ---- 4: the Cinder Stair, a zigzag of basalt terraces up a dormant cone ----

constexpr int StairTerraces = 6;

// Terrace k from the bottom spans columns k..Columns-k over two rows, the top one a single row.
void StairTerrace(cairo_t* cr, const TMonumentSite& s, int k) {
    const double bottom = s.Rows - 2.0 * k;
    const double top = k == StairTerraces - 1 ? 0 : bottom - 2.0;
    const double c0 = k;
    const double c1 = s.Columns - k;
    Polygon(cr, s, {{c0 + 0.12, top}, {c1 - 0.12, top}, {c1, bottom + 0.05}, {c0, bottom + 0.05}});
}

void StairBody(cairo_t* cr, const TMonumentSite& s) {
    for (int k = 0; k < StairTerraces; ++k) {
        StairTerrace(cr, s, k);
    }
}

void StairDress(cairo_t* cr, const TMonumentSite& s) {
    for (int k = 0; k < StairTerraces; ++k) {
        const double bottom = s.Rows - 2.0 * k;
        const double top = k == StairTerraces - 1 ? 0 : bottom - 2.0;
        const double c0 = k;
        const double c1 = s.Columns - k;
        // Dark basalt risers under a pale ledge.
        Box(cr, s, c0 + 0.1, top + 0.3, c1 - 0.1, bottom);
        Fill(cr, palette::Ink, 0.12);
        Box(cr, s, c0 + 0.12, top, c1 - 0.12, top + 0.3);
        Fill(cr, White, 0.4);
        // The flight of this terrace, climbing left to right and right to left in turn.
        const bool rightward = k % 2 == 0;
        const double from = rightward ? c0 + 0.6 : c1 - 0.6;
        const double to = rightward ? c1 - 1.4 : c0 + 1.4;
        const double rise = bottom - (top + 0.3);
        const int steps = 6;
        for (int i = 0; i < steps; ++i) {
            const double t0 = static_cast<double>(i) / steps;
            const double t1 = static_cast<double>(i + 1) / steps;
            const double x0 = from + (to - from) * t0;
            const double x1 = from + (to - from) * t1;
            const double y = bottom - rise * t1;
            Polygon(cr, s,
                    {{std::min(x0, x1), y},
                     {std::max(x0, x1), y},
                     {std::max(x0, x1), y + 0.34},
                     {std::min(x0, x1), y + 0.34}});
            Fill(cr, Mix(Ash.Light, White, 0.4));
            Line(cr, s, std::min(x0, x1), y + 0.34, std::max(x0, x1), y + 0.34);
            Stroke(cr, palette::Ink, 0.7, 0.45);
        }
    }
    // The brazier on the crater's lip: embers that still glow.
    cairo_pattern_t* glow =
        cairo_pattern_create_radial(s.X(6), s.Y(-0.3), 0, s.X(6), s.Y(-0.3), s.Cell * 1.1);
    AddStop(glow, 0, palette::Coral, 0.6);
    AddStop(glow, 1, palette::Coral, 0.0);
    cairo_set_source(cr, glow);
    cairo_arc(cr, s.X(6), s.Y(-0.3), s.Cell * 1.1, 0, 2 * Pi);
    cairo_fill(cr);
    cairo_pattern_destroy(glow);
    Polygon(cr, s, {{5.45, -0.35}, {6.55, -0.35}, {6.3, 0.05}, {5.7, 0.05}});
    cairo_pattern_t* brass = BrassPattern(s.X(5.4), s.Y(-0.4), s.X(6.6), s.Y(0.1));
    cairo_set_source(cr, brass);
    cairo_fill(cr);
    cairo_pattern_destroy(brass);
    Polygon(cr, s, {{5.6, -0.35}, {5.85, -0.75}, {6.0, -0.5}, {6.15, -0.85}, {6.4, -0.35}});
    Fill(cr, palette::Coral);
}

// ---- 5: the Reed Hall of Ebbmoor, a long hall on stilts over the marsh ----

void MarshGround(cairo_t* cr, const TMonumentSite& s) {
    Box(cr, s, 0, s.Rows - 0.6, s.Columns, s.Rows);
    FillVertical(cr, s, s.Rows - 0.6, s.Rows, Mix(Sea, Rgb(120, 140, 90), 0.5),
                 Mix(SeaDeep, Rgb(60, 80, 40), 0.4), 0.85);
    cairo_set_line_width(cr, 1.0);
    for (double cc = 0.15; cc < s.Columns; cc += 0.37) {
        const double h = 0.5 + 0.35 * std::fabs(std::sin(cc * 3.1));
        cairo_move_to(cr, s.X(cc), s.Y(s.Rows - 0.1));
        cairo_line_to(cr, s.X(cc + 0.12 * std::sin(cc * 5)), s.Y(s.Rows - 0.1 - h));
    }
    Stroke(cr, Rgb(120, 140, 70), 1.0, 0.85);
}

void HallRoof(cairo_t* cr, const TMonumentSite& s) {
    cairo_move_to(cr, s.X(1), s.Y(3.1));
    cairo_curve_to(cr, s.X(1.0), s.Y(1.6), s.X(2.2), s.Y(0.6), s.X(4), s.Y(0.12));
    cairo_line_to(cr, s.X(10), s.Y(0.12));
    cairo_curve_to(cr, s.X(11.8), s.Y(0.6), s.X(13.0), s.Y(1.6), s.X(13), s.Y(3.1));
    cairo_close_path(cr);
}

void HallBody(cairo_t* cr, const TMonumentSite& s) {
    HallRoof(cr, s);
    Box(cr, s, 1, 3, 13, 5.4);
}

void HallDress(cairo_t* cr, const TMonumentSite& s) {
    // In the shade under the floor: dark water, stilts and a ladder down to a punt.
    Box(cr, s, 1, 5.4, 13, 8);
    FillVertical(cr, s, 5.4, 8, Shade, Mix(SeaDeep, Shade, 0.4), 0.92);
    for (int k = 0; k < 3; ++k) {
        Line(cr, s, 1.3 + k * 0.7, 7.2 + k * 0.2, 12.7 - k * 0.9, 7.2 + k * 0.2);
    }
    Stroke(cr, palette::SeaGlass, 0.8, 0.3);
    for (double cc = 1.25; cc < 13; cc += 1.25) {
        Box(cr, s, cc - 0.14, 5.35, cc + 0.14, 7.8);
        cairo_pattern_t* post = cairo_pattern_create_linear(s.X(cc - 0.14), 0, s.X(cc + 0.14), 0);
        AddStop(post, 0, Mix(Timber, White, 0.25));
        AddStop(post, 1, TimberDark);
        cairo_set_source(cr, post);
        cairo_fill(cr);
        cairo_pattern_destroy(post);
        Line(cr, s, cc - 0.6, 5.5, cc, 6.6);
        Line(cr, s, cc + 0.6, 5.5, cc, 6.6);
    }
    Stroke(cr, TimberDark, 1.0, 0.8);
    for (double cc : {6.7, 7.3}) {
        Line(cr, s, cc, 5.4, cc, 7.9);
    }
    for (double r = 5.8; r < 7.9; r += 0.4) {
        Line(cr, s, 6.7, r, 7.3, r);
    }
    Stroke(cr, Mix(Timber, White, 0.3), 1.0);
    // The deck and the walls of reed bundles between timber posts.
    Box(cr, s, 0.95, 5.05, 13.05, 5.45);
    FillVertical(cr, s, 5.05, 5.45, Mix(Timber, White, 0.35), TimberDark);
    for (double cc = 1.1; cc < 13; cc += 0.22) {
        Line(cr, s, cc, 3.15, cc, 5.0);
    }
    Stroke(cr, Limewash.Dark, 0.6, 0.55);
    for (double cc : {1.1, 3.6, 6.1, 7.9, 10.4, 12.9}) {
        Box(cr, s, cc - 0.12, 3.0, cc + 0.12, 5.1);
        Fill(cr, Timber);
    }
    for (double cc : {2.35, 4.85, 9.15, 11.65}) {
        Box(cr, s, cc - 0.45, 3.5, cc + 0.45, 4.3);
        Fill(cr, Shade, 0.85);
        Box(cr, s, cc - 0.45, 3.5, cc + 0.45, 3.65);
        Fill(cr, palette::BrassLight, 0.5);
    }
    Box(cr, s, 6.45, 3.4, 7.55, 5.05);
    Fill(cr, Shade, 0.9);
    // The thatch: golden reed in bands, the ridge bound, horns carved at both gable ends.
    HallRoof(cr, s);
    cairo_pattern_t* thatch = cairo_pattern_create_linear(s.X(2), s.Y(0), s.X(10), s.Y(3.2));
    AddStop(thatch, 0, Mix(Thatch, White, 0.35));
    AddStop(thatch, 0.5, Thatch);
    AddStop(thatch, 1, ThatchDark);
    cairo_set_source(cr, thatch);
    cairo_fill(cr);
    cairo_pattern_destroy(thatch);
    cairo_save(cr);
    HallRoof(cr, s);
    cairo_clip(cr);
    for (double r = 0.7; r < 3.2; r += 0.55) {
        Line(cr, s, 0, r, 14, r);
    }
    Stroke(cr, ThatchDark, 0.9, 0.6);
    for (double cc = 0.5; cc < 14; cc += 0.3) {
        Line(cr, s, cc, 0, cc - 0.1, 3.2);
    }
    Stroke(cr, ThatchDark, 0.5, 0.25);
    cairo_restore(cr);
    Box(cr, s, 4, 0.02, 10, 0.3);
    Fill(cr, ThatchDark);
    HallRoof(cr, s);
    Stroke(cr, TimberDark, 1.0, 0.7);
    for (double side : {-1.0, 1.0}) {
        const double cc = side < 0 ? 4.1 : 9.9;
        cairo_move_to(cr, s.X(cc), s.Y(0.25));
        cairo_curve_to(cr, s.X(cc + side * 0.1), s.Y(-0.3), s.X(cc + side * 0.55), s.Y(-0.55),
                       s.X(cc + side * 0.75), s.Y(-0.4));
        Stroke(cr, TimberDark, 2.0);
    }
}

// ---- 6: the Starward Arch, a single span of blue stone aligned with the winter stars ----

void ArchBody(cairo_t* cr, const TMonumentSite& s) {
    HalfEllipse(cr, s, 7.5, 9, 7.5, 9.3);
}

void ArchOpening(cairo_t* cr, const TMonumentSite& s) {
    HalfEllipse(cr, s, 7.5, 9, 4.1, 6.0);
}

void ArchDress(cairo_t* cr, const TMonumentSite& s) {
    // Voussoirs radiating round the span.
    cairo_save(cr);
    ArchBody(cr, s);
    cairo_clip(cr);
    const double cx = s.X(7.5);
    const double cy = s.Y(9);
    for (int i = 1; i < 15; ++i) {
        const double a = Pi + i * Pi / 15;
        cairo_move_to(cr, cx + std::cos(a) * 4.1 * s.Cell, cy + std::sin(a) * 6.0 * s.Cell);
        cairo_line_to(cr, cx + std::cos(a) * 7.5 * s.Cell, cy + std::sin(a) * 9.3 * s.Cell);
    }
    Stroke(cr, palette::Ink, 1.0, 0.35);
    HalfEllipse(cr, s, 7.5, 9, 6.4, 8.1);
    Stroke(cr, White, 1.0, 0.35);
    cairo_restore(cr);
    // The keystone, with a brass star.
    Polygon(cr, s, {{6.9, 2.9}, {8.1, 2.9}, {8.35, 0.1}, {6.65, 0.1}});
    Fill(cr, Mix(BlueStone.Light, White, 0.4));
    Polygon(cr, s, {{6.9, 2.9}, {8.1, 2.9}, {8.35, 0.1}, {6.65, 0.1}});
    Stroke(cr, palette::Ink, 0.9, 0.5);
    cairo_arc(cr, s.X(7.5), s.Y(1.3), s.Cell * 0.35, 0, 2 * Pi);
    cairo_pattern_t* brass = BrassPattern(s.X(7.1), s.Y(0.9), s.X(7.9), s.Y(1.7));
    cairo_set_source(cr, brass);
    cairo_fill(cr);
    cairo_pattern_destroy(brass);
    // The star screen in the opening: a thin plate of deep blue stone pierced with the winter
    // stars, brass lines joining them.
    ArchOpening(cr, s);
    cairo_pattern_t* plate = VerticalGradient(s.Y(3), s.Y(9), Rgb(62, 84, 128), Rgb(30, 40, 72));
    cairo_set_source(cr, plate);
    cairo_fill(cr);
    cairo_pattern_destroy(plate);
    struct TStar {
        double C;
        double R;
        double Size;
    };
    const TStar stars[] = {{5.2, 6.9, 0.22},  {6.1, 5.6, 0.3},  {7.4, 4.6, 0.36}, {8.7, 5.3, 0.26},
                           {9.6, 6.6, 0.22},  {8.2, 7.2, 0.18}, {6.8, 7.6, 0.2},  {4.7, 8.3, 0.16},
                           {10.2, 8.2, 0.16}, {7.6, 3.7, 0.14}};
    for (int i = 0; i + 1 < 6; ++i) {
        Line(cr, s, stars[i].C, stars[i].R, stars[i + 1].C, stars[i + 1].R);
    }
    Line(cr, s, stars[2].C, stars[2].R, stars[6].C, stars[6].R);
    Stroke(cr, palette::BrassLight, 0.8, 0.7);
    for (const TStar& star : stars) {
        const double x = s.X(star.C);
        const double y = s.Y(star.R);
        const double r = star.Size * s.Cell;
        cairo_move_to(cr, x, y - r * 1.6);
        for (int k = 1; k < 8; ++k) {
            const double a = -Pi / 2 + k * Pi / 4;
            const double rr = k % 2 ? r * 0.45 : r * 1.6;
            cairo_line_to(cr, x + std::cos(a) * rr, y + std::sin(a) * rr);
        }
        cairo_close_path(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_fill_preserve(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        Stroke(cr, palette::BrassLight, 0.8, 0.9);
    }
    ArchOpening(cr, s);
    Stroke(cr, palette::Ink, 1.4, 0.6);
    // The threshold and the two springers.
    Box(cr, s, 3.3, 8.75, 11.7, 9);
    Fill(cr, BlueStone.Light);
    for (double cc : {1.0, 12.0}) {
        Box(cr, s, cc, 6.3, cc + 2.0, 6.55);
        Fill(cr, White, 0.45);
    }
}

// ---- 7: the Gull Stacks, sea pillars bound by rope bridges ----

void StacksBody(cairo_t* cr, const TMonumentSite& s) {
    Polygon(cr, s, {{0.15, 0.1}, {2.85, 0.1}, {3.05, 10}, {-0.05, 10}});
    Polygon(cr, s, {{6.15, 2.1}, {8.85, 2.1}, {9.05, 10}, {5.95, 10}});
    Polygon(cr, s, {{11.15, 1.1}, {13.85, 1.1}, {14.05, 10}, {10.95, 10}});
}

void Reef(cairo_t* cr, const TMonumentSite& s) {
    Polygon(cr, s,
            {{2.5, 6.2},
             {3.5, 6.05},
             {4.6, 6.2},
             {5.5, 6.05},
             {6.5, 6.3},
             {8.6, 5.2},
             {9.4, 5.05},
             {10.4, 5.15},
             {11.4, 5.3},
             {13.6, 7.15},
             {14.4, 7.05},
             {15, 7.3},
             {15, 10},
             {2.5, 10}});
}

void StacksAndReef(cairo_t* cr, const TMonumentSite& s) {
    StacksBody(cr, s);
    Reef(cr, s);
}

void StacksGround(cairo_t* cr, const TMonumentSite& s) {
    Box(cr, s, 0, s.Rows - 0.4, s.Columns, s.Rows);
    FillVertical(cr, s, s.Rows - 0.4, s.Rows, Sea, SeaDeep, 0.85);
}

void RopeBridge(cairo_t* cr, const TMonumentSite& s, double c0, double c1, double r) {
    const double sag = 0.35;
    const double mid = (c0 + c1) / 2;
    // Hand ropes from posts on either stack.
    for (double cc : {c0, c1}) {
        Box(cr, s, cc - 0.08, r - 0.45, cc + 0.08, r + 0.1);
        Fill(cr, TimberDark);
    }
    cairo_move_to(cr, s.X(c0), s.Y(r - 0.4));
    cairo_curve_to(cr, s.X(mid - 0.5), s.Y(r - 0.4 + sag), s.X(mid + 0.5), s.Y(r - 0.4 + sag), s.X(c1),
                   s.Y(r - 0.4));
    Stroke(cr, Rgb(180, 150, 100), 0.9);
    // The deck of planks.
    const int planks = static_cast<int>((c1 - c0) * 4);
    for (int i = 0; i <= planks; ++i) {
        const double t = static_cast<double>(i) / planks;
        const double cc = c0 + (c1 - c0) * t;
        const double dip = sag * 4 * t * (1 - t);
        Box(cr, s, cc - 0.09, r + dip - 0.02, cc + 0.09, r + dip + 0.14);
        Fill(cr, i % 2 ? Timber : Mix(Timber, White, 0.25));
        Line(cr, s, cc, r + dip, cc, r - 0.4 + dip * 0.9);
    }
    Stroke(cr, Rgb(180, 150, 100), 0.6, 0.8);
    cairo_move_to(cr, s.X(c0), s.Y(r + 0.14));
    cairo_curve_to(cr, s.X(mid - 0.5), s.Y(r + 0.14 + sag * 1.35), s.X(mid + 0.5), s.Y(r + 0.14 + sag * 1.35),
                   s.X(c1), s.Y(r + 0.14));
    Stroke(cr, TimberDark, 0.8);
}

void Gull(cairo_t* cr, const TMonumentSite& s, double cc, double r) {
    const double w = s.Cell * 0.28;
    cairo_move_to(cr, s.X(cc) - w, s.Y(r) - w * 0.4);
    cairo_curve_to(cr, s.X(cc) - w * 0.5, s.Y(r) - w * 0.8, s.X(cc) - w * 0.2, s.Y(r) - w * 0.4, s.X(cc),
                   s.Y(r));
    cairo_curve_to(cr, s.X(cc) + w * 0.2, s.Y(r) - w * 0.4, s.X(cc) + w * 0.5, s.Y(r) - w * 0.8, s.X(cc) + w,
                   s.Y(r) - w * 0.4);
    Stroke(cr, White, 1.2);
}

void StacksDress(cairo_t* cr, const TMonumentSite& s) {
    // The reef between the stacks, in wet dark rock with surf at its foot.
    cairo_save(cr);
    cairo_translate(cr, ShadowOffsetX, ShadowOffsetY);
    Reef(cr, s);
    cairo_restore(cr);
    Fill(cr, palette::Ink, ShadowAlpha);
    Reef(cr, s);
    cairo_pattern_t* rock = cairo_pattern_create_linear(0, s.Y(5), s.Width() * 0.3, s.Height());
    AddStop(rock, 0, Mix(SeaRock.Dark, White, 0.15));
    AddStop(rock, 1, Mix(SeaRock.Dark, palette::Ink, 0.45));
    cairo_set_source(cr, rock);
    cairo_fill(cr);
    cairo_pattern_destroy(rock);
    Reef(cr, s);
    Stroke(cr, palette::Ink, 1.0, 0.5);
    Masonry(cr, s, StacksBody, SeaRock);
    // The stacks: strata, ledges and a weed line where the tide reaches.
    cairo_save(cr);
    StacksBody(cr, s);
    cairo_clip(cr);
    for (double r = 1.6; r < 10; r += 1.3) {
        Line(cr, s, 0, r, 15, r + 0.1);
        Stroke(cr, palette::Ink, 0.9, 0.3);
        Line(cr, s, 0, r + 0.12, 15, r + 0.22);
        Stroke(cr, White, 0.9, 0.45);
    }
    Box(cr, s, 0, 8.6, 15, 10);
    FillVertical(cr, s, 8.6, 10, Rgb(90, 110, 70), Rgb(50, 60, 40), 0.55);
    cairo_restore(cr);
    Box(cr, s, 0, s.Rows - 0.5, s.Columns, s.Rows);
    FillVertical(cr, s, s.Rows - 0.5, s.Rows, Sea, SeaDeep, 0.75);
    cairo_set_line_width(cr, 1.2);
    for (double cc = 0.2; cc < s.Columns; cc += 0.9) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, s.X(cc), s.Y(s.Rows - 0.42), s.Cell * 0.3, Pi * 1.1, Pi * 1.9);
    }
    Stroke(cr, White, 1.2, 0.8);
    RopeBridge(cr, s, 3.0, 6.0, 5.55);
    RopeBridge(cr, s, 9.0, 11.0, 4.5);
    // A beacon cairn on the tallest stack, gulls on the others.
    Polygon(cr, s, {{0.8, 0.12}, {1.5, -0.75}, {2.2, 0.12}});
    Fill(cr, Mix(SeaRock.Light, White, 0.2));
    Polygon(cr, s, {{0.8, 0.12}, {1.5, -0.75}, {2.2, 0.12}});
    Stroke(cr, palette::Ink, 0.9, 0.55);
    cairo_arc(cr, s.X(1.5), s.Y(-0.75), s.Cell * 0.18, 0, 2 * Pi);
    Fill(cr, palette::BrassLight);
    Gull(cr, s, 7.3, 1.8);
    Gull(cr, s, 12.6, 0.8);
    Gull(cr, s, 10.1, -0.3);
}

// ---- 8: the Quillmark Itself, the great obelisk carved with a feather ----

void ObeliskBody(cairo_t* cr, const TMonumentSite& s) {
    Box(cr, s, 0, 12, 7, 14);
    Box(cr, s, 1, 10, 6, 12.05);
    Polygon(cr, s, {{2.4, 1}, {3.5, -0.85}, {4.6, 1}, {5, 10.05}, {2, 10.05}});
}

void ObeliskDress(cairo_t* cr, const TMonumentSite& s) {
    Cornice(cr, s, 0, 7, 12);
    Cornice(cr, s, 1, 6, 10);
    Line(cr, s, 0, 13, 7, 13);
    Stroke(cr, palette::Ink, 0.8, 0.4);
    // The gilded pyramidion.
    Polygon(cr, s, {{2.4, 1}, {3.5, -0.85}, {4.6, 1}});
    cairo_pattern_t* brass = BrassPattern(s.X(2.4), s.Y(-0.8), s.X(4.6), s.Y(1));
    cairo_set_source(cr, brass);
    cairo_fill(cr);
    cairo_pattern_destroy(brass);
    Polygon(cr, s, {{3.5, -0.85}, {4.6, 1}, {3.5, 1}});
    Fill(cr, palette::Ink, 0.2);
    // The feather, cut into the shaft: a sunk vane, broad on the left and narrow on the right,
    // curling over at the tip, fine barbs sweeping up from the quill, the bare quill below.
    const double top = 1.5;
    const double vaneEnd = 7.9;
    const double bottom = 9.5;
    auto vane = [&]() {
        cairo_move_to(cr, s.X(3.5), s.Y(vaneEnd));
        cairo_curve_to(cr, s.X(2.55), s.Y(7.0), s.X(2.45), s.Y(3.5), s.X(3.25), s.Y(top + 0.3));
        cairo_curve_to(cr, s.X(3.45), s.Y(top), s.X(3.7), s.Y(top - 0.05), s.X(3.8), s.Y(top + 0.1));
        cairo_curve_to(cr, s.X(4.25), s.Y(3.0), s.X(4.2), s.Y(6.5), s.X(3.55), s.Y(vaneEnd));
        cairo_close_path(cr);
    };
    vane();
    Fill(cr, palette::Ink, 0.12);
    cairo_save(cr);
    vane();
    cairo_clip(cr);
    cairo_set_line_width(cr, 0.7);
    for (double r = top + 0.2; r < vaneEnd + 0.5; r += 0.22) {
        for (double side : {-1.0, 1.0}) {
            const double reach = side < 0 ? 1.1 : 0.75;
            cairo_move_to(cr, s.X(3.52), s.Y(r + 0.1));
            cairo_curve_to(cr, s.X(3.52 + side * reach * 0.4), s.Y(r - 0.05), s.X(3.52 + side * reach * 0.8),
                           s.Y(r - 0.25), s.X(3.52 + side * reach), s.Y(r - 0.6));
        }
    }
    Stroke(cr, palette::Ink, 0.7, 0.3);
    cairo_restore(cr);
    // A notch in the vane, as real feathers have.
    cairo_move_to(cr, s.X(2.7), s.Y(5.2));
    cairo_line_to(cr, s.X(3.2), s.Y(5.45));
    Stroke(cr, White, 1.0, 0.7);
    vane();
    Stroke(cr, White, 0.8, 0.5);
    cairo_move_to(cr, s.X(3.52), s.Y(bottom));
    cairo_curve_to(cr, s.X(3.5), s.Y(6.5), s.X(3.62), s.Y(3.5), s.X(3.55), s.Y(top + 0.1));
    Stroke(cr, palette::Ink, 1.3, 0.45);
    cairo_move_to(cr, s.X(3.58), s.Y(bottom));
    cairo_curve_to(cr, s.X(3.56), s.Y(6.5), s.X(3.68), s.Y(3.5), s.X(3.6), s.Y(top + 0.1));
    Stroke(cr, White, 0.7, 0.7);
}

// ---- 9: the Cartographer's Vault, a domed map house with a compass-rose window ----

void VaultDome(cairo_t* cr, const TMonumentSite& s) {
    HalfEllipse(cr, s, 5.5, 2.75, 3.3, 2.95);
}

void VaultBody(cairo_t* cr, const TMonumentSite& s) {
    Box(cr, s, 0, 8, 11, 10);
    Box(cr, s, 1, 7, 10, 8.05);
    Box(cr, s, 2, 2.55, 9, 7.05);
    VaultDome(cr, s);
}

void CompassRose(cairo_t* cr, double x, double y, double r) {
    for (int i = 0; i < 8; ++i) {
        const double a = -Pi / 2 + i * Pi / 4;
        const double len = i % 2 ? r * 0.6 : r;
        const double side = r * 0.16;
        cairo_move_to(cr, x + std::cos(a) * len, y + std::sin(a) * len);
        cairo_line_to(cr, x + std::cos(a + Pi / 2) * side, y + std::sin(a + Pi / 2) * side);
        cairo_line_to(cr, x, y);
        cairo_close_path(cr);
        SetColor(cr, palette::BrassLight);
        cairo_fill(cr);
        cairo_move_to(cr, x + std::cos(a) * len, y + std::sin(a) * len);
        cairo_line_to(cr, x + std::cos(a - Pi / 2) * side, y + std::sin(a - Pi / 2) * side);
        cairo_line_to(cr, x, y);
        cairo_close_path(cr);
        SetColor(cr, palette::BrassDark);
        cairo_fill(cr);
    }
}

void VaultDress(cairo_t* cr, const TMonumentSite& s) {
    // The dome as a brass globe, meridians and parallels drawn on it.
    VaultDome(cr, s);
    cairo_pattern_t* brass = BrassPattern(s.X(2.5), s.Y(-0.2), s.X(8.5), s.Y(2.8));
    cairo_set_source(cr, brass);
    cairo_fill(cr);
    cairo_pattern_destroy(brass);
    cairo_save(cr);
    VaultDome(cr, s);
    cairo_clip(cr);
    for (double k = -2.4; k <= 2.41; k += 1.2) {
        cairo_save(cr);
        cairo_translate(cr, s.X(5.5), s.Y(2.75));
        cairo_scale(cr, std::max(0.05, std::fabs(k)) * s.Cell, 2.95 * s.Cell);
        cairo_arc(cr, 0, 0, 1, Pi, 2 * Pi);
        cairo_restore(cr);
    }
    for (double r = 0.6; r < 2.7; r += 0.7) {
        Line(cr, s, 1, r, 10, r);
    }
    Stroke(cr, palette::BrassDark, 0.9, 0.8);
    cairo_restore(cr);
    VaultDome(cr, s);
    Stroke(cr, palette::Ink, 1.0, 0.6);
    // The compass needle on the crown.
    Polygon(cr, s, {{5.35, -0.2}, {5.5, -0.95}, {5.65, -0.2}});
    Fill(cr, palette::Coral);
    cairo_arc(cr, s.X(5.5), s.Y(-0.2), s.Cell * 0.14, 0, 2 * Pi);
    Fill(cr, palette::BrassDark);
    // Cornices, pilasters, the rose window and the door.
    Cornice(cr, s, 1.9, 9.1, 2.55);
    Cornice(cr, s, 1, 10, 7);
    Cornice(cr, s, 0, 11, 8);
    Line(cr, s, 0, 9, 11, 9);
    Stroke(cr, palette::Ink, 0.8, 0.35);
    for (double cc : {2.45, 8.55}) {
        Box(cr, s, cc - 0.3, 2.8, cc + 0.3, 7);
        Fill(cr, White, 0.25);
        Line(cr, s, cc + 0.3, 2.8, cc + 0.3, 7);
        Stroke(cr, palette::Ink, 0.8, 0.35);
    }
    const double x = s.X(5.5);
    const double y = s.Y(4.3);
    const double r = s.Cell * 1.35;
    cairo_arc(cr, x, y, r, 0, 2 * Pi);
    Fill(cr, Shade, 0.85);
    cairo_arc(cr, x, y, r, 0, 2 * Pi);
    Stroke(cr, White, 1.4, 0.6);
    CompassRose(cr, x, y, r * 0.9);
    for (double cc : {3.5, 7.5}) {
        ArchedWindow(cr, s, cc, 3.4, 0.6, 1.6);
    }
    ArchedWindow(cr, s, 5.5, 6.0, 1.1, 2.0);
    for (double r2 = 8.3; r2 < 10; r2 += 0.45) {
        Line(cr, s, 4.5, r2, 6.5, r2);
    }
    Stroke(cr, palette::Ink, 0.8, 0.35);
}

const TDesign Designs[MonumentCount] = {
    {"Lantern Spire of Orrin", Sandstone, nullptr, SpireBody, SpireDress},
    {"Tide Gate of Valmere", Sandstone, GateGround, GateBody, GateDress},
    {"Sunwell of Karsa", Sandstone, nullptr, SunwellBody, SunwellDress},
    {"Cinder Stair", Ash, nullptr, StairBody, StairDress},
    {"Reed Hall of Ebbmoor", Limewash, MarshGround, HallBody, HallDress},
    {"Starward Arch", BlueStone, nullptr, ArchBody, ArchDress},
    {"Gull Stacks", SeaRock, StacksGround, StacksAndReef, StacksDress},
    {"Quillmark Itself", Marble, nullptr, ObeliskBody, ObeliskDress},
    {"Cartographer's Vault", Sandstone, nullptr, VaultBody, VaultDress},
};

std::string TwoDigits(int n) {
    return (n < 10 ? "0" : "") + std::to_string(n);
}

void SaveMonument(TArtContext& context, const TMonumentSite& site, const TDesign& design) {
    const std::string folder = "gfx/levels/BigBackMarvanes/" + TwoDigits(site.Level) + "/";
    for (bool built : {true, false}) {
        cairo_surface_t* surface = NewSurface(site.Width(), site.Height());
        cairo_t* cr = cairo_create(surface);
        if (built) {
            DrawBuilt(cr, site, design);
        } else {
            DrawSite(cr, site, design);
        }
        if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
            Fail(std::string("the monument \"") + design.Name +
                 "\": " + cairo_status_to_string(cairo_status(cr)));
        }
        cairo_destroy(cr);
        SavePng(context, folder + (built ? "MarvaneFinal.png" : "MarvaneBuild.png"), surface);
    }
}

// ---- medals ----

constexpr int MedalSize = 112;

// A brass medal on a teal ribbon, the monument standing in its sunk field.
void SaveMedal(TArtContext& context, const TMonumentSite& site, const TDesign& design) {
    const int level = site.Level;
    cairo_surface_t* surface = NewSurface(MedalSize, MedalSize + 24);
    cairo_t* cr = cairo_create(surface);
    const double cx = MedalSize / 2.0;
    const double cy = MedalSize / 2.0 + 22;
    const double r = MedalSize / 2.0 - 4;
    for (double side : {-1.0, 1.0}) {
        cairo_move_to(cr, cx + side * 8, cy - r * 0.5);
        cairo_line_to(cr, cx + side * 30, 0);
        cairo_line_to(cr, cx + side * 12, 0);
        cairo_line_to(cr, cx - side * 4, cy - r * 0.5);
        cairo_close_path(cr);
        cairo_pattern_t* ribbon = VerticalGradient(0, cy, palette::TealLight, palette::TealDark);
        cairo_set_source(cr, ribbon);
        cairo_fill(cr);
        cairo_pattern_destroy(ribbon);
    }
    cairo_arc(cr, cx + ShadowOffsetX + 1, cy + ShadowOffsetY + 1, r, 0, 2 * Pi);
    SetColor(cr, palette::Ink, ShadowAlpha);
    cairo_fill(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * Pi);
    cairo_pattern_t* brass = BrassPattern(cx - r, cy - r, cx + r, cy + r);
    cairo_set_source(cr, brass);
    cairo_fill(cr);
    cairo_pattern_destroy(brass);
    cairo_arc(cr, cx, cy, r, 0, 2 * Pi);
    SetColor(cr, palette::Ink, 0.8);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    const double field = r - 8;
    cairo_arc(cr, cx, cy, field, 0, 2 * Pi);
    cairo_pattern_t* sunk = VerticalGradient(cy - field, cy + field, palette::TealLight, palette::Night);
    cairo_set_source(cr, sunk);
    cairo_fill(cr);
    cairo_pattern_destroy(sunk);
    cairo_arc(cr, cx, cy, field, 0, 2 * Pi);
    SetColor(cr, White, 0.5);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    // Notches round the rim.
    for (int i = 0; i < 36; ++i) {
        const double a = i * Pi / 18;
        cairo_move_to(cr, cx + std::cos(a) * (r - 1.5), cy + std::sin(a) * (r - 1.5));
        cairo_line_to(cr, cx + std::cos(a) * (r - 5), cy + std::sin(a) * (r - 5));
    }
    SetColor(cr, palette::BrassDark, 0.8);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    cairo_save(cr);
    cairo_arc(cr, cx, cy, field, 0, 2 * Pi);
    cairo_clip(cr);
    const double fit = std::min(field * 1.5 / site.Width(), field * 1.6 / site.Height());
    cairo_translate(cr, cx - site.Width() * fit / 2, cy + field * 0.78 - site.Height() * fit);
    cairo_scale(cr, fit, fit);
    DrawBuilt(cr, site, design);
    cairo_restore(cr);
    cairo_destroy(cr);
    SavePng(context,
            "gfx/ui/mapscreen/medals/" + std::to_string(level) + "/Medal" + std::to_string(level) + ".png",
            surface);
}

} // namespace monument
} // namespace

void DrawMonumentArt(TArtContext& context, const fs::path& sourceData) {
    using namespace monument;
    for (const TMonumentSite& site : ReadMonumentSites(sourceData)) {
        const TDesign& design = Designs[site.Level - 1];
        SaveMonument(context, site, design);
        SaveMedal(context, site, design);
    }
}

} // namespace artgen
