#include "UGFallbackFontFace.h"

#include "UGError.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

namespace qm {
namespace {

// Faces named by their file, each having a range of characters. Every glyph it renders carries
// the face's number as its advance, so a test sees which face drew a character. A face whose
// sign for a missing character is blank draws nothing for it. "broken.ttf" cannot be opened.
class RangeRasterizer : public IGFontRasterizer {
public:
    struct Range {
        int Number = 0;
        char32_t First = 0;
        char32_t Last = 0;
        bool BlankMissingSign = false;
        // A second range of the face, empty by default.
        char32_t AlsoFirst = 1;
        char32_t AlsoLast = 0;
    };

    class Face : public IGFontFace {
    public:
        explicit Face(Range range) : FRange(range) {}
        TGFaceMetrics Metrics() const override { return {12, 4, 18}; }
        bool HasGlyph(char32_t code) const override {
            return (code >= FRange.First && code <= FRange.Last) ||
                   (code >= FRange.AlsoFirst && code <= FRange.AlsoLast);
        }
        TGGlyphBitmap RenderGlyph(char32_t code) override {
            TGGlyphBitmap glyph;
            glyph.Code = code;
            glyph.Advance = FRange.Number;
            if (HasGlyph(code) || !FRange.BlankMissingSign) {
                glyph.Width = 2;
                glyph.Height = 2;
                glyph.Coverage.assign(4, 255);
            }
            return glyph;
        }

    private:
        Range FRange;
    };

    std::unique_ptr<IGFontFace> OpenFace(const TGRasterRequest& request) override {
        Opened.push_back(request);
        const std::string file = request.FaceFile.string();
        if (file == "broken.ttf") {
            throw EGError("Test.OpenFace", "Face file \"broken.ttf\" cannot be read");
        }
        return std::make_unique<Face>(Faces.at(file));
    }

    std::map<std::string, Range> Faces = {{"latin.ttf", {1, 0x20, 0x24F}},
                                          {"blank.ttf", {1, 0x20, 0x24F, true}},
                                          {"cjk.ttf", {2, 0x3000, 0x9FFF}},
                                          {"emoji.ttf", {3, 0x1F300, 0x1FAFF, false, 0x4E00, 0x9FFF}}};
    std::vector<TGRasterRequest> Opened;
};

constexpr int Primary = 1;
constexpr int Cjk = 2;
constexpr int Emoji = 3;
// What a character no face has is drawn with.
constexpr int Box = -1;
constexpr int Nothing = 0;

TGFallbackFontFace Chain(RangeRasterizer& rasterizer, const std::string& primary,
                         const std::vector<std::string>& fallbacks) {
    std::vector<TGRasterRequest> requests;
    for (const std::string& file : fallbacks) {
        requests.push_back({file, 20, false, false});
    }
    return TGFallbackFontFace(rasterizer, rasterizer.OpenFace({primary, 20, false, false}), requests);
}

int Ink(const TGGlyphBitmap& glyph) {
    return std::accumulate(glyph.Coverage.begin(), glyph.Coverage.end(), 0);
}

TEST(FallbackFontFace, EachCharacterIsDrawnByTheFirstFaceOfTheChainThatHasIt) {
    struct Case {
        const char* What;
        const char* PrimaryFile;
        char32_t Code;
        bool InChain;
        int DrawnBy;
    };
    const Case cases[] = {
        {"a letter of the primary face", "latin.ttf", U'A', true, Primary},
        {"an accented letter of the primary face", "latin.ttf", 0xE9, true, Primary},
        {"kana from the first fallback", "latin.ttf", 0x3055, true, Cjk},
        {"a Han character both fallbacks have, from the first", "latin.ttf", 0x738B, true, Cjk},
        {"an emoji from the second fallback", "latin.ttf", 0x1F600, true, Emoji},
        {"a character no face has: the primary's sign", "latin.ttf", 0xE000, false, Primary},
        {"a character no face has, the primary's sign blank: a box", "blank.ttf", 0xE000, false, Box},
        {"a variation selector no face has takes no room", "latin.ttf", 0xFE0F, false, Nothing},
        {"a zero-width joiner no face has takes no room", "latin.ttf", 0x200D, false, Nothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        RangeRasterizer rasterizer;
        TGFallbackFontFace face = Chain(rasterizer, c.PrimaryFile, {"broken.ttf", "cjk.ttf", "emoji.ttf"});
        const TGGlyphBitmap glyph = face.RenderGlyph(c.Code);
        EXPECT_EQ(glyph.Code, c.Code);
        EXPECT_EQ(face.HasGlyph(c.Code), c.InChain);
        if (c.DrawnBy == Nothing) {
            EXPECT_EQ(glyph.Advance, 0);
            EXPECT_FALSE(glyph.HasInk());
        } else if (c.DrawnBy == Box) {
            const TGGlyphBitmap box = TGFallbackFontFace::MissingBox(c.Code, face.Metrics());
            EXPECT_EQ(glyph.Coverage, box.Coverage);
            EXPECT_GT(glyph.Advance, glyph.Width);
            // Outlined: ink on the edge, none in the middle.
            EXPECT_EQ(glyph.At(0, glyph.Height / 2), 255);
            EXPECT_EQ(glyph.At(glyph.Width / 2, glyph.Height / 2), 0);
        } else {
            EXPECT_EQ(glyph.Advance, c.DrawnBy);
            EXPECT_GT(Ink(glyph), 0);
        }
    }
}

TEST(FallbackFontFace, FallbacksOpenOnFirstNeedAtThePrimarysHeightAndABrokenOneIsTriedOnce) {
    RangeRasterizer rasterizer;
    TGFallbackFontFace face = Chain(rasterizer, "latin.ttf", {"broken.ttf", "cjk.ttf", "emoji.ttf"});
    auto opened = [&] {
        std::vector<std::string> files;
        for (const TGRasterRequest& request : rasterizer.Opened) {
            files.push_back(request.FaceFile.string());
        }
        return files;
    };
    face.RenderGlyph(U'Q');
    face.HasGlyph(0xE9);
    EXPECT_EQ(opened(), std::vector<std::string>{"latin.ttf"}) << "a Latin text opens no fallback";

    face.RenderGlyph(0x3055);
    EXPECT_EQ(opened(), (std::vector<std::string>{"latin.ttf", "broken.ttf", "cjk.ttf"}))
        << "the chain is opened only as far as the character needs";

    face.RenderGlyph(0x1F600);
    face.RenderGlyph(0x1F601);
    EXPECT_EQ(opened(), (std::vector<std::string>{"latin.ttf", "broken.ttf", "cjk.ttf", "emoji.ttf"}));
    for (const TGRasterRequest& request : rasterizer.Opened) {
        EXPECT_EQ(request.PixelHeight, 20) << request.FaceFile;
    }
}

} // namespace
} // namespace qm
