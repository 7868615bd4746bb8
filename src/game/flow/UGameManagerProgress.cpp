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

using namespace manager;

// ---- progression ----

// The win counts from this moment: the save names the sublevel it leads to, so that a program
// ended during the celebration, the construction screen or the board's change does not lose it.
void TGameManager::SaveNextSublevelProgress() {
    TPlayerData& progress = Progress();
    TraceEvent(Format("sublevel-won %d.%d score %d", progress.Level, progress.SubLevel, progress.Score));
    int level = progress.Level;
    int subLevel = progress.SubLevel + 1;
    if (subLevel > FData.Players->SubLevelCountOf(level)) {
        if (level >= Player().LastPlayableLevel()) {
            // The pass ends here: the player stays on the finished level with its monument
            // complete until the map moves on to the congratulations and the next pass.
            subLevel = progress.SubLevel;
            progress.MonumentComplete = true;
        } else {
            subLevel = 1;
            ++level;
        }
    }
    Player().BankSublevelWin(level, subLevel);
    SaveGame();
}

// A save that fails (a full disk, a folder made read-only) must not end the game: the previous
// save stays whole, and the next save tries again.
void TGameManager::SaveGame() {
    const TPlayerData& progress = Progress();
    if (FSaveTrace) {
        std::printf("saving: level %d.%d\n", progress.SavedLevel(), progress.SavedSubLevel());
        std::fflush(stdout);
    }
    try {
        FData.Save();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Saving the game: %s\n", error.what());
        return;
    }
    TraceEvent("save");
    if (FSaveTrace) {
        std::printf("saved: level %d.%d\n", progress.SavedLevel(), progress.SavedSubLevel());
        std::fflush(stdout);
    }
}

void TGameManager::RestartLevelAfterGameOver() {
    Player().RestartLevelAfterGameOver();
}

void TGameManager::GoToNextSublevel() {}

void TGameManager::RestartSublevel(bool fromFirst) {
    const TPlayerData& progress = Progress();
    // After a game over the player's lives are already those of the fresh start.
    TraceEvent(Format("sublevel-lost %d.%d lives %d", progress.Level, progress.SubLevel,
                      fromFirst ? 0 : progress.Lives));
    if (fromFirst) {
        TraceEvent("game-over");
    }
}

void TGameManager::EndFrame() {
    if (FSaveTrace) {
        SaveGame();
    }
    TraceSublevelStart();
    FTipManager->Update();
    SwitchPendingScreen();
}

TWinLeadsTo TGameManager::CompleteBankedWin() {
    TPlayerData& progress = Progress();
    const int level = progress.Level;
    Player().CompleteBankedSublevel();
    TWinLeadsTo next = TWinLeadsTo::NextSublevel;
    if (progress.MonumentComplete) {
        next = TWinLeadsTo::PassEnd;
    } else if (progress.Level != level) {
        next = TWinLeadsTo::NextLevel;
    }
    if (next != TWinLeadsTo::NextSublevel) {
        // The new level starts afresh from the map; what was queued belonged to the old one.
        progress.LevelEntered = false;
        progress.SublevelInProgress = false;
        EmptyStateQueues();
        LevelJustFinished = !Player().EasterEggMode;
    }
    SaveGame();
    return next;
}

void TGameManager::FinishPass() {
    TPlayer& player = Player();
    if (player.ReplayMode) {
        // A replay ends without touching the campaign: the replay record starts over, and the
        // main record (with whether every pass is finished) stays as it was.
        player.ResetReplayRecord();
        ShowMenuScreen(false, false);
    } else {
        // The congratulations read the rank of the pass just finished.
        ShowCongratulationsScreen();
        player.StartNextPass();
    }
    SaveGame();
}

void TGameManager::LeaveEasterEggLevel() {
    TPlayer& player = Player();
    player.EasterEggPlayed = true;
    player.AbandonSublevel();
    ShowMenuScreen(false, false);
    player.EasterEggMode = false;
    SaveGame();
}

TCellsStructsArr TGameManager::SublevelLayout(int level, int subLevel) const {
    PGXMLNode levelNode = FData.Players->LevelNode(level);
    PGXMLCollection sublevels = levelNode ? levelNode->GetCollection("SubLevel") : nullptr;
    if (!sublevels || subLevel < 1 || static_cast<size_t>(subLevel) > sublevels->Count()) {
        throw EGError("TGameManager.SublevelLayout", Format("level %d has no sublevel %d", level, subLevel));
    }
    PGXMLNode sublevel = sublevels->GetItem(static_cast<size_t>(subLevel - 1));
    PGXMLNode fieldNode = FirstChild(*sublevel, "Field");
    if (!fieldNode) {
        throw EGError("TGameManager.SublevelLayout", sublevel->GetLocation() + " has no Field");
    }
    TSublevelParseContext context;
    context.TwoLayerCells = HasTwoLayerCells();
    context.PlayerName = Player().Name;
    context.Level = level;
    context.SubLevel = subLevel;
    context.ScreenName = FData.CurrentScreenName;
    return LoadSublevelData(*fieldNode, FField->RowCount, FField->ColCount, context);
}

// A win leads on within the level; a win that ends the level (or the pass) leaves the board as
// it is, and the map opens the next level on a board of its own.
bool TGameManager::PlanBoardChange(bool won, bool fromFirst, TBoardChange& change) {
    const TPlayerData& progress = Progress();
    if (won) {
        if (progress.MonumentComplete || progress.SavedLevel() != progress.Level) {
            return false;
        }
        change.Level = progress.SavedLevel();
        change.SubLevel = progress.SavedSubLevel();
    } else {
        change.Level = progress.Level;
        change.SubLevel = fromFirst ? 1 : progress.SubLevel;
    }
    change.Current = SublevelLayout(progress.Level, progress.SubLevel);
    change.Next = SublevelLayout(change.Level, change.SubLevel);
    return true;
}

} // namespace qm
