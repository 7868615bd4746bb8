/*
 * Tests for the secret map dialog and the unexplored-land widget, both built from one XML screen
 * and fed by a fake art object. FakeArt serves the map and piece counts, the parsed piece places
 * and the picture sizes, and records every draw and resource load so tests can compare them with
 * expected lists. The fixture creates the screen, gives its ownership to the test app's manager,
 * and points both widgets at the same FakeArt. Each test then sets the counts before showing or
 * drawing. Expected positions are worked out as the dialog's corner, plus the frame's centring,
 * plus the configured piece offset.
 */
#include "USecretMapDialog.h"

#include "Common/core/widgets/WidgetTestApp.h"
#include "UGError.h"
#include "UGKeys.h"
#include "UGWidgetClasses.h"
#include "UTerraIncognitaWidget.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace qm {
namespace {

// Three maps: four pieces, three and two, and the places of three regions.
constexpr const char* MapsConfig = R"(<GameConfig>
  <SecretMap><Piece X="14" Y="14"/><Piece X="144" Y="14"/><Piece X="14" Y="104"/><Piece X="144" Y="104"/></SecretMap>
  <SecretMap><Piece X="10" Y="10"/><Piece X="100" Y="10"/><Piece X="10" Y="90"/></SecretMap>
  <SecretMap><Piece X="5" Y="6"/><Piece X="50" Y="6"/></SecretMap>
  <TerraIncognita><Piece X="14" Y="16"/><Piece X="172" Y="10"/><Piece X="330" Y="22"/></TerraIncognita>
</GameConfig>)";

// One recorded draw call: the picture's sequence and the point it was drawn at. The defaulted
// equality lets whole lists be compared with EXPECT_EQ.
struct TDrawn {
    std::string Sequence;
    double X, Y;
    bool operator==(const TDrawn&) const = default;
};

// Lets gtest print a TDrawn when a list comparison fails.
std::ostream& operator<<(std::ostream& out, const TDrawn& drawn) {
    return out << drawn.Sequence << " at (" << drawn.X << ", " << drawn.Y << ")";
}

// The maps of a player, with pictures of given sizes, drawing into a list.
class FakeArt : public ISecretMapArt {
public:
    // MapsConfig is parsed once here, so every Config() call returns the same node tree.
    FakeArt() : FConfig(test::WidgetTestApp::Parse(MapsConfig, "GameConfig.xml")) {}

    int MapsCompleted() const override { return Completed; }
    // Any count at or above SecretMapTotal counts as all maps complete.
    bool AllMapsComplete() const override { return Completed >= SecretMapTotal; }
    int PiecesFound() const override { return Found; }
    PGXMLNode Config() const override { return FConfig; }
    // A sequence with no entry measures zero by zero. Only the two frames set by the fixture, and
    // any picture a test adds, have a size.
    TGPointD PictureSize(const std::string& sequence) const override {
        auto found = Sizes.find(sequence);
        return found == Sizes.end() ? TGPointD{0.0, 0.0} : found->second;
    }
    void DrawPicture(const std::string& sequence, double x, double y) override {
        Drawn.push_back({sequence, x, y});
    }
    // The source rectangle is dropped, so a partial draw is recorded exactly like a whole one:
    // only the sequence and the point are kept.
    void DrawPicturePart(const std::string& sequence, const TGRectD&, double x, double y) override {
        Drawn.push_back({sequence, x, y});
    }
    void LoadResource(const std::string& id) override { Loaded.push_back(id); }
    // No animation is ever made; the widgets under test receive null here.
    PGAnimotion CreateAnimotion(bool) override { return nullptr; }

    // Completed selects the map being assembled: 0 is the first map and 2 the third.
    int Completed = 0;
    // Tests set Found above a map's piece count, such as 5 or 9, to check what happens to the
    // surplus pieces.
    int Found = 0;
    std::map<std::string, TGPointD> Sizes;
    std::vector<TDrawn> Drawn;
    std::vector<std::string> Loaded;

private:
    PGXMLNode FConfig;
};

// The dialog sits at (180, 30) and is 440 by 530; every expected draw point below is derived from
// these numbers. The land widget covers the whole 800 by 600 root.
constexpr const char* DialogXml =
    R"(<R><Widget Type="Widget" Name="Root" Style="Plain" Width="800" Height="600">
  <Widget Type="SecretMapDialog" Name="SecretMapDialog" Style="Plain" X="180" Y="30" Width="440" Height="530"
          Modal="1" Visible="0">
    <Widget Type="Widget" Name="MapDrawsHere" Style="Plain" Width="440" Height="530"/>
    <Widget Type="Widget" Name="L1" Style="Plain"/>
    <Widget Type="Widget" Name="L2" Style="Plain"/>
    <Widget Type="Widget" Name="L3" Style="Plain"/>
    <Widget Type="Button" Name="OkBtn" Style="Plain"/>
  </Widget>
  <Widget Type="TerraIncognitaWidget" Name="TerraIncognitaWidget" Style="Plain" Width="800" Height="600" Visible="0"/>
</Widget></R>)";

class SecretMapDialogTest : public ::testing::Test {
protected:
    SecretMapDialogTest() {
        RegisterEngineWidgetClasses();
        RegisterSecretMapClasses();
        RegisterTerraIncognitaClasses();
        PGXMLNode root = test::WidgetTestApp::Parse(DialogXml, "dialog.xml");
        std::unique_ptr<TGWidget> screen =
            CreateAbstract(Test.App(), TGXMLWidgetParams(root->GetCollection("Widget")->GetItem(0)));
        // Raw pointers are taken before the screen moves to the manager. They stay usable because
        // moving the unique_ptr does not move the widgets it owns.
        Dialog = &screen->GetChildAs<TSecretMapDialog>("SecretMapDialog");
        Land = &screen->GetChildAs<TTerraIncognitaWidget>("TerraIncognitaWidget");
        Test.Manager().SetRoot(std::move(screen));
        // Both widgets draw from and count with the same Art, so one setting of Completed steers
        // them both.
        Dialog->SetArt(&Art);
        Dialog->PlainShow = true;
        Land->SetArt(&Art);
        Land->ShowEffect = nullptr;
        Land->HideEffect = nullptr;
        // Only maps 1 and 3 get frame sizes; map 2's frame measures zero.
        Art.Sizes["levels/secretmaps/01/ramk"] = {300.0, 220.0};
        Art.Sizes["levels/secretmaps/03/ramk"] = {200.0, 150.0};
    }
    // Dropping the root destroys the widgets inside the destructor body, before the Art member
    // they point at is destroyed.
    ~SecretMapDialogTest() override { Test.Manager().SetRoot(nullptr); }

    test::WidgetTestApp Test;
    FakeArt Art;
    TSecretMapDialog* Dialog = nullptr;
    TTerraIncognitaWidget* Land = nullptr;
};

// Builds an input state with each listed key held down; an empty list means no modifiers.
TGInputState Held(std::initializer_list<int> keys) {
    TGInputState state;
    for (int key : keys) {
        state.Keys[key] = true;
    }
    return state;
}

// Map 1 has four pieces, so Found 1 leaves it incomplete and Found 4 completes it. On the complete
// map, even plain Enter and Escape leave the dialog open.
TEST_F(SecretMapDialogTest, OnlyUnmodifiedEnterEscapeAndSpaceCloseAnIncompleteMap) {
    struct TCase {
        const char* Name;
        int Key;
        std::initializer_list<int> Modifiers;
        int Found;
        bool StaysOpen;
    };
    const TCase cases[] = {
        {"Enter", VK_RETURN, {}, 1, false},
        {"Escape", VK_ESCAPE, {}, 1, false},
        {"Space", VK_SPACE, {}, 1, false},
        {"Ctrl+Enter", VK_RETURN, {VK_CONTROL}, 1, true},
        {"Shift+Enter", VK_RETURN, {VK_SHIFT}, 1, true},
        {"Alt+Enter", VK_RETURN, {VK_MENU}, 1, true},
        {"another key", 'A', {}, 1, true},
        {"Enter on the complete map", VK_RETURN, {}, 4, true},
        {"Escape on the complete map", VK_ESCAPE, {}, 4, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Art.Found = c.Found;
        Dialog->Show();
        ASSERT_TRUE(Dialog->IsVisible());
        Dialog->KeyDown(c.Key, Held(c.Modifiers));
        EXPECT_EQ(Dialog->IsVisible(), c.StaysOpen);
        // The dialog is hidden directly so that the next case starts closed.
        Dialog->SetVisible(false);
    }
}

// With four pieces on map 1, counts 0 and 3 let the button close the dialog, while 4 and 9 leave
// it shown.
TEST_F(SecretMapDialogTest, TheButtonClosesOnlyWhilePiecesAreMissing) {
    TGWidget& ok = Dialog->GetChild("OkBtn");
    for (int found : {0, 3, 4, 9}) {
        SCOPED_TRACE(found);
        Art.Found = found;
        Dialog->Show();
        ok.OnClick(ok);
        EXPECT_EQ(Dialog->IsVisible(), found >= 4);
        Dialog->SetVisible(false);
    }
}

// Completed 1 selects the second map, the only one whose emblems are hidden; for maps 1 and 3
// every emblem is shown.
TEST_F(SecretMapDialogTest, TheSecondMapShowsWithoutItsEmblems) {
    for (int completed : {0, 1, 2}) {
        SCOPED_TRACE(completed);
        Art.Completed = completed;
        Dialog->Show();
        for (const char* emblem : TSecretMapDialog::Emblems) {
            EXPECT_EQ(Dialog->GetChild(emblem).IsVisible(), completed != 1) << emblem;
        }
        Dialog->SetVisible(false);
    }
}

// The frame is centred across the dialog 140 pixels below its top; each piece at its place from
// the frame's corner, no more pieces than the map has however many were counted.
TEST_F(SecretMapDialogTest, TheMapDrawsTheFrameAndTheFoundPiecesOfItsOwn) {
    // Worked: map 1's 300-wide frame starts at x = 180 + (440 − 300) / 2 = 250 and y = 30 + 140 =
    // 170. Its piece 2 at (144, 14) therefore lands at (394, 184). Map 3's 200-wide frame starts
    // at x = 300, and only its two pieces are drawn although five were found.
    struct TCase {
        int Completed;
        int Found;
        std::vector<TDrawn> Drawn;
    };
    const TCase cases[] = {
        {0, 0, {{"levels/secretmaps/01/ramk", 250, 170}}},
        {0,
         2,
         {{"levels/secretmaps/01/ramk", 250, 170},
          {"levels/secretmaps/01/piece1", 264, 184},
          {"levels/secretmaps/01/piece2", 394, 184}}},
        {2,
         5,
         {{"levels/secretmaps/03/ramk", 300, 170},
          {"levels/secretmaps/03/piece1", 305, 176},
          {"levels/secretmaps/03/piece2", 350, 176}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "map " << c.Completed + 1 << ", found " << c.Found);
        Art.Completed = c.Completed;
        Art.Found = c.Found;
        // The list is cleared on each pass, so only this case's draws are compared.
        Art.Drawn.clear();
        Dialog->DrawMap();
        EXPECT_EQ(Art.Drawn, c.Drawn);
    }
}

// Completed 2 means map 3, so the names use "03" and the count is that map's two pieces. Index 1
// is the second piece, "piece2", at (50, 6) from a frame whose corner is (300, 170).
TEST_F(SecretMapDialogTest, NamesAndPlacesFollowTheMapBeingAssembled) {
    Art.Completed = 2;
    EXPECT_EQ(Dialog->PieceSpriteName(1), "levels/secretmaps/03/piece2");
    EXPECT_EQ(Dialog->MapPartSpriteName(), "levels/secretmaps/03/MapPart");
    EXPECT_EQ(Dialog->PieceCount(), 2);
    const TGPointD second = Dialog->PiecePosition(1);
    EXPECT_DOUBLE_EQ(second.X, 180 + (440 - 200) / 2.0 + 50);
    EXPECT_DOUBLE_EQ(second.Y, 30 + 140 + 6);
}

// The config holds three maps, so Completed 3 asks for a fourth; SecretMapTotal is checked the
// same way. The error text must name TSecretMapDialog.Config.
TEST_F(SecretMapDialogTest, AMapBeyondTheConfiguredOnesIsAConfigurationError) {
    for (int completed : {3, SecretMapTotal}) {
        SCOPED_TRACE(completed);
        Art.Completed = completed;
        try {
            Dialog->SecretMapNode();
            FAIL() << "no error";
        } catch (const EGError& error) {
            EXPECT_NE(std::string(error.what()).find("TSecretMapDialog.Config"), std::string::npos)
                << error.what();
        }
    }
}

// The cases show the rule before all maps are complete: the count is the number completed minus
// one without the current map, or the number completed with it, and never below zero. Once all
// maps are complete, the count is 7 whatever the other arguments are.
TEST(TerraIncognita, RevealedRegionsCountTheCompletedMaps) {
    struct TCase {
        int Completed;
        bool All;
        bool IncludeCurrent;
        int Regions;
    };
    const TCase cases[] = {
        {0, false, false, 0}, {0, false, true, 0}, {1, false, false, 0}, {1, false, true, 1},
        {3, false, false, 2}, {3, false, true, 3}, {2, true, false, 7},  {7, true, true, 7},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.Completed << (c.All ? " all" : "") << (c.IncludeCurrent ? " +" : ""));
        EXPECT_EQ(RevealedRegionCount(c.Completed, c.All, c.IncludeCurrent), c.Regions);
    }
}

// The reveal of a map draws the border, the unexplored land and the regions of the maps before
// it, region k at its place from (157, 94); its own region comes with the animation.
TEST_F(SecretMapDialogTest, TheRevealDrawsTheRegionsOfTheEarlierMaps) {
    // Worked: region 1 at (14, 16) is drawn at (171, 110), and region 2 at (172, 10) is drawn at
    // (329, 104). With Completed 1 there is no earlier map, so only the border and the land are
    // drawn.
    struct TCase {
        int Completed;
        std::vector<TDrawn> Drawn;
    };
    const TCase cases[] = {
        {1, {{"ui/mapscreen/maps/MapBorder", 154.5, 91.5}, {"ui/mapscreen/maps/Maps", 157.5, 94.5}}},
        {3,
         {{"ui/mapscreen/maps/MapBorder", 154.5, 91.5},
          {"ui/mapscreen/maps/Maps", 157.5, 94.5},
          {"ui/mapscreen/TerraIncognita/TerraIncognita1", 171, 110},
          {"ui/mapscreen/TerraIncognita/TerraIncognita2", 329, 104}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Completed);
        Art.Completed = c.Completed;
        Art.Loaded.clear();
        // Show loads the two map-screen resources first, then the current map's resource, whose id
        // ends in the completed count.
        Land->Show();
        EXPECT_EQ(Art.Loaded, (std::vector<std::string>{"MapScreenMaps", "MapScreenTerraIncognita",
                                                        "SecretMap0" + std::to_string(c.Completed)}));
        Art.Drawn.clear();
        Land->DrawSelf();
        EXPECT_EQ(Art.Drawn, c.Drawn);
        Land->SetVisible(false);
    }
}

// Completed 3 picks region 3 at (330, 22). The centre adds the land's corner (157.5, 94.5) and
// half of the 140 by 104 picture.
TEST_F(SecretMapDialogTest, TheRegionCentresOnItsPlace) {
    Art.Completed = 3;
    Art.Sizes["ui/mapscreen/TerraIncognita/TerraIncognita3"] = {140.0, 104.0};
    const TGPointD centre = Land->RegionCentre();
    EXPECT_DOUBLE_EQ(centre.X, 330 + 157.5 + 70);
    EXPECT_DOUBLE_EQ(centre.Y, 22 + 94.5 + 52);
}

// One press hides the widget and runs the click and hidden callbacks exactly once each; Show runs
// OnShown once.
TEST_F(SecretMapDialogTest, APressHidesTheLandAndCallsItsHandlerOnce) {
    int clicks = 0;
    int hidden = 0;
    int shown = 0;
    Land->SetClickHandler([&] { ++clicks; });
    Land->OnHidden = [&] { ++hidden; };
    Land->OnShown = [&] { ++shown; };
    Art.Completed = 1;
    Land->Show();
    EXPECT_EQ(shown, 1);
    Land->MouseDown(0, TGInputState{});
    EXPECT_FALSE(Land->IsVisible());
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(hidden, 1);
}

} // namespace
} // namespace qm
