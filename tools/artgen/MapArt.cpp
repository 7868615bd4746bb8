// The campaign map's pictures: the three regions of the Quill Coast as painted landscapes seen
// from above (sea, shore, hills, marsh and cliffs, with a faint grid of meridians), the places
// where the monuments stand (completed, current and locked), the ink mark of the route travelled,
// the marks earlier passes leave on the time line and the sandstone frame around the map and the
// history panel. The monuments' own places on the regions are those of the map screen's table,
// so each landscape leaves room and ground for them.

#include "ArtGenerator.h"
#include "ArtPalette.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace artgen {

// A namespace of its own: the families are compiled together, and their helpers' names repeat.
namespace mapart {

const std::string Folder = "gfx/ui/mapscreen/maps/";
constexpr int MapWidth = 485;
constexpr int MapHeight = 411;
// The map widget's corner on the screen: the monuments' places below are screen points.
constexpr double MapLeft = 11;
constexpr double MapTop = 131;
constexpr int PlaceSize = 64;

struct TPlace {
    double X, Y;
};
constexpr std::array<TPlace, 8> MonumentPlaces = {
    {{193, 209}, {409, 489}, {415, 221}, {95, 241}, {424, 420}, {275, 347}, {180, 320}, {417, 238}}};
// The region of each level's monument: two in the north, four on the isles, two in the west.
constexpr std::array<int, 8> RegionOfLevel = {0, 0, 1, 1, 1, 1, 2, 2};

const TColor DeepSea = Rgb(0x1C, 0x5B, 0x66);
const TColor ShallowSea = Rgb(0x4F, 0xA8, 0xA3);
const TColor Beach = Rgb(0xE9, 0xD3, 0xA4);
const TColor Meadow = Rgb(0x8F, 0xAE, 0x62);
const TColor Hill = Rgb(0x6E, 0x8A, 0x4A);
const TColor Rock = Rgb(0x9A, 0x86, 0x6C);
const TColor Marsh = Rgb(0x7C, 0x99, 0x72);

// A closed blob through the given points, smoothed with curves through their midpoints.
void Blob(cairo_t* cr, const std::vector<TPlace>& points) {
    const size_t n = points.size();
    auto mid = [&](size_t i) {
        const TPlace& a = points[i % n];
        const TPlace& b = points[(i + 1) % n];
        return TPlace{(a.X + b.X) / 2, (a.Y + b.Y) / 2};
    };
    const TPlace start = mid(0);
    cairo_move_to(cr, start.X, start.Y);
    for (size_t i = 1; i <= n; ++i) {
        const TPlace& c = points[i % n];
        const TPlace m = mid(i);
        cairo_curve_to(cr, c.X, c.Y, c.X, c.Y, m.X, m.Y);
    }
    cairo_close_path(cr);
}

// A shape of land: a shallow rim of sea around it, a beach, and the land's colour lit from the
// upper left.
void Land(cairo_t* cr, const std::vector<TPlace>& outline, const TColor& ground) {
    Blob(cr, outline);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, 26);
    SetColor(cr, ShallowSea, 0.55);
    cairo_stroke_preserve(cr);
    cairo_set_line_width(cr, 10);
    SetColor(cr, Beach);
    cairo_stroke_preserve(cr);
    cairo_pattern_t* fill = cairo_pattern_create_linear(0, 0, MapWidth, MapHeight);
    AddStop(fill, 0.0, Mix(ground, White, 0.25));
    AddStop(fill, 1.0, Mix(ground, palette::Ink, 0.25));
    cairo_set_source(cr, fill);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(fill);
    cairo_set_line_width(cr, 1.5);
    SetColor(cr, palette::Ink, 0.6);
    cairo_stroke(cr);
}

// Rounded hills drawn as little humps with a lit side.
void Hills(cairo_t* cr, double x, double y, int count, const TColor& colour) {
    for (int i = 0; i < count; ++i) {
        const double hx = x + i * 17 + (i % 2) * 5;
        const double hy = y + (i % 3) * 9;
        cairo_move_to(cr, hx - 11, hy);
        cairo_curve_to(cr, hx - 8, hy - 14, hx + 8, hy - 14, hx + 11, hy);
        cairo_close_path(cr);
        SetColor(cr, colour);
        cairo_fill_preserve(cr);
        SetColor(cr, palette::Ink, 0.55);
        cairo_set_line_width(cr, 1.0);
        cairo_stroke(cr);
        cairo_move_to(cr, hx - 7, hy - 3);
        cairo_curve_to(cr, hx - 5, hy - 10, hx, hy - 11, hx + 1, hy - 10);
        SetColor(cr, White, 0.4);
        cairo_stroke(cr);
    }
}

// Tufts of marsh reed.
void Reeds(cairo_t* cr, double x, double y, int count) {
    cairo_set_line_width(cr, 1.2);
    SetColor(cr, Mix(Marsh, palette::Ink, 0.5));
    for (int i = 0; i < count; ++i) {
        const double rx = x + (i * 37 % 90);
        const double ry = y + (i * 23 % 50);
        for (int k = -1; k <= 1; ++k) {
            cairo_move_to(cr, rx, ry);
            cairo_line_to(cr, rx + k * 3, ry - 8);
        }
    }
    cairo_stroke(cr);
}

// The sea with its gradient, gentle wave strokes and the meridians of an old chart.
void Sea(cairo_t* cr) {
    cairo_pattern_t* sea = cairo_pattern_create_radial(MapWidth * 0.35, MapHeight * 0.3, 40, MapWidth / 2.0,
                                                       MapHeight / 2.0, MapWidth * 0.75);
    AddStop(sea, 0.0, ShallowSea);
    AddStop(sea, 1.0, DeepSea);
    cairo_set_source(cr, sea);
    cairo_paint(cr);
    cairo_pattern_destroy(sea);
    cairo_set_line_width(cr, 1.2);
    SetColor(cr, White, 0.22);
    for (int i = 0; i < 40; ++i) {
        const double x = (i * 97) % MapWidth;
        const double y = (i * 61) % MapHeight;
        cairo_move_to(cr, x, y);
        cairo_curve_to(cr, x + 4, y - 3, x + 8, y - 3, x + 12, y);
        cairo_curve_to(cr, x + 16, y + 3, x + 20, y + 3, x + 24, y);
    }
    cairo_stroke(cr);
}

void Meridians(cairo_t* cr) {
    cairo_set_line_width(cr, 0.8);
    SetColor(cr, palette::Parchment, 0.25);
    for (int x = 40; x < MapWidth; x += 80) {
        cairo_move_to(cr, x + 0.5, 0);
        cairo_line_to(cr, x + 0.5, MapHeight);
    }
    for (int y = 40; y < MapHeight; y += 80) {
        cairo_move_to(cr, 0, y + 0.5);
        cairo_line_to(cr, MapWidth, y + 0.5);
    }
    cairo_stroke(cr);
}

// The ground under each of the region's monuments: a small clearing of sand.
void Clearings(cairo_t* cr, int region) {
    for (size_t i = 0; i < MonumentPlaces.size(); ++i) {
        if (RegionOfLevel[i] != region) {
            continue;
        }
        const double x = MonumentPlaces[i].X - MapLeft;
        const double y = MonumentPlaces[i].Y - MapTop;
        cairo_save(cr);
        cairo_translate(cr, x, y + 6);
        cairo_scale(cr, 1.0, 0.55);
        cairo_arc(cr, 0, 0, 30, 0, 2 * Pi);
        cairo_restore(cr);
        SetColor(cr, Beach, 0.85);
        cairo_fill(cr);
    }
}

// A compass rose in a corner of the chart.
void Compass(cairo_t* cr, double cx, double cy) {
    for (int i = 0; i < 4; ++i) {
        const double a = i * Pi / 2 - Pi / 2;
        cairo_move_to(cr, cx, cy);
        cairo_line_to(cr, cx + std::cos(a - 0.3) * 8, cy + std::sin(a - 0.3) * 8);
        cairo_line_to(cr, cx + std::cos(a) * 24, cy + std::sin(a) * 24);
        cairo_close_path(cr);
        SetColor(cr, i == 0 ? palette::Coral : palette::Parchment, 0.9);
        cairo_fill_preserve(cr);
        SetColor(cr, palette::Ink, 0.7);
        cairo_set_line_width(cr, 1.0);
        cairo_stroke(cr);
    }
}

// North: the mainland coast of Orrin's cliffs and the low shore of Valmere with its sea lock.
void DrawNorth(cairo_t* cr) {
    Land(cr,
         {{-40, -40},
          {300, -40},
          {330, 60},
          {250, 120},
          {230, 200},
          {300, 260},
          {420, 300},
          {520, 330},
          {520, 460},
          {-40, 460}},
         Meadow);
    Hills(cr, 30, 60, 6, Hill);
    Hills(cr, 40, 300, 5, Rock);
    Hills(cr, 200, 40, 3, Hill);
    Land(cr, {{360, 40}, {440, 30}, {470, 100}, {420, 150}, {350, 120}}, Meadow);
}

// The isles: Karsa's dry island, the Cinder Stair's cone, the marsh of Ebbmoor, the arch's hill.
void DrawIsles(cairo_t* cr) {
    Land(cr, {{40, 60}, {130, 40}, {160, 110}, {120, 170}, {30, 150}}, Rock);
    Hills(cr, 50, 130, 3, Mix(Rock, palette::Ink, 0.3));
    Land(cr, {{330, 40}, {460, 50}, {470, 140}, {380, 160}, {320, 110}}, Beach);
    Land(cr, {{330, 230}, {470, 240}, {480, 340}, {400, 370}, {330, 320}}, Marsh);
    Reeds(cr, 370, 270, 14);
    Land(cr, {{190, 180}, {310, 190}, {320, 260}, {250, 290}, {180, 250}}, Meadow);
    Hills(cr, 215, 230, 4, Hill);
}

// The west: the stacks in the open sea and the headland of the Quillmark.
void DrawWest(cairo_t* cr) {
    Land(cr, {{-40, 100}, {120, 110}, {200, 160}, {230, 240}, {160, 300}, {60, 330}, {-40, 320}}, Meadow);
    Hills(cr, 10, 170, 5, Hill);
    Land(cr, {{330, 60}, {460, 70}, {470, 150}, {400, 170}, {340, 140}}, Rock);
    for (int i = 0; i < 6; ++i) {
        cairo_arc(cr, 260 + i * 24, 240 + (i % 2) * 30, 8, 0, 2 * Pi);
        SetColor(cr, Rock);
        cairo_fill_preserve(cr);
        SetColor(cr, palette::Ink, 0.6);
        cairo_stroke(cr);
    }
}

void RegionMap(TArtContext& context, const std::string& name, int region, void (*draw)(cairo_t*)) {
    cairo_surface_t* surface = NewSurface(MapWidth, MapHeight);
    cairo_t* cr = cairo_create(surface);
    Sea(cr);
    draw(cr);
    Clearings(cr, region);
    Meridians(cr);
    Compass(cr, MapWidth - 40, MapHeight - 40);
    cairo_destroy(cr);
    SavePng(context, Folder + "Map" + name + ".png", surface);
}

// A monument's place: a disc with a ring, brass when completed, sea glass with a glow when it is
// the player's next, a grey disc with a padlock when locked.
void Place(TArtContext& context, const std::string& name, const TColor& disc, const TColor& ring, bool glow,
           bool lock) {
    cairo_surface_t* surface = NewSurface(PlaceSize, PlaceSize);
    cairo_t* cr = cairo_create(surface);
    const double c = PlaceSize / 2.0;
    if (glow) {
        cairo_pattern_t* halo = cairo_pattern_create_radial(c, c, 8, c, c, c);
        AddStop(halo, 0.0, palette::SeaGlass, 0.9);
        AddStop(halo, 1.0, palette::SeaGlass, 0.0);
        cairo_set_source(cr, halo);
        cairo_paint(cr);
        cairo_pattern_destroy(halo);
    }
    cairo_arc(cr, c + ShadowOffsetX * 2, c + ShadowOffsetY * 2, 15, 0, 2 * Pi);
    SetColor(cr, palette::Ink, ShadowAlpha);
    cairo_fill(cr);
    cairo_pattern_t* face = cairo_pattern_create_radial(c - 5, c - 5, 2, c, c, 15);
    AddStop(face, 0.0, Mix(disc, White, 0.5));
    AddStop(face, 1.0, disc);
    cairo_arc(cr, c, c, 15, 0, 2 * Pi);
    cairo_set_source(cr, face);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(face);
    cairo_set_line_width(cr, 3);
    SetColor(cr, ring);
    cairo_stroke_preserve(cr);
    cairo_set_line_width(cr, 1);
    SetColor(cr, palette::Ink);
    cairo_stroke(cr);
    if (lock) {
        cairo_set_line_width(cr, 2.5);
        cairo_arc(cr, c, c - 2, 5, Pi, 2 * Pi);
        SetColor(cr, palette::Ink);
        cairo_stroke(cr);
        cairo_rectangle(cr, c - 7, c - 2, 14, 10);
        SetColor(cr, palette::Ink);
        cairo_fill(cr);
    } else {
        // A little obelisk on the disc: the place of a monument.
        cairo_move_to(cr, c - 5, c + 8);
        cairo_line_to(cr, c - 3, c - 8);
        cairo_line_to(cr, c, c - 12);
        cairo_line_to(cr, c + 3, c - 8);
        cairo_line_to(cr, c + 5, c + 8);
        cairo_close_path(cr);
        SetColor(cr, palette::Parchment);
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, 1);
        SetColor(cr, palette::Ink);
        cairo_stroke(cr);
    }
    cairo_destroy(cr);
    SavePng(context, Folder + name + ".png", surface);
}

// One ink dot of the dotted route, coral with a dark rim.
void RouteMark(TArtContext& context) {
    cairo_surface_t* surface = NewSurface(12, 12);
    cairo_t* cr = cairo_create(surface);
    cairo_arc(cr, 6, 6, 4, 0, 2 * Pi);
    SetColor(cr, palette::Coral);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 1.2);
    SetColor(cr, palette::Ink, 0.8);
    cairo_stroke(cr);
    cairo_destroy(cr);
    SavePng(context, Folder + "RouteMark.png", surface);
}

// The frame of the screen: a sandstone border around the map and a parchment panel for the
// history on its right, the medal row's slots above, open in the middle where the map shows.
void Frame(TArtContext& context) {
    cairo_surface_t* surface = NewSurface(800, 600);
    cairo_t* cr = cairo_create(surface);
    // The medal row's plate.
    RoundedRect(cr, 40, 74, 436, 56, 12);
    SetColor(cr, palette::SandLight, 0.95);
    cairo_fill_preserve(cr);
    SetColor(cr, palette::Ink);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    for (int i = 0; i < 8; ++i) {
        const double x = 74 + i * 52.15;
        cairo_arc(cr, x, 102, 16, 0, 2 * Pi);
        SetColor(cr, palette::SandDark, 0.8);
        cairo_fill_preserve(cr);
        SetColor(cr, palette::Ink, 0.6);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    }
    // The map's border.
    cairo_rectangle(cr, MapLeft - 4, MapTop - 4, MapWidth + 8, MapHeight + 8);
    cairo_set_line_width(cr, 8);
    SetColor(cr, palette::SandDark);
    cairo_stroke_preserve(cr);
    cairo_set_line_width(cr, 1.5);
    SetColor(cr, palette::Ink);
    cairo_stroke(cr);
    // The history's parchment.
    RoundedRect(cr, 512, 131, 276, 405, 12);
    cairo_pattern_t* paper = VerticalGradient(131, 536, palette::Parchment, palette::SandLight);
    cairo_set_source(cr, paper);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(paper);
    cairo_set_line_width(cr, 4);
    SetColor(cr, palette::SandDark);
    cairo_stroke_preserve(cr);
    cairo_set_line_width(cr, 1.5);
    SetColor(cr, palette::Ink);
    cairo_stroke(cr);
    cairo_move_to(cr, 530, 174.5);
    cairo_line_to(cr, 770, 174.5);
    SetColor(cr, palette::BrassDark);
    cairo_stroke(cr);
    cairo_destroy(cr);
    SavePng(context, Folder + "Frame.png", surface);
}

// The time line's fill of each level, a column of the level's colour lit from the left, and the
// brass pointer that marks its top.
void TimeLine(TArtContext& context) {
    const std::array<TColor, 8> colours = {
        palette::BrassLight, palette::Coral,        palette::TealLight, Rock, Marsh,
        palette::SeaGlass,   Rgb(0x7A, 0x8F, 0xC9), palette::SandDark};
    for (size_t i = 0; i < colours.size(); ++i) {
        cairo_surface_t* surface = NewSurface(10, 390);
        cairo_t* cr = cairo_create(surface);
        cairo_pattern_t* fill = cairo_pattern_create_linear(0, 0, 10, 0);
        AddStop(fill, 0.0, Mix(colours[i], White, 0.4));
        AddStop(fill, 1.0, Mix(colours[i], palette::Ink, 0.3));
        cairo_rectangle(cr, 1, 0, 8, 390);
        cairo_set_source(cr, fill);
        cairo_fill(cr);
        cairo_pattern_destroy(fill);
        // A thin ink line between the levels' stretches.
        cairo_rectangle(cr, 1, 0, 8, 1);
        SetColor(cr, palette::Ink, 0.6);
        cairo_fill(cr);
        cairo_destroy(cr);
        SavePng(context, Folder + "TimeLineFill" + std::to_string(i + 1) + ".png", surface);
    }
    cairo_surface_t* surface = NewSurface(22, 14);
    cairo_t* cr = cairo_create(surface);
    cairo_move_to(cr, 1, 7);
    cairo_line_to(cr, 8, 1);
    cairo_line_to(cr, 21, 1);
    cairo_line_to(cr, 21, 13);
    cairo_line_to(cr, 8, 13);
    cairo_close_path(cr);
    SetColor(cr, palette::BrassLight);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 1.2);
    SetColor(cr, palette::Ink);
    cairo_stroke(cr);
    cairo_destroy(cr);
    SavePng(context, Folder + "TimeLineIndicator.png", surface);
}

// The mark an earlier pass leaves on the time line: an ink line across the bar with one brass
// dot per pass before it, on the bar's left where the pointer of this pass also stands.
void PassMarks(TArtContext& context) {
    for (int pass = 1; pass <= 2; ++pass) {
        cairo_surface_t* surface = NewSurface(30, 12);
        cairo_t* cr = cairo_create(surface);
        cairo_set_line_width(cr, 2);
        cairo_move_to(cr, 2, 6);
        cairo_line_to(cr, 29, 6);
        SetColor(cr, palette::Ink);
        cairo_stroke(cr);
        for (int dot = 0; dot < pass; ++dot) {
            cairo_arc(cr, 5 + dot * 8, 6, 3.5, 0, 2 * Pi);
            SetColor(cr, palette::BrassLight);
            cairo_fill_preserve(cr);
            cairo_set_line_width(cr, 1);
            SetColor(cr, palette::Ink);
            cairo_stroke(cr);
        }
        cairo_destroy(cr);
        SavePng(context, Folder + "PassMark" + std::to_string(pass) + ".png", surface);
    }
}

// The professor who presents the map: an old cartographer seen from the chest up, in a
// night-indigo coat with a sea-glass bow, white side hair, round spectacles and a moustache. The
// strip holds his three gestures of four frames each, from rest to the gesture's height: talking
// (the mouth opens, the brows rise), pointing (the right arm lifts a brass pointer towards the
// map on his left) and smiling (the mouth curves and the eyes close to arcs).
constexpr int ProfessorWidth = 130;
// The room on the picture's left that the raised pointer reaches into.
constexpr double ProfessorReach = 30;
constexpr int ProfessorHeight = 120;
constexpr int ProfessorGestures = 3;
constexpr int ProfessorGestureFrames = 4;
const TColor Skin = Rgb(0xE8, 0xC0, 0x9A);
const TColor Coat = Rgb(0x2E, 0x35, 0x5C);
const TColor Hair = Rgb(0xF1, 0xEE, 0xE6);

enum TGesture { gsTalk = 0, gsPoint = 1, gsSmile = 2 };

void ProfessorBody(cairo_t* cr, double ox) {
    // Shoulders and coat, cut by the bottom edge of the picture.
    cairo_move_to(cr, ox + 8, ProfessorHeight);
    cairo_curve_to(cr, ox + 10, 86, ox + 26, 76, ox + 50, 76);
    cairo_curve_to(cr, ox + 74, 76, ox + 90, 86, ox + 92, ProfessorHeight);
    cairo_close_path(cr);
    cairo_pattern_t* coat = cairo_pattern_create_linear(ox + 8, 76, ox + 92, ProfessorHeight);
    AddStop(coat, 0.0, Mix(Coat, White, 0.25));
    AddStop(coat, 1.0, Mix(Coat, palette::Ink, 0.3));
    cairo_set_source(cr, coat);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(coat);
    cairo_set_line_width(cr, 1.5);
    SetColor(cr, palette::Ink);
    cairo_stroke(cr);
    // Shirt front and lapels.
    cairo_move_to(cr, ox + 40, 78);
    cairo_line_to(cr, ox + 50, ProfessorHeight);
    cairo_line_to(cr, ox + 60, 78);
    cairo_close_path(cr);
    SetColor(cr, palette::Parchment);
    cairo_fill_preserve(cr);
    SetColor(cr, palette::Ink);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    // The bow.
    cairo_move_to(cr, ox + 50, 84);
    cairo_line_to(cr, ox + 41, 79);
    cairo_line_to(cr, ox + 41, 89);
    cairo_close_path(cr);
    cairo_move_to(cr, ox + 50, 84);
    cairo_line_to(cr, ox + 59, 79);
    cairo_line_to(cr, ox + 59, 89);
    cairo_close_path(cr);
    SetColor(cr, palette::SeaGlass);
    cairo_fill_preserve(cr);
    SetColor(cr, palette::Ink);
    cairo_stroke(cr);
}

void ProfessorHead(cairo_t* cr, double ox, TGesture gesture, double t) {
    const double cx = ox + 50, cy = 48;
    // Neck, face and ears.
    cairo_rectangle(cr, cx - 8, cy + 16, 16, 14);
    SetColor(cr, Mix(Skin, palette::Ink, 0.15));
    cairo_fill(cr);
    for (double side : {-1.0, 1.0}) {
        cairo_arc(cr, cx + side * 21, cy + 2, 5, 0, 2 * Pi);
        SetColor(cr, Skin);
        cairo_fill_preserve(cr);
        SetColor(cr, palette::Ink);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    }
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, 20, 24);
    cairo_arc(cr, 0, 0, 1, 0, 2 * Pi);
    cairo_restore(cr);
    cairo_pattern_t* face = cairo_pattern_create_radial(cx - 6, cy - 8, 2, cx, cy, 24);
    AddStop(face, 0.0, Mix(Skin, White, 0.3));
    AddStop(face, 1.0, Skin);
    cairo_set_source(cr, face);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(face);
    SetColor(cr, palette::Ink);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    // White hair at the sides and a wisp on top of a bald crown.
    for (double side : {-1.0, 1.0}) {
        cairo_arc(cr, cx + side * 19, cy - 10, 7, 0, 2 * Pi);
        cairo_arc(cr, cx + side * 22, cy - 2, 6, 0, 2 * Pi);
        SetColor(cr, Hair);
        cairo_fill(cr);
    }
    cairo_move_to(cr, cx - 4, cy - 23);
    cairo_curve_to(cr, cx - 2, cy - 30, cx + 6, cy - 30, cx + 8, cy - 25);
    SetColor(cr, Hair);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    // Brows: raised while he talks.
    const double brow = gesture == gsTalk ? 3.0 * t : 0.0;
    for (double side : {-1.0, 1.0}) {
        cairo_move_to(cr, cx + side * 4, cy - 10 - brow);
        cairo_line_to(cr, cx + side * 14, cy - 12 - brow);
        SetColor(cr, Mix(Hair, palette::Ink, 0.35));
        cairo_set_line_width(cr, 2.5);
        cairo_stroke(cr);
    }
    // Eyes behind round spectacles: closed to happy arcs at the height of a smile.
    for (double side : {-1.0, 1.0}) {
        const double ex = cx + side * 9, ey = cy - 3;
        if (gesture == gsSmile && t > 0.5) {
            cairo_arc(cr, ex, ey + 1, 3, Pi, 2 * Pi);
            SetColor(cr, palette::Ink);
            cairo_set_line_width(cr, 1.5);
            cairo_stroke(cr);
        } else {
            cairo_arc(cr, ex, ey, 2, 0, 2 * Pi);
            SetColor(cr, palette::Ink);
            cairo_fill(cr);
        }
        cairo_arc(cr, ex, ey, 6.5, 0, 2 * Pi);
        SetColor(cr, White, 0.25);
        cairo_fill_preserve(cr);
        SetColor(cr, palette::BrassDark);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
    }
    cairo_move_to(cr, cx - 2.5, cy - 3);
    cairo_line_to(cr, cx + 2.5, cy - 3);
    SetColor(cr, palette::BrassDark);
    cairo_stroke(cr);
    // Nose and moustache.
    cairo_arc(cr, cx, cy + 5, 3.5, 0, 2 * Pi);
    SetColor(cr, Mix(Skin, palette::Coral, 0.35));
    cairo_fill(cr);
    for (double side : {-1.0, 1.0}) {
        cairo_save(cr);
        cairo_translate(cr, cx + side * 6, cy + 10);
        cairo_scale(cr, 7, 3);
        cairo_arc(cr, 0, 0, 1, 0, 2 * Pi);
        cairo_restore(cr);
        SetColor(cr, Hair);
        cairo_fill_preserve(cr);
        SetColor(cr, Mix(Hair, palette::Ink, 0.4));
        cairo_set_line_width(cr, 0.8);
        cairo_stroke(cr);
    }
    // The mouth under the moustache.
    const double my = cy + 16;
    if (gesture == gsTalk) {
        cairo_save(cr);
        cairo_translate(cr, cx, my);
        cairo_scale(cr, 5, 0.8 + 4.2 * t);
        cairo_arc(cr, 0, 0, 1, 0, 2 * Pi);
        cairo_restore(cr);
        SetColor(cr, Mix(palette::Coral, palette::Ink, 0.5));
        cairo_fill(cr);
    } else {
        const double curve = gesture == gsSmile ? 6.0 * t : 1.0;
        cairo_move_to(cr, cx - 6 - curve * 0.5, my - curve * 0.3);
        cairo_curve_to(cr, cx - 3, my + curve, cx + 3, my + curve, cx + 6 + curve * 0.5, my - curve * 0.3);
        SetColor(cr, palette::Ink);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
    }
}

// His right arm (on the picture's left) lifting the pointer from his chest towards the map.
void ProfessorArm(cairo_t* cr, double ox, TGesture gesture, double t) {
    const double lift = gesture == gsPoint ? t : 0.0;
    const double shoulderX = ox + 22, shoulderY = 88;
    // From the hand resting on his chest (down and inwards) to the arm raised up and out.
    const double angle = Pi * (-0.3 + 1.1 * lift);
    const double handX = shoulderX + std::cos(angle) * 26, handY = shoulderY + 10 - std::sin(angle) * 26;
    cairo_move_to(cr, shoulderX, shoulderY);
    cairo_line_to(cr, handX, handY);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    SetColor(cr, palette::Ink);
    cairo_set_line_width(cr, 12);
    cairo_stroke_preserve(cr);
    SetColor(cr, Mix(Coat, White, 0.15));
    cairo_set_line_width(cr, 9);
    cairo_stroke(cr);
    if (lift > 0.0) {
        const double tipX = handX + std::cos(angle + 0.1) * 30 * lift;
        const double tipY = handY - std::sin(angle + 0.1) * 30 * lift;
        cairo_move_to(cr, handX, handY);
        cairo_line_to(cr, tipX, tipY);
        SetColor(cr, palette::BrassDark);
        cairo_set_line_width(cr, 2.5);
        cairo_stroke(cr);
    }
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_arc(cr, handX, handY, 5, 0, 2 * Pi);
    SetColor(cr, Skin);
    cairo_fill_preserve(cr);
    SetColor(cr, palette::Ink);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

void Professor(TArtContext& context) {
    const int frames = ProfessorGestures * ProfessorGestureFrames;
    cairo_surface_t* surface = NewSurface(ProfessorWidth * frames, ProfessorHeight);
    cairo_t* cr = cairo_create(surface);
    for (int gesture = 0; gesture < ProfessorGestures; ++gesture) {
        for (int frame = 0; frame < ProfessorGestureFrames; ++frame) {
            const double left = (gesture * ProfessorGestureFrames + frame) * ProfessorWidth;
            const double ox = left + ProfessorReach;
            const double t = frame / static_cast<double>(ProfessorGestureFrames - 1);
            // Nothing of one frame may spill into its neighbour.
            cairo_save(cr);
            cairo_rectangle(cr, left, 0, ProfessorWidth, ProfessorHeight);
            cairo_clip(cr);
            ProfessorBody(cr, ox);
            ProfessorHead(cr, ox, static_cast<TGesture>(gesture), t);
            ProfessorArm(cr, ox, static_cast<TGesture>(gesture), t);
            cairo_restore(cr);
        }
    }
    cairo_destroy(cr);
    SavePng(context, Folder + "Professor." + std::to_string(frames) + ".png", surface);
}

} // namespace mapart

void DrawMapArt(TArtContext& context) {
    using namespace mapart;
    RegionMap(context, "North", 0, DrawNorth);
    RegionMap(context, "Isles", 1, DrawIsles);
    RegionMap(context, "West", 2, DrawWest);
    Place(context, "PlaceCompleted", palette::BrassLight, palette::BrassDark, false, false);
    Place(context, "PlaceCurrent", palette::TealLight, palette::SeaGlass, true, false);
    Place(context, "PlaceLocked", Rgb(0x8A, 0x8A, 0x88), Rgb(0x55, 0x55, 0x55), false, true);
    RouteMark(context);
    TimeLine(context);
    PassMarks(context);
    Frame(context);
    Professor(context);
}

} // namespace artgen
