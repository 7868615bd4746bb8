#include "UHelpScreen.h"

#include "UGameDialogs.h"
#include "UGameManager.h"

namespace qm {

namespace {

constexpr const char* HelpDialog = "HelpDialog";

} // namespace

void THelpScreen::AfterLoad() {
    TContinueScreen::AfterLoad();
    TGWidget& dialog = Named(HelpDialog);
    dialog.SetVisible(false);
    // The help turns its own pages; Back from its first page leads on.
    if (auto* help = dynamic_cast<THelpDialog*>(&dialog)) {
        help->OnClose = [this] { Continue(); };
    } else {
        dialog.GetChild("BackBtn").OnClick = [this](TGWidget&) { Continue(); };
    }
}

void THelpScreen::ScreenShown() {
    Named(HelpDialog).Show();
}

void RegisterHelpScreen() {
    RegisterGameDialogClasses();
    RegisterWidgetClass<THelpScreen>(THelpScreen::ClassName);
}

} // namespace qm
