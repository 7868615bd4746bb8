#pragma once

// The screens a start passes before the menu: two splash screens that dissolve in, stay a moment
// and dissolve out, and the loading screen, whose row of indicators fills over the configured
// loading time while the sounds load on their thread. Once both are done its line of text
// blinks an invitation, and a click or a key fades it to black and on to the menu.

#include "UGWidScreen.h"

#include <memory>
#include <string>

namespace qm {

// What the front screens learn from the program around them.
class IFrontScreensHost {
public:
    virtual ~IFrontScreensHost() = default;
    // True once the sound-loading thread has ended, whether or not every sound loaded.
    virtual bool SoundsLoaded() const = 0;
    // Starts the sound-loading thread unless it runs already: the loading screen starts it as
    // it opens, so the sounds load while its wells fill.
    virtual void StartSoundLoading() = 0;
    // The operating system's language, which chooses the logos when no language is forced.
    virtual int SystemLanguageId() const = 0;
};

// The loading screen's clock and rules, apart from drawing: how many indicators show, when the
// player may continue, and the fade to black after that.
class TLoadingProgress {
public:
    static constexpr int Indicators = 7;
    static constexpr double FadeSeconds = 0.5;
    static constexpr double WellFillSeconds = 0.4;

    explicit TLoadingProgress(double loadingTime);

    // One drawn frame of `seconds`; `soundsLoaded` is the loading thread's state now.
    void Step(double seconds, bool soundsLoaded);
    // The indicators filled so far, from the left: they fill over the loading time, whatever the
    // real progress of the sounds.
    int FilledIndicators() const;
    // How far the ink of well `index` (from 0) has spread, from 0 when it starts to fill to 1
    // once it is full, WellFillSeconds later.
    double WellLevel(int index) const;
    // Both the loading time has passed and the sounds are loaded: the player may continue.
    bool Ready() const;
    // A click or a key: starts the fade when the screen is ready; earlier ones do nothing.
    void Continue();
    bool Leaving() const { return FLeaving; }
    // The fade has run its time: the game goes on to the menu.
    bool FadeDone() const { return FLeaving && FFadeTime > FadeSeconds; }
    // The opacity (0 to 255) of the black over the screen while it fades.
    int FadeAlpha() const;
    // The opacity (0 to 255) of the blinking invitation.
    int PromptAlpha() const;
    double Elapsed() const { return FElapsed; }

private:
    double FLoadingTime;
    double FElapsed = 0.0;
    double FFadeTime = 0.0;
    bool FLoaded = false;
    bool FLeaving = false;
};

// The splash screens' clock: the screen stays this long between its dissolves, or until a click
// or a key cuts the stay short.
class TSplashStay {
public:
    static constexpr double StaySeconds = 1.0;

    // One frame drawn without an effect; true once, when the stay has just ended.
    bool Step(double seconds);
    // A click or a key during the stay ends it at the next frame.
    void Skip();

private:
    double FElapsed = 0.0;
    bool FEnded = false;
};

class TSplashScreen : public TGWidScreen {
public:
    static constexpr double DissolveSeconds = 1.5;

    // `className` is "SplashScreen" or "SplashScreen2"; each leads to the next screen of the start.
    TSplashScreen(TGAppData& data, std::string className);

    std::string GetClassName() const override { return FClassName; }
    void AfterLoad() override;
    void DrawSelf() override;
    void MouseDown(int button, const TGInputState& state) override;
    void KeyDown(int key, const TGInputState& state) override;
    TGFrameMotion FrameMotion() const override { return fmLively; }

private:
    void GoOn();

    std::string FClassName;
    TSplashStay FStay;
};

class TLoadingScreen : public TGWidScreen {
public:
    static constexpr const char* ClassName = "LoadingScreen";
    static constexpr int IndicatorFirstX = 30;
    static constexpr int IndicatorStep = 70;
    static constexpr int IndicatorY = 400;
    static constexpr int IndicatorSize = 60;
    // The language whose logos every other language falls back to.
    static constexpr int FallbackLanguageId = 1033;

    TLoadingScreen(TGAppData& data, IFrontScreensHost& host);

    std::string GetClassName() const override { return ClassName; }
    void AfterLoad() override;
    void DrawSelf() override;
    void MouseDown(int button, const TGInputState& state) override;
    void KeyDown(int key, const TGInputState& state) override;
    TGFrameMotion FrameMotion() const override { return fmLively; }

    const TLoadingProgress& Progress() const { return *FProgress; }
    // The language id the logos are drawn in.
    const std::string& LogoLanguage() const { return FLogoLanguage; }

    // Set when the automatic player runs: the screen continues by itself once it is ready.
    static bool AutoContinue;

private:
    std::string ChooseLogoLanguage() const;
    void ShowIndicators();
    void DrawLogos();
    void DrawTextAndFade();
    void Leave();

    IFrontScreensHost& FHost;
    std::unique_ptr<TLoadingProgress> FProgress;
    std::string FLogoLanguage;
    bool FLeft = false;
};

// Registers the three screens' classes; `host` outlives every screen made.
void RegisterFrontScreens(IFrontScreensHost& host);

} // namespace qm
