/*
 * Shows the welcome screen: its continue button continues, and a text block loaded from the
 * "Welcome" configuration draws over the finished screen.
 */
#include "UWelcomeScreen.h"

#include "UGAppData.h"

namespace qm {

void TWelcomeScreen::AfterLoad() {
    TContinueScreen::AfterLoad();
    Named("ContinueBtn").OnClick = [this](TGWidget&) { Continue(); };
    OnAfterDraw = [this](TGWidget&) { FText.Draw(AppData()); };
    // Without a game configuration the text block is never loaded.
    if (const IGXMLNode* config = GameConfig()) {
        FText.Load(*config, "Welcome");
    }
}

void RegisterWelcomeScreen() {
    RegisterWidgetClass<TWelcomeScreen>(TWelcomeScreen::ClassName);
}

} // namespace qm
