/*
 * Wires the congratulations screen once it has loaded. The Continue button and the text drawing
 * are hooked up first. Then, when the game data with its players and config is present, the screen
 * loads the congratulation text with the years of the finished pass, captions the rank and shows
 * one of the two eighth-monument pictures. The handlers are set before the data check, so Continue
 * and drawing still work when the rest is skipped.
 */
#include "UCongratulationsScreen.h"

#include "UGAppData.h"
#include "UGStrings.h"
#include "UGWidLabel.h"
#include "UGameData.h"
#include "UGameManager.h"
#include "UGamePlayers.h"

namespace qm {

void TCongratulationsScreen::AfterLoad() {
    TContinueScreen::AfterLoad();
    Named("ContinueBtn").OnClick = [this](TGWidget&) { Continue(); };
    OnAfterDraw = [this](TGWidget&) { FText.Draw(AppData()); };
    const auto* data = dynamic_cast<const TGameData*>(&AppData());
    if (!data || !data->Players || !data->GameConfig) {
        return;
    }
    const TPlayer& player = data->Players->CurrentPlayer();
    // The years are those of the pass the player has just finished, and they are passed by address
    // into the text block's loading below.
    const int years = player.Years(player.FinishedPass());
    if (GameManagerExists()) {
        TheGameManager().TraceEvent(Format("congratulations pass %d years %d", player.FinishedPass(), years));
    }
    FText.Load(*data->GameConfig, "Congratulation", &years);
    WidgetAs<TGWidLabel>(Named("RankLabel")).SetCaption(player.RankName());
    // A pass whose last finished level is 8 or more shows EighthMonumentSm; one that ended at 7
    // shows NoEighthMonumentSm instead.
    const bool eighth = player.ActiveData().LastFinishedLevel >= EighthMonumentFrom;
    Named("EighthMonumentSm").SetVisible(eighth);
    Named("NoEighthMonumentSm").SetVisible(!eighth);
}

void RegisterCongratulationsScreen() {
    RegisterWidgetClass<TCongratulationsScreen>(TCongratulationsScreen::ClassName);
}

} // namespace qm
