#pragma once

// The waiting state of the secret level and its queue: it lets the player swap while moves are
// left, collects the boxes that reached the bottom, and ends the puzzle when it is won, when the
// time runs out, or announces that no move or no swap is left.

#include "UCoreStates.h"
#include "UGameStateQueue.h"

#include <string>

namespace qm {

class TSCLTimeBar;

// What the secret level's waiting state needs of the puzzle screen around it.
class ISecretLevelHost {
public:
    virtual ~ISecretLevelHost() = default;
    // The intro is over: the player may swap.
    virtual bool IntroFinished() const = 0;
    virtual int PuzzleMovesLeft() const = 0;
    // Pieces of the map that opened the puzzle; 0 once the puzzle is over.
    virtual int PiecesFound() const = 0;
    // The puzzle was left or won and waits for the screen to go.
    virtual bool PuzzleClosed() const = 0;
    virtual bool GameClockRunning() const = 0;
    virtual bool IsNoticeVisible(const std::string& name) const = 0;
    // The out-of-moves and no-more-moves notices may come (again): set at the start and by undo.
    virtual bool ChecksArmed() const = 0;
    virtual TSCLTimeBar& TimeBar() = 0;
    // The board was cleared of boxes: the reward or the payout follows.
    virtual void PuzzleWon() = 0;
    virtual void PuzzleOutOfTime() = 0;
    // A notice that the player may answer with undo; it disarms the checks.
    virtual void AnnounceNoMoreMoves() = 0;
    virtual void AnnounceOutOfMoves() = 0;
};

// The notices of the end of the puzzle, by their widget names.
namespace notice {
constexpr const char* OutOfMoves = "SCLOutOfMoves";
constexpr const char* NoMoreMoves = "SCLNoMoreMoves";
constexpr const char* OutOfTime = "SCLOutOfTime";
constexpr const char* WellDone = "WellDoneDialog";
} // namespace notice

class TSecretLevelWaitState : public TWaitState {
public:
    TSecretLevelWaitState(TGameStateQueue& queue, ISecretLevelHost& host) : TWaitState(queue), FHost(host) {}

    void UpdateHelper() override;
    void MouseDown(int button, const TGInputState& input) override;
    void MouseMove(const TGInputState& input) override;
    void KeyDown(int key, const TGInputState& input) override;
    bool IsInputBlocked() const override { return Finished; }
    std::string GetName() const override { return "TSecretLevelWaitState"; }

    bool Finished = false;
    int TargetScore = 0;
    int ShownScore = 0;

private:
    bool MayPlay() const;
    bool Watching() const;
    bool BoardBusy() const;
    bool BoxesLeft() const;
    void CheckWin();
    void CheckNoMoreMoves();
    void CheckOutOfTime();
    void CheckOutOfMoves();

    ISecretLevelHost& FHost;
};

// The play states of the secret level, run beside the game's own queue and cleared with each
// visit of the puzzle screen.
class TSecretLevelStateQueue : public TGameStateQueue {
public:
    using TGameStateQueue::TGameStateQueue;
};

} // namespace qm
