/*
 * Runs the two corner-stone bonuses as states on the game-state queue. The down bonus follows the
 * column under the pointer and draws highlights and motes there while armed. When fired, it pushes
 * a TPlantedColumnState for that column unless one for the same column is already queued. That
 * state locks and tints the column's non-box elements bottom first on its own clock, draws their
 * animations through a field listener, and after a delay kills the elements and strikes the cells.
 * The teleport bonus lifts the chosen element, leaves a locked teleport stone in its cell and
 * adopts a second stage that carries the element on the pointer; a second choice swaps another
 * element onto the stone, while a right click puts the element back and queues the first stage
 * again.
 */
#include "UCornerStoneBonusStates.h"

#include "UBars.h"
#include "UCoreStates.h"
#include "UField.h"
#include "UFieldEffect.h"
#include "UGError.h"
#include "UGRandom.h"
#include "UGSprite.h"
#include "UGTimer.h"
#include "UGWidget.h"
#include "UParticleEffects.h"
#include "UPlayHost.h"
#include "USpecials.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace qm {

using namespace bonus;

// ---- TCornerStoneDownBonusState ----

bool TCornerStoneDownBonusState::IsBadTarget(const TCell& cell) const {
    // Empty cells and non-box elements follow the parent's rule; only boxes are judged here.
    if (!IsBox(cell.Element.get())) {
        return TMouseBonuseState::IsBadTarget(cell);
    }
    const TSimpleElement& box = *cell.Element;
    // A box is a bad target when its cell is a hole or the box is moving, locked or dying.
    return cell.IsHole() || !box.IsIdle() || box.IsLocked() || box.IsDying();
}

void TCornerStoneDownBonusState::PointerMoved() {
    // A pointer off the board gives a null cell, which clears the highlight; -1 is what DrawArmed
    // reads as no column.
    const TCell* cell = Board().CellAt(PointerX, PointerY);
    HoverColumn = cell && !IsBadTarget(*cell) ? cell->Col : -1;
}

void TCornerStoneDownBonusState::DrawArmed() {
    if (HoverColumn < 0) {
        return;
    }
    TField& field = Board();
    IPlayHost& host = Host();
    // Holes and boxes get no highlight; they are the cells the planted column leaves unplanted.
    for (int row = field.FirstRow; row <= field.LastRow; ++row) {
        const TCell& cell = field.Cell(row, HoverColumn);
        if (!cell.IsHole() && !cell.HoldsBox()) {
            const TGIntPoint corner = CellCorner(field, cell);
            DrawAnimotion(host,
                          *StillSprite(host, "stuff/HighlightedCell", 0, corner.X, corner.Y, pvLeftTop));
        }
    }
    // FMoteTime grows by each frame's clock step. Once it reaches MoteInterval (0.1 s), one mote
    // burst is made and the timer restarts, so about ten bursts a second come while the pointer
    // rests on a column.
    host.GameClock().AddStep(FMoteTime);
    const TParticleEnv env = host.ParticleEnv();
    // Without a particle resource manager the timer keeps growing and no mote is made; it restarts
    // only when a burst is actually emitted.
    if (FMoteTime < MoteInterval || !env.ResManager) {
        return;
    }
    FMoteTime = 0.0;
    // Motes fly from the centre of the column's bottom cell to the centre of a row of the same
    // column picked by Random(10).
    const TGIntPoint from = field.CellToScreen(field.LastRow, HoverColumn, true);
    const TGIntPoint to = field.CellToScreen(static_cast<int>(Random(10)), HoverColumn, true);
    auto motes = std::make_unique<TMotesFx>(env, 0.5, 40.0);
    // Keys 0 and 1 are the start and end of the flight on each axis.
    motes->AddXKey(0, from.X);
    motes->AddXKey(1, to.X);
    motes->AddYKey(0, from.Y);
    motes->AddYKey(1, to.Y);
    AddParticles(field, std::move(motes));
}

void TCornerStoneDownBonusState::Fire(TCell& target) {
    // A planted column already queued for this column makes the shot return before UseDone, so the
    // bonus is not spent twice on the same cells.
    for (size_t i = 0; i < Queue().Count(); ++i) {
        if (const auto* planted = dynamic_cast<const TPlantedColumnState*>(&Queue().At(i));
            planted && planted->Column == target.Col) {
            return;
        }
    }
    // The planted column runs as its own queued state and gets the bonus's XML node, so its timing
    // and animations come from the same node.
    Queue().Push<TPlantedColumnState>(FNode, target.Col);
    UseDone();
}

// ---- TPlantedColumnState ----

TPlantedColumnState::TPlantedColumnState(TGameStateQueue& queue, PGXMLNode node, int column)
    : TGameState(queue), Column(column), FNode(std::move(node)) {}

// The listener's callback captures this, so it must be removed if the state is destroyed before
// Finalize removed it.
TPlantedColumnState::~TPlantedColumnState() {
    if (FListening && Field()) {
        Field()->RemoveListener(this);
    }
}

bool TPlantedColumnState::Initialize() {
    TGameState::Initialize();
    TField& field = *Field();
    IPlayHost& host = field.Host();
    host.PlayBlastSound(bkCornerStoneDown);
    // Every setting falls back to its default when the state was made without a node.
    auto value = [&](const std::string& name, double fallback) {
        return FNode ? FNode->GetFloatDef(name, fallback) : fallback;
    };
    const double delay = value("Delay", 0.08);
    FBlastedDelay = value("BlastedDelay", 0.4);
    // Rows take animation variants from the bottom up in the cycle 1, 2, 2, 1: the bottom row uses
    // PlantAnimotion1, the next two PlantAnimotion2, the fourth and fifth PlantAnimotion1.
    static constexpr int Pattern[4] = {1, 2, 2, 1};
    for (int row = field.LastRow; row >= field.FirstRow; --row) {
        TCell& cell = field.Cell(row, Column);
        // Holes and boxes get no plant, so they are neither locked nor tinted.
        if (cell.IsHole() || cell.HoldsBox()) {
            continue;
        }
        const int n = Pattern[(field.LastRow - row) % 4];
        TPlant plant;
        // Target pairs the cell with the element standing there now. Later steps reach that
        // element only through Live(). An empty cell still gets a plant for its timing and
        // animation.
        plant.Target = {&cell, cell.Element.get()};
        if (plant.Target.Element) {
            // Locked elements are not matchable and block packing (see TField::IsMatchable and
            // IsCellBlocked), so the column holds still until Finalize unlocks it.
            plant.Target.Element->Lock();
        }
        // Start times grow upward. With the default 0.08 s delay, the bottom row starts at 0, the
        // row above at 0.08, and the fifth row up at 0.32.
        plant.Start = (field.LastRow - row) * delay;
        const std::string suffix = std::to_string(n);
        if (FNode) {
            if (const PGXMLCollection animotions = FNode->GetCollection("PlantAnimotion" + suffix);
                animotions && animotions->Count() > 0) {
                plant.Animotion = std::make_shared<TGAnimotion>(host.ResManager(), &host.GameClock());
                plant.Animotion->Import(*animotions->GetItem(0));
                const TGIntPoint corner = CellCorner(field, cell);
                // PlantDX and PlantDY, read per variant with a default of 25, offset the animation
                // from the cell's top-left corner.
                plant.Animotion->SetX(corner.X + static_cast<int>(value("PlantDX" + suffix, 25)));
                plant.Animotion->SetY(corner.Y + static_cast<int>(value("PlantDY" + suffix, 25)));
            }
        }
        FPlants.push_back(std::move(plant));
    }
    // The listener has no replacement draw, so nothing of the plants is drawn while the field is
    // inactive.
    field.AddListener({this, [this] { DrawAfterCells(); }, nullptr});
    FListening = true;
    return true;
}

// The state's own clock starts each plant at its Start time, tinting its element if it is still in
// place. The state finishes FBlastedDelay seconds after every plant has started and its animation,
// if any, has finished.
void TPlantedColumnState::UpdateHelper() {
    Field()->Host().GameClock().AddStep(FTime);
    bool allOver = true;
    for (TPlant& plant : FPlants) {
        if (!plant.Started && FTime >= plant.Start) {
            plant.Started = true;
            if (TSimpleElement* element = plant.Target.Live()) {
                element->Tint = PlantTint;
            }
        }
        if (plant.Started && plant.Animotion) {
            plant.Animotion->UpdateByTimer();
        }
        allOver = allOver && plant.Started && (!plant.Animotion || plant.Animotion->IsFinished());
    }
    // FDoneAt is set only once. With the default 0.4 s delay and every plant over at 1.2 s, Finish
    // runs on the first update at or after 1.6 s.
    if (allOver && FDoneAt < 0.0) {
        FDoneAt = FTime + FBlastedDelay;
    }
    if (FDoneAt >= 0.0 && FTime >= FDoneAt) {
        Finish();
    }
}

void TPlantedColumnState::DrawAfterCells() {
    // Without a resource manager nothing is rendered, though UpdateHelper still advances the
    // animations.
    if (!Field()->Host().ResManager()) {
        return;
    }
    for (TPlant& plant : FPlants) {
        if (plant.Started && plant.Animotion) {
            plant.Animotion->Render(false);
        }
    }
}

// Bottom first, every element of the column but the boxes goes; the cells are struck whatever
// colour they carry, except the colour cells, which only a match of their colour clears.
void TPlantedColumnState::Finalize(bool removed) {
    TGameState::Finalize(removed);
    TField& field = *Field();
    // The listener goes first, so DrawAfterCells cannot run for a finalized state.
    if (FListening) {
        field.RemoveListener(this);
        FListening = false;
    }
    // Elements still in place are unlocked and set back to white whether the state ended or was
    // removed, so none stays frozen.
    for (TPlant& plant : FPlants) {
        if (TSimpleElement* element = plant.Target.Live()) {
            element->Unlock();
            element->Tint = 0xFFFFFFFF;
        }
    }
    // A removed state only undoes the locks; the kills and strikes come only with a normal finish.
    if (removed) {
        return;
    }
    // Every row is walked again, including those that got no plant: any non-box element standing
    // there now dies, planted or not.
    for (int row = field.LastRow; row >= field.FirstRow; --row) {
        TCell& cell = field.Cell(row, Column);
        if (cell.Element && !IsBox(cell.Element.get())) {
            cell.Element->Kill(0);
        }
        if (!cell.IsColorCell()) {
            cell.Hit(bkCornerStoneDown, true);
        }
    }
    // Queues the host's pack state after the kills, as TField::CollectBox does after a box dies.
    field.Host().PushPackState();
}
// ---- TCornerStoneTeleportBonusState ----

namespace {

bool IsTeleportStone(const TSimpleElement* element) {
    const auto* special = dynamic_cast<const TSpecial*>(element);
    // An unlocked special of the teleport kind is not taken as the stone, so FindStone passes over
    // it.
    return special && special->Kind() == bkCornerStoneTeleport && special->IsLocked();
}

// Marbles, specials and boxes that stand idle, unlocked and alive; never the stone itself.
bool IsGoodCornerStoneTarget(const TBonusState& state, const TCell& cell) {
    const TSimpleElement* element = cell.Element.get();
    if (IsTeleportStone(element)) {
        return false;
    }
    if (!IsBox(element)) {
        // The qualified call uses the base rule rather than the virtual override, which would lead
        // back into this function.
        return !state.TBonusState::IsBadTarget(cell);
    }
    // Boxes are accepted when they stand idle, unlocked and alive on a cell that is not a hole.
    return !cell.IsHole() && element->IsIdle() && !element->IsLocked() && !element->IsDying();
}

} // namespace

bool TCornerStoneTeleportBonusState::IsBadTarget(const TCell& cell) const {
    return !IsGoodCornerStoneTarget(*this, cell);
}

void TCornerStoneTeleportBonusState::Fire(TCell& target) {
    // The chosen cell is kept for Finalize, which does the lifting once the parent's firing has
    // run.
    FChosen = &target;
    TMouseBonusStateExt::Fire(target);
}

// The chosen element leaves its cell with the player's pointer; a locked teleport stone keeps its
// place until the second stage knows where the element goes.
void TCornerStoneTeleportBonusState::Finalize(bool removed) {
    TMouseBonusStateExt::Finalize(removed);
    // Nothing moves when the state was removed, never fired, or its chosen cell has become a bad
    // target meanwhile.
    if (removed || !FChosen || IsBadTarget(*FChosen)) {
        return;
    }
    const TGIntPoint centre = Board().CellCentre(*FChosen);
    // The cell is empty for a moment, until the stone is put in it below.
    std::unique_ptr<TSimpleElement> carried = std::move(FChosen->Element);
    std::unique_ptr<TSpecial> stone = Host().CreateSpecial(bkCornerStoneTeleport, centre.X, centre.Y);
    // The lock is what IsTeleportStone, FindStone and TField::IsCellBlocked recognise as the
    // stone.
    stone->Lock();
    FChosen->Element = std::move(stone);
    carried->Deselect();
    DropSelection(true);
    // From here the second stage owns the carried element and starts at the pointer position of
    // the click.
    Queue().Adopt(std::make_unique<TCornerStoneTeleportBonusState2>(Queue(), FNode, std::move(carried),
                                                                    PointerX, PointerY));
}

bool TCornerStoneTeleportBonusStateReady::Initialize() {
    // Arm follows straight after the base setup, so this state starts already aimed.
    TCornerStoneTeleportBonusState::Initialize();
    Arm();
    return true;
}

// ---- TCornerStoneTeleportBonusState2 ----

TCornerStoneTeleportBonusState2::TCornerStoneTeleportBonusState2(TGameStateQueue& queue, PGXMLNode node,
                                                                 std::unique_ptr<TSimpleElement> carried,
                                                                 int x, int y)
    : TBonusState(queue, std::move(node)), PointerX(x), PointerY(y), FCarried(std::move(carried)) {}

TCornerStoneTeleportBonusState2::~TCornerStoneTeleportBonusState2() = default;

bool TCornerStoneTeleportBonusState2::Initialize() {
    // TGameState::Initialize is called directly, skipping TBonusState's.
    TGameState::Initialize();
    ButtonX = TBonusBar::ButtonX;
    ButtonY = TBonusBar::ButtonY;
    ButtonHalfWidth = TBonusBar::ButtonHalfWidth;
    ButtonHalfHeight = TBonusBar::ButtonHalfHeight;
    // MouseDX and MouseDY, defaulting to 0, offset the carried sprite from the pointer.
    MouseDX = NodeInt("MouseDX", 0);
    MouseDY = NodeInt("MouseDY", 0);
    // The carried look is a still of frame 0 of the element's own sprite.
    if (FCarried) {
        FCarriedLook = StillSprite(Host(), FCarried->GetSpriteName(), 0, PointerX + MouseDX,
                                   PointerY + MouseDY, pvCenter);
    }
    return true;
}

bool TCornerStoneTeleportBonusState2::IsBadTarget(const TCell& cell) const {
    return !IsGoodCornerStoneTarget(*this, cell);
}

TCell* TCornerStoneTeleportBonusState2::FindStone() const {
    TCell* found = nullptr;
    ForEachCell(Board(), [&](TCell& cell) {
        // The first stone in ForEachCell's order wins; any later ones are ignored.
        if (!found && IsTeleportStone(cell.Element.get())) {
            found = &cell;
        }
    });
    return found;
}

bool TCornerStoneTeleportBonusState2::PutBack() {
    TCell* stone = FindStone();
    if (!stone || !FCarried) {
        return false;
    }
    FCarried->Deselect();
    FCarried->Unlock();
    // Assigning over the stone's pointer destroys the stone. FCarried is null afterwards, so a
    // second PutBack returns false.
    stone->Element = std::move(FCarried);
    return true;
}

void TCornerStoneTeleportBonusState2::Draw() {
    // The carried sprite follows the pointer only while no turn effect runs; during the turn it is
    // hidden.
    if (Running && FCarriedLook && !FEffectRunning) {
        // The animation's own offset is zeroed, so the channel position alone places the sprite at
        // the pointer plus MouseDX and MouseDY.
        FCarriedLook->SetX(0);
        FCarriedLook->SetY(0);
        FCarriedLook->GetChannel(0).X = PointerX + MouseDX;
        FCarriedLook->GetChannel(0).Y = PointerY + MouseDY;
        DrawAnimotion(Host(), *FCarriedLook);
    }
    for (const PGAnimotion& turn : FTurns) {
        DrawAnimotion(Host(), *turn);
    }
    // Shakes advance only while the state is running, through this Draw rather than as field
    // effects.
    if (Running) {
        for (const auto& shake : FShakes) {
            shake->Update();
        }
    }
}

void TCornerStoneTeleportBonusState2::MouseMove(const TGInputState& input) {
    PointerX = input.X;
    PointerY = input.Y;
}

void TCornerStoneTeleportBonusState2::MouseDown(int /*button*/, const TGInputState& input) {
    MouseMove(input);
    if (IsBlocked() || FEffectRunning) {
        return;
    }
    // A press only marks a target; Teleport waits for the release on the same cell.
    TCell* cell = Board().CellAt(input.X, input.Y);
    if (cell && !IsBadTarget(*cell)) {
        TargetCell = cell;
    }
}

void TCornerStoneTeleportBonusState2::MouseUp(int button, const TGInputState& input) {
    MouseMove(input);
    if (IsBlocked() || FEffectRunning) {
        return;
    }
    TCell* cell = Board().CellAt(input.X, input.Y);
    // TargetCell is cleared on every release, so a press and release on different cells starts
    // nothing and the next press must choose again.
    TCell* target = TargetCell;
    TargetCell = nullptr;
    // A right click cancels: the element goes back where the stone is, and the first stage is
    // queued again, armed.
    if (button == mbRight) {
        if (!PutBack()) {
            throw EGError("TCornerStoneTeleportBonusState2.Teleport", "the field has no teleport stone");
        }
        Queue().Push<TCornerStoneTeleportBonusStateReady>(FNode);
        Finish();
        return;
    }
    // Any other button teleports, but only when released over the pressed cell, the cell is still
    // a good target, and the board is stable.
    if (cell && cell == target && !IsBadTarget(*cell) && Board().IsStable()) {
        Teleport(*cell);
    }
}

// The stone and the chosen element shake and turn; then the element takes the stone's place.
void TCornerStoneTeleportBonusState2::Teleport(TCell& target) {
    TCell* stone = FindStone();
    if (!stone) {
        throw EGError("TCornerStoneTeleportBonusState2.Teleport", "the field has no teleport stone");
    }
    Host().PlayBlastSound(bkCornerStoneTeleport);
    // Both targets record their elements, so UpdateHelper can tell through Live() whether each is
    // still in place after the turn.
    FStone = {stone, stone->Element.get()};
    FTarget = {&target, target.Element.get()};
    // Both elements are locked for the length of the turn, so neither matches nor falls meanwhile.
    FTarget.Element->Lock();
    FStone.Element->Lock();
    IPlayHost& host = Host();
    TField& field = Board();
    const std::string folder = SpecialFolder(bkCornerStoneTeleport);
    // Each of the two cells gets a looping turn sprite, a still overlay and, when particles are
    // available, a shaking of its element's sprite.
    for (const TCell* cell : {FStone.Cell, FTarget.Cell}) {
        const TGIntPoint centre = field.CellCentre(*cell);
        FTurns.push_back(LoopingSprite(host, folder + "/SpecialTurn", TurnSeconds, centre.X, centre.Y));
        FTurns.push_back(StillSprite(host, folder + "/Special15Add", 0, centre.X, centre.Y, pvCenter));
        // Drawn by the state, so that the shaking stops when the element has moved.
        if (const TParticleEnv env = host.ParticleEnv(); env.ResManager) {
            // A shaking is made only when the particle environment has a resource manager.
            FShakes.push_back(std::make_unique<TElementShaking>(env, false, centre.X, centre.Y,
                                                                cell->Element->GetSpriteName()));
        }
    }
    FEffectRunning = true;
    StartEffectClock();
}

void TCornerStoneTeleportBonusState2::UpdateHelper() {
    if (!FEffectRunning) {
        return;
    }
    AdvanceEffectClock();
    // With TurnSeconds at 1.0, the swap happens on the first update at least one second after
    // Teleport.
    if (EffectTime() < TurnSeconds) {
        return;
    }
    FEffectRunning = false;
    FTurns.clear();
    FShakes.clear();
    TSimpleElement* moving = FTarget.Live();
    if (moving && FStone.Live()) {
        const TGIntPoint from = Board().CellCentre(*FTarget.Cell);
        const TGIntPoint to = Board().CellCentre(*FStone.Cell);
        // The target's element moves into the stone's cell, destroying the stone, and leaves its
        // own cell empty for packing.
        FStone.Cell->Element = std::move(FTarget.Cell->Element);
        // MoveTo with no duration, then X and Y set directly, puts the element in the stone's cell
        // at once.
        moving->MoveTo(from, to, 0.0);
        moving->X = to.X;
        moving->Y = to.Y;
        moving->Unlock();
    } else if (moving) {
        moving->Unlock();
    }
    DropSelection(true);
    PushPack();
    // The lifted element is discarded: its old cell, where the stone stood, now holds the target's
    // element.
    FCarried.reset();
    Finish();
}

// Taken out from outside (a time-out, the sublevel's end): the carried element goes back where
// it came from, as a right click would put it, but the first stage does not come back.
void TCornerStoneTeleportBonusState2::Finalize(bool removed) {
    TBonusState::Finalize(removed);
    // On a normal Finish, after the swap or a right click, there is nothing left to undo.
    if (!removed) {
        return;
    }
    // A turn cut short unlocks the target element. The stone is replaced by PutBack below.
    if (FEffectRunning) {
        FEffectRunning = false;
        if (TSimpleElement* target = FTarget.Live()) {
            target->Unlock();
        }
    }
    // Without a stone PutBack does nothing, and the reset that follows destroys the carried
    // element.
    PutBack();
    FCarried.reset();
    DropSelection(true);
}

} // namespace qm
