#include "UPlayerNames.h"

#include "PlayerTestSupport.h"
#include "UGamePlayers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace {

// Counts the changes of player the roster reports.
class TCountingHost : public IPlayerHost {
public:
    bool OnGameScreen() const override { return false; }
    void ExtraLifeGained() override {}
    void RemoveBonusStates() override {}
    void EmptyStateQueues() override {}
    void ExtraBonusSelected(int32_t /*kind*/) override {}
    bool TimeBarStopped() const override { return false; }
    void ScoreMultiplierEnded() override {}
    void PlayerChanged() override { ++PlayerChanges; }
    void PreviewPlayerChanged(int /*index*/) override {}
    int PlayerChanges = 0;
};

std::vector<std::string> Names(const TGamePlayers& players) {
    std::vector<std::string> names;
    for (int index = 1; index <= PlayerSlotCount; ++index) {
        names.push_back(players.GetPlayer(index).Name);
    }
    return names;
}

TEST(PlayerNamesTest, TypedNamesAreCleanedInCharactersNotBytes) {
    struct TCase {
        const char* Typed;
        const char* Clean;
    };
    const TCase cases[] = {
        {"  Ann  ", "Ann"},
        {"Zoë Ångström", "Zoë Ångström"},
        {"李小龙", "李小龙"},
        {"🦊 Fox", "🦊 Fox"},
        // Path and control characters are dropped, a DEL and a C1 control too.
        {"../..\\etc/passwd", "....etcpasswd"},
        {"a\tb\nc\x7F"
         "d\xC2\x85"
         "e",
         "abcde"},
        {"C:<x>|y?*\"", "Cxy"},
        // Broken UTF-8 (a stray continuation, an overlong slash, a cut sequence) is dropped.
        {"a\x80"
         "b\xC0\xAF"
         "c\xE6\x9D",
         "abc"},
        // Twenty characters are kept, each of them three or four bytes here.
        {"一二三四五六七八九十一二三四五六七八九十廿", "一二三四五六七八九十一二三四五六七八九十"},
        {"🦊🦊🦊🦊🦊🦊🦊🦊🦊🦊🦊🦊🦊🦊🦊🦊🦊🦊🦊🦊🐺",
         "🦊🦊🦊🦊🦊🦊🦊🦊🦊🦊🦊🦊🦊🦊🦊🦊🦊🦊🦊🦊"},
        // A cut that leaves a blank at the end is trimmed again.
        {"abcdefghijklmnopqrs tuv", "abcdefghijklmnopqrs"},
        {" \t/ ", ""},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(CleanPlayerName(c.Typed), c.Clean) << c.Typed;
    }
}

TEST(PlayerNamesTest, NewNamesAreJudgedAgainstTheRoster) {
    TGamePlayers players(test::MakePlayerConfig());
    players.CreatePlayer("Zoë");
    players.CreatePlayer("李小龙");
    struct TCase {
        const char* Name;
        TNameVerdict Verdict;
    };
    const TCase cases[] = {
        {"", TNameVerdict::Empty},       {"Guest", TNameVerdict::Guest},   {"ZOë", TNameVerdict::Taken},
        {"李小龙", TNameVerdict::Taken}, {"🦊", TNameVerdict::Accepted}, {"Guests", TNameVerdict::Accepted},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(JudgeNewPlayerName(players, c.Name), c.Verdict) << c.Name;
    }
    for (int i = 3; i <= PlayerSlotCount; ++i) {
        EXPECT_EQ(players.CreatePlayer("P" + std::to_string(i)), i);
    }
    EXPECT_EQ(players.FirstFreeSlot(), 0);
    EXPECT_EQ(JudgeNewPlayerName(players, "🦊"), TNameVerdict::NoFreeSlot);
    EXPECT_THROW(players.CreatePlayer("🦊"), std::exception);
}

// Four players A..D with D current unless the case says otherwise; each has a sublevel under way.
TEST(PlayerNamesTest, DeletingMovesTheCurrentPlayerWithTheList) {
    struct TCase {
        int Current;
        int Deleted;
        const char* CurrentAfter;
        int IndexAfter;
        int PlayerChanges;
    };
    const TCase cases[] = {
        {3, 1, "C", 2, 0}, // before the current one
        {3, 4, "C", 3, 0}, // after it
        {3, 3, "B", 2, 1}, // the current one: the one before it takes over
        {1, 1, "B", 1, 1}, // the first and current: the next one moves up into its place
    };
    for (const TCase& c : cases) {
        TCountingHost host;
        TGamePlayers players(test::MakePlayerConfig());
        for (const char* name : {"A", "B", "C", "D"}) {
            players.GetPlayer(players.CreatePlayer(name)).ActiveData().SublevelInProgress = true;
        }
        players.RestoreCurrentPlayerIndex(c.Current);
        players.SetHost(&host);
        players.DeletePlayer(c.Deleted);
        SCOPED_TRACE(testing::Message() << "current " << c.Current << " deleted " << c.Deleted);
        EXPECT_EQ(players.CurrentPlayer().Name, c.CurrentAfter);
        EXPECT_EQ(players.CurrentPlayerIndex(), c.IndexAfter);
        EXPECT_EQ(host.PlayerChanges, c.PlayerChanges);
        EXPECT_EQ(players.NamedPlayerCount(), 3);
        EXPECT_TRUE(players.GetPlayer(PlayerSlotCount).Name.empty());
        for (int index = 1; index <= 3; ++index) {
            EXPECT_TRUE(players.GetPlayer(index).ActiveData().SublevelInProgress)
                << players.GetPlayer(index).Name << " lost its sublevel";
        }
    }
}

TEST(PlayerNamesTest, DeletingTheOnlyPlayerLeavesEverySlotFree) {
    TGamePlayers players(test::MakePlayerConfig());
    players.CreatePlayer("Ann");
    players.DeletePlayer(1);
    EXPECT_EQ(Names(players), std::vector<std::string>(PlayerSlotCount));
    EXPECT_EQ(players.CurrentPlayerIndex(), 1);
    EXPECT_EQ(players.FirstFreeSlot(), 1);
}

} // namespace
} // namespace qm
