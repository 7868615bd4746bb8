/*
 * Exercises TGameForm, the main window's frame loop, against a null window, a null render backend
 * that notes evictions, a manual tick source and a widget manager that records its calls. SetUp
 * copies the "minimal" fixture into a temporary folder and points the start info at the fixture's
 * window, renderer and ticks. Create must run before any use of widgets, because it swaps the
 * form's widget manager for the recorder. Tick advances the manual clock first and only then calls
 * TimerTick, so the default 10 ms shows up as a clock Step of 0.01. The tests judge the form only
 * by the renderer's present count, the recorder's log and counters, and the window's flags and
 * messages.
 */
#include "UGameForm.h"
#include "TestHelpers.h"
#include "UGError.h"
#include "UGKeys.h"
#include "UGNullWindow.h"

#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace qm {
namespace {

using test::TempDir;

// Records every call the main window makes into the widget manager.
class TRecordingWidgets : public IGWidgetInput {
public:
    // Each input call is logged as text in the format the input test compares against, for example
    // "move 120 80" or "keydown 81".
    void MouseDown(int button) override { Log.push_back("down " + std::to_string(button)); }
    void MouseUp(int button) override { Log.push_back("up " + std::to_string(button)); }
    void MouseMove(int x, int y) override {
        Log.push_back("move " + std::to_string(x) + " " + std::to_string(y));
    }
    void DblClick() override { Log.push_back("dblclick"); }
    void MouseWheelUp() override { Log.push_back("wheel up"); }
    void MouseWheelDown() override { Log.push_back("wheel down"); }
    void KeyDown(int key) override { Log.push_back("keydown " + std::to_string(key)); }
    void KeyUp(int key) override { Log.push_back("keyup " + std::to_string(key)); }
    void KeyPress(char32_t ch) override { Log.push_back("press " + std::to_string(static_cast<int>(ch))); }
    // Ticks counts the per-tick notification, and Updates counts the frames actually run; the
    // tests rely on the two differing.
    void TimerTick() override { ++Ticks; }
    void Update() override { ++Updates; }
    // The ambient-rate test sets Motion to decide whether a frame counts as lively or ambient.
    TGFrameMotion FrameMotion() const override { return Motion; }
    // DuringDraw runs before the error check, so a test can act in the middle of a frame. A
    // non-empty DrawError throws an EGError, whose "where: message" text the error test expects in
    // the window's message.
    void Draw() override {
        if (DuringDraw) {
            DuringDraw();
        }
        if (!DrawError.empty()) {
            throw EGError("TRecordingWidgets.Draw", DrawError);
        }
    }

    std::vector<std::string> Log;
    int Ticks = 0;
    int Updates = 0;
    std::string DrawError;
    std::function<void()> DuringDraw;
    TGFrameMotion Motion = fmLively;
};

// The null renderer, noting how many frames it had presented at each eviction.
class TEvictionBackend : public TGNullRenderBackend {
public:
    // Records the backend's Presents count at each eviction, showing which frame had been
    // presented before it.
    void EvictManagedTextures() override { PresentsAtEviction.push_back(Presents); }
    std::vector<int> PresentsAtEviction;
};

// Builds an event of the given kind, with every field but Kind and Key left at its default.
TGWindowEvent Event(TGWindowEvent::TKind kind, int key = 0) {
    TGWindowEvent event;
    event.Kind = kind;
    event.Key = key;
    return event;
}

class GameFormTest : public ::testing::Test {
protected:
    // The start info holds pointers to this fixture's members, so the form sees the tests' later
    // changes to ticks, window and renderer.
    void SetUp() override {
        data = test::CopyFixture("minimal", dir);
        info.ProgramFolder = data;
        info.UserFolder = dir.Path() / "user";
        info.Ticks = &ticks;
        info.Window = &window;
        info.Backend = &renderer;
    }
    // Creates the form and hands it a recording widget manager.
    void Create(bool fullScreen = false) {
        // The form keeps references to window and info, so those members must outlive it.
        form = std::make_unique<TGameForm>(window, info, fullScreen);
        auto recorder = std::make_unique<TRecordingWidgets>();
        widgets = recorder.get();
        // The form takes ownership of the recorder; the raw pointer in widgets stays valid until
        // the form is reset or replaced.
        form->GameData().WidgetManager = std::move(recorder);
    }
    // The default 10 ms becomes a clock Step of 0.01 seconds once the form is active.
    void Tick(uint64_t ms = 10) {
        ticks.Advance(ms);
        form->TimerTick();
    }
    TGameData& Data() { return form->GameData(); }

    TempDir dir;
    fs::path data;
    TGManualTickSource ticks{100};
    TGNullWindow window;
    TEvictionBackend renderer;
    TGAppStartInfo info;
    std::unique_ptr<TGameForm> form;
    TRecordingWidgets* widgets = nullptr;
};

// Before focus, the tick reaches the widgets (Ticks is 1) but presents nothing and advances no
// clock. After FocusGained, each of the two ticks presents and runs one frame.
TEST_F(GameFormTest, BecomesActiveOnTheFirstTickWithFocusAndDrawsOneFramePerTick) {
    window.Focused = false;
    Create();
    // The frames are all alike; every one is presented only when asked.
    Data().Device->SetSkipSameFrames(false);
    EXPECT_EQ(window.Caption, "Quillmark");
    EXPECT_FALSE(window.SystemCursorVisible);
    Tick();
    EXPECT_FALSE(form->IsActive());
    EXPECT_EQ(renderer.Presents, 0);
    EXPECT_DOUBLE_EQ(Data().InterfaceClock->Step, 0.0) << "no time passes while inactive";
    EXPECT_EQ(widgets->Ticks, 1) << "the per-tick notification does not wait for activation";

    form->HandleEvent(Event(TGWindowEvent::FocusGained));
    EXPECT_TRUE(form->IsActive());
    Tick();
    Tick();
    EXPECT_EQ(renderer.Presents, 2);
    EXPECT_EQ(widgets->Updates, 2);
    EXPECT_DOUBLE_EQ(Data().GameClock->Step, 0.01);
    // 2000 ms would be a Step of 2.0. It is capped at 0.03, three default ticks.
    Tick(2000);
    EXPECT_DOUBLE_EQ(Data().GameClock->Step, 0.03) << "a stall is capped";
}

TEST_F(GameFormTest, ALostDisplaySkipsAFrameWithoutTimeAndThenDrawingGoesOn) {
    Create();
    Tick();
    Data().Device->ForceDeviceLost();
    int presented = renderer.Presents;
    // The lost device takes this 20 ms tick: nothing is presented and no frame runs. The Step
    // stays at the 0.01 of the earlier tick rather than becoming 0.02.
    Tick(20);
    EXPECT_EQ(renderer.Presents, presented);
    EXPECT_EQ(widgets->Updates, 1);
    EXPECT_DOUBLE_EQ(Data().GameClock->Step, 0.01) << "no clock was updated";
    Tick();
    EXPECT_EQ(renderer.Presents, presented + 1);
    EXPECT_EQ(widgets->Updates, 2);
}

TEST_F(GameFormTest, LosingFocusInFullScreenLeavesItAndComingBackRestoresIt) {
    Create(true);
    EXPECT_TRUE(window.FullScreen) << "the player's choice is applied at creation";
    Tick();
    ASSERT_TRUE(form->IsActive());

    form->HandleEvent(Event(TGWindowEvent::FocusLost));
    EXPECT_FALSE(form->IsActive());
    EXPECT_FALSE(window.FullScreen) << "the desktop resolution comes back";
    EXPECT_TRUE(window.Minimized);
    EXPECT_TRUE(Data().FullScreen()) << "the player's setting is unchanged";
    int presented = renderer.Presents;
    Tick();
    EXPECT_EQ(renderer.Presents, presented);
    EXPECT_DOUBLE_EQ(Data().GameClock->Step, 0.0);

    form->HandleEvent(Event(TGWindowEvent::FocusGained));
    // FocusGained alone does not reactivate a minimised window; only Restored brings back activity
    // and full screen.
    EXPECT_FALSE(form->IsActive()) << "still minimised";
    form->HandleEvent(Event(TGWindowEvent::Restored));
    EXPECT_TRUE(form->IsActive());
    EXPECT_TRUE(window.FullScreen);
    EXPECT_FALSE(window.Minimized);
}

TEST_F(GameFormTest, LosingFocusWindowedJustStopsTheClocks) {
    Create(false);
    Tick();
    form->HandleEvent(Event(TGWindowEvent::FocusLost));
    EXPECT_FALSE(form->IsActive());
    EXPECT_FALSE(window.Minimized);
    Tick();
    EXPECT_DOUBLE_EQ(Data().InterfaceClock->Step, 0.0);
    form->HandleEvent(Event(TGWindowEvent::FocusGained));
    EXPECT_TRUE(form->IsActive());
    Tick();
    EXPECT_DOUBLE_EQ(Data().InterfaceClock->Step, 0.01);
}

TEST_F(GameFormTest, InputReachesTheWidgetManagerAndDeactivationReleasesTheButton) {
    Create();
    Tick();
    TGWindowEvent down = Event(TGWindowEvent::MouseDown);
    down.X = 120;
    down.Y = 80;
    // A mouse-down that carries a position is logged as "move 120 80" and then "down 0", Button
    // defaulting to 0. The mouse-up without a position logs no move.
    form->HandleEvent(down);
    TGWindowEvent right = Event(TGWindowEvent::MouseUp);
    right.Button = 1;
    right.HasPosition = false;
    form->HandleEvent(right);
    form->HandleEvent(Event(TGWindowEvent::WheelUp));
    form->HandleEvent(Event(TGWindowEvent::DblClick));
    form->HandleEvent(Event(TGWindowEvent::KeyDown, 'Q'));
    TGWindowEvent press = Event(TGWindowEvent::KeyPress);
    press.Char = U'q';
    form->HandleEvent(press);
    form->HandleEvent(Event(TGWindowEvent::KeyUp, 'Q'));
    // Losing focus while the left button is still down sends "move -20 -20" and then "up 0".
    // MouseX and MouseY keep 120 and 80, so that off-screen move is not stored.
    form->HandleEvent(Event(TGWindowEvent::FocusLost));
    std::vector<std::string> expected = {"move 120 80", "down 0",    "up 1",     "wheel up",     "dblclick",
                                         "keydown 81",  "press 113", "keyup 81", "move -20 -20", "up 0"};
    EXPECT_EQ(widgets->Log, expected);
    EXPECT_EQ(Data().MouseX, 120);
    EXPECT_EQ(Data().MouseY, 80);
}

TEST_F(GameFormTest, AltEnterTogglesThePlayersFullScreenSetting) {
    Create(false);
    Tick();
    // While Alt (VK_MENU) is held, each Enter toggles the setting and the window alike; once Alt
    // is released, Enter alone does nothing again.
    form->HandleEvent(Event(TGWindowEvent::KeyDown, VK_RETURN));
    EXPECT_FALSE(Data().FullScreen()) << "Enter alone";
    form->HandleEvent(Event(TGWindowEvent::KeyDown, VK_MENU));
    form->HandleEvent(Event(TGWindowEvent::KeyDown, VK_RETURN));
    EXPECT_TRUE(Data().FullScreen());
    EXPECT_TRUE(window.FullScreen);
    form->HandleEvent(Event(TGWindowEvent::KeyDown, VK_RETURN));
    EXPECT_FALSE(Data().FullScreen());
    EXPECT_FALSE(window.FullScreen);
    form->HandleEvent(Event(TGWindowEvent::KeyUp, VK_MENU));
    form->HandleEvent(Event(TGWindowEvent::KeyDown, VK_RETURN));
    EXPECT_FALSE(Data().FullScreen());
}

TEST_F(GameFormTest, OverlayShowsTheVersionToEverybodyAndDiagnosticsOnlyToTheDeveloperOrHiddenPlayer) {
    // Inserts the developer flag into CoreConfig.xml ahead of its SoundsEnabled attribute.
    test::EditFile(data / "CoreConfig.xml", "SoundsEnabled=", "IsCindrelUsrEnable=\"1\" SoundsEnabled=");
    Create();
    EXPECT_FALSE(form->InfoOverlayOn());
    form->HandleEvent(Event(TGWindowEvent::KeyDown, VK_F8));
    EXPECT_TRUE(form->InfoOverlayOn());
    // With the overlay on and an ordinary player, it shows just one line, the version.
    EXPECT_EQ(form->InfoOverlayLines(), std::vector<std::string>{"ver: 9.8.7"});

    for (const char* name : {"QendRivols", "pelvorn"}) {
        Data().Players->CurrentPlayer().Name = name;
        Data().CurrentScreenName = "MenuScreen";
        auto lines = form->InfoOverlayLines();
        ASSERT_EQ(lines.size(), 4u) << name;
        // rfind with a start position of 0 returns 0 only when the line begins with "fps: ".
        EXPECT_EQ(lines[1].rfind("fps: ", 0), 0u) << lines[1];
        EXPECT_NE(lines[1].find("Speed: 1.000000 Format: 32bit"), std::string::npos) << lines[1];
        EXPECT_EQ(lines[3], "Screen MenuScreen");
    }
    form->HandleEvent(Event(TGWindowEvent::KeyDown, VK_F8));
    EXPECT_FALSE(form->InfoOverlayOn());
}

TEST_F(GameFormTest, DeveloperKeysChangeTheClockSpeedOnlyForTheDeveloper) {
    test::EditFile(data / "CoreConfig.xml", "SoundsEnabled=", "IsCindrelUsrEnable=\"1\" SoundsEnabled=");
    Create();
    auto key = [&](int vk) { form->HandleEvent(Event(TGWindowEvent::KeyDown, vk)); };
    Data().Players->CurrentPlayer().Name = "someone";
    // For a player who is not the developer, VK_ADD leaves the speed at 1.0.
    key(VK_ADD);
    EXPECT_DOUBLE_EQ(Data().GameClock->Speed, 1.0);

    Data().Players->CurrentPlayer().Name = "qendrivols";
    struct {
        int Key;
        double Speed;
    } steps[] = {{VK_ADD, 2.0},      {VK_ADD, 3.0}, {VK_SUBTRACT, 2.0}, {VK_SUBTRACT, 1.0},
                 {VK_SUBTRACT, 1.0}, {VK_F10, 0.1}, {VK_F11, 1.0}};
    for (const auto& step : steps) {
        key(step.Key);
        EXPECT_DOUBLE_EQ(Data().GameClock->Speed, step.Speed) << step.Key;
        EXPECT_DOUBLE_EQ(Data().InterfaceClock->Speed, step.Speed) << step.Key;
    }
}

TEST_F(GameFormTest, DeveloperModeNeedsTheConfigurationFlag) {
    Create();
    Data().Players->CurrentPlayer().Name = "qendrivols";
    // Without the configuration flag, even the developer's name does not make the player a
    // developer.
    EXPECT_FALSE(Data().IsDeveloperUser());
    form->HandleEvent(Event(TGWindowEvent::KeyDown, VK_ADD));
    EXPECT_DOUBLE_EQ(Data().GameClock->Speed, 1.0);
}

struct UndrawnTickCase {
    const char* Name;
    std::function<void(TGameForm&, TGNullWindow&)> Setup;
};

// Ticks that draw nothing still run the game: a hidden window, or frames paced to the display.
TEST_F(GameFormTest, TicksWithoutDrawingWhileHiddenOrBetweenPacedFrames) {
    // The "hidden" case makes the window invisible. The "paced" case sets a minimum frame interval
    // of 1e9 ms, so after the first paced frame no other frame is due.
    const UndrawnTickCase cases[] = {
        {"hidden", [](TGameForm&, TGNullWindow& w) { w.Visible = false; }},
        {"paced", [](TGameForm& f, TGNullWindow&) { f.SetMinFrameIntervalMs(1e9); }},
    };
    for (const UndrawnTickCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The window and the present count are reset for each case, because the "hidden" case
        // leaves Visible false.
        window = TGNullWindow();
        renderer.Presents = 0;
        Create();
        Data().Device->SetSkipSameFrames(false);
        Tick();
        ASSERT_TRUE(form->IsActive());
        c.Setup(*form, window);
        int presents = renderer.Presents;
        int updates = widgets->Updates;
        Tick();
        Tick();
        EXPECT_LE(renderer.Presents - presents, 1) << "at most the first paced frame is drawn";
        EXPECT_EQ(widgets->Updates - updates, 2);
        EXPECT_DOUBLE_EQ(Data().GameClock->Step, 0.01) << "the clocks go on";
        // The form is destroyed before the next case reassigns the window that it references.
        form.reset();
    }
}

// With an ambient rate set, frames where only ambient things move are presented one tick in
// four; every tick still runs the whole frame. Lively frames, and those soon after input, are
// presented every tick; a frame the loop must present is presented whatever moves.
TEST_F(GameFormTest, AmbientFramesArePresentedAtTheLowerRateAndInputBringsTheFullRateBack) {
    struct TCase {
        const char* Name;
        TGFrameMotion Motion;
        std::function<void(TGameForm&)> BeforeTicks;
        int Presents;
    };
    // Over 12 ticks: ambient frames are presented one tick in four, 12 / 4 = 3. A pointer move or
    // the presented frame demand brings all 12 back. With fdUnseen no frame is presented at all.
    const TCase cases[] = {
        {"ambient", fmAmbient, [](TGameForm&) {}, 3},
        {"lively", fmLively, [](TGameForm&) {}, 12},
        {"ambient after a move of the pointer", fmAmbient,
         [](TGameForm& f) { f.HandleEvent(Event(TGWindowEvent::MouseMove)); }, 12},
        {"ambient, every frame demanded", fmAmbient,
         [](TGameForm& f) { f.SetFrameDemand(TGGameForm::fdPresented); }, 12},
        {"ambient, no frame seen", fmAmbient, [](TGameForm& f) { f.SetFrameDemand(TGGameForm::fdUnseen); },
         0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        renderer.Presents = 0;
        Create();
        Data().Device->SetSkipSameFrames(false);
        // The ambient interval is set after Create, so each case's fresh form starts with it.
        form->SetAmbientFrameIntervalMs(TGGameForm::AmbientFrameIntervalMs);
        Tick();
        ASSERT_TRUE(form->IsActive());
        widgets->Motion = c.Motion;
        c.BeforeTicks(*form);
        const int presents = renderer.Presents;
        const int updates = widgets->Updates;
        for (int i = 0; i < 12; ++i) {
            Tick();
        }
        EXPECT_EQ(renderer.Presents - presents, c.Presents);
        // Whatever is presented, all 12 ticks run the frame.
        EXPECT_EQ(widgets->Updates - updates, 12) << "every tick runs the frame";
        form.reset();
    }
}

// Frames like the last are not presented again, unless the window was exposed meanwhile.
TEST_F(GameFormTest, AnExposedWindowGetsItsRepeatedFramePresented) {
    Create();
    Tick();
    Tick();
    int presents = renderer.Presents;
    // Frame skipping stays at its default here, so this third, identical frame is not presented.
    Tick();
    EXPECT_EQ(renderer.Presents, presents);
    // Expose presents the repeated frame at once, without waiting for a tick.
    form->HandleEvent(Event(TGWindowEvent::Expose));
    EXPECT_EQ(renderer.Presents, presents + 1);
}

// A request made while a frame is drawn is served once that frame is on the screen, and once.
TEST_F(GameFormTest, TexturesAreEvictedOnceAfterTheFrameThatAskedIsPresented) {
    Create();
    Data().Device->SetSkipSameFrames(false);
    Tick();
    widgets->DuringDraw = [this] {
        EXPECT_TRUE(renderer.PresentsAtEviction.empty()) << "nothing is evicted while the frame is drawn";
        // The request is made during the second tick's draw. The recorded {2} shows the eviction
        // came only after that frame was presented, and the two later ticks did not evict again.
        Data().TextureEvictionRequested = true;
    };
    Tick();
    widgets->DuringDraw = nullptr;
    Tick();
    Tick();
    EXPECT_EQ(renderer.PresentsAtEviction, std::vector<int>{2});
    EXPECT_FALSE(Data().TextureEvictionRequested);
}

TEST_F(GameFormTest, AnErrorInAFrameStillPresentsItAndIsShownOnce) {
    Create();
    Data().Device->SetSkipSameFrames(false);
    Tick();
    widgets->DrawError = "broken";
    Tick();
    Tick();
    // Each of the three ticks presents, including the two whose draw throws.
    EXPECT_EQ(renderer.Presents, 3);
    // The same error thrown on two ticks gives one message. A different error gives a second one.
    ASSERT_EQ(window.Messages.size(), 1u);
    EXPECT_EQ(window.Messages[0].second, "TRecordingWidgets.Draw: broken");
    widgets->DrawError = "another";
    Tick();
    EXPECT_EQ(window.Messages.size(), 2u);
}

TEST_F(GameFormTest, RunningOutOfVideoMemoryStopsWithTheFixedMessageOutOfFullScreen) {
    Create(true);
    Tick();
    renderer.RefuseTextures = 2;
    // The refused texture throws at once. The test then expects the next tick to end the program.
    EXPECT_THROW(Data().Device->CreateTexture(64, 64, pfA8R8G8B8, false), EGError);
    try {
        Tick();
        FAIL() << "the program went on";
    } catch (const EGFatalExit& fatal) {
        // EGFatalExit carries a non-zero exit status.
        EXPECT_NE(fatal.Status, 0);
    }
    ASSERT_EQ(window.Messages.size(), 1u);
    EXPECT_EQ(window.Messages[0].first, "Unable to run the game");
    EXPECT_NE(window.Messages[0].second.find("not enough video or physical memory"), std::string::npos);
    // The program leaves full screen and also clears the player's setting before showing the
    // message.
    EXPECT_FALSE(window.FullScreen);
    EXPECT_FALSE(Data().FullScreen());
    // Once the program has stopped, any later event throws EGFatalExit again without showing the
    // message again.
    EXPECT_THROW(form->HandleEvent(Event(TGWindowEvent::MouseMove)), EGFatalExit);
    EXPECT_EQ(window.Messages.size(), 1u) << "the message is shown once";
}

TEST_F(GameFormTest, MediaCenterStartForcesFullScreen) {
    // A media-center start forces full screen even though false is passed to the form.
    info.MediaCenter = true;
    Create(false);
    EXPECT_TRUE(Data().FullScreen());
    EXPECT_TRUE(window.FullScreen);
}

} // namespace
} // namespace qm
