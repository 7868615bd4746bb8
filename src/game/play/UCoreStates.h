#pragma once

// The campaign's play loop as game states: the waiting state that reads the player's clicks and
// watches the board, with the questions about the board that every state asks. The cascade
// (UCascadeStates.h), the states that end a sublevel (USublevelEndStates.h) and the developer's
// keys (UDeveloperKeys.h) come with it.

#include "UCascadeStates.h"
#include "UDeveloperKeys.h"
#include "UGAnimotion.h"
#include "UGameStateQueue.h"
#include "USublevelEndStates.h"

#include <memory>
#include <string>
#include <vector>

namespace qm {

class TCell;
class TParticleEffect;
class TSpecial;

// ---- board questions shared by the states ----

// Layers cleared and the box quota reached, or the field sees the last boxes resting.
bool IsSublevelDone(const TGameStateQueue& queue);
// Something is reshaping the board, so the waiting state leaves it alone.
bool BoardBusy(const TGameStateQueue& queue);
bool SublevelEnding(const TGameStateQueue& queue);

class IPlayManager;
class TField;

// What the core states ask of their queue, in a namespace of their own so that other units keep
// their own helpers of the same names.
namespace core {
// The queue's game manager; raises "TGameState.GameManager" when it has none.
IPlayManager& ManagerOf(const TGameStateQueue& queue);
// The field in play; raises "TGameState.Field" when there is none.
TField& FieldOf(const TGameStateQueue& queue);
// The layers are cleared and the box quota is reached.
bool GoalMet(const TGameStateQueue& queue);
// The player's swaps go into the event trace of the run, when it has one.
void TraceSwap(const TGameStateQueue& queue, const TCell& from, const TCell& to);
bool FieldRotating(const TGameStateQueue& queue);
bool LayerFading(const TGameStateQueue& queue);
// The field draws the effect and frees it when it is over.
void StartParticles(TField& field, std::unique_ptr<TParticleEffect> effect);
bool OrthogonalNeighbours(const TCell& a, const TCell& b);
} // namespace core

class TWaitState : public TGameState {
public:
    explicit TWaitState(TGameStateQueue& queue) : TGameState(queue) {}

    void UpdateHelper() override;
    bool Initialize() override { return true; }
    void Finalize(bool /*removed*/) override {}
    void MouseDown(int button, const TGInputState& input) override;
    void MouseMove(const TGInputState& input) override;
    void KeyDown(int key, const TGInputState& input) override;
    std::string GetName() const override { return "TWaitState"; }

    virtual bool IsInputBlocked() const;
    // Forgets the selection; `visual` also deselects the element.
    void DropSelection(bool visual);
    // A click (or, with `isDrag`, the pointer dragged) at a screen point.
    void ProcessEvent(int x, int y, bool isDrag);

    TCell* FirstCell() const { return FFirstCell; }

protected:
    // The developer's keys that put another element into the selected cell.
    bool EditElement(int key, const TGInputState& input);

private:
    bool SelectionLost() const;
    void CheckTimeOut();
    void WatchBoard();
    void CheckOutOfMoves();
    void CheckWin();
    void CheckCatchUp();
    void WinNow();
    void FailNow();
    bool DeveloperKey(int key, const TGInputState& input);
    TGIntPoint FirstColorCellPoint() const;
    void ReplaceEveryElement(int specialKind);

    TCell* FFirstCell = nullptr;
    int FCycledSpecial = 0;
};

} // namespace qm
