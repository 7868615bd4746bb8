/*
 * Watches the secret puzzle frame by frame. Mouse input reaches the common waiting state only
 * while moves are left and the queue is quiet. Each update runs only when no end, fall, pack or
 * match state is queued. It collects the boxes at the bottom and ends the puzzle on a win or when
 * time runs out. It also queues a match the settled board still holds and asks the host to
 * announce when no swap or no move is left. A win or the end of time sets Finished. The
 * announcements leave Finished clear, so play can go on after an undo.
 */
#include "USecretLevelWaitState.h"

#include "UCascadeStates.h"
#include "UField.h"
#include "UFieldTransformations.h"
#include "USCLTimeBar.h"
#include "USecretLevelField.h"
#include "USublevelEndStates.h"

namespace qm {

using namespace core;

// The player swaps only while moves are left, nothing else runs on the board and the intro is over.
bool TSecretLevelWaitState::MayPlay() const {
    return FHost.PuzzleMovesLeft() > 0 && Queue().Count() <= 1 && FHost.IntroFinished();
}

void TSecretLevelWaitState::MouseDown(int button, const TGInputState& input) {
    if (MayPlay()) {
        TWaitState::MouseDown(button, input);
    }
}

void TSecretLevelWaitState::MouseMove(const TGInputState& input) {
    if (MayPlay()) {
        TWaitState::MouseMove(input);
    }
}

void TSecretLevelWaitState::KeyDown(int key, const TGInputState& input) {
    // Key presses never reach the common waiting state: only a developer user may edit elements,
    // and only until the puzzle is finished.
    if (!IsInputBlocked() && ManagerOf(Queue()).IsDeveloperUser()) {
        EditElement(key, input);
    }
}

bool TSecretLevelWaitState::Watching() const {
    const TGameStateQueue& queue = Queue();
    // Each of these states is still changing the board or ending the puzzle, so the board is not
    // judged meanwhile.
    if (Finished || queue.HasExact<TSubLevelFailState>() || queue.HasExact<TOutOfMovesState>() ||
        queue.HasExact<TDropNewElementsState>() || queue.HasExact<TPackState>() ||
        queue.HasExact<TMatchState>()) {
        return false;
    }
    const auto* field = dynamic_cast<const TSecretLevelField*>(queue.Field());
    // An empty board that has not been filled yet is not watched, nor one whose clock has stopped,
    // nor one whose puzzle is over (PiecesFound is then 0).
    return field && (field->Filled || !field->IsEmpty()) && FHost.GameClockRunning() &&
           FHost.PiecesFound() != 0;
}

bool TSecretLevelWaitState::BoardBusy() const {
    const TGameStateQueue& queue = Queue();
    return queue.HasExact<TShuffleState>() || queue.HasExact<TPackState>() ||
           queue.HasExact<TDropNewElementsState>() || queue.HasExact<TShowHideFieldLayerState>() ||
           queue.HasExact<TSubLevelFailState>() || queue.HasExact<TFieldRotateState>() ||
           queue.HasExact<TOutOfMovesState>() || queue.HasExact<TSubLevelCompleteState>();
}

bool TSecretLevelWaitState::BoxesLeft() const {
    return FieldOf(Queue()).BoxCount() > 0;
}

void TSecretLevelWaitState::UpdateHelper() {
    TGameState::UpdateHelper();
    if (!Watching()) {
        return;
    }
    // The cast relies on Watching having found a TSecretLevelField.
    auto& field = static_cast<TSecretLevelField&>(FieldOf(Queue()));
    field.CollectBoxes();
    CheckWin();
    // The match, move and time checks below run only while some live box still has a live element
    // beneath it.
    if (Finished || field.AllBoxesDown()) {
        return;
    }
    if (field.IsStable()) {
        // A line left on a settled board is matched first, so such a board is never judged stuck.
        if (!Queue().HasExact<TMatchState>() && field.FindMatches(true, true)) {
            Queue().Push<TMatchState>(false, std::vector<TSpecial*>{});
        } else {
            CheckNoMoreMoves();
        }
        CheckOutOfTime();
    }
    // Called outside the stability branch; its own conditions require a stable board.
    CheckOutOfMoves();
}

void TSecretLevelWaitState::CheckWin() {
    TField& field = FieldOf(Queue());
    if (!field.IsStable() || BoxesLeft() || FHost.PuzzleClosed() || FHost.IsNoticeVisible(notice::WellDone)) {
        return;
    }
    // Set before PuzzleWon, so later frames neither watch the board nor report the win again.
    Finished = true;
    FHost.PuzzleWon();
}

void TSecretLevelWaitState::CheckNoMoreMoves() {
    TField& field = FieldOf(Queue());
    // The check waits until specials, locked and dying elements are gone, and it is skipped once
    // no box is left or while the checks have not been re-armed since the last notice.
    if (BoardBusy() || FHost.PuzzleClosed() || !FHost.ChecksArmed() || !BoxesLeft() ||
        FHost.IsNoticeVisible(notice::NoMoreMoves) || field.HasLockedElement() || field.HasDyingElement() ||
        field.HasSpecial()) {
        return;
    }
    TCell* a = nullptr;
    TCell* b = nullptr;
    // Only whether a move exists matters; the cells found are not used.
    if (!field.HasPossibleMove(a, b)) {
        FHost.AnnounceNoMoreMoves();
    }
}

void TSecretLevelWaitState::CheckOutOfTime() {
    TSCLTimeBar& bar = FHost.TimeBar();
    // A frozen bar, or a swap still being played, holds off the end of time.
    if (FHost.PuzzleClosed() || !bar.IsEnded() || bar.IsFrozen() ||
        FHost.IsNoticeVisible(notice::OutOfTime) || Queue().HasExact<TSwapElementsState>()) {
        return;
    }
    Finished = true;
    FHost.PuzzleOutOfTime();
}

void TSecretLevelWaitState::CheckOutOfMoves() {
    // The visible notice keeps this from being announced every frame.
    if (Finished || !FieldOf(Queue()).IsStable() || BoardBusy() || FHost.PuzzleClosed() || !BoxesLeft() ||
        FHost.PuzzleMovesLeft() > 0 || FHost.IsNoticeVisible(notice::OutOfMoves) || !FHost.ChecksArmed()) {
        return;
    }
    FHost.AnnounceOutOfMoves();
}

} // namespace qm
