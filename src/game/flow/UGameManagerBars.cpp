#include "UGameManager.h"

#include "UBonusStates.h"
#include "UCampaignSecretMaps.h"
#include "UCoreStates.h"
#include "UElements.h"
#include "UFrozenRowState.h"
#include "UGError.h"
#include "UGEventTrace.h"
#include "UGGraphicsDevice.h"
#include "UGRandom.h"
#include "UGResManager.h"
#include "UGStrings.h"
#include "UGWidgetManager.h"
#include "UGameData.h"
#include "UParticleSystem.h"
#include "USecretMapStates.h"
#include "USpecials.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace qm {

// ---- IPlayManager: the bars ----

void TGameManager::RemoveTimeLineFreezeStates() {
    if (FQueue) {
        FQueue->RemoveAllOf<TTimeLineFreezeBonusState>();
    }
}

bool TGameManager::TimeBarPaused() const {
    return FTimeBar->Paused();
}

bool TGameManager::TimeBarStopped() const {
    return FTimeBar->IsStopped();
}

bool TGameManager::TimeBarRunningOrStopped() const {
    return FTimeBar->IsRunningOrStopped();
}

void TGameManager::StepTimeBar(double rate) {
    FTimeBar->Step(rate);
}

void TGameManager::DrainTimeBar(bool award) {
    FTimeBar->Drain(award);
}

void TGameManager::LockLivesDisplay() {
    FTimeBar->LockLives();
}

bool TGameManager::BarFull(TBarKind bar) const {
    switch (bar) {
    case TBarKind::Brick:
        return FBrickBar->IsFull();
    case TBarKind::Shuffle:
        return FShuffleBar->IsFull();
    case TBarKind::Bonus:
        return FBonusBar->IsFull();
    }
    return false;
}

void TGameManager::AddToBar(TBarKind bar, double amount) {
    if (ScreenState == TScreenState::Puzzle) {
        return;
    }
    switch (bar) {
    case TBarKind::Brick:
        FBrickBar->Add(amount);
        break;
    case TBarKind::Shuffle:
        FShuffleBar->Add(amount);
        break;
    case TBarKind::Bonus:
        FBonusBar->Add(amount);
        break;
    }
}

void TGameManager::CollectBrickBar() {
    FBrickBar->Collect();
}

void TGameManager::EndDoubleMaterials() {
    FBrickBar->EndDouble();
}

// The charge stays for the next sublevel of the level; only a player without a bonus to charge
// has the bar put away.
void TGameManager::RefreshBonusDisplay() {
    FBonusBar->SetVisible(Progress().SelectedExtraBonus != bkNone);
}

// A fresh bar: a freeze or a locked lives display of the sublevel that ended goes with the old.
void TGameManager::RestartTimeBar() {
    IBarHost& host = *this;
    FTimeBar = std::make_unique<TTimeBar>(host);
    if (PGXMLNode sublevel = SubLevelNode()) {
        FTimeBar->SetTimeLimit(sublevel->GetFloat("TimeLimit"));
    }
}

// ---- IBarHost ----

int TGameManager::LevelNumber() const {
    return Progress().Level;
}

int TGameManager::BricksInSublevel() const {
    return Progress().BricksInSublevel;
}

int TGameManager::MaxBricksPerObligatorySubLevel() const {
    PGXMLNode level = CurrentLevelConfig();
    return level ? level->GetIntDef("MaxBricksPerObligatorySubLevel", 1000000) : 1000000;
}

char TGameManager::MarbleOfMarvane() const {
    PGXMLNode level = CurrentLevelConfig();
    const int colour = level ? level->GetIntDef("MarbleOfMarvane", 0) : 0;
    return static_cast<char>('0' + std::clamp(colour, 0, 9));
}

int TGameManager::SelectedBonusKind() const {
    return Progress().SelectedExtraBonus;
}

bool TGameManager::BonusStateQueued() const {
    return FQueue && FQueue->HasKindOf<TBonusState>();
}

bool TGameManager::EndStateQueued() const {
    return FQueue && (SublevelEnding(*FQueue) || FQueue->HasExact<TGameToConstructionScreenState>());
}

bool TGameManager::ExtraLifeAnimationShown() const {
    return FView && FView->ExtraLifeAnimationShown();
}

} // namespace qm
