/*
 * Builds and runs the board's special elements. A factory turns kind numbers 1..15 into special
 * classes, and helpers map each kind to its resource folder and list every sequence name the
 * specials use. Specials and marbles with an effect act inside Kill: the first call fires the
 * effect (frozen row state, cross fireballs, delayed strikes on random marbles, diagonal rays),
 * and the death happens then or on a later call. The diagonal strike takes two kills. The first
 * locks the element and registers a field listener that steps a TDiagonalStrike each frame; when
 * its flow ends, the rays strike and the listener kills the element again, which unlocks it,
 * pushes a pack state and detaches the listener. The wild chameleon draws a layered animation that
 * follows the element's position.
 */
#include "USpecials.h"

#include "UBonusKinds.h"
#include "UField.h"
#include "UFieldEffect.h"
#include "UFireBall.h"
#include "UFrozenRowState.h"
#include "UGError.h"
#include "UGRandom.h"
#include "UGSprite.h"
#include "UGStrings.h"
#include "UGTimer.h"
#include "UGameEnvironment.h"
#include "UParticleEffects.h"
#include "UPlayHost.h"

#include <cmath>

namespace qm {

namespace {

constexpr double Pi = 3.14159265358979323846;
// Far enough to cross any board.
constexpr int FullRange = 100;
// Phantom marbles strike only their neighbourhood.
constexpr int MarbleRange = 2;
// Source id that marbles with an effect pass to Hit, the frozen row and the fireballs, in place of
// a special kind.
constexpr int MarbleSource = 15;
// Flight time of the diagonal sprites and trails, and also the delay before the rays strike.
constexpr double DiagonalSeconds = 0.5;
// Sparks are emitted one per twentieth of a second, so the eleventh one fires half a second after
// the first.
constexpr int DiagonalSparks = 11;

// Folder ids of kinds 1..15.
constexpr int KindIds[16] = {0, 1, 2, 3, 13, 7, 4, 8, 15, 14, 9, 12, 11, 5, 10, 6};

// The four directions of the fireballs: left, right, up, down.
constexpr int CrossDirections[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
// The diagonals in the order they are traced: up-left, up-right, down-right, down-left.
constexpr int DiagonalDirections[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};

// A hole or box ends a diagonal ray, and the blocking cell itself is not part of the ray.
bool Blocks(const TCell& cell) {
    return cell.IsHole() || cell.HoldsBox();
}

// The common strike: the cell loses a layer, and an idle, living, unlocked element dies.
void StrikeCell(TCell& cell, int source) {
    // The cell's layer is hit even when its element is spared below.
    cell.Hit(source, false);
    TSimpleElement* element = cell.Element.get();
    // StrikeCell passes over locked elements, such as specials that are running their own effect.
    if (element && element->IsIdle() && !element->IsLocked() && !element->IsDying()) {
        element->Kill(0);
    }
}

void AddParticles(TField& field, std::unique_ptr<TParticleEffect> effect) {
    field.AddEffect(std::make_unique<TParticleFieldEffect>(std::move(effect)));
}

void PushFrozenRow(IPlayHost& host, TField& field, int source, int range, const TCell& cell) {
    // Without a state queue no row is frozen, and the caller carries on as if one had been.
    if (TGameStateQueue* queue = host.StateQueue()) {
        queue->Push<TFrozenRowState>(field, source, range, cell.Col, cell.Row);
    }
}

void LaunchCrossFire(TField& field, TCell& from, int source, int range) {
    for (const auto& direction : CrossDirections) {
        field.AddFireBall(
            std::make_unique<TCrossFireBall>(field, source, range, direction[0], direction[1], from));
    }
}

} // namespace

// Only kinds 1..15 are valid, and anything else throws EGError, so entry 0 of KindIds is never
// read.
int SpecialIdOfKind(int kind) {
    if (kind < 1 || kind > 15) {
        throw EGError("GetIdOfKind");
    }
    return KindIds[kind];
}

// Gives "specials/" followed by the id looked up for the kind; invalid kinds throw through
// SpecialIdOfKind.
std::string SpecialFolder(int kind) {
    return "specials/" + std::to_string(SpecialIdOfKind(kind));
}

namespace {

std::string ExtraBonusSeq(int kind, const char* look) {
    // Only extra bonus kinds pass. The look suffix is then appended to "bonuses/<id>".
    if (!IsExtraBonusKind(kind)) {
        throw EGError("ExtraBonusSeq", Format("kind %d is not an extra bonus", kind));
    }
    return "bonuses/" + std::to_string(SpecialIdOfKind(kind)) + look;
}

} // namespace

std::string ExtraBonusMainSeq(int kind) {
    return ExtraBonusSeq(kind, "/Bonus");
}

std::string ExtraBonusSelectSeq(int kind) {
    return ExtraBonusSeq(kind, "/BonusSel");
}

// Gives four looks for each of the 15 kinds (60 names), then for each index 1..4 a fireball sprite
// and two numbered sequences (12), three kind-15 acts and six single names, which makes 81 in all.
std::vector<std::string> SpecialSequenceNames() {
    std::vector<std::string> names;
    for (int kind = 1; kind <= 15; ++kind) {
        for (const char* look : {"/Special", "/SpecialSel", "/SpecialGray", "/SpecialFill"}) {
            names.push_back(SpecialFolder(kind) + look);
        }
    }
    for (int i = 1; i <= 4; ++i) {
        // The index runs from 1, so i - 1 picks the direction: left, right, up and down give the
        // four fireball sprite names.
        names.push_back(SpecialFolder(2) + "/" +
                        TCrossFireBall::SpriteNameFor(CrossDirections[i - 1][0], CrossDirections[i - 1][1]));
        names.push_back(SpecialFolder(4) + "/SpecialAct" + std::to_string(i));
        names.push_back(SpecialFolder(9) + "/SpecialAdd" + std::to_string(i));
    }
    for (int i = 1; i <= 3; ++i) {
        names.push_back(SpecialFolder(15) + "/SpecialAct" + std::to_string(i));
    }
    names.push_back(SpecialFolder(1) + "/SpecialAct1");
    names.push_back(SpecialFolder(1) + "/SpecialAct2");
    names.push_back(SpecialFolder(4) + "/SpecialAct0");
    names.push_back(SpecialFolder(4) + "/Special1stFrame");
    names.push_back(SpecialFolder(8) + "/SpecialTurn");
    names.push_back(SpecialFolder(8) + "/Special15Add");
    return names;
}

TCell* CellUnder(IPlayHost& host, int x, int y) {
    TField* field = host.CurrentField();
    // Null when there is no current field; otherwise whatever CellAt returns for the point.
    return field ? field->CellAt(x, y) : nullptr;
}

std::unique_ptr<TSpecial> MakeSpecialOfKind(IPlayHost& host, int kind, int x, int y) {
    // Each kind listed here maps to its class. Any kind without a case throws.
    switch (kind) {
    case 1:
        return NewElement<TSpecialLineFreeze>(host, x, y);
    case 2:
        return NewElement<TSpecialCrossFire>(host, x, y);
    case 3:
        return NewElement<TSpecialRandom>(host, x, y);
    case 4:
        return NewElement<TSpecialDiagonal>(host, x, y);
    case 5:
        return NewElement<TSpecialAddScores>(host, x, y);
    case 6:
        return NewElement<TSpecialTimeLineFreeze>(host, x, y);
    case 7:
        return NewElement<TSpecialSingleCellBomb>(host, x, y);
    case 8:
        return NewElement<TSpecialCornerStoneTeleport>(host, x, y);
    case 10:
        return NewElement<TSpecialBomb>(host, x, y);
    case 11:
        return NewElement<TSpecialCornerStoneDown>(host, x, y);
    case 12:
        return NewElement<TSpecialColorChange>(host, x, y);
    case 13:
        return NewElement<TSpecialX2BuildingMaterials>(host, x, y);
    case 14:
        return NewElement<TSpecialColorBomb>(host, x, y);
    case 15:
        return NewElement<TSpecialPhantomBonuses>(host, x, y);
    default:
        throw EGError("TGameManager.SpecialKindClass");
    }
}

// ---- drawing helpers ----

void DrawAnimotion(IPlayHost& host, IGAnimotion& animotion) {
    // With a resource manager the animotion is rendered. Without one only its timer advances, so
    // timed segments still run to their end with nothing drawn.
    if (host.ResManager()) {
        animotion.Render(true);
    } else {
        animotion.UpdateByTimer();
    }
}

PGAnimotion FlyingSprite(IPlayHost& host, const std::string& sequence, TGIntPoint from, TGIntPoint to,
                         double seconds) {
    // Channel 0 flies from `from` to `to` over `seconds`. If the sequence is missing or empty it
    // carries no image, but the motion still runs.
    auto animotion = std::make_shared<TGAnimotion>(host.ResManager(), &host.GameClock());
    TGActiveChannel& sprite = animotion->GetChannel(0);
    sprite.Pivot = pvCenter;
    sprite.Blending = 2; // Add
    sprite.X = from.X;
    sprite.Y = from.Y;
    // A sequence of exactly one frame is shown directly on the flying channel.
    if (TGSequence* seq = host.FindSeq(sequence); seq && seq->Count() == 1) {
        sprite.SeqId = sequence;
    } else if (seq && seq->Count() > 1) {
        // The frames loop on a channel of their own that rides on the flying one: on the flying
        // channel's time line the endless loop would keep the flight from ever starting.
        TGActiveChannel& frames = animotion->GetChannel(1);
        frames.Parent = &sprite;
        frames.Pivot = pvCenter;
        frames.Blending = sprite.Blending;
        frames.SeqId = sequence;
        AddLoopingClip(frames, sequence, seq->Count(), 20.0);
    }
    TGMotionSeg& flight = sprite.AddMotionSeg();
    flight.Length = seconds;
    // Both coordinates reach the target at the segment's last key.
    flight.X.AddKey(1, to.X);
    flight.Y.AddKey(1, to.Y);
    // It fades as it arrives and stays out of sight.
    flight.Alpha.AddKey(0.85, 1);
    flight.Alpha.AddKey(1, 0);
    return animotion;
}

void AddSnowTrail(TField& field, TGIntPoint from, TGIntPoint to, double seconds, double rate) {
    const TParticleEnv env = field.Host().ParticleEnv();
    // No trail is made without a resource manager or with a duration of zero or less.
    if (!env.ResManager || seconds <= 0) {
        return;
    }
    auto snow = std::make_unique<TSnowFx>(env, seconds, rate);
    snow->AddXKey(0, from.X);
    snow->AddXKey(1, to.X);
    snow->AddYKey(0, from.Y);
    snow->AddYKey(1, to.Y);
    AddParticles(field, std::move(snow));
}

// ---- TSpecialLineFreeze ----

void TSpecialLineFreeze::Kill(int deathFlag) {
    // A special that is already dying ignores further kills.
    if (Dying) {
        return;
    }
    TField* field = FHost.CurrentField();
    TCell* cell = CellOf();
    // Fired limits the frozen row, bonus use and sound to one firing. Without a field or cell the
    // special just dies with no effect.
    if (!Fired && field && cell) {
        Fired = true;
        field->ShowPoints(5, cell->Row, cell->Col);
        PushFrozenRow(FHost, *field, Kind(), FullRange, *cell);
        FHost.ConsumeSuperBonusSpecial();
        FHost.PlayBlastSound(Kind());
    }
    TSimpleElement::Kill(deathFlag);
}

void TSpecialLineFreeze::AffectCell(int row, int col) {
    // Applies the common strike to one cell and ignores coordinates outside the field.
    if (TField* field = FHost.CurrentField(); field && field->InField(row, col)) {
        StrikeCell(field->Cell(row, col), Kind());
    }
}

std::unique_ptr<TElement> TSpecialLineFreeze::Clone() const {
    // Builds a fresh, unfired special at the same position. Fired is not copied.
    return NewElement<TSpecialLineFreeze>(FHost, X, Y);
}

// ---- TSpecialCrossFire ----

void TSpecialCrossFire::Kill(int deathFlag) {
    if (Dying) {
        return;
    }
    // Here the base death comes first and the effect follows it. Without a field or cell only the
    // death happens.
    TSimpleElement::Kill(deathFlag);
    TField* field = FHost.CurrentField();
    TCell* cell = CellOf();
    if (!field || !cell) {
        return;
    }
    field->ShowPoints(6, cell->Row, cell->Col);
    // StrikeCell and the diagonal strike pass over locked elements.
    Lock();
    cell->Hit(Kind(), false);
    LaunchCrossFire(*field, *cell, Kind(), FullRange);
    FHost.ConsumeSuperBonusSpecial();
    FHost.PlayBlastSound(Kind());
}

std::unique_ptr<TElement> TSpecialCrossFire::Clone() const {
    return NewElement<TSpecialCrossFire>(FHost, X, Y);
}

// ---- TSpecialRandom ----

// Targets never struck (the board was cleared first) are given back to play.
TSpecialRandom::~TSpecialRandom() {
    // A marble is unlocked only while its cell still holds that same element, so an element that
    // has since been replaced is left alone.
    for (const TTarget& target : Targets) {
        if (target.Pending && target.Cell->Element.get() == target.Element) {
            target.Element->Unlock();
        }
    }
}

bool TSpecialRandom::TakeTarget(TField& field, TCell& cell) {
    auto* marble = dynamic_cast<TMarble*>(cell.Element.get());
    // Holes, cells without a marble, and marbles that are busy, locked or dying are refused, and
    // so is a cell that is already a target.
    if (cell.IsHole() || !marble || !marble->IsIdle() || marble->IsLocked() || marble->IsDying()) {
        return false;
    }
    for (const TTarget& target : Targets) {
        if (target.Cell == &cell) {
            return false;
        }
    }
    const double distance = std::hypot(marble->X - X, marble->Y - Y);
    // The delay grows with distance, for example 250 px gives 250 / 500 * 1.8 = 0.9 s.
    const double delay = distance / 500.0 * 1.8;
    // The lock keeps StrikeCell and the diagonal strike off the marble until its own strike lands.
    marble->Lock();
    Targets.push_back({&cell, marble, delay, true});
    const TParticleEnv env = FHost.ParticleEnv();
    // Only the star particles depend on the resource manager; the target counts either way.
    if (env.ResManager) {
        AddParticles(field, std::make_unique<TSpecial3Fx>(env, X, Y, marble->X, marble->Y, delay));
    }
    return true;
}

// The marble under the first box first, so that the box comes down; then cells at random, never
// from the bottom row or the right column.
void TSpecialRandom::ChooseTargets(TField& field, TCell& /*own*/) {
    // A negative setting counts as zero, and with zero targets Kill lets the special die plainly.
    const size_t wanted = static_cast<size_t>(std::max(0, FHost.Env().SuperBonusEraseElements));
    // The marble under a box counts toward the wanted number.
    if (TCell* below = field.FindMarbleBelowBox(); below && wanted > 0) {
        TakeTarget(field, *below);
    }
    const int rows = field.LastRow - field.FirstRow;
    const int cols = field.LastCol - field.FirstCol;
    // With a span of zero or less in either direction no random draws are made.
    if (rows <= 0 || cols <= 0) {
        return;
    }
    // The draws are capped at 1000, so a board with few eligible marbles yields fewer targets than
    // wanted instead of looping without end.
    for (int draw = 0; draw < 1000 && Targets.size() < wanted; ++draw) {
        const int row = field.FirstRow + static_cast<int>(Random(static_cast<uint32_t>(rows)));
        const int col = field.FirstCol + static_cast<int>(Random(static_cast<uint32_t>(cols)));
        TakeTarget(field, field.Cell(row, col));
    }
}

void TSpecialRandom::Kill(int deathFlag) {
    // Once fired, further kills are ignored: the special stays alive until Draw sees every target
    // struck.
    if (Dying || FFired) {
        return;
    }
    TField* field = FHost.CurrentField();
    TCell* cell = CellOf();
    if (!field || !cell) {
        TSimpleElement::Kill(deathFlag);
        return;
    }
    FFired = true;
    Lock();
    ChooseTargets(*field, *cell);
    // When no target was found the special dies plainly, with no score, points or sound.
    if (Targets.empty()) {
        TSimpleElement::Kill(deathFlag);
        return;
    }
    FHost.AddBonusScores(1);
    field->ShowPoints(7, cell->Row, cell->Col);
    // It fades out but stays on the board, alive, until the last star has arrived.
    PlayDeath(0);
    FHost.PlayBlastSound(Kind());
    cell->Hit(Kind(), false);
}

void TSpecialRandom::StrikeDueTargets() {
    // Each frame takes the clock step off every pending delay. For example, 0.9 s at a step of
    // 1/60 s strikes on the 54th frame.
    const double dt = FHost.GameClock().Step;
    for (TTarget& target : Targets) {
        if (!target.Pending) {
            continue;
        }
        target.Delay -= dt;
        if (target.Delay > 0) {
            continue;
        }
        // A target is struck once. If its cell is empty by then, nothing is killed or hit.
        target.Pending = false;
        if (target.Cell->Element) {
            target.Cell->Element->Kill(0);
            target.Cell->Hit(Kind(), false);
        }
    }
}

// The strikes advance only from Draw. When none is pending, Done and Dying are set directly rather
// than through Kill, and a pack state is pushed.
void TSpecialRandom::Draw() {
    TSpecialExt::Draw();
    if (!FFired || Done || Dying) {
        return;
    }
    StrikeDueTargets();
    for (const TTarget& target : Targets) {
        if (target.Pending) {
            return;
        }
    }
    Done = true;
    Dying = true;
    FHost.PushPackState();
}

std::unique_ptr<TElement> TSpecialRandom::Clone() const {
    return NewElement<TSpecialRandom>(FHost, X, Y);
}

// ---- the diagonal strike ----

std::vector<std::vector<TCell*>> DiagonalRays(TField& field, const TCell& from, int range) {
    // There are always four rays, in DiagonalDirections order, and each may be empty. For example,
    // range 2 from row 5, column 5 gives up-left cells (4,4) and (3,3) if nothing blocks them.
    std::vector<std::vector<TCell*>> rays;
    for (const auto& direction : DiagonalDirections) {
        std::vector<TCell*>& ray = rays.emplace_back();
        int row = from.Row + direction[0];
        int col = from.Col + direction[1];
        while (static_cast<int>(ray.size()) < range && field.InField(row, col) &&
               !Blocks(field.Cell(row, col))) {
            ray.push_back(&field.Cell(row, col));
            row += direction[0];
            col += direction[1];
        }
    }
    return rays;
}

TDiagonalStrike::TDiagonalStrike(TField& field, TCell& from, int source, int range)
    : FField(field), FSource(source), FRays(DiagonalRays(field, from, range)) {
    // The effects start as soon as the strike is built, from the rays computed in the initialiser.
    StartEffects(from);
}

TDiagonalStrike::~TDiagonalStrike() = default;

void TDiagonalStrike::StartEffects(TCell& from) {
    IPlayHost& host = FField.Host();
    const TGIntPoint centre = FField.CellCentre(from);
    const TParticleEnv env = host.ParticleEnv();
    // The spark actions capture this, so the strike must outlive FFlow, which it owns.
    PFlow sparks = FFlow.NewSeqFlow();
    for (int i = 0; i < DiagonalSparks; ++i) {
        sparks->AddAction([this, env, centre] {
            if (!env.ResManager) {
                return;
            }
            const double angle = RandomFloat() * 2 * Pi;
            AddParticles(FField, std::make_unique<TDiagonalFx>(
                                     env, centre.X, centre.Y, centre.X + 50 * std::cos(angle),
                                     centre.Y + 50 * std::sin(angle), 60, 0.4, 0.3));
        });
        sparks->AddDelay(host.GameClock(), 1.0 / 20);
    }
    const std::string folder = SpecialFolder(4);
    // Only non-empty rays get a trail, a sprite and particles. The sprite name uses the ray index,
    // so SpecialAct1..4 follow the diagonal order, while FSprites holds only the sprites actually
    // made.
    for (size_t i = 0; i < FRays.size(); ++i) {
        if (FRays[i].empty()) {
            continue;
        }
        const TGIntPoint end = FField.CellCentre(*FRays[i].back());
        AddSnowTrail(FField, centre, end, DiagonalSeconds, 100);
        FSprites.push_back(
            FlyingSprite(host, folder + "/SpecialAct" + std::to_string(i + 1), centre, end, DiagonalSeconds));
        if (env.ResManager) {
            AddParticles(FField, std::make_unique<TDiagonalFx>(env, centre.X, centre.Y, end.X, end.Y, 120,
                                                               0.1, DiagonalSeconds));
        }
    }
    // The main flow finishes after DiagonalSeconds, and Step strikes when it does.
    FFlow.AddDelay(host.GameClock(), DiagonalSeconds);
}

// Unlike StrikeCell, no idle check is made. Locked or dying elements are skipped, and their cells
// are not hit either.
void TDiagonalStrike::Strike() {
    for (const std::vector<TCell*>& ray : FRays) {
        for (TCell* cell : ray) {
            const TSimpleElement* element = cell->Element.get();
            if (element && (element->IsLocked() || element->IsDying())) {
                continue;
            }
            cell->Hit(FSource, false);
            // The element is read again after Hit, and it is killed only if one is still there.
            if (cell->Element) {
                cell->Element->Kill(0);
            }
        }
    }
}

// Returns true exactly once, on the step the flow ends. Sprites are drawn on every step until then
// and never afterwards.
bool TDiagonalStrike::Step() {
    if (FStruck) {
        return false;
    }
    const bool done = FFlow.Step();
    for (const PGAnimotion& sprite : FSprites) {
        DrawAnimotion(FField.Host(), *sprite);
    }
    if (!done) {
        return false;
    }
    FStruck = true;
    Strike();
    return true;
}

namespace {

// The first kill of a diagonal, special or marble: it holds still while its rays run and kills
// itself again when they have struck.
void StartDiagonal(TSimpleElement& self, TField& field, TCell& cell, int source, int range,
                   std::unique_ptr<TDiagonalStrike>& strike, TField*& listening) {
    // The listener holds self and a raw pointer into the strike owned through `strike`, so the
    // listener must be removed before that strike goes away, as EndDiagonal and the destructors
    // do.
    self.Lock();
    strike = std::make_unique<TDiagonalStrike>(field, cell, source, range);
    TDiagonalStrike* running = strike.get();
    field.AddListener({&self,
                       [&self, running] {
                           if (running->Step()) {
                               self.Kill(0);
                           }
                       },
                       nullptr});
    // Recording the field lets EndDiagonal and the destructors detach the listener later.
    listening = &field;
}

// The second kill: the board may fall again.
void EndDiagonal(TSimpleElement& self, int source, TField*& listening) {
    // The element is unlocked even when no strike was started, in which case nothing else happens
    // here.
    self.Unlock();
    if (!listening) {
        return;
    }
    IPlayHost& host = listening->Host();
    host.PushPackState();
    // Only a cell that still holds the element is hit.
    if (TCell* cell = CellHolding(*listening, self)) {
        cell->Hit(source, false);
    }
    listening->RemoveListener(&self);
    listening = nullptr;
}

} // namespace

// ---- TSpecialDiagonal ----

TSpecialDiagonal::~TSpecialDiagonal() {
    // Detaching here covers an element that is destroyed while its rays still run. The destructor
    // body runs before FStrike is destroyed.
    if (FListening) {
        FListening->RemoveListener(this);
    }
}

void TSpecialDiagonal::Kill(int deathFlag) {
    if (Dying) {
        return;
    }
    // The first kill with a field and cell starts the rays and returns without dying. If either is
    // missing, the special dies with no effect and stays unfired.
    if (!Fired) {
        TField* field = FHost.CurrentField();
        TCell* cell = CellOf();
        if (field && cell) {
            Fired = true;
            StartDiagonal(*this, *field, *cell, Kind(), FullRange, FStrike, FListening);
            // RayCells gathers every cell of the four rays into one list.
            for (const std::vector<TCell*>& ray : FStrike->Rays()) {
                RayCells.insert(RayCells.end(), ray.begin(), ray.end());
            }
            FHost.PlayBlastSound(Kind());
            return;
        }
    } else {
        // The second kill, made by the listener after the strike, ends the rays and lets the base
        // death run.
        EndDiagonal(*this, Kind(), FListening);
        FHost.ConsumeSuperBonusSpecial();
    }
    TSimpleElement::Kill(deathFlag);
}

void TSpecialDiagonal::AffectCell(int row, int col) {
    if (TField* field = FHost.CurrentField(); field && field->InField(row, col)) {
        StrikeCell(field->Cell(row, col), Kind());
    }
}

std::string TSpecialDiagonal::GetSpriteName() const {
    // Once fired, the special shows its act frame instead of its usual look.
    return Fired ? SpecialFolder(Kind()) + "/SpecialAct0" : TSpecialExt::GetSpriteName();
}

std::unique_ptr<TElement> TSpecialDiagonal::Clone() const {
    return NewElement<TSpecialDiagonal>(FHost, X, Y);
}

// ---- the marbles with an effect ----

void TMarbleWithLineEffect::StartOverlay(int type) {
    // Overlay is created before the sequence lookup, so even a missing sequence leaves it set and
    // later calls return early.
    if (Overlay || Fired) {
        return;
    }
    Overlay = std::make_shared<TGAnimotion>(FHost.ResManager(), &FHost.GameClock());
    const std::string name = SpecialFolder(15) + "/SpecialAct" + std::to_string(type);
    TGSequence* seq = FHost.FindSeq(name);
    // A missing or empty sequence leaves an empty overlay that draws nothing.
    if (!seq || seq->Count() == 0) {
        return;
    }
    TGActiveChannel& look = Overlay->GetChannel(0);
    look.SeqId = name;
    look.Pivot = pvCenter;
    AddLoopingClip(look, name, seq->Count(), 20.0);
}

// Returns true only on the first call, and drops the overlay so the marble looks plain once its
// effect has fired.
bool TMarbleWithLineEffect::Fire() {
    if (Fired) {
        return false;
    }
    Fired = true;
    Overlay.reset();
    return true;
}

void TMarbleWithLineEffect::Draw() {
    TMarble::Draw();
    if (!Overlay || !Visible) {
        return;
    }
    TGActiveChannel& look = Overlay->GetChannel(0);
    // The overlay is moved to the marble on every draw.
    look.X = X;
    look.Y = Y;
    DrawAnimotion(FHost, *Overlay);
}

void TMarbleWithLineFreeze::Kill(int deathFlag) {
    if (Dying) {
        return;
    }
    TField* field = FHost.CurrentField();
    TCell* cell = field ? CellHolding(*field, *this) : nullptr;
    // The frozen row reaches only MarbleRange cells. The marble dies whether or not it fired.
    if (cell && Fire()) {
        PushFrozenRow(FHost, *field, MarbleSource, MarbleRange, *cell);
        FHost.PlayBlastSound(1);
    }
    TMarble::Kill(deathFlag);
}

void TMarbleWithCrossFire::Kill(int deathFlag) {
    if (Dying) {
        return;
    }
    TField* field = FHost.CurrentField();
    // The cell is found before the base death, while the marble can still be located on it.
    TCell* cell = field ? CellHolding(*field, *this) : nullptr;
    TMarble::Kill(deathFlag);
    if (!cell || !Fire()) {
        return;
    }
    field->ShowPoints(6, cell->Row, cell->Col);
    cell->Hit(MarbleSource, false);
    // These fireballs travel only MarbleRange cells, unlike the special's FullRange.
    LaunchCrossFire(*field, *cell, MarbleSource, MarbleRange);
    FHost.PlayBlastSound(2);
}

TMarbleWithDiagonal::TMarbleWithDiagonal(IPlayHost& host, int x, int y, char color)
    : TMarbleWithLineEffect(host, x, y, color) {}

TMarbleWithDiagonal::~TMarbleWithDiagonal() {
    if (FListening) {
        FListening->RemoveListener(this);
    }
}

void TMarbleWithDiagonal::Kill(int deathFlag) {
    if (Dying) {
        return;
    }
    // The same two kills as TSpecialDiagonal apply: Fire sets Fired, so the listener's later kill
    // takes the else branch.
    if (!Fired) {
        TField* field = FHost.CurrentField();
        TCell* cell = field ? CellHolding(*field, *this) : nullptr;
        if (cell) {
            Fire();
            StartDiagonal(*this, *field, *cell, MarbleSource, MarbleRange, FStrike, FListening);
            FHost.PlayBlastSound(4);
            return;
        }
    } else {
        EndDiagonal(*this, MarbleSource, FListening);
    }
    TMarble::Kill(deathFlag);
}

// ---- the wild chameleon ----

TChameleonAni::TChameleonAni(IPlayHost& host, int x, int y, int colorNumber)
    : FHost(host), FFolder(SpecialFolder(9)),
      FAnimotion(std::make_shared<TGAnimotion>(host.ResManager(), &host.GameClock())), FColor(colorNumber) {
    // Channel 10 carries position and scale, and layers 0..3 hang from it. Layer 1 is a still
    // frame picked by colour, and layers 2 and 3 loop at 5 and 25 fps.
    TGActiveChannel& at = FAnimotion->GetChannel(10);
    at.X = x;
    at.Y = y;
    AddLoop(0, FFolder + "/Special", 1, 1);
    AddLoop(1, FFolder + "/SpecialAdd1", 0, 1);
    AddLoop(2, FFolder + "/SpecialAdd2", 5, 2);
    AddLoop(3, FFolder + "/SpecialAdd3", 25, 2);
    SetColor(colorNumber);
}

// fps 0: a still frame, chosen by the caller.
void TChameleonAni::AddLoop(int channel, const std::string& seq, double fps, uint8_t blending) {
    // A missing or empty sequence leaves the layer without a SeqId.
    TGActiveChannel& layer = FAnimotion->GetChannel(channel);
    layer.Pivot = pvCenter;
    layer.Parent = &FAnimotion->GetChannel(10);
    layer.Blending = blending;
    TGSequence* sequence = FHost.FindSeq(seq);
    if (!sequence || sequence->Count() == 0) {
        return;
    }
    layer.SeqId = seq;
    // A still frame results when fps is zero or less or the sequence has a single frame.
    if (fps <= 0 || sequence->Count() < 2) {
        return;
    }
    TGClipSeg& clip = layer.AddClipSeg();
    clip.SeqId = seq;
    clip.Pivot = pvCenter;
    clip.EndFrame = sequence->Count() - 1;
    // The loop lasts frames / fps, for example 10 frames at 5 fps loop every 2 s.
    clip.Length = sequence->Count() / fps;
    clip.SetLoopStart(true);
    clip.SetLoopEnd(true);
}

void TChameleonAni::PlayOnce(int channel, const std::string& seq, double seconds) {
    TGActiveChannel& layer = FAnimotion->GetChannel(channel);
    // Clearing first restarts the flash when a colour change comes while an earlier one is still
    // playing.
    layer.ClearSegments();
    layer.Pivot = pvCenter;
    layer.Parent = &FAnimotion->GetChannel(10);
    layer.Blending = 2;
    TGSequence* sequence = FHost.FindSeq(seq);
    if (!sequence || sequence->Count() == 0) {
        return;
    }
    layer.SeqId = seq;
    layer.Visible = true;
    TGClipSeg& clip = layer.AddClipSeg();
    clip.SeqId = seq;
    clip.Pivot = pvCenter;
    clip.EndFrame = sequence->Count() - 1;
    clip.Length = seconds;
    // After one pass the 0.01 s fade takes alpha to 0, which hides the layer.
    TGMotionSeg& fade = layer.AddMotionSeg();
    fade.Length = 0.01;
    fade.Alpha.AddKey(1, 0);
}

void TChameleonAni::SetColor(int colorNumber) {
    // The change is judged against the stored colour before clamping. The constructor passes the
    // stored colour, so no flash plays at creation.
    const bool changed = colorNumber != FColor;
    FColor = std::clamp(colorNumber, 1, 8);
    TGActiveChannel& layer = FAnimotion->GetChannel(1);
    if (!layer.SeqId.empty()) {
        TGSequence* sequence = FHost.FindSeq(layer.SeqId);
        // The frame is colour − 1, limited to the last frame, for example colour 8 with 5 frames
        // gives frame 4.
        layer.Frame = sequence ? std::min(FColor - 1, sequence->Count() - 1) : 0;
    }
    // The flash is skipped while dying, since PlayDeath plays its own.
    if (changed && FMode != TMode::Dying) {
        PlayOnce(4, FFolder + "/SpecialAdd4", 0.4);
    }
}

void TChameleonAni::Select() {
    if (FMode == TMode::Dying) {
        return;
    }
    FMode = TMode::Selected;
    TGActiveChannel& at = FAnimotion->GetChannel(10);
    // Scaling the parent channel enlarges every layer together.
    at.ScaleX = 1.15;
    at.ScaleY = 1.15;
}

void TChameleonAni::Deselect() {
    if (FMode == TMode::Dying) {
        return;
    }
    FMode = TMode::Normal;
    TGActiveChannel& at = FAnimotion->GetChannel(10);
    at.ScaleX = 1.0;
    at.ScaleY = 1.0;
}

// The base flashes over with the colour-change layer and the fast shimmer while it shrinks away.
void TChameleonAni::PlayDeath() {
    FMode = TMode::Dying;
    FAnimotion->GetChannel(1).Visible = false;
    FAnimotion->GetChannel(2).Visible = false;
    PlayOnce(4, FFolder + "/SpecialAdd4", 0.4);
    TGActiveChannel& at = FAnimotion->GetChannel(10);
    // Clearing first drops earlier motion so the shrink starts from now and takes 0.4 s to reach
    // scale 0.
    at.ClearSegments();
    TGMotionSeg& shrink = at.AddMotionSeg();
    shrink.Length = 0.4;
    shrink.ScaleX.AddKey(1, 0);
    shrink.ScaleY.AddKey(1, 0);
}

void TChameleonAni::Draw(int x, int y) {
    TGActiveChannel& at = FAnimotion->GetChannel(10);
    // The position is set on every draw, so the layers follow the element.
    at.X = x;
    at.Y = y;
    DrawAnimotion(FHost, *FAnimotion);
}

void TMarbleWildChameleon::Init() {
    // Ani is created once. The other methods check it for null before use.
    if (!Ani) {
        Ani = std::make_shared<TChameleonAni>(FHost, X, Y, ColorNumber);
    }
}

// Without a sprite nothing else places the motion channel, which carries the position.
void TMarbleWildChameleon::Created() {
    TMarble::Created();
    Motion().X = X;
    Motion().Y = Y;
}

void TMarbleWildChameleon::SetChameleonColor(int colorNumber) {
    // The colour is stored even without Ani, so a later Init builds the animation with it.
    ColorNumber = colorNumber;
    if (Ani) {
        Ani->SetColor(colorNumber);
    }
}

void TMarbleWildChameleon::Select() {
    TMarble::Select();
    if (Ani) {
        Ani->Select();
    }
}

void TMarbleWildChameleon::Deselect() {
    TMarble::Deselect();
    if (Ani) {
        Ani->Deselect();
    }
}

// The animation is drawn where the element stands, so it follows every move with its timing.
void TMarbleWildChameleon::Draw() {
    TMarble::Draw();
    if (Ani && Visible) {
        Ani->Draw(X, Y);
    }
}

void TMarbleWildChameleon::Kill(int deathFlag) {
    if (Dying) {
        return;
    }
    // The base death runs first, then the animation's own shrink and flash.
    TMarble::Kill(deathFlag);
    if (Ani) {
        Ani->PlayDeath();
    }
    FHost.PlayBlastSound(9);
}

} // namespace qm
