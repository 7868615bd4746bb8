#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace qm {
namespace {

using test::CommandResult;
using test::ShellQuote;
using test::TempDir;
namespace fs = std::filesystem;

// The game started on the menu (no splash) with an input script; the trace tells which screens
// were shown and what happened on them.
class RemainingScreensRun : public ::testing::Test {
protected:
    void SetUp() override {
        data = dir.Path() / "data";
        test::CopyDataFolder(QM_BINARY_DIR "/data", data);
        test::EditFile(data / "GameConfig.xml", "IsInitalMenuScreen=\"0\"", "IsInitalMenuScreen=\"1\"");
    }
    CommandResult Run(int frames, const std::string& input, const std::string& extra = "") {
        dir.Write("input.txt", input);
        return test::RunCommand("SDL_AUDIODRIVER=dummy " + ShellQuote(QM_GAME_BINARY) +
                                " --headless --fixed-step --player Builder --data " +
                                ShellQuote(data.string()) + " --user-dir " + In("user") + " --cache-dir " +
                                In("cache") + " --frames " + std::to_string(frames) + " --input " +
                                In("input.txt") + " --trace " + In("trace.txt") + " " + extra);
    }
    std::string In(const std::string& name) { return ShellQuote((dir.Path() / name).string()); }
    // The traced events but the presented frames, "FRAME EVENT" a line each.
    std::vector<std::string> Events() {
        std::vector<std::string> events;
        std::istringstream lines(test::ReadFile(dir.Path() / "trace.txt"));
        std::string line;
        while (std::getline(lines, line)) {
            if (line.find(" screen ") != std::string::npos || line.find(" credits ") != std::string::npos) {
                events.push_back(line.substr(line.find(' ') + 1));
            }
        }
        return events;
    }

    TempDir dir;
    fs::path data;
};

std::string Click(int frame, int x, int y) {
    return std::to_string(frame) + " move " + std::to_string(x) + " " + std::to_string(y) + "\n" +
           std::to_string(frame + 1) + " down left\n" + std::to_string(frame + 2) + " up left\n";
}

// The high scores open over the menu and their ranks panel shows the clicked row's rank alone;
// Escape closes them (the menu takes the next click), the credits and the help open and Escape
// leads back to the menu from each.
TEST_F(RemainingScreensRun, HighScoresCreditsAndHelpOpenFromTheMenuAndEscapeLeadsBack) {
    const std::string input = Click(50, 675, 388) + "150 move 735 263\n" + Click(200, 740, 270) +
                              "300 key escape\n" + Click(360, 675, 476) + "500 key escape\n" +
                              Click(560, 675, 432) + "700 key escape\n";
    CommandResult run =
        Run(800, input,
            "--screenshot 140:" + In("scores.png") + " --screenshot 280:" + In("ranks.png") +
                " --screenshot 480:" + In("credits.png") + " --screenshot 680:" + In("help.png"));
    ASSERT_EQ(run.Status, 0) << run.Err;
    const std::vector<std::string> expected = {"screen MenuScreen", "screen CreditsScreen",
                                               "screen MenuScreen", "screen HelpScreen", "screen MenuScreen"};
    EXPECT_EQ(Events(), expected);

    // The fourth row's rank is the fourth; the first rank's place stays empty parchment.
    const test::Picture ranks = test::ReadPng(dir.Path() / "ranks.png");
    ASSERT_EQ(ranks.Width, 800u);
    const uint32_t fourth = ranks.Rgb(372, 280);
    const uint32_t first = ranks.Rgb(96, 280);
    EXPECT_GT(fourth & 0xFF, fourth >> 16) << std::hex << fourth << ": the teal shield of the fourth rank";
    EXPECT_GT(first >> 16, first & 0xFF)
        << std::hex << first << ": parchment where the first rank is not shown";
}

// Below the last line of the credits rides the quill seal; dragged onto its place in the corner
// it opens the offer of the hidden level, which starts with the bonus screen. Tries to take the
// seal every second as it scrolls by; a press beside it takes nothing.
TEST_F(RemainingScreensRun, TheQuillSealSetInItsPlaceOpensTheHiddenLevel) {
    std::string input = Click(50, 675, 476);
    for (int frame = 200; frame < 2400; frame += 100) {
        input += std::to_string(frame) + " move 582 330\n" + std::to_string(frame + 1) + " down left\n" +
                 std::to_string(frame + 5) + " move 640 400\n" + std::to_string(frame + 10) +
                 " move 720 470\n" + std::to_string(frame + 12) + " up left\n";
        // The offer's button, where the credits have nothing to press.
        input += Click(frame + 60, 400, 372);
    }
    CommandResult run = Run(2400, input);
    ASSERT_EQ(run.Status, 0) << run.Err;
    const std::vector<std::string> events = Events();
    ASSERT_GE(events.size(), 5u) << run.Err;
    EXPECT_EQ(events[1], "screen CreditsScreen");
    EXPECT_EQ(events[2], "credits seal taken");
    EXPECT_EQ(events[3], "credits seal placed");
    EXPECT_EQ(events[4], "screen BonusScreen");
}

// The automatic player goes on from the credits by itself and closes the high scores, so the menu
// under them plays on to the map.
TEST_F(RemainingScreensRun, TheAutomaticPlayerCrossesTheCreditsAndTheHighScores) {
    CommandResult run = Run(400, Click(10, 675, 476) + Click(90, 675, 388), "--autoplay");
    ASSERT_EQ(run.Status, 0) << run.Err;
    const std::vector<std::string> events = Events();
    ASSERT_GE(events.size(), 4u) << run.Err;
    const std::vector<std::string> first(events.begin(), events.begin() + 4);
    const std::vector<std::string> expected = {"screen MenuScreen", "screen CreditsScreen",
                                               "screen MenuScreen", "screen MapScreen"};
    EXPECT_EQ(first, expected);
}

} // namespace
} // namespace qm
