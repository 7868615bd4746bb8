#pragma once

// The corner-stone group of the bonuses: the stone planted down a column, and the teleport stone
// in its two stages.

#include "UAimedBonusStates.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qm {

class TElementShaking;

// Plants a column: every element of the column is struck from below, one after the other.
class TCornerStoneDownBonusState : public TMouseBonuseState {
public:
    static constexpr double MoteInterval = 0.1;

    using TMouseBonuseState::TMouseBonuseState;
    std::string GetName() const override { return "TCornerStoneDownBonusState"; }
    int BonusKind() const override { return bkCornerStoneDown; }
    bool IsBadTarget(const TCell& cell) const override;

    // The column highlighted under the pointer; -1 for none.
    int HoverColumn = -1;

protected:
    void Fire(TCell& target) override;
    void DrawArmed() override;
    void PointerMoved() override;

private:
    double FMoteTime = 0.0;
};

// The column struck by the corner-stone-down bonus, bottom first.
class TPlantedColumnState : public TGameState {
public:
    static constexpr uint32_t PlantTint = 0xFF955626;

    TPlantedColumnState(TGameStateQueue& queue, PGXMLNode node, int column);
    ~TPlantedColumnState() override;

    bool Initialize() override;
    void UpdateHelper() override;
    void Finalize(bool removed) override;
    std::string GetName() const override { return "TPlantedColumnState"; }

    int Column = 0;

private:
    struct TPlant {
        TBonusTarget Target;
        double Start = 0.0;
        PGAnimotion Animotion;
        bool Started = false;
    };

    void DrawAfterCells();

    PGXMLNode FNode;
    std::vector<TPlant> FPlants;
    double FTime = 0.0;
    double FBlastedDelay = 0.0;
    double FDoneAt = -1.0;
    bool FListening = false;
};

class TCornerStoneTeleportBonusState : public TMouseBonusStateExt {
public:
    using TMouseBonusStateExt::TMouseBonusStateExt;
    void Finalize(bool removed) override;
    std::string GetName() const override { return "TCornerStoneTeleportBonusState"; }
    int BonusKind() const override { return bkCornerStoneTeleport; }
    bool IsBadTarget(const TCell& cell) const override;

protected:
    void Fire(TCell& target) override;

private:
    TCell* FChosen = nullptr;
};

// The first stage again, armed at once: the player cancelled the second stage.
class TCornerStoneTeleportBonusStateReady : public TCornerStoneTeleportBonusState {
public:
    using TCornerStoneTeleportBonusState::TCornerStoneTeleportBonusState;
    bool Initialize() override;
    std::string GetName() const override { return "TCornerStoneTeleportBonusStateReady"; }
};

// The second stage of the teleport: the lifted element hangs on the pointer until the player
// picks the element that takes the teleport stone's place.
class TCornerStoneTeleportBonusState2 : public TBonusState {
public:
    static constexpr double TurnSeconds = 1.0;

    TCornerStoneTeleportBonusState2(TGameStateQueue& queue, PGXMLNode node,
                                    std::unique_ptr<TSimpleElement> carried, int x, int y);
    ~TCornerStoneTeleportBonusState2() override;

    // The bar was emptied by the first stage; the second takes only the button's place.
    bool Initialize() override;
    void UpdateHelper() override;
    void Draw() override;
    // Taken out from outside: the carried element goes back as a right click would put it.
    void Finalize(bool removed) override;
    void MouseDown(int button, const TGInputState& input) override;
    void MouseUp(int button, const TGInputState& input) override;
    void MouseMove(const TGInputState& input) override;
    std::string GetName() const override { return "TCornerStoneTeleportBonusState2"; }
    int BonusKind() const override { return bkCornerStoneTeleport; }
    bool IsBadTarget(const TCell& cell) const override;

    bool EffectRunning() const { return FEffectRunning; }
    TSimpleElement* Carried() const { return FCarried.get(); }
    // The cell holding the locked teleport stone; null when there is none.
    TCell* FindStone() const;

    TCell* TargetCell = nullptr;
    int PointerX = 0;
    int PointerY = 0;
    int MouseDX = 0;
    int MouseDY = 0;

private:
    // Frees the stone and puts the carried element back in its cell, deselected; false when the
    // field has no stone.
    bool PutBack();
    void Teleport(TCell& target);

    std::unique_ptr<TSimpleElement> FCarried;
    TBonusTarget FStone;
    TBonusTarget FTarget;
    bool FEffectRunning = false;
    PGAnimotion FCarriedLook;
    std::vector<PGAnimotion> FTurns;
    std::vector<std::unique_ptr<TElementShaking>> FShakes;
};

} // namespace qm
