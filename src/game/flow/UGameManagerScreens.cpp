/*
 * Moves the manager between its screens. Each Show method sets ScreenState and any data the next
 * screen reads (return flags, bonus mode, welcome mode, the help's return state), may refresh the
 * background, and then calls RequestScreen. RequestScreen only stores the screen and resource-set
 * names. The real switch happens in SwitchPendingScreen, which EndFrame calls once per frame after
 * the save trace and the sublevel-start trace; it hands the names to ScreenSwitcher when one is
 * set, or else selects the resource set and builds the screen from configuration. Level-bound
 * resource sets are named with LevelSetSuffix of the current level, both when shown and when
 * preloaded.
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

namespace {

// The puzzle screen pushes the clouds this far down.
constexpr int PuzzleCloudShift = 300;

} // namespace

// ---- screens ----

void TGameManager::Show(TScreenState state, const std::string& screenName, const std::string& resourceSetName,
                        bool refreshBackground) {
    // ScreenState changes at once, before the screen itself does, so code running in the rest of
    // this frame already sees the new state.
    ScreenState = state;
    if (refreshBackground) {
        RefreshBackground();
    }
    RequestScreen(screenName, resourceSetName);
}

void TGameManager::ShowLoadingScreen() {
    Show(TScreenState::Loading, "LoadingScreen", "LoadingScreen", false);
}

// Unless keepReturnFlags is set, the three return flags record which play screen the menu was
// opened from. ShowGameScreen reads them later to reopen that screen. For example, a menu opened
// from the puzzle screen sets only ReturnToPuzzle to true and the other two to false.
void TGameManager::ShowMenuScreen(bool keepReturnFlags, bool showHighScores) {
    if (!keepReturnFlags) {
        TPlayerData& progress = Progress();
        progress.ReturnToPuzzle = ScreenState == TScreenState::Puzzle;
        progress.ReturnToBonus = ScreenState == TScreenState::Bonus;
        progress.ReturnToConstruction = ScreenState == TScreenState::Construction;
    }
    MenuShowHighScores = showHighScores;
    Show(TScreenState::Menu, "MenuScreen", "MenuScreen", true);
}

// Goes back to play. It prepares the level and sublevel when needed, then either jumps to a
// waiting bonus, puzzle or construction screen or requests the game screen with the current
// level's resource set.
void TGameManager::ShowGameScreen(bool forceNewSublevel) {
    TPlayer& player = Player();
    // A completed monument is not played again: the map moves the player on first (a program
    // ended between the win and the map comes back to this).
    if (Progress().MonumentComplete && !player.EasterEggMode) {
        ShowMapScreen(player.ReplayMode);
        return;
    }
    // previous is kept because the preparation below runs with ScreenState set to Game for a
    // moment, and the state the player came from is needed again after it.
    const TScreenState previous = ScreenState;
    const bool returning = previous == TScreenState::Construction || previous == TScreenState::Bonus ||
                           previous == TScreenState::Puzzle;
    // A return from the construction, bonus or puzzle screen finds the sublevel already prepared,
    // and it is left as it is.
    if (!returning) {
        ScreenState = TScreenState::Game;
        TPlayerData& progress = Progress();
        // A sublevel already in progress, for example one restored from a save, is kept unless the
        // caller forces a new one. PrepareLevel gets true only when the level was entered before
        // and no new sublevel is forced.
        if (!progress.SublevelInProgress || forceNewSublevel) {
            PrepareLevel(progress.LevelEntered && !forceNewSublevel);
            PrepareSublevel();
        }
        progress.LevelEntered = true;
        if (WorkZoneLive) {
            FWorkZone->ReleaseDepartingWorkers();
        }
        Player().ClearConstructionMoves();
        // ScreenState goes back to previous so that a jump below to the bonus, puzzle or
        // construction screen starts from the state the player actually left, not from Game.
        ScreenState = previous;
    }
    // The easter-egg bonus screen shows once per easter-egg run. The flag is set before the jump,
    // so the next call goes on to the game screen.
    if (player.EasterEggMode && !player.EasterEggBonusShown) {
        player.EasterEggBonusShown = true;
        ShowBonusScreen(2);
        return;
    }
    // While IsInitalGameScreen is set in the game configuration, the return flags are neither read
    // nor cleared, and the game screen always opens.
    if (!FData.GameConfig->GetBoolDef("IsInitalGameScreen", false)) {
        TPlayerData& progress = Progress();
        // Each flag is cleared before its screen is shown, so that return happens once. Only the
        // first flag set counts, in the order puzzle, bonus, construction, and the flags after it
        // stay as they were.
        if (progress.ReturnToPuzzle) {
            progress.ReturnToPuzzle = false;
            ShowPuzzleScreen();
            return;
        }
        if (progress.ReturnToBonus) {
            progress.ReturnToBonus = false;
            ShowBonusScreen(2);
            return;
        }
        if (progress.ReturnToConstruction) {
            progress.ReturnToConstruction = false;
            ShowConstructionScreen();
            return;
        }
    }
    ScreenState = TScreenState::Game;
    // A return from the puzzle screen while the work zone is not live skips the background
    // refresh. Every other arrival refreshes it.
    if (previous != TScreenState::Puzzle || WorkZoneLive) {
        RefreshBackground();
    }
    RequestScreen("GameScreen", "Level" + LevelSetSuffix(Progress().Level));
}

// The trace records the level, the bricks in stock and the cells left to build, taken before the
// screen changes.
void TGameManager::ShowConstructionScreen() {
    TraceEvent(Format("construction %d stock %d cells-left %d", Progress().Level, Progress().BricksInStock,
                      RemainingConstructionCells()));
    Show(TScreenState::Construction, "ConstructionScreen",
         "ConstructionScreen" + LevelSetSuffix(Progress().Level), true);
    FTipManager->RemoveTips(TTipKind::Construction);
    FTipManager->AddTip(MakeTip(TTipKind::Construction));
}

// mode is narrowed to uint8_t, so only values from 0 to 255 keep their value.
void TGameManager::ShowBonusScreen(int mode) {
    BonusScreenMode = static_cast<uint8_t>(mode);
    Show(TScreenState::Bonus, "BonusScreen", "BonusScreen", true);
    FTipManager->RemoveTips(TTipKind::BonusScreen);
    FTipManager->AddTip(MakeTip(TTipKind::BonusScreen));
    Player().ClearConstructionMoves();
}

void TGameManager::ShowPuzzleScreen() {
    FTipManager->RemoveTips(TTipKind::PuzzleScreen);
    FTipManager->AddTip(MakeTip(TTipKind::PuzzleScreen));
    ScreenState = TScreenState::Puzzle;
    // The clouds are pushed down only when they are not already shifted, so a second visit does
    // not push them further.
    if (!FBackground->CloudsShifted()) {
        FBackground->ShiftClouds(PuzzleCloudShift, 0.0);
    }
    RequestScreen("PuzzleScreen", "PuzzleScreen" + LevelSetSuffix(Progress().Level));
}

// The current sublevel is abandoned only when the replay mode changes. Coming back to the map in
// the same mode keeps the sublevel in progress.
void TGameManager::ShowMapScreen(bool replay) {
    TPlayer& player = Player();
    if (replay != player.ReplayMode) {
        player.AbandonSublevel();
    }
    player.ReplayMode = replay;
    Show(TScreenState::Map, "MapScreen", "MapScreen" + LevelSetSuffix(Progress().Level), true);
}

// BonusScreenMode also holds the screen state the credits were opened from. Leaving the game
// screen this way marks the work zone as not live.
void TGameManager::ShowCreditsScreen() {
    BonusScreenMode = static_cast<uint8_t>(ScreenState);
    if (ScreenState == TScreenState::Game) {
        WorkZoneLive = false;
    }
    Show(TScreenState::Credits, "CreditsScreen", "MenuScreen", true);
}

void TGameManager::ShowCongratulationsScreen() {
    Show(TScreenState::Congratulations, "CongratulationsScreen", "CongratulationsScreen", true);
}

void TGameManager::ShowWelcomeScreen(int mode) {
    WelcomeMode = static_cast<uint8_t>(mode);
    Show(TScreenState::Welcome, "WelcomeScreen", "WelcomeScreen", true);
}

// HelpReturnState keeps the state the help was opened from. Leaving the game screen marks the work
// zone as not live, the same as for the credits.
void TGameManager::ShowHelpScreen() {
    HelpReturnState = ScreenState;
    if (ScreenState == TScreenState::Game) {
        WorkZoneLive = false;
    }
    Show(TScreenState::Help, "HelpScreen", "HelpScreen", true);
}

void TGameManager::ShowSplashScreen() {
    Show(TScreenState::Splash, "SplashScreen", "SplashScreen", false);
}

void TGameManager::ShowSplashScreen2() {
    Show(TScreenState::Splash, "SplashScreen2", "SplashScreen2", false);
}

// Only records the request. A second request made before the frame ends replaces the first,
// because only one screen can be pending.
void TGameManager::RequestScreen(const std::string& screenName, const std::string& resourceSetName) {
    FTipManager->ScreenChanging();
    if (screenName != "GameScreen") {
        // The bricks still on the site are the player's before another screen shows the stock.
        FWorkZone->CountWaitingBricks();
    }
    FPendingScreen = screenName;
    FPendingSet = resourceSetName;
    FScreenPending = true;
}

void TGameManager::SwitchPendingScreen() {
    if (!FScreenPending) {
        return;
    }
    FScreenPending = false;
    // A worker's lock on input ends with the screen that draws him.
    FWorkZone->ClearInputLock();
    // The switch may request again (a screen that continues at once); that request waits for the
    // next frame.
    const std::string screen = FPendingScreen;
    const std::string set = FPendingSet;
    if (ScreenSwitcher) {
        ScreenSwitcher(screen, set);
    } else {
        SwitchToScreen(screen, set);
    }
    // CurrentScreenName changes only after the switch has run, so ActiveScreenWidget and
    // SublevelLayout use the new name from then on.
    FData.CurrentScreenName = screen;
    TraceEvent("screen " + screen);
}

// Writes only when the game data has an event trace. Otherwise the event is dropped.
void TGameManager::TraceEvent(const std::string& event) const {
    if (TGEventTrace* trace = FData.EventTrace()) {
        trace->Write(event);
    }
}

// A sublevel starts for the trace when the board first waits for the player's move: filled,
// settled, and nothing but the waiting state at work.
void TGameManager::TraceSublevelStart() {
    if (!FSublevelStartToTrace || !FQueue || ScreenState != TScreenState::Game || !FField ||
        !FQueue->HasExact<TWaitState>() || BoardBusy(*FQueue) || !FField->IsStable() ||
        FQueue->HasExact<TMatchState>() || FQueue->HasExact<TGameToConstructionScreenState>()) {
        return;
    }
    // The flag is cleared at the first trace, so the sublevel's start is written once, however
    // many frames stay at rest afterwards.
    FSublevelStartToTrace = false;
    const TPlayerData& progress = Progress();
    TraceEvent(Format("sublevel-start %d.%d lives %d time %g", progress.Level, progress.SubLevel,
                      progress.Lives, FTimeBar->TimeLimit()));
    // The board follows the start line as one "board" event per row.
    for (const std::string& row : TraceBoardRows(*FField)) {
        TraceEvent("board " + row);
    }
}

void TGameManager::SwitchToScreen(const std::string& screenName, const std::string& resourceSetName) {
    FData.ResManager->SetResourceSet(resourceSetName);
    GetWidgetManager(FData).ShowScreenFromConfig(screenName);
}

// Returns null when the widget manager is not a TGWidgetManager, when it has no root, or when no
// child of the root carries the current screen's name.
TGWidget* TGameManager::ActiveScreenWidget() const {
    auto* widgets = dynamic_cast<TGWidgetManager*>(FData.WidgetManager.get());
    TGWidget* root = widgets ? widgets->Root() : nullptr;
    return root ? root->FindChild(FData.CurrentScreenName) : nullptr;
}

// The preload methods only select a resource set ahead of time. No screen state or pending request
// changes.
void TGameManager::PreloadMenu() {
    FData.ResManager->SetResourceSet("MenuScreen");
}

void TGameManager::PreloadLevel() {
    FData.ResManager->SetResourceSet("Level" + LevelSetSuffix(Progress().Level));
}

void TGameManager::PreloadMap() {
    FData.ResManager->SetResourceSet("MapScreen" + LevelSetSuffix(Progress().Level));
}

} // namespace qm
