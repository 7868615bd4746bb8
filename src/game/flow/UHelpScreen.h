#pragma once

// The help reached from the menu: the help dialog over the sky, whose Back leads to where the
// player came from.

#include "UContinueScreen.h"

namespace qm {

class THelpScreen : public TContinueScreen {
public:
    static constexpr const char* ClassName = "HelpScreen";

    using TContinueScreen::TContinueScreen;

    std::string GetClassName() const override { return ClassName; }
    void AfterLoad() override;
    void ScreenShown() override;
};

void RegisterHelpScreen();

} // namespace qm
