/*
 * Draws a monument on the construction screen from its level's pictures and grid of cells, and
 * plays the sweep that finishes it. Draw records the position, scale and level that every later
 * helper and StartCompletion use, so it has to run before StartCompletion. It then draws either
 * the cells with their scaffolding or, while a completion runs, the built picture with the
 * scaffolding cut back along the sweep. StartCompletion builds a particle emitter whose emission
 * line rises over the picture; each Draw updates it, and when its motion finishes the emitter is
 * dropped and the construction counts as complete. Small workers are read from the level once, on
 * the first DrawSmallWorkers, and animated on the interface clock.
 */
#include "UConstruction.h"

#include "UGRandom.h"
#include "UGResManager.h"
#include "UGStrings.h"
#include "UGTimer.h"

#include <algorithm>
#include <cmath>

namespace qm {

namespace {

constexpr const char* SparkleSequence = "stuff/construction/Particle1";
constexpr const char* BrickSequence = "stuff/construction/brickroll";
// One frame a second for the sparks, 25 for the rolling bricks.
constexpr double SparkleFps = 1.0;
constexpr double BrickFps = 25.0;
// The emission line reaches the top of the monument at this fraction of the sweep and stops.
constexpr double SweepTop = 0.625;
// With keys at LastEmission and SweepTop, the rate falls from full to 0 within a thousandth of the
// sweep.
constexpr double LastEmission = 0.624;
// The particles a second while the frame rate is low.
constexpr double ThinnedRate = 25.0;
// Small workers pick one of the looks small01..small06.
constexpr int SmallWorkerLooks = 6;

// Always fully opaque; the channels are packed as 0xFFRRGGBB.
constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) {
    return 0xFF000000u | r << 16 | g << 8 | b;
}

std::string TwoDigits(int value) {
    return Format("%02d", value);
}

// A whole number of degrees in -30..29.
double SmallTilt() {
    return static_cast<double>(Random(60)) - 30.0;
}

// A uniform number in [low, high] in steps of 0.001.
double Thousandths(double low, double high) {
    // The bound is the number of steps plus one, so both ends can be drawn: 75..100 draws one of
    // 25001 values, and equal bounds always give low.
    return low + static_cast<double>(Random(static_cast<uint32_t>(std::lround((high - low) * 1000.0)) + 1)) /
                     1000.0;
}

// The golden sparks that rise with the sweep.
class TConstructionSparkleModifier : public TModifier {
public:
    // Each spark is placed where the emission line stands at the sweep's current time, at a random
    // point across its width (ScaleX, clamped at 0), and at the height the line reaches 0.1 later,
    // clamped to the curve's end. It stays there for its 2.5 s, turning between two random tilts,
    // fading in by 0.2 of its life and out by 0.5, and swelling to six times its starting scale by
    // 0.3 before shrinking to half of it.
    void Apply(TParticle& p, TEmitter& e, const std::any&) override {
        const double t = e.LifeFraction();
        p.SetLife(2.5);
        p.SetPivot(pvCenter);
        const double x = e.XAt(t) + Thousandths(0.0, std::max(e.ScaleXAt(t), 0.0));
        const double y = e.YAt(std::min(t + 0.1, 1.0));
        p.AddXKey(0.0, x);
        p.AddXKey(1.0, x);
        p.AddYKey(0.0, y);
        p.AddYKey(1.0, y);
        p.AddAngleKey(0.0, SmallTilt());
        p.AddAngleKey(1.0, SmallTilt());
        p.AddColorKey(Rgb(221, 171, 59), 0.0);
        p.AddColorKey(Rgb(209, 140, 0), 1.0);
        p.AddAlphaKey(0.0, 0.0);
        p.AddAlphaKey(0.2, 1.0);
        p.AddAlphaKey(0.5, 0.0);
        p.AddAlphaKey(1.0, 0.0);
        const double start = RandomRange(0.01, 0.2);
        p.AddScaleKey(0.0, start);
        p.AddScaleKey(0.3, start * 6.0);
        p.AddScaleKey(1.0, start * 0.5);
    }
};

// The bricks that roll off the top of the sweep in its first half.
class TConstructionBrickModifier : public TModifier {
public:
    // Only the first half of the sweep gives bricks; later ones get a life of 0. Each ends up 50
    // px to the right at the sweep's start, less as it rises, with ±10 px of scatter, and 150 px
    // higher up to 0.3 of the sweep, then less, down to 0 at its end.
    void Apply(TParticle& p, TEmitter& e, const std::any&) override {
        const double t = e.LifeFraction();
        p.SetLife(t <= 0.5 ? 3.0 : 0.0);
        p.SetPivot(pvCenter);
        const double k = RandomRange(0.8, 1.2);
        p.AddScaleKey(0.0, 0.6 * k);
        p.AddScaleKey(1.0, 0.3 * k);
        const double x0 = e.XAt(t) + Thousandths(0.0, std::max(e.ScaleXAt(t), 0.0));
        const double y0 = e.YAt(t) + 10.0;
        const double x1 = x0 + 50.0 * (1.0 - t) + RandomRange(-10.0, 10.0);
        const double rise = t <= 0.3 ? 150.0 : (1.0 - t) * 150.0;
        const double y1 = y0 - rise;
        // An arc under a downward pull of 700 in the curve's time units that ends at (x1, y1).
        constexpr double Pull = 700.0;
        // Solving y(s) = y0 + vy·s + Pull/2·s² for y(1) = y1 gives this vy. E.g. a rise of 150
        // gives vy = -500: the brick climbs to about y0 - 179 near s = 0.71 and settles back to y0
        // - 150.
        const double vy = (y1 - y0) - Pull / 2.0;
        for (int i = 0; i <= 10; ++i) {
            const double s = i / 10.0;
            p.AddXKey(s, x0 + (x1 - x0) * s);
            p.AddYKey(s, y0 + vy * s + Pull / 2.0 * s * s);
        }
        p.SetAngleFollowsPath(true);
        p.AddColorKey(Rgb(162, 140, 73), 0.0);
        p.AddColorKey(Rgb(162, 140, 73), 1.0);
        p.AddAlphaKey(0.0, 0.0);
        p.AddAlphaKey(0.1, 1.0);
        p.AddAlphaKey(0.6, 1.0);
        p.AddAlphaKey(1.0, 0.0);
    }
};

// The descriptor takes ownership of the modifier, and the emitter of the descriptor.
void AddParticleKind(TDosatedEmitter& emitter, const char* sequence, double fps,
                     std::unique_ptr<TModifier> modifier) {
    auto descriptor = std::make_unique<TParticleDescriptor>(sequence, bmDefault, fps);
    descriptor->AddModifier(std::move(modifier));
    emitter.AddDescriptor(std::move(descriptor));
}

// The tint's own alpha is replaced. Alpha is clamped and truncated, so 0.5 gives 127 and 1.0 gives
// 255.
uint32_t DrawingColor(uint32_t tint, double alpha) {
    const auto opacity = static_cast<uint32_t>(std::clamp(alpha, 0.0, 1.0) * 255.0);
    return opacity << 24 | (tint & 0x00FFFFFFu);
}

// Cuts part in place to the picture's bounds, its size rounded; false when nothing is left, e.g. a
// part starting at or past the picture's right edge.
bool Intersect(TGRectD& part, const TGPointD& size) {
    part.Left = std::max(part.Left, 0.0);
    part.Top = std::max(part.Top, 0.0);
    part.Right = std::min(part.Right, std::round(size.X));
    part.Bottom = std::min(part.Bottom, std::round(size.Y));
    return part.Left < part.Right && part.Top < part.Bottom;
}

// The grid of a level the player is not building: its outline's size, no cell built.
TConstrucionCells EmptyGridOf(const IGXMLNode* level) {
    // A missing level, a level without ConstructionField or an empty collection gives the default
    // grid.
    PGXMLCollection fields = level ? level->GetCollection("ConstructionField") : nullptr;
    if (!fields || fields->Count() == 0) {
        return {};
    }
    PGXMLNode field = fields->GetItem(0);
    return TConstrucionCells(field->GetIntDef("ICount", 0), field->GetIntDef("JCount", 0));
}

} // namespace

TConstruction::TConstruction(IConstructionHost& host, int level) : FHost(host), FLevel(level) {}

TConstruction::~TConstruction() = default;

// Level 3 gives "levels/BigBackMarvanes/03/MarvaneFinal".
std::string TConstruction::BuiltPictureName(int level) {
    return "levels/BigBackMarvanes/" + TwoDigits(level) + "/MarvaneFinal";
}

std::string TConstruction::UnbuiltPictureName(int level) {
    return "levels/BigBackMarvanes/" + TwoDigits(level) + "/MarvaneBuild";
}

// A cell size of 40 gives "ui/constructionscreen/Scaffolds40X40".
std::string TConstruction::ScaffoldsPictureName(int cellSize) {
    return Format("ui/constructionscreen/Scaffolds%dX%d", cellSize, cellSize);
}

std::string TConstruction::FinalPictureName() const {
    return BuiltPictureName(FLevel);
}

// Attributes missing from the level fall back to 0; a level without node keeps the geometry's
// defaults.
TConstruction::TGeometry TConstruction::GeometryOf(int level) const {
    TGeometry geometry;
    PGXMLNode node = FHost.LevelNode(level);
    if (!node) {
        return geometry;
    }
    PGXMLCollection fields = node->GetCollection("ConstructionField");
    if (fields && fields->Count() > 0) {
        geometry.CellSize = fields->GetItem(0)->GetIntDef("CellsSize", 0);
    }
    geometry.CurtainsDY = node->GetIntDef("CurtainsDY", 0);
    geometry.ScaffoldsDX = node->GetIntDef("ScaffoldsDX", 0);
    geometry.ScaffoldsDY = node->GetIntDef("ScaffoldsDY", 0);
    geometry.TrashDX = node->GetIntDef("TrashDX", 0);
    geometry.TrashDY = node->GetIntDef("TrashDY", 0);
    return geometry;
}

// The farthest right edge, in unscaled picture pixels from the monument's left, of the built
// picture, the scaffolds at ScaffoldsDX and the trash at ScaffoldsDX + TrashDX. Pictures without a
// size add nothing, and none at all give 0.
double TConstruction::RightReach(int level) const {
    const TGeometry geometry = GeometryOf(level);
    double reach = 0.0;
    if (const std::optional<TGPointD> size = FHost.PictureSize(BuiltPictureName(level))) {
        reach = size->X;
    }
    if (const std::optional<TGPointD> size = FHost.PictureSize(ScaffoldsPictureName(geometry.CellSize))) {
        reach = std::max(reach, geometry.ScaffoldsDX + size->X);
    }
    if (const std::optional<TGPointD> size = FHost.PictureSize(TrashPicture)) {
        reach = std::max(reach, geometry.ScaffoldsDX + geometry.TrashDX + size->X);
    }
    return reach;
}

// A running completion takes over the whole drawing. Otherwise a level below the player's shows
// finished on its empty grid, the player's level shows its progress cells, and a later level shows
// its empty grid unbuilt; FComplete, set once a sweep has ended, marks the drawing finished too.
// Scaffolding is drawn only when asked for and only for an unfinished monument.
void TConstruction::Draw(uint32_t tint, int x, int y, int level, const TPlayerData& progress, double scale,
                         double alpha, bool drawScaffolds) {
    FX = x;
    FY = y;
    FScale = scale;
    FLevel = level;
    FPlayerLevel = progress.Level;
    const uint32_t color = DrawingColor(tint, alpha);
    // Every level keeps its own outline and cell size: a past monument is not cut by the grid
    // of the one being built.
    const TGeometry geometry = GeometryOf(level);
    if (FCompleting) {
        DrawCompleting(geometry, color);
        return;
    }
    const bool finished = FComplete || level < progress.Level;
    if (level == progress.Level) {
        DrawCells(geometry, progress.ConstructionCells, finished, color);
    } else {
        PGXMLNode node = FHost.LevelNode(level);
        DrawCells(geometry, EmptyGridOf(node.get()), finished, color);
    }
    if (drawScaffolds && !finished) {
        DrawScaffolding(geometry, color);
    }
}

// A picture without a size draws nothing. E.g. a part starting at x = -10, clipped to 0, is drawn
// 10 × FScale further right, where those pixels would have been.
void TConstruction::DrawPart(const std::string& picture, const TGRectD& part, double x, double y,
                             uint32_t color) {
    const std::optional<TGPointD> size = FHost.PictureSize(picture);
    if (!size) {
        return;
    }
    TGRectD clipped = part;
    if (!Intersect(clipped, *size)) {
        return;
    }
    // A part cut at the picture's left or top edge keeps its place on screen.
    const double dx = (clipped.Left - part.Left) * FScale;
    const double dy = (clipped.Top - part.Top) * FScale;
    FHost.DrawPicture(picture, clipped, x + dx, y + dy, FScale, color);
}

// A cell size of 0 or less draws nothing. Each cell copies its own square from the built or the
// unbuilt picture, the grid starting CurtainsDY pixels below the picture's top. With a cell size
// of 40 and CurtainsDY 20, row 1, column 2 is the part (80, 60)-(120, 100), drawn at FX + 80 ×
// FScale, FY + 60 × FScale.
void TConstruction::DrawCells(const TGeometry& geometry, const TConstrucionCells& cells, bool finished,
                              uint32_t color) {
    const int s = geometry.CellSize;
    if (s <= 0) {
        return;
    }
    const std::string built = BuiltPictureName(FLevel);
    const std::string unbuilt = UnbuiltPictureName(FLevel);
    for (int r = 0; r < cells.RowCount(); ++r) {
        for (int c = 0; c < cells.ColumnCount(); ++c) {
            const uint8_t kind = cells.At(r, c).Kind;
            // The picture outside the outline shows built above a built cell, so what crowns a
            // finished column appears with it.
            const bool builtBelow = r + 1 < cells.RowCount() && cells.At(r + 1, c).Kind == ckBuilt;
            const bool showBuilt = finished || kind == ckBuilt || (kind == ckNone && builtBelow);
            const std::string& picture = showBuilt ? built : unbuilt;
            const TGRectD part{static_cast<double>(c * s), static_cast<double>(r * s + geometry.CurtainsDY),
                               static_cast<double>((c + 1) * s),
                               static_cast<double>((r + 1) * s + geometry.CurtainsDY)};
            const double left = FX + FScale * s * c;
            DrawPart(picture, part, left, FY + FScale * (geometry.CurtainsDY + s * r), color);
            if (r == 0 && geometry.CurtainsDY > 0) {
                // The band of the picture above the grid follows the top row.
                const TGRectD band{part.Left, 0.0, part.Right, static_cast<double>(geometry.CurtainsDY)};
                DrawPart(picture, band, left, FY, color);
            }
        }
    }
}

// The scaffolds stand at ScaffoldsDX, ScaffoldsDY from the monument's corner and the trash at
// TrashDX, TrashDY from the scaffolds, all scaled. Each is drawn whole, and only when its picture
// has a size.
void TConstruction::DrawScaffolding(const TGeometry& geometry, uint32_t color) {
    const double x = FX + FScale * geometry.ScaffoldsDX;
    const double y = FY + FScale * geometry.ScaffoldsDY;
    const std::string scaffolds = ScaffoldsPictureName(geometry.CellSize);
    if (const std::optional<TGPointD> size = FHost.PictureSize(scaffolds)) {
        FHost.DrawPicture(scaffolds, {0.0, 0.0, size->X, size->Y}, x, y, FScale, color);
    }
    if (const std::optional<TGPointD> size = FHost.PictureSize(TrashPicture)) {
        FHost.DrawPicture(TrashPicture, {0.0, 0.0, size->X, size->Y},
                          FX + FScale * (geometry.ScaffoldsDX + geometry.TrashDX),
                          FY + FScale * (geometry.ScaffoldsDY + geometry.TrashDY), FScale, color);
    }
}

// cut is the sweep line's distance below the picture's top in unscaled pixels, at least 0.
// FScaffoldCut only ever falls, so the scaffolds keep just the rows above the highest point the
// sweep has reached; DrawPart trims the width of 1e9 to the picture's. The emitter is updated
// after drawing, and the thinning check is skipped on the frame the sweep ends.
void TConstruction::DrawCompleting(const TGeometry& geometry, uint32_t color) {
    const double t = FEmitter->LifeFraction();
    const int cut = std::max(0, static_cast<int>((FEmitter->YAt(t) - FY) / FScale));
    FScaffoldCut = std::min(FScaffoldCut, cut);
    const std::string built = BuiltPictureName(FLevel);
    if (const std::optional<TGPointD> size = FHost.PictureSize(built)) {
        // Two bands split where the sweep stands, so the cut line never shows a seam of its own.
        const double split = std::clamp(static_cast<double>(cut), 0.0, std::round(size->Y));
        DrawPart(built, {0.0, 0.0, size->X, split}, FX, FY, color);
        DrawPart(built, {0.0, split, size->X, size->Y}, FX, FY + split * FScale, color);
    }
    const std::string scaffolds = ScaffoldsPictureName(geometry.CellSize);
    DrawPart(scaffolds, {0.0, 0.0, 1e9, static_cast<double>(FScaffoldCut)},
             FX + FScale * geometry.ScaffoldsDX, FY + FScale * geometry.ScaffoldsDY, color);
    FEmitter->Update();
    if (FEmitter->Motion().Channel().IsFinished()) {
        FEmitter.reset();
        FCompleting = false;
        FThinned = false;
        FComplete = true;
        return;
    }
    ThinForSlowFrames();
}

// Runs once per sweep, and only with a measured rate below ThinningFramesPerSecond; 0 or less
// counts as unmeasured. The particles alive are dropped and the rate becomes a flat ThinnedRate
// until emission stops, at the same times as in StartCompletion.
void TConstruction::ThinForSlowFrames() {
    const double fps = FHost.FramesPerSecond();
    if (FThinned || fps <= 0.0 || fps >= ThinningFramesPerSecond) {
        return;
    }
    FEmitter->ClearParticles();
    FEmitter->RateCurve.ClearKeys();
    FEmitter->RateCurve.AddKey(0.0, ThinnedRate);
    FEmitter->RateCurve.AddKey(LastEmission, ThinnedRate);
    FEmitter->RateCurve.AddKey(SweepTop, 0.0);
    FEmitter->RateCurve.AddKey(1.0, 0.0);
    FThinned = true;
}

// Uses the FX, FY, FScale and FLevel of the last Draw. A call while a completion runs is ignored;
// otherwise any earlier emitter is replaced.
void TConstruction::StartCompletion() {
    if (FCompleting) {
        return;
    }
    FHost.PlaySound(CompletionSound);
    FEmitter.reset();
    double w = 0.0;
    double h = 0.0;
    for (const std::string& name : {BuiltPictureName(FLevel), UnbuiltPictureName(FLevel)}) {
        if (const std::optional<TGPointD> size = FHost.PictureSize(name)) {
            w = std::max(w, size->X);
            h = std::max(h, size->Y);
        }
    }
    // The sweep covers the larger of the two pictures in each direction, scaled to the screen.
    w *= FScale;
    h *= FScale;
    FEmitter = std::make_unique<TDosatedEmitter>(FHost.ParticleEnv(), TAnimotionClass::Interface);
    TDosatedEmitter& e = *FEmitter;
    e.SetLife(CompletionSeconds);
    const double r1 = Thousandths(75.0, 100.0);
    const double r2 = Thousandths(75.0, 100.0);
    // Emission runs at a random 75..100 a second up to 0.624 and stops by SweepTop. The line holds
    // at the bottom for the first tenth, rises to the top by SweepTop and waits there to the end.
    e.RateCurve.AddKey(0.0, r1);
    e.RateCurve.AddKey(LastEmission, r2);
    e.RateCurve.AddKey(SweepTop, 0.0);
    e.RateCurve.AddKey(1.0, 0.0);
    e.AddXKey(0.0, FX);
    e.AddXKey(SweepTop, FX + 0.2 * w);
    e.AddXKey(1.0, FX + 0.2 * w);
    e.AddYKey(0.0, FY + h);
    e.AddYKey(0.1, FY + h);
    e.AddYKey(SweepTop, FY);
    e.AddYKey(1.0, FY);
    // The line narrows from w to 0.6 w while its left end moves 0.2 w to the right, so it loses
    // 0.2 w on each side about the same centre.
    e.AddScaleXKey(0.0, w);
    e.AddScaleXKey(SweepTop, 0.6 * w);
    e.AddScaleXKey(1.0, 0.6 * w);
    // A particle whose picture is not loaded is left out rather than failing the sweep.
    if (FHost.PictureSize(SparkleSequence)) {
        AddParticleKind(e, SparkleSequence, SparkleFps, std::make_unique<TConstructionSparkleModifier>());
    }
    if (FHost.PictureSize(BrickSequence)) {
        AddParticleKind(e, BrickSequence, BrickFps, std::make_unique<TConstructionBrickModifier>());
    }
    // FScaffoldCut restarts uncut, and DrawCompleting lowers it from the first frame.
    FCompleting = true;
    FScaffoldCut = UncutScaffold;
}

// Unlike FCompleting, this turns false as soon as the emitter's motion finishes, before the next
// Draw clears the flags.
bool TConstruction::IsCompleting() const {
    return FEmitter && !FEmitter->Motion().Channel().IsFinished();
}

// The flag is set first, so a level without node or without SmallWorker elements is looked at only
// once. The player's level is used when it is above 0, else the level last drawn.
void TConstruction::CreateSmallWorkers() {
    FSmallWorkersCreated = true;
    PGXMLNode level = FHost.LevelNode(FPlayerLevel > 0 ? FPlayerLevel : FLevel);
    PGXMLCollection workers = level ? level->GetCollection("SmallWorker") : nullptr;
    if (!workers) {
        return;
    }
    const TParticleEnv env = FHost.ParticleEnv();
    for (size_t i = 0; i < workers->Count(); ++i) {
        PGXMLNode node = workers->GetItem(i);
        TSmallWorker worker;
        worker.X = node->GetFloatDef("X", 0.0);
        worker.Y = node->GetFloatDef("Y", 0.0) + 5.0;
        worker.Animotion = std::make_unique<TGAnimotion>(env.ResManager, env.InterfaceClock);
        TGActiveChannel& look = worker.Animotion->GetChannel(0);
        look.Pivot = pvCenter;
        // The flip, look, frame rate and pause are drawn for every worker, whether its sequence
        // exists or not.
        if (Random(2) == 0) {
            look.ScaleX = -1.0;
        }
        // 1 + Random(6) gives small01..small06.
        const std::string sequence =
            "SmallCharacters/small" + TwoDigits(1 + static_cast<int>(Random(SmallWorkerLooks)));
        const double fps = RandomRange(10.0, 15.0);
        const double pause = RandomFloat();
        if (env.ResManager && env.ResManager->HasSeq(sequence)) {
            look.SeqId = sequence;
            // The work clip starts the loop and the still pause ends it, so the two repeat in
            // turn. A worker whose sequence is missing gets no clips.
            TGClipSeg& work = look.AddClipSeg();
            work.SeqId = sequence;
            work.Pivot = pvCenter;
            work.SetFPS(fps);
            work.SetLoopStart(true);
            // A still pause between two rounds of work.
            TGClipSeg& rest = look.AddClipSeg();
            rest.SeqId = sequence;
            rest.Pivot = pvCenter;
            rest.Length = pause;
            rest.SetLoopEnd(true);
        }
        FSmallWorkers.push_back(std::move(worker));
    }
}

// Positions are offset by (x, y) on every call, and only workers strictly inside the rectangle are
// rendered.
void TConstruction::DrawSmallWorkers(int x, int y, TGPointD topLeft, TGPointD bottomRight) {
    if (!FSmallWorkersCreated) {
        CreateSmallWorkers();
    }
    for (TSmallWorker& worker : FSmallWorkers) {
        const double wx = worker.X + x;
        const double wy = worker.Y + y;
        if (wx > topLeft.X && wx < bottomRight.X && wy > topLeft.Y && wy < bottomRight.Y) {
            worker.Animotion->GetRoot().X = wx;
            worker.Animotion->GetRoot().Y = wy;
            worker.Animotion->Render(true);
        }
    }
}

} // namespace qm
