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

// The game as a player starts it (no scene), played by the automatic player on a private user
// folder, and the data tool reading what it saved.
class CampaignRun : public ::testing::Test {
protected:
    CommandResult Game(int frames, const std::string& extra = "",
                       const fs::path& data = QM_BINARY_DIR "/data") {
        return test::RunCommand(ShellQuote(QM_GAME_BINARY) +
                                " --headless --fixed-step --skip-intro --player Builder --data " +
                                ShellQuote(data.string()) + " --user-dir " + ShellQuote(User().string()) +
                                " --cache-dir " + ShellQuote((dir.Path() / "cache").string()) + " --frames " +
                                std::to_string(frames) + " " + extra);
    }
    // The save's text as the data tool describes it.
    std::string Dump() {
        fs::path save;
        for (const auto& entry : fs::recursive_directory_iterator(User())) {
            if (entry.path().filename() == "Data") {
                save = entry.path();
            }
        }
        EXPECT_FALSE(save.empty()) << "a save file";
        CommandResult dump =
            test::RunCommand(ShellQuote(QM_DATA_TOOL_BINARY) + " save-dump --data " +
                             ShellQuote(QM_BINARY_DIR "/data") + " " + ShellQuote(save.string()));
        EXPECT_EQ(dump.Status, 0) << dump.Err;
        return dump.Out;
    }
    // The campaign's level and sublevel of the first player, "L.S".
    static std::string Campaign(const std::string& dump) {
        std::smatch match;
        const std::regex line(R"(  campaign: level (\d+\.\d+),)");
        return std::regex_search(dump, match, line) ? match[1].str() : "none";
    }
    fs::path User() const { return dir.Path() / "user"; }
    // The shipped data cut to a campaign of two levels, whose pass ends with the first level's
    // monument (the last level is kept for the secret maps).
    fs::path ShortCampaign() {
        const fs::path data = dir.Path() / "data";
        test::CopyDataFolder(QM_BINARY_DIR "/data", data);
        for (int level = 3; level <= 9; ++level) {
            fs::remove(data / "config" / "game" / "levels" / ("Level" + std::to_string(level) + ".xml"));
        }
        // The assembled configuration is kept beside its source; without it the game assembles
        // the cut one.
        fs::remove(data / "GameConfig.xml.cr");
        return data;
    }

    TempDir dir;
};

// A first start straight into play makes the player named on the command line and opens the game
// screen on the campaign's first sublevel; the automatic player plays it; the next start finds
// the player and the level entered in the save, and makes nobody else.
TEST_F(CampaignRun, AFirstStartMakesAPlayerWhoseGameIsThereOnTheNextStart) {
    CommandResult first = Game(900, "--autoplay");
    ASSERT_EQ(first.Status, 0) << first.Err;
    const std::string before = Dump();
    EXPECT_NE(before.find("player 1: \"Builder\""), std::string::npos) << before;
    EXPECT_EQ(Campaign(before), "1.1") << before;
    EXPECT_NE(before.find("level entered yes"), std::string::npos) << before;
    std::smatch score;
    ASSERT_TRUE(
        std::regex_search(before, score, std::regex(R"(campaign: level 1\.1, pass 0, score (\d+),)")));
    EXPECT_GT(std::stoi(score[1].str()), 0) << "the automatic player scored: " << before;

    CommandResult second = Game(3);
    ASSERT_EQ(second.Status, 0) << second.Err;
    const std::string after = Dump();
    EXPECT_EQ(Campaign(after), "1.1") << after;
    EXPECT_NE(after.find("player 1: \"Builder\""), std::string::npos) << after;
    EXPECT_EQ(after.find("player 2:"), std::string::npos) << "no second player: " << after;
}

// With the developer switch the key N wins the sublevel on the board. Pressed again and again, it
// takes the run through the stage-complete dialog and the construction screen, where the bricks
// the workers carried in arrive and the automatic player puts them into the monument; the
// developer's C (on the board it only places a special) finishes the monument at the first visit,
// which gets its medal. Later visits lead on, and the level's last win takes the map into the
// second level. The next start finds every win in the save.
TEST_F(CampaignRun, WinsByTheDeveloperKeysBuildTheMonumentAndWalkTheCampaignIntoTheNextLevel) {
    // Each win takes about 1 300 frames to the next board: the celebration, the construction
    // screen and the board's turn.
    constexpr int Frames = 6500;
    std::string script;
    for (int frame = 200; frame < Frames; frame += 150) {
        script += std::to_string(frame) + " key N\n" + std::to_string(frame + 75) + " key C\n";
    }
    dir.Write("keys.txt", script);
    const fs::path trace = dir.Path() / "trace.txt";
    CommandResult first =
        Game(Frames, "--autoplay --developer --input " + ShellQuote((dir.Path() / "keys.txt").string()) +
                         " --trace " + ShellQuote(trace.string()));
    ASSERT_EQ(first.Status, 0) << first.Err;
    const std::string events = test::ReadFile(trace);
    EXPECT_NE(events.find(" medal 1\n"), std::string::npos) << events;
    // The visits after the first come with bricks the workers carried in.
    int visitsWithBricks = 0;
    const std::regex construction(R"(construction 1 stock (\d+) )");
    for (auto at = std::sregex_iterator(events.begin(), events.end(), construction);
         at != std::sregex_iterator(); ++at) {
        visitsWithBricks += std::stoi((*at)[1].str()) > 0 ? 1 : 0;
    }
    EXPECT_GE(visitsWithBricks, 2) << events;
    EXPECT_NE(events.find("screen MapScreen"), std::string::npos) << events;

    const std::string before = Dump();
    std::smatch reached;
    ASSERT_TRUE(std::regex_search(before, reached, std::regex(R"(campaign: level (\d+)\.(\d+), pass 0)")))
        << before;
    EXPECT_GE(std::stoi(reached[1].str()), 2) << "the first level's four sublevels were won: " << before;
    // A statistics record for each of the first level's sublevels at least.
    std::smatch records;
    ASSERT_TRUE(std::regex_search(before, records, std::regex(R"((\d+) statistics record)"))) << before;
    EXPECT_GE(std::stoi(records[1].str()), 4) << before;

    CommandResult second = Game(3);
    ASSERT_EQ(second.Status, 0) << second.Err;
    const std::string after = Dump();
    EXPECT_EQ(Campaign(after), Campaign(before)) << after;
}

// On the second sublevel of the first level the board lays out its colour cell; the developer's M
// bursts a colour cell again and again, each burst brings the next piece of the first secret map
// into the map dialog (the automatic player closes it), and the fourth completes the map and takes
// the game to the puzzle screen of the secret level. The tips are off so that the keys reach the
// board.
TEST_F(CampaignRun, ColourCellsBringThePiecesOfTheFirstSecretMapAndTheCompleteMapOpensThePuzzle) {
    const fs::path data = dir.Path() / "data";
    test::CopyDataFolder(QM_BINARY_DIR "/data", data);
    test::EditFile(data / "GameConfig.xml", "IsInitalMenuScreen=\"0\"",
                   "IsInitalMenuScreen=\"0\" TipsDisabled=\"1\"");
    std::string script = "200 key N\n";
    for (int frame = 1500; frame < 3500; frame += 60) {
        script += std::to_string(frame) + " key M\n";
    }
    dir.Write("keys.txt", script);
    const fs::path trace = dir.Path() / "trace.txt";
    CommandResult run = test::RunCommand(
        ShellQuote(QM_GAME_BINARY) + " --headless --fixed-step --skip-intro --player Builder --data " +
        ShellQuote(data.string()) + " --user-dir " + ShellQuote(User().string()) + " --cache-dir " +
        ShellQuote((dir.Path() / "cache").string()) + " --frames 2700 --autoplay --developer --input " +
        ShellQuote((dir.Path() / "keys.txt").string()) + " --trace " + ShellQuote(trace.string()));
    ASSERT_EQ(run.Status, 0) << run.Err;
    const std::string events = test::ReadFile(trace);
    std::smatch placed;
    ASSERT_TRUE(std::regex_search(events, placed, std::regex(R"((\d+) colour-cells ([1-9])\n)"))) << events;
    size_t at = events.find(placed[0].str());
    for (int piece = 1; piece <= 4; ++piece) {
        const std::string found = " piece-found " + std::to_string(piece) + " of 4\n";
        const size_t next = events.find(found, at);
        ASSERT_NE(next, std::string::npos) << found << " after the colour cells: " << events;
        at = next;
    }
    EXPECT_NE(events.find("screen PuzzleScreen", at), std::string::npos) << events;
}

// The end of a pass in the campaign: the developer's keys win every sublevel of a short campaign's
// last level and finish its monument, and the map leads on to the congratulations, which name the
// years of the pass just finished (not those of the next pass, which has none yet); the save then
// holds the next pass.
TEST_F(CampaignRun, TheLastMonumentOfAPassLeadsToTheCongratulationsWithThatPassesYears) {
    const fs::path data = ShortCampaign();
    constexpr int Frames = 9000;
    std::string script;
    for (int frame = 200; frame < Frames; frame += 150) {
        script += std::to_string(frame) + " key N\n" + std::to_string(frame + 75) + " key C\n";
    }
    dir.Write("keys.txt", script);
    const fs::path trace = dir.Path() / "trace.txt";
    CommandResult run =
        Game(Frames,
             "--autoplay --developer --input " + ShellQuote((dir.Path() / "keys.txt").string()) +
                 " --trace " + ShellQuote(trace.string()),
             data);
    ASSERT_EQ(run.Status, 0) << run.Err;
    const std::string events = test::ReadFile(trace);
    std::smatch shown;
    ASSERT_TRUE(std::regex_search(events, shown, std::regex(R"(congratulations pass (\d+) years (\d+))")))
        << events;
    EXPECT_EQ(shown[1].str(), "0") << events;
    EXPECT_GT(std::stoi(shown[2].str()), 0) << "the first pass took time: " << events;
    const std::string save = Dump();
    EXPECT_TRUE(std::regex_search(save, std::regex(R"(campaign: level \d+\.\d+, pass 1,)"))) << save;
}

} // namespace
} // namespace qm
