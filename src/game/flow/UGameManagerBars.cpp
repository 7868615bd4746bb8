/*
 * Answers the campaign's bar questions. Charges pass on to the board manager's bars except on the
 * puzzle screen. The time bar is rebuilt with the current sublevel's time limit. The level number,
 * brick counts, selected bonus and Marvane marble come from the player's progress and the current
 * level's configuration.
 */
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

void TGameManager::AddToBar(TBarKind bar, double amount) {
    if (ScreenState != TScreenState::Puzzle) {
        TBoardManager::AddToBar(bar, amount);
    }
}

// A fresh bar: a freeze or a locked lives display of the sublevel that ended goes with the old.
void TGameManager::RestartTimeBar() {
    // The bar takes the manager as its IBarHost, so it reads the level number, brick counts and
    // marble through the methods below.
    IBarHost& host = *this;
    FTimeBar = std::make_unique<TTimeBar>(host);
    // Without a sublevel node no time limit is set on the new bar.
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
    // A missing level node or attribute gives the large default 1000000.
    return level ? level->GetIntDef("MaxBricksPerObligatorySubLevel", 1000000) : 1000000;
}

char TGameManager::MarbleOfMarvane() const {
    PGXMLNode level = CurrentLevelConfig();
    const int colour = level ? level->GetIntDef("MarbleOfMarvane", 0) : 0;
    // Clamped to one digit character: 12 gives '9', -3 gives '0', and a missing level gives '0'.
    return static_cast<char>('0' + std::clamp(colour, 0, 9));
}

int TGameManager::SelectedBonusKind() const {
    return Progress().SelectedExtraBonus;
}

} // namespace qm
