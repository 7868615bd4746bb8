#pragma once

// The welcome for a newly made player: a few lines on what the builder is about to do, and the
// way on to the map (when the player was made to start playing) or back to the menu.

#include "UContinueScreen.h"

namespace qm {

class TWelcomeScreen : public TContinueScreen {
public:
    static constexpr const char* ClassName = "WelcomeScreen";

    using TContinueScreen::TContinueScreen;

    std::string GetClassName() const override { return ClassName; }
    void AfterLoad() override;

private:
    TScreenTextBlock FText;
};

void RegisterWelcomeScreen();

} // namespace qm
