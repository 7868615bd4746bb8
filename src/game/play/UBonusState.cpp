/*
 * Implements the shared machinery of the bonus states: helpers that build sprites and particles on
 * the board, the bonus button's press-and-release click, the animotion shown at the button, and
 * the flight a button bonus launches. A button bonus's press goes through PressUnlessFired to
 * ButtonDown, and its release goes through LaunchFromButton, which checks ButtonClicked, shows the
 * node's "FlyingAnimotion" and trails sparkles along FlightPath. Each frame, StepFlight then
 * watches FShown until the flight ends. Show always clears FShowsReady, so only
 * ShowReadyAnimation, or a state that sets the flag afterwards, marks the ready look. Host and
 * Board throw when no field is being played.
 */
#include "UBonusState.h"

#include "UBars.h"
#include "UCoreStates.h"
#include "UField.h"
#include "UFieldEffect.h"
#include "UGError.h"
#include "UGEventTrace.h"
#include "UGRandom.h"
#include "UGSprite.h"
#include "UGStrings.h"
#include "UGTimer.h"
#include "UGWidget.h"
#include "UParticleEffects.h"
#include "UPlayHost.h"
#include "USpecials.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace qm {

namespace bonus {

void AddParticles(TField& field, std::unique_ptr<TParticleEffect> effect) {
    field.AddEffect(std::make_unique<TParticleFieldEffect>(std::move(effect)));
}

TGIntPoint CellCorner(const TField& field, const TCell& cell) {
    return field.CellToScreen(cell.Row, cell.Col, false);
}

// The second cast rejects the chameleon even though it is a TMarble, so callers get null for it,
// for any non-marble and for null.
const TMarble* ColouredMarble(const TSimpleElement* element) {
    const auto* marble = dynamic_cast<const TMarble*>(element);
    if (!marble || dynamic_cast<const TMarbleWildChameleon*>(marble)) {
        return nullptr;
    }
    return marble;
}

PGAnimotion LoopingSprite(IPlayHost& host, const std::string& sequence, double seconds, int x, int y) {
    auto animotion = std::make_shared<TGAnimotion>(host.ResManager(), &host.GameClock());
    TGActiveChannel& channel = animotion->GetChannel(0);
    channel.Pivot = pvCenter;
    channel.X = x;
    channel.Y = y;
    // With the sequence missing or empty, the channel keeps no SeqId and no clip, so the returned
    // animotion shows nothing but is still non-null.
    if (TGSequence* seq = host.FindSeq(sequence); seq && seq->Count() > 0) {
        channel.SeqId = sequence;
        TGClipSeg& clip = channel.AddClipSeg();
        clip.SeqId = sequence;
        clip.Pivot = pvCenter;
        // The clip spans every frame, 0 to Count()-1, over `seconds`, and both loop flags make it
        // repeat.
        clip.EndFrame = seq->Count() - 1;
        clip.Length = seconds;
        clip.SetLoopStart(true);
        clip.SetLoopEnd(true);
    }
    return animotion;
}

PGAnimotion StillSprite(IPlayHost& host, const std::string& sequence, int frame, int x, int y,
                        uint8_t pivot) {
    auto animotion = std::make_shared<TGAnimotion>(host.ResManager(), &host.GameClock());
    TGActiveChannel& channel = animotion->GetChannel(0);
    channel.Pivot = pivot;
    channel.X = x;
    channel.Y = y;
    if (TGSequence* seq = host.FindSeq(sequence); seq && seq->Count() > 0) {
        channel.SeqId = sequence;
        // The frame is kept inside the sequence: with 8 frames, 12 gives 7 and -3 gives 0.
        channel.Frame = std::clamp(frame, 0, seq->Count() - 1);
    }
    return animotion;
}

bool FirstChannelDone(const PGAnimotion& flight) {
    // A missing flight or a missing channel 0 counts as done, so waiters never stall on a flight
    // that failed to load.
    return !flight || !flight->HasChannel(0) || flight->GetChannel(0).IsFinished();
}

bool FlightDone(const PGAnimotion& flight) {
    return !flight || flight->IsFinished();
}

} // namespace bonus

using namespace bonus;

TSimpleElement* TBonusTarget::Live() const {
    // Compares the cell's current element with the one recorded, so a target struck and replaced
    // elsewhere reads as null.
    return Cell && Element && Cell->Element.get() == Element ? Element : nullptr;
}

// ---- TBonusState ----

TBonusState::TBonusState(TGameStateQueue& queue, PGXMLNode node)
    : TGameState(queue), FNode(std::move(node)) {}

TBonusState::~TBonusState() = default;

bool TBonusState::Initialize() {
    TGameState::Initialize();
    if (IPlayManager* manager = GameManager()) {
        manager->ResetBonusBar();
    }
    ButtonX = TBonusBar::ButtonX;
    ButtonY = TBonusBar::ButtonY;
    ButtonHalfWidth = TBonusBar::ButtonHalfWidth;
    ButtonHalfHeight = TBonusBar::ButtonHalfHeight;
    // Runs after the button fields are set; BonusKind is virtual and is safe to call here because
    // construction is complete.
    TraceBonus("ready");
    return true;
}

void TBonusState::TraceBonus(const char* what) const {
    IPlayManager* manager = GameManager();
    if (TGEventTrace* trace = manager ? manager->EventTrace() : nullptr) {
        trace->Write(Format("bonus-%s %d", what, BonusKind()));
    }
}

void TBonusState::Draw() {
    if (Running && FShown) {
        DrawAnimotion(Host(), *FShown);
    }
}

IPlayHost& TBonusState::Host() const {
    return Board().Host();
}

TField& TBonusState::Board() const {
    TField* field = Field();
    if (!field) {
        throw EGError("TBonusState.Field", "no field is being played");
    }
    return *field;
}

bool TBonusState::IsOverButton(int x, int y) const {
    const TGameStateQueue& queue = Queue();
    // While a completion or failure state is queued, no point counts as over the button, so no
    // press or click can start.
    if (queue.HasKindOf<TSubLevelCompleteState>() || queue.HasKindOf<TSubLevelFailState>()) {
        return false;
    }
    // Bounds are inclusive: with ButtonX 100 and ButtonHalfWidth 30, any x from 70 to 130 passes.
    return std::abs(x - ButtonX) <= ButtonHalfWidth && std::abs(y - ButtonY) <= ButtonHalfHeight;
}

bool TBonusState::IsBlocked() const {
    const TGameStateQueue& queue = Queue();
    if (queue.HasKindOf<TShuffleState>() || queue.HasKindOf<TSubLevelCompleteState>() ||
        queue.HasKindOf<TSubLevelFailState>() || queue.HasKindOf<TOutOfMovesState>() ||
        queue.HasKindOf<TGameToConstructionScreenState>() || queue.HasKindOf<TSecretLevelState>()) {
        return true;
    }
    if (const IPlayManager* manager = GameManager()) {
        if (manager->IsQueued(TOtherState::FieldRotate) ||
            manager->IsQueued(TOtherState::ShowHideFieldLayer) ||
            manager->IsQueued(TOtherState::GameToPuzzleScreen)) {
            return true;
        }
    }
    // Also blocks once the sublevel is done, but only while a field exists.
    return Field() && IsSublevelDone(queue);
}

bool TBonusState::IsBadTarget(const TCell& cell) const {
    const TSimpleElement* element = cell.Element.get();
    if (cell.IsHole() || !element) {
        return true;
    }
    const bool kindTaken = dynamic_cast<const TMarble*>(element) || dynamic_cast<const TSpecial*>(element);
    // Only marbles and specials are accepted, and then only when idle, unlocked and not dying.
    return !kindTaken || !element->IsIdle() || element->IsLocked() || element->IsDying();
}

void TBonusState::DropSelection(bool visual) {
    if (auto* wait = Queue().FindExact<TWaitState>()) {
        wait->DropSelection(visual);
    }
}

double TBonusState::NodeFloat(const char* name, double fallback) const {
    return FNode ? FNode->GetFloatDef(name, fallback) : fallback;
}

int TBonusState::NodeInt(const char* name, int fallback) const {
    return FNode ? FNode->GetIntDef(name, fallback) : fallback;
}

PGAnimotion TBonusState::LoadAnimotion(const std::string& name) const {
    if (!FNode) {
        return nullptr;
    }
    const PGXMLCollection collection = FNode->GetCollection(name);
    if (!collection || collection->Count() == 0) {
        return nullptr;
    }
    IPlayHost& host = Host();
    auto animotion = std::make_shared<TGAnimotion>(host.ResManager(), &host.GameClock());
    animotion->Import(*collection->GetItem(0));
    return animotion;
}

void TBonusState::Show(PGAnimotion animotion, int x, int y) {
    // Any new show drops the ready flag; ShowReadyAnimation sets it again after this call.
    FShowsReady = false;
    FShown = std::move(animotion);
    if (FShown) {
        FShown->SetX(x);
        FShown->SetY(y);
    }
}

void TBonusState::ShowReadyAnimation() {
    Show(LoadAnimotion("BarAnimotion"), ButtonX, ButtonY);
    // The ready look counts only when the node supplied a "BarAnimotion".
    FShowsReady = FShown != nullptr;
}

void TBonusState::ButtonDown(const TGInputState& input) {
    if (IsOverButton(input.X, input.Y)) {
        Pressed = true;
    }
}

bool TBonusState::ButtonClicked(const TGInputState& input) {
    // A click needs an earlier press over the button and a release over it; Pressed is cleared in
    // every case, so a release elsewhere cancels the press.
    const bool clicked = Pressed && IsOverButton(input.X, input.Y);
    Pressed = false;
    return clicked;
}

void TBonusState::AdvanceEffectClock() {
    Host().GameClock().AddStep(FEffectTime);
}

void TBonusState::PushPack() {
    Host().PushPackState();
}

void TBonusState::PushMatch() {
    Queue().Push<TMatchState>(false, std::vector<TSpecial*>{});
}
// ---- TBonusState: what the button bonuses ask of it ----

bool TBonusState::LaunchFromButton(const TGInputState& input, bool& fired, int dx, int dy) {
    // `fired` is set before anything else, so once a launch happens every later release fails this
    // first test.
    if (fired || IsBlocked() || !ButtonClicked(input)) {
        return false;
    }
    fired = true;
    // Show must come before the sparkles, which read the length of FShown's first stretch.
    Show(LoadAnimotion("FlyingAnimotion"), ButtonX + dx, ButtonY + dy);
    StartFlightSparkles(ButtonX + dx, ButtonY + dy);
    Host().PlayBlastSound(BonusKind());
    TraceBonus("fired");
    return true;
}

TGSegment* TBonusState::FirstFlightStretch(const PGAnimotion& flight) {
    if (!flight || !flight->HasChannel(0) || flight->GetChannel(0).SegmentCount() == 0) {
        return nullptr;
    }
    return &flight->GetChannel(0).Segment(0);
}

// The stretch is played on a copy of the flight of its own, so the one on show is not disturbed.
std::vector<TGIntPoint> TBonusState::FlightPath(int x, int y) const {
    std::vector<TGIntPoint> path;
    // A fresh load gives a probe that can be stepped freely.
    const PGAnimotion probe = LoadAnimotion("FlyingAnimotion");
    TGSegment* first = FirstFlightStretch(probe);
    if (!first) {
        return path;
    }
    const TGActiveChannel& channel = first->Channel();
    for (int i = 0; i < FlightPathPoints; ++i) {
        // With FlightPathPoints 11 and a stretch of 2 s starting at 0, the samples fall at 0, 0.2,
        // …, 2.0 s; the channel's X and Y after each Apply are offsets added to (x, y).
        first->Apply(first->StartTime + first->Length * i / (FlightPathPoints - 1));
        path.push_back(
            {x + static_cast<int>(std::lround(channel.X)), y + static_cast<int>(std::lround(channel.Y))});
    }
    return path;
}

// The sparkles trail the flight over its first stretch, from the button to the gauge it acts on.
void TBonusState::StartFlightSparkles(int x, int y) {
    const TParticleEnv env = Host().ParticleEnv();
    const TGSegment* first = FirstFlightStretch(FShown);
    const double seconds = first ? first->Length : 0.0;
    const std::vector<TGIntPoint> path = FlightPath(x, y);
    // Nothing is emitted without a resource manager, a stretch of positive length, or at least two
    // path points.
    if (!env.ResManager || seconds <= 0.0 || path.size() < 2) {
        return;
    }
    // With a 1.5 s stretch, the third argument is 60 / 1.5 = 40.
    auto sparkles = std::make_unique<TSparklesFx>(env, seconds, FlightSparkles / seconds);
    for (size_t i = 0; i < path.size(); ++i) {
        // Keys are spread evenly over 0..1: with 11 points, t goes 0, 0.1, …, 1.
        const double t = static_cast<double>(i) / static_cast<double>(path.size() - 1);
        sparkles->AddXKey(t, path[i].X);
        sparkles->AddYKey(t, path[i].Y);
    }
    AddParticles(Board(), std::move(sparkles));
}

void TBonusState::PressUnlessFired(const TGInputState& input, bool fired) {
    if (!fired && !IsBlocked()) {
        ButtonDown(input);
    }
}

// Without a manager the flight still runs its course; nothing is told.
void TBonusState::StepFlight(bool& applied, const std::function<void()>& act) {
    // `act` runs only once, because `applied` stays set; with FShown null, both this test and the
    // FlightDone test pass in the same frame.
    if (!applied && FirstChannelDone(FShown)) {
        applied = true;
        if (GameManager()) {
            act();
        }
    }
    if (FlightDone(FShown)) {
        Finish();
    }
}

} // namespace qm
