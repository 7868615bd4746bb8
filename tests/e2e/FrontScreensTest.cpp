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

struct TShownScreen {
    int Frame;
    std::string Name;
};

// A plain start, through the splash and loading screens, on the game data with one of its sounds
// defined without its file.
class FrontScreensRun : public ::testing::Test {
protected:
    void SetUp() override {
        data = dir.Path() / "data";
        test::CopyDataFolder(QM_BINARY_DIR "/data", data);
        test::EditFile(data / "config/core/Sounds.xml", "<Sound Name=\"Click\" Src=\"sounds/Click.wav\"",
                       "<Sound Name=\"Click\"");
    }
    CommandResult Run(int frames, const std::string& input, const std::string& extra = "") {
        dir.Write("input.txt", input);
        return test::RunCommand("SDL_AUDIODRIVER=dummy " + ShellQuote(QM_GAME_BINARY) + " " + extra +
                                " --headless --fixed-step --data " + ShellQuote(data.string()) +
                                " --user-dir " + ShellQuote((dir.Path() / "user").string()) +
                                " --audio-wav " + In("audio.wav") + " --frames " + std::to_string(frames) +
                                " --input " + In("input.txt") + " --trace " + In("trace.txt"));
    }
    std::string In(const std::string& name) { return ShellQuote((dir.Path() / name).string()); }
    // The names of the screens shown, in order.
    std::vector<std::string> ScreenNames() {
        std::vector<std::string> names;
        for (const TShownScreen& shown : Screens()) {
            names.push_back(shown.Name);
        }
        return names;
    }
    // The save's text as the data tool describes it.
    std::string Dump() {
        fs::path save;
        for (const auto& entry : fs::recursive_directory_iterator(dir.Path() / "user")) {
            if (entry.path().filename() == "Data") {
                save = entry.path();
            }
        }
        EXPECT_FALSE(save.empty()) << "a save file";
        CommandResult dump = test::RunCommand(ShellQuote(QM_DATA_TOOL_BINARY) + " save-dump --data " +
                                              ShellQuote(data.string()) + " " + ShellQuote(save.string()));
        EXPECT_EQ(dump.Status, 0) << dump.Err;
        return dump.Out;
    }
    std::vector<TShownScreen> Screens() {
        std::vector<TShownScreen> screens;
        std::istringstream lines(test::ReadFile(dir.Path() / "trace.txt"));
        std::string line;
        while (std::getline(lines, line)) {
            std::istringstream words(line);
            TShownScreen shown;
            std::string event;
            if (words >> shown.Frame >> event >> shown.Name && event == "screen") {
                screens.push_back(shown);
            }
        }
        return screens;
    }

    TempDir dir;
    fs::path data;
};

// The splash screens go on by themselves (a click cuts the first one's stay short); the loading
// screen ignores a key before its loading time, takes the click after it, fades and asks for the
// menu; the sound whose definition failed is reported once and the game goes on.
TEST_F(FrontScreensRun, SplashesGoOnTheLoadingScreenWaitsForTheClickAndTheMenuFollows) {
    // 100 frames a second: each splash dissolves in and out over 1.5 s around a stay of 1 s; the
    // loading time is 4 s.
    CommandResult run = Run(1700, "10 move 400 300\n"
                                  "200 down left\n201 up left\n"
                                  "900 key space\n"
                                  "1600 down left\n1601 up left\n");
    ASSERT_EQ(run.Status, 0) << run.Err;
    const std::vector<TShownScreen> screens = Screens();
    ASSERT_EQ(screens.size(), 4u) << test::ReadFile(dir.Path() / "trace.txt");
    EXPECT_EQ(screens[0].Name, "SplashScreen");
    EXPECT_EQ(screens[1].Name, "SplashScreen2");
    EXPECT_EQ(screens[2].Name, "LoadingScreen");
    EXPECT_EQ(screens[3].Name, "MenuScreen");
    EXPECT_LT(screens[1].Frame, 360) << "the click ended the first splash's stay";
    EXPECT_GE(screens[2].Frame - screens[1].Frame, 390) << "the second splash stays its whole time";
    EXPECT_GT(screens[3].Frame, 1600) << "the key before the loading time was ignored";
    EXPECT_LE(screens[3].Frame, 1660) << "half a second of fade after the click";
    const size_t report = run.Err.find("\"Src\" not found");
    EXPECT_NE(report, std::string::npos) << run.Err;
    EXPECT_EQ(run.Err.find("\"Src\" not found", report + 1), std::string::npos)
        << "reported once: " << run.Err;
}

// Without a click the loading screen stays, however long.
TEST_F(FrontScreensRun, TheLoadingScreenStaysUntilThePlayerContinues) {
    CommandResult run = Run(2000, "");
    ASSERT_EQ(run.Status, 0) << run.Err;
    const std::vector<TShownScreen> screens = Screens();
    ASSERT_FALSE(screens.empty());
    EXPECT_EQ(screens.back().Name, "LoadingScreen");
}

// The loading screen is ready after its loading time (4 s); a click then leads to the menu.
constexpr const char* ToTheMenu = "1300 down left 400 300\n1301 up left 400 300\n";

// A first start on a fresh user folder asks for a name on the menu; the name typed becomes the
// player, who is welcomed (its Continue at 400, 470), led to the map and, with Enter there, into
// the first level. A second start on the same folder comes back to the menu with that player, whom
// play (Enter) takes to the map without asking for a name again.
TEST_F(FrontScreensRun, AFirstStartAsksForANameAndASecondStartComesBackToThatPlayer) {
    CommandResult first = Run(2000, std::string(ToTheMenu) + "1450 char Zoë Marsh\n"
                                                             "1460 key Enter\n"
                                                             "1650 down left 400 470\n1651 up left 400 470\n"
                                                             "1800 key Enter\n");
    ASSERT_EQ(first.Status, 0) << first.Err;
    const std::vector<std::string> walked = {"SplashScreen",  "SplashScreen2", "LoadingScreen", "MenuScreen",
                                             "WelcomeScreen", "MapScreen",     "GameScreen"};
    EXPECT_EQ(ScreenNames(), walked) << test::ReadFile(dir.Path() / "trace.txt");
    const std::string made = Dump();
    EXPECT_NE(made.find("current player: 1\nplayer 1: \"Zoë Marsh\"\n"), std::string::npos) << made;
    EXPECT_EQ(made.find("player 2:"), std::string::npos) << "one player: " << made;
    EXPECT_NE(made.find("level entered yes"), std::string::npos) << made;

    CommandResult second = Run(1600, std::string(ToTheMenu) + "1450 key Enter\n");
    ASSERT_EQ(second.Status, 0) << second.Err;
    const std::vector<std::string> back = {"SplashScreen", "SplashScreen2", "LoadingScreen", "MenuScreen",
                                           "MapScreen"};
    EXPECT_EQ(ScreenNames(), back) << test::ReadFile(dir.Path() / "trace.txt");
    const std::string kept = Dump();
    EXPECT_NE(kept.find("current player: 1\nplayer 1: \"Zoë Marsh\"\n"), std::string::npos) << kept;
    EXPECT_EQ(kept.find("player 2:"), std::string::npos) << "nobody else was made: " << kept;
}

// The first question cannot be escaped into a game without a player: Escape asks whether to quit,
// and "No" (Escape again) comes back to the question, which then takes the name.
TEST_F(FrontScreensRun, EscapeAtTheFirstQuestionAsksToQuitAndNoComesBackToIt) {
    CommandResult run = Run(1700, std::string(ToTheMenu) + "1440 key Escape\n"
                                                           "1500 key Escape\n"
                                                           "1560 char Ann\n"
                                                           "1570 key Enter\n");
    ASSERT_EQ(run.Status, 0) << run.Err;
    const std::vector<std::string> walked = {"SplashScreen", "SplashScreen2", "LoadingScreen", "MenuScreen",
                                             "WelcomeScreen"};
    EXPECT_EQ(ScreenNames(), walked) << test::ReadFile(dir.Path() / "trace.txt");
    const std::string made = Dump();
    EXPECT_NE(made.find("player 1: \"Ann\"\n"), std::string::npos) << made;

    // Escape and then Enter (yes) ends the game; nobody was made, so the next start asks again.
    fs::remove_all(dir.Path() / "user");
    CommandResult quit = Run(1700, std::string(ToTheMenu) + "1440 key Escape\n1500 key Enter\n");
    ASSERT_EQ(quit.Status, 0) << quit.Err;
    const std::vector<TShownScreen> screens = Screens();
    ASSERT_FALSE(screens.empty());
    EXPECT_EQ(screens.back().Name, "MenuScreen");
    // The sound is written in step with the game's clock: 17 s had the game run to its last frame.
    constexpr uintmax_t BytesASecond = 44100 * 4;
    EXPECT_LT(fs::file_size(dir.Path() / "audio.wav"), 16 * BytesASecond) << "the game ended at the quit";
    EXPECT_EQ(Dump().find("player 1:"), std::string::npos) << "no player was made";
}

// A player made in the players dialog (Players at 675, 300, then New at 252, 458) becomes the
// current player at once and is welcomed back to the menu rather than led to the map.
TEST_F(FrontScreensRun, APlayerMadeInThePlayersDialogIsWelcomedBackToTheMenu) {
    CommandResult run = Run(1750,
                            std::string(ToTheMenu) + "1400 down left 675 300\n1401 up left 675 300\n"
                                                     "1450 down left 252 458\n1451 up left 252 458\n"
                                                     "1500 char Bo\n1510 key Enter\n"
                                                     "1650 down left 400 470\n1651 up left 400 470\n",
                            "--player Ann");
    ASSERT_EQ(run.Status, 0) << run.Err;
    const std::vector<std::string> walked = {"SplashScreen", "SplashScreen2", "LoadingScreen",
                                             "MenuScreen",   "WelcomeScreen", "MenuScreen"};
    EXPECT_EQ(ScreenNames(), walked) << test::ReadFile(dir.Path() / "trace.txt");
    const std::string saved = Dump();
    EXPECT_NE(saved.find("current player: 2\nplayer 1: \"Ann\"\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("player 2: \"Bo\"\n"), std::string::npos) << saved;
}

// The automatic player crosses the first start by itself: it types a name of its own into the
// question and goes on through the welcome and the map into play.
TEST_F(FrontScreensRun, TheAutomaticPlayerTypesANameAndCrossesTheFirstStart) {
    CommandResult run = Run(1800, "", "--autoplay");
    ASSERT_EQ(run.Status, 0) << run.Err;
    const std::vector<std::string> walked = {"SplashScreen",  "SplashScreen2", "LoadingScreen", "MenuScreen",
                                             "WelcomeScreen", "MapScreen",     "GameScreen"};
    EXPECT_EQ(ScreenNames(), walked) << test::ReadFile(dir.Path() / "trace.txt");
    const std::string made = Dump();
    EXPECT_NE(made.find("player 1: \"Wren Tallow\"\n"), std::string::npos) << made;
}

} // namespace
} // namespace qm
