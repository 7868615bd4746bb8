// What stands around a monument while it is built: timber scaffolding for each cell size of the
// levels (as large as the largest monument of that size, the levels centre it on theirs), the
// rubbish heap at its foot, the six small workers busy on its empty cells (strips of frames), and
// the sparkle and rolling brick of the sweep that finishes it (pale, so the effect tints them).

#include "ArtGenerator.h"
#include "ArtPalette.h"
#include "MonumentSite.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

namespace artgen {

// Named inside the anonymous namespace: a unity batch puts the families in one unit.
namespace {
namespace site {

const TColor Pole = Rgb(176, 128, 74);
const TColor PoleDark = Rgb(104, 70, 38);
const TColor Plank = Rgb(214, 170, 108);
const TColor Rope = Rgb(206, 184, 140);
const TColor StonePale{0.95, 0.92, 0.84};
const TColor StoneDeep{0.70, 0.64, 0.54};
const TColor Skin = Rgb(232, 184, 140);

// Space the scaffolding leaves round the largest monument of its cell size, left and right and
// above it (the levels' ScaffoldsDX and ScaffoldsDY for that monument).
constexpr int ScaffoldMarginX = 12;
constexpr int ScaffoldMarginTop = 8;

// Creates a width by height surface, hands the draw callback a cairo context whose lines get round
// caps and joins, destroys that context and then passes the surface to SavePng under the given
// name.
template <typename TDraw>
void Picture(TArtContext& context, const std::string& name, int width, int height, TDraw draw) {
    cairo_surface_t* surface = NewSurface(width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    draw(cr);
    cairo_destroy(cr);
    SavePng(context, name, surface);
}

// A round timber pole, lit along its upper-left side.
void Timber(cairo_t* cr, double x0, double y0, double x1, double y1, double width) {
    cairo_move_to(cr, x0 + 1, y0 + 1);
    cairo_line_to(cr, x1 + 1, y1 + 1);
    SetColor(cr, palette::Ink, 0.3);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    SetColor(cr, PoleDark);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    SetColor(cr, Pole);
    cairo_set_line_width(cr, width * 0.6);
    cairo_stroke(cr);
}

// A rope tie drawn as a filled disc of radius 1.8, centred where a ledger crosses a standard.
void Lashing(cairo_t* cr, double x, double y) {
    cairo_arc(cr, x, y, 1.8, 0, 2 * Pi);
    SetColor(cr, Rope);
    cairo_fill(cr);
}

// A plank 3 pixels high from x0 to x1, drawn over a shadow one pixel down and right. The seams
// start 14 pixels in and repeat every 22 pixels, and they are stroked together once the loop ends.
// For x0 = 0 and x1 = 30 the only seam is at 14, because 36 is past the end.
void Boards(cairo_t* cr, double x0, double x1, double y) {
    cairo_rectangle(cr, x0 + 1, y + 1, x1 - x0, 3);
    SetColor(cr, palette::Ink, 0.3);
    cairo_fill(cr);
    cairo_rectangle(cr, x0, y, x1 - x0, 3);
    cairo_pattern_t* wood = VerticalGradient(y, y + 3, Mix(Plank, White, 0.3), Mix(Plank, PoleDark, 0.4));
    cairo_set_source(cr, wood);
    cairo_fill(cr);
    cairo_pattern_destroy(wood);
    for (double x = x0 + 14; x < x1; x += 22) {
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, x, y + 3);
    }
    SetColor(cr, PoleDark, 0.7);
    cairo_set_line_width(cr, 0.7);
    cairo_stroke(cr);
}

// Two towers of poles at the ends, joined by ledgers and boards every two rows of cells, a ladder
// up the right tower and a hoist on the left.
void Scaffold(cairo_t* cr, int width, int height, int cell) {
    // With cell = 20 and height = 100, each tower is 22 wide, rows of ledgers are 40 apart, bottom
    // is 99 and top is 4.
    const double tower = cell * 1.1;
    const double lift = cell * 2.0;
    const double bottom = height - 1;
    const double top = 4;
    // The four upright poles are the outer and inner standard of the left tower and of the right
    // tower. Each inner one sits a tower's width in from its outer one.
    const double standards[] = {3, 3 + tower, width - 3 - tower, width - 3.0};
    // Ledgers rise from one lift above the bottom and stop half a cell short of the top. With the
    // numbers above they land at y = 59 and y = 19, and -21 fails the test.
    for (double y = bottom - lift; y > top + cell * 0.5; y -= lift) {
        Timber(cr, 2, y, width - 2, y, 2.6);
        Boards(cr, 0, tower + 6, y - 3);
        Boards(cr, width - tower - 6, width, y - 3);
        for (double x : standards) {
            Lashing(cr, x, y);
        }
    }
    // Braces across the towers' bays, alternating.
    int bay = 0;
    // A bay is one lift tall and is braced only when it fits wholly below the top. With the
    // numbers above, bays start at 99 and 59, so two braces go up each tower.
    for (double y = bottom; y - lift > top; y -= lift, ++bay) {
        // Even bays climb left to right in the left tower and the odd bays go the other way. The
        // right tower's brace mirrors the left one, so the two towers stay symmetric.
        const bool up = bay % 2 == 0;
        Timber(cr, standards[0], up ? y : y - lift, standards[1], up ? y - lift : y, 1.8);
        Timber(cr, standards[2], up ? y - lift : y, standards[3], up ? y : y - lift, 1.8);
    }
    // The standards are drawn after the ledgers and braces, so the uprights lie over the ends of
    // the horizontal timbers.
    for (double x : standards) {
        Timber(cr, x, top, x, bottom, 3.0);
    }
    // A top rail over each tower, reaching five pixels past the inner standard toward the middle.
    Timber(cr, 0, top + 3, tower + 8, top + 3, 2.4);
    Timber(cr, width - tower - 8, top + 3, width, top + 3, 2.4);
    // The ladder.
    const double lx = width - 3 - tower * 0.5;
    for (double x : {lx - 3.5, lx + 3.5}) {
        cairo_move_to(cr, x, bottom);
        cairo_line_to(cr, x, top + 8);
    }
    for (double y = bottom - 5; y > top + 8; y -= 5) {
        cairo_move_to(cr, lx - 3.5, y);
        cairo_line_to(cr, lx + 3.5, y);
    }
    SetColor(cr, PoleDark);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    // The hoist: a pulley on the left tower's top, its rope down to a hanging bucket.
    const double px = 3 + tower * 0.5;
    cairo_arc(cr, px, top + 9, 3.2, 0, 2 * Pi);
    SetColor(cr, PoleDark);
    cairo_fill(cr);
    cairo_move_to(cr, px + 3, top + 9);
    cairo_line_to(cr, px + 3, top + 9 + height * 0.45);
    SetColor(cr, Rope);
    cairo_set_line_width(cr, 0.9);
    cairo_stroke(cr);
    const double by = top + 9 + height * 0.45;
    // The bucket is a trapezoid 8 wide at the rope and 6 wide at its base.
    cairo_move_to(cr, px - 1, by);
    cairo_line_to(cr, px + 7, by);
    cairo_line_to(cr, px + 6, by + 6);
    cairo_line_to(cr, px, by + 6);
    cairo_close_path(cr);
    SetColor(cr, PoleDark);
    cairo_fill(cr);
}

void ScaffoldArt(TArtContext& context, const std::vector<TMonumentSite>& sites) {
    // Holds the largest width and height seen for each cell size. operator[] starts a new entry at
    // {0, 0}, so the first site of a size sets both values. Width and height are taken apart, so
    // they may come from different monuments.
    std::map<int, std::pair<int, int>> largest;
    for (const TMonumentSite& site : sites) {
        auto& [w, h] = largest[site.Cell];
        w = std::max(w, site.Width());
        h = std::max(h, site.Height());
    }
    for (const auto& [cell, size] : largest) {
        // Margins go on both sides but only above, and the scaffold stands on the picture's bottom
        // edge. A largest monument of 120 by 80 gives a picture 144 by 88.
        const int width = size.first + 2 * ScaffoldMarginX;
        const int height = size.second + ScaffoldMarginTop;
        // std::map iterates in key order, so one picture is written per distinct cell size,
        // smallest first, each named after the size twice, such as 2X2.
        const std::string name = std::to_string(cell) + "X" + std::to_string(cell);
        Picture(context, "gfx/ui/constructionscreen/Scaffolds" + name + ".png", width, height,
                [&](cairo_t* cr) { Scaffold(cr, width, height, cell); });
    }
}

// A rough stone or a broken brick of the heap, lit from the upper left.
void Rubble(cairo_t* cr, double x, double y, double w, double h, double turn, const TColor& light,
            const TColor& dark) {
    // Save and restore keep the translate and rotate local to this piece. The six-cornered outline
    // is built round the origin, so turn spins it about its own centre.
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, turn);
    cairo_move_to(cr, -w / 2, h * 0.2);
    cairo_line_to(cr, -w * 0.35, -h / 2);
    cairo_line_to(cr, w * 0.3, -h * 0.45);
    cairo_line_to(cr, w / 2, h * 0.1);
    cairo_line_to(cr, w * 0.3, h / 2);
    cairo_line_to(cr, -w * 0.3, h / 2);
    cairo_close_path(cr);
    // The gradient runs corner to corner, from the light tone lifted 30% toward white at the upper
    // left to the dark tone at the lower right. fill_preserve keeps the outline for the ink
    // stroke. The pattern can be released once it is set as the source.
    cairo_pattern_t* fill = cairo_pattern_create_linear(-w / 2, -h / 2, w / 2, h / 2);
    AddStop(fill, 0, Mix(light, White, 0.3));
    AddStop(fill, 1, dark);
    cairo_set_source(cr, fill);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(fill);
    SetColor(cr, palette::Ink, 0.6);
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);
    cairo_restore(cr);
}

constexpr int TrashWidth = 76;
constexpr int TrashHeight = 40;

void TrashArt(TArtContext& context) {
    Picture(context, "gfx/ui/constructionscreen/Trash.png", TrashWidth, TrashHeight, [](cairo_t* cr) {
        // The heap's shadow and its dusty mound.
        cairo_save(cr);
        // The shadow is a unit circle under a non-uniform scale, which gives an ellipse 70 by 12
        // centred two pixels right of the middle. The path outlives the restore, so the fill uses
        // the normal transform.
        cairo_translate(cr, TrashWidth / 2.0 + 2, TrashHeight - 5);
        cairo_scale(cr, TrashWidth / 2.0 - 3, 6);
        cairo_arc(cr, 0, 0, 1, 0, 2 * Pi);
        cairo_restore(cr);
        SetColor(cr, palette::Ink, 0.3);
        cairo_fill(cr);
        cairo_move_to(cr, 4, TrashHeight - 5);
        cairo_curve_to(cr, 16, TrashHeight - 22, 50, TrashHeight - 30, TrashWidth - 5, TrashHeight - 5);
        cairo_close_path(cr);
        cairo_pattern_t* dust =
            VerticalGradient(TrashHeight - 28, TrashHeight - 4, palette::SandLight, palette::SandDark);
        cairo_set_source(cr, dust);
        cairo_fill(cr);
        cairo_pattern_destroy(dust);
        // A broken plank across it, then stones and bricks piled on.
        cairo_move_to(cr, 10, TrashHeight - 10);
        cairo_line_to(cr, 46, TrashHeight - 27);
        SetColor(cr, PoleDark);
        cairo_set_line_width(cr, 4.0);
        cairo_stroke(cr);
        cairo_move_to(cr, 10, TrashHeight - 11);
        cairo_line_to(cr, 46, TrashHeight - 28);
        SetColor(cr, Plank);
        cairo_set_line_width(cr, 2.0);
        cairo_stroke(cr);
        struct TPiece {
            double X, Y, W, H, Turn;
            bool Brick;
        };
        const TPiece pieces[] = {
            {14, 31, 12, 8, 0.2, false}, {27, 27, 13, 9, -0.3, true}, {41, 30, 14, 9, 0.1, false},
            {56, 31, 12, 8, 0.5, true},  {34, 19, 11, 8, 0.4, false}, {48, 21, 10, 7, -0.2, true},
            {22, 34, 9, 6, -0.6, true},  {64, 34, 9, 6, 0.3, false},  {40, 12, 9, 6, -0.1, false}};
        // The pieces are drawn in array order, so later entries overlap earlier ones; the ones
        // near the top of the heap come after most of the base. The Brick flag chooses the
        // red-brown pair of tones over the stone tones.
        for (const TPiece& p : pieces) {
            Rubble(cr, p.X, p.Y, p.W, p.H, p.Turn, p.Brick ? Rgb(214, 150, 110) : StonePale,
                   p.Brick ? Rgb(150, 86, 58) : StoneDeep);
        }
    });
}

// ---- the small workers ----

constexpr int WorkerFrameWidth = 28;
// Each worker strip holds WorkerFrames frames side by side, so with 28 by 28 frames it is 112 by
// 28.
constexpr int WorkerFrameHeight = 28;
constexpr int WorkerFrames = 4;

// A pose of a small builder standing on the frame's bottom middle; angles in radians from
// straight down, positive forward (to the right).
struct TPose {
    // A positive Lean tilts the trunk forward. Builder measures the trunk as Pi - Lean from
    // straight down, that is, up and toward the right.
    double Lean = 0;      // of the body
    double Crouch = 0;    // pixels the hips sink
    double BackLeg = 0;   //
    double FrontLeg = 0;  //
    double BackArm = 0;   // shoulder angle
    double FrontArm = 0;  //
    double BackElbow = 0; // bend of the forearm
    double FrontElbow = 0;
};

struct TPoint {
    double X;
    double Y;
};

// The angle is measured from straight down: sin gives x and cos gives y in cairo's downward y. For
// example Swing({0, 0}, Pi / 2, 5) is about {5, 0}, and an angle of Pi points straight up.
TPoint Swing(TPoint from, double angle, double length) {
    return {from.X + std::sin(angle) * length, from.Y + std::cos(angle) * length};
}

// Strokes two joined segments a to b to c as one path, so the knee or elbow gets the round join
// set up in Picture.
void Limb(cairo_t* cr, TPoint a, TPoint b, TPoint c, const TColor& colour, double width) {
    cairo_move_to(cr, a.X, a.Y);
    cairo_line_to(cr, b.X, b.Y);
    cairo_line_to(cr, c.X, c.Y);
    SetColor(cr, colour);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

// Draws the builder and returns where the front hand is.
TPoint Builder(cairo_t* cr, double x, double ground, const TPose& p, const TColor& tunic) {
    // The hip starts 9 above the ground and sinks by Crouch. With Lean = 0.25 the shoulder lands
    // about 2 pixels forward and 7.75 above the hip.
    const TPoint hip{x, ground - 9 + p.Crouch};
    const TPoint shoulder = Swing(hip, Pi - p.Lean, 8);
    const TColor trousers = Mix(palette::Ink, palette::TealDark, 0.4);
    // Far limbs first, a little darker.
    const TPoint backKnee = Swing(hip, p.BackLeg, 4.8);
    // The shin's angle is 30% of the thigh's. Crouch pulls the back shin backward and the front
    // shin forward by 0.15 per pixel, which bends the knees apart as the hips drop.
    Limb(cr, hip, backKnee, Swing(backKnee, p.BackLeg * 0.3 - p.Crouch * 0.15, 4.6),
         Mix(trousers, palette::Ink, 0.4), 2.4);
    const TPoint backElbow = Swing(shoulder, p.BackArm, 3.8);
    Limb(cr, shoulder, backElbow, Swing(backElbow, p.BackArm + p.BackElbow, 3.6),
         Mix(Skin, palette::Ink, 0.3), 1.8);
    const TPoint frontKnee = Swing(hip, p.FrontLeg, 4.8);
    Limb(cr, hip, frontKnee, Swing(frontKnee, p.FrontLeg * 0.3 + p.Crouch * 0.15, 4.6), trousers, 2.4);
    // Tunic and belt.
    cairo_move_to(cr, hip.X, hip.Y + 1);
    cairo_line_to(cr, shoulder.X, shoulder.Y);
    SetColor(cr, Mix(tunic, palette::Ink, 0.35));
    cairo_set_line_width(cr, 5.2);
    cairo_stroke(cr);
    cairo_move_to(cr, hip.X, hip.Y + 1);
    cairo_line_to(cr, shoulder.X, shoulder.Y);
    SetColor(cr, tunic);
    cairo_set_line_width(cr, 4.0);
    cairo_stroke(cr);
    // Head under a parchment cap, lit on its upper left.
    const TPoint head = Swing(shoulder, Pi - p.Lean, 3.4);
    cairo_arc(cr, head.X, head.Y, 2.5, 0, 2 * Pi);
    SetColor(cr, Skin);
    cairo_fill(cr);
    // The arc from Pi to 2 Pi is the upper half in cairo's downward y. It is lifted 0.6 and is a
    // little wider than the head, so it sits as a cap. The line to the right gives it a brim on
    // the forward side.
    cairo_arc(cr, head.X, head.Y - 0.6, 2.7, Pi, 2 * Pi);
    SetColor(cr, palette::Parchment);
    cairo_fill(cr);
    cairo_move_to(cr, head.X, head.Y - 0.6);
    cairo_line_to(cr, head.X + 3.4, head.Y - 0.4);
    SetColor(cr, palette::Parchment);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    // The front arm is drawn last so it lies over the body. The forearm's angle is the shoulder
    // angle plus the elbow bend, and its end is the hand that is returned for tools and loads.
    const TPoint frontElbow = Swing(shoulder, p.FrontArm, 3.8);
    const TPoint hand = Swing(frontElbow, p.FrontArm + p.FrontElbow, 3.6);
    Limb(cr, shoulder, frontElbow, hand, Skin, 1.8);
    return hand;
}

void Block(cairo_t* cr, double cx, double cy, double w, double h) {
    cairo_rectangle(cr, cx - w / 2, cy - h / 2, w, h);
    // The block shades from pale at its top to deep at its bottom, with the pattern sized to the
    // block, then gets an ink outline.
    cairo_pattern_t* fill = VerticalGradient(cy - h / 2, cy + h / 2, StonePale, StoneDeep);
    cairo_set_source(cr, fill);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(fill);
    SetColor(cr, palette::Ink, 0.7);
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);
}

void Tool(cairo_t* cr, TPoint hand, double angle, double length, double headSize) {
    const TPoint end = Swing(hand, angle, length);
    cairo_move_to(cr, hand.X, hand.Y);
    cairo_line_to(cr, end.X, end.Y);
    SetColor(cr, PoleDark);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    // With headSize 0 only the handle is drawn, as for the paddle. The head is a bar 2 × headSize
    // by 2.8, turned by -angle, which sets its long side at right angles to the handle.
    if (headSize > 0) {
        cairo_save(cr);
        cairo_translate(cr, end.X, end.Y);
        cairo_rotate(cr, -angle);
        cairo_rectangle(cr, -headSize, -1.4, headSize * 2, 2.8);
        cairo_restore(cr);
        SetColor(cr, Mix(palette::Night, White, 0.35));
        cairo_fill(cr);
    }
}

using TWorkerFrame = void (*)(cairo_t*, double x, double ground, int frame);

// Hammering a block: the hammer rises and falls.
void Hammering(cairo_t* cr, double x, double ground, int frame) {
    Block(cr, x + 7, ground - 3, 9, 6);
    // One arm angle per frame. The arm goes up to -2.6 and comes down to -0.6 in frame 2, then
    // frame 3 repeats frame 1, so the strip loops.
    const double swing[] = {-2.6, -1.6, -0.6, -1.6};
    TPose pose;
    pose.Lean = 0.25;
    pose.Crouch = 1.5;
    pose.BackLeg = -0.35;
    pose.FrontLeg = 0.35;
    pose.BackArm = 0.3;
    pose.FrontArm = swing[frame];
    pose.FrontElbow = 0.6;
    const TPoint hand = Builder(cr, x - 3, ground, pose, palette::Coral);
    // The hammer's handle is set a quarter turn from the forearm, whose angle is FrontArm plus the
    // 0.6 elbow bend.
    Tool(cr, hand, pose.FrontArm + 0.6 + Pi * 0.5, 6, 2.2);
    // Sparks appear only in frame 2, where the hammer is at its lowest over the block.
    if (frame == 2) {
        cairo_arc(cr, x + 9, ground - 8, 1.2, 0, 2 * Pi);
        cairo_arc(cr, x + 4, ground - 9, 0.9, 0, 2 * Pi);
        SetColor(cr, palette::BrassLight);
        cairo_fill(cr);
    }
}

// Lifting a block from the ground to the chest and setting it down again.
void Lifting(cairo_t* cr, double x, double ground, int frame) {
    // The hips sink 4, 2, 0 and 2 pixels while the block rises 3, 9, 14 and 9 above the ground;
    // the values go back down so the strip loops. The legs spread 0.08 further per pixel of
    // crouch, for example ±0.62 at crouch 4.
    const double crouch[] = {4, 2, 0, 2};
    const double height[] = {3, 9, 14, 9};
    TPose pose;
    pose.Crouch = crouch[frame];
    pose.BackLeg = -0.3 - crouch[frame] * 0.08;
    pose.FrontLeg = 0.3 + crouch[frame] * 0.08;
    pose.BackArm = 0.9;
    pose.FrontArm = 0.9;
    pose.BackElbow = -0.3;
    pose.FrontElbow = -0.3;
    Builder(cr, x - 2, ground, pose, palette::TealLight);
    // The block is placed from fixed offsets rather than from the returned hand. It is drawn after
    // the builder so it covers the arms.
    Block(cr, x + 4, ground - height[frame], 9, 6);
}

// Pushing a loaded barrow: the legs stride, the wheel turns.
void Barrow(cairo_t* cr, double x, double ground, int frame) {
    // The legs switch between two strides and the body lifts one pixel on odd frames, so each step
    // spans two frames.
    const double stride = frame % 2 == 0 ? 0.45 : -0.1;
    TPose pose;
    pose.Lean = 0.35;
    pose.BackLeg = -stride;
    pose.FrontLeg = stride;
    pose.BackArm = 1.0;
    pose.FrontArm = 1.1;
    pose.FrontElbow = -0.2;
    pose.BackElbow = -0.2;
    const TPoint hand = Builder(cr, x - 7, ground - (frame % 2), pose, palette::BrassDark);
    const double wx = x + 9;
    const double wy = ground - 3;
    // The handle runs from the hand to just above the wheel hub. The tray is a quadrilateral
    // spanning the hand and the wheel, with two blocks heaped on it.
    cairo_move_to(cr, hand.X, hand.Y);
    cairo_line_to(cr, wx, wy - 1);
    SetColor(cr, PoleDark);
    cairo_set_line_width(cr, 1.4);
    cairo_stroke(cr);
    cairo_move_to(cr, hand.X + 3, hand.Y - 1);
    cairo_line_to(cr, wx + 3, wy - 6);
    cairo_line_to(cr, wx - 1, wy - 1);
    cairo_line_to(cr, hand.X + 4, hand.Y + 2);
    cairo_close_path(cr);
    SetColor(cr, Pole);
    cairo_fill(cr);
    Block(cr, wx - 2, wy - 7, 6, 4);
    Block(cr, wx - 6, wy - 6, 5, 3);
    cairo_arc(cr, wx, wy, 3, 0, 2 * Pi);
    SetColor(cr, PoleDark);
    cairo_set_line_width(cr, 1.3);
    cairo_stroke(cr);
    // One spoke through the hub looks the same after half a turn. Four frames at a quarter of Pi
    // each, followed by frame 0 at the equivalent of Pi, make a seamless loop.
    const double spoke = frame * Pi / 4;
    cairo_move_to(cr, wx + std::cos(spoke) * 3, wy + std::sin(spoke) * 3);
    cairo_line_to(cr, wx - std::cos(spoke) * 3, wy - std::sin(spoke) * 3);
    cairo_stroke(cr);
}

// Carrying a plank on the shoulder, walking.
void PlankCarrying(cairo_t* cr, double x, double ground, int frame) {
    // The strides swing forward, level, back and level, and the free arm swings against the legs
    // at 60% of the stride. The front arm at 0.85 Pi reaches above the shoulder to steady the
    // plank.
    const double stride[] = {0.45, 0.0, -0.45, 0.0};
    TPose pose;
    pose.BackLeg = -stride[frame];
    pose.FrontLeg = stride[frame];
    pose.BackArm = -stride[frame] * 0.6;
    pose.FrontArm = Pi * 0.85;
    pose.FrontElbow = 0.5;
    const double bob = frame % 2 == 0 ? 0 : -0.8;
    Builder(cr, x, ground + bob, pose, Rgb(120, 150, 90));
    // The plank sits at fixed heights near the raised hand and rises slightly toward the front. It
    // is drawn as a dark 2.6 stroke with a 1.2 plank stroke 0.6 higher, and it shares the
    // builder's bob.
    cairo_move_to(cr, x - 12, ground - 19 + bob);
    cairo_line_to(cr, x + 12, ground - 21 + bob);
    SetColor(cr, PoleDark);
    cairo_set_line_width(cr, 2.6);
    cairo_stroke(cr);
    cairo_move_to(cr, x - 12, ground - 19.6 + bob);
    cairo_line_to(cr, x + 12, ground - 21.6 + bob);
    SetColor(cr, Plank);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
}

// Sawing a beam on a trestle: the arm and saw go to and fro.
void Sawing(cairo_t* cr, double x, double ground, int frame) {
    // The reach runs out to 1.7 in frame 2 and back. The elbow straightens as the reach grows,
    // with 0.2 - 0.3 × reach going from -0.07 to -0.31.
    const double reach[] = {0.9, 1.3, 1.7, 1.3};
    // The trestle is an inverted V whose top is 8 pixels up. The beam lies across it at 9 pixels
    // up, so the builder saws at the beam's height.
    cairo_move_to(cr, x + 2, ground);
    cairo_line_to(cr, x + 6, ground - 8);
    cairo_line_to(cr, x + 10, ground);
    SetColor(cr, PoleDark);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    cairo_move_to(cr, x - 2, ground - 9);
    cairo_line_to(cr, x + 13, ground - 9);
    SetColor(cr, Plank);
    cairo_set_line_width(cr, 2.4);
    cairo_stroke(cr);
    TPose pose;
    pose.Lean = 0.3;
    pose.BackLeg = -0.3;
    pose.FrontLeg = 0.3;
    pose.BackArm = 0.2;
    pose.FrontArm = reach[frame];
    pose.FrontElbow = 0.2 - reach[frame] * 0.3;
    const TPoint hand = Builder(cr, x - 6, ground, pose, Rgb(150, 110, 170));
    // The saw blade is a thin triangle pointing forward from the hand, 7 long and 2 high at its
    // tip.
    cairo_move_to(cr, hand.X, hand.Y);
    cairo_line_to(cr, hand.X + 7, hand.Y + 2.5);
    cairo_line_to(cr, hand.X + 7, hand.Y + 0.5);
    cairo_close_path(cr);
    SetColor(cr, Mix(palette::Night, White, 0.55));
    cairo_fill(cr);
    // Sawdust falls under the beam only at full reach.
    if (frame == 2) {
        cairo_arc(cr, x + 4, ground - 4, 0.8, 0, 2 * Pi);
        cairo_arc(cr, x + 6, ground - 2, 0.7, 0, 2 * Pi);
        SetColor(cr, Plank);
        cairo_fill(cr);
    }
}

// Stirring mortar in a tub with a paddle.
void Mortar(cairo_t* cr, double x, double ground, int frame) {
    // The paddle's angle follows the stir and the back arm trails the front one by 0.2. The middle
    // values repeat so the strip loops.
    const double stir[] = {0.8, 1.1, 1.4, 1.1};
    const double paddle[] = {0.2, 0.45, 0.7, 0.45};
    // The tub is a trapezoid wider at its rim, with a strip of mortar 2 high set inside the rim.
    cairo_move_to(cr, x + 1, ground - 8);
    cairo_line_to(cr, x + 13, ground - 8);
    cairo_line_to(cr, x + 12, ground);
    cairo_line_to(cr, x + 2, ground);
    cairo_close_path(cr);
    SetColor(cr, PoleDark);
    cairo_fill(cr);
    cairo_rectangle(cr, x + 2, ground - 8, 10, 2);
    SetColor(cr, Mix(palette::SandLight, White, 0.3));
    cairo_fill(cr);
    TPose pose;
    pose.Lean = 0.3;
    pose.Crouch = 1;
    pose.BackLeg = -0.35;
    pose.FrontLeg = 0.3;
    pose.BackArm = stir[frame] - 0.2;
    pose.FrontArm = stir[frame];
    pose.FrontElbow = -0.4;
    const TPoint hand = Builder(cr, x - 5, ground, pose, Rgb(90, 130, 190));
    Tool(cr, hand, paddle[frame], 9, 0);
}

void WorkerArt(TArtContext& context) {
    // Numbered from 1 in array order, so the order of this array fixes which file each activity
    // goes into. Each name carries the frame count after the number.
    const TWorkerFrame workers[] = {Hammering, Lifting, Barrow, PlankCarrying, Sawing, Mortar};
    int number = 1;
    for (TWorkerFrame draw : workers) {
        const std::string name = "gfx/SmallCharacters/small0" + std::to_string(number) + "." +
                                 std::to_string(WorkerFrames) + ".png";
        Picture(context, name, WorkerFrameWidth * WorkerFrames, WorkerFrameHeight, [&](cairo_t* cr) {
            for (int frame = 0; frame < WorkerFrames; ++frame) {
                cairo_save(cr);
                // Each frame is clipped to its own cell so that tools, planks and shadows reaching
                // past the edge can't spill into the next frame. The outer restore removes the
                // clip again.
                cairo_rectangle(cr, frame * WorkerFrameWidth, 0, WorkerFrameWidth, WorkerFrameHeight);
                cairo_clip(cr);
                // The worker stands in the middle of its frame, 1.5 pixels above the bottom. The
                // shadow is a 9 by 1.6 ellipse under the feet, drawn before the worker so the
                // worker covers it.
                const double x = frame * WorkerFrameWidth + WorkerFrameWidth / 2.0;
                const double ground = WorkerFrameHeight - 1.5;
                // A soft shadow under the feet.
                cairo_save(cr);
                cairo_translate(cr, x + 1, ground);
                cairo_scale(cr, 9, 1.6);
                cairo_arc(cr, 0, 0, 1, 0, 2 * Pi);
                cairo_restore(cr);
                SetColor(cr, palette::Ink, 0.25);
                cairo_fill(cr);
                draw(cr, x, ground, frame);
                cairo_restore(cr);
            }
        });
        ++number;
    }
}

// ---- the completion sweep ----

constexpr int SparkleSize = 32;
constexpr int BrickSize = 24;
constexpr int BrickFrames = 8;

void SweepArt(TArtContext& context) {
    Picture(context, "gfx/stuff/construction/Particle1.png", SparkleSize, SparkleSize, [](cairo_t* cr) {
        // The radial glow fades from 90% white at the centre through 35% at a quarter of the
        // radius to clear at the edge. The paint covers the whole surface, and the corners stay
        // clear.
        const double c = SparkleSize / 2.0;
        cairo_pattern_t* glow = cairo_pattern_create_radial(c, c, 0, c, c, c);
        AddStop(glow, 0, White, 0.9);
        AddStop(glow, 0.25, White, 0.35);
        AddStop(glow, 1, White, 0.0);
        cairo_set_source(cr, glow);
        cairo_paint(cr);
        cairo_pattern_destroy(glow);
        // Each ray is a thin triangle from a tip 15 pixels out to a base 4.4 wide across the
        // centre. All four are filled together in one fill.
        for (int i = 0; i < 4; ++i) {
            const double a = i * Pi / 2;
            const double len = c - 1;
            cairo_move_to(cr, c + std::cos(a) * len, c + std::sin(a) * len);
            cairo_line_to(cr, c + std::cos(a + Pi / 2) * 2.2, c + std::sin(a + Pi / 2) * 2.2);
            cairo_line_to(cr, c - std::cos(a + Pi / 2) * 2.2, c - std::sin(a + Pi / 2) * 2.2);
            cairo_close_path(cr);
        }
        SetColor(cr, White);
        cairo_fill(cr);
    });
    Picture(context, "gfx/stuff/construction/brickroll." + std::to_string(BrickFrames) + ".png",
            BrickSize * BrickFrames, BrickSize, [](cairo_t* cr) {
                for (int frame = 0; frame < BrickFrames; ++frame) {
                    cairo_save(cr);
                    cairo_translate(cr, frame * BrickSize + BrickSize / 2.0, BrickSize / 2.0);
                    // An eighth of a half turn per frame: a brick looks the same after half a
                    // turn, so the strip loops without a jump.
                    cairo_rotate(cr, frame * Pi / BrickFrames);
                    // The brick, 16 by 9, is drawn about the frame's centre so the rotation turns
                    // it in place. The whitish gradient takes the tint, and the top edge gets a
                    // white highlight inset one pixel.
                    const double w = 16;
                    const double h = 9;
                    cairo_rectangle(cr, -w / 2, -h / 2, w, h);
                    cairo_pattern_t* fill = VerticalGradient(-h / 2, h / 2, White, Rgb(214, 210, 200));
                    cairo_set_source(cr, fill);
                    cairo_fill_preserve(cr);
                    cairo_pattern_destroy(fill);
                    SetColor(cr, palette::Ink, 0.6);
                    cairo_set_line_width(cr, 1.0);
                    cairo_stroke(cr);
                    cairo_move_to(cr, -w / 2 + 1, -h / 2 + 1);
                    cairo_line_to(cr, w / 2 - 1, -h / 2 + 1);
                    SetColor(cr, White);
                    cairo_stroke(cr);
                    cairo_restore(cr);
                }
            });
}

} // namespace site
} // namespace

// The four groups don't depend on one another. Only the scaffolds need the monument sites read
// from sourceData, since their sizes come from them.
void DrawSiteArt(TArtContext& context, const fs::path& sourceData) {
    using namespace site;
    ScaffoldArt(context, ReadMonumentSites(sourceData));
    TrashArt(context);
    WorkerArt(context);
    SweepArt(context);
}

} // namespace artgen
