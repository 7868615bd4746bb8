// The secret maps: seven invented lands, each a small sea chart in a frame and cut into pieces
// with wavy edges that the colour cells bring one by one; the whole framed chart; the large map
// of unexplored land on which each completed map reveals its region, and its border; and the
// three emblems of the map dialog.
//
// The cut is a grid: two rows, two or three pieces in a row. A piece's picture reaches a tab's
// depth over every side it shares with a neighbour; its place in the frame is written in
// config/game/SecretMaps.xml and follows the same rule (PieceBox below).

#include "ArtGenerator.h"
#include "ArtPalette.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace artgen {

namespace secretmapart {

constexpr int FrameWidth = 300;
constexpr int FrameHeight = 220;
constexpr int Inset = 14;
constexpr int PictureWidth = FrameWidth - 2 * Inset;
constexpr int PictureHeight = FrameHeight - 2 * Inset;
constexpr int RowCount = 2;
// How far a wavy edge may swing beyond the straight cut.
constexpr int Tab = 6;
constexpr double Swing = Tab * 0.85;

constexpr int RegionWidth = 140;
constexpr int RegionHeight = 104;
constexpr int ChartWidth = 486;
constexpr int ChartHeight = 822;
// The unexplored land is the chart's lower part; the upper one holds the known seas.
constexpr int UnknownTop = 408;
constexpr int BorderWidth = 3;

struct TLand {
    TColor Sea;
    TColor Ground;
    TColor Accent; // trees, reeds or crags
    int PieceCount;
    uint32_t Seed;
    bool Snow;
};

// Seven lands: the lantern isle, the amber dunes, the frost reach, the red cliffs, the reed
// marsh, the cinder peaks and the orchard isles.
const std::array<TLand, 7> Lands = {{
    {Rgb(0x2E, 0x7D, 0x8C), Rgb(0x8F, 0xB0, 0x5E), Rgb(0x3F, 0x6B, 0x32), 4, 11u, false},
    {Rgb(0x3A, 0x86, 0x9A), Rgb(0xE2, 0xBE, 0x72), Rgb(0xB0, 0x7A, 0x1C), 4, 23u, false},
    {Rgb(0x4A, 0x74, 0x9E), Rgb(0xDD, 0xE6, 0xEE), Rgb(0x7D, 0x9C, 0xB8), 5, 37u, true},
    {Rgb(0x26, 0x6E, 0x86), Rgb(0xC8, 0x6A, 0x48), Rgb(0x7A, 0x3A, 0x28), 5, 41u, false},
    {Rgb(0x3D, 0x6E, 0x66), Rgb(0x8C, 0xA0, 0x6C), Rgb(0x5A, 0x6E, 0x3A), 6, 53u, false},
    {Rgb(0x2B, 0x4A, 0x5E), Rgb(0x6E, 0x66, 0x60), Rgb(0xE0, 0x64, 0x4A), 6, 67u, true},
    {Rgb(0x2A, 0x8A, 0x96), Rgb(0x9C, 0xC8, 0x6A), Rgb(0xE8, 0x8C, 0xA8), 6, 79u, false},
}};

// A small generator of its own, so the pictures are the same on every run and every platform.
struct TDice {
    uint32_t State;
    double Next() {
        State = State * 1664525u + 1013904223u;
        return (State >> 8) / 16777216.0;
    }
    double Between(double a, double b) { return a + (b - a) * Next(); }
};

struct TBox {
    int Left, Top, Right, Bottom;
};

int PiecesInRow(int pieceCount, int row) {
    const int first = pieceCount / RowCount;
    return row == 0 ? first : pieceCount - first;
}

int ColumnCut(int columns, int j) {
    return static_cast<int>(std::lround(static_cast<double>(j) * PictureWidth / columns));
}

// The straight cell of piece (row, column) in picture coordinates.
TBox PieceCell(int pieceCount, int row, int column) {
    const int columns = PiecesInRow(pieceCount, row);
    const int rowHeight = PictureHeight / RowCount;
    return {ColumnCut(columns, column), row * rowHeight, ColumnCut(columns, column + 1),
            (row + 1) * rowHeight};
}

// The piece's picture: the cell grown by a tab over each inner side.
TBox PieceBox(const TBox& cell) {
    return {cell.Left - (cell.Left > 0 ? Tab : 0), cell.Top - (cell.Top > 0 ? Tab : 0),
            cell.Right + (cell.Right < PictureWidth ? Tab : 0),
            cell.Bottom + (cell.Bottom < PictureHeight ? Tab : 0)};
}

// The wavy cuts: the one between the rows and, in each row, the ones between its pieces.
double RowCutY(const TLand& land, double x) {
    const double phase = land.Seed * 0.37;
    return PictureHeight / 2.0 + Swing * std::sin(x / 17.0 + phase) * std::sin(x / 41.0 + phase * 2);
}

double ColumnCutX(const TLand& land, int row, int j, double y) {
    const int columns = PiecesInRow(land.PieceCount, row);
    const double phase = land.Seed * 0.53 + j * 1.7 + row;
    return ColumnCut(columns, j) + Swing * std::sin(y / 13.0 + phase) * std::sin(y / 29.0 + phase);
}

// The outline of piece (row, column) traced along its four sides.
void PiecePath(cairo_t* cr, const TLand& land, int row, int column) {
    const TBox cell = PieceCell(land.PieceCount, row, column);
    const int columns = PiecesInRow(land.PieceCount, row);
    auto top = [&](double x) { return row == 0 ? 0.0 : RowCutY(land, x); };
    auto bottom = [&](double x) { return row == RowCount - 1 ? double(PictureHeight) : RowCutY(land, x); };
    auto left = [&](double y) { return column == 0 ? 0.0 : ColumnCutX(land, row, column, y); };
    auto right = [&](double y) {
        return column == columns - 1 ? double(PictureWidth) : ColumnCutX(land, row, column + 1, y);
    };
    cairo_new_path(cr);
    for (double x = cell.Left; x <= cell.Right; x += 1.0) {
        cairo_line_to(cr, x, top(x));
    }
    for (double y = cell.Top; y <= cell.Bottom; y += 1.0) {
        cairo_line_to(cr, right(y), y);
    }
    for (double x = cell.Right; x >= cell.Left; x -= 1.0) {
        cairo_line_to(cr, x, bottom(x));
    }
    for (double y = cell.Bottom; y >= cell.Top; y -= 1.0) {
        cairo_line_to(cr, left(y), y);
    }
    cairo_close_path(cr);
}

// A closed smooth outline through points around (cx, cy), its radius wandering with the dice.
void IslandPath(cairo_t* cr, TDice& dice, double cx, double cy, double rx, double ry) {
    constexpr int Points = 14;
    std::array<std::array<double, 2>, Points> p{};
    for (int i = 0; i < Points; ++i) {
        const double a = 2 * Pi * i / Points;
        const double r = dice.Between(0.7, 1.15);
        p[i] = {cx + std::cos(a) * rx * r, cy + std::sin(a) * ry * r};
    }
    auto mid = [&](int i) {
        const auto& a = p[i % Points];
        const auto& b = p[(i + 1) % Points];
        return std::array<double, 2>{(a[0] + b[0]) / 2, (a[1] + b[1]) / 2};
    };
    const auto start = mid(0);
    cairo_move_to(cr, start[0], start[1]);
    for (int i = 1; i <= Points; ++i) {
        const auto& c = p[i % Points];
        const auto m = mid(i);
        cairo_curve_to(cr, c[0], c[1], c[0], c[1], m[0], m[1]);
    }
    cairo_close_path(cr);
}

void Mountain(cairo_t* cr, double x, double y, double size, const TLand& land) {
    cairo_move_to(cr, x - size, y);
    cairo_line_to(cr, x, y - size * 1.3);
    cairo_line_to(cr, x + size, y);
    cairo_close_path(cr);
    SetColor(cr, Mix(land.Ground, palette::Ink, 0.35));
    cairo_fill(cr);
    // The lit western face.
    cairo_move_to(cr, x - size, y);
    cairo_line_to(cr, x, y - size * 1.3);
    cairo_line_to(cr, x - size * 0.15, y);
    cairo_close_path(cr);
    SetColor(cr, Mix(land.Ground, White, 0.25));
    cairo_fill(cr);
    if (land.Snow) {
        cairo_move_to(cr, x - size * 0.35, y - size * 0.85);
        cairo_line_to(cr, x, y - size * 1.3);
        cairo_line_to(cr, x + size * 0.35, y - size * 0.85);
        cairo_close_path(cr);
        SetColor(cr, White);
        cairo_fill(cr);
    }
}

void Compass(cairo_t* cr, double cx, double cy, double r) {
    SetColor(cr, palette::Ink, 0.75);
    cairo_set_line_width(cr, 1.0);
    cairo_arc(cr, cx, cy, r * 0.7, 0, 2 * Pi);
    cairo_stroke(cr);
    for (int i = 0; i < 4; ++i) {
        const double a = i * Pi / 2 - Pi / 2;
        const double side = 0.22;
        cairo_move_to(cr, cx + std::cos(a) * r, cy + std::sin(a) * r);
        cairo_line_to(cr, cx + std::cos(a + Pi / 2) * r * side, cy + std::sin(a + Pi / 2) * r * side);
        cairo_line_to(cr, cx + std::cos(a - Pi / 2) * r * side, cy + std::sin(a - Pi / 2) * r * side);
        cairo_close_path(cr);
        SetColor(cr, i == 0 ? palette::Coral : palette::Ink, 0.85);
        cairo_fill(cr);
    }
}

// The chart of one land on a picture of PictureWidth x PictureHeight.
void LandPicture(cairo_t* cr, const TLand& land) {
    TDice dice{land.Seed};
    cairo_pattern_t* sea = VerticalGradient(0, PictureHeight, Mix(land.Sea, White, 0.2), land.Sea);
    cairo_set_source(cr, sea);
    cairo_paint(cr);
    cairo_pattern_destroy(sea);
    // Little waves.
    cairo_set_line_width(cr, 1.0);
    SetColor(cr, White, 0.35);
    for (int i = 0; i < 26; ++i) {
        const double x = dice.Between(6, PictureWidth - 12);
        const double y = dice.Between(6, PictureHeight - 6);
        cairo_move_to(cr, x, y);
        cairo_curve_to(cr, x + 2, y - 3, x + 4, y - 3, x + 6, y);
        cairo_stroke(cr);
    }
    // The land and, for some, an islet beside it.
    const double cx = PictureWidth * dice.Between(0.42, 0.58);
    const double cy = PictureHeight * dice.Between(0.45, 0.55);
    for (int pass = 0; pass < 2; ++pass) {
        TDice shape{land.Seed * 7u + static_cast<uint32_t>(pass)};
        const double ix = pass == 0 ? cx : PictureWidth * (land.Seed % 2 ? 0.16 : 0.84);
        const double iy = pass == 0 ? cy : PictureHeight * 0.22;
        const double rx = pass == 0 ? PictureWidth * 0.33 : 22;
        const double ry = pass == 0 ? PictureHeight * 0.32 : 15;
        IslandPath(cr, shape, ix, iy, rx, ry);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_line_width(cr, 12);
        SetColor(cr, Mix(land.Sea, White, 0.45), 0.6);
        cairo_stroke_preserve(cr);
        cairo_set_line_width(cr, 5);
        SetColor(cr, palette::SandLight);
        cairo_stroke_preserve(cr);
        cairo_pattern_t* ground = cairo_pattern_create_linear(ix - rx, iy - ry, ix + rx, iy + ry);
        AddStop(ground, 0.0, Mix(land.Ground, White, 0.2));
        AddStop(ground, 1.0, Mix(land.Ground, palette::Ink, 0.2));
        cairo_set_source(cr, ground);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(ground);
        cairo_set_line_width(cr, 1.0);
        SetColor(cr, palette::Ink, 0.6);
        cairo_stroke(cr);
    }
    // A river from the hills to the shore.
    cairo_move_to(cr, cx - 10, cy - 18);
    cairo_curve_to(cr, cx + 10, cy, cx - 30, cy + 20, cx - 20, cy + PictureHeight * 0.3);
    cairo_set_line_width(cr, 2.5);
    SetColor(cr, Mix(land.Sea, White, 0.3));
    cairo_stroke(cr);
    // Hills in the middle, growth of the land's own kind around them.
    for (int i = 0; i < 4; ++i) {
        Mountain(cr, cx - 24 + i * 16 + dice.Between(-4, 4), cy - 14 + dice.Between(-6, 6),
                 dice.Between(8, 13), land);
    }
    for (int i = 0; i < 18; ++i) {
        const double a = dice.Between(0, 2 * Pi);
        const double r = dice.Between(0.35, 0.75);
        const double x = cx + std::cos(a) * PictureWidth * 0.3 * r;
        const double y = cy + std::sin(a) * PictureHeight * 0.28 * r + 10;
        cairo_arc(cr, x, y, dice.Between(2.5, 4.5), 0, 2 * Pi);
        SetColor(cr, land.Accent, 0.9);
        cairo_fill(cr);
    }
    // The way to what the map hides: a dotted route and a red cross.
    const double tx = cx + PictureWidth * 0.17;
    const double ty = cy + PictureHeight * 0.14;
    const double dash[] = {3.0, 3.0};
    cairo_set_dash(cr, dash, 2, 0);
    cairo_move_to(cr, cx - PictureWidth * 0.3, cy + PictureHeight * 0.26);
    cairo_curve_to(cr, cx - 20, cy + 40, cx + 10, cy + 8, tx, ty);
    cairo_set_line_width(cr, 1.5);
    SetColor(cr, palette::Ink, 0.8);
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
    cairo_set_line_width(cr, 3.0);
    SetColor(cr, palette::Coral);
    cairo_move_to(cr, tx - 5, ty - 5);
    cairo_line_to(cr, tx + 5, ty + 5);
    cairo_move_to(cr, tx + 5, ty - 5);
    cairo_line_to(cr, tx - 5, ty + 5);
    cairo_stroke(cr);
    Compass(cr, PictureWidth - 26, PictureHeight - 26, 18);
    // An old chart's yellowing.
    cairo_pattern_t* age =
        cairo_pattern_create_radial(PictureWidth / 2.0, PictureHeight / 2.0, PictureHeight * 0.3,
                                    PictureWidth / 2.0, PictureHeight / 2.0, PictureWidth * 0.65);
    AddStop(age, 0.0, palette::Parchment, 0.0);
    AddStop(age, 1.0, palette::SandDark, 0.45);
    cairo_set_source(cr, age);
    cairo_paint(cr);
    cairo_pattern_destroy(age);
}

// The frame: a brass rim around a dark wooden board, the picture's place blank parchment with a
// faint grid, where the pieces are laid.
void FramePicture(cairo_t* cr) {
    RoundedRect(cr, 1, 1, FrameWidth - 2, FrameHeight - 2, 10);
    cairo_pattern_t* wood = VerticalGradient(0, FrameHeight, Rgb(0x7A, 0x52, 0x30), Rgb(0x4A, 0x30, 0x1C));
    cairo_set_source(cr, wood);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(wood);
    cairo_pattern_t* rim = BrassPattern(0, 0, FrameWidth, FrameHeight);
    cairo_set_source(cr, rim);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    cairo_pattern_destroy(rim);
    cairo_rectangle(cr, Inset, Inset, PictureWidth, PictureHeight);
    SetColor(cr, Mix(palette::Parchment, palette::SandDark, 0.35));
    cairo_fill(cr);
    cairo_set_line_width(cr, 0.6);
    SetColor(cr, palette::Ink, 0.18);
    for (int x = Inset + 17; x < Inset + PictureWidth; x += 17) {
        cairo_move_to(cr, x, Inset);
        cairo_line_to(cr, x, Inset + PictureHeight);
    }
    for (int y = Inset + 16; y < Inset + PictureHeight; y += 16) {
        cairo_move_to(cr, Inset, y);
        cairo_line_to(cr, Inset + PictureWidth, y);
    }
    cairo_stroke(cr);
    cairo_rectangle(cr, Inset - 1, Inset - 1, PictureWidth + 2, PictureHeight + 2);
    SetColor(cr, palette::Ink, 0.8);
    cairo_set_line_width(cr, 2.0);
    cairo_stroke(cr);
}

std::string MapFolder(int map) {
    return "gfx/levels/secretmaps/" + std::string(map < 10 ? "0" : "") + std::to_string(map) + "/";
}

void DrawPiece(const TArtContext& context, const TLand& land, int map, int row, int column, int index) {
    const TBox box = PieceBox(PieceCell(land.PieceCount, row, column));
    SavePicture(context, MapFolder(map) + "piece" + std::to_string(index) + ".png", box.Right - box.Left,
                box.Bottom - box.Top, [&](cairo_t* cr) {
                    cairo_translate(cr, -box.Left, -box.Top);
                    PiecePath(cr, land, row, column);
                    cairo_save(cr);
                    cairo_clip_preserve(cr);
                    LandPicture(cr, land);
                    cairo_restore(cr);
                    cairo_set_line_width(cr, 1.2);
                    SetColor(cr, palette::Ink, 0.55);
                    cairo_stroke(cr);
                });
}

void DrawMap(const TArtContext& context, int map) {
    const TLand& land = Lands[static_cast<size_t>(map - 1)];
    SavePicture(context, MapFolder(map) + "ramk.png", FrameWidth, FrameHeight, FramePicture);
    SavePicture(context, MapFolder(map) + "MapPart.png", FrameWidth, FrameHeight, [&](cairo_t* cr) {
        FramePicture(cr);
        cairo_translate(cr, Inset, Inset);
        cairo_rectangle(cr, 0, 0, PictureWidth, PictureHeight);
        cairo_clip(cr);
        LandPicture(cr, land);
    });
    int index = 1;
    for (int row = 0; row < RowCount; ++row) {
        for (int column = 0; column < PiecesInRow(land.PieceCount, row); ++column) {
            DrawPiece(context, land, map, row, column, index++);
        }
    }
    // The region the map reveals on the large map: the chart in small, its edges fading into the
    // unexplored land around it.
    SavePicture(context, "gfx/ui/mapscreen/TerraIncognita/TerraIncognita" + std::to_string(map) + ".png",
                RegionWidth, RegionHeight, [&](cairo_t* cr) {
                    cairo_push_group(cr);
                    cairo_scale(cr, double(RegionWidth) / PictureWidth, double(RegionHeight) / PictureHeight);
                    LandPicture(cr, land);
                    cairo_pattern_t* picture = cairo_pop_group(cr);
                    cairo_identity_matrix(cr);
                    cairo_pattern_t* mask = cairo_pattern_create_radial(
                        RegionWidth / 2.0, RegionHeight / 2.0, RegionHeight * 0.3, RegionWidth / 2.0,
                        RegionHeight / 2.0, RegionWidth * 0.52);
                    cairo_pattern_add_color_stop_rgba(mask, 0.0, 0, 0, 0, 1.0);
                    cairo_pattern_add_color_stop_rgba(mask, 1.0, 0, 0, 0, 0.0);
                    cairo_set_source(cr, picture);
                    cairo_mask(cr, mask);
                    cairo_pattern_destroy(mask);
                    cairo_pattern_destroy(picture);
                });
}

// The large map: the known seas above, the unexplored land below, parchment with drifting fog,
// the meridians and a compass.
void Chart(cairo_t* cr) {
    cairo_pattern_t* known = VerticalGradient(0, UnknownTop, Rgb(0x4F, 0xA8, 0xA3), Rgb(0x2E, 0x7D, 0x8C));
    cairo_set_source(cr, known);
    cairo_rectangle(cr, 0, 0, ChartWidth, UnknownTop);
    cairo_fill(cr);
    cairo_pattern_destroy(known);
    cairo_pattern_t* unknown =
        VerticalGradient(UnknownTop, ChartHeight, palette::Parchment, palette::SandLight);
    cairo_set_source(cr, unknown);
    cairo_rectangle(cr, 0, UnknownTop, ChartWidth, ChartHeight - UnknownTop);
    cairo_fill(cr);
    cairo_pattern_destroy(unknown);
    TDice dice{97u};
    for (int i = 0; i < 40; ++i) {
        const double x = dice.Between(0, ChartWidth);
        const double y = dice.Between(UnknownTop, ChartHeight);
        const double r = dice.Between(20, 60);
        cairo_pattern_t* fog = cairo_pattern_create_radial(x, y, 0, x, y, r);
        AddStop(fog, 0.0, palette::SandDark, 0.22);
        AddStop(fog, 1.0, palette::SandDark, 0.0);
        cairo_set_source(cr, fog);
        cairo_arc(cr, x, y, r, 0, 2 * Pi);
        cairo_fill(cr);
        cairo_pattern_destroy(fog);
    }
    cairo_set_line_width(cr, 0.8);
    SetColor(cr, palette::Ink, 0.2);
    for (int x = 27; x < ChartWidth; x += 54) {
        cairo_move_to(cr, x, 0);
        cairo_line_to(cr, x, ChartHeight);
    }
    for (int y = UnknownTop + 23; y < ChartHeight; y += 46) {
        cairo_move_to(cr, 0, y);
        cairo_line_to(cr, ChartWidth, y);
    }
    cairo_stroke(cr);
    Compass(cr, ChartWidth - 50, ChartHeight - 50, 36);
}

void Border(cairo_t* cr) {
    const int w = ChartWidth + 2 * BorderWidth;
    const int h = ChartHeight - UnknownTop + 2 * BorderWidth;
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_pattern_t* rim = BrassPattern(0, 0, w, h);
    cairo_set_source(cr, rim);
    cairo_fill(cr);
    cairo_pattern_destroy(rim);
    cairo_rectangle(cr, 0.5, 0.5, w - 1, h - 1);
    SetColor(cr, palette::Ink, 0.8);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
}

// The dialog's emblems: a compass, a wax seal and an anchor, each in a 48 x 48 square.
void Emblem(cairo_t* cr, int kind) {
    constexpr double C = 24;
    if (kind == 0) {
        Compass(cr, C, C, 20);
        return;
    }
    if (kind == 1) {
        cairo_arc(cr, C + 1.5, C + 1.5, 18, 0, 2 * Pi);
        cairo_set_source_rgba(cr, 0, 0, 0, ShadowAlpha);
        cairo_fill(cr);
        cairo_arc(cr, C, C, 18, 0, 2 * Pi);
        cairo_pattern_t* wax = cairo_pattern_create_radial(C - 6, C - 6, 2, C, C, 18);
        AddStop(wax, 0.0, Mix(palette::Coral, White, 0.3));
        AddStop(wax, 1.0, Mix(palette::Coral, palette::Ink, 0.45));
        cairo_set_source(cr, wax);
        cairo_fill(cr);
        cairo_pattern_destroy(wax);
        cairo_arc(cr, C, C, 11, 0, 2 * Pi);
        SetColor(cr, palette::Ink, 0.35);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
        return;
    }
    cairo_pattern_t* brass = BrassPattern(0, 0, 48, 48);
    cairo_set_source(cr, brass);
    cairo_set_line_width(cr, 3.5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_arc(cr, C, 10, 4, 0, 2 * Pi);
    cairo_move_to(cr, C, 14);
    cairo_line_to(cr, C, 40);
    cairo_move_to(cr, C - 9, 20);
    cairo_line_to(cr, C + 9, 20);
    cairo_move_to(cr, C - 14, 30);
    cairo_curve_to(cr, C - 12, 40, C - 4, 42, C, 42);
    cairo_curve_to(cr, C + 4, 42, C + 12, 40, C + 14, 30);
    cairo_stroke(cr);
    cairo_pattern_destroy(brass);
}

} // namespace secretmapart

void DrawSecretMapArt(TArtContext& context) {
    using namespace secretmapart;
    for (int map = 1; map <= static_cast<int>(Lands.size()); ++map) {
        DrawMap(context, map);
    }
    SavePicture(context, "gfx/ui/mapscreen/maps/Maps.png", ChartWidth, ChartHeight, Chart);
    SavePicture(context, "gfx/ui/mapscreen/maps/MapBorder.png", ChartWidth + 2 * BorderWidth,
                ChartHeight - UnknownTop + 2 * BorderWidth, Border);
    const char* emblems[] = {"SecretMapCompass", "SecretMapSeal", "SecretMapAnchor"};
    for (int i = 0; i < 3; ++i) {
        SavePicture(context, std::string("gfx/dialogs/") + emblems[i] + ".png", 48, 48,
                    [i](cairo_t* cr) { Emblem(cr, i); });
    }
}

} // namespace artgen
