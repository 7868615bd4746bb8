/*
 * Implements the bonuses fired from the button and the phantom bonus. The three button bonuses
 * share TButtonBonusState's ready animation and launch, and each supplies an UpdateHelper that
 * applies its effect through the game manager at a point in the flight. The phantom bonus cycles
 * through three strike types on the button until clicked, then locks randomly chosen coloured
 * marbles, flies a sprite to each, and after FlightSeconds replaces each marble still in place
 * with a marble of its colour carrying the chosen strike. Targets it has not replaced are unlocked
 * when the state is destroyed.
 */
#include "UButtonBonusStates.h"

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

// ---- the button bonuses ----

bool TButtonBonusState::Initialize() {
    TBonusState::Initialize();
    // Must follow the base Initialize, which sets the button position the animation is placed at.
    ShowReadyAnimation();
    return true;
}

void TButtonBonusState::MouseDown(int /*button*/, const TGInputState& input) {
    PressUnlessFired(input, Fired);
}

void TButtonBonusState::MouseUp(int /*button*/, const TGInputState& input) {
    LaunchFromButton(input, Fired, LaunchDX(), LaunchDY());
}

void TTimeLineFreezeBonusState::UpdateHelper() {
    // Unlike the other two button bonuses, the freeze waits for the whole flight, not its first
    // channel, then acts and finishes in the same frame; without a manager it only finishes.
    if (Fired && FlightDone(FShown)) {
        if (IPlayManager* manager = GameManager()) {
            manager->FreezeTimeBar();
        }
        Finish();
    }
}

void TX2BuildingMaterialsBonusState::UpdateHelper() {
    if (Fired) {
        // "MultiplyTime" defaults to 20 when the node or the attribute is missing.
        StepFlight(Applied, [this] { GameManager()->StartDoubleMaterials(NodeFloat("MultiplyTime", 20.0)); });
    }
}

void TAddScoresBonusState::UpdateHelper() {
    if (Fired) {
        StepFlight(Applied, [this] { GameManager()->StartScoreMultiplier(NodeFloat("MultiplyTime", 20.0)); });
    }
}

// ---- TPhantomBonusState ----

TPhantomBonusState::~TPhantomBonusState() {
    for (const TBonusTarget& target : Targets) {
        // Targets already replaced, or taken by another strike, give null and are skipped.
        if (TSimpleElement* element = target.Live()) {
            element->Unlock();
        }
    }
}

bool TPhantomBonusState::Initialize() {
    TBonusState::Initialize();
    FShowTime = 0.0;
    StartShow(1);
    return true;
}

int TPhantomBonusState::ShowingType() const {
    // The type cycles 1, 2, 3, 1 and so on; if DefinitionSeconds were 2, a show time of 5 s gives
    // 5/2 = 2, then 2 % 3 + 1 = 3.
    return static_cast<int>(FShowTime / DefinitionSeconds) % 3 + 1;
}

// The definition of the type on show, and a sparkle that comes and goes over it.
void TPhantomBonusState::StartShow(int type) {
    IPlayHost& host = Host();
    const std::string folder = SpecialFolder(bkPhantomBonuses);
    Show(LoopingSprite(host, folder + "/SpecialDef" + std::to_string(type), DefinitionSeconds, ButtonX,
                       ButtonY),
         ButtonX, ButtonY);
    FShowsReady = true;
    FSparkle = LoopingSprite(host, folder + "/SpecialAdd", 1.0, ButtonX, ButtonY);
    FShownType = type;
}

void TPhantomBonusState::UpdateHelper() {
    // Type 0 means the button has not been clicked yet; only the show time advances, and the look
    // is swapped when the cycled type changes.
    if (Type == 0) {
        const int before = ShowingType();
        Host().GameClock().AddStep(FShowTime);
        if (ShowingType() != before) {
            StartShow(ShowingType());
        }
        return;
    }
    AdvanceEffectClock();
    // The transform waits until the flights have had FlightSeconds of effect time.
    if (EffectTime() >= FlightSeconds) {
        Transform();
        Finish();
    }
}

void TPhantomBonusState::Draw() {
    if (!Running) {
        return;
    }
    TBonusState::Draw();
    // The sparkle shows in the second half of each second, from half a second on.
    if (Type == 0 && FSparkle && FShowTime >= 0.5 && std::fmod(FShowTime - 0.5, 2.0) >= 1.0) {
        DrawAnimotion(Host(), *FSparkle);
    }
    for (const PGAnimotion& flight : FFlights) {
        DrawAnimotion(Host(), *flight);
    }
}

void TPhantomBonusState::MouseDown(int /*button*/, const TGInputState& input) {
    PressUnlessFired(input, Type != 0);
}

void TPhantomBonusState::MouseUp(int /*button*/, const TGInputState& input) {
    if (Type != 0 || IsBlocked() || !ButtonClicked(input)) {
        return;
    }
    // The strike taken is the type on show at the moment of the release.
    Type = ShowingType();
    Host().PlayBlastSound(BonusKind());
    Show(nullptr, ButtonX, ButtonY);
    ChooseTargets();
    StartEffectClock();
    // With no marble found, the state ends at once and nothing flies.
    if (Targets.empty()) {
        Finish();
    }
}

void TPhantomBonusState::ChooseTargets() {
    TField& field = Board();
    const int rows = field.LastRow - field.FirstRow;
    const int cols = field.LastCol - field.FirstCol;
    if (rows <= 0 || cols <= 0) {
        return;
    }
    const std::string sequence = SpecialFolder(bkPhantomBonuses) + "/SpecialAct" + std::to_string(Type);
    // Up to 1000 random draws look for `Marbles` distinct cells, so fewer targets are taken when
    // too few marbles qualify.
    for (int draw = 0; draw < 1000 && static_cast<int>(Targets.size()) < Marbles; ++draw) {
        TCell& cell = field.Cell(field.FirstRow + static_cast<int>(Random(static_cast<uint32_t>(rows))),
                                 field.FirstCol + static_cast<int>(Random(static_cast<uint32_t>(cols))));
        TSimpleElement* element = cell.Element.get();
        const bool taken = std::any_of(Targets.begin(), Targets.end(),
                                       [&](const TBonusTarget& target) { return target.Cell == &cell; });
        if (taken || !ColouredMarble(element) || element->IsLocked() || element->IsDying()) {
            continue;
        }
        // Locking makes IsBadTarget reject the marble for other bonuses while the flight is on its
        // way.
        element->Lock();
        Targets.push_back({&cell, element});
        FFlights.push_back(
            FlyingSprite(Host(), sequence, {ButtonX, ButtonY}, field.CellCentre(cell), FlightSeconds));
    }
}

// Each chosen marble becomes a marble of its colour that carries the chosen strike.
void TPhantomBonusState::Transform() {
    IPlayHost& host = Host();
    TField& field = Board();
    for (TBonusTarget& target : Targets) {
        // Skips a target whose cell no longer holds its marble, or whose element is no longer a
        // plain coloured marble.
        const TMarble* marble = ColouredMarble(target.Live());
        if (!marble) {
            continue;
        }
        const TGIntPoint centre = field.CellCentre(*target.Cell);
        const char color = marble->Color;
        std::unique_ptr<TSimpleElement> replacement;
        // Type 1 gives a line freeze and type 2 a cross-fire; any other value gives a diagonal.
        if (Type == 1) {
            replacement = NewElement<TMarbleWithLineFreeze>(host, centre.X, centre.Y, color);
        } else if (Type == 2) {
            replacement = NewElement<TMarbleWithCrossFire>(host, centre.X, centre.Y, color);
        } else {
            replacement = NewElement<TMarbleWithDiagonal>(host, centre.X, centre.Y, color);
        }
        replacement->Init();
        target.Cell->Element = std::move(replacement);
        // Clearing the element makes Live report nothing, so the destructor does not unlock the
        // replaced marble.
        target.Element = nullptr;
    }
    FFlights.clear();
}
} // namespace qm
