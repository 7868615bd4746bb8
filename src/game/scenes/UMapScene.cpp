#include "UMapScene.h"

#include "UGameData.h"
#include "UGameManager.h"
#include "UMapScreen.h"

namespace qm {

namespace {

// Seconds played per level: the earlier pass took longer than this one has so far.
constexpr double EarlierPassSeconds = 400.0;
constexpr double ThisPassSeconds = 500.0;

} // namespace

TMapScene::TMapScene(TGameData& data) : FGlobals(std::make_unique<TGameGlobals>(data)) {
    TGamePlayers& players = *data.Players;
    if (players.NamedPlayerCount() == 0) {
        const int slot = players.CurrentPlayerIndex();
        players.SetPlayerSlot(slot, players.NewPlayer("Builder"));
        players.SetCurrentPlayer(slot);
    }
    TGameManager& manager = FGlobals->Manager();
    TPlayerData& progress = manager.Player().Main;
    progress.Pass = 1;
    progress.Level = Level;
    progress.MaxLevelReached = Level;
    for (int level = 1; level <= TimedLevelCount; ++level) {
        manager.Player().AddLevelTime(level, 0, EarlierPassSeconds);
    }
    for (int level = 1; level < Level; ++level) {
        manager.Player().AddLevelTime(level, 1, ThisPassSeconds);
    }
    RegisterMapScreen();
    // Shown as the game shows it, with the resource set of the player's level.
    manager.ShowMapScreen(false);
    manager.SwitchPendingScreen();
}

TMapScene::~TMapScene() = default;

} // namespace qm
