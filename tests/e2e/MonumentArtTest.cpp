// The monuments' pictures against the levels that cut them: the construction view shows each cell
// of a level's outline from the built or the unbuilt picture, so both must have the size the grid
// implies, the built one must have stone under every cell, every cell must be one the player can
// reach, and the monument with its scaffolding must stand on the screen.

#include "TestHelpers.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cstdio>
#include <string>
#include <vector>

namespace qm {
namespace {

namespace fs = std::filesystem;

const fs::path Data = QM_BINARY_DIR "/data";

constexpr int LevelCount = 9;
constexpr int ScreenWidth = 800;
constexpr int ScreenHeight = 600;
constexpr int TrashWidth = 76;
constexpr int TrashHeight = 40;

struct TLevelSite {
    int Level = 0;
    int Rows = 0;
    int Columns = 0;
    int Cell = 0;
    int Curtains = 0;
    std::vector<std::string> Outline;
    pugi::xml_document Document;
    pugi::xml_node Root;

    bool IsCell(int row, int column) const { return Outline[row][column] != '#'; }
    int Width() const { return Columns * Cell; }
    int Height() const { return Rows * Cell + Curtains; }
    std::string Folder() const {
        char name[8];
        std::snprintf(name, sizeof name, "%02d", Level);
        return std::string("gfx/levels/BigBackMarvanes/") + name + "/";
    }
};

std::vector<std::string> OutlineRows(const std::string& text) {
    std::vector<std::string> rows;
    std::string row;
    for (char c : text + "\n") {
        if (c == '\n') {
            if (!row.empty()) {
                rows.push_back(row);
            }
            row.clear();
        } else if (c == '#' || c == '.' || c == '1' || c == '2' || (c >= 'a' && c <= 'l')) {
            row += c;
        }
    }
    return rows;
}

// The level file of the built data folder, as the art generator read it.
void ReadSite(int level, TLevelSite& site) {
    const fs::path file = Data / "config/game/levels" / ("Level" + std::to_string(level) + ".xml");
    ASSERT_TRUE(site.Document.load_file(file.c_str())) << file;
    site.Level = level;
    site.Root = site.Document.child("Level");
    const pugi::xml_node field = site.Root.child("ConstructionField");
    ASSERT_TRUE(field) << file;
    site.Rows = field.attribute("ICount").as_int();
    site.Columns = field.attribute("JCount").as_int();
    site.Cell = field.attribute("CellsSize").as_int();
    site.Curtains = site.Root.attribute("CurtainsDY").as_int();
    site.Outline = OutlineRows(field.text().get());
    ASSERT_EQ(static_cast<int>(site.Outline.size()), site.Rows) << file;
    for (const std::string& row : site.Outline) {
        ASSERT_EQ(static_cast<int>(row.size()), site.Columns) << file << ": " << row;
    }
}

int Attribute(const TLevelSite& site, const char* name) {
    return site.Root.attribute(name).as_int();
}

// The level files write decimals with a comma.
double Decimal(const TLevelSite& site, const char* name) {
    std::string text = site.Root.attribute(name).value();
    for (char& c : text) {
        if (c == ',') {
            c = '.';
        }
    }
    return std::stod(text);
}

class MonumentArt : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override { ReadSite(GetParam(), Site); }
    TLevelSite Site;
};

TEST_P(MonumentArt, BothPicturesHaveTheSizeOfTheGridAndTheBandAboveIt) {
    for (const char* name : {"MarvaneFinal.png", "MarvaneBuild.png"}) {
        const test::Picture picture = test::ReadPng(Data / (Site.Folder() + name));
        EXPECT_EQ(static_cast<int>(picture.Width), Site.Width()) << Site.Folder() << name;
        EXPECT_EQ(static_cast<int>(picture.Height), Site.Height()) << Site.Folder() << name;
    }
}

// A cell that shows mostly sky when built would be a brick laid on nothing.
TEST_P(MonumentArt, EveryCellOfTheOutlineIsCoveredByTheBuiltMonument) {
    const test::Picture picture = test::ReadPng(Data / (Site.Folder() + "MarvaneFinal.png"));
    ASSERT_EQ(static_cast<int>(picture.Width), Site.Width());
    ASSERT_EQ(static_cast<int>(picture.Height), Site.Height());
    for (int row = 0; row < Site.Rows; ++row) {
        for (int column = 0; column < Site.Columns; ++column) {
            if (!Site.IsCell(row, column)) {
                continue;
            }
            int solid = 0;
            for (int y = row * Site.Cell + Site.Curtains; y < (row + 1) * Site.Cell + Site.Curtains; ++y) {
                for (int x = column * Site.Cell; x < (column + 1) * Site.Cell; ++x) {
                    solid += picture.Rgba[(static_cast<size_t>(y) * picture.Width + x) * 4 + 3] >= 128;
                }
            }
            EXPECT_GE(solid * 10, Site.Cell * Site.Cell * 4)
                << "level " << Site.Level << ": cell (" << row << ", " << column << ") is " << solid << " of "
                << Site.Cell * Site.Cell << " pixels of stone";
        }
    }
}

// A cell opens when the one below it is built and the bottom row is open from the start, so a cell
// above a gap could never take a brick and the monument could never be finished.
TEST_P(MonumentArt, EveryColumnOfTheOutlineRisesUnbrokenFromTheBottomRow) {
    for (int column = 0; column < Site.Columns; ++column) {
        bool gapBelow = false;
        for (int row = Site.Rows - 1; row >= 0; --row) {
            if (!Site.IsCell(row, column)) {
                gapBelow = true;
            } else {
                EXPECT_FALSE(gapBelow)
                    << "level " << Site.Level << ": cell (" << row << ", " << column << ") stands over a gap";
            }
        }
    }
}

TEST_P(MonumentArt, TheMonumentItsScaffoldingAndItsHeapStandOnTheScreen) {
    const std::string scaffoldName = "gfx/ui/constructionscreen/Scaffolds" + std::to_string(Site.Cell) + "X" +
                                     std::to_string(Site.Cell) + ".png";
    const test::Picture scaffold = test::ReadPng(Data / scaffoldName);
    ASSERT_GT(scaffold.Width, 0u) << scaffoldName;
    struct TBox {
        const char* What;
        double Left, Top, Right, Bottom;
    };
    const int x = Attribute(Site, "BigConstructionX");
    const int y = Attribute(Site, "BigConstructionY");
    const int sx = x + Attribute(Site, "ScaffoldsDX");
    const int sy = y + Attribute(Site, "ScaffoldsDY");
    const int tx = sx + Attribute(Site, "TrashDX");
    const int ty = sy + Attribute(Site, "TrashDY");
    const double scale = Decimal(Site, "SmallConstructionScale");
    const double smallX = Attribute(Site, "SmallConstructionX");
    const double smallY = Attribute(Site, "SmallConstructionY");
    const TBox boxes[] = {
        {"the monument", static_cast<double>(x), static_cast<double>(y),
         static_cast<double>(x + Site.Width()), static_cast<double>(y + Site.Height())},
        {"the scaffolding", static_cast<double>(sx), static_cast<double>(sy),
         static_cast<double>(sx + static_cast<int>(scaffold.Width)),
         static_cast<double>(sy + static_cast<int>(scaffold.Height))},
        {"the heap", static_cast<double>(tx), static_cast<double>(ty), static_cast<double>(tx + TrashWidth),
         static_cast<double>(ty + TrashHeight)},
        {"the small monument", smallX, smallY, smallX + scale * Site.Width(), smallY + scale * Site.Height()},
    };
    for (const TBox& box : boxes) {
        EXPECT_TRUE(box.Left >= 0 && box.Top >= 0 && box.Right <= ScreenWidth && box.Bottom <= ScreenHeight)
            << "level " << Site.Level << ": " << box.What << " spans (" << box.Left << ", " << box.Top
            << ") to (" << box.Right << ", " << box.Bottom << ")";
    }
    // The scaffolding stands on the same ground as the monument.
    EXPECT_EQ(sy + static_cast<int>(scaffold.Height), y + Site.Height()) << "level " << Site.Level;
}

INSTANTIATE_TEST_SUITE_P(Levels, MonumentArt, ::testing::Range(1, LevelCount + 1));

// Every other picture the construction view, its screen and the map name, with its frame count
// where it is a strip.
TEST(MonumentArtSequences, TheSiteWorkersSweepAndMedalsAreDrawn) {
    std::vector<std::string> files = {"gfx/ui/constructionscreen/Trash.png",
                                      "gfx/stuff/construction/Particle1.png",
                                      "gfx/stuff/construction/brickroll.8.png"};
    for (int worker = 1; worker <= 6; ++worker) {
        files.push_back("gfx/SmallCharacters/small0" + std::to_string(worker) + ".4.png");
    }
    for (int level = 1; level <= LevelCount; ++level) {
        files.push_back("gfx/ui/mapscreen/medals/" + std::to_string(level) + "/Medal" +
                        std::to_string(level) + ".png");
    }
    for (const std::string& file : files) {
        const test::Picture picture = test::ReadPng(Data / file);
        EXPECT_GT(picture.Width * picture.Height, 0u) << file;
    }
}

} // namespace
} // namespace qm
