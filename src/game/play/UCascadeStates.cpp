/*
 * Runs the cascade that follows a player's swap, along with the shuffle and the refill of a board
 * with no moves. Each state does its work in Initialize. Its UpdateHelper then waits until the
 * field is stable, or until the sublevel is ending, before it finishes and pushes the next state:
 * swap, then match, then pack, then drop, then match again. A match that finds nothing and fired
 * no specials pushes no pack, and that ends the chain. The shuffle swaps random pairs that make no
 * line, and the out-of-moves state steps a sequential flow one frame at a time.
 */
#include "UCascadeStates.h"

#include "UCoreStates.h"
#include "UElements.h"
#include "UField.h"
#include "UFieldEffect.h"
#include "UGError.h"
#include "UGEventTrace.h"
#include "UGGraphicsDevice.h"
#include "UGKeys.h"
#include "UGRandom.h"
#include "UGStrings.h"
#include "UGWidget.h"
#include "UParticleEffects.h"
#include "UPlayHost.h"
#include "USpecials.h"
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace qm {

using namespace core;

// ---- TSwapElementsState ----

TSwapElementsState::TSwapElementsState(TGameStateQueue& queue, TCell& source, TCell& target)
    : TGameState(queue), FSource(source), FTarget(target) {
    // The elements are locked from the moment the state is built, so TWaitState::ProcessEvent
    // rejects clicks on them until UpdateHelper unlocks them.
    FSource.Element->Lock();
    FTarget.Element->Lock();
}

bool TSwapElementsState::Initialize() {
    TGameState::Initialize();
    TField& field = FieldOf(Queue());
    // Only the puzzle screen can take a move back.
    if (field.Host().OnPuzzleScreen()) {
        // A snapshot is taken before anything moves, so SwapBack can undo the move; FUndoSaved
        // makes sure it restores only a snapshot that this swap took.
        field.SaveState();
        FUndoSaved = true;
    }
    field.SwapCells[0] = &FSource;
    field.SwapCells[1] = &FTarget;
    // Only the pictures travel here. Each cell keeps its own element until UpdateHelper exchanges
    // the pointers once both moves are idle.
    FSource.Element->SwapMove(field.CellCentre(FSource), field.CellCentre(FTarget));
    FTarget.Element->SwapMove(field.CellCentre(FTarget), field.CellCentre(FSource));
    field.AddProcessingSwap(FSource, FTarget);
    return true;
}

void TSwapElementsState::UpdateHelper() {
    TGameState::UpdateHelper();
    // The state polls every frame. It does nothing until both swap animations have ended and the
    // state is still running.
    if (Status() != ssRunning || !FSource.Element->IsIdle() || !FTarget.Element->IsIdle()) {
        return;
    }
    TField& field = FieldOf(Queue());
    field.RemoveProcessingSwap(FSource, FTarget);
    // The exchange happens after the animation, so each cell now holds the element drawn at its
    // centre.
    std::swap(FSource.Element, FTarget.Element);
    FSource.Element->Unlock();
    FTarget.Element->Unlock();
    std::vector<TSpecial*> specials;
    for (TCell* cell : {&FSource, &FTarget}) {
        if (auto* special = dynamic_cast<TSpecial*>(cell->Element.get())) {
            specials.push_back(special);
            // A special that lands in either cell goes on the field's list of specials awaiting
            // matching, and ProcessEvent refuses clicks on it until the match state's constructor
            // takes it off.
            field.AddSpecialBeforeMatching(*special);
        }
    }
    const bool swappedSpecial = !specials.empty();
    // Swapping a special always counts as a move, even when no line forms. A plain swap that makes
    // no line is undone.
    if (!field.FindMatches(true, false, &FSource, &FTarget) && !swappedSpecial) {
        SwapBack();
        return;
    }
    // Every accepted move starts its combo count at zero.
    field.ComboCount = 0;
    if (field.Host().OnPuzzleScreen()) {
        ManagerOf(Queue()).MakePuzzleMoveHook();
    }
    Finish();
    // When the sublevel is already done, no match state is pushed, so the cascade stops at the
    // swap.
    if (!IsSublevelDone(Queue())) {
        Queue().Push<TMatchState>(swappedSpecial, std::move(specials));
    }
}

void TSwapElementsState::SwapBack() {
    TField& field = FieldOf(Queue());
    if (FUndoSaved) {
        field.RestoreState(false);
    }
    // Each element travels home from the cell it reached; the cells hold them again at once.
    FSource.Element->SwapMove(field.CellCentre(FSource), field.CellCentre(FTarget));
    FTarget.Element->SwapMove(field.CellCentre(FTarget), field.CellCentre(FSource));
    std::swap(FSource.Element, FTarget.Element);
    // The state finishes without pushing a match state, so a rejected swap starts no cascade.
    Finish();
}

// ---- TMatchState ----

TMatchState::TMatchState(TGameStateQueue& queue, bool specialsFired, std::vector<TSpecial*> specials)
    : TGameState(queue), FSpecialsFired(specialsFired), FSpecials(std::move(specials)) {
    // A special is fired the moment the match state is built, not when the state is initialized.
    // With no field, the specials are still killed but nothing is taken off the list.
    TField* field = queue.Field();
    for (TSpecial* special : FSpecials) {
        if (field) {
            field->RemoveSpecialBeforeMatching(*special);
        }
        special->Kill(0);
    }
}

bool TMatchState::Initialize() {
    TGameState::Initialize();
    // FMatched decides in Finalize whether a pack state follows.
    FMatched = FieldOf(Queue()).FindMatches(false, false, nullptr, nullptr, true);
    return true;
}

void TMatchState::UpdateHelper() {
    TGameState::UpdateHelper();
    // A state that carries specials finishes on its first update, without waiting for the field to
    // settle.
    if (FieldOf(Queue()).IsStable() || !FSpecials.empty() || SublevelEnding(Queue())) {
        Finish();
    }
}

void TMatchState::Finalize(bool removed) {
    TGameState::Finalize(removed);
    // Without a line and without fired specials nothing is pushed, and the cascade ends here.
    if (FMatched || FSpecialsFired) {
        Queue().Push<TPackState>();
    }
}

// ---- TPackState ----

bool TPackState::Initialize() {
    TField& field = FieldOf(Queue());
    // Initialize returns false, before the base Initialize runs, while a frozen row is queued,
    // fireballs are in flight or the field is still moving.
    if (ManagerOf(Queue()).IsQueued(TOtherState::FrozenRow) || !field.FireBalls.empty() ||
        !field.IsStable()) {
        return false;
    }
    TGameState::Initialize();
    // Dead elements are removed first, so PackColumns sees their cells as empty. It is handed
    // FBlocked, which UpdateHelper reads afterwards.
    field.RemoveDeadElements();
    field.PackColumns(FBlocked);
    return true;
}

void TPackState::UpdateHelper() {
    TGameState::UpdateHelper();
    if (Status() != ssRunning || !(FieldOf(Queue()).IsStable() || SublevelEnding(Queue()))) {
        return;
    }
    Finish();
    // The drop is always pushed. A blocked pack also queues one more pack, unless the sublevel is
    // completing.
    Queue().Push<TDropNewElementsState>(false);
    if (FBlocked && !Queue().HasExact<TSubLevelCompleteState>()) {
        Queue().Push<TPackState>();
    }
}

// ---- TDropNewElementsState ----

bool TDropNewElementsState::Initialize() {
    TGameState::Initialize();
    FieldOf(Queue()).Refill(FFirstFill);
    return true;
}

void TDropNewElementsState::UpdateHelper() {
    TGameState::UpdateHelper();
    if (Status() != ssRunning || !(FieldOf(Queue()).IsStable() || SublevelEnding(Queue()))) {
        return;
    }
    ManagerOf(Queue()).PlaySound("DropNewElements");
    Finish();
    // A first fill never leads to a match. A met goal or a finished sublevel also ends the cascade
    // here.
    if (!FFirstFill && !GoalMet(Queue()) && !IsSublevelDone(Queue())) {
        Queue().Push<TMatchState>(false, std::vector<TSpecial*>{});
    }
}

// ---- TShuffleState ----

bool TShuffleState::Initialize() {
    TGameStateQueue& queue = Queue();
    // Initialize refuses while the board moves or while a drop or pack is still queued, because
    // swapping elements under them would corrupt the board.
    if (!FieldOf(queue).IsStable() || queue.HasExact<TDropNewElementsState>() ||
        queue.HasExact<TPackState>()) {
        return false;
    }
    TGameState::Initialize();
    IPlayManager& manager = ManagerOf(queue);
    manager.EvictTexturesAfterFrame();
    if (auto* wait = queue.FindExact<TWaitState>()) {
        // The selection is cleared because the selected element may move to another cell.
        wait->DropSelection(true);
    }
    manager.PlaySound("Shuffle");
    Shuffle();
    return true;
}

void TShuffleState::Shuffle() {
    TField& field = FieldOf(Queue());
    // There is one flag per cell, indexed Row*ColCount+Col; with 8 columns, cell (2,3) is index
    // 19. Each cell takes part in at most one swap per shuffle.
    std::vector<bool> taken(static_cast<size_t>(field.RowCount * field.ColCount), false);
    auto takenAt = [&](const TCell& cell) {
        return taken[static_cast<size_t>(cell.Row * field.ColCount + cell.Col)];
    };
    auto shufflable = [&](const TCell& cell) {
        return !takenAt(cell) && cell.Element && !IsBox(cell.Element.get());
    };
    // The loop draws 1001 random pairs. Pairs that repeat a cell, hit a cell already used, an
    // empty cell or a box are skipped, so the number of real swaps varies and may be zero.
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        const int r1 = static_cast<int>(Random(static_cast<uint32_t>(field.RowCount)));
        const int c1 = static_cast<int>(Random(static_cast<uint32_t>(field.ColCount)));
        const int r2 = static_cast<int>(Random(static_cast<uint32_t>(field.RowCount)));
        const int c2 = static_cast<int>(Random(static_cast<uint32_t>(field.ColCount)));
        TCell& a = field.Cell(r1, c1);
        TCell& b = field.Cell(r2, c2);
        if (&a == &b || !shufflable(a) || !shufflable(b)) {
            continue;
        }
        // Both cells are marked before the line test, so a pair that is undone below still keeps
        // both cells out of later pairs.
        taken[static_cast<size_t>(a.Row * field.ColCount + a.Col)] = true;
        taken[static_cast<size_t>(b.Row * field.ColCount + b.Col)] = true;
        std::swap(a.Element, b.Element);
        // A swap after which FindMatches reports a line is undone, so the shuffle itself never
        // makes a line.
        if (field.FindMatches(true, true)) {
            std::swap(a.Element, b.Element);
            continue;
        }
        const TGIntPoint pa = field.CellCentre(a);
        const TGIntPoint pb = field.CellCentre(b);
        // The elements are already exchanged, so each one travels from the other cell's centre to
        // its own. The time grows with distance: 100 pixels take 0.6 seconds.
        a.Element->MoveTo(pb, pa, SecondsPerPixel);
        b.Element->MoveTo(pa, pb, SecondsPerPixel);
        const double distance = std::hypot(pa.X - pb.X, pa.Y - pb.Y);
        Sparkle(b, a, distance * SecondsPerPixel);
    }
}

void TShuffleState::Sparkle(const TCell& from, const TCell& to, double seconds) {
    TField& field = FieldOf(Queue());
    const TParticleEnv env = field.Host().ParticleEnv();
    // A flight of zero seconds gets no sparkles, which also keeps Particles/seconds from dividing
    // by zero.
    if (!env.ResManager || seconds <= 0.0) {
        return;
    }
    constexpr double Particles = 20.0;
    // The rate is 20/seconds, so about 20 particles are emitted over the flight; a 0.6 s flight
    // gives about 33 per second.
    auto sparkles = std::make_unique<TSparklesFx>(env, seconds, Particles / seconds);
    const TGIntPoint a = field.CellCentre(from);
    const TGIntPoint b = field.CellCentre(to);
    sparkles->AddXKey(0.0, a.X);
    sparkles->AddXKey(1.0, b.X);
    sparkles->AddYKey(0.0, a.Y);
    sparkles->AddYKey(1.0, b.Y);
    StartParticles(field, std::move(sparkles));
}

void TShuffleState::UpdateHelper() {
    TGameState::UpdateHelper();
    // The match state that follows restarts the cascade on the shuffled board.
    if (Status() == ssRunning && FieldOf(Queue()).IsStable()) {
        Finish();
        Queue().Push<TMatchState>(false, std::vector<TSpecial*>{});
    }
}

// ---- TOutOfMovesState ----

bool TOutOfMovesState::Initialize() {
    TGameState::Initialize();
    ManagerOf(Queue()).CancelMouseBonuses();
    // The steps run in order, one FFlow.Step per frame. Kill everything, wait for the deaths to
    // play out, remove the dead, refill one cell a frame, then finish.
    FFlow.AddAction([this] { KillElements(); });
    FFlow.AddWait([this] { return FieldOf(Queue()).IsStable(); });
    FFlow.AddAction([this] { FieldOf(Queue()).RemoveDeadElements(); });
    FFlow.AddWait([this] { return FillOneCell(); });
    FFlow.AddAction([this] { Finish(); });
    return true;
}

void TOutOfMovesState::UpdateHelper() {
    TGameState::UpdateHelper();
    FFlow.Step();
}

void TOutOfMovesState::KillElements() {
    TField& field = FieldOf(Queue());
    for (int r = field.FirstRow; r <= field.LastRow; ++r) {
        for (int c = field.FirstCol; c <= field.LastCol; ++c) {
            TCell& cell = field.Cell(r, c);
            // Boxes survive the clearing, and elements that are already dying are not killed a
            // second time.
            if (cell.Element && !IsBox(cell.Element.get()) && !cell.Element->IsDying()) {
                cell.Element->Kill(1);
            }
        }
    }
}

bool TOutOfMovesState::FillOneCell() {
    TField& field = FieldOf(Queue());
    std::vector<TCell*> empty;
    for (int r = field.FirstRow; r <= field.LastRow; ++r) {
        for (int c = field.FirstCol; c <= field.LastCol; ++c) {
            TCell& cell = field.Cell(r, c);
            // Holes are never filled.
            if (!cell.IsHole() && !cell.Element) {
                empty.push_back(&cell);
            }
        }
    }
    if (empty.empty()) {
        return true;
    }
    // A random empty cell is filled and false is returned, so the flow waits another frame. Five
    // empty cells take five frames, and the sixth call returns true.
    TCell& cell = *empty[Random(static_cast<uint32_t>(empty.size()))];
    field.CreateNewElement(cell, true);
    cell.Element->Pop(0.0, 1.0, PopInSeconds);
    return false;
}

} // namespace qm
