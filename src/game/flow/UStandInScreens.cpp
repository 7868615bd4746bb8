/*
 * Screens with a single main button. A press, or AutoPressSeconds under the automatic player,
 * hands control to ContinueFromScreen. That function maps the screen's class name to the game
 * manager calls that follow it. Tick keeps the music updated while the screen is visible.
 */
#include "UStandInScreens.h"

#include "UGAppData.h"
#include "UGError.h"
#include "UGResManager.h"
#include "UGStrings.h"
#include "UGTimer.h"
#include "UGWidButton.h"
#include "UGameData.h"
#include "UGameManager.h"
#include "UMapRules.h"

#include <algorithm>

namespace qm {

bool TStandInScreen::AutoPress = false;

namespace {

// A next sublevel goes back to the game screen. The end of a pass in easter egg mode leaves that
// level. Any other outcome goes to the map in the player's replay mode.
void ContinueFromConstruction(TGameManager& manager) {
    TPlayer& player = manager.Player();
    const TWinLeadsTo next = manager.CompleteBankedWin();
    if (next == TWinLeadsTo::NextSublevel) {
        // The won sublevel's end state is still queued: back on the game screen it turns the
        // board into the next sublevel.
        manager.ShowGameScreen(false);
    } else if (player.EasterEggMode && next == TWinLeadsTo::PassEnd) {
        manager.LeaveEasterEggLevel();
    } else {
        manager.ShowMapScreen(player.ReplayMode);
    }
}

// The map's way on without waiting for its medal: a change due or left unfinished ends as the
// medal's arrival ends it, and the map's play follows unless the pass is over.
void ContinueFromMap(TGameManager& manager) {
    if (manager.Progress().LevelChangeRunning || MedalDue(manager)) {
        // If finishing the change leads anywhere but the map, the map's play is skipped.
        if (FinishLevelChange(manager) != map::TMapLeadsTo::StayOnMap) {
            return;
        }
    }
    PlayFromMap(manager);
}

void ContinueFromHelp(TGameManager& manager) {
    // Only Menu and Game have a way back; any other state throws.
    switch (manager.HelpReturnState) {
    case TScreenState::Menu:
        manager.ShowMenuScreen(false, false);
        break;
    case TScreenState::Game:
        manager.ShowGameScreen(false);
        break;
    default:
        throw EGError("THelpDialog.BackClick",
                      Format("no way back to screen %d", static_cast<int>(manager.HelpReturnState)));
    }
}

void ContinueFromMenu(TGameManager& manager) {
    TPlayer& player = manager.Player();
    // When every pass is finished outside easter egg mode, nothing is shown next.
    if (player.EasterEggMode) {
        manager.ShowGameScreen(false);
    } else if (!player.AllPassesFinished) {
        manager.ShowMapScreen(false);
    }
}

} // namespace

TStandInScreen::TStandInScreen(TGAppData& data, std::string className)
    : TGWidScreen(data), FClassName(std::move(className)) {}

void TStandInScreen::AfterLoad() {
    TGWidScreen::AfterLoad();
    // Every widget in the tree with the main button's name gets the handler, not just the first
    // one.
    for (TGWidgetIterator it(this); it.Current(); it.Next()) {
        if (it.Current()->Name == MainButtonName) {
            it.Current()->OnClick = [this](TGWidget&) { Continue(); };
        }
    }
}

void TStandInScreen::Tick(uint32_t counter, const TGInputState& state) {
    TGWidScreen::Tick(counter, state);
    // While the screen is hidden or has already continued, the music update and the auto press
    // both stop.
    if (!IsVisible() || FContinued) {
        return;
    }
    if (GameManagerExists()) {
        TheGameManager().UpdateMusic();
    }
    // Time is counted in interface clock steps. The auto press fires on the first tick at or after
    // AutoPressSeconds.
    FShownFor += AppData().InterfaceClock->Step;
    if (AutoPress && FShownFor >= AutoPressSeconds) {
        Continue();
    }
}

// The screen stays until the end of the frame; a second press before then changes nothing.
void TStandInScreen::Continue() {
    // Without a game manager the press is ignored and FContinued stays false, so a later press can
    // still continue.
    if (FContinued || !GameManagerExists()) {
        return;
    }
    FContinued = true;
    ContinueFromScreen(TheGameManager(), FClassName);
}

const std::vector<std::string>& StandInScreenNames() {
    static const std::vector<std::string> names = {};
    return names;
}

void RegisterStandInScreens() {
    for (const std::string& name : StandInScreenNames()) {
        // The captured name gives each registered class a screen that knows its own class name for
        // ContinueFromScreen.
        RegisterWidgetClass(name,
                            [name](TGAppData& data) { return std::make_unique<TStandInScreen>(data, name); });
    }
}

void ContinueFromScreen(TGameManager& manager, const std::string& screenName) {
    if (screenName == "SplashScreen") {
        manager.ShowSplashScreen2();
    } else if (screenName == "SplashScreen2") {
        manager.ShowLoadingScreen();
    } else if (screenName == "LoadingScreen") {
        // The menu is shown first, and the player change is announced after it.
        manager.ShowMenuScreen(true, false);
        manager.PlayerChanged();
    } else if (screenName == "MenuScreen") {
        ContinueFromMenu(manager);
    } else if (screenName == "MapScreen") {
        ContinueFromMap(manager);
    } else if (screenName == "ConstructionScreen") {
        ContinueFromConstruction(manager);
    } else if (screenName == "BonusScreen") {
        // A mode of 3 leads to the construction screen; every other mode returns to the game.
        if (manager.BonusScreenMode == 3) {
            manager.ShowConstructionScreen();
        } else {
            manager.ShowGameScreen(false);
        }
    } else if (screenName == "PuzzleScreen") {
        // The found pieces are cleared before play resumes.
        manager.ResetFoundPieces();
        manager.ShowGameScreen(false);
    } else if (screenName == "CreditsScreen") {
        // BonusScreenMode is compared here with the numeric value of TScreenState::Game.
        if (manager.BonusScreenMode == static_cast<uint8_t>(TScreenState::Game)) {
            manager.ShowGameScreen(false);
        } else {
            manager.ShowMenuScreen(false, false);
        }
    } else if (screenName == "CongratulationsScreen") {
        manager.ShowMenuScreen(false, true);
    } else if (screenName == "WelcomeScreen") {
        // A WelcomeMode of 6 goes to the map; any other value goes to the menu.
        if (manager.WelcomeMode == 6) {
            manager.ShowMapScreen(false);
        } else {
            manager.ShowMenuScreen(false, false);
        }
    } else if (screenName == "HelpScreen") {
        ContinueFromHelp(manager);
    } else {
        // Any other name is an error.
        throw EGError("ContinueFromScreen", Format("\"%s\" is no stand-in screen", screenName.c_str()));
    }
}

} // namespace qm
