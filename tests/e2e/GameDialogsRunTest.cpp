#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace qm {
namespace {

using test::CommandResult;
using test::ShellQuote;
using test::TempDir;
namespace fs = std::filesystem;

// The game screen on a private user folder, played by an input script.
CommandResult RunGameScreen(const TempDir& dir, int frames, const std::string& extra) {
    return test::RunCommand(ShellQuote(QM_GAME_BINARY) +
                            " --headless --fixed-step --scene GameScreen --frames " + std::to_string(frames) +
                            " --user-dir " + ShellQuote((dir.Path() / "user").string()) + " " + extra);
}

// The options line of the save file as the data tool prints it.
std::string SavedOptions(const TempDir& dir) {
    fs::path save;
    for (const auto& entry : fs::recursive_directory_iterator(dir.Path() / "user")) {
        if (entry.path().filename() == "Data") {
            save = entry.path();
        }
    }
    if (save.empty()) {
        return "no save file";
    }
    CommandResult dump =
        test::RunCommand(ShellQuote(QM_DATA_TOOL_BINARY) + " save-dump --data " +
                         ShellQuote(QM_BINARY_DIR "/data") + " " + ShellQuote(save.string()));
    const size_t at = dump.Out.find("options:");
    return at == std::string::npos ? dump.Out + dump.Err : dump.Out.substr(at);
}

// From the game screen a player pauses, opens the help and leaves it, opens the options, moves
// the music slider and ticks full screen, and keeps them with OK; the next start finds them.
TEST(GameDialogsRun, OptionsSetFromThePauseAreKeptAfterARestart) {
    TempDir dir;
    // The pause dialog's buttons (Help, Options) and the options' music track and full-screen
    // box, at their places on the 800 x 600 screen.
    dir.Write("options.txt", "250 key Escape\n"
                             "300 move 400 336\n301 down left\n302 up left\n"
                             "380 key Escape\n"
                             "420 move 400 380\n421 down left\n422 up left\n"
                             "480 move 500 189\n481 down left\n482 up left\n"
                             "500 move 258 285\n501 down left\n502 up left\n"
                             "560 key Enter\n");
    CommandResult first =
        RunGameScreen(dir, 600, "--windowed --input " + ShellQuote((dir.Path() / "options.txt").string()));
    ASSERT_EQ(first.Status, 0) << first.Err;
    const std::string set = SavedOptions(dir);
    EXPECT_NE(set.find("full screen yes"), std::string::npos) << set;
    EXPECT_EQ(set.find("music volume 40"), std::string::npos) << "the slider moved the music: " << set;
    EXPECT_NE(set.find("sound volume 60"), std::string::npos) << set;

    CommandResult second = RunGameScreen(dir, 30, "");
    ASSERT_EQ(second.Status, 0) << second.Err;
    EXPECT_EQ(SavedOptions(dir), set) << "a start without changes keeps them";
}

// The construction screen with bricks enough to finish the monument: going on opens the dialog
// that says so, and Enter or Escape close that dialog without going on a second time; only the
// next key goes on again and opens it again.
TEST(GameDialogsRun, EnterAndEscapeCloseTheConstructionScreensDialogWithoutGoingOn) {
    TempDir dir;
    dir.Write("keys.txt", "200 key Enter\n260 key Enter\n320 key Escape\n380 key Escape\n"
                          "440 key Space\n500 key Space\n");
    const fs::path trace = dir.Path() / "trace.txt";
    CommandResult run = test::RunCommand(
        ShellQuote(QM_GAME_BINARY) +
        " --headless --fixed-step --scene construction --frames 560 --user-dir " +
        ShellQuote((dir.Path() / "user").string()) + " --input " +
        ShellQuote((dir.Path() / "keys.txt").string()) + " --trace " + ShellQuote(trace.string()));
    ASSERT_EQ(run.Status, 0) << run.Err;
    const std::string events = test::ReadFile(trace);
    const std::string expected = "200 dialog-open InformationDialog\n"
                                 "260 dialog-close InformationDialog\n"
                                 "320 dialog-open InformationDialog\n"
                                 "380 dialog-close InformationDialog\n"
                                 "440 dialog-open InformationDialog\n"
                                 "500 dialog-close InformationDialog\n";
    EXPECT_NE(events.find(expected), std::string::npos) << events;
    EXPECT_FALSE(std::regex_search(events, std::regex(R"(\d+ screen (?!ConstructionScreen))")))
        << "the screen was left: " << events;
}

} // namespace
} // namespace qm
