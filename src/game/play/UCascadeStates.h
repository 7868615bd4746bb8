#pragma once

// The cascade of a move: the swap, the match, the packing, the drop of new elements, the shuffle
// and the clearing of a board without moves. It runs swap -> match -> pack -> drop -> match ->
// pack -> drop ... until a match state finds nothing (its Finalize then pushes no pack state).

#include "UFlows.h"
#include "UGameStateQueue.h"

#include <string>
#include <vector>

namespace qm {

class TCell;
class TSpecial;

class TSwapElementsState : public TGameState {
public:
    TSwapElementsState(TGameStateQueue& queue, TCell& source, TCell& target);

    bool Initialize() override;
    void UpdateHelper() override;
    std::string GetName() const override { return "TSwapElementsState"; }

    TCell& SourceCell() const { return FSource; }
    TCell& TargetCell() const { return FTarget; }

private:
    void SwapBack();

    TCell& FSource;
    TCell& FTarget;
    bool FUndoSaved = false;
};

class TMatchState : public TGameState {
public:
    // Each special fired by the swap leaves the field's list of specials before matching and is
    // killed, which fires its effect.
    TMatchState(TGameStateQueue& queue, bool specialsFired, std::vector<TSpecial*> specials);

    bool Initialize() override;
    void UpdateHelper() override;
    void Finalize(bool removed) override;
    std::string GetName() const override { return "TMatchState"; }

    bool Matched() const { return FMatched; }

private:
    bool FSpecialsFired;
    std::vector<TSpecial*> FSpecials;
    bool FMatched = false;
};

class TPackState : public TGameState {
public:
    explicit TPackState(TGameStateQueue& queue) : TGameState(queue) {}

    bool Initialize() override;
    void UpdateHelper() override;
    std::string GetName() const override { return "TPackState"; }

private:
    bool FBlocked = false;
};

class TDropNewElementsState : public TGameState {
public:
    // The first fill of a sublevel avoids lines of three and is not followed by a match state.
    TDropNewElementsState(TGameStateQueue& queue, bool firstFill)
        : TGameState(queue), FFirstFill(firstFill) {}

    bool Initialize() override;
    void UpdateHelper() override;
    std::string GetName() const override { return "TDropNewElementsState"; }

private:
    bool FFirstFill;
};

class TShuffleState : public TGameState {
public:
    static constexpr int Attempts = 1001;
    static constexpr double SecondsPerPixel = 0.006;

    explicit TShuffleState(TGameStateQueue& queue) : TGameState(queue) {}

    bool Initialize() override;
    void UpdateHelper() override;
    std::string GetName() const override { return "TShuffleState"; }

private:
    void Shuffle();
    void Sparkle(const TCell& from, const TCell& to, double seconds);
};

// Clears a board without moves and fills it again, one cell a frame.
class TOutOfMovesState : public TGameState {
public:
    static constexpr double PopInSeconds = 0.3;

    explicit TOutOfMovesState(TGameStateQueue& queue) : TGameState(queue) {}

    bool Initialize() override;
    void UpdateHelper() override;
    std::string GetName() const override { return "TOutOfMovesState"; }

private:
    void KillElements();
    // Fills one empty cell; true once none is left.
    bool FillOneCell();

    TSeqFlow FFlow;
};

} // namespace qm
