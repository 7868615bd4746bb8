/*
 * Tests TGFreeTypeRasterizer on the DejaVu faces in the system font folder: the 95 printable ASCII
 * glyphs with their metrics, scaling, bold, emboldening, slant, and single glyphs opened beyond
 * ASCII, including the face's box for a missing one. Two further tests build TGSysFont resources
 * from XML on the null render backend. They check measuring and the 16-bit texels of the font
 * texture, then the fallback faces listed in the repository's Fonts.xml for Chinese, Japanese,
 * Korean and emoji names. All of them need the fonts installed at the fixed path.
 */
#include "UGFreeTypeRasterizer.h"

#include "TestHelpers.h"
#include "UGError.h"
#include "UGFallbackFontFace.h"
#include "UGFont.h"
#include "UGGraphicsDevice.h"
#include "UGNullRenderBackend.h"
#include "UGTimer.h"
#include "UGXMLNode.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cstring>
#include <memory>
#include <numeric>

namespace qm {
namespace {

namespace fs = std::filesystem;

// A fixed system path, so these tests need DejaVu installed there.
const fs::path FaceFolder = "/usr/share/fonts/truetype/dejavu";
const fs::path Regular = FaceFolder / "DejaVuSans.ttf";
const fs::path Bold = FaceFolder / "DejaVuSans-Bold.ttf";

// Adds up the coverage values, 0 to 255 per pixel. For example, two fully covered pixels give 510,
// and a blank glyph gives 0.
int Ink(const TGGlyphBitmap& glyph) {
    return std::accumulate(glyph.Coverage.begin(), glyph.Coverage.end(), 0);
}

class FreeTypeFontRasterizer : public ::testing::Test {
protected:
    // Asks for the printable ASCII glyphs of one file at one pixel height, optionally emboldened
    // or slanted.
    TGRasterFace Render(const fs::path& file, int pixels, bool embolden = false, bool oblique = false) {
        return Rasterizer.RenderAscii({file, pixels, embolden, oblique});
    }

    TGFreeTypeRasterizer Rasterizer;
};

TEST_F(FreeTypeFontRasterizer, GivesEveryPrintableAsciiGlyphWithSensibleMetrics) {
    TGRasterFace face = Render(Regular, 32);
    // Codes 32 to 126, in order, so glyph i has code 32 + i.
    ASSERT_EQ(face.Glyphs.size(), 95u);
    for (size_t i = 0; i < face.Glyphs.size(); ++i) {
        const TGGlyphBitmap& glyph = face.Glyphs[i];
        EXPECT_EQ(glyph.Code, static_cast<char32_t>(32 + i));
        EXPECT_GT(glyph.Advance, 0) << "code " << static_cast<int>(glyph.Code);
        EXPECT_EQ(glyph.Coverage.size(),
                  static_cast<size_t>(glyph.Width) * static_cast<size_t>(glyph.Height));
        // Everything but the space leaves ink.
        EXPECT_EQ(Ink(glyph) > 0, glyph.Code != U' ') << "code " << static_cast<int>(glyph.Code);
    }
    EXPECT_GT(face.Ascent, 0);
    EXPECT_GT(face.Descent, 0);
    // Descent is positive, measured down from the baseline, so a line must hold at least Ascent
    // plus Descent.
    EXPECT_GE(face.LineHeight, face.Ascent + face.Descent);

    const TGGlyphBitmap& w = face.Glyph(U'W');
    const TGGlyphBitmap& i = face.Glyph(U'i');
    const TGGlyphBitmap& j = face.Glyph(U'j');
    const TGGlyphBitmap& h = face.Glyph(U'H');
    EXPECT_GT(w.Advance, i.Advance);
    EXPECT_GT(w.Width, i.Width);
    // BearingY is the height above the baseline, so a height larger than BearingY means ink below
    // it.
    EXPECT_GT(j.Height, j.BearingY) << "j descends below the baseline";
    EXPECT_EQ(h.Height, h.BearingY) << "H sits on the baseline";
    // DejaVu's capitals are 0.73 em high.
    EXPECT_NEAR(h.Height, 0.73 * 32, 1.5);
    // Solid strokes reach full coverage, and the gaps between them stay empty.
    EXPECT_EQ(*std::max_element(h.Coverage.begin(), h.Coverage.end()), 255);
    EXPECT_EQ(*std::min_element(h.Coverage.begin(), h.Coverage.end()), 0);
}

TEST_F(FreeTypeFontRasterizer, PixelHeightScalesTheGlyphs) {
    const TGGlyphBitmap small = Render(Regular, 32).Glyph(U'H');
    const TGGlyphBitmap large = Render(Regular, 64).Glyph(U'H');
    // The tolerance of 2 pixels allows for rounding at each size.
    EXPECT_NEAR(large.Height, 2 * small.Height, 2);
    EXPECT_NEAR(large.Advance, 2 * small.Advance, 2);
}

TEST_F(FreeTypeFontRasterizer, BoldFaceAndEmboldeningBothThickenStrokes) {
    int regular = Ink(Render(Regular, 32).Glyph(U'l'));
    // With integer division, a regular ink of 1000 requires more than 1300 from the bold file and
    // more than 1100 from emboldening.
    EXPECT_GT(Ink(Render(Bold, 32).Glyph(U'l')), regular * 13 / 10);
    EXPECT_GT(Ink(Render(Regular, 32, true, false).Glyph(U'l')), regular * 11 / 10);
}

TEST_F(FreeTypeFontRasterizer, ObliqueSlantsAnUprightStroke) {
    const TGGlyphBitmap upright = Render(Regular, 32).Glyph(U'l');
    const TGGlyphBitmap slanted = Render(Regular, 32, false, true).Glyph(U'l');
    // The slant leaves the height within a pixel and only widens the bitmap.
    EXPECT_NEAR(slanted.Height, upright.Height, 1);
    // A shear of about 0.2 moves the top of a 24-pixel stroke some 5 pixels to the right.
    EXPECT_GE(slanted.Width, upright.Width + 4);
}

TEST_F(FreeTypeFontRasterizer, RendersLettersBeyondAsciiAndABoxForWhatTheFaceLacks) {
    // OpenFace gives a face that renders single code points beyond the ASCII set.
    std::unique_ptr<IGFontFace> face = Rasterizer.OpenFace({Regular, 32, false, false});
    const TGGlyphBitmap h = face->RenderGlyph(U'H');
    // Latin-1, Latin Extended-A, Greek and Cyrillic capitals: as high as "H" or, with an
    // accent, higher.
    for (unsigned code : {0xC9, 0xC4, 0x141, 0x15A, 0x3A9, 0x416}) {
        EXPECT_TRUE(face->HasGlyph(code)) << code;
        const TGGlyphBitmap glyph = face->RenderGlyph(code);
        EXPECT_EQ(glyph.Code, static_cast<char32_t>(code));
        EXPECT_GE(glyph.BearingY, h.BearingY) << code;
        // Each letter must carry more ink than a period does.
        EXPECT_GT(Ink(glyph), Ink(face->RenderGlyph(U'.'))) << code;
    }
    EXPECT_GT(face->RenderGlyph(0xC9).BearingY, h.BearingY) << "the accent stands above the capital";
    // DejaVu Sans has no Han characters: the face's box for a missing character stands in.
    EXPECT_FALSE(face->HasGlyph(0x4E00));
    const TGGlyphBitmap missing = face->RenderGlyph(0x4E00);
    EXPECT_GT(Ink(missing), 0);
    EXPECT_GT(missing.Advance, 0);
    // The face opened alone reports the same ascent as the ASCII render at the same size.
    EXPECT_EQ(face->Metrics().Ascent, Render(Regular, 32).Ascent);
}

TEST_F(FreeTypeFontRasterizer, MissingFaceFileIsAnErrorNamingIt) {
    const fs::path missing = FaceFolder / "NoSuchFace.ttf";
    try {
        Render(missing, 16);
        ADD_FAILURE() << "no error";
    } catch (const EGError& error) {
        // The error text must hold the full path of the missing file.
        EXPECT_NE(std::string(error.what()).find(missing.string()), std::string::npos) << error.what();
    }
}

// A system font made from a shipped face through FreeType, on the null renderer.
TEST(FreeTypeSysFont, MeasuresAndFillsItsTextureFromTheFace) {
    RegisterFontClasses();
    pugi::xml_document document;
    // SysFont resources name the face Verdana, which maps to the DejaVu files relative to
    // DataFolder; Bold="1" picks BoldFile.
    ASSERT_TRUE(document.load_string(R"(<Core>
        <FontFace Name="Verdana" File="DejaVuSans.ttf" BoldFile="DejaVuSans-Bold.ttf"/>
        <Resource Id="Txt" Type="SysFont" Face="Verdana" Size="12"/>
        <Resource Id="TxtBold" Type="SysFont" Face="Verdana" Size="12" Bold="1"/>
      </Core>)"));
    PGXMLNode config = CreateXMLSnapshot(document.document_element(), "core.xml");
    TGNullRenderBackend backend(2048);
    TGManualTickSource ticks;
    TGGraphicsDevice device(backend, nullptr, ticks, nullptr);
    device.SetMode(800, 600, 1.0);
    TGFreeTypeRasterizer rasterizer;
    TGResContextRec context;
    context.Device = &device;
    context.Config = config;
    context.DataFolder = FaceFolder;
    context.FontRasterizer = &rasterizer;
    PGXMLCollection resources = config->GetCollection("Resource");
    TGSysFont regular(context, {"Txt", "SysFont", resources->GetItem(0), nullptr});
    TGSysFont bold(context, {"TxtBold", "SysFont", resources->GetItem(1), nullptr});

    EXPECT_EQ(regular.FaceRequest().FaceFile, Regular);
    EXPECT_EQ(bold.FaceRequest().FaceFile, Bold);
    EXPECT_EQ(regular.FaceRequest().PixelHeight, 16);
    // 12 points at 96 pixels per inch are a 16-pixel em; DejaVu's "W" is about 1 em wide.
    EXPECT_NEAR(regular.MaxCharWidth(), 16.0, 2.0);
    EXPECT_GT(regular.MaxCharWidth(), 2 * regular.MeasureString("i").Width);
    EXPECT_NEAR(regular.LineHeight(), 19.0, 2.0);
    EXPECT_GT(bold.MeasureString("Hello").Width, regular.MeasureString("Hello").Width);

    ASSERT_TRUE(regular.Texture());
    EXPECT_EQ(regular.Texture()->Width(), 256);
    const TGRect cell = regular.GlyphRect(U'H');
    TGLockedRect texels = regular.Texture()->Lock(nullptr, false);
    int opaque = 0;
    int clear = 0;
    // Scans the H cell in the atlas. Each texel is 2 bytes at Bits + y * Pitch + x * 2, and memcpy
    // reads it without an aligned load.
    for (int y = cell.Top; y < cell.Bottom; ++y) {
        for (int x = cell.Left; x < cell.Right; ++x) {
            uint16_t texel = 0;
            std::memcpy(&texel, texels.Bits + y * texels.Pitch + x * 2, 2);
            opaque += texel == 0xFFFF;
            clear += texel == 0;
            // Only the top four bits may vary: the low twelve are all set in every texel that is
            // not empty.
            EXPECT_TRUE(texel == 0 || (texel & 0x0FFF) == 0x0FFF) << "texels are white";
        }
    }
    regular.Texture()->Unlock();
    EXPECT_GT(opaque, 20);
    EXPECT_GT(clear, 20);
}

// The game's own face and its fallbacks as the default data lists them: the fallback faces are
// the system's, which scripts/install-deps installs, so every script below must be drawn here.
TEST(FreeTypeSysFont, NamesInEveryScriptAreDrawnByTheFallbackFaces) {
    RegisterFontClasses();
    // Uses the repository's own Fonts.xml, located through the QM_SOURCE_DIR definition, with the
    // two test resources added after it.
    const std::string fallbacks = test::ReadFile(fs::path(QM_SOURCE_DIR) / "data/config/core/Fonts.xml");
    pugi::xml_document document;
    const std::string core = "<Core>" + fallbacks +
                             R"(<Resource Id="Txt" Type="SysFont" Face="Verdana" Size="12"/>
                                <Resource Id="TxtBold" Type="SysFont" Face="Verdana" Size="12" Bold="1"/></Core>)";
    ASSERT_TRUE(document.load_string(core.c_str()));
    PGXMLNode config = CreateXMLSnapshot(document.document_element(), "core.xml");
    TGNullRenderBackend backend(2048);
    TGManualTickSource ticks;
    TGGraphicsDevice device(backend, nullptr, ticks, nullptr);
    device.SetMode(800, 600, 1.0);
    TGFreeTypeRasterizer rasterizer;
    TGResContextRec context;
    context.Device = &device;
    context.Config = config;
    // The shipped face is the system's DejaVu, under the name the data folder gives it.
    test::TempDir data;
    // Copies the system faces into a temporary data folder under the names the shipped data uses.
    fs::create_directories(data.Path() / "fonts");
    fs::copy_file(Regular, data.Path() / "fonts/DejaVuSans.ttf");
    fs::copy_file(Bold, data.Path() / "fonts/DejaVuSans-Bold.ttf");
    context.DataFolder = data.Path();
    context.FontRasterizer = &rasterizer;
    PGXMLCollection resources = config->GetCollection("Resource");
    TGSysFont regular(context, {"Txt", "SysFont", resources->GetItem(1), nullptr});
    TGSysFont bold(context, {"TxtBold", "SysFont", resources->GetItem(2), nullptr});
    // An empty list means no fallback face file was found on this system.
    ASSERT_FALSE(regular.FallbackRequests().empty()) << "no fallback face installed";

    // A separate plain DejaVu face, used to prove that each character below is missing from it.
    std::unique_ptr<IGFontFace> dejaVu = rasterizer.OpenFace(regular.FaceRequest());
    std::vector<TGRasterRequest> chain = regular.FallbackRequests();
    // The fallback requests take the main face's pixel height, so their glyphs match its size.
    for (TGRasterRequest& request : chain) {
        request.PixelHeight = regular.FaceRequest().PixelHeight;
    }
    TGFallbackFontFace face(rasterizer, rasterizer.OpenFace(regular.FaceRequest()), chain);
    // DejaVu lacks this code, so the render is its missing sign, which each fallback glyph must
    // differ from.
    const TGGlyphBitmap box = dejaVu->RenderGlyph(0xE000);
    struct Case {
        const char* Script;
        const char* Name;
    };
    const Case cases[] = {
        {"Chinese", "王小明"},
        {"Japanese", "さくら・ヨシダ"},
        {"Korean", "김민수"},
        {"emoji", "Mia 🎉🐼"},
        {"emoji with a variation selector", "Jo 🍀\uFE0F"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Script);
        for (char32_t code : DecodeUtf8(c.Name)) {
            // Skips the ASCII range and invisible marks such as the variation selector, which need
            // no glyph from a fallback.
            if (code <= IGFontRasterizer::LastCode || TGFallbackFontFace::IsInvisibleMark(code)) {
                continue;
            }
            SCOPED_TRACE(static_cast<unsigned>(code));
            EXPECT_FALSE(dejaVu->HasGlyph(code)) << "the character must come from a fallback";
            EXPECT_TRUE(regular.HasGlyph(code));
            EXPECT_TRUE(bold.HasGlyph(code));
            const TGGlyphBitmap glyph = face.RenderGlyph(code);
            EXPECT_GT(Ink(glyph), 0);
            EXPECT_NE(glyph.Coverage, box.Coverage) << "drawn, not the missing sign";
            EXPECT_GT(regular.GlyphRect(code).Width(), 0);
            EXPECT_GT(bold.GlyphRect(code).Height(), 0);
        }
        // Laid out in the font's lines: each character advances the pen by about an em at
        // most, and the name stays one line high.
        const size_t count = DecodeUtf8(c.Name).size();
        const TGTextSize size = regular.MeasureString(c.Name);
        // For "김민수" the count is 3, so the width must lie between 0.4 × 16 × 2 = 12.8 and 1.3 × 16
        // × 3 = 62.4.
        EXPECT_GT(size.Width, 0.4 * 16 * static_cast<double>(count - 1));
        EXPECT_LT(size.Width, 1.3 * 16 * static_cast<double>(count));
        // Glyphs from a fallback do not make the line taller than Latin text.
        EXPECT_DOUBLE_EQ(size.Height, regular.MeasureString("Mia").Height);
    }
}

} // namespace
} // namespace qm
