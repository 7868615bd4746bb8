#pragma once

// The bonuses fired by a click on the bonus button, and the phantom bonus with its show.

#include "UBonusState.h"

#include <string>
#include <vector>

namespace qm {

// A bonus fired by a click on the button: its ready animation waits there, the click sends its
// flight off from the button's centre moved by (LaunchDX, LaunchDY).
class TButtonBonusState : public TBonusState {
public:
    using TBonusState::TBonusState;
    bool Initialize() override;
    void MouseDown(int button, const TGInputState& input) override;
    void MouseUp(int button, const TGInputState& input) override;

    bool Fired = false;

protected:
    virtual int LaunchDX() const { return 0; }
    virtual int LaunchDY() const { return 0; }
};

class TTimeLineFreezeBonusState : public TButtonBonusState {
public:
    using TButtonBonusState::TButtonBonusState;
    void UpdateHelper() override;
    std::string GetName() const override { return "TTimeLineFreezeBonusState"; }
    int BonusKind() const override { return bkTimeLineFreeze; }
};

class TX2BuildingMaterialsBonusState : public TButtonBonusState {
public:
    using TButtonBonusState::TButtonBonusState;
    void UpdateHelper() override;
    std::string GetName() const override { return "TX2BuildingMaterialsBonusState"; }
    int BonusKind() const override { return bkX2BuildingMaterials; }

    bool Applied = false;

protected:
    // The flight starts a little up and left of the button's centre, where its picture sits on
    // the button.
    int LaunchDX() const override { return -13; }
    int LaunchDY() const override { return -32; }
};

class TAddScoresBonusState : public TButtonBonusState {
public:
    using TButtonBonusState::TButtonBonusState;
    void UpdateHelper() override;
    std::string GetName() const override { return "TAddScoresBonusState"; }
    int BonusKind() const override { return bkAddScores; }

    bool Applied = false;
};

// Three marbles, chosen at random, become marbles that carry a line freeze, a cross fire or a
// diagonal strike: whichever of the three the button shows when it is clicked.
class TPhantomBonusState : public TBonusState {
public:
    static constexpr double DefinitionSeconds = 2.0;
    static constexpr double FlightSeconds = 0.6;
    static constexpr int Marbles = 3;

    using TBonusState::TBonusState;
    ~TPhantomBonusState() override;
    bool Initialize() override;
    void UpdateHelper() override;
    void Draw() override;
    void MouseDown(int button, const TGInputState& input) override;
    void MouseUp(int button, const TGInputState& input) override;
    std::string GetName() const override { return "TPhantomBonusState"; }
    int BonusKind() const override { return bkPhantomBonuses; }

    // 1 line freeze, 2 cross fire, 3 diagonal: the one the button shows now.
    int ShowingType() const;
    // Clicked: the chosen marbles are locked and the flights are on their way.
    bool EffectRunning() const { return Type != 0; }
    // The type chosen by the click; 0 before.
    int Type = 0;
    std::vector<TBonusTarget> Targets;

private:
    void ChooseTargets();
    void StartShow(int type);
    void Transform();

    double FShowTime = 0.0;
    int FShownType = 0;
    PGAnimotion FSparkle;
    std::vector<PGAnimotion> FFlights;
};

} // namespace qm
