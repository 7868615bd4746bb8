#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <string>

namespace qm {
namespace {

using test::CommandResult;
using test::ShellQuote;
using test::TempDir;
namespace fs = std::filesystem;

// The game screen on a private user folder, played by an input script.
CommandResult RunGameScreen(const TempDir& dir, int frames, const std::string& extra) {
    return test::RunCommand(ShellQuote(QM_GAME_BINARY) + " --headless --fixed-step --scene GameScreen --frames " +
                            std::to_string(frames) + " --user-dir " + ShellQuote((dir.Path() / "user").string()) +
                            " " + extra);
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
    CommandResult dump = test::RunCommand(ShellQuote(QM_DATA_TOOL_BINARY) + " save-dump --data " +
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
                             "480 move 500 206\n481 down left\n482 up left\n"
                             "500 move 258 302\n501 down left\n502 up left\n"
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

} // namespace
} // namespace qm
