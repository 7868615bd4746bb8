#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace qm {
namespace {

using test::CommandResult;
using test::ShellQuote;
using test::TempDir;
namespace fs = std::filesystem;

struct TTraceLine {
    uint64_t Frame = 0;
    std::string Event;
};

std::vector<TTraceLine> ReadTrace(const fs::path& file) {
    std::vector<TTraceLine> lines;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        const size_t space = line.find(' ');
        if (space == std::string::npos) {
            ADD_FAILURE() << "a trace line without an event: " << line;
            continue;
        }
        lines.push_back({std::stoull(line.substr(0, space)), line.substr(space + 1)});
    }
    return lines;
}

// The events of the trace that start with `prefix`, in order.
std::vector<std::string> EventsStartingWith(const std::vector<TTraceLine>& trace, const std::string& prefix) {
    std::vector<std::string> events;
    for (const TTraceLine& line : trace) {
        if (line.Event.rfind(prefix, 0) == 0) {
            events.push_back(line.Event);
        }
    }
    return events;
}

// The board written after the n-th (from 0) "sublevel-start" event.
std::vector<std::string> BoardAtStart(const std::vector<TTraceLine>& trace, size_t n) {
    std::vector<std::string> rows;
    size_t seen = 0;
    for (size_t i = 0; i < trace.size(); ++i) {
        if (trace[i].Event.rfind("sublevel-start", 0) != 0 || seen++ != n) {
            continue;
        }
        for (size_t j = i + 1; j < trace.size() && trace[j].Event.rfind("board ", 0) == 0; ++j) {
            rows.push_back(trace[j].Event.substr(6));
        }
        break;
    }
    return rows;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    return text;
}

// Every "?" of the pattern stands for a marble of one of `colours`; every other character must
// be there as it is.
void ExpectBoardLike(const std::vector<std::string>& board, const std::vector<std::string>& pattern,
                     const std::string& colours) {
    ASSERT_EQ(board.size(), pattern.size()) << Joined(board);
    for (size_t r = 0; r < board.size(); ++r) {
        ASSERT_EQ(board[r].size(), pattern[r].size()) << Joined(board);
        for (size_t c = 0; c < board[r].size(); ++c) {
            const char want = pattern[r][c];
            const char got = board[r][c];
            if (want == '?') {
                EXPECT_NE(colours.find(got), std::string::npos)
                    << "row " << r << " column " << c << " holds '" << got << "':\n"
                    << Joined(board);
            } else {
                EXPECT_EQ(got, want) << "row " << r << " column " << c << ":\n" << Joined(board);
            }
        }
    }
}

// The game as a player starts it, with the developer keys, writing its event trace.
class SublevelFlow : public ::testing::Test {
protected:
    CommandResult Game(int frames, const std::string& keys, const std::string& extra = "",
                       const fs::path& data = QM_BINARY_DIR "/data") {
        dir.Write("keys.txt", keys);
        return test::RunCommand(
            ShellQuote(QM_GAME_BINARY) +
            " --headless --fixed-step --skip-intro --player Builder --autoplay --developer --data " +
            ShellQuote(data.string()) + " --user-dir " + ShellQuote((dir.Path() / "user").string()) +
            " --cache-dir " + ShellQuote((dir.Path() / "cache").string()) + " --frames " +
            std::to_string(frames) + " --input " + ShellQuote((dir.Path() / "keys.txt").string()) +
            " --trace " + ShellQuote(TraceFile().string()) + " " + extra);
    }
    fs::path TraceFile() const { return dir.Path() / "trace.txt"; }
    // The default data with the tips switched off, for runs whose keys must reach the board while
    // a new player's first tips would hold it.
    fs::path DataWithoutTips() {
        const fs::path data = dir.Path() / "data";
        test::CopyDataFolder(QM_BINARY_DIR "/data", data);
        test::EditFile(data / "GameConfig.xml", "IsInitalMenuScreen=\"0\"",
                       "IsInitalMenuScreen=\"0\" TipsDisabled=\"1\"");
        return data;
    }

    TempDir dir;
};

// A new player meets the tips: the first opens once the board is in play and holds it, Escape
// closes it at once (and does not pause), and the tips seen stay seen in the next game.
TEST_F(SublevelFlow, TipsComeOnceAndEscapeClosesThem) {
    // The automatic player would press the tip's OK a second after it opened.
    constexpr uint64_t EscapeFrame = 400;
    CommandResult first = Game(700, std::to_string(EscapeFrame) + " key Escape\n");
    ASSERT_EQ(first.Status, 0) << first.Err;
    const std::vector<TTraceLine> trace = ReadTrace(TraceFile());
    uint64_t tipFrame = 0;
    uint64_t firstSwap = 0;
    for (const TTraceLine& line : trace) {
        if (line.Event == "tip TMatchTip") {
            tipFrame = line.Frame;
        } else if (line.Event.rfind("swap", 0) == 0 && firstSwap == 0) {
            firstSwap = line.Frame;
        }
    }
    ASSERT_GT(tipFrame, 0u) << "the match tip opened";
    ASSERT_LT(tipFrame, EscapeFrame);
    EXPECT_GT(firstSwap, EscapeFrame) << "no move while the tip is up";
    EXPECT_LT(firstSwap, tipFrame + 100) << "play went on after Escape, not after the automatic OK";
    const std::vector<std::string> tips = EventsStartingWith(trace, "tip ");
    ASSERT_FALSE(tips.empty());

    CommandResult second = Game(700, "");
    ASSERT_EQ(second.Status, 0) << second.Err;
    for (const std::string& tip : EventsStartingWith(ReadTrace(TraceFile()), "tip ")) {
        EXPECT_EQ(std::find(tips.begin(), tips.end(), tip), tips.end()) << tip << " came again";
    }
}

// A tip that waits for the player's next action goes with a press on the board beside it, at
// once: play goes on soon after the press, not after the automatic player's OK, which comes a
// second after the tip opened.
TEST_F(SublevelFlow, APressOnTheBoardClosesTheTipThatWaitsForTheNextAction) {
    // The board's lower right cell, far from the match tip's dialog, which opens a little after
    // frame 370.
    constexpr uint64_t PressFrame = 402;
    constexpr uint64_t AutomaticOkFrames = 100;
    CommandResult run = Game(700, "400 move 760 520\n" + std::to_string(PressFrame) + " down left 760 520\n" +
                                      std::to_string(PressFrame + 2) + " up left 760 520\n");
    ASSERT_EQ(run.Status, 0) << run.Err;
    const std::vector<TTraceLine> trace = ReadTrace(TraceFile());
    uint64_t shown = 0;
    uint64_t firstSwap = 0;
    for (const TTraceLine& line : trace) {
        if (line.Event == "tip TMatchTip") {
            shown = line.Frame;
        } else if (line.Event.rfind("swap", 0) == 0 && firstSwap == 0) {
            firstSwap = line.Frame;
        }
    }
    ASSERT_GT(shown, 0u) << "the match tip opened";
    ASSERT_LT(shown, PressFrame);
    EXPECT_GT(firstSwap, PressFrame) << "no move while the tip is up";
    EXPECT_LT(firstSwap, shown + AutomaticOkFrames)
        << "play went on after the press, not after the automatic OK";
}

// Ticking "No more tips" in the first tip's dialog closes it and switches the tips off: none but
// the forced ones comes after it.
TEST_F(SublevelFlow, TheTipsOffBoxSwitchesTheTipsOff) {
    // The box of the match tip's dialog, which opens a little after frame 370.
    CommandResult run = Game(1000, "400 move 265 338\n402 down left 265 338\n404 up left 265 338\n");
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(EventsStartingWith(ReadTrace(TraceFile()), "tip "), std::vector<std::string>{"tip TMatchTip"});
    CommandResult nextGame = Game(1000, "");
    ASSERT_EQ(nextGame.Status, 0) << nextGame.Err;
    EXPECT_TRUE(EventsStartingWith(ReadTrace(TraceFile()), "tip ").empty())
        << "the switch stays off in the next game";
}

// One lost life costs one life: the board turns back into the same sublevel, full, with its
// whole time, and play goes on with the lives left.
TEST_F(SublevelFlow, ALostSublevelStartsAgainWithALifeLessAFullTimeBarAndAFullBoard) {
    CommandResult run = Game(2600, "700 key F\n");
    ASSERT_EQ(run.Status, 0) << run.Err;
    const std::vector<TTraceLine> trace = ReadTrace(TraceFile());
    EXPECT_EQ(EventsStartingWith(trace, "sublevel-lost"),
              std::vector<std::string>{"sublevel-lost 1.1 lives 2"});
    EXPECT_TRUE(EventsStartingWith(trace, "game-over").empty());
    EXPECT_EQ(EventsStartingWith(trace, "sublevel-start"),
              (std::vector<std::string>{"sublevel-start 1.1 lives 3 time 260",
                                        "sublevel-start 1.1 lives 2 time 260"}));
    const std::vector<std::string> board = BoardAtStart(trace, 1);
    ExpectBoardLike(board,
                    {
                        "##??????##",
                        "#????????#",
                        "??????????",
                        "??????????",
                        "??????????",
                        "??????????",
                        "??????????",
                        "??????????",
                        "#??3??3??#",
                        "##?1??2?##",
                    },
                    "1234");
}

// A won sublevel leads through the construction screen back to the board, which turns into the
// next sublevel: its own holes, boxes and specials, every other cell a marble of its own colours.
// The automatic player puts every brick into the monument; when they reach a bonus cell, its extra
// bonus is taken on the bonus screen on the way back.
TEST_F(SublevelFlow, AWonSublevelTurnsTheBoardIntoTheNextSublevelFull) {
    const fs::path turning = dir.Path() / "turning.png";
    CommandResult run = Game(3000, "700 key N\n");
    ASSERT_EQ(run.Status, 0) << run.Err;
    const std::vector<TTraceLine> trace = ReadTrace(TraceFile());
    const std::vector<std::string> won = EventsStartingWith(trace, "sublevel-won");
    ASSERT_EQ(won.size(), 1u) << run.Out;
    EXPECT_TRUE(std::regex_match(won[0], std::regex(R"(sublevel-won 1\.1 score \d+)"))) << won[0];
    std::vector<std::string> screens = EventsStartingWith(trace, "screen");
    std::erase(screens, "screen BonusScreen");
    EXPECT_EQ(screens, (std::vector<std::string>{"screen GameScreen", "screen ConstructionScreen",
                                                 "screen GameScreen"}));
    EXPECT_EQ(EventsStartingWith(trace, "sublevel-start"),
              (std::vector<std::string>{"sublevel-start 1.1 lives 3 time 260",
                                        "sublevel-start 1.2 lives 3 time 270"}));
    EXPECT_TRUE(EventsStartingWith(trace, "sublevel-lost").empty());
    ExpectBoardLike(BoardAtStart(trace, 1),
                    {
                        "?b??????b?",
                        "??????????",
                        "??#????#??",
                        "??#????#??",
                        "??????????",
                        "??????????",
                        "??#????#??",
                        "??#????#??",
                        "??????????",
                        "5???ss???5",
                    },
                    "12345");
    EXPECT_FALSE(EventsStartingWith(trace, "save").empty());
}

// Bricks enough to reach the monument's bonus cell but not to finish it: the cell's bonus is won
// on the construction screen, arrives on the bonus screen (saved as the player's before its light
// has fallen), and back on the next board the full bonus bar readies it and a click on its button
// plays it.
TEST_F(SublevelFlow, ABonusCellOfTheMonumentGivesABonusThatIsPlayedOnTheNextBoard) {
    std::string keys = "600 keydown Shift\n";
    for (int brick = 0; brick < 22; ++brick) {
        keys += "600 key B\n";
    }
    keys += "600 keyup Shift\n700 key N\n";
    for (int charge = 0; charge < 10; ++charge) {
        keys += "2300 key K\n";
    }
    keys += "2400 down left 43 557\n2400 up left 43 557\n";
    CommandResult run = Game(2500, keys, "", DataWithoutTips());
    ASSERT_EQ(run.Status, 0) << run.Err;
    const std::vector<TTraceLine> trace = ReadTrace(TraceFile());
    EXPECT_EQ(EventsStartingWith(trace, "screen"),
              (std::vector<std::string>{"screen GameScreen", "screen ConstructionScreen",
                                        "screen BonusScreen", "screen GameScreen"}));
    std::vector<std::string> story;
    for (const TTraceLine& line : trace) {
        for (const char* step : {"screen BonusScreen", "save", "bonus-", "sublevel-start 1.2"}) {
            if (line.Event.rfind(step, 0) == 0 && line.Frame > 1000) {
                story.push_back(line.Event);
            }
        }
    }
    const std::vector<std::string> arrived = EventsStartingWith(trace, "bonus-arrives");
    ASSERT_EQ(arrived.size(), 1u) << Joined(story);
    const std::string kind = arrived[0].substr(std::string("bonus-arrives ").size());
    EXPECT_EQ(story, (std::vector<std::string>{"screen BonusScreen", "save", "bonus-arrives " + kind, "save",
                                               "sublevel-start 1.2 lives 3 time 270", "bonus-ready " + kind,
                                               "bonus-fired " + kind}));
}

// A new player's first bonus screen, reached after a won sublevel, opens its own tip (the win's
// states still waiting in the board's queue do not hold it) before the choice and the way back to
// the board. The developer's Ctrl+1 wins two more bonuses there, whose arrivals keep the automatic
// player on the screen until the tip has come.
TEST_F(SublevelFlow, TheBonusScreenShowsItsOwnTipAfterAWonSublevel) {
    // After the bricks tip (about frame 570) has gone, so that the keys reach the board.
    std::string keys = "690 keydown Shift\n";
    for (int brick = 0; brick < 22; ++brick) {
        keys += "690 key B\n";
    }
    keys += "690 keyup Shift\n720 key N\n";
    for (int grant : {1560, 1640}) {
        keys += std::to_string(grant) + " keydown Control\n" + std::to_string(grant) + " key 1\n" +
                std::to_string(grant) + " keyup Control\n";
    }
    CommandResult run = Game(1900, keys);
    ASSERT_EQ(run.Status, 0) << run.Err;
    const std::vector<TTraceLine> trace = ReadTrace(TraceFile());
    std::vector<std::string> story;
    for (const TTraceLine& line : trace) {
        for (const char* step : {"screen", "tip TBonusScreenTip", "bonus-chosen"}) {
            if (line.Event.rfind(step, 0) == 0 && line.Frame > 1000) {
                story.push_back(line.Event.rfind("bonus-chosen", 0) == 0 ? "bonus-chosen" : line.Event);
            }
        }
    }
    EXPECT_EQ(story, (std::vector<std::string>{"screen ConstructionScreen", "screen BonusScreen",
                                               "tip TBonusScreenTip", "bonus-chosen", "screen GameScreen"}))
        << Joined(story);
}

// The game ends while the light of the won bonus is still falling on the bonus screen: started
// again, the player owns the bonus, and a full bonus bar readies it on the board.
TEST_F(SublevelFlow, ABonusWhoseArrivalWasCutShortByTheEndOfTheGameIsKept) {
    std::string keys = "600 keydown Shift\n";
    for (int brick = 0; brick < 22; ++brick) {
        keys += "600 key B\n";
    }
    keys += "600 keyup Shift\n700 key N\n";
    const fs::path data = DataWithoutTips();
    CommandResult first = Game(1500, keys, "", data);
    ASSERT_EQ(first.Status, 0) << first.Err;
    const std::vector<TTraceLine> arrival = ReadTrace(TraceFile());
    const std::vector<std::string> arrived = EventsStartingWith(arrival, "bonus-arrives");
    ASSERT_EQ(arrived.size(), 1u);
    ASSERT_EQ(EventsStartingWith(arrival, "screen").back(), "screen BonusScreen") << "the game ends on it";
    const std::string kind = arrived[0].substr(std::string("bonus-arrives ").size());

    keys.clear();
    for (int charge = 0; charge < 10; ++charge) {
        keys += "900 key K\n";
    }
    keys += "1000 down left 43 557\n1000 up left 43 557\n";
    CommandResult again = Game(1100, keys, "", data);
    ASSERT_EQ(again.Status, 0) << again.Err;
    const std::vector<TTraceLine> trace = ReadTrace(TraceFile());
    EXPECT_EQ(EventsStartingWith(trace, "bonus-"),
              (std::vector<std::string>{"bonus-ready " + kind, "bonus-fired " + kind}));
}

// With a secret map of two pieces in the game's data, the developer's M bursts a colour cell
// twice: each burst brings one piece, the complete map leads to the puzzle screen, and play comes
// back to the same board and goes on.
TEST_F(SublevelFlow, TwoBurstColourCellsCompleteASecretMapAndPlayGoesOnAfterThePuzzleScreen) {
    const fs::path data = dir.Path() / "data";
    test::CopyDataFolder(QM_BINARY_DIR "/data", data);
    std::ofstream(data / "config/game/SecretMaps.xml", std::ios::trunc)
        << "<SecretMap><Piece X=\"0\" Y=\"0\"/><Piece X=\"60\" Y=\"0\"/></SecretMap>\n";
    CommandResult run = Game(3000, "700 key M\n1200 key M\n", "", data);
    ASSERT_EQ(run.Status, 0) << run.Err;
    const std::vector<TTraceLine> trace = ReadTrace(TraceFile());
    EXPECT_EQ(EventsStartingWith(trace, "piece-found"),
              (std::vector<std::string>{"piece-found 1 of 2", "piece-found 2 of 2"}));
    EXPECT_EQ(EventsStartingWith(trace, "screen"),
              (std::vector<std::string>{"screen GameScreen", "screen PuzzleScreen", "screen GameScreen"}));
    uint64_t back = 0;
    for (const TTraceLine& line : trace) {
        if (line.Event == "screen GameScreen") {
            back = line.Frame;
        }
    }
    bool swappedAfter = false;
    for (const TTraceLine& line : trace) {
        swappedAfter = swappedAfter || (line.Frame > back && line.Event.rfind("swap", 0) == 0);
    }
    EXPECT_TRUE(swappedAfter) << "play goes on after the puzzle screen";
    EXPECT_TRUE(EventsStartingWith(trace, "sublevel-lost").empty());
    EXPECT_EQ(EventsStartingWith(trace, "sublevel-start").size(), 1u) << "the same sublevel goes on";
}

std::string FileBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The value of a "NAME VALUE" line of the replay's run description.
std::string RunValue(const std::string& run, const std::string& name) {
    std::smatch found;
    if (!std::regex_search(run, found, std::regex("(^|\\n)" + name + " ([^\\n]*)"))) {
        ADD_FAILURE() << "no " << name << " in the run description";
        return "";
    }
    return found[2].str();
}

// The golden replay of the campaign: the automatic player on the fixed step, the developer's N
// winning now and then, through three sublevels. Its event trace and two screenshots must come
// out byte for byte as recorded, so any change to play shows here. When play changes on purpose,
// run scripts/record-campaign-replay, look at the pictures and say in the commit why.
TEST_F(SublevelFlow, TheCampaignReplaysAsRecordedThroughThreeSublevels) {
    const fs::path golden = fs::path(QM_SOURCE_DIR) / "tests/fixtures/campaign-replay";
    const std::string run = FileBytes(golden / "run.txt");
    const std::string frames = RunValue(run, "frames");
    std::vector<std::string> shots;
    std::string shotArgs;
    const std::string shotList = RunValue(run, "screenshot");
    const std::regex number(R"(\d+)");
    for (auto it = std::sregex_iterator(shotList.begin(), shotList.end(), number);
         it != std::sregex_iterator(); ++it) {
        shots.push_back(it->str());
        shotArgs += " --screenshot " + it->str() + ":" +
                    ShellQuote((dir.Path() / ("frame" + it->str() + ".png")).string());
    }
    ASSERT_EQ(shots.size(), 2u);
    CommandResult result = Game(std::stoi(frames), FileBytes(golden / "keys.txt"), shotArgs);
    ASSERT_EQ(result.Status, 0) << result.Err;
    const std::string trace = FileBytes(TraceFile());
    EXPECT_EQ(trace, FileBytes(golden / "trace.txt"));
    const std::vector<TTraceLine> lines = ReadTrace(TraceFile());
    EXPECT_EQ(EventsStartingWith(lines, "sublevel-won").size(), 3u);
    EXPECT_FALSE(EventsStartingWith(lines, "swap").empty()) << "the automatic player played between the wins";
    for (const std::string& shot : shots) {
        EXPECT_TRUE(FileBytes(dir.Path() / ("frame" + shot + ".png")) ==
                    FileBytes(golden / ("frame" + shot + ".png")))
            << "frame " << shot << " differs from the recorded picture";
    }
}

} // namespace
} // namespace qm
