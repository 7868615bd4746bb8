/*
 * Tests for the widget tree that CreateAbstract builds from screen XML, using the WidgetTestApp
 * fixture. The tree is checked for its shape, styles and positions, for the order in which widgets
 * finish loading, and for error messages that name the file and the element path. Further tests
 * cover moving children between parents, the ten-level state stack, style visuals that images
 * share, and hide effects that play before a widget hides. The helper classes record what the
 * widget code calls on them, and each test checks that record afterwards.
 */
#include "UGWidget.h"
#include "TestHelpers.h"
#include "UGVisual.h"
#include "UGWidDialog.h"
#include "UGWidImage.h"
#include "UGWidScreen.h"
#include "WidgetTestApp.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

// Records the order in which widgets finish loading.
std::vector<std::string> GLoaded;

// Reports the class name "Widget", not its registered type "LoadOrder". AfterLoad appends the
// widget's Name to the global GLoaded, which nothing empties between tests, so a test that reads
// it must clear it first.
class TLoadOrderWidget : public TGWidget {
public:
    using TGWidget::TGWidget;
    std::string GetClassName() const override { return "Widget"; }
    void AfterLoad() override { GLoaded.push_back(Name); }
};

// A class no style names as its default.
class TGadget : public TGWidget {
public:
    using TGWidget::TGWidget;
    // No style names "Gadget" as its default, so building one without a Style attribute fails in
    // GetDefaultWidgetStyle.
    std::string GetClassName() const override { return "Gadget"; }
};

// An effect that runs for a given number of drawn frames.
class TFramesEffect : public IGEffect {
public:
    // Counts as finished after Frames calls to Draw; for example, with 3 it is finished after the
    // third Draw. Start counts each play in Starts and resets Drawn, so a replay counts from zero.
    // LastX and LastY keep the position of the latest Draw.
    explicit TFramesEffect(int frames) : Frames(frames) {}
    void Start() override {
        ++Starts;
        Drawn = 0;
    }
    bool IsFinished() override { return Drawn >= Frames; }
    void Draw(double x, double y) override {
        ++Drawn;
        LastX = x;
        LastY = y;
    }
    int Frames;
    int Drawn = 0;
    int Starts = 0;
    double LastX = 0.0;
    double LastY = 0.0;
};

class WidgetTest : public ::testing::Test {
protected:
    // Parses the XML under the given file name, which is the name the errors quote. It builds only
    // the first Widget element under the root, and the caller owns the tree it returns.
    std::unique_ptr<TGWidget> Build(const std::string& xml, const std::string& file = "screens.xml") {
        PGXMLNode root = test::WidgetTestApp::Parse(xml, file);
        return CreateAbstract(Test.App(), TGXMLWidgetParams(root->GetCollection("Widget")->GetItem(0)));
    }
    std::string BuildError(const std::string& xml) {
        // Builds the XML and returns the thrown error's text, dropping any widget that was built.
        return test::ErrorText([&] { Build(xml); });
    }

    test::WidgetTestApp Test;
};

TEST_F(WidgetTest, BuildsTheScreenTreeFromXml) {
    TGWidget& screen = Test.ShowTestScreen();
    EXPECT_EQ(screen.GetClassName(), "Screen");
    EXPECT_TRUE(screen.IsVisible()) << "screens start hidden and are shown by ShowScreen";
    // Box's style comes from its type's default because the XML names none, and its ClickSound is
    // taken from that style.
    auto& box = screen.GetChildAs<TGWidDialog>("Box");
    EXPECT_EQ(box.X, 100.0);
    EXPECT_EQ(box.Width(), 200.0);
    EXPECT_EQ(box.Style()->Name(), "Dialog") << "the type's default style";
    EXPECT_EQ(box.ClickSound, "click") << "sounds come from the style";
    EXPECT_FALSE(box.Modal);
    auto& notched = box.GetChildAs<TGWidImage>("Notched");
    EXPECT_EQ(notched.Style()->Name(), "Notch");
    EXPECT_TRUE(notched.AllowMouse);
    EXPECT_EQ(notched.AbsX(), 150.0);
    EXPECT_EQ(notched.AbsY(), 110.0);
    auto& popup = screen.GetChildAs<TGWidDialog>("Popup");
    EXPECT_TRUE(popup.Modal);
    EXPECT_FALSE(popup.IsVisible());
    // Direct children only.
    EXPECT_FALSE(screen.HasChild("Icon"));
    test::ExpectError([&] { screen.GetChild("Icon"); },
                      "TGWidget.GetChild: Child \"Icon\" not found in \"TestScreen\"");
    EXPECT_NE(screen.FindCursor(), nullptr) << "the root's cursor serves the whole tree";
}

TEST_F(WidgetTest, ChildrenFinishLoadingBeforeTheirParent) {
    RegisterWidgetClass<TLoadOrderWidget>("LoadOrder");
    GLoaded.clear();
    Build(R"(<R><Widget Type="LoadOrder" Name="A" Style="Plain">
               <Widget Type="LoadOrder" Name="B" Style="Plain"><Widget Type="LoadOrder" Name="C" Style="Plain"/></Widget>
               <Widget Type="LoadOrder" Name="D" Style="Plain"/></Widget></R>)");
    // A holds B, which holds C, and then D, so a post-order walk gives C, B, D, A.
    EXPECT_EQ(GLoaded, (std::vector<std::string>{"C", "B", "D", "A"}));
}

TEST_F(WidgetTest, BadScreensNameTheFileAndElement) {
    struct Case {
        const char* Xml;
        const char* Error;
    };
    const Case cases[] = {
        {R"(<R><Widget Type="Widget"><Widget Type="Knob"/></Widget></R>)",
         "TGWidget.CreateAbstract: Unknown class \"Knob\" (screens.xml: R/Widget/Widget)"},
        {R"(<R><Widget Type="Widget"><Widget Name="NoType"/></Widget></R>)",
         "Attribute \"Type\" not found (element R/Widget/Widget in \"screens.xml\")"},
        {R"(<R><Widget Type="Widget" Style="Shiny"/></R>)",
         "TGWidgetStyleManager.GetWidgetStyle: Unknown widget style name: \"Shiny\" (screens.xml: R/Widget)"},
        {R"(<R><Widget Type="Widget"><Widget Type="Image" Pivot="Middle"/></Widget></R>)", "StrToPivot"},
        {R"(<R><Widget Type="Widget"><ShowEffect Type="Fade"/></Widget></R>)",
         "CreateEffectFromXML: Unknown effect type: Fade (screens.xml: R/Widget/ShowEffect)"},
        {R"(<R><Widget Type="Widget"><HideEffect Type="AniEffect"><Animotion><Channel><Segment Type="Jump"/></Channel></Animotion></HideEffect></Widget></R>)",
         "TGAnimotion.Import"},
    };
    // Only a fragment of each message must appear. For example, a bad Pivot passes once
    // "StrToPivot" appears anywhere in the text, and every message must also name screens.xml.
    for (const Case& c : cases) {
        std::string error = BuildError(c.Xml);
        EXPECT_NE(error.find(c.Error), std::string::npos) << "got: " << error << "\nwanted: " << c.Error;
        EXPECT_NE(error.find("screens.xml"), std::string::npos) << error;
    }
    // Registered after the loop, so this error is compared in full, style-manager prefix and
    // element path included.
    RegisterWidgetClass<TGadget>("Gadget");
    EXPECT_EQ(BuildError(R"(<R><Widget Type="Gadget"/></R>)"),
              "TGWidgetStyleManager.GetDefaultWidgetStyle: Unknown default style for widget: \"Gadget\" "
              "(screens.xml: R/Widget)");
    // An unknown screen name fails while reading the core config, so this message names
    // CoreConfig.xml instead of screens.xml.
    test::ExpectError(
        [&] { Test.Manager().ShowScreenFromConfig("Nowhere"); },
        "TGXMLWidgetParams.ForScreen: Screen \"Nowhere\" not found (CoreConfig.xml: CoreConfig)");
}

TEST_F(WidgetTest, AddingAWidgetTwiceOrIntoItselfIsRefused) {
    auto parent = Build(R"(<R><Widget Type="Widget" Name="P"><Widget Type="Widget" Name="C"/></Widget></R>)");
    TGWidget& child = parent->GetChild("C");
    // RemoveWidget hands ownership back and clears Parent; adding the widget back sets Parent to
    // the new owner.
    std::unique_ptr<TGWidget> detached = parent->RemoveWidget(child);
    ASSERT_EQ(detached.get(), &child);
    EXPECT_EQ(child.Parent(), nullptr);
    EXPECT_FALSE(parent->HasChild("C"));
    TGWidget& again = parent->AddWidget(std::move(detached));
    EXPECT_EQ(again.Parent(), parent.get());
    // A widget that already hangs in a tree cannot be added elsewhere, nor a parent below its
    // own child; the refused widget stays where it was.
    auto other = Build(R"(<R><Widget Type="Widget" Name="O"/></R>)");
    test::ExpectError([&] { other->AddWidget(std::unique_ptr<TGWidget>(&again)); },
                      "TGWidget.AddWidget: Widget \"C\" is already in a tree");
    test::ExpectError([&] { again.AddWidget(std::unique_ptr<TGWidget>(parent.get())); },
                      "TGWidget.AddWidget: Widget \"P\" is already in a tree");
    // Both refused adds left C under P.
    EXPECT_EQ(&parent->GetChild("C"), &again);
}

TEST_F(WidgetTest, StateStackHoldsTenLevels) {
    auto widget = Build(R"(<R><Widget Type="Widget"/></R>)");
    int shown = 0;
    auto first = std::make_shared<TFramesEffect>(1);
    widget->ShowEffect = first;
    widget->OnShow = [&](TGWidget&) { shown = 1; };
    // Saves ShowEffect and OnShow. The next two lines then set a null effect and the handler that
    // sets shown to 2, and pushes 2 to 10 save that second state nine times.
    widget->PushState();
    widget->ShowEffect = nullptr;
    widget->OnShow = [&](TGWidget&) { shown = 2; };
    for (int i = 2; i <= 10; ++i) {
        widget->PushState();
    }
    EXPECT_EQ(widget->StateDepth(), 10);
    // Ten saved states fill the stack, so the eleventh push throws.
    test::ExpectError([&] { widget->PushState(); }, "TGWidget.PushState: Stack overflow");
    for (int i = 10; i >= 2; --i) {
        // Nine pops restore the second state. The visible show then runs the handler that sets
        // shown to 2.
        widget->PopState();
    }
    widget->SetVisible(true);
    EXPECT_EQ(shown, 2);
    // The last pop restores the state saved first: the one-frame effect and the handler that sets
    // shown to 1.
    widget->PopState();
    EXPECT_EQ(widget->ShowEffect, first);
    widget->SetVisible(true);
    EXPECT_EQ(shown, 1);
    // The stack is empty now, so the pop throws and the fields keep their values.
    test::ExpectError([&] { widget->PopState(); }, "TGWidget.PopState: Empty stack");
    EXPECT_EQ(widget->ShowEffect, first) << "a refused pop changes nothing";
}

// Images of one style share its picture visual. One that has drawn its own sequence must leave
// the style as it was: the next image built with that style measures itself by the style's
// picture, and on another screen the first image's sequence may not be loaded at all.
TEST_F(WidgetTest, AnImageDrawnWithItsOwnSequenceLeavesItsStylesPictureAsItWas) {
    Test.ShowTestScreen();
    auto drawn =
        Build(R"(<R><Widget Type="Image" SeqId="stuff/Frame" X="0" Y="0" Width="30" Height="30"/></R>)");
    // The picture visual belongs to the style and is shared by every image built with it, so this
    // pointer also sees any change made while drawing.
    auto* picture = dynamic_cast<TGVisImage*>(drawn->Style()->FindVisual("Image"));
    ASSERT_NE(picture, nullptr);
    const std::string styleSeq = picture->SeqId;
    // If the style already used the drawn image's sequence, the check after Draw could not tell a
    // change from none.
    ASSERT_NE(styleSeq, "stuff/Frame");
    drawn->Draw();
    EXPECT_EQ(picture->SeqId, styleSeq);
    auto next = Build(R"(<R><Widget Type="Image" X="0" Y="0" Width="10" Height="10"/></R>)");
    EXPECT_EQ(next->Width(), 10.0) << "measured by the style's picture, not the one drawn before";
}

TEST_F(WidgetTest, HideEffectPlaysThenHides) {
    auto dialog = Build(R"(<R><Widget Type="Dialog" X="40" Y="30" Width="50" Height="50"/></R>)");
    auto hide = std::make_shared<TFramesEffect>(3);
    dialog->HideEffect = hide;
    int ended = 0, hidden = 0;
    dialog->OnEffectEnd = [&](TGWidget&) { ++ended; };
    dialog->OnHide = [&](TGWidget&) { ++hidden; };
    // With a HideEffect, Hide starts the effect but leaves the widget visible. Each Draw advances
    // the effect at the widget's position (40, 30), and the third Draw ends it and hides the
    // widget.
    dialog->Hide();
    EXPECT_EQ(hide->Starts, 1);
    EXPECT_TRUE(dialog->IsVisible()) << "visible until the effect ends";
    EXPECT_TRUE(dialog->IsInEffect());
    dialog->Draw();
    dialog->Draw();
    EXPECT_EQ(hide->LastX, 40.0);
    EXPECT_EQ(hide->LastY, 30.0);
    EXPECT_EQ(hidden, 0);
    dialog->Draw();
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(hidden, 1);
    EXPECT_FALSE(dialog->IsVisible());
    EXPECT_FALSE(dialog->IsInEffect());
    // Hiding a hidden widget plays nothing.
    dialog->Hide();
    // Starts stays at 1 because Hide on a hidden widget starts no effect.
    EXPECT_EQ(hide->Starts, 1);
    EXPECT_FALSE(dialog->IsInEffect());
}

TEST_F(WidgetTest, ShowingAScreenHidesThePreviousOneThroughItsEffect) {
    auto owner = Build(R"(<R><Widget Type="Widget">
        <Widget Type="Screen" Name="One" Width="800" Height="600"/>
        <Widget Type="Screen" Name="Two" Width="800" Height="600"/></Widget></R>)");
    TGWidget& root = *owner;
    auto& one = root.GetChildAs<TGWidScreen>("One");
    auto& two = root.GetChildAs<TGWidScreen>("Two");
    EXPECT_FALSE(one.IsVisible());
    one.ShowScreen();
    auto hideOne = std::make_shared<TFramesEffect>(2);
    one.HideEffect = hideOne;
    two.ShowEffect = std::make_shared<TFramesEffect>(2);
    // Showing Two starts One's hide effect and Two's show effect, and moves Two to the end of its
    // parent's child list.
    two.ShowScreen();
    EXPECT_EQ(hideOne->Starts, 1);
    EXPECT_TRUE(two.IsInEffect());
    EXPECT_EQ(root.Children().back().get(), &two);
    one.ShowScreen();
    EXPECT_EQ(root.Children().back().get(), &one) << "brought to the front";
}

} // namespace
} // namespace qm
