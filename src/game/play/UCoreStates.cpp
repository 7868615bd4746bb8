/*
 * Answers the questions every game state asks of its queue, and runs the waiting state that sits
 * under the cascade. The core helpers fetch the manager and the field and throw EGError when
 * either is missing. TWaitState turns a first click into a selection and a click, or a drag, onto
 * an orthogonal neighbour into a TSwapElementsState. On each update it drops a selection whose
 * element has gone, checks the time, and, only while no pack, drop or match is queued, watches the
 * board for a match, a lack of moves, a win and catch-up mode.
 */
#include "UCoreStates.h"

#include "UElements.h"
#include "UField.h"
#include "UFieldEffect.h"
#include "UGError.h"
#include "UGEventTrace.h"
#include "UGGraphicsDevice.h"
#include "UGStrings.h"
#include "UGWidget.h"
#include "UParticleEffects.h"
#include "UPlayHost.h"
#include "USpecials.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace qm {

namespace core {

IPlayManager& ManagerOf(const TGameStateQueue& queue) {
    if (!queue.GameManager()) {
        throw EGError("TGameState.GameManager", "the queue has no game manager");
    }
    return *queue.GameManager();
}

TField& FieldOf(const TGameStateQueue& queue) {
    TField* field = queue.Field();
    if (!field) {
        throw EGError("TGameState.Field", "no field is in play");
    }
    return *field;
}

bool GoalMet(const TGameStateQueue& queue) {
    TField& field = FieldOf(queue);
    // All three must hold; a field without a sublevel goal never meets it.
    return field.HasSublevelGoal() && field.LayersCleared() && field.Host().BoxCountReached();
}

void TraceSwap(const TGameStateQueue& queue, const TCell& from, const TCell& to) {
    IPlayManager* manager = queue.GameManager();
    // Unlike ManagerOf, this does not throw: with no manager or no trace the swap is simply not
    // written.
    if (TGEventTrace* trace = manager ? manager->EventTrace() : nullptr) {
        trace->Write(Format("swap %d,%d %d,%d", from.Row, from.Col, to.Row, to.Col));
    }
}

bool FieldRotating(const TGameStateQueue& queue) {
    return ManagerOf(queue).IsQueued(TOtherState::FieldRotate);
}

bool LayerFading(const TGameStateQueue& queue) {
    return ManagerOf(queue).IsQueued(TOtherState::ShowHideFieldLayer);
}

void StartParticles(TField& field, std::unique_ptr<TParticleEffect> effect) {
    field.AddEffect(std::make_unique<TParticleFieldEffect>(std::move(effect)));
}

bool OrthogonalNeighbours(const TCell& a, const TCell& b) {
    // The Manhattan distance must be exactly 1. (2,3) and (2,4) are neighbours, while (2,3) and
    // (3,4), at distance 2, are not.
    return std::abs(a.Row - b.Row) + std::abs(a.Col - b.Col) == 1;
}

} // namespace core

using namespace core;

bool IsSublevelDone(const TGameStateQueue& queue) {
    const TField& field = FieldOf(queue);
    // Completion counts only on a field with a sublevel goal; either the field's own completion
    // test or GoalMet is enough.
    return field.HasSublevelGoal() && (field.IsSublevelComplete() || GoalMet(queue));
}

bool BoardBusy(const TGameStateQueue& queue) {
    return queue.HasExact<TShuffleState>() || queue.HasExact<TPackState>() ||
           queue.HasExact<TDropNewElementsState>() || LayerFading(queue) ||
           queue.HasExact<TSubLevelFailState>() || FieldRotating(queue) ||
           queue.HasExact<TOutOfMovesState>() || queue.HasExact<TSubLevelCompleteState>();
}

bool SublevelEnding(const TGameStateQueue& queue) {
    return queue.HasExact<TSubLevelCompleteState>() || queue.HasExact<TSubLevelFailState>();
}

// ---- TWaitState ----

bool TWaitState::IsInputBlocked() const {
    const TGameStateQueue& queue = Queue();
    return queue.HasExact<TSecretLevelState>() || queue.HasExact<TGameToConstructionScreenState>() ||
           ManagerOf(queue).IsQueued(TOtherState::GameToPuzzleScreen) || ManagerOf(queue).BonusEffectBusy();
}

void TWaitState::MouseDown(int button, const TGInputState& input) {
    // Only button 0 acts.
    if (button == 0 && !IsInputBlocked()) {
        ProcessEvent(input.X, input.Y, false);
    }
}

void TWaitState::MouseMove(const TGInputState& input) {
    // A drag extends a selection only while button 0 is held and a first cell exists; a drag with
    // nothing selected does nothing.
    if (input.IsButtonDown(0) && FFirstCell && !IsInputBlocked()) {
        ProcessEvent(input.X, input.Y, true);
    }
}

// The super bonus keeps its selected look: it stays lit while its stars fly.
void TWaitState::DropSelection(bool visual) {
    if (visual && FFirstCell && FFirstCell->Element &&
        !dynamic_cast<TSpecialRandom*>(FFirstCell->Element.get())) {
        FFirstCell->Element->Deselect();
    }
    // The selection is forgotten even when the element keeps its lit look.
    FFirstCell = nullptr;
}

void TWaitState::ProcessEvent(int x, int y, bool isDrag) {
    const TGameStateQueue& queue = Queue();
    IPlayManager& manager = ManagerOf(queue);
    // While a mouse bonus is armed, the click is left to the bonus.
    if (IsSublevelDone(queue) || queue.HasExact<TShuffleState>() || FieldRotating(queue) ||
        LayerFading(queue) || queue.HasExact<TSubLevelCompleteState>() ||
        queue.HasExact<TSubLevelFailState>() || queue.HasExact<TOutOfMovesState>() ||
        manager.MouseBonusArmed()) {
        return;
    }
    TField& field = FieldOf(queue);
    TCell* cell = field.CellAt(x, y);
    if (cell && cell->Element) {
        TSimpleElement& element = *cell->Element;
        if (isDrag && cell == FFirstCell) {
            return;
        }
        // A busy element can be clicked only when it is the selected one. A second click on the
        // selected cell falls through to DropSelection, because a cell is not its own neighbour,
        // and deselects it.
        if (!element.IsIdle() && cell != FFirstCell) {
            return;
        }
        if (element.IsLocked() || element.IsDying()) {
            return;
        }
        const auto& before = field.SpecialsBeforeMatching;
        // Cells already in a line, specials awaiting matching, cells in a horizontal line and
        // boxes cannot be selected.
        if (field.MatchesThroughCell(*cell) ||
            std::find(before.begin(), before.end(), &element) != before.end() ||
            field.HasHorizontalLineAt(*cell) || IsBox(&element)) {
            return;
        }
        if (!isDrag) {
            manager.PlaySound("ClickElement");
        }
        if (!FFirstCell) {
            FFirstCell = cell;
            element.Select();
            return;
        }
        if (OrthogonalNeighbours(*FFirstCell, *cell)) {
            if (!FFirstCell->Element || !cell->Element) {
                throw EGError("TWaitState.ProcessEvent", "Bad FFirstCell or Cell");
            }
            TraceSwap(Queue(), *FFirstCell, *cell);
            Queue().Push<TSwapElementsState>(*FFirstCell, *cell);
            // The swap state locked both elements in its constructor before the selection is
            // cleared here.
            DropSelection(true);
            return;
        }
    }
    // A click away from the selection only clears it: the new cell is not selected.
    DropSelection(true);
}

// A selected element may be matched by a cascade and taken away; the selection goes with it, so
// that a later click never asks for a swap with an empty cell.
bool TWaitState::SelectionLost() const {
    return FFirstCell && (!FFirstCell->Element || FFirstCell->Element->IsDying());
}

void TWaitState::UpdateHelper() {
    const TGameStateQueue& queue = Queue();
    IPlayManager& manager = ManagerOf(queue);
    // ManagerOf has already thrown above when the queue has no manager; a queue with a manager but
    // no field just skips the frame.
    if (!queue.Field()) {
        return;
    }
    if (SelectionLost()) {
        // The element is gone or dying, so only the pointer is cleared, with no Deselect call.
        DropSelection(false);
    }
    // A full brick bar is collected on every update, even while input is blocked.
    if (manager.BarFull(TBarKind::Brick)) {
        manager.BrickCollected();
        manager.CollectBrickBar();
    }
    if (IsInputBlocked() || queue.HasExact<TSubLevelCompleteState>() ||
        queue.HasExact<TSubLevelFailState>() || FieldRotating(queue) || queue.HasExact<TOutOfMovesState>() ||
        manager.IsQueued(TOtherState::ColorCellBlast) || queue.HasExact<TSecretLevelState>() ||
        manager.IsQueued(TOtherState::MapPartAppear)) {
        return;
    }
    CheckTimeOut();
    // The board is watched only between cascades, so a match, pack or drop still queued is not
    // mistaken for a stuck board.
    if (!queue.HasExact<TDropNewElementsState>() && !queue.HasExact<TPackState>() &&
        !queue.HasExact<TMatchState>()) {
        WatchBoard();
    }
}

void TWaitState::CheckTimeOut() {
    const TGameStateQueue& queue = Queue();
    IPlayManager& manager = ManagerOf(queue);
    // Failing needs a time bar that has stopped and is not paused, with no end state queued yet.
    if (manager.TimeBarPaused() || !manager.TimeBarStopped() || queue.HasExact<TSubLevelCompleteState>() ||
        queue.HasExact<TSubLevelFailState>()) {
        return;
    }
    // The last box may come home in the very frame the time runs out: the boxes resting at the
    // bottom count, so that frame is a win.
    if (GoalMet(queue) || IsSublevelDone(queue)) {
        return;
    }
    FailNow();
}

void TWaitState::FailNow() {
    DropSelection(true);
    Queue().Push<TSubLevelFailState>();
}

void TWaitState::WatchBoard() {
    // Boxes are collected first, so GoalMet in CheckWin sees the boxes of this frame.
    FieldOf(Queue()).CollectBoxes();
    CheckOutOfMoves();
    CheckWin();
    CheckCatchUp();
}

void TWaitState::CheckOutOfMoves() {
    TGameStateQueue& queue = Queue();
    IPlayManager& manager = ManagerOf(queue);
    TField& field = FieldOf(queue);
    if (!field.IsStable() || BoardBusy(queue) || IsSublevelDone(queue)) {
        return;
    }
    // A stable board that still holds a line gets one match state; a second one is not pushed
    // while the first is queued.
    if (field.FindMatches(true, true)) {
        if (!queue.HasExact<TMatchState>()) {
            queue.Push<TMatchState>(false, std::vector<TSpecial*>{});
        }
        return;
    }
    TCell* a = nullptr;
    TCell* b = nullptr;
    // A locked element, an empty or dying cell, any special or any possible move means the board
    // is not stuck. The a and b that HasPossibleMove fills are not used here.
    if (field.HasLockedElement() || field.HasEmptyOrDyingCell() || field.HasSpecial() ||
        field.HasPossibleMove(a, b)) {
        return;
    }
    // Out of moves: a full shuffle bar leaves the board to the player's shuffle button.
    if (manager.BarFull(TBarKind::Shuffle)) {
        return;
    }
    // The board is cleared unless the bonus bar is full and a mouse bonus is queued.
    if (!manager.BarFull(TBarKind::Bonus) || !manager.MouseBonusQueued()) {
        queue.Push<TOutOfMovesState>();
    }
}

void TWaitState::CheckWin() {
    TGameStateQueue& queue = Queue();
    if (GoalMet(queue) && !queue.HasExact<TSubLevelFailState>() &&
        !queue.HasExact<TSubLevelCompleteState>() && !FieldRotating(queue)) {
        WinNow();
    }
}

void TWaitState::WinNow() {
    Queue().Push<TGameToConstructionScreenState>();
    Queue().Push<TSubLevelCompleteState>();
}

// A level may name a sublevel from which a player far behind with the monument gets help. A level
// without those attributes never switches it on.
void TWaitState::CheckCatchUp() {
    IPlayManager& manager = ManagerOf(Queue());
    PGXMLNode level = manager.CurrentLevelConfig();
    // Once catch-up mode is on, the level is not checked again.
    if (!level || manager.CatchUpMode()) {
        return;
    }
    const int fromSubLevel = level->GetIntDef("SC_SubLevel", INT_MAX);
    const double percent = level->GetFloatDef("SC_PercentComlete", -1.0);
    // For example, with SC_SubLevel 3 and SC_PercentComlete 40, a player at sublevel 4 with 35
    // percent progress gets help, and one with 45 percent does not.
    if (manager.PlayerSubLevel() >= fromSubLevel && manager.ConstructionProgress() <= percent) {
        manager.SetCatchUpMode(true);
    }
}

} // namespace qm
