/*
 * Tests for how TGWidgetManager routes mouse, wheel, key and tick input through the widget tree of
 * a test screen. The fixture looks up the Box dialog, its Icon and Notched children, the Other
 * dialog and the Ok button of the Popup dialog. It logs each event as "<name>:<event>", and
 * TakeLog drains the log between steps so that every expectation sees only the events of the step
 * just before it. Probe widgets and a hold-able effect are added where a test needs wheel counts,
 * tick counters or a widget held in its effect. Several tests change the tree or the input state
 * from inside handlers, then check that capture, hover and button flags stay consistent.
 */
#include "UGWidgetManager.h"
#include "TestHelpers.h"
#include "UGCursor.h"
#include "UGWidDialog.h"
#include "UGWidImage.h"
#include "WidgetTestApp.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

// Counts what reaches it besides the events every widget fires.
class TWidgetProbe : public TGWidImage {
public:
    using TGWidImage::TGWidImage;
    // Returning true lets the probe be hovered, so wheel and tick calls can reach it.
    bool AcceptsMouse() const override { return true; }
    void MouseWheelUp(const TGInputState&) override { ++WheelUp; }
    void MouseWheelDown(const TGInputState&) override { ++WheelDown; }
    // Stores the counter it was ticked with, so tests can compare it with M().Counter().
    void Tick(uint32_t counter, const TGInputState&) override { LastTick = counter; }
    int WheelUp = 0;
    int WheelDown = 0;
    uint32_t LastTick = 0;
};

// An effect that never ends until told to.
class THoldEffect : public IGEffect {
public:
    void Start() override {}
    // The manager polls this; while Done stays false, the widget running the effect stays in its
    // effect.
    bool IsFinished() override { return Done; }
    void Draw(double, double) override {}
    bool Done = false;
};

class WidgetManagerTest : public ::testing::Test {
public:
    // Looks up the widgets by name in the shown test screen. Ok lives inside Popup, and all five
    // widgets get logging handlers.
    void SetUp() override {
        Screen = &Test.ShowTestScreen();
        Box = &Screen->GetChildAs<TGWidDialog>("Box");
        Icon = &Box->GetChild("Icon");
        Notched = &Box->GetChild("Notched");
        Other = &Screen->GetChild("Other");
        Popup = &Screen->GetChildAs<TGWidDialog>("Popup");
        for (TGWidget* w :
             std::initializer_list<TGWidget*>{Box, Icon, Notched, Other, &Popup->GetChild("Ok")}) {
            Watch(*w);
        }
    }
    // Logs the events of a widget as "<name>:<event>".
    void Watch(TGWidget& w) {
        w.OnMouseEnter = [this](TGWidget& s) { Log.push_back(s.Name + ":enter"); };
        w.OnMouseLeave = [this](TGWidget& s) { Log.push_back(s.Name + ":leave"); };
        w.OnMouseDown = [this](TGWidget& s, int b, const TGInputState&) {
            Log.push_back(s.Name + ":down" + std::to_string(b));
        };
        w.OnMouseUp = [this](TGWidget& s, int b, const TGInputState&) {
            Log.push_back(s.Name + ":up" + std::to_string(b));
        };
        w.OnClick = [this](TGWidget& s) { Log.push_back(s.Name + ":click"); };
        w.OnDblClick = [this](TGWidget& s) { Log.push_back(s.Name + ":dblclick"); };
        // The "+ctrl" suffix reflects key 17 as the state holds it when the handler runs, which
        // shows whether the flag was set before dispatch.
        w.OnKeyDown = [this](TGWidget& s, int key, const TGInputState& state) {
            Log.push_back(s.Name + ":key" + std::to_string(key) + (state.IsKeyDown(17) ? "+ctrl" : ""));
        };
        w.OnKeyPress = [this](TGWidget& s, char32_t ch, const TGInputState&) {
            Log.push_back(s.Name + ":char" + std::string(1, static_cast<char>(ch)));
        };
    }
    // Returns the events so far and leaves the log empty.
    std::vector<std::string> TakeLog() { return std::exchange(Log, {}); }
    TGWidgetManager& M() { return Test.Manager(); }
    // Moves first, so that hover, and hence the press and capture, go to the widget under the new
    // point.
    void Press(int x, int y) {
        M().MouseMove(x, y);
        M().MouseDown(mbLeft);
    }
    // The probe sits at (150, 50) inside Box. Since Box starts at (100, 100), as the drag test
    // shows, it covers screen points 250 to 270 across and 150 to 170 down.
    TWidgetProbe& AddProbe() {
        auto probe = std::make_unique<TWidgetProbe>(Test.App());
        probe->Name = "Probe";
        probe->SetStyle(&Test.App().WidgetStyles->GetWidgetStyle("Image"));
        probe->X = 150;
        probe->Y = 50;
        probe->SetSize(20, 20);
        return static_cast<TWidgetProbe&>(Box->AddWidget(std::move(probe)));
    }

    test::WidgetTestApp Test;
    TGWidget* Screen = nullptr;
    TGWidDialog* Box = nullptr;
    TGWidget* Icon = nullptr;
    TGWidget* Notched = nullptr;
    TGWidget* Other = nullptr;
    TGWidDialog* Popup = nullptr;
    std::vector<std::string> Log;
};

using Events = std::vector<std::string>;

TEST_F(WidgetManagerTest, HoverFollowsTheRegionAndLeavesOutsideTheWindow) {
    M().MouseMove(155, 115); // (5, 5) in the notched image
    EXPECT_EQ(M().Hovered(), Notched);
    M().MouseMove(165, 115); // (15, 5): the notch, where the dialog behind shows
    EXPECT_EQ(M().Hovered(), Box);
    EXPECT_EQ(TakeLog(), (Events{"Notched:enter", "Notched:leave", "Box:enter"}));
    EXPECT_EQ(Test.Sounds->Played, (Events{"enter"})) << "the dialog style's enter sound";
    EXPECT_TRUE(Box->Hovered);
    EXPECT_FALSE(Notched->Hovered);
    M().MouseMove(165, 125); // (15, 15): still in the notch
    EXPECT_EQ(M().Hovered(), Box);
    M().MouseMove(165, 131); // (15, 21): the U's floor
    EXPECT_EQ(M().Hovered(), Notched);
    M().MouseMove(-20, -20);
    EXPECT_EQ(M().Hovered(), nullptr);
    EXPECT_EQ(TakeLog(), (Events{"Box:leave", "Notched:enter", "Notched:leave"}));
    M().MouseDown(mbLeft);
    M().MouseUp(mbLeft);
    EXPECT_EQ(M().Captured(), nullptr);
    EXPECT_TRUE(TakeLog().empty()) << "nothing lies outside the window";
}

TEST_F(WidgetManagerTest, ReleaseOutsideGivesMouseUpButNoClick) {
    Press(115, 115);
    EXPECT_EQ(M().Captured(), Icon);
    EXPECT_TRUE(Icon->Pressed);
    // While the icon is captured, moving away fires its leave, yet nothing else becomes hovered.
    M().MouseMove(700, 500);
    EXPECT_EQ(M().Hovered(), nullptr) << "only the captured widget may be hovered";
    M().MouseUp(mbLeft);
    EXPECT_FALSE(Icon->Pressed);
    EXPECT_EQ(M().Captured(), nullptr);
    Press(115, 115);
    M().MouseUp(mbLeft);
    // The first release happens off the icon, so it gives up0 without a click. The second press is
    // released over the icon and ends in a click.
    EXPECT_EQ(TakeLog(), (Events{"Icon:enter", "Icon:down0", "Icon:leave", "Icon:up0", "Icon:enter",
                                 "Icon:down0", "Icon:up0", "Icon:click"}));
    Press(250, 180); // the dialog's own area
    M().MouseUp(mbLeft);
    EXPECT_EQ(TakeLog(), (Events{"Icon:leave", "Box:enter", "Box:down0", "Box:up0", "Box:click"}));
    EXPECT_EQ(Test.Sounds->Played, (Events{"enter", "click"}));
    // The right button goes to the widget under the pointer and captures nothing.
    M().MouseDown(mbRight);
    EXPECT_EQ(M().Captured(), nullptr);
    M().MouseUp(mbRight);
    EXPECT_EQ(TakeLog(), (Events{"Box:down1", "Box:up1"}));
}

TEST_F(WidgetManagerTest, PressingBringsTheDialogToTheFront) {
    ASSERT_EQ(Screen->Children().front().get(), Box);
    // The point (420, 120) lies in Other. The last child is the front one, so pressing moves
    // Other's dialog to the back of the list.
    Press(420, 120);
    M().MouseUp(mbLeft);
    EXPECT_EQ(Screen->Children().back().get(), Other);
    Press(115, 115); // the icon inside the box
    M().MouseUp(mbLeft);
    EXPECT_EQ(Screen->Children().back().get(), Box);
}

TEST_F(WidgetManagerTest, ModalDialogTakesTheMouseButNotTheKeys) {
    Popup->Show();
    TakeLog();
    Press(115, 115);
    M().MouseUp(mbLeft);
    M().DblClick();
    EXPECT_EQ(M().Hovered(), nullptr);
    EXPECT_TRUE(TakeLog().empty()) << "nothing outside the modal dialog takes the mouse";
    // The key goes to every visible widget in tree order, including those below the modal popup.
    M().KeyDown(65);
    EXPECT_EQ(TakeLog(), (Events{"Box:key65", "Icon:key65", "Notched:key65", "Other:key65", "Ok:key65"}))
        << "keys reach every visible widget";
    Press(315, 315);
    M().MouseUp(mbLeft);
    EXPECT_EQ(TakeLog(), (Events{"Ok:enter", "Ok:down0", "Ok:up0", "Ok:click"}));
    EXPECT_EQ(M().GetTopModal(), Popup);
    // Hiding the popup makes the screen itself the top modal again.
    Popup->SetVisible(false);
    EXPECT_EQ(M().GetTopModal(), Screen);
}

TEST_F(WidgetManagerTest, KeysSetFlagsAndReachVisibleWidgetsOnly) {
    for (TGWidget* w : std::initializer_list<TGWidget*>{Icon, Notched}) {
        w->OnKeyDown = nullptr;
        w->OnKeyPress = nullptr;
    }
    Other->SetVisible(false);
    // The key 17 flag is set before dispatch, so even key 17's own event is logged with "+ctrl".
    // The KeyUp clears it before key 66.
    M().KeyDown(17);
    M().KeyDown(65);
    M().KeyPress(U'a');
    M().KeyUp(17);
    M().KeyDown(66);
    EXPECT_EQ(TakeLog(), (Events{"Box:key17+ctrl", "Box:key65+ctrl", "Box:chara", "Box:key66"}))
        << "the hidden dialog and the hidden popup hear nothing";
    EXPECT_TRUE(M().InputState().IsKeyDown(65));
    EXPECT_FALSE(M().InputState().IsKeyDown(17));
    // With input off the flags still follow the keys, but no handler runs.
    M().InputEnabled = false;
    M().KeyDown(18);
    M().KeyUp(65);
    EXPECT_TRUE(M().InputState().IsKeyDown(18));
    EXPECT_FALSE(M().InputState().IsKeyDown(65));
    EXPECT_TRUE(TakeLog().empty());
    // Key codes outside the table change no flag.
    M().InputEnabled = true;
    M().KeyDown(300);
    M().KeyDown(-1);
    EXPECT_EQ(TakeLog(), (Events{"Box:key300", "Box:key-1"}));
}

TEST_F(WidgetManagerTest, DoubleClickAndWheelGoToTheWidgetUnderThePointer) {
    TWidgetProbe& probe = AddProbe();
    // The point (255, 155) falls inside the probe's 250 to 270 by 150 to 170 area. The later
    // wheel-down over the icon does not reach the probe.
    M().MouseMove(255, 155);
    M().MouseWheelUp();
    M().MouseWheelUp();
    M().MouseWheelDown();
    EXPECT_EQ(probe.WheelUp, 2);
    EXPECT_EQ(probe.WheelDown, 1);
    M().MouseMove(115, 115);
    M().DblClick();
    M().MouseWheelDown();
    EXPECT_EQ(probe.WheelDown, 1);
    EXPECT_EQ(TakeLog(), (Events{"Icon:enter", "Icon:dblclick"}));
}

TEST_F(WidgetManagerTest, UpdateTicksEveryWidgetOutsideEffects) {
    TWidgetProbe& probe = AddProbe();
    probe.SetVisible(false);
    M().Update();
    M().Update();
    // After two updates the hidden probe holds the manager's current counter.
    EXPECT_EQ(probe.LastTick, M().Counter()) << "hidden widgets tick too";
    auto hold = std::make_shared<THoldEffect>();
    // The hold effect keeps Box in its show effect until Done is set.
    Box->ShowEffect = hold;
    Box->Show();
    const uint32_t before = probe.LastTick;
    M().Update();
    EXPECT_EQ(probe.LastTick, before) << "nothing inside a widget in effect ticks";
    Press(115, 115);
    EXPECT_EQ(M().Captured(), nullptr) << "nor takes the mouse";
    // The effect is marked finished, then one Draw and one Update run before ticks are expected to
    // reach the probe again.
    hold->Done = true;
    M().Draw();
    M().Update();
    EXPECT_EQ(probe.LastTick, M().Counter());
}

TEST_F(WidgetManagerTest, LeftReleaseAlwaysEndsThePress) {
    struct Case {
        const char* What;
        std::function<void(WidgetManagerTest&)> DuringPress;
        bool MouseUpHandler;
    };
    const Case cases[] = {
        {"input switched off", [](WidgetManagerTest& t) { t.M().InputEnabled = false; }, false},
        {"dialog plays an effect",
         [](WidgetManagerTest& t) {
             t.Box->HideEffect = std::make_shared<THoldEffect>();
             t.Box->Hide();
         },
         false},
        {"dialog closed", [](WidgetManagerTest& t) { t.Box->SetVisible(false); }, false},
        {"nothing happens", [](WidgetManagerTest&) {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // Each case restores input, cancels any effect and shows Box, so every case starts its
        // press from the same state.
        M().InputEnabled = true;
        Box->CancelEffect();
        Box->SetVisible(true);
        Press(115, 115);
        ASSERT_EQ(M().Captured(), Icon);
        TakeLog();
        c.DuringPress(*this);
        M().MouseUp(mbLeft);
        EXPECT_EQ(M().Captured(), nullptr);
        EXPECT_FALSE(Icon->Pressed);
        EXPECT_FALSE(M().InputState().IsButtonDown(mbLeft));
        Events log = TakeLog();
        // Capture, Pressed and the left-button flag are cleared in every case. The up0 handler
        // runs only in the case where nothing intervened.
        EXPECT_EQ(std::count(log.begin(), log.end(), "Icon:up0"), c.MouseUpHandler ? 1 : 0);
    }
}

TEST_F(WidgetManagerTest, TreeChangesInsideHandlersLeaveTheManagerConsistent) {
    // The captured widget is freed before the release.
    Press(115, 115);
    // Resetting the returned pointer frees the icon while it is still the captured widget.
    Box->RemoveWidget(*Icon).reset();
    M().MouseUp(mbLeft);
    M().MouseMove(116, 116);
    EXPECT_EQ(M().Captured(), nullptr);
    EXPECT_EQ(M().Hovered(), Box);
    // A click that switches the screen frees the tree it was called from once the call returns.
    TGWidget* notched = Notched;
    // Loading the screen from config builds a new tree. After the click returns, capture and hover
    // are empty, and the fresh icon is a different object.
    notched->OnClick = [this](TGWidget&) { Test.Manager().ShowScreenFromConfig("TestScreen"); };
    Press(155, 115);
    M().MouseUp(mbLeft);
    ASSERT_NE(M().Root(), nullptr);
    EXPECT_EQ(M().Captured(), nullptr);
    EXPECT_EQ(M().Hovered(), nullptr);
    TGWidget& fresh = M().Root()->GetChild("TestScreen").GetChild("Box").GetChild("Icon");
    Press(115, 115);
    EXPECT_EQ(M().Captured(), &fresh);
    // A key handler that removes later widgets of the broadcast.
    TGWidget& box = M().Root()->GetChild("TestScreen").GetChild("Box");
    int heard = 0;
    // The handler removes Icon, which would be reached later in the same key broadcast. Heard
    // counts only Box and Notched, so 2 means the broadcast went on past the removal.
    box.OnKeyDown = [&](TGWidget& s, int, const TGInputState&) {
        ++heard;
        s.RemoveWidget(s.GetChild("Icon")).reset();
    };
    box.GetChild("Notched").OnKeyDown = [&](TGWidget&, int, const TGInputState&) { ++heard; };
    M().KeyDown(65);
    EXPECT_EQ(heard, 2);
    // The fresh icon was captured by the press at 617 and then removed by the key handler, so the
    // release must end with no capture.
    M().MouseUp(mbLeft);
    EXPECT_EQ(M().Captured(), nullptr);
}

TEST_F(WidgetManagerTest, MovableDialogFollowsTheDrag) {
    Box->Movable = true;
    Press(250, 180);
    M().MouseMove(270, 170);
    M().MouseMove(280, 200);
    // The press at (250, 180) and the final move to (280, 200) differ by (30, 20). Box therefore
    // goes from (100, 100) to (130, 120), whatever the middle move was.
    EXPECT_EQ(Box->X, 130.0);
    EXPECT_EQ(Box->Y, 120.0);
    M().MouseUp(mbLeft);
    M().MouseMove(300, 300);
    EXPECT_EQ(Box->X, 130.0) << "the drag ends with the release";
}

TEST_F(WidgetManagerTest, CursorIsDrawnAtThePointerWhileInputIsOn) {
    auto* cursor = dynamic_cast<TCursor*>(M().Root()->Cursor.get());
    ASSERT_NE(cursor, nullptr);
    M().MouseMove(400, 300);
    M().Draw();
    EXPECT_TRUE(cursor->DrewLastTime());
    // While input is on, the cursor's first channel follows the pointer's X.
    EXPECT_EQ(cursor->Animotion()->GetChannel(0).X, 400.0);
    M().InputEnabled = false;
    M().MouseMove(10, 10);
    M().Draw();
    EXPECT_EQ(cursor->Animotion()->GetChannel(0).X, 400.0) << "not drawn while input is off";
}

} // namespace
} // namespace qm
