#pragma once

// The congratulations after a finished campaign pass: how many years the pass took the builder,
// the rank the high-score table gives them, and the eighth monument, small, when they built it.
// Continue leads to the menu with the high scores open.

#include "UContinueScreen.h"

namespace qm {

class TCongratulationsScreen : public TContinueScreen {
public:
    static constexpr const char* ClassName = "CongratulationsScreen";
    // The eighth monument counts once the pass ended past the seventh level.
    static constexpr int EighthMonumentFrom = 8;

    using TContinueScreen::TContinueScreen;

    std::string GetClassName() const override { return ClassName; }
    void AfterLoad() override;
    const TScreenTextBlock& Text() const { return FText; }

private:
    TScreenTextBlock FText;
};

void RegisterCongratulationsScreen();

} // namespace qm
