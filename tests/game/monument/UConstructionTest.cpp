#include "UConstruction.h"

#include "game/effects/ParticleTestSupport.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <map>

namespace qm::test {

namespace {

// Cells of 10 pixels on pictures of 30 x 40: three rows of three columns under a band of the
// picture above the grid.
constexpr int CellSize = 10;

struct TDrawnPart {
    std::string Picture;
    TGRectD Source;
    double X = 0.0;
    double Y = 0.0;
    double Scale = 1.0;
    uint32_t Color = 0;
};

// The level configuration and the pictures of one monument; every draw and sound is kept.
class TRecordingConstructionHost : public IConstructionHost {
public:
    TRecordingConstructionHost(TParticleArt& art, int curtainsDY) : FArt(art) {
        const std::string level = "<Level CurtainsDY=\"" + std::to_string(curtainsDY) +
                                  "\" ScaffoldsDX=\"-4\" ScaffoldsDY=\"-2\" TrashDX=\"30\" TrashDY=\"20\">"
                                  "<ConstructionField ICount=\"3\" JCount=\"3\" CellsSize=\"10\"/></Level>";
        for (int i = 0; i < 2; ++i) {
            FDocuments[i].load_string(level.c_str());
            FLevels[i] = CreateXMLSnapshot(FDocuments[i].document_element(), "Level.xml");
        }
        for (int level : {1, 2}) {
            Sizes[TConstruction::BuiltPictureName(level)] = {30.0, 40.0};
            Sizes[TConstruction::UnbuiltPictureName(level)] = {30.0, 40.0};
        }
        Sizes[TConstruction::ScaffoldsPictureName(CellSize)] = {30.0, 45.0};
        Sizes[TConstruction::TrashPicture] = {12.0, 8.0};
    }

    PGXMLNode LevelNode(int level) const override {
        return level >= 1 && level <= 2 ? FLevels[level - 1] : nullptr;
    }
    TParticleEnv ParticleEnv() const override { return FArt.Env(); }
    double FramesPerSecond() const override { return Fps; }
    void PlaySound(const std::string& name) override { Sounds.push_back(name); }
    std::optional<TGPointD> PictureSize(const std::string& name) const override {
        auto found = Sizes.find(name);
        return found == Sizes.end() ? std::nullopt : std::optional<TGPointD>(found->second);
    }
    void DrawPicture(const std::string& name, const TGRectD& source, double x, double y, double scale,
                     uint32_t color) override {
        Drawn.push_back({name, source, x, y, scale, color});
    }

    // The parts drawn of one picture.
    std::vector<TDrawnPart> Of(const std::string& picture) const {
        std::vector<TDrawnPart> parts;
        for (const TDrawnPart& part : Drawn) {
            if (part.Picture == picture) {
                parts.push_back(part);
            }
        }
        return parts;
    }

    std::map<std::string, TGPointD> Sizes;
    std::vector<TDrawnPart> Drawn;
    std::vector<std::string> Sounds;
    double Fps = 60.0;

private:
    TParticleArt& FArt;
    pugi::xml_document FDocuments[2];
    PGXMLNode FLevels[2];
};

// The grid of level 1, three by three (B built, E empty, - no cell):
//   - - -
//   E - -
//   B B E
TPlayerData ProgressOnLevel(int level) {
    TPlayerData progress;
    progress.Level = level;
    progress.ConstructionCells = TConstrucionCells(3, 3);
    TConstrucionCells& cells = progress.ConstructionCells;
    cells.At(1, 0).Kind = ckEmpty;
    cells.At(2, 0).Kind = ckBuilt;
    cells.At(2, 1).Kind = ckBuilt;
    cells.At(2, 2).Kind = ckEmpty;
    return progress;
}

// The picture drawn for the cell at (row, column), found by the part of the picture it shows.
std::string PictureOfCell(const TRecordingConstructionHost& host, int row, int column, int curtainsDY) {
    for (const TDrawnPart& part : host.Drawn) {
        if (part.Source.Left == column * CellSize && part.Source.Top == row * CellSize + curtainsDY) {
            return part.Picture;
        }
    }
    return "nothing";
}

} // namespace

// Which picture each cell shows: built cells and every cell of a past level show the finished
// picture, and so does a gap in the outline right above a built cell; the rest the unbuilt one.
TEST(Construction, EachCellShowsTheBuiltOrUnbuiltPicture) {
    struct TCase {
        const char* Name;
        int PlayerLevel;
        int Row;
        int Column;
        bool Built;
    };
    const TCase cases[] = {
        {"built cell", 1, 2, 0, true},
        {"empty cell", 1, 2, 2, false},
        {"gap above a built cell", 1, 1, 1, true},
        {"empty cell above a built cell", 1, 1, 0, false},
        {"gap above an empty cell", 1, 0, 0, false},
        {"gap above a gap above a built cell", 1, 0, 1, false},
        {"empty cell of a past level", 2, 2, 2, true},
        {"gap of a past level", 2, 0, 0, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TParticleArt art;
        TRecordingConstructionHost host(art, 0);
        TConstruction construction(host, 1);
        construction.Draw(0xFFFFFF, 100, 50, 1, ProgressOnLevel(c.PlayerLevel), 1.0, 1.0, false);
        const std::string expected =
            c.Built ? TConstruction::BuiltPictureName(1) : TConstruction::UnbuiltPictureName(1);
        EXPECT_EQ(PictureOfCell(host, c.Row, c.Column, 0), expected);
    }
}

// Where the parts go at a scale, with and without the band of the picture above the grid, and
// when the scaffolding and the rubbish come.
TEST(Construction, CellsBandAndScaffoldingArePlacedAtTheScale) {
    struct TCase {
        const char* Name;
        int CurtainsDY;
        int PlayerLevel;
        bool Scaffolds;
        size_t BandParts;
        bool ScaffoldingDrawn;
    };
    const TCase cases[] = {
        {"no band", 0, 1, true, 0, true},
        {"band over each top cell", 5, 1, true, 3, true},
        {"no scaffolding asked", 5, 1, false, 3, false},
        {"a finished monument has none", 0, 2, true, 0, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TParticleArt art;
        TRecordingConstructionHost host(art, c.CurtainsDY);
        TConstruction construction(host, 1);
        construction.Draw(0x102030, 100, 50, 1, ProgressOnLevel(c.PlayerLevel), 2.0, 0.5, c.Scaffolds);

        std::vector<TDrawnPart> bands;
        for (const TDrawnPart& part : host.Drawn) {
            EXPECT_EQ(part.Color, 0x7F102030u) << part.Picture;
            EXPECT_EQ(part.Scale, 2.0);
            if (part.Source.Top == 0 && part.Source.Bottom == c.CurtainsDY) {
                bands.push_back(part);
            }
        }
        ASSERT_EQ(bands.size(), c.BandParts);
        for (size_t i = 0; i < bands.size(); ++i) {
            EXPECT_EQ(bands[i].X, 100 + 2.0 * CellSize * static_cast<double>(i));
            EXPECT_EQ(bands[i].Y, 50);
        }
        // The bottom-right cell: 2 x (curtains + 2 cells) below the top, 2 x 2 cells right.
        const double cellTop = 2 * CellSize + c.CurtainsDY;
        bool cellFound = false;
        for (const TDrawnPart& part : host.Drawn) {
            if (part.Source.Left == 2 * CellSize && part.Source.Top == cellTop) {
                cellFound = true;
                EXPECT_EQ(part.X, 100 + 2.0 * 2 * CellSize);
                EXPECT_EQ(part.Y, 50 + 2.0 * cellTop);
                EXPECT_EQ(part.Source.Bottom, cellTop + CellSize);
            }
        }
        EXPECT_TRUE(cellFound);
        const std::vector<TDrawnPart> scaffolds = host.Of(TConstruction::ScaffoldsPictureName(CellSize));
        const std::vector<TDrawnPart> trash = host.Of(TConstruction::TrashPicture);
        ASSERT_EQ(scaffolds.size(), c.ScaffoldingDrawn ? 1u : 0u);
        ASSERT_EQ(trash.size(), c.ScaffoldingDrawn ? 1u : 0u);
        if (c.ScaffoldingDrawn) {
            EXPECT_EQ(scaffolds[0].X, 100 - 2.0 * 4);
            EXPECT_EQ(scaffolds[0].Y, 50 - 2.0 * 2);
            EXPECT_EQ(trash[0].X, 100 + 2.0 * (30 - 4));
            EXPECT_EQ(trash[0].Y, 50 + 2.0 * (20 - 2));
        }
    }
}

// The sweep starts once, runs five seconds on the interface clock while the scaffolding is cut
// away from below, thins itself once on a slow screen and leaves the monument complete.
TEST(Construction, CompletionSweepRunsOnceAndEnds) {
    TParticleArt art;
    TRecordingConstructionHost host(art, 0);
    TConstruction construction(host, 1);
    const TPlayerData progress = ProgressOnLevel(1);
    construction.Draw(0xFFFFFF, 100, 50, 1, progress, 1.0, 1.0, true);
    construction.StartCompletion();
    ASSERT_TRUE(construction.IsCompleting());
    construction.StartCompletion();
    EXPECT_EQ(host.Sounds, std::vector<std::string>{TConstruction::CompletionSound});

    int lastCut = TConstruction::UncutScaffold;
    bool cutShrank = false;
    for (int frame = 0; frame < 100 && !construction.Complete(); ++frame) {
        host.Fps = frame == 20 ? 15.0 : 60.0;
        art.Step(0.06, true);
        host.Drawn.clear();
        construction.Draw(0xFFFFFF, 100, 50, 1, progress, 1.0, 1.0, true);
        EXPECT_LE(construction.ScaffoldCut(), lastCut);
        cutShrank = cutShrank || construction.ScaffoldCut() < lastCut;
        lastCut = construction.ScaffoldCut();
        if (frame == 20) {
            EXPECT_TRUE(construction.Thinned());
        }
        if (construction.IsCompleting()) {
            // The whole monument shows built while the sweep runs.
            EXPECT_TRUE(host.Of(TConstruction::UnbuiltPictureName(1)).empty());
        }
        // Started again mid-sweep, nothing changes.
        if (construction.IsCompleting()) {
            construction.StartCompletion();
        }
    }
    EXPECT_TRUE(cutShrank);
    EXPECT_TRUE(construction.Complete());
    EXPECT_FALSE(construction.IsCompleting());
    EXPECT_FALSE(construction.Thinned());
    EXPECT_EQ(host.Sounds.size(), 1u);
    // Complete, the monument is drawn finished and without scaffolding.
    host.Drawn.clear();
    construction.Draw(0xFFFFFF, 100, 50, 1, progress, 1.0, 1.0, true);
    EXPECT_TRUE(host.Of(TConstruction::UnbuiltPictureName(1)).empty());
    EXPECT_TRUE(host.Of(TConstruction::ScaffoldsPictureName(CellSize)).empty());
    EXPECT_EQ(construction.FinalPictureName(), "levels/BigBackMarvanes/01/MarvaneFinal");
}

} // namespace qm::test
