/*
 * Runs the screens shown before the menu. Two splash screens dissolve in, stay, dissolve out and
 * go on. The loading screen fills its indicators by a clock, waits for the sounds and for the
 * player, then fades to black before going on. TLoadingProgress and TSplashStay hold the timing
 * without drawing and are stepped by the screens' DrawSelf with the interface clock's step, so
 * time passes only while a screen draws. RegisterFrontScreens registers the three screen classes.
 */
#include "UFrontScreens.h"

#include "UGAppData.h"
#include "UGDialogEffects.h"
#include "UGError.h"
#include "UGFont.h"
#include "UGGraphicsDevice.h"
#include "UGResManager.h"
#include "UGStrings.h"
#include "UGTimer.h"
#include "UGWidImage.h"
#include "UGameData.h"
#include "UGameManager.h"
#include "UStandInScreens.h"

#include <algorithm>
#include <cmath>

namespace qm {

// When set, the loading screen goes on by itself as soon as it is ready.
bool TLoadingScreen::AutoContinue = false;

namespace {

constexpr const char* FirstSplashName = "SplashScreen";
constexpr const char* IndicatorPrefix = "LoadingAni";
constexpr const char* LogoBackName = "BackWidget";
constexpr const char* TextFont = "FntDefWhite";
constexpr const char* FrontScreensPool = "FrontScreensPool";
constexpr const char* LogoPool = "LogoPool";
constexpr const char* Backdrop = "ui/front/LoadingBack";
constexpr const char* IndicatorFill = "ui/front/LoadingFill";
constexpr const char* LoadingText = "@ULoadingScreen1";
constexpr const char* ContinueText = "@ULoadingScreen2";
constexpr double LoadingTextX = 363;
constexpr double ContinueTextX = 313;
constexpr double TextY = 535;
// The invitation's blink: its opacity follows |sin| of this many radians a second.
constexpr double BlinkRate = 5.0;
// The indicators fill half a second ahead of the clock, so the last one is in before the end.
constexpr double IndicatorLead = 0.5;
constexpr uint32_t OpaqueWhite = 0xFFFFFFFFu;
constexpr uint32_t Black = 0x00000000u;
constexpr double ScreenWidth = 800;
constexpr double ScreenHeight = 600;
// How far past the rim a filling drop spreads before it settles.
constexpr double WellOvershoot = 0.12;
constexpr double Pi = 3.14159265358979323846;

struct TLogoPlace {
    const char* Name;
    double X;
    double Y;
};
// The developer logo sits at the right and the two publisher logos at the left; each sequence name
// gets the chosen language id appended.
constexpr TLogoPlace LogoPlaces[] = {{"LogoDev", 700, 500}, {"LogoPub", 0, 500}, {"LogoPub2", 101, 500}};

// Turns a share of 0 .. 1 into a byte: 0.5 gives lrint(127.5) = 128, and values outside the range
// are held at 0 and 255.
int ByteOf(double share) {
    return std::clamp(static_cast<int>(std::lrint(share * 255)), 0, 255);
}

// Keeps the colour's red, green and blue and replaces its alpha.
uint32_t WithAlpha(uint32_t rgb, int alpha) {
    return (static_cast<uint32_t>(alpha) << 24) | (rgb & 0x00FFFFFFu);
}

TGWidget& NamedChild(TGWidget& root, const std::string& name) {
    // Walks the widgets from root onward and returns the first one with that name; raises when
    // none matches.
    for (TGWidgetIterator it(&root); it.Current(); it.Next()) {
        if (it.Current()->Name == name) {
            return *it.Current();
        }
    }
    throw EGError("TLoadingScreen.AfterLoad", Format("widget \"%s\" not found", name.c_str()));
}

TGWidImage& NamedImage(TGWidget& root, const std::string& name) {
    // Raises when the named widget is not an image.
    auto* image = dynamic_cast<TGWidImage*>(&NamedChild(root, name));
    if (!image) {
        throw EGError("TLoadingScreen.AfterLoad", Format("widget \"%s\" is no image", name.c_str()));
    }
    return *image;
}

} // namespace

// ---- the loading screen's clock ----

TLoadingProgress::TLoadingProgress(double loadingTime) : FLoadingTime(loadingTime) {}

void TLoadingProgress::Step(double seconds, bool soundsLoaded) {
    // The sounds' state comes from the latest step. Fade time runs only after Continue has been
    // accepted.
    FElapsed += seconds;
    FLoaded = soundsLoaded;
    if (FLeaving) {
        FFadeTime += seconds;
    }
}

int TLoadingProgress::FilledIndicators() const {
    // With a loading time of 4 s, at 1.5 s the share is (1.5 + 0.5) / 4 = 0.5, so half the
    // indicators show. The share stops at 1, and a loading time of 0 or less fills them all.
    const double share = FLoadingTime > 0 ? std::min((FElapsed + IndicatorLead) / FLoadingTime, 1.0) : 1.0;
    // Rounded to the nearest, ties to the even neighbour.
    return static_cast<int>(std::lrint(share * Indicators));
}

double TLoadingProgress::WellLevel(int index) const {
    if (FLoadingTime <= 0) {
        return 1.0;
    }
    // A well counts as filled from the moment the loading share passes its middle.
    const double start = (index + 0.5) * FLoadingTime / Indicators;
    // Each well ramps from 0 to 1 over WellFillSeconds once the leading clock passes its start.
    return std::clamp((FElapsed + IndicatorLead - start) / WellFillSeconds, 0.0, 1.0);
}

bool TLoadingProgress::Ready() const {
    // Needs both the full loading time and the sounds.
    return FElapsed >= FLoadingTime && FLoaded;
}

void TLoadingProgress::Continue() {
    // A request made before Ready is dropped, not kept for later.
    if (Ready()) {
        FLeaving = true;
    }
}

int TLoadingProgress::FadeAlpha() const {
    // Grows from 0 to 255 over FadeSeconds of leaving and stays at 255 afterwards.
    return ByteOf(FFadeTime / FadeSeconds);
}

int TLoadingProgress::PromptAlpha() const {
    // |sin| at 5 radians a second repeats every pi / 5 s, about 0.63 s, and reaches full
    // transparency each time.
    return ByteOf(std::fabs(std::sin(FElapsed * BlinkRate)));
}

// ---- the splash screens' clock ----

bool TSplashStay::Step(double seconds) {
    // Returns true exactly once, on the first step whose total passes StaySeconds.
    if (FEnded) {
        return false;
    }
    FElapsed += seconds;
    if (FElapsed > StaySeconds) {
        FEnded = true;
        return true;
    }
    return false;
}

void TSplashStay::Skip() {
    // Lifts the time up to StaySeconds without passing it, so the next step with any positive time
    // ends the stay.
    FElapsed = std::max(FElapsed, StaySeconds);
}

// ---- splash screens ----

TSplashScreen::TSplashScreen(TGAppData& data, std::string className)
    : TGWidScreen(data), FClassName(std::move(className)) {}

void TSplashScreen::AfterLoad() {
    TGWidScreen::AfterLoad();
    // Both effects dissolve over DissolveSeconds, one for showing and one for hiding.
    ShowEffect = std::make_shared<TFakeDissolveEffect>(AppData(), *this, true, DissolveSeconds);
    HideEffect = std::make_shared<TFakeDissolveEffect>(AppData(), *this, false, DissolveSeconds);
}

// The stay is counted only while the screen draws itself outside its dissolves.
void TSplashScreen::DrawSelf() {
    TGWidScreen::DrawSelf();
    // No stay time passes during the dissolves.
    if (IsInEffect()) {
        return;
    }
    if (FStay.Step(AppData().InterfaceClock->Step)) {
        // The handler clears itself before going on, so the end of any later effect does not go on
        // again.
        OnEffectEnd = [this](TGWidget&) {
            OnEffectEnd = nullptr;
            GoOn();
        };
        // Hide starts the hiding dissolve, and the end of that dissolve runs the handler.
        Hide();
    }
}

void TSplashScreen::MouseDown(int button, const TGInputState& state) {
    TGWidScreen::MouseDown(button, state);
    // The base handling runs first; any press then cuts the stay short.
    FStay.Skip();
}

void TSplashScreen::KeyDown(int key, const TGInputState& state) {
    TGWidScreen::KeyDown(key, state);
    FStay.Skip();
}

void TSplashScreen::GoOn() {
    if (GameManagerExists()) {
        // The registered class name tells the game manager which splash screen finished.
        ContinueFromScreen(TheGameManager(), FClassName);
    }
}

// ---- loading screen ----

TLoadingScreen::TLoadingScreen(TGAppData& data, IFrontScreensHost& host) : TGWidScreen(data), FHost(host) {}

void TLoadingScreen::AfterLoad() {
    TGWidScreen::AfterLoad();
    // Sound loading starts with the screen, and Ready later waits for it.
    FHost.StartSoundLoading();
    // The game starts on the loading screen's set, small on purpose: the screen's own pictures
    // and the logos come with the screen, so a start straight into play never loads them.
    TGResManager& resources = *AppData().ResManager;
    for (const char* pool : {FrontScreensPool, LogoPool}) {
        if (resources.HasResourceDef(pool)) {
            resources.LoadResource(pool);
        }
    }
    // The loading time comes from the game configuration. The reference cast throws std::bad_cast
    // when the app data is not game data.
    const auto& game = dynamic_cast<const TBaseGameData&>(AppData());
    FProgress = std::make_unique<TLoadingProgress>(game.GameConfig->GetFloat("LoadingTime"));
    for (int i = 1; i <= TLoadingProgress::Indicators; ++i) {
        // Every indicator, LoadingAni1 onward, shows the fill sequence.
        NamedImage(*this, IndicatorPrefix + std::to_string(i)).SetSeqId(IndicatorFill);
    }
    TGWidImage& back = NamedImage(*this, LogoBackName);
    back.SetSeqId(Backdrop);
    back.OnDraw = [this](TGWidget&) { DrawLogos(); };
    OnAfterDraw = [this](TGWidget&) { DrawTextAndFade(); };
    FLogoLanguage = ChooseLogoLanguage();
    // FProgress exists by now, so the indicators show the right state from the first frame.
    ShowIndicators();
}

std::string TLoadingScreen::ChooseLogoLanguage() const {
    // A ForceLangId setting overrides the system language. Only the first logo's sequence is
    // checked for the id, and a miss falls back to FallbackLanguageId for every logo.
    std::string id = AppData().Config->GetStringDef("ForceLangId", "");
    if (id.empty()) {
        id = std::to_string(FHost.SystemLanguageId());
    }
    if (!AppData().ResManager->HasSeq(std::string("no-gfx/") + LogoPlaces[0].Name + id)) {
        id = std::to_string(FallbackLanguageId);
    }
    return id;
}

void TLoadingScreen::DrawSelf() {
    // The clock steps before the indicators and the screen are drawn, so each frame shows the time
    // after its step.
    FProgress->Step(AppData().InterfaceClock->Step, FHost.SoundsLoaded());
    ShowIndicators();
    TGWidScreen::DrawSelf();
    // The request is made every frame, so it takes effect on the first ready frame.
    if (AutoContinue) {
        FProgress->Continue();
    }
}

void TLoadingScreen::ShowIndicators() {
    const int filled = FProgress->FilledIndicators();
    for (int i = 1; i <= TLoadingProgress::Indicators; ++i) {
        TGWidImage& indicator = NamedImage(*this, IndicatorPrefix + std::to_string(i));
        // The drop spreads from the well's middle to its rim, a little past it and back.
        const double level = FProgress->WellLevel(i - 1);
        // The scale is the level plus an overshoot of 0.12 sin(level pi), at least 0.05: level 0.5
        // gives 0.62 and level 1 gives 1. The inset keeps the smaller picture centred in its
        // IndicatorSize square.
        const double scale = std::max(0.05, level + WellOvershoot * std::sin(level * Pi));
        const double inset = (1.0 - scale) * IndicatorSize / 2.0;
        indicator.ScaleX = scale;
        indicator.ScaleY = scale;
        // Opacity starts at 0.3 and is full from level 0.7 on.
        indicator.Alpha = std::min(1.0, 0.3 + level);
        indicator.X = IndicatorFirstX + IndicatorStep * (i - 1) + inset;
        indicator.Y = IndicatorY + inset;
        // Only the first `filled` indicators are visible, whatever their level.
        indicator.SetVisible(i - 1 < filled);
    }
}

void TLoadingScreen::DrawLogos() {
    TGResManager& resources = *AppData().ResManager;
    for (const TLogoPlace& logo : LogoPlaces) {
        resources.GetSeq(std::string("no-gfx/") + logo.Name + FLogoLanguage)
            .GetSprite(0)
            .DrawAt(OpaqueWhite, bmDefault, logo.X, logo.Y);
    }
}

void TLoadingScreen::DrawTextAndFade() {
    TGFont& font = AppData().GetFont(TextFont);
    // Before Ready the steady loading text shows; after it, the invitation blinks.
    if (FProgress->Ready()) {
        font.DrawString(ContinueText, WithAlpha(OpaqueWhite, FProgress->PromptAlpha()), ContinueTextX, TextY);
    } else {
        font.DrawString(LoadingText, OpaqueWhite, LoadingTextX, TextY);
    }
    if (!FProgress->Leaving()) {
        return;
    }
    // The black cover's alpha grows with the fade, and Leave comes once the fade is done.
    AppData().Device->FillRect({0, 0}, {ScreenWidth, ScreenHeight}, WithAlpha(Black, FProgress->FadeAlpha()));
    if (FProgress->FadeDone()) {
        Leave();
    }
}

// The menu is asked for, not built here: the switch happens at the end of the frame, after this
// screen has finished drawing.
void TLoadingScreen::Leave() {
    // FLeft keeps the later frames of a finished fade from asking again.
    if (FLeft || !GameManagerExists()) {
        return;
    }
    FLeft = true;
    ContinueFromScreen(TheGameManager(), ClassName);
}

void TLoadingScreen::MouseDown(int button, const TGInputState& state) {
    TGWidScreen::MouseDown(button, state);
    // Any press asks to go on, and Continue ignores it until the screen is ready.
    FProgress->Continue();
}

void TLoadingScreen::KeyDown(int key, const TGInputState& state) {
    TGWidScreen::KeyDown(key, state);
    FProgress->Continue();
}

void RegisterFrontScreens(IFrontScreensHost& host) {
    for (const char* name : {FirstSplashName, "SplashScreen2"}) {
        const std::string className = name;
        // Each splash class captures its own name by value for GoOn.
        RegisterWidgetClass(className, [className](TGAppData& data) {
            return std::make_unique<TSplashScreen>(data, className);
        });
    }
    // The host is held by reference, so it must outlive every loading screen made.
    RegisterWidgetClass(TLoadingScreen::ClassName,
                        [&host](TGAppData& data) { return std::make_unique<TLoadingScreen>(data, host); });
}

} // namespace qm
