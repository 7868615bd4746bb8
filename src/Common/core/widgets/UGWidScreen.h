#pragma once

#include "UGWidImage.h"
#include "UGWidgetInput.h"

namespace qm {

// The base of every screen: a root-level picture that takes all the mouse, blocks what lies
// under it and starts hidden until it is shown with ShowScreen.
class TGWidScreen : public TGWidImage {
public:
    using TGWidImage::TGWidImage;

    std::string GetClassName() const override { return "Screen"; }
    void AfterLoad() override;
    bool AcceptsMouse() const override { return true; }
    bool IsModal() const override { return true; }
    bool IsScreen() const override { return true; }

    // Shows this screen through its ShowEffect on top of its siblings, and hides the screen
    // that was on top through that screen's HideEffect.
    void ShowScreen();
    // Called once the screen is shown; screens start their music, flows and so on here.
    virtual void ScreenShown() {}
    // Whether what the screen shows now moves in a way the player follows, or only ambient
    // things move; asked before each frame while the screen is on top and no widget is in a
    // show or hide effect (those are lively whatever the screen says).
    virtual TGFrameMotion FrameMotion() const = 0;
};

// A screen built from the configuration alone. It cannot tell which of its animations the
// player follows, so every frame counts as lively and is presented at the full rate.
class TGPlainScreen final : public TGWidScreen {
public:
    using TGWidScreen::TGWidScreen;

    TGFrameMotion FrameMotion() const override { return fmLively; }
};

} // namespace qm
