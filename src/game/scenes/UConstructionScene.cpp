/*
 * Opens the configuration's construction screen on a game manager the scene owns, after making
 * sure a named player exists and giving that player's construction a fixed brick stock.
 */
#include "UConstructionScene.h"

#include "UConstructionScreen.h"
#include "UGError.h"
#include "UGameData.h"
#include "UGameManager.h"

namespace qm {

TConstructionScene::TConstructionScene(TGameData& data,
                                       const std::function<bool(const std::string&)>& openScreen)
    : FGlobals(std::make_unique<TGameGlobals>(data)) {
    TGamePlayers& players = *data.Players;
    // With no named player, a new one called Builder takes the current slot and becomes current,
    // so that Player() below has someone to build for.
    if (players.NamedPlayerCount() == 0) {
        const int slot = players.CurrentPlayerIndex();
        players.SetPlayerSlot(slot, players.NewPlayer("Builder"));
        players.SetCurrentPlayer(slot);
    }
    TGameManager& manager = FGlobals->Manager();
    TPlayer& player = manager.Player();
    player.FillConstructionCells();
    player.ActiveData().BricksInStock = BricksInStock;
    manager.RecreateConstruction();
    manager.ScreenState = TScreenState::Construction;
    RegisterConstructionScreen();
    if (!openScreen(TConstructionScreen::ClassName)) {
        throw EGError("TConstructionScene", "The configuration has no construction screen");
    }
}

TConstructionScene::~TConstructionScene() = default;

} // namespace qm
