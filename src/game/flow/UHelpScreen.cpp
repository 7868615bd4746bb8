#include "UHelpScreen.h"

#include "UGameManager.h"

namespace qm {

namespace {

constexpr const char* HelpDialog = "HelpDialog";

} // namespace

void THelpScreen::AfterLoad() {
    TContinueScreen::AfterLoad();
    TGWidget& dialog = Named(HelpDialog);
    dialog.SetVisible(false);
    dialog.GetChild("BackBtn").OnClick = [this](TGWidget&) { Continue(); };
}

void THelpScreen::ScreenShown() {
    Named(HelpDialog).Show();
}

void RegisterHelpScreen() {
    RegisterWidgetClass<THelpScreen>(THelpScreen::ClassName);
}

} // namespace qm
