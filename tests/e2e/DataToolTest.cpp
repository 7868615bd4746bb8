/*
 * End-to-end tests that run the data tool binary as a shell command and check its exit status,
 * standard output and standard error. The DataTool fixture gives each test a fresh copy of the
 * source data folder in a temporary directory, so a test can edit level files or leave caches
 * behind without touching the shipped data or another test. Tests without the fixture build their
 * own folder from the built data instead. Status 0 means success, 1 a problem found in the data or
 * files, and 2 a command line the tool does not accept.
 */
#include "TestHelpers.h"
#include "UGCompress.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <sstream>

namespace qm {
namespace {

using test::CommandResult;
using test::ShellQuote;
using test::TempDir;
namespace fs = std::filesystem;

// Only the binary path is quoted here; callers must quote every path inside the arguments
// themselves, through Q or ShellQuote.
CommandResult Tool(const std::string& arguments) {
    return test::RunCommand(ShellQuote(QM_DATA_TOOL_BINARY) + " " + arguments);
}

class DataTool : public ::testing::Test {
protected:
    // The TempDir member is constructed before SetUp runs, so its folder exists when the recursive
    // copy creates data inside it.
    void SetUp() override {
        data = dir.Path() / "data";
        fs::copy(QM_SOURCE_DIR "/data", data, fs::copy_options::recursive);
    }
    std::string Q(const fs::path& path) { return ShellQuote(path.string()); }

    TempDir dir;
    fs::path data;
};

TEST_F(DataTool, PreprocessPackAndUnpackTheShippedConfiguration) {
    for (const char* name : {"CoreConfig.xml", "GameConfig.xml"}) {
        CommandResult text = Tool("preprocess --root " + Q(data) + " " + Q(data / name));
        ASSERT_EQ(text.Status, 0) << text.Err;
        // "[%" opens the same directive syntax the cycle test uses for INCLUDE, so any left in the
        // output means a directive went unexpanded.
        EXPECT_EQ(text.Out.find("[%"), std::string::npos) << "every key was expanded";
        EXPECT_NE(text.Out.find(name == std::string("CoreConfig.xml") ? "<ResourceSet" : "<HighScores"),
                  std::string::npos)
            << "the include was inserted";

        // pack-cr writes the cache beside its source as the name plus ".cr" and prints only that
        // path.
        CommandResult pack = Tool("pack-cr --root " + Q(data) + " " + Q(data / name));
        ASSERT_EQ(pack.Status, 0) << pack.Err;
        fs::path cache = data / (std::string(name) + ".cr");
        EXPECT_EQ(pack.Out, cache.string() + "\n");
        std::string bytes = test::ReadFile(cache);
        EXPECT_EQ(bytes.find("<?xml"), std::string::npos) << "the cache is not plain text";

        CommandResult unpack = Tool("unpack-cr " + Q(cache));
        ASSERT_EQ(unpack.Status, 0) << unpack.Err;
        // Unpacking must give back exactly the preprocessed text, so the cache holds the expanded
        // text and not the raw file.
        EXPECT_EQ(unpack.Out, text.Out);
    }
}

TEST_F(DataTool, IncludesAreFoundFromTheRootFolderWhereverTheToolRuns) {
    // Running from / means the includes can only be resolved through --root, not through the
    // working directory.
    CommandResult text = test::RunCommand("cd / && " + ShellQuote(QM_DATA_TOOL_BINARY) +
                                          " preprocess --root " + Q(data) + " " + Q(data / "GameConfig.xml"));
    ASSERT_EQ(text.Status, 0) << text.Err;
    EXPECT_NE(text.Out.find("<HighScores"), std::string::npos);
}

TEST_F(DataTool, UnpacksLanguageFileCaches) {
    // The cache is made with ZCompress directly rather than by pack-cr, so unpack-cr must accept a
    // bare compressed file.
    dir.Write("Dic1033.cr", ZCompress("<Dictionary/>"));
    CommandResult unpack = Tool("unpack-cr " + Q(dir.Path() / "Dic1033.cr"));
    ASSERT_EQ(unpack.Status, 0) << unpack.Err;
    EXPECT_EQ(unpack.Out, "<Dictionary/>");
}

TEST_F(DataTool, ErrorsGoToStandardErrorWithTheGamesTextsAndFail) {
    CommandResult missing = Tool("preprocess --root " + Q(data) + " " + Q(data / "Nothing.xml"));
    EXPECT_EQ(missing.Status, 1);
    EXPECT_NE(missing.Err.find("Config preprocessing:  File not found: \""), std::string::npos)
        << missing.Err;
    EXPECT_TRUE(missing.Out.empty());

    // A hundred identical bytes form no valid cache, and the error must name the file.
    dir.Write("broken.cr", std::string(100, '\x42'));
    CommandResult corrupt = Tool("unpack-cr " + Q(dir.Path() / "broken.cr"));
    EXPECT_EQ(corrupt.Status, 1);
    EXPECT_NE(corrupt.Err.find("broken.cr"), std::string::npos) << corrupt.Err;

    // The two files include each other, so packing must stop with an error instead of expanding
    // without end.
    dir.Write("cycle/A.xml", "[% INCLUDE cycle/B.xml %]");
    dir.Write("cycle/B.xml", "[% INCLUDE cycle/A.xml %]");
    CommandResult cycle = Tool("pack-cr --root " + Q(dir.Path()) + " " + Q(dir.Path() / "cycle/A.xml"));
    EXPECT_EQ(cycle.Status, 1);
    EXPECT_NE(cycle.Err.find("Circular reference"), std::string::npos) << cycle.Err;

    // An unknown subcommand and a subcommand without its file both count as misuse, status 2,
    // apart from the data errors above.
    EXPECT_EQ(Tool("frobnicate").Status, 2);
    EXPECT_EQ(Tool("preprocess").Status, 2);
}

TEST_F(DataTool, LevelCheckPassesOnTheShippedLevelsAndNamesWhereAFieldBreaks) {
    CommandResult clean = Tool("level-check --data " + Q(data));
    EXPECT_EQ(clean.Status, 0) << clean.Out << clean.Err;
    // A passing check writes nothing to standard output.
    EXPECT_EQ(clean.Out, "");

    // The second sublevel gets an eleventh cell in its fourth row, and the monument an empty row.
    test::EditFile(data / "config/game/levels/Level1.xml",
                   "@+......+@\n      ..........\n      ..#....#..\n      ..#....#..",
                   "@+......+@\n      ..........\n      ..#....#..\n      ..#....#...");
    // An empty line is inserted into the monument's rows before the closing tag.
    test::EditFile(data / "config/game/levels/Level1.xml", "    #.......#\n    .........\n  </Construction",
                   "    #.......#\n\n    .........\n  </Construction");
    CommandResult broken = Tool("level-check --data " + Q(data));
    EXPECT_EQ(broken.Status, 1);
    EXPECT_NE(broken.Out.find("GameConfig.xml: Level[1]/SubLevel[2]/Field: LoadSublevelData: Inalid sublevel "
                              "definition. \n\r"),
              std::string::npos)
        << broken.Out;
    // The text opens with a line feed, and each row is six spaces, ten cells and a line feed: the
    // eleventh cell of the fourth row is character 1 + 3 * 17 + 6 + 11.
    EXPECT_NE(broken.Out.find("\n\rK: 69\n\r"), std::string::npos) << broken.Out;
    EXPECT_NE(broken.Out.find("\n\rS[K]: .\n\rI: 3\n\rJ: 10\n\r"), std::string::npos) << broken.Out;
    EXPECT_NE(broken.Out.find("\n\rLevel: 1\n\rSubLevel: 2\n\r"), std::string::npos) << broken.Out;
    EXPECT_NE(
        broken.Out.find("GameConfig.xml: Level[1]/ConstructionField: TPlayer.FillConstructionCellsFromXML: "
                        "Inalid sublevel definition. Level 1\n"),
        std::string::npos)
        << broken.Out;
    // Each of the two edits is reported once, and the total goes to standard error.
    EXPECT_NE(broken.Err.find("2 problem(s)"), std::string::npos) << broken.Err;
}

// Every shipped secret field is won within its moves, each with a line of swaps; a field whose
// limit falls below its shortest solution fails the check.
TEST_F(DataTool, LevelCheckPlaysOutEverySecretField) {
    // Openings of the tag are counted by plain text search; restarting at at + 1 counts each match
    // once.
    size_t fields = 0;
    for (const fs::directory_entry& file : fs::directory_iterator(data / "config/game/levels")) {
        const std::string text = test::ReadFile(file.path());
        for (size_t at = text.find("<SecretLevelField"); at != std::string::npos;
             at = text.find("<SecretLevelField", at + 1)) {
            ++fields;
        }
    }
    CommandResult solved = Tool("level-check --solutions --data " + Q(data));
    EXPECT_EQ(solved.Status, 0) << solved.Out << solved.Err;
    std::istringstream lines(solved.Out);
    size_t solutions = 0;
    for (std::string line; std::getline(lines, line);) {
        // Every output line is one solved field, so the line count must equal the tag count.
        EXPECT_NE(line.find(" moves: ("), std::string::npos) << line;
        ++solutions;
    }
    // A floor of 20 keeps both counts from passing by being zero together.
    EXPECT_GE(fields, 20u);
    EXPECT_EQ(solutions, fields) << solved.Out;

    // With two moves the first secret field of Level3 cannot be won, and that field alone is
    // reported.
    test::EditFile(data / "config/game/levels/Level3.xml", "PuzzleMoves=\"3\"", "PuzzleMoves=\"2\"");
    CommandResult broken = Tool("level-check --data " + Q(data));
    EXPECT_EQ(broken.Status, 1);
    EXPECT_EQ(broken.Out,
              "GameConfig.xml: Level[3]/SecretLevelField[1]: cannot be won within its 2 move(s)\n");
}

// No fixture: only the gfx/test pictures of the built data are copied, so gfx-build sees just that
// folder.
TEST(DataToolImages, DescribesPicturesAndBuildsAndListsArchives) {
    TempDir dir;
    fs::path data = dir.Path() / "data";
    fs::create_directories(data / "gfx");
    test::CopyDataFolder(QM_BINARY_DIR "/data/gfx/test", data / "gfx" / "test");
    auto q = [](const fs::path& path) { return ShellQuote(path.string()); };

    struct {
        const char* File;
        const char* Expected;
    } pictures[] = {{"ball.png", "64x64 frames=1 alpha=yes\n"},
                    {"keyed.png", "64x64 frames=1 alpha=no\n"},
                    {"coin.8.png", "32x32 frames=8 alpha=yes\n"}};
    for (const auto& picture : pictures) {
        // The expected lines give the size of one frame, the frame count (eight for coin.8.png)
        // and whether the picture has alpha.
        CommandResult info = Tool("image-info " + q(data / "gfx" / "test" / picture.File));
        EXPECT_EQ(info.Status, 0) << info.Err;
        EXPECT_EQ(info.Out, picture.Expected);
    }
    dir.Write("broken.png", "not a picture at all");
    CommandResult broken = Tool("image-info " + q(dir.Path() / "broken.png"));
    EXPECT_EQ(broken.Status, 1);
    EXPECT_NE(broken.Err.find("broken.png"), std::string::npos) << broken.Err;

    // gfx-build writes test.gfx into data/gfx and prints its path; gfx-list prints each sequence
    // with its source file, sorted by name.
    CommandResult build = Tool("gfx-build --data " + q(data) + " gfx test");
    ASSERT_EQ(build.Status, 0) << build.Err;
    fs::path archive = data / "gfx" / "test.gfx";
    EXPECT_EQ(build.Out, archive.string() + "\n");
    CommandResult list = Tool("gfx-list " + q(archive));
    ASSERT_EQ(list.Status, 0) << list.Err;
    EXPECT_EQ(list.Out, "test/ball gfx/test/ball.png -\n"
                        "test/coin gfx/test/coin.8.png -\n"
                        "test/keyed gfx/test/keyed.png -\n"
                        "test/panorama gfx/test/panorama.png -\n"
                        "test/ring gfx/test/ring.png -\n");

    std::string bytes = test::ReadFile(archive);
    // The first half of a valid archive must be refused with status 1 and the file named.
    dir.Write("cut.gfx", bytes.substr(0, bytes.size() / 2));
    CommandResult cut = Tool("gfx-list " + q(dir.Path() / "cut.gfx"));
    EXPECT_EQ(cut.Status, 1);
    EXPECT_NE(cut.Err.find("cut.gfx"), std::string::npos) << cut.Err;
}

// Splits at each line feed and sorts, so outputs compare without regard to order; text after the
// last line feed is dropped, so "b\na\nc" gives {"a", "b"}.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Whatever else the default folder still lacks, taking one picture away adds exactly the line
// that names its sequence.
TEST(DataToolCheck, NamesTheSequenceOfARemovedPicture) {
    TempDir dir;
    fs::path data = dir.Path() / "data";
    test::CopyDataFolder(QM_BINARY_DIR "/data", data);
    std::string command = "check --data " + ShellQuote(data.string());

    CommandResult before = Tool(command);
    // The folder may already have problems: status 0 goes with empty output, 1 with lines, and the
    // summary is always on standard error.
    ASSERT_TRUE(before.Status == 0 || before.Status == 1) << before.Err;
    EXPECT_EQ(before.Status == 0, before.Out.empty()) << before.Out;
    EXPECT_NE(before.Err.find("problem(s)"), std::string::npos) << before.Err;

    ASSERT_TRUE(fs::remove(data / "gfx" / "test" / "ball.png"));
    CommandResult after = Tool(command);
    EXPECT_EQ(after.Status, 1) << after.Err;
    // The lines from before plus exactly one new line, all sorted the same way as Lines sorts.
    std::vector<std::string> expected = Lines(before.Out);
    expected.push_back(R"(code: sequence "test/ball": no sequence pool of the configuration provides it)");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Lines(after.Out), expected);
}

TEST_F(DataTool, AWritePastTheFileSizeLimitIsAnErrorNotASignal) {
    // The output goes through a pipe, which the limit does not cover, so the message can get out.
    CommandResult pack =
        test::RunCommand("(ulimit -f 0; " + ShellQuote(QM_DATA_TOOL_BINARY) + " pack-cr --root " + Q(data) +
                         " " + Q(data / "CoreConfig.xml") + "; echo \"exit $?\") 2>&1 | cat");
    EXPECT_NE(
        pack.Out.find("Cannot write file \"" + (data / "CoreConfig.xml.cr").string() + "\". File too large"),
        std::string::npos)
        << pack.Out;
    EXPECT_NE(pack.Out.find("exit 1"), std::string::npos) << pack.Out;
    // The failed write must not leave a partial cache behind.
    EXPECT_FALSE(fs::exists(data / "CoreConfig.xml.cr"));
}

} // namespace
} // namespace qm
