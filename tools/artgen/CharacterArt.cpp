// The people and stones of the work zone below the board: workers in ochre tunics and caps, the
// feeder with her basket, a toddler and the mother who runs after it, two medics with a
// stretcher, the robed servant of the platform, the master with his plans, the three big workers
// who drag the stones home, and the stones themselves.
//
// Every figure is a small puppet: a torso, a head, two arms and two legs of two bones each, bent
// at joint angles. A pose names the angles; a motion is a few key poses, and each frame of its
// strip interpolates between them. The figure stands on the bottom row of its frame, facing
// right (the game mirrors it to face left), and its lowest point always touches the ground, so
// a pose says what the limbs do and the puppet finds its height by itself. Strips are written as
// "gfx/workzone/<character>/<motion>.<frames>.png", one frame beside the other.

#include "ArtGenerator.h"
#include "ArtPalette.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace artgen {

// A named namespace: the generator's files are compiled in batches, where the anonymous
// namespaces of several files meet.
namespace cast {

// Converts degrees to radians. Every angle in a TPose is in degrees.
double Rad(double degrees) {
    return degrees * Pi / 180.0;
}

// ---- the puppet ----

// Clothes and build of one character.
struct TLook {
    // The fields are listed in the order the aggregate initialisers of the looks below fill them:
    // skin, hair, top, legs, shoes, hat colour, hat.
    TColor Skin;
    TColor Hair;
    TColor Top;  // tunic, dress, coat or robe
    TColor Legs; // trousers (or stockings under a dress)
    TColor Shoes;
    TColor HatColor;
    // Head and FrontFigure choose what to draw over and behind the head from this. Bun and Hood
    // both add a knot behind the head, in hair or hat colour.
    enum THat { NoHat, Cap, Scarf, WideHat, Hood, Bun } Hat = NoHat;
    // A dress or robe to the shins over the legs.
    bool Long = false;
    // Adds a parchment panel on the forward side of the hips in Torso.
    bool Apron = false;
    // Scale of the whole figure (1 is a worker about 44 px tall) and thickness of its limbs.
    double Size = 1.0;
    double Bulk = 1.0;
    // A toddler's head is large for its body.
    double HeadScale = 1.0;
};

// Every figure is drawn this much larger than its bones' numbers: a worker stands about 45 px.
constexpr double FigureScale = 1.2;

// For example, the master's Size of 1.25 gives 1.5, and the toddler's Size of 0.58 gives 0.696.
double Scale(const TLook& look) {
    return look.Size * FigureScale;
}

// Joint angles in degrees. Arms and legs hang straight down at 0; positive turns them forward
// (towards the way the figure faces). Knees bend backwards, elbows forwards. Lean tilts the torso
// forward; Head tilts the head forward (nodding down).
struct TPose {
    // Positive Lean tips the shoulder forward of the hip. Head adds to Lean when the face is
    // turned.
    double Lean = 0, Head = 0;
    double FrontArm = 0, FrontElbow = 0, BackArm = 0, BackElbow = 0;
    double FrontLeg = 0, FrontKnee = 0, BackLeg = 0, BackKnee = 0;
    // Lifts the figure off the ground (jumps), in pixels at size 1.
    double Lift = 0;
};

// A straight per-field blend: t = 0 gives a and t = 1 gives b. The braced list must follow TPose's
// member order, because it fills the fields by position.
TPose Blend(const TPose& a, const TPose& b, double t) {
    auto mix = [t](double x, double y) { return x + (y - x) * t; };
    return {mix(a.Lean, b.Lean),         mix(a.Head, b.Head),
            mix(a.FrontArm, b.FrontArm), mix(a.FrontElbow, b.FrontElbow),
            mix(a.BackArm, b.BackArm),   mix(a.BackElbow, b.BackElbow),
            mix(a.FrontLeg, b.FrontLeg), mix(a.FrontKnee, b.FrontKnee),
            mix(a.BackLeg, b.BackLeg),   mix(a.BackKnee, b.BackKnee),
            mix(a.Lift, b.Lift)};
}

// The pose at t (0..1) of evenly spaced key poses, eased between keys; a loop wraps from the last
// key back to the first.
TPose Keys(const std::vector<TPose>& keys, double t, bool loop) {
    // A single key is returned whatever t and loop are. Keys expects at least one key.
    if (keys.size() == 1) {
        return keys[0];
    }
    // With four keys, a loop has 4 spans (the last runs back to key 0) and a one-shot has 3.
    const size_t spans = loop ? keys.size() : keys.size() - 1;
    // Example: four keys in a loop at t = 0.375 gives at = 1.5, index 1 and local 0.5, so the pose
    // lies halfway between keys 1 and 2.
    const double at = std::clamp(t, 0.0, 1.0) * spans;
    // The min keeps t = 1 on the last span. With 3 one-shot keys, at = 2 is clamped to index 1
    // with local 1, which yields exactly the last key.
    const size_t index = std::min(static_cast<size_t>(at), spans - 1);
    const double local = at - index;
    // A smoothstep, 3l^2 - 2l^3, which slows the motion at both keys: 0 stays 0, 0.5 stays 0.5 and
    // 1 stays 1.
    const double eased = local * local * (3 - 2 * local);
    // The modulo only matters for a loop's last span, where it wraps to key 0. In a one-shot,
    // index + 1 never exceeds the last key.
    return Blend(keys[index], keys[(index + 1) % keys.size()], eased);
}

struct TPoint {
    double X = 0, Y = 0;
};

// Where the joints of a drawn figure ended up, for the props it holds.
struct TJoints {
    // Solve fills these with the hip at the origin. Figure then moves them into picture
    // coordinates for the prop callbacks.
    TPoint Hip, Shoulder, Head, FrontHand, BackHand, FrontFoot, BackFoot;
    double HeadRadius = 0;
};

struct TBones {
    // Lengths and widths in pixels, already multiplied by the look's scale.
    double Thigh, Shin, Torso, UpperArm, Forearm, HeadRadius, LegWidth, ArmWidth, BodyWidth;
};

TBones BonesOf(const TLook& look) {
    // At the worker's scale of 1.2, thigh and shin are 10.2 px, the torso is 15.6 px and the head
    // radius is 6.24 px.
    const double s = Scale(look);
    return {8.5 * s,
            8.5 * s,
            13.0 * s,
            6.5 * s,
            6.5 * s,
            5.2 * s * look.HeadScale,
            3.6 * s * look.Bulk,
            3.0 * s * look.Bulk,
            8.0 * s * look.Bulk};
}

TPoint Along(TPoint from, double length, double degrees) {
    // Angle 0 points straight down (+y). Positive angles swing towards +x, the way the figure
    // faces, and 90 degrees points straight forward.
    return {from.X + length * std::sin(Rad(degrees)), from.Y + length * std::cos(Rad(degrees))};
}

// The joints with the hip at (0, 0).
TJoints Solve(const TLook& look, const TPose& pose) {
    const TBones b = BonesOf(look);
    TJoints j;
    j.Hip = {0, 0};
    // The shoulder sits a torso length above the hip, tipped forward by Lean. At Lean 0 it is at
    // (0, -Torso).
    j.Shoulder = {b.Torso * std::sin(Rad(pose.Lean)), -b.Torso * std::cos(Rad(pose.Lean))};
    j.HeadRadius = b.HeadRadius;
    // The head's centre sits one head radius plus 1 px (at scale 1) beyond the shoulder. Only 30%
    // of the Head angle bends this neck line; Head() turns the face by the full angle.
    const double neck = b.HeadRadius + 1.0 * Scale(look);
    j.Head = {j.Shoulder.X + neck * std::sin(Rad(pose.Lean + pose.Head * 0.3)),
              j.Shoulder.Y - neck * std::cos(Rad(pose.Lean + pose.Head * 0.3))};
    const TPoint frontElbow = Along(j.Shoulder, b.UpperArm, pose.FrontArm);
    // The elbow angle adds to the arm's angle, so the forearm bends forward.
    j.FrontHand = Along(frontElbow, b.Forearm, pose.FrontArm + pose.FrontElbow);
    const TPoint backElbow = Along(j.Shoulder, b.UpperArm, pose.BackArm);
    j.BackHand = Along(backElbow, b.Forearm, pose.BackArm + pose.BackElbow);
    // The knee angle is subtracted, so the shin bends backward. The same rule is repeated in Leg,
    // which must match.
    j.FrontFoot = Along(Along(j.Hip, b.Thigh, pose.FrontLeg), b.Shin, pose.FrontLeg - pose.FrontKnee);
    j.BackFoot = Along(Along(j.Hip, b.Thigh, pose.BackLeg), b.Shin, pose.BackLeg - pose.BackKnee);
    return j;
}

void Offset(TJoints& j, double dx, double dy) {
    // Moves the seven points. HeadRadius is a size, so it stays.
    for (TPoint* p : {&j.Hip, &j.Shoulder, &j.Head, &j.FrontHand, &j.BackHand, &j.FrontFoot, &j.BackFoot}) {
        p->X += dx;
        p->Y += dy;
    }
}

void Limb(cairo_t* cr, TPoint a, TPoint b, TPoint c, double width, const TColor& color) {
    // The round caps and joins stay set on the context for any later strokes.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_move_to(cr, a.X, a.Y);
    cairo_line_to(cr, b.X, b.Y);
    cairo_line_to(cr, c.X, c.Y);
    SetColor(cr, palette::Ink, 0.9);
    // The ink stroke is 1.6 px wider than the colour stroke drawn over it on the same path, which
    // leaves a 0.8 px outline on each side.
    cairo_set_line_width(cr, width + 1.6);
    cairo_stroke_preserve(cr);
    SetColor(cr, color);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

void Dot(cairo_t* cr, TPoint p, double r, const TColor& color) {
    cairo_arc(cr, p.X, p.Y, r, 0, 2 * Pi);
    SetColor(cr, color);
    cairo_fill_preserve(cr);
    SetColor(cr, palette::Ink, 0.9);
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);
}

TColor Shade(const TColor& c, double amount) {
    // Figure passes 0.3 for the far limbs and 0 for the near ones, so the far side of the body
    // reads apart from the near side.
    return Mix(c, palette::Ink, amount);
}

// Recomputes the knee and foot from the given hip with the same formulas as Solve. Figure passes
// the already offset hip, so the leg lands where the joints say.
void Leg(cairo_t* cr, const TLook& look, TPoint hip, const TPose& pose, bool front, double scaleShade) {
    const TBones b = BonesOf(look);
    const double angle = front ? pose.FrontLeg : pose.BackLeg;
    const double knee = front ? pose.FrontKnee : pose.BackKnee;
    const TPoint k = Along(hip, b.Thigh, angle);
    const TPoint f = Along(k, b.Shin, angle - knee);
    Limb(cr, hip, k, f, b.LegWidth, Shade(look.Legs, scaleShade));
    // The shoe points forward, along the ground when the shin stands upright.
    const TPoint toe = Along(f, 3.2 * Scale(look), angle - knee + 90);
    // The shoe starts 0.6 px behind the foot, so it covers the leg's round end cap.
    cairo_move_to(cr, f.X - 0.6, f.Y);
    cairo_line_to(cr, toe.X, toe.Y);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    SetColor(cr, Shade(look.Shoes, scaleShade));
    cairo_set_line_width(cr, b.LegWidth * 0.9);
    cairo_stroke(cr);
}

void Arm(cairo_t* cr, const TLook& look, TPoint shoulder, const TPose& pose, bool front, double scaleShade) {
    const TBones b = BonesOf(look);
    const double angle = front ? pose.FrontArm : pose.BackArm;
    const double elbow = front ? pose.FrontElbow : pose.BackElbow;
    const TPoint e = Along(shoulder, b.UpperArm, angle);
    const TPoint h = Along(e, b.Forearm, angle + elbow);
    // The sleeve uses the top's colour, shaded 0.05 more than the hand, which is drawn as a skin
    // dot at the end.
    Limb(cr, shoulder, e, h, b.ArmWidth, Shade(look.Top, scaleShade + 0.05));
    Dot(cr, h, b.ArmWidth * 0.55, Shade(look.Skin, scaleShade));
}

void Torso(cairo_t* cr, const TLook& look, const TJoints& j, const TPose& pose) {
    const TBones b = BonesOf(look);
    const double w = b.BodyWidth / 2;
    const double c = std::cos(Rad(pose.Lean));
    // The cos and sin of Lean give the direction across the body. The spine runs along (sin,
    // -cos), so (cos, sin) is at right angles to it.
    const double s = std::sin(Rad(pose.Lean));
    // Across the torso: perpendicular to the spine.
    const TPoint across{c, s};
    // The hem only moves the hip corners down in y, and the corners use only across.X. A leaning
    // figure's skirt therefore hangs straight down instead of tipping with the spine.
    const double hem = look.Long ? b.Thigh * 1.6 : 3.0 * Scale(look);
    const double flare = look.Long ? 1.8 : 1.15;
    cairo_move_to(cr, j.Shoulder.X - across.X * w * 0.9, j.Shoulder.Y - across.Y * w * 0.9);
    cairo_line_to(cr, j.Shoulder.X + across.X * w * 0.9, j.Shoulder.Y + across.Y * w * 0.9);
    cairo_line_to(cr, j.Hip.X + across.X * w * flare, j.Hip.Y + hem);
    cairo_line_to(cr, j.Hip.X - across.X * w * flare, j.Hip.Y + hem);
    cairo_close_path(cr);
    // The cloth gradient runs horizontally across the hip width, from the top colour mixed with
    // white at the back edge to its shaded form at the front.
    cairo_pattern_t* cloth = cairo_pattern_create_linear(j.Hip.X - w, 0, j.Hip.X + w, 0);
    AddStop(cloth, 0.0, Mix(look.Top, White, 0.18));
    AddStop(cloth, 1.0, Shade(look.Top, 0.2));
    cairo_set_source(cr, cloth);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(cloth);
    SetColor(cr, palette::Ink, 0.9);
    cairo_set_line_width(cr, 0.9);
    cairo_stroke(cr);
    // The apron covers only the forward side (positive across.X), from 3 px above the hip to 1 px
    // above the hem.
    if (look.Apron) {
        cairo_move_to(cr, j.Hip.X + across.X * w * 0.2, j.Hip.Y - 3);
        cairo_line_to(cr, j.Hip.X + across.X * w * 1.2, j.Hip.Y - 3);
        cairo_line_to(cr, j.Hip.X + across.X * w * 1.5, j.Hip.Y + hem - 1);
        cairo_line_to(cr, j.Hip.X + across.X * w * 0.1, j.Hip.Y + hem - 1);
        cairo_close_path(cr);
        SetColor(cr, palette::Parchment);
        cairo_fill(cr);
    }
    // A belt.
    cairo_move_to(cr, j.Hip.X - across.X * w, j.Hip.Y - 1.5);
    cairo_line_to(cr, j.Hip.X + across.X * w, j.Hip.Y - 1.5);
    SetColor(cr, Shade(look.Top, 0.55));
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
}

void Head(cairo_t* cr, const TLook& look, const TJoints& j, const TPose& pose) {
    const double r = j.HeadRadius;
    const TPoint h = j.Head;
    // The full Lean + Head angle turns the face, unlike the 30% that Solve uses for the neck.
    const double tilt = Rad(pose.Lean + pose.Head);
    if (look.Hat == TLook::Bun || look.Hat == TLook::Hood) {
        // The bun or hood knot sits behind the head: back by 0.9r times cos(tilt) and up by 0.5r.
        // It is drawn before the head so the head covers half of it.
        const TPoint back{h.X - r * 0.9 * std::cos(tilt), h.Y - r * 0.5};
        Dot(cr, back, r * 0.55, look.Hat == TLook::Bun ? look.Hair : look.HatColor);
    }
    Dot(cr, h, r, look.Skin);
    // Hair on the back of the head.
    cairo_arc(cr, h.X, h.Y, r, tilt + Pi * 0.95, tilt + Pi * 1.75);
    cairo_line_to(cr, h.X, h.Y);
    cairo_close_path(cr);
    SetColor(cr, look.Hair);
    cairo_fill(cr);
    // The eye and the nose look forward; the head's tilt turns them.
    const TPoint eye{h.X + r * 0.45 * std::cos(tilt) + r * 0.05, h.Y - r * 0.1 + r * 0.45 * std::sin(tilt)};
    // The 0.7 px floor keeps the eye visible on small heads. A worker's head gives 6.24 * 0.16,
    // about 1.0 px, so it is above the floor.
    cairo_arc(cr, eye.X, eye.Y, std::max(0.7, r * 0.16), 0, 2 * Pi);
    SetColor(cr, palette::Ink);
    cairo_fill(cr);
    // The nose sits on the head's rim, 0.15 rad above the facing direction.
    const TPoint nose{h.X + r * std::cos(tilt - 0.15), h.Y + r * std::sin(tilt - 0.15)};
    Dot(cr, nose, r * 0.18, Shade(look.Skin, 0.1));
    switch (look.Hat) {
    case TLook::Cap:
    case TLook::Scarf:
    case TLook::Hood:
        // Caps, scarves and hoods share one dome over the upper half of the head. Its radius of
        // 1.08r overlaps the hair's edge.
        cairo_arc(cr, h.X, h.Y, r * 1.08, tilt + Pi, tilt + 2 * Pi);
        cairo_close_path(cr);
        SetColor(cr, look.HatColor);
        cairo_fill_preserve(cr);
        SetColor(cr, palette::Ink, 0.9);
        cairo_set_line_width(cr, 0.8);
        cairo_stroke(cr);
        if (look.Hat == TLook::Cap) {
            // The peak.
            cairo_move_to(cr, h.X + r * 0.6 * std::cos(tilt), h.Y - r * 0.2 + r * 0.6 * std::sin(tilt));
            // The cap's peak runs forward from 0.6r to 1.6r along the tilt.
            cairo_line_to(cr, h.X + r * 1.6 * std::cos(tilt), h.Y - r * 0.05 + r * 1.6 * std::sin(tilt));
            SetColor(cr, Shade(look.HatColor, 0.3));
            cairo_set_line_width(cr, 1.4 * Scale(look));
            cairo_stroke(cr);
        }
        break;
    case TLook::WideHat:
        cairo_move_to(cr, h.X - r * 1.8, h.Y - r * 0.55);
        cairo_line_to(cr, h.X + r * 1.8, h.Y - r * 0.55);
        SetColor(cr, look.HatColor);
        cairo_set_line_width(cr, 1.8 * Scale(look));
        cairo_stroke(cr);
        RoundedRect(cr, h.X - r * 0.9, h.Y - r * 1.7, r * 1.8, r * 1.2, 1.5);
        SetColor(cr, look.HatColor);
        cairo_fill_preserve(cr);
        SetColor(cr, palette::Ink, 0.9);
        cairo_set_line_width(cr, 0.8);
        cairo_stroke(cr);
        break;
    default:
        break;
    }
}

// Draws the figure in `pose` with its lowest point on `groundY`, its hip above `x`.
TJoints Figure(cairo_t* cr, const TLook& look, const TPose& pose, double x, double groundY) {
    TJoints j = Solve(look, pose);
    // Every drawn joint counts towards the lowest point, not just the feet, so sitting, kneeling
    // and lying poses rest on the ground with whatever is lowest. The +2 and +2.5 margins allow
    // for the hip's and shoulder's thickness.
    double lowest = std::max({j.FrontFoot.Y, j.BackFoot.Y, j.Hip.Y + 2.0, j.Head.Y + j.HeadRadius,
                              j.FrontHand.Y, j.BackHand.Y, j.Shoulder.Y + 2.5});
    // Allowance for the shoe soles below the foot points.
    lowest += 1.5 * Scale(look); // the soles
    // Shifts the figure so that its lowest point plus the soles lands on groundY. Lift then raises
    // it; the worker's leap with Lift 9 rises 9 * 1.2 = 10.8 px.
    Offset(j, x, groundY - lowest - pose.Lift * Scale(look));
    // The shadow on the ground, smaller as the figure rises.
    cairo_save(cr);
    // An ellipse one pixel above the ground under the hip, squashed to 30% height. Its radius is 8
    // * Scale * Bulk / (1 + 0.08 * Lift), so a worker's 9.6 px shrinks to about 5.6 px at Lift 9.
    cairo_translate(cr, x, groundY - 1);
    cairo_scale(cr, 1.0, 0.3);
    cairo_arc(cr, 0, 0, 8 * Scale(look) * look.Bulk / (1 + pose.Lift * 0.08), 0, 2 * Pi);
    // cairo keeps paths in device space, so restoring the matrix before filling keeps the squashed
    // shape.
    cairo_restore(cr);
    SetColor(cr, palette::Ink, ShadowAlpha * 0.8);
    cairo_fill(cr);

    // Drawn from back to front: far arm, far leg, near leg, torso, head, near arm. The near arm
    // ends up over the body.
    Arm(cr, look, j.Shoulder, pose, false, 0.3);
    Leg(cr, look, j.Hip, pose, false, 0.3);
    Leg(cr, look, j.Hip, pose, true, 0.0);
    Torso(cr, look, j, pose);
    Head(cr, look, j, pose);
    Arm(cr, look, j.Shoulder, pose, true, 0.0);
    return j;
}

// The figure seen from the front, for the middle of a turn.
void FrontFigure(cairo_t* cr, const TLook& look, double x, double groundY) {
    const TBones b = BonesOf(look);
    // A fixed standing stance that ignores poses. The hip is placed so that straight legs plus the
    // same 1.5 px sole allowance as Figure reach the ground.
    const double hipY = groundY - 1.5 * Scale(look) - b.Thigh - b.Shin;
    const TPoint hip{x, hipY};
    const TPoint shoulder{x, hipY - b.Torso};
    for (int side : {-1, 1}) {
        // The legs splay slightly, from 2.0 to 2.4 px (at scale 1) out from the centre on each
        // side.
        Limb(cr, {x + side * 2.0 * Scale(look), hipY}, {x + side * 2.2 * Scale(look), hipY + b.Thigh},
             {x + side * 2.4 * Scale(look), hipY + b.Thigh + b.Shin}, b.LegWidth, look.Legs);
    }
    TJoints j;
    j.Hip = hip;
    j.Shoulder = shoulder;
    j.HeadRadius = b.HeadRadius;
    j.Head = {x, shoulder.Y - b.HeadRadius - Scale(look)};
    // A default pose has Lean 0, so Torso draws the body square to the viewer.
    Torso(cr, look, j, TPose{});
    for (int side : {-1, 1}) {
        // Each arm hangs from the torso's edge and drifts 1.5 px outward.
        const double sx = x + side * b.BodyWidth * 0.5;
        Limb(cr, {sx, shoulder.Y + 1}, {sx + side * 1.5, shoulder.Y + b.UpperArm},
             {sx + side * 1.5, shoulder.Y + b.UpperArm + b.Forearm}, b.ArmWidth, look.Top);
        Dot(cr, {sx + side * 1.5, shoulder.Y + b.UpperArm + b.Forearm}, b.ArmWidth * 0.55, look.Skin);
    }
    Dot(cr, j.Head, j.HeadRadius, look.Skin);
    // The top of the head: hair for NoHat and Bun, hat colour for the others. Every hat shows as
    // this same dome from the front.
    cairo_arc(cr, j.Head.X, j.Head.Y, j.HeadRadius, Pi * 1.05, Pi * 1.95);
    cairo_close_path(cr);
    SetColor(cr, look.Hat == TLook::NoHat || look.Hat == TLook::Bun ? look.Hair : look.HatColor);
    cairo_fill(cr);
    for (int side : {-1, 1}) {
        // Two eyes, 0.38 head radius to either side of the centre.
        cairo_arc(cr, j.Head.X + side * j.HeadRadius * 0.38, j.Head.Y + 0.3,
                  std::max(0.7, j.HeadRadius * 0.15), 0, 2 * Pi);
        SetColor(cr, palette::Ink);
        cairo_fill(cr);
    }
}

// ---- props ----

void Brick(cairo_t* cr, double cx, double cy, double angle) {
    // The brick is centred on (cx, cy) and turned by angle in radians. The saved state keeps the
    // rotation from reaching later drawing.
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, angle);
    RoundedRect(cr, -6, -3.5, 12, 7, 1.2);
    cairo_pattern_t* stone = VerticalGradient(-3.5, 3.5, {0.95, 0.92, 0.84}, {0.72, 0.66, 0.56});
    cairo_set_source(cr, stone);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(stone);
    SetColor(cr, palette::Ink, 0.9);
    cairo_set_line_width(cr, 0.9);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void Basket(cairo_t* cr, TPoint hand) {
    // The basket hangs below the hand: its rim is 2 px lower and its base 8 px lower. The handle
    // is an upper half circle over the rim.
    cairo_move_to(cr, hand.X - 5, hand.Y + 2);
    cairo_line_to(cr, hand.X + 5, hand.Y + 2);
    cairo_line_to(cr, hand.X + 4, hand.Y + 8);
    cairo_line_to(cr, hand.X - 4, hand.Y + 8);
    cairo_close_path(cr);
    SetColor(cr, palette::BrassDark);
    cairo_fill_preserve(cr);
    SetColor(cr, palette::Ink, 0.9);
    cairo_set_line_width(cr, 0.9);
    cairo_stroke(cr);
    // Loaves peeping out, and the handle.
    Dot(cr, {hand.X - 2, hand.Y + 1.5}, 1.8, palette::SandLight);
    Dot(cr, {hand.X + 2, hand.Y + 1.2}, 1.6, palette::Coral);
    cairo_arc(cr, hand.X, hand.Y + 2, 4.5, Pi, 2 * Pi);
    SetColor(cr, palette::Ink, 0.8);
    cairo_set_line_width(cr, 0.9);
    cairo_stroke(cr);
}

void Bread(cairo_t* cr, TPoint hand, double size) {
    // A size at or below 0.05 draws nothing. This lets a shrinking loaf disappear at the end of
    // Eat.
    if (size <= 0.05) {
        return;
    }
    cairo_save(cr);
    cairo_translate(cr, hand.X + 1, hand.Y - 1);
    cairo_scale(cr, 3.2 * size, 2.0 * size);
    cairo_arc(cr, 0, 0, 1, 0, 2 * Pi);
    // The matrix is restored before stroking, so the 0.7 px outline is not stretched by the
    // ellipse's scale.
    cairo_restore(cr);
    SetColor(cr, palette::SandDark);
    cairo_fill_preserve(cr);
    SetColor(cr, palette::Ink, 0.8);
    cairo_set_line_width(cr, 0.7);
    cairo_stroke(cr);
}

// A few small marks over a head: stars of a bump, a scribble of a curse, a heart of delight.
void Star(cairo_t* cr, double cx, double cy, double r, const TColor& color) {
    // Ten points 36 degrees apart, alternating the outer radius and 0.45 of it. The first point is
    // straight up.
    for (int i = 0; i < 10; ++i) {
        const double a = i * Pi / 5 - Pi / 2;
        const double rr = i % 2 == 0 ? r : r * 0.45;
        if (i == 0) {
            cairo_move_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
        } else {
            cairo_line_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
        }
    }
    cairo_close_path(cr);
    SetColor(cr, color);
    cairo_fill_preserve(cr);
    SetColor(cr, palette::Ink, 0.7);
    cairo_set_line_width(cr, 0.6);
    cairo_stroke(cr);
}

void Heart(cairo_t* cr, double cx, double cy, double r, double alpha) {
    // Two curves from the bottom point at cy + r up to the notch at cy - 0.5r and back.
    cairo_move_to(cr, cx, cy + r);
    cairo_curve_to(cr, cx - 2 * r, cy - 0.2 * r, cx - 0.8 * r, cy - 1.6 * r, cx, cy - 0.5 * r);
    cairo_curve_to(cr, cx + 0.8 * r, cy - 1.6 * r, cx + 2 * r, cy - 0.2 * r, cx, cy + r);
    SetColor(cr, palette::Coral, alpha);
    cairo_fill(cr);
}

void Scribble(cairo_t* cr, double cx, double cy, double phase) {
    RoundedRect(cr, cx - 7, cy - 4, 14, 8, 3);
    SetColor(cr, White, 0.9);
    cairo_fill_preserve(cr);
    SetColor(cr, palette::Ink, 0.8);
    cairo_set_line_width(cr, 0.7);
    cairo_stroke(cr);
    // A speech bubble with a zigzag. int(phase * 4) flips which points go up, so frames at phase
    // 0.1 and 0.3 show the zigzag mirrored.
    cairo_move_to(cr, cx - 5, cy);
    for (int i = 0; i < 5; ++i) {
        cairo_line_to(cr, cx - 3 + i * 2, cy + ((i + static_cast<int>(phase * 4)) % 2 == 0 ? -2.2 : 2.2));
    }
    SetColor(cr, palette::Coral);
    cairo_set_line_width(cr, 1.1);
    cairo_stroke(cr);
}

void Dust(cairo_t* cr, double cx, double cy, double spread, double alpha) {
    // Faint dust is skipped. SlideDown's first frame passes alpha 0 and so draws none.
    if (alpha <= 0.02) {
        return;
    }
    for (int side : {-1, 1}) {
        for (int i = 0; i < 2; ++i) {
            // Two puffs on each side: the outer one is 3 px further out, 1.5 px higher, 0.6 px
            // larger and 30% fainter.
            cairo_arc(cr, cx + side * (spread + i * 3), cy - 1.5 - i * 1.5, 1.8 + i * 0.6, 0, 2 * Pi);
            SetColor(cr, palette::SandLight, alpha * (1 - i * 0.3));
            cairo_fill(cr);
        }
    }
}

// ---- strips ----

struct TStrip {
    // A reference, so the context must outlive the strip.
    const TArtContext& Context;
    std::string Folder;
    // The width and height of one frame in pixels.
    int Width;
    int Height;

    // Draws `frames` frames side by side; `draw` gets the frame's centre x, ground y and phase
    // (0..1: i / frames for a loop, i / (frames - 1) otherwise).
    void Write(const std::string& name, int frames, bool loop,
               const std::function<void(cairo_t*, double, double, double)>& draw) const {
        // A worker's 8-frame walk loop, for example, is 56 * 8 = 448 px wide.
        cairo_surface_t* surface = NewSurface(Width * frames, Height);
        cairo_t* cr = cairo_create(surface);
        for (int i = 0; i < frames; ++i) {
            // A loop stops short of t = 1, so its last frame does not repeat its first: with 8
            // frames t runs 0 to 0.875. A one-frame one-shot gets t = 0 instead of dividing by
            // zero.
            const double t = loop ? i / static_cast<double>(frames)
                                  : (frames > 1 ? i / static_cast<double>(frames - 1) : 0.0);
            cairo_save(cr);
            cairo_rectangle(cr, i * Width, 0, Width, Height);
            // Each frame is clipped to its own cell, so limbs or props that stick out do not spill
            // into the next one. The restore drops the clip.
            cairo_clip(cr);
            // The frame's centre x and its bottom pixel row, which the figures stand on.
            draw(cr, i * Width + Width / 2.0, Height - 1.0, t);
            cairo_restore(cr);
        }
        cairo_destroy(cr);
        // For example, "gfx/workzone/worker/WalkLoop.8.png".
        SavePng(Context, "gfx/workzone/" + Folder + "/" + name + "." + std::to_string(frames) + ".png",
                surface);
    }

    // A figure playing key poses, with an optional prop drawn over it.
    void Posed(const std::string& name, int frames, bool loop, const TLook& look,
               const std::vector<TPose>& keys,
               const std::function<void(cairo_t*, const TJoints&, double)>& prop = nullptr) const {
        // The lambda takes its captures by reference. This is enough because Write calls it before
        // Posed returns.
        Write(name, frames, loop, [&](cairo_t* cr, double x, double ground, double t) {
            const TJoints j = Figure(cr, look, Keys(keys, t, loop), x, ground);
            if (prop) {
                prop(cr, j, t);
            }
        });
    }

    // Start, Loop, End and Turn of a walk: the loop's keys are a full stride; start and end blend
    // between standing and the stride's first key; the turn passes through the front view.
    void Walk(const std::string& base, int loopFrames, const TLook& look, const TPose& stand,
              const std::vector<TPose>& stride,
              const std::function<void(cairo_t*, const TJoints&, double)>& prop = nullptr) const {
        // Start and End are three frames each, blending between standing and the stride's first
        // key, so the stride needs at least one key.
        Posed(base + "Start", 3, false, look, {stand, stride[0]}, prop);
        Posed(base + "Loop", loopFrames, true, look, stride, prop);
        Posed(base + "End", 3, false, look, {stride[0], stand}, prop);
        // With three one-shot frames, t is 0, 0.5 and 1. These give the figure mirrored to face
        // left, then the front view, then facing right.
        Write(base + "Turn", 3, false, [&](cairo_t* cr, double x, double ground, double t) {
            if (t < 0.25) {
                cairo_save(cr);
                // Translating by 2x and then scaling x by -1 maps x onto itself, so the mirrored
                // figure stays centred in its frame.
                cairo_translate(cr, 2 * x, 0);
                cairo_scale(cr, -1, 1);
                const TJoints j = Figure(cr, look, stand, x, ground);
                if (prop) {
                    // The prop is drawn inside the mirror, so it flips with the figure. Turn props
                    // always get t = 0.
                    prop(cr, j, 0.0);
                }
                cairo_restore(cr);
            } else if (t < 0.75) {
                FrontFigure(cr, look, x, ground);
            } else {
                const TJoints j = Figure(cr, look, stand, x, ground);
                if (prop) {
                    prop(cr, j, 0.0);
                }
            }
        });
    }
};

// A stride of four keys: contact, passing, the other contact, the other passing.
std::vector<TPose> Stride(const TPose& base, double legSwing, double knee, double armSwing) {
    // The legs swing apart by legs, and the arms swing against them in proportion: ±armSwing at
    // contact and 0 when passing. legSwing must not be zero. Example: Stride(Standing(), 26, 34,
    // 28) gives key 0 with FrontLeg 26, BackLeg -26, FrontKnee 6, BackKnee 12, FrontArm -22 and
    // BackArm 24.
    auto key = [&](double legs, double frontKnee, double backKnee) {
        TPose p = base;
        p.FrontLeg += legs;
        p.BackLeg -= legs;
        p.FrontKnee += frontKnee;
        p.BackKnee += backKnee;
        p.FrontArm -= legs / legSwing * armSwing;
        p.BackArm += legs / legSwing * armSwing;
        return p;
    };
    // At each passing key, one knee bends by `knee`, which lifts that foot.
    return {key(legSwing, 4, 10), key(0, knee, 0), key(-legSwing, 10, 4), key(0, 0, knee)};
}

// Slightly bent elbows and knees, with the arms a little apart, as the base for most other poses.
TPose Standing() {
    TPose p;
    p.FrontArm = 6;
    p.FrontElbow = 8;
    p.BackArm = -4;
    p.BackElbow = 8;
    p.FrontKnee = 2;
    p.BackKnee = 2;
    return p;
}

// Holding something on the shoulder: the front hand up beside the head.
TPose Shouldering(TPose p) {
    // The upper arm points up and forward at 150 degrees. The forearm at 150 + 60 = 210 degrees
    // points up and back, which brings the hand beside the head.
    p.FrontArm = 150;
    p.FrontElbow = 60;
    return p;
}

// ---- the cast ----

const TLook WorkerLook{Rgb(0xD9, 0xA5, 0x7B),
                       Rgb(0x4A, 0x30, 0x1E),
                       Rgb(0xD0, 0x94, 0x48),
                       palette::TealDark,
                       palette::Ink,
                       Rgb(0x8A, 0x5A, 0x2E),
                       TLook::Cap};

void WorkerArt(const TArtContext& context) {
    const TLook& look = WorkerLook;
    // Worker frames are 56 by 72 px.
    const TStrip strip{context, "worker", 56, 72};
    const TPose stand = Standing();
    strip.Posed("Wait", 1, false, look, {stand});
    // Walk writes WalkStart, WalkLoop, WalkEnd and WalkTurn.
    strip.Walk("Walk", 8, look, stand, Stride(stand, 26, 34, 28));

    TPose carry = Shouldering(stand);
    carry.Lean = 8;
    auto brickOnShoulder = [](cairo_t* cr, const TJoints& j, double) {
        // The brick follows the raised hand in each frame.
        Brick(cr, j.FrontHand.X - 2, j.FrontHand.Y - 2.5, -0.15);
    };
    // An armSwing of 0 keeps the shouldering arm still while the legs walk. Away2's bundle stride
    // does the same.
    strip.Walk("CarryBrick", 8, look, carry, Stride(carry, 18, 26, 0), brickOnShoulder);

    // Leaving for good: head hung low, or a bundle on a stick over the shoulder.
    TPose sad = stand;
    sad.Lean = 10;
    sad.Head = 40;
    strip.Walk("Away1", 8, look, sad, Stride(sad, 16, 20, 8));
    TPose bundle = stand;
    bundle.FrontArm = 130;
    bundle.FrontElbow = 70;
    auto stick = [](cairo_t* cr, const TJoints& j, double) {
        // The stick runs back and up from the hand. The bundle hangs 2.5 px below its end.
        const TPoint end{j.FrontHand.X - 13, j.FrontHand.Y - 8};
        cairo_move_to(cr, j.FrontHand.X + 3, j.FrontHand.Y + 1.5);
        cairo_line_to(cr, end.X, end.Y);
        SetColor(cr, Rgb(0x6B, 0x45, 0x24));
        cairo_set_line_width(cr, 1.3);
        cairo_stroke(cr);
        Dot(cr, {end.X, end.Y + 2.5}, 3.5, palette::Coral);
    };
    strip.Walk("Away2", 8, look, bundle, Stride(bundle, 24, 30, 0), stick);

    // A stumble under the brick, a fall flat on the face, and stars.
    TPose stumble = carry;
    stumble.Lean = 35;
    stumble.FrontLeg = 30;
    stumble.BackLeg = -30;
    stumble.BackKnee = 30;
    TPose falling = stand;
    falling.Lean = 70;
    falling.FrontArm = 120;
    falling.BackArm = 100;
    falling.FrontLeg = -10;
    falling.BackLeg = -40;
    TPose lying = stand;
    lying.Lean = 92;
    lying.Head = 10;
    lying.FrontArm = 95;
    lying.FrontElbow = 0;
    lying.BackArm = 80;
    lying.BackElbow = 0;
    lying.FrontLeg = -80;
    lying.BackLeg = -95;
    lying.FrontKnee = 10;
    // Ten frames over five keys (four spans), t = i / 9. The repeated lying key holds the body
    // still for the last quarter.
    strip.Posed("Drop", 10, false, look, {carry, stumble, falling, lying, lying},
                [](cairo_t* cr, const TJoints& j, double t) {
                    if (t < 0.3) {
                        Brick(cr, j.FrontHand.X - 2, j.FrontHand.Y - 2.5, -0.15 + t);
                    } else {
                        // After t = 0.3 the brick leaves the hand and falls over the next 0.3 of
                        // t, from 10 px above head height to 2 px below it, beside the head,
                        // turning 1.2 rad more.
                        const double fall = std::min(1.0, (t - 0.3) / 0.3);
                        Brick(cr, j.Head.X + 8, j.Head.Y - 10 * (1 - fall) + 2 * fall, 0.3 + fall * 1.2);
                    }
                    if (t > 0.7) {
                        for (int i = 0; i < 3; ++i) {
                            // t * 9 moves the three stars around the head from frame to frame. The
                            // 2.1 rad gap spaces them about a third of a turn apart.
                            const double a = t * 9 + i * 2.1;
                            Star(cr, j.Head.X + 5 * std::cos(a), j.Head.Y - 8 + 2 * std::sin(a), 1.8,
                                 palette::BrassLight);
                        }
                    }
                });

    // Caught by the end of the sublevel with a brick in the hands: away it goes.
    TPose windUp = carry;
    windUp.Lean = -8;
    TPose thrown = stand;
    thrown.Lean = 12;
    thrown.FrontArm = 100;
    thrown.FrontElbow = 0;
    thrown.BackArm = 60;
    strip.Posed("ThrowOutBrick", 6, false, look, {carry, windUp, thrown, stand},
                [](cairo_t* cr, const TJoints& j, double t) {
                    if (t < 0.4) {
                        Brick(cr, j.FrontHand.X - 2, j.FrontHand.Y - 2.5, -0.15);
                    } else if (t < 0.95) {
                        // In six frames (t = 0, 0.2, ... 1), the brick is in the hand in frames 0
                        // and 1. Frames 2 to 4 show it flying with fly at 0, 0.36 and 0.73, arcing
                        // up to 12 px. The last frame has no brick.
                        const double fly = (t - 0.4) / 0.55;
                        Brick(cr, j.Shoulder.X + 6 + 18 * fly, j.Shoulder.Y - 6 - 12 * std::sin(fly * Pi),
                              fly * 4);
                    }
                });

    // Taking a loaf from the basket and eating it.
    TPose reach = stand;
    reach.Lean = 15;
    reach.FrontArm = 75;
    reach.FrontElbow = 5;
    TPose hold = stand;
    hold.FrontArm = 35;
    hold.FrontElbow = 80;
    strip.Posed("TakeFood", 6, false, look, {stand, reach, hold},
                [](cairo_t* cr, const TJoints& j, double t) { Bread(cr, j.FrontHand, t > 0.4 ? 1.0 : 0.0); });
    TPose bite = stand;
    bite.FrontArm = 25;
    bite.FrontElbow = 125;
    bite.Head = -10;
    TPose chew = hold;
    chew.Head = 8;
    strip.Posed("Eat", 12, false, look, {hold, bite, chew, bite, chew, bite, stand},
                [](cairo_t* cr, const TJoints& j, double t) { Bread(cr, j.FrontHand, 1.0 - t); });

    // Resting: sitting down on the ground, a stretch and a yawn, mopping the brow.
    TPose sit = stand;
    sit.Lean = -15;
    sit.FrontLeg = 85;
    sit.FrontKnee = 20;
    sit.BackLeg = 80;
    sit.BackKnee = 40;
    sit.BackArm = -40;
    sit.BackElbow = 0;
    sit.FrontArm = 40;
    sit.FrontElbow = 40;
    TPose doze = sit;
    doze.Head = 35;
    doze.Lean = -5;
    strip.Posed("Lounge01", 12, false, look, {stand, sit, doze, sit, doze, stand},
                [](cairo_t* cr, const TJoints& j, double t) {
                    if (t > 0.3 && t < 0.85) {
                        cairo_set_font_size(cr, 6);
                        // The z rises 4 px and starts over four times across the strip. It uses
                        // the context's current font face.
                        cairo_move_to(cr, j.Head.X + 4, j.Head.Y - 6 - 4 * std::fmod(t * 4, 1.0));
                        SetColor(cr, palette::Night, 0.8);
                        cairo_show_text(cr, "z");
                    }
                });
    TPose stretch = stand;
    stretch.Lean = -12;
    stretch.Head = -25;
    stretch.FrontArm = 170;
    stretch.FrontElbow = 10;
    stretch.BackArm = 165;
    stretch.BackElbow = 10;
    strip.Posed("Lounge02", 12, false, look, {stand, stretch, stretch, stand, stand});
    TPose mop = stand;
    mop.FrontArm = 120;
    mop.FrontElbow = 90;
    mop.Head = -15;
    TPose fan = stand;
    fan.FrontArm = 70;
    fan.FrontElbow = 60;
    strip.Posed("Lounge03", 12, false, look, {stand, mop, fan, mop, fan, stand});

    // On strike: arms crossed, a foot tapping, head shaking.
    TPose crossed = stand;
    crossed.FrontArm = 20;
    crossed.FrontElbow = 105;
    crossed.BackArm = 25;
    crossed.BackElbow = 100;
    crossed.Lean = -5;
    TPose tap = crossed;
    tap.FrontLeg = 18;
    tap.FrontKnee = 5;
    tap.Head = -10;
    TPose tapDown = crossed;
    tapDown.Head = 10;
    strip.Posed("Strike", 12, false, look, {crossed, tap, tapDown, tap, tapDown, tap, crossed},
                [](cairo_t* cr, const TJoints& j, double t) {
                    if (t > 0.2 && t < 0.9) {
                        // The scribble shows only in the middle of the strip, not in the first or
                        // last frames.
                        Scribble(cr, j.Head.X + 4, j.Head.Y - 11, t);
                    }
                });

    // Cheering at a won sublevel.
    TPose cheer = stand;
    cheer.FrontArm = 165;
    cheer.BackArm = 155;
    cheer.FrontElbow = 10;
    cheer.BackElbow = 10;
    TPose crouch = stand;
    crouch.FrontLeg = 40;
    crouch.FrontKnee = 70;
    crouch.BackLeg = 30;
    crouch.BackKnee = 70;
    crouch.Lean = 15;
    TPose leap = cheer;
    // Lifts the figure 9 px at scale 1, which Figure turns into 10.8 px for a worker and a smaller
    // shadow.
    leap.Lift = 9;
    strip.Posed("Happy01", 8, false, look, {stand, crouch, leap, crouch, stand});
    TPose waveLeft = cheer;
    waveLeft.Lean = -10;
    TPose waveRight = cheer;
    waveRight.Lean = 10;
    waveRight.FrontArm = 140;
    waveRight.BackArm = 175;
    strip.Posed("Happy02", 8, false, look, {stand, waveLeft, waveRight, waveLeft, waveRight, stand});
    TPose kick = cheer;
    kick.FrontLeg = 60;
    kick.FrontKnee = 0;
    kick.Lift = 2;
    TPose kickOther = cheer;
    kickOther.BackLeg = 60;
    kickOther.BackKnee = 0;
    kickOther.Lift = 2;
    strip.Posed("Happy03", 8, false, look, {stand, kick, stand, kickOther, stand});

    // Answers to clicks: a wave, a shaken fist, a leap after the pointer.
    TPose wave = stand;
    wave.FrontArm = 155;
    wave.FrontElbow = -10;
    TPose waveBack = wave;
    waveBack.FrontElbow = 35;
    waveBack.Head = -10;
    strip.Posed("Hello", 6, false, look, {stand, wave, waveBack, wave, stand});
    TPose fist = stand;
    fist.Lean = 12;
    fist.FrontArm = 135;
    fist.FrontElbow = 45;
    TPose fistShake = fist;
    fistShake.FrontElbow = 10;
    strip.Posed("Curse", 8, false, look, {stand, fist, fistShake, fist, fistShake, stand},
                [](cairo_t* cr, const TJoints& j, double t) {
                    if (t > 0.15 && t < 0.9) {
                        Scribble(cr, j.Head.X + 6, j.Head.Y - 11, t);
                    }
                });
    TPose grab = cheer;
    grab.Lift = 12;
    // A negative Head tips the face up towards the leap's goal.
    grab.Head = -35;
    grab.FrontElbow = -10;
    TPose grabbed = grab;
    grabbed.Lift = 5;
    grabbed.FrontArm = 175;
    strip.Posed("CatchCursor", 8, false, look, {stand, crouch, grab, grabbed, crouch, stand});
}

void FeederArt(const TArtContext& context) {
    TLook look{Rgb(0xE8, 0xB8, 0x90), Rgb(0x7A, 0x3B, 0x1E), palette::Coral, Rgb(0x7A, 0x3B, 0x2E),
               palette::Ink,          palette::SeaGlass,     TLook::Scarf};
    look.Long = true;
    look.Apron = true;
    const TStrip strip{context, "feeder", 56, 72};
    TPose stand = Standing();
    stand.BackArm = -10;
    stand.BackElbow = 20;
    // The basket hangs from the back hand. Invite03 draws it inside its own prop so it can add the
    // calling arcs.
    auto basket = [](cairo_t* cr, const TJoints& j, double) { Basket(cr, j.BackHand); };
    strip.Walk("Walk", 8, look, stand, Stride(stand, 20, 28, 6), basket);
    // Offering the basket, beckoning, calling out.
    TPose offer = stand;
    offer.BackArm = 70;
    offer.BackElbow = 10;
    offer.Lean = 8;
    strip.Posed("Invite01", 8, false, look, {stand, offer, offer, stand}, basket);
    TPose beckon = stand;
    beckon.FrontArm = 100;
    beckon.FrontElbow = 60;
    TPose beckonIn = beckon;
    beckonIn.FrontElbow = 110;
    strip.Posed("Invite02", 8, false, look, {stand, beckon, beckonIn, beckon, beckonIn, stand}, basket);
    TPose call = stand;
    call.FrontArm = 120;
    call.FrontElbow = 100;
    call.Head = -20;
    strip.Posed("Invite03", 8, false, look, {stand, call, call, stand},
                [](cairo_t* cr, const TJoints& j, double t) {
                    Basket(cr, j.BackHand);
                    if (t > 0.25 && t < 0.8) {
                        for (int i = 0; i < 2; ++i) {
                            // Two arcs that open forward (-0.6 to 0.6 rad) and grow with t, like a
                            // voice carrying.
                            cairo_arc(cr, j.Head.X + 6, j.Head.Y, 3.0 + i * 2.5 + t * 2, -0.6, 0.6);
                            SetColor(cr, palette::Ink, 0.7);
                            cairo_set_line_width(cr, 0.8);
                            cairo_stroke(cr);
                        }
                    }
                });
}

void BabyArt(const TArtContext& context) {
    TLook look{Rgb(0xF0, 0xC8, 0xA0), Rgb(0xC9, 0x8B, 0x3A), palette::SeaGlass, palette::SeaGlass,
               Rgb(0xE9, 0xD3, 0xA4), palette::SeaGlass,     TLook::NoHat};
    // Size 0.58 and HeadScale 1.5 give a head radius of about 5.4 px on a figure about half a
    // worker's height. That fits the 36 by 48 frame.
    look.Size = 0.58;
    look.HeadScale = 1.5;
    look.Bulk = 1.3;
    const TStrip strip{context, "baby", 36, 48};
    TPose stand = Standing();
    stand.FrontArm = 30;
    stand.BackArm = -30;
    strip.Walk("Walk", 6, look, stand, Stride(stand, 22, 20, 20));
    // Sitting down to clap, with hearts rising.
    TPose sit = stand;
    sit.FrontLeg = 80;
    sit.BackLeg = 70;
    sit.FrontKnee = 10;
    sit.BackKnee = 20;
    sit.FrontArm = 80;
    sit.FrontElbow = 30;
    sit.BackArm = 70;
    sit.BackElbow = 30;
    TPose clap = sit;
    clap.FrontElbow = 55;
    clap.BackElbow = 60;
    clap.Head = -20;
    strip.Posed("Charming", 12, false, look, {stand, sit, clap, sit, clap, sit, stand},
                [](cairo_t* cr, const TJoints& j, double t) {
                    if (t > 0.2 && t < 0.9) {
                        const double rise = std::fmod(t * 3, 1.0);
                        // The heart rises 8 px three times over the strip, fading to 30% alpha at
                        // the top of each rise.
                        Heart(cr, j.Head.X + 4, j.Head.Y - 6 - 8 * rise, 2.2, 1 - rise * 0.7);
                    }
                });
}

void LoverArt(const TArtContext& context) {
    TLook look{Rgb(0xE0, 0xB0, 0x88), Rgb(0x5A, 0x34, 0x20), palette::TealLight, Rgb(0x5A, 0x3A, 0x2A),
               palette::Ink,          Rgb(0x5A, 0x34, 0x20), TLook::Bun};
    look.Long = true;
    const TStrip strip{context, "lover", 56, 72};
    TPose stand = Standing();
    strip.Posed("Wait", 1, false, look, {stand});
    TPose run = stand;
    run.Lean = 18;
    run.FrontArm = 60;
    run.FrontElbow = 50;
    run.BackArm = -30;
    run.BackElbow = 60;
    // The run's start, end and turn blend from the plain standing pose, while its loop strides
    // from the leaning `run` pose.
    strip.Walk("Run", 6, look, stand, Stride(run, 38, 60, 45));
}

// Two medics in white with a stretcher between them; `patient` lies on it.
void MedicsPair(cairo_t* cr, double x, double ground, const TPose& front, const TPose& back, bool patient,
                double stretcherLift) {
    TLook look{Rgb(0xD9, 0xA5, 0x7B), Rgb(0x3A, 0x2A, 0x1E), palette::Parchment, Rgb(0xC8, 0xC0, 0xB0),
               palette::Ink,          palette::Coral,        TLook::Cap};
    // The two medics stand 58 px apart in the 120 px frame, each turned by their own pose.
    const TJoints rear = Figure(cr, look, back, x - 29, ground);
    TLook second = look;
    // The second medic differs only in skin colour.
    second.Skin = Rgb(0xB8, 0x80, 0x58);
    const TJoints lead = Figure(cr, second, front, x + 29, ground);
    // The stretcher runs from the rear medic's front hand to the lead's back hand, raised by
    // stretcherLift.
    const double y0 = rear.FrontHand.Y - stretcherLift;
    const double y1 = lead.BackHand.Y - stretcherLift;
    if (patient) {
        // The worker lying on his back, cap on his chest.
        const double py = (y0 + y1) / 2 - 3;
        Limb(cr, {x - 12, py}, {x + 2, py}, {x + 12, py + 0.5}, 4.5, WorkerLook.Top);
        Limb(cr, {x - 12, py + 1}, {x - 20, py + 1}, {x - 27, py + 1.5}, 3.5, WorkerLook.Legs);
        Dot(cr, {x + 16, py - 1}, 4.5, WorkerLook.Skin);
        Dot(cr, {x + 3, py - 3}, 2.2, WorkerLook.HatColor);
    }
    // A brown pole reaches 4 px beyond each hand. Then a parchment canvas, 2 px inside the hands
    // and half a pixel lower, is drawn over it.
    cairo_move_to(cr, rear.FrontHand.X - 4, y0);
    cairo_line_to(cr, lead.BackHand.X + 4, y1);
    SetColor(cr, Rgb(0x6B, 0x45, 0x24));
    cairo_set_line_width(cr, 1.8);
    cairo_stroke(cr);
    cairo_move_to(cr, rear.FrontHand.X + 2, y0 + 0.5);
    cairo_line_to(cr, lead.BackHand.X - 2, y1 + 0.5);
    SetColor(cr, palette::Parchment);
    cairo_set_line_width(cr, 1.6);
    cairo_stroke(cr);
    // Red crosses on their caps are too small; a red band on the stretcher tells them apart.
    cairo_move_to(cr, x - 2, (y0 + y1) / 2 + 0.5);
    cairo_line_to(cr, x + 2, (y0 + y1) / 2 + 0.5);
    SetColor(cr, palette::Coral);
    cairo_set_line_width(cr, 1.6);
    cairo_stroke(cr);
}

void MedicsArt(const TArtContext& context) {
    const TStrip strip{context, "medics", 120, 72};
    TPose stand = Standing();
    TPose rearHold = stand;
    rearHold.FrontArm = 45;
    rearHold.FrontElbow = 10;
    TPose leadHold = stand;
    leadHold.BackArm = -40;
    leadHold.BackElbow = -10;
    auto walkPair = [&](const std::string& base, int frames, bool patient) {
        const std::vector<TPose> rearStride = Stride(rearHold, 22, 30, 0);
        const std::vector<TPose> leadStride = Stride(leadHold, 22, 30, 0);
        auto pair = [&](const std::vector<TPose>& rear, const std::vector<TPose>& lead, bool loop) {
            // The drawing lambda keeps its own copies of rear, lead and loop. patient is taken by
            // reference from walkPair, which outlives each Write.
            return [&, rear, lead, loop](cairo_t* cr, double x, double ground, double t) {
                // The lead walks half a stride ahead of the rear.
                MedicsPair(cr, x, ground, Keys(lead, loop ? std::fmod(t + 0.5, 1.0) : t, loop),
                           Keys(rear, t, loop), patient, 0);
            };
        };
        strip.Write(base + "Start", 3, false,
                    pair({rearHold, rearStride[0]}, {leadHold, leadStride[2]}, false));
        strip.Write(base + "Loop", frames, true, pair(rearStride, leadStride, true));
        strip.Write(base + "End", 3, false,
                    pair({rearStride[0], rearHold}, {leadStride[2], leadHold}, false));
        strip.Write(base + "Turn", 3, false, [&](cairo_t* cr, double x, double ground, double t) {
            // The turn keeps both medics in their holding poses and raises the stretcher by 0, 4
            // and 0 px over its three frames.
            MedicsPair(cr, x, ground, leadHold, rearHold, patient, t < 0.5 ? 2 * t * 4 : (1 - t) * 8);
        });
    };
    // Come walks with an empty stretcher, and Carry with the worker on it.
    walkPair("Come", 8, false);
    walkPair("Carry", 8, true);
    // Kneeling down to roll the worker onto the stretcher and lifting him.
    TPose rearBend = rearHold;
    rearBend.Lean = 45;
    rearBend.FrontArm = 60;
    rearBend.FrontLeg = 40;
    rearBend.FrontKnee = 70;
    TPose leadBend = leadHold;
    leadBend.Lean = 45;
    leadBend.BackArm = 20;
    leadBend.FrontLeg = 40;
    leadBend.FrontKnee = 70;
    strip.Write("Put", 8, false, [&](cairo_t* cr, double x, double ground, double t) {
        const std::vector<TPose> rear{rearHold, rearBend, rearBend, rearHold};
        const std::vector<TPose> lead{leadHold, leadBend, leadBend, leadHold};
        // The patient appears once t > 0.45. With eight frames (t = i / 7) that is from frame 4
        // on, after the medics have bent down.
        MedicsPair(cr, x, ground, Keys(lead, t, false), Keys(rear, t, false), t > 0.45, 0);
    });
}

void ServantArt(const TArtContext& context) {
    TLook look{Rgb(0xC8, 0x90, 0x68), Rgb(0x30, 0x24, 0x18), palette::TealDark, palette::TealDark,
               palette::Ink,          palette::BrassDark,    TLook::Hood};
    look.Long = true;
    const TStrip strip{context, "servant", 56, 72};
    TPose stand = Standing();
    strip.Walk("Walk", 8, look, stand, Stride(stand, 16, 24, 10));
    // Sweeping, polishing, carrying a pail, looking over the platform.
    TPose sweep = stand;
    sweep.Lean = 20;
    sweep.FrontArm = 50;
    sweep.FrontElbow = 20;
    sweep.BackArm = 30;
    sweep.BackElbow = 30;
    TPose sweepBack = sweep;
    sweepBack.FrontArm = 20;
    sweepBack.BackArm = 5;
    strip.Posed("Work01", 10, false, look, {stand, sweep, sweepBack, sweep, sweepBack, stand},
                [](cairo_t* cr, const TJoints& j, double) {
                    // The broom handle runs from above the back hand to the ground ahead of the
                    // front hand. The bristles lie along the front foot's row.
                    cairo_move_to(cr, j.BackHand.X - 4, j.BackHand.Y - 6);
                    cairo_line_to(cr, j.FrontHand.X + 6, j.FrontFoot.Y - 1);
                    SetColor(cr, Rgb(0x6B, 0x45, 0x24));
                    cairo_set_line_width(cr, 1.2);
                    cairo_stroke(cr);
                    cairo_move_to(cr, j.FrontHand.X + 2, j.FrontFoot.Y);
                    cairo_line_to(cr, j.FrontHand.X + 10, j.FrontFoot.Y);
                    SetColor(cr, palette::BrassDark);
                    cairo_set_line_width(cr, 2.5);
                    cairo_stroke(cr);
                });
    TPose polish = stand;
    polish.Lean = 30;
    polish.FrontArm = 70;
    polish.FrontElbow = 20;
    TPose polishOut = polish;
    polishOut.FrontArm = 95;
    strip.Posed("Work02", 10, false, look, {stand, polish, polishOut, polish, polishOut, stand},
                [](cairo_t* cr, const TJoints& j, double) { Dot(cr, j.FrontHand, 1.8, palette::Parchment); });
    TPose lift = stand;
    lift.FrontArm = 10;
    lift.FrontElbow = 0;
    lift.Lean = -6;
    TPose bend = stand;
    bend.Lean = 35;
    bend.FrontArm = 0;
    strip.Posed("Work03", 10, false, look, {stand, bend, lift, lift, bend, stand},
                [](cairo_t* cr, const TJoints& j, double) {
                    // A 6 by 6 pail hangs just below the front hand.
                    RoundedRect(cr, j.FrontHand.X - 3, j.FrontHand.Y + 1, 6, 6, 1);
                    SetColor(cr, Rgb(0x8A, 0x8A, 0x90));
                    cairo_fill_preserve(cr);
                    SetColor(cr, palette::Ink, 0.9);
                    cairo_set_line_width(cr, 0.8);
                    cairo_stroke(cr);
                });
    TPose look1 = stand;
    look1.FrontArm = 110;
    look1.FrontElbow = 80;
    look1.Head = -10;
    TPose look2 = look1;
    look2.Head = 10;
    strip.Posed("Work04", 10, false, look, {stand, look1, look2, look1, stand});
    TPose kneel = stand;
    kneel.FrontLeg = 80;
    kneel.FrontKnee = 80;
    kneel.BackLeg = -5;
    kneel.BackKnee = 90;
    kneel.FrontArm = 150;
    kneel.FrontElbow = 10;
    kneel.BackArm = 145;
    kneel.BackElbow = 10;
    kneel.Head = -20;
    TPose bow = kneel;
    bow.Lean = 40;
    bow.Head = 20;
    strip.Posed("Pray", 12, false, look, {stand, kneel, bow, kneel, bow, kneel, stand});
    TPose push = stand;
    push.Lean = 32;
    push.FrontArm = 95;
    push.FrontElbow = -5;
    push.BackArm = 85;
    push.BackElbow = 0;
    strip.Walk("Push", 8, look, push, Stride(push, 22, 20, 0));
}

void MasterArt(const TArtContext& context) {
    TLook look{Rgb(0xD0, 0x9A, 0x70), Rgb(0x8A, 0x8A, 0x8A), palette::Night, Rgb(0x4A, 0x3A, 0x2A),
               palette::Ink,          palette::Ink,          TLook::WideHat};
    // Size 1.25 and Long; the frames grow to 72 by 92 to fit the taller figure and its hat.
    look.Size = 1.25;
    look.Bulk = 1.15;
    look.Long = true;
    const TStrip strip{context, "master", 72, 92};
    TPose stand = Standing();
    stand.BackArm = -20;
    stand.BackElbow = 60;
    auto plan = [](cairo_t* cr, const TJoints& j, double open) {
        // Above 0.05 the plan is an open sheet whose height grows with open. Otherwise it is drawn
        // as a rolled scroll: a thick line held in the hand.
        if (open > 0.05) {
            RoundedRect(cr, j.FrontHand.X - 1, j.FrontHand.Y - 9 * open, 12, 10 * open, 1);
            SetColor(cr, palette::Parchment);
            cairo_fill_preserve(cr);
            SetColor(cr, palette::Ink, 0.9);
            cairo_set_line_width(cr, 0.8);
            cairo_stroke(cr);
            cairo_move_to(cr, j.FrontHand.X + 2, j.FrontHand.Y - 6 * open);
            cairo_line_to(cr, j.FrontHand.X + 9, j.FrontHand.Y - 3 * open);
            SetColor(cr, palette::TealDark);
            cairo_set_line_width(cr, 0.8);
            cairo_stroke(cr);
        } else {
            cairo_move_to(cr, j.FrontHand.X - 1, j.FrontHand.Y + 2);
            cairo_line_to(cr, j.FrontHand.X + 3, j.FrontHand.Y - 8);
            SetColor(cr, palette::Parchment);
            cairo_set_line_width(cr, 2.8);
            cairo_stroke(cr);
        }
    };
    TPose read = stand;
    read.FrontArm = 70;
    read.FrontElbow = 50;
    read.Head = 25;
    strip.Posed("Action01", 12, false, look, {stand, read, read, read, stand},
                [plan](cairo_t* cr, const TJoints& j, double t) { plan(cr, j, std::sin(t * Pi)); });
    TPose point = stand;
    point.FrontArm = 100;
    point.FrontElbow = 0;
    point.Head = -10;
    strip.Posed("Action02", 12, false, look, {stand, point, point, stand},
                [plan](cairo_t* cr, const TJoints& j, double t) {
                    // The rolled plan shows only at the two ends, while the hand is low. During
                    // the pointing it is not drawn.
                    if (t < 0.15 || t > 0.85) {
                        plan(cr, j, 0);
                    }
                });
    TPose rock = stand;
    rock.FrontArm = -20;
    rock.FrontElbow = 60;
    TPose rockUp = rock;
    rockUp.Lift = 2;
    rockUp.Lean = -4;
    strip.Posed("Action03", 12, false, look, {stand, rock, rockUp, rock, rockUp, stand});
    TPose doff = stand;
    doff.FrontArm = 150;
    doff.FrontElbow = 40;
    doff.Head = 15;
    doff.Lean = 10;
    strip.Posed(
        "Action04", 16, false, look, {stand, doff, doff, stand},
        [plan](cairo_t* cr, const TJoints& j, double t) { plan(cr, j, t > 0.1 && t < 0.9 ? 0.6 : 0); });
}

// A dressed stone block as the board's boxes leave it, or the rounded cap stone of a monument.
void StoneShape(cairo_t* cr, bool cap, double cx, double ground, double angle) {
    cairo_save(cr);
    // The origin is the stone's bottom centre, so a rotation pivots about the point it rests on.
    cairo_translate(cr, cx, ground);
    cairo_rotate(cr, angle);
    const double w = 30;
    const double h = cap ? 20 : 22;
    if (cap) {
        cairo_move_to(cr, -w / 2, 0);
        cairo_line_to(cr, -w / 2, -h * 0.45);
        // The cap's dome has both control points at 1.2h up and both ends at 0.45h, so its apex
        // lies at about 1.01h: 20.25 px for h = 20.
        cairo_curve_to(cr, -w / 2, -h * 1.2, w / 2, -h * 1.2, w / 2, -h * 0.45);
        cairo_line_to(cr, w / 2, 0);
        cairo_close_path(cr);
    } else {
        RoundedRect(cr, -w / 2, -h, w, h, 2);
    }
    cairo_pattern_t* stone = VerticalGradient(-h, 0, palette::SandLight, palette::SandDark);
    cairo_set_source(cr, stone);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(stone);
    SetColor(cr, palette::Ink, 0.9);
    cairo_set_line_width(cr, 1.1);
    cairo_stroke(cr);
    // Chisel lines and a brass band.
    cairo_move_to(cr, -w / 2 + 3, -h * 0.5);
    cairo_line_to(cr, w / 2 - 3, -h * 0.5);
    // The cap gets a solid 2 px brass band, the block a faint 0.8 px chisel line.
    SetColor(cr, cap ? palette::BrassDark : palette::Ink, cap ? 1.0 : 0.35);
    cairo_set_line_width(cr, cap ? 2.0 : 0.8);
    cairo_stroke(cr);
    cairo_move_to(cr, -w / 2 + 2, -h + 2);
    cairo_line_to(cr, -w / 2 + 2, -3);
    SetColor(cr, White, 0.4);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void StoneArt(const TArtContext& context, bool cap) {
    const TStrip strip{context, cap ? "stonecap" : "stonebox", 44, 40};
    strip.Write("Stone", 1, false,
                [cap](cairo_t* cr, double x, double ground, double) { StoneShape(cr, cap, x, ground, 0); });
    auto drag = [cap](cairo_t* cr, double x, double ground, double t) {
        // The stone sways by ±1 px and ±0.02 rad over one sine period per strip.
        StoneShape(cr, cap, x + std::sin(t * 2 * Pi), ground, 0.02 * std::sin(t * 2 * Pi));
        Dust(cr, x, ground, 15 + 2 * t, 0.6 * (1 - t * 0.5));
    };
    for (const char* part : {"DragStart", "DragEnd", "DragTurn"}) {
        // DragStart, DragEnd and DragTurn all use the same three-frame drawing at t = 0, 0.5 and
        // 1.
        strip.Write(part, 3, false, drag);
    }
    // The four loop frames at t = 0, 0.25, 0.5 and 0.75 sway by 0, +1, 0 and -1 px.
    strip.Write("DragLoop", 4, true, drag);
    // Tipping over the platform's end and sliding down to the ground in a cloud of dust.
    strip.Write("SlideDown", 6, false, [cap](cairo_t* cr, double x, double ground, double t) {
        // The tilt rises to 0.45 rad mid-strip and returns to 0, while the dust spreads from 10 to
        // 20 px.
        const double tip = std::sin(t * Pi) * 0.45;
        StoneShape(cr, cap, x, ground, -tip);
        Dust(cr, x, ground, 10 + 10 * t, t);
    });
}

void BigWorkerArt(const TArtContext& context, int index) {
    // index picks the vest and skin colour, so it must be 0, 1 or 2.
    const TColor vests[3] = {palette::BrassDark, palette::TealLight, palette::Coral};
    const TColor skins[3] = {Rgb(0x9A, 0x62, 0x40), Rgb(0xC8, 0x90, 0x68), Rgb(0x7A, 0x4E, 0x32)};
    TLook look{skins[index], palette::Ink, vests[index], Rgb(0x4A, 0x3A, 0x2A),
               palette::Ink, palette::Ink, TLook::NoHat};
    look.Size = 1.15;
    look.Bulk = 1.45;
    // The folders are bigworker1, bigworker2 and bigworker3.
    const TStrip strip{context, "bigworker" + std::to_string(index + 1), 68, 78};
    TPose stand = Standing();
    stand.FrontArm = 12;
    stand.BackArm = -10;
    strip.Walk("Walk", 8, look, stand, Stride(stand, 20, 26, 18));
    // The first two big workers haul a rope and the third shoves from behind. Each writes the four
    // Drag strips.
    if (index < 2) {
        // Hauling a rope over the shoulder, leaning into it.
        TPose haul = stand;
        haul.Lean = 28;
        haul.FrontArm = 150;
        haul.FrontElbow = 80;
        haul.BackArm = 140;
        haul.BackElbow = 90;
        strip.Walk("Drag", 8, look, haul, Stride(haul, 22, 26, 0), [](cairo_t* cr, const TJoints& j, double) {
            cairo_move_to(cr, j.FrontHand.X, j.FrontHand.Y);
            // The rope runs from the raised hand down past the hip to about 30 px behind it, close
            // to the ground.
            cairo_curve_to(cr, j.Hip.X - 10, j.Hip.Y, j.Hip.X - 20, j.FrontFoot.Y - 8, j.Hip.X - 30,
                           j.FrontFoot.Y - 6);
            SetColor(cr, Rgb(0xB0, 0x8A, 0x50));
            cairo_set_line_width(cr, 1.5);
            cairo_stroke(cr);
        });
    } else {
        // Pushing the stone from behind.
        TPose shove = stand;
        shove.Lean = 38;
        shove.FrontArm = 90;
        shove.FrontElbow = 0;
        shove.BackArm = 80;
        shove.BackElbow = 10;
        strip.Walk("Drag", 8, look, shove, Stride(shove, 24, 22, 0));
    }
}

} // namespace cast

void DrawCharacterArt(TArtContext& context) {
    using namespace cast;
    // Each call writes its own strips under gfx/workzone/; the order only decides the order of
    // writing.
    WorkerArt(context);
    FeederArt(context);
    BabyArt(context);
    LoverArt(context);
    MedicsArt(context);
    ServantArt(context);
    MasterArt(context);
    StoneArt(context, false);
    StoneArt(context, true);
    // Three big workers, each with their own colours and folder.
    for (int index = 0; index < 3; ++index) {
        BigWorkerArt(context, index);
    }
}

} // namespace artgen
