#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace qm {
namespace {

using test::CommandResult;
using test::ShellQuote;
using test::TempDir;
namespace fs = std::filesystem;

// Level 1's secret level in these runs: three columns with a box in the corner. Swapping the 1
// and the 3 in the first column lines up two rows at once, and the box drops to the bottom.
const char* const PuzzleField = "+22\n133\n311\n";
// The board's top-left corner and cell size in the game configuration.
constexpr int FieldX = 296;
constexpr int FieldY = 108;
constexpr int Cell = 48;

std::string ClickOn(uint64_t frame, int row, int col) {
    const int x = FieldX + col * Cell + Cell / 2;
    const int y = FieldY + row * Cell + Cell / 2;
    std::ostringstream out;
    out << frame << " down left " << x << " " << y << "\n"
        << frame + 1 << " up left " << x << " " << y << "\n";
    return out.str();
}

std::string ReadText(const fs::path& file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The frame of the first trace event that starts with `prefix`; 0 when there is none.
uint64_t FrameOf(const fs::path& trace, const std::string& prefix) {
    std::ifstream in(trace);
    std::string line;
    while (std::getline(in, line)) {
        const size_t space = line.find(' ');
        if (space != std::string::npos && line.compare(space + 1, prefix.size(), prefix) == 0) {
            return std::stoull(line.substr(0, space));
        }
    }
    return 0;
}

std::vector<std::string> EventsStartingWith(const fs::path& trace, const std::string& prefix) {
    std::vector<std::string> events;
    std::ifstream in(trace);
    std::string line;
    while (std::getline(in, line)) {
        const size_t space = line.find(' ');
        if (space != std::string::npos && line.compare(space + 1, prefix.size(), prefix) == 0) {
            events.push_back(line.substr(space + 1));
        }
    }
    return events;
}

// A campaign whose first secret map has two pieces, the developer's M to burst colour cells and the
// tips off (the puzzle must start without its tip): two bursts open the puzzle screen.
class PuzzleScreenRun : public ::testing::Test {
protected:
    void SetUp() override {
        test::CopyDataFolder(QM_BINARY_DIR "/data", Data());
        test::EditFile(Data() / "GameConfig.xml", "IsInitalMenuScreen=\"0\"",
                       "IsInitalMenuScreen=\"0\" TipsDisabled=\"1\"");
        // The first shipped map loses its lower row of pieces; the others stay for the reveal.
        test::EditFile(Data() / "config/game/SecretMaps.xml",
                       "  <Piece X=\"14\" Y=\"104\"/>\n  <Piece X=\"144\" Y=\"104\"/>\n</SecretMap>",
                       "</SecretMap>");
        const fs::path level = Data() / "config/game/levels/Level1.xml";
        const std::string text = ReadText(level);
        const std::regex secret(
            R"((<SecretLevelField[^>]*PuzzleMoves=")\d+("[^>]*>\s*<Field>)[^<]*(</Field>))");
        std::ofstream(level) << std::regex_replace(text, secret,
                                                   std::string("$011$02\n") + PuzzleField + "$03",
                                                   std::regex_constants::format_first_only);
    }
    fs::path Data() const { return dir.Path() / "data"; }
    fs::path Trace() const { return dir.Path() / "trace.txt"; }
    CommandResult Game(int frames, const std::string& keys, const std::string& extra = "") {
        // Every run starts from a new player, so that the second run replays the first.
        fs::remove_all(dir.Path() / "user");
        dir.Write("keys.txt", keys);
        return test::RunCommand(
            ShellQuote(QM_GAME_BINARY) +
            " --headless --fixed-step --skip-intro --player Builder --autoplay --developer --data " +
            ShellQuote(Data().string()) + " --user-dir " + ShellQuote((dir.Path() / "user").string()) +
            " --cache-dir " + ShellQuote((dir.Path() / "cache").string()) + " --frames " +
            std::to_string(frames) + " --input " + ShellQuote((dir.Path() / "keys.txt").string()) +
            " --trace " + ShellQuote(Trace().string()) + " " + extra);
    }

    TempDir dir;
};

// Frames after the intro has counted down (the trace's "puzzle-play") when the script clicks.
constexpr uint64_t PlayDelay = 20;
const std::string OpenKeys = "700 key M\n1200 key M\n";

TEST_F(PuzzleScreenRun, TheScriptedSolutionWinsAndPlayGoesOn) {
    // A first run finds the frame the puzzle opens; the fixed step makes the second run the same.
    CommandResult probe = Game(2600, OpenKeys);
    ASSERT_EQ(probe.Status, 0) << probe.Err;
    const uint64_t play = FrameOf(Trace(), "puzzle-play") + PlayDelay;
    ASSERT_GT(play, PlayDelay) << ReadText(Trace());
    EXPECT_GT(FrameOf(Trace(), "puzzle-intro"), 0u) << "the intro starts with the tips off";
    const std::string keys = OpenKeys + ClickOn(play, 1, 0) + ClickOn(play + 10, 2, 0);
    CommandResult run =
        Game(static_cast<int>(play) + 1200, keys,
             "--screenshot " + std::to_string(play - 120) + ":" + (dir.Path() / "intro.png").string() +
                 " --screenshot " + std::to_string(play + 80) + ":" + (dir.Path() / "won.png").string());
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(EventsStartingWith(Trace(), "puzzle-"),
              (std::vector<std::string>{"puzzle-open", "puzzle-intro", "puzzle-play", "puzzle-won",
                                        "puzzle-land"}));
    // The first win's reward is an extra bonus: the bonus screen comes before play goes on.
    EXPECT_EQ(EventsStartingWith(Trace(), "screen"),
              (std::vector<std::string>{"screen GameScreen", "screen PuzzleScreen", "screen BonusScreen",
                                        "screen GameScreen"}));
    EXPECT_TRUE(fs::exists(dir.Path() / "won.png"));
}

// A swap that makes no line costs nothing; then the developer's N empties the time bar: the
// puzzle is lost, its notice answered, and play goes back to the coast.
TEST_F(PuzzleScreenRun, RunningOutOfTimeLosesThePuzzle) {
    CommandResult probe = Game(2600, OpenKeys);
    ASSERT_EQ(probe.Status, 0) << probe.Err;
    const uint64_t play = FrameOf(Trace(), "puzzle-play") + PlayDelay;
    ASSERT_GT(play, PlayDelay) << ReadText(Trace());
    std::string keys = OpenKeys + ClickOn(play, 0, 1) + ClickOn(play + 10, 1, 1);
    keys += std::to_string(play + 60) + " key N\n";
    CommandResult run =
        Game(static_cast<int>(play) + 500, keys,
             "--screenshot " + std::to_string(play + 70) + ":" + (dir.Path() / "lost.png").string());
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(EventsStartingWith(Trace(), "puzzle-"),
              (std::vector<std::string>{"puzzle-open", "puzzle-intro", "puzzle-play", "puzzle-out-of-time"}));
    EXPECT_EQ(EventsStartingWith(Trace(), "screen"),
              (std::vector<std::string>{"screen GameScreen", "screen PuzzleScreen", "screen GameScreen"}));
}

} // namespace
} // namespace qm
