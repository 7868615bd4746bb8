/*
 * Runs the art generator program end to end into temporary data folders and checks its output. Two
 * runs from the same sources must give byte-identical files. Each image font listed in the built
 * Fonts.xml must hold the letters of the translated languages and have a sheet of at most 8192
 * pixels a side. A run without font faces must fail and name the missing face. Generate prepares
 * the target's fonts folder and runs the program through RunCommand, and PngSize reads a sheet's
 * size straight from its PNG header.
 */
#include "TestHelpers.h"
#include "UGFont.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cstdint>
#include <fstream>
#include <utility>

namespace qm {
namespace {

using test::CommandResult;
using test::ShellQuote;
using test::TempDir;
namespace fs = std::filesystem;

// Runs the generator into a fresh data folder that holds only the faces it draws text with.
CommandResult Generate(const fs::path& target, bool withFaces) {
    // The fonts folder exists even without faces, so the run without faces differs from the others
    // only in the missing face files.
    fs::create_directories(target / "fonts");
    if (withFaces) {
        test::CopyDataFolder(QM_BINARY_DIR "/data/fonts", target / "fonts");
    }
    return test::RunCommand(ShellQuote(QM_ARTGEN_BINARY) + " " + ShellQuote(QM_SOURCE_DIR "/data") + " " +
                            ShellQuote(target.string()));
}

TEST(ArtGenerator, TheSameSourcesGiveTheSameBytes) {
    TempDir dir;
    ASSERT_EQ(Generate(dir.Path() / "a", true).Status, 0);
    ASSERT_EQ(Generate(dir.Path() / "b", true).Status, 0);
    int pictures = 0;
    for (const auto& entry : fs::recursive_directory_iterator(dir.Path() / "a")) {
        // Any file whose own folder is named fonts, the copied faces among them, is left out of
        // the comparison.
        if (!entry.is_regular_file() || entry.path().parent_path().filename() == "fonts") {
            continue;
        }
        // The file at the same relative path in the second run's folder.
        fs::path twin = dir.Path() / "b" / fs::relative(entry.path(), dir.Path() / "a");
        ASSERT_TRUE(fs::exists(twin)) << twin;
        EXPECT_EQ(test::ReadFile(entry.path()), test::ReadFile(twin)) << entry.path();
        ++pictures;
    }
    // At least 40 files must have been compared, so an almost empty output cannot pass.
    EXPECT_GE(pictures, 40);
    for (const char* family : {"gfx/elements/Marble8Sel.png", "gfx/interface/ButtonNormal.png",
                               "gfx/stuff/Cursor.png", "gfx/1stTimeInit/hello.gif", "gfx/fonts/FntTitles.png",
                               "no-gfx/LogoDev1033.png", "lang/Fonts.xml"}) {
        EXPECT_TRUE(fs::exists(dir.Path() / "a" / family)) << family;
    }
}

// Width and height from a PNG's header.
std::pair<uint32_t, uint32_t> PngSize(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    // The header is zeroed first, so a file shorter than 24 bytes reads as width 0 and fails the
    // width check.
    unsigned char header[24] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    auto word = [&](int at) {
        return uint32_t{header[at]} << 24 | uint32_t{header[at + 1]} << 16 | uint32_t{header[at + 2]} << 8 |
               uint32_t{header[at + 3]};
    };
    // A PNG opens with an 8-byte signature, then the IHDR chunk's length and type of 4 bytes each,
    // so the big-endian width starts at byte 16 and the height at byte 20.
    return {word(16), word(20)};
}

TEST(ArtGenerator, ImageFontsHoldTheLettersOfTranslatedTextsInSheetsOfAllowedSize) {
    pugi::xml_document fonts;
    ASSERT_TRUE(fonts.load_file(QM_BINARY_DIR "/data/lang/Fonts.xml"));
    // German, French, Italian, Spanish and Polish letters, and the marks their texts use.
    const std::u32string letters = DecodeUtf8("ÄÖÜäöüß ÀÂÆÇÈÉÊËÎÏÔŒÙÛŸàâæçèéêëîïôœùûÿ ÌÒìò ÁÍÑÓÚáíñóú¿¡ "
                                              "ĄĆĘŁŃŚŹŻąćęłńóśźż „“”«»–€");
    int imageFonts = 0;
    for (pugi::xml_node font : fonts.document_element().children("Resource")) {
        if (std::string(font.attribute("Type").value()) != "ImageFont") {
            continue;
        }
        ++imageFonts;
        const std::string id = font.attribute("Id").value();
        // Chars is decoded to code points, so a letter written with several UTF-8 bytes, such as
        // ß, is looked up as one character.
        const std::u32string chars = DecodeUtf8(font.attribute("Chars").value());
        for (char32_t c : letters) {
            EXPECT_NE(chars.find(c), std::u32string::npos)
                << id << " lacks U+" << std::hex << static_cast<int>(c);
        }
        auto [width, height] = PngSize(fs::path(QM_BINARY_DIR "/data/gfx/fonts") / (id + ".png"));
        EXPECT_GT(width, 0u) << id;
        EXPECT_LE(width, 8192u) << id;
        EXPECT_LE(height, 8192u) << id;
    }
    // Exactly ten resources of type ImageFont must be listed.
    EXPECT_EQ(imageFonts, 10);
}

TEST(ArtGenerator, AMissingFaceFailsWithItsName) {
    TempDir dir;
    CommandResult result = Generate(dir.Path() / "data", false);
    EXPECT_NE(result.Status, 0);
    EXPECT_NE(result.Err.find("DejaVuSans"), std::string::npos) << result.Err;
}

} // namespace
} // namespace qm
