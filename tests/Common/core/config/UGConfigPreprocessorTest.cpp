/*
 * Tests the configuration pipeline of UGConfigPreprocessor, from finding keys to a parsed
 * document. TGConfigKeyParser finds "[%…%]" keys, and TGConfigPreprocessor expands CURRENTDIR and
 * INCLUDE with a wildcard pattern and optional R, reading files relative to its program folder.
 * Process writes the result to a ".cr" cache, optionally compressed by ZCompress and scrambled by
 * ScrambleConfig, and UnpackConfigCache reverses both. TGConfigProcessor preprocesses and parses
 * with pugixml, writes the cache beside the file or to a TGCacheLocation mirror, and reads the
 * cache when the source file is gone.
 */
#include "UGConfigPreprocessor.h"

#include "TestHelpers.h"
#include "UGCompress.h"
#include "UGError.h"

#include <functional>
#include <gtest/gtest.h>
#include <pugixml.hpp>

namespace qm {
namespace {

using test::ErrorText;
using test::TempDir;

// Error texts put paths in double quotes; this builds the same form for comparison.
std::string Quoted(const fs::path& path) {
    return "\"" + path.string() + "\"";
}

// --- Key parser ---------------------------------------------------------------------------------

struct TKeyCase {
    std::string Text;
    // Brace-built as {Position, Length, Text}.
    std::vector<TGConfigKey> Expected;
};

TEST(ConfigKeyParser, FindsKeysWithPositionLengthAndTrimmedText) {
    // Position counts from 1 at "[" and Length spans "[%" through "%]". Example: "x[%a%][%b%]y"
    // has keys at 2 and 7, each 5 long. Text is trimmed of blanks, tabs, CR and LF. The first "%]"
    // closes a key, so nesting is not kept. An unclosed "[%" and a stray "%]" give no key.
    const std::vector<TKeyCase> cases = {
        {"", {}},
        {"plain text", {}},
        {"[%KEY%]", {{1, 7, "KEY"}}},
        {"ab[% \t spaced key \r\n%]cd", {{3, 20, "spaced key"}}},
        {"x[%a%][%b%]y", {{2, 5, "a"}, {7, 5, "b"}}},
        {"[%%]", {{1, 4, ""}}},
        // The closing marker cannot share the "%" of the opening one.
        {"[%]%]", {{1, 5, "]"}}},
        {"[%unclosed", {}},
        {"[%a%] tail [%open", {{1, 5, "a"}}},
        {"stray %] then [%k%]", {{15, 5, "k"}}},
        {"[%outer [%inner%] rest%]", {{1, 17, "outer [%inner"}}},
        {"%][%", {}},
    };
    for (const TKeyCase& c : cases) {
        SCOPED_TRACE(c.Text);
        const TGConfigKeyParser parser(c.Text);
        const std::vector<TGConfigKey>& keys = parser.Keys();
        ASSERT_EQ(keys.size(), c.Expected.size());
        for (size_t i = 0; i < keys.size(); ++i) {
            EXPECT_EQ(keys[i].Position, c.Expected[i].Position) << "key " << i;
            EXPECT_EQ(keys[i].Length, c.Expected[i].Length) << "key " << i;
            EXPECT_EQ(keys[i].Text, c.Expected[i].Text) << "key " << i;
        }
    }
}

// --- Preprocessing ------------------------------------------------------------------------------

TEST(ConfigPreprocessor, TextWithoutKeysPassesThroughByteForByte) {
    TempDir dir;
    using namespace std::string_literals;
    // Splitting the literal stops \x01 and \0 from absorbing the characters after them, and the s
    // suffix keeps the NUL inside the string, which the assertion checks.
    const std::string text = "<?xml version=\"1.0\"?>\r\n<a>\xC3\xA9 %] [% open\x01"
                             "\0"
                             "\xFF\n"s;
    ASSERT_EQ(text[text.size() - 3], '\0');
    dir.Write("plain.xml", text);
    TGConfigPreprocessor preprocessor(dir.Path());
    EXPECT_EQ(preprocessor.ProcessFile("plain.xml"), text);
    // The two false arguments ask for neither compression nor scrambling, so the file must match
    // the text too.
    preprocessor.Process("plain.xml", "plain.out", false, false);
    EXPECT_EQ(test::ReadFile(dir.Path() / "plain.out"), text);
}

TEST(ConfigPreprocessor, UnknownKeysAndIncludeWithoutPatternVanish) {
    TempDir dir;
    dir.Write("a.xml", "A");
    // Key names ignore case and surrounding blanks. "CURRENTDIRX" is not CURRENTDIR, and each of
    // these keys is replaced by nothing.
    const std::vector<std::string> keys = {"[%UNKNOWN%]", "[%INCLUDE%]", "[% include  %]", "[%CURRENTDIRX%]",
                                           "[%%]"};
    for (const std::string& key : keys) {
        SCOPED_TRACE(key);
        dir.Write("main.xml", "<" + key + ">");
        EXPECT_EQ(TGConfigPreprocessor(dir.Path()).ProcessFile("main.xml"), "<>");
    }
}

TEST(ConfigPreprocessor, CurrentDirAtTopLevelIsTheProgramFolderWithoutSeparator) {
    TempDir dir;
    dir.Write("main.xml", "[%currentdir%]|[% CurrentDir %]");
    const std::string folder = dir.Path().string();
    // The trailing separator of the program folder is dropped from the expansion.
    TGConfigPreprocessor preprocessor(folder + "/");
    EXPECT_EQ(preprocessor.ExpandKey("CURRENTDIR"), folder);
    EXPECT_EQ(preprocessor.ProcessFile("main.xml"), folder + "|" + folder);
}

// A folder with files and sub-folders whose enumeration order says nothing about the wanted one.
void WriteTree(const TempDir& dir) {
    // Mixed letter case, a hidden file, a non-XML file, nested folders and a folder named like an
    // XML file, so the expected order cannot come from enumeration.
    dir.Write("parts/B.xml", "B;");
    dir.Write("parts/a.xml", "a;");
    dir.Write("parts/c.XML", "c;");
    dir.Write("parts/.hidden.xml", "hidden;");
    dir.Write("parts/note.txt", "note;");
    dir.Write("parts/Beta/z.xml", "Beta/z;");
    dir.Write("parts/alpha/y.xml", "alpha/y;");
    dir.Write("parts/alpha/deep/x.xml", "alpha/deep/x;");
    dir.Write("parts/alpha/w.xml", "alpha/w;");
    dir.Write("parts/folder.xml/inside.xml", "folder.xml/inside;");
}

struct TIncludeCase {
    std::string Key;
    std::string Expected;
};

TEST(ConfigPreprocessor, IncludeOrderAndRecursion) {
    TempDir dir;
    WriteTree(dir);
    const std::string flat = "a;B;c;";
    const std::string deep = "a;B;c;alpha/w;alpha/y;alpha/deep/x;Beta/z;folder.xml/inside;";
    // Files sort regardless of case: a, B, c. Hidden files and folders are skipped. With R or r as
    // the only extra token, each folder's files come first, then its sub-folders in the same
    // order, depth first. Any other or further token leaves the include flat. Patterns ignore case
    // and accept backslashes. A missing folder or an empty file part includes nothing.
    const std::vector<TIncludeCase> cases = {
        {"[%INCLUDE parts/*.xml%]", flat},
        {"[%INCLUDE parts/*.xml R%]", deep},
        {"[%include parts/*.xml r%]", deep},
        {"[%INCLUDE parts/*.xml R extra%]", flat},
        {"[%INCLUDE parts/*.xml X%]", flat},
        {"[%INCLUDE parts/?.xml%]", flat},
        {"[%INCLUDE parts/b*%]", "B;"},
        {"[%INCLUDE parts/*.txt%]", "note;"},
        {"[%INCLUDE parts/x.xml R%]", "alpha/deep/x;"},
        // Letter case and Windows separators in the pattern.
        {"[%INCLUDE PARTS\\ALPHA\\*.XmL%]", "alpha/w;alpha/y;"},
        {"[%INCLUDE \\parts\\A.XML%]", "a;"},
        // A quote right after the keyword starts the pattern token.
        {"[%INCLUDE\"parts/b.xml\"%]", "B;"},
        // Nothing to match is not an error.
        {"[%INCLUDE parts/*.none%]", ""},
        {"[%INCLUDE missing/*.xml R%]", ""},
        {"[%INCLUDE parts/%]", ""},
    };
    for (const TIncludeCase& c : cases) {
        SCOPED_TRACE(c.Key);
        dir.Write("main.xml", "<" + c.Key + ">");
        EXPECT_EQ(TGConfigPreprocessor(dir.Path()).ProcessFile("main.xml"), "<" + c.Expected + ">");
    }
}

TEST(ConfigPreprocessor, SkipsNonRegularFiles) {
    TempDir dir;
    dir.Write("parts/a.xml", "a;");
    // A link to a missing target is not a regular file and is passed over.
    fs::create_symlink("nowhere.xml", dir.Path() / "parts/b.xml");
    dir.Write("main.xml", "[%INCLUDE parts/*.xml%]");
    EXPECT_EQ(TGConfigPreprocessor(dir.Path()).ProcessFile("main.xml"), "a;");
}

TEST(ConfigPreprocessor, QuotedPatternWithSpaces) {
    TempDir dir;
    dir.Write("my parts/one file.xml", "1;");
    dir.Write("my parts/two.xml", "2;");
    // Quotes let the pattern hold spaces; blanks between "[%" and INCLUDE are trimmed.
    dir.Write("main.xml", "[% INCLUDE  \"my parts/*.xml\" %]|[%INCLUDE \"my parts/one file.xml\"%]");
    EXPECT_EQ(TGConfigPreprocessor(dir.Path()).ProcessFile("main.xml"), "1;2;|1;");
}

TEST(ConfigPreprocessor, SubFolderFileHasItsOwnCurrentDirButIncludesFromProgramFolder) {
    TempDir dir;
    dir.Write("leaf.xml", "root leaf");
    dir.Write("sub/leaf.xml", "sub leaf");
    dir.Write("sub/child.xml", "[%CURRENTDIR%]|[%INCLUDE leaf.xml%]");
    dir.Write("main.xml", "[%INCLUDE sub/child.xml%]|[%CURRENTDIR%]");
    const std::string root = dir.Path().string();
    // An included file's CURRENTDIR is its own folder, yet its INCLUDE still resolves against the
    // program folder, so leaf.xml is the root one.
    EXPECT_EQ(TGConfigPreprocessor(dir.Path()).ProcessFile("main.xml"), root + "/sub|root leaf|" + root);
}

TEST(ConfigPreprocessor, MissingFileError) {
    TempDir dir;
    TGConfigPreprocessor preprocessor(dir.Path());
    EXPECT_EQ(ErrorText([&] { preprocessor.ProcessFile("nope.xml"); }),
              "Config preprocessing:  File not found: " + Quoted(dir.Path() / "nope.xml"));
    // The failure comes before any output, so out.cr is never created.
    EXPECT_EQ(ErrorText([&] { preprocessor.Process("sub/nope.xml", "out.cr", true, true); }),
              "Config preprocessing:  File not found: " + Quoted(dir.Path() / "sub/nope.xml"));
    EXPECT_FALSE(fs::exists(dir.Path() / "out.cr"));
}

TEST(ConfigPreprocessorCycle, IsReportedWithTheFilesOfTheLoop) {
    TempDir dir;
    const fs::path a = dir.Write("a.xml", "<a>[%INCLUDE b.xml%]</a>");
    const fs::path b = dir.Write("b.xml", "<b>[%INCLUDE A.XML%]</b>");
    dir.Write("self.xml", "[%INCLUDE self.xml%]");
    TGConfigPreprocessor preprocessor(dir.Path());
    // A.XML matches a.xml regardless of case. The message names the file whose include closes the
    // loop, the file it reaches, and that file's include.
    EXPECT_EQ(ErrorText([&] { preprocessor.ProcessFile("a.xml"); }),
              "Config preprocessing:  Circular reference. File " + Quoted(b) + " references file " +
                  Quoted(a) + ", which includes " + Quoted(b));
    const fs::path self = dir.Path() / "self.xml";
    EXPECT_EQ(ErrorText([&] { preprocessor.ProcessFile("self.xml"); }),
              "Config preprocessing:  Circular reference. File " + Quoted(self) + " references file " +
                  Quoted(self) + ", which includes " + Quoted(self));
    // The failed runs leave no file behind in the chain.
    dir.Write("ok.xml", "[%INCLUDE b.xml%]");
    dir.Write("b.xml", "fine");
    EXPECT_EQ(preprocessor.ProcessFile("ok.xml"), "fine");
}

TEST(ConfigPreprocessorCycle, SameSiblingTwiceIsNotACycle) {
    TempDir dir;
    dir.Write("s.xml", "<s/>");
    dir.Write("mid.xml", "[%INCLUDE s.xml%]");
    dir.Write("main.xml", "[%INCLUDE s.xml%][%INCLUDE mid.xml%][%INCLUDE S.xml%]");
    // Only the current include chain counts as a loop, so s.xml taken three times, directly,
    // through mid.xml and as S.xml, is allowed.
    EXPECT_EQ(TGConfigPreprocessor(dir.Path()).ProcessFile("main.xml"), "<s/><s/><s/>");
}

// --- Caches -------------------------------------------------------------------------------------

TEST(ConfigCache, ScrambleXorsWithTheTableShiftedByOne) {
    // XOR with zero bytes exposes the table itself. 600 bytes run past 256, so the wrap of (i + 1)
    // % 256 is checked too.
    const std::string zeros(600, '\0');
    const std::string scrambled = ScrambleConfig(zeros);
    ASSERT_EQ(scrambled.size(), zeros.size());
    for (size_t i = 0; i < scrambled.size(); ++i) {
        ASSERT_EQ(static_cast<uint8_t>(scrambled[i]), ConfigKeyTable[(i + 1) % 256]) << "offset " << i;
    }
    const std::string text = "any bytes \x01\xFF and more";
    EXPECT_NE(ScrambleConfig(text), text);
    // XOR applied twice restores the input.
    EXPECT_EQ(ScrambleConfig(ScrambleConfig(text)), text);
}

struct TCacheCase {
    bool Compress;
    bool Scramble;
};

TEST(ConfigCache, ProcessWritesTheRequestedForm) {
    TempDir dir;
    dir.Write("parts/p.xml", "<p/>");
    dir.Write("main.xml", "<main>[%INCLUDE parts/*.xml%]</main>");
    const std::string text = "<main><p/></main>";
    const std::vector<TCacheCase> cases = {{false, false}, {true, false}, {false, true}, {true, true}};
    // The check undoes scrambling first and decompresses second, so with both on, the cache is
    // compressed before it is scrambled.
    for (const TCacheCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "compress " << c.Compress << " scramble " << c.Scramble);
        TGConfigPreprocessor(dir.Path()).Process("main.xml", "main.xml.cr", c.Compress, c.Scramble);
        std::string bytes = test::ReadFile(dir.Path() / "main.xml.cr");
        if (c.Scramble) {
            bytes = ScrambleConfig(bytes);
        }
        EXPECT_EQ(c.Compress ? ZDecompress(bytes) : bytes, text);
    }
}

TEST(ConfigCache, RoundTripThroughScrambledCache) {
    TempDir dir;
    std::string text;
    for (int i = 0; i < 200; ++i) {
        // i × 7919 % 1000 varies the lines so the compressed cache still exceeds 256 bytes and the
        // scramble table wraps.
        text += "<item index=\"" + std::to_string(i * 7919 % 1000) + "\"/>\n";
    }
    dir.Write("big.xml", text);
    TGConfigPreprocessor(dir.Path()).Process("big.xml", "big.xml.cr", true, true);
    const std::string cache = test::ReadFile(dir.Path() / "big.xml.cr");
    ASSERT_GT(cache.size(), 256u);
    EXPECT_EQ(UnpackConfigCache(cache), text);
    // The stored bytes are scrambled, so ZDecompress alone cannot read them.
    EXPECT_THROW(ZDecompress(cache), EGError);
}

TEST(ConfigCache, UnpackRejectsDamagedCaches) {
    // UnpackConfigCache needs exactly the scrambled, compressed form. A cut cache, an unscrambled
    // one and plain text all throw.
    const std::string cache = ScrambleConfig(ZCompress("<root/>", 1));
    ASSERT_EQ(UnpackConfigCache(cache), "<root/>");
    EXPECT_THROW(UnpackConfigCache(cache.substr(0, cache.size() - 3)), EGError);
    EXPECT_THROW(UnpackConfigCache(ZCompress("<root/>", 1)), EGError);
    EXPECT_THROW(UnpackConfigCache("not a cache"), EGError);
}

// --- Loading ------------------------------------------------------------------------------------

TEST(ConfigProcessor, LoadsAssembledConfigurationAndKeepsItsCache) {
    TempDir dir;
    dir.Write("Parts/Screens.xml", "<screen name=\"menu\"/>");
    dir.Write("GameConfig.xml", "<?xml version=\"1.0\"?>\n<config>[%INCLUDE parts/*.xml%]</config>\n");
    {
        TGConfigProcessor processor(dir.Path(), "gameconfig.xml");
        pugi::xml_node root = processor.DocumentElement();
        EXPECT_STREQ(root.name(), "config");
        EXPECT_STREQ(root.child("screen").attribute("name").value(), "menu");
    }
    const fs::path cache = dir.Path() / "GameConfig.xml.cr";
    EXPECT_EQ(UnpackConfigCache(test::ReadFile(cache)),
              "<?xml version=\"1.0\"?>\n<config><screen name=\"menu\"/></config>\n");

    // A shipped installation has only the cache.
    fs::remove(dir.Path() / "GameConfig.xml");
    TGConfigProcessor fromCache(dir.Path(), dir.Path() / "GameConfig.xml");
    EXPECT_STREQ(fromCache.DocumentElement().child("screen").attribute("name").value(), "menu");
}

TEST(ConfigProcessor, CacheIsRebuiltWhenDamagedAndGoesToTheMirrorOfAReadOnlyFolder) {
    TempDir dir;
    dir.Write("data/Config.xml", "<config/>");
    const fs::path beside = dir.Write("data/Config.xml.cr", "\x12\x34 damaged");
    // A cache that cannot be unpacked is rewritten from the source.
    EXPECT_STREQ(TGConfigProcessor(dir.Path() / "data", "Config.xml").DocumentElement().name(), "config");
    EXPECT_EQ(UnpackConfigCache(test::ReadFile(beside)), "<config/>");

    dir.Write("data/Config.xml", "<changed/>");
    // The predicate answers false for every folder, so the data folder is treated as read-only and
    // the new cache goes to the mirror folder. The cache beside keeps its old content, and the
    // changed source still wins over it.
    TGCacheLocation readOnly(dir.Path() / "data", dir.Path() / "cache",
                             [](const fs::path&) { return false; });
    EXPECT_STREQ(TGConfigProcessor(dir.Path() / "data", "Config.xml", readOnly).DocumentElement().name(),
                 "changed");
    EXPECT_EQ(UnpackConfigCache(test::ReadFile(beside)), "<config/>");
    EXPECT_EQ(UnpackConfigCache(test::ReadFile(dir.Path() / "cache" / "Config.xml.cr")), "<changed/>");
}

TEST(ConfigProcessor, RelativeProgramFolderIsTakenOnce) {
    TempDir dir;
    dir.Write("Config.xml", "<config/>");
    // A path relative to the working directory; the cache must appear in the real folder, not in a
    // doubled path.
    const fs::path relative = fs::relative(dir.Path(), fs::current_path());
    ASSERT_TRUE(relative.is_relative());
    TGConfigProcessor processor(relative, "Config.xml");
    EXPECT_STREQ(processor.DocumentElement().name(), "config");
    EXPECT_TRUE(fs::exists(dir.Path() / "Config.xml.cr"));
}

TEST(ConfigProcessor, MalformedDocumentNamesFileAndLineAndKeepsCache) {
    TempDir dir;
    dir.Write("bad.xml", "<a>\n<b></a>");
    const fs::path file = dir.Write("Config.xml", "<config>\n[%INCLUDE bad.xml%]\n</config>");
    const std::string error = ErrorText([&] { TGConfigProcessor(dir.Path(), "Config.xml"); });
    EXPECT_EQ(error.rfind("TGConfigProcessor: ", 0), 0u) << error;
    EXPECT_NE(error.find(Quoted(file)), std::string::npos) << error;
    const std::string assembled = "<config>\n<a>\n<b></a>\n</config>";
    pugi::xml_document document;
    const std::string description = document.load_string(assembled.c_str()).description();
    EXPECT_NE(error.find(description), std::string::npos) << error;
    EXPECT_NE(error.find("line 3"), std::string::npos) << error;
    EXPECT_EQ(UnpackConfigCache(test::ReadFile(dir.Path() / "Config.xml.cr")), assembled);
}

// A damaged cache is what has to be mended; with no cache either, the configuration is what
// the person has to provide.
TEST(ConfigProcessor, DamagedCacheNamesTheCacheAndMissingConfigurationNamesTheConfiguration) {
    // With only a damaged cache present, the error points at the cache; once the cache is gone
    // too, the error is the preprocessor's missing-file text for Config.xml.
    TempDir dir;
    const fs::path cache = dir.Write("Config.xml.cr", "\x12\x34 damaged");
    std::string error = ErrorText([&] { TGConfigProcessor(dir.Path(), "Config.xml"); });
    EXPECT_EQ(error.rfind("TGConfigProcessor: ", 0), 0u) << error;
    EXPECT_NE(error.find(Quoted(cache)), std::string::npos) << error;

    fs::remove(cache);
    error = ErrorText([&] { TGConfigProcessor(dir.Path(), "Config.xml"); });
    EXPECT_EQ(error, "Config preprocessing:  File not found: " + Quoted(dir.Path() / "Config.xml")) << error;
}

TEST(ConfigProcessor, EmptyAssembledDocumentIsAnError) {
    // An INCLUDE that matches nothing leaves an empty document, which is reported with the file's
    // name.
    TempDir dir;
    const fs::path file = dir.Write("Config.xml", "[%INCLUDE nothing/*.xml%]");
    const std::string error = ErrorText([&] { TGConfigProcessor(dir.Path(), "Config.xml"); });
    EXPECT_EQ(error.rfind("TGConfigProcessor: ", 0), 0u) << error;
    EXPECT_NE(error.find(Quoted(file)), std::string::npos) << error;
}

} // namespace
} // namespace qm
