/*
 * Checks the high-score table kept by TGamePlayers, the row helpers the high-scores screen uses,
 * and two pieces of the credits screen. The table cases insert items into a fresh player set and
 * compare one string built by TableText from the stored order and RankOfPosition, so order,
 * membership and ranks are checked together. The other cases call free functions or a
 * TCreditsScroll value directly, with inputs just on each side of the limits they pin.
 */
#include "UHighScoresScreen.h"
#include "UCreditsScreen.h"
#include "UGamePlayers.h"

#include "game/player/PlayerTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace {

using namespace highscores;

// Gives each row as "name=score/rank " in stored order, with the rank taken from the row's index,
// so an empty table gives an empty string.
std::string TableText(const TGamePlayers& players) {
    std::string text;
    for (size_t r = 0; r < players.HighScores().size(); ++r) {
        const THighScoresItem& item = players.HighScores()[r];
        text += item.Name + "=" + std::to_string(item.Score) + "/" +
                std::to_string(TGamePlayers::RankOfPosition(players.HighScores(), static_cast<int>(r))) + " ";
    }
    return text;
}

// Each case fills an empty table; the rows read "name=score/rank".
TEST(HighScoresTableTest, InsertKeepsTheBestTenOncePerNameAndRanksFollowThePlace) {
    struct TCase {
        const char* What;
        std::vector<THighScoresItem> Inserted;
        std::string Table;
    };
    std::vector<THighScoresItem> eleven;
    for (int k = 1; k <= 11; ++k) {
        // P1..P11 score 100..1100, so P1 is the row that eleven inserts leave out.
        eleven.push_back({"P" + std::to_string(k), 100 * k, 0, 0, 1});
    }
    // In the first case, eight rows take ranks 7 down to 1 by place, and G and H share rank 1. In
    // the fifth case, P10 down to P2 go in, then P11 fills the tenth row, and P1 at 100 comes
    // last, under the lowest kept score of 200, so it is refused. That leaves the same table as
    // the sorted case.
    const std::vector<TCase> cases = {
        {"ranks by place, the sixth place and below the lowest",
         {{"A", 80, 0, 0, 1},
          {"B", 70, 0, 0, 1},
          {"C", 60, 0, 0, 1},
          {"D", 50, 0, 0, 1},
          {"E", 40, 0, 0, 1},
          {"F", 30, 0, 0, 1},
          {"G", 20, 0, 0, 1},
          {"H", 10, 0, 0, 1}},
         "A=80/7 B=70/6 C=60/5 D=50/4 E=40/3 F=30/2 G=20/1 H=10/1 "},
        {"a listed name is replaced even by a lower score",
         {{"Ann", 500, 0, 0, 1}, {"Bo", 300, 0, 0, 1}, {"Ann", 100, 1, 0, 2}},
         "Bo=300/7 Ann=100/6 "},
        {"names are told apart by letter case",
         {{"Ann", 500, 0, 0, 1}, {"ann", 600, 0, 0, 1}},
         "ann=600/7 Ann=500/6 "},
        {"an eleventh entry drops the lowest score", eleven,
         "P11=1100/7 P10=1000/6 P9=900/5 P8=800/4 P7=700/3 P6=600/2 P5=500/1 P4=400/1 P3=300/1 P2=200/1 "},
        {"an entry below ten full rows does not get in",
         {eleven[9], eleven[8], eleven[7], eleven[6], eleven[5], eleven[4], eleven[3], eleven[2], eleven[1],
          eleven[10], eleven[0]},
         "P11=1100/7 P10=1000/6 P9=900/5 P8=800/4 P7=700/3 P6=600/2 P5=500/1 P4=400/1 P3=300/1 P2=200/1 "},
        {"a finished campaign earns the highest rank at any place",
         {{"A", 90, 0, 0, 3},
          {"B", 80, 0, 0, 3},
          {"C", 70, 0, 0, 3},
          {"Done", 60, 2, 0, 8},
          {"E", 50, 0, 0, 3},
          {"F", 40, 0, 0, 3},
          {"Late", 10, 2, 0, 8}},
         "A=90/7 B=80/6 C=70/5 Done=60/7 E=50/3 F=40/2 Late=10/7 "},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        // A new player set for each case keeps one case's rows out of the next.
        TGamePlayers players(test::MakePlayerConfig());
        for (const THighScoresItem& item : c.Inserted) {
            players.InsertHighScore(item);
        }
        EXPECT_EQ(TableText(players), c.Table);
    }
}

TEST(HighScoresTableTest, RowsShowTheirOwnerMedalsAndGroupedScore) {
    struct TCase {
        THighScoresItem Item;
        std::string Player;
        bool Own;
        int Medals;
        std::string Score;
    };
    const TCase cases[] = {
        {{"Ann", 1234567, 0, 0, 3}, "aNN", true, 0, "1,234,567"},
        {{"Ann", 999, 0, 0, 3}, "Anna", false, 0, "999"},
        {{"Bo", 1000, 1, 0, 6}, "Ann", false, 1, "1,000"},
        {{"Bo", 100000, 0, 0, 7}, "", false, 1, "100,000"},
        {{"Cy", 0, 2, 0, 8}, "cy", true, 3, "0"},
        {{"Cy", 12345, 2, 0, 6}, "Ann", false, 2, "12,345"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Item.Name + " " + std::to_string(c.Item.Score));
        // Ownership ignores letter case ("aNN" owns "Ann", "cy" owns "Cy"), unlike the table's
        // name check, but a longer name such as "Anna" or an empty name does not match.
        EXPECT_EQ(IsPlayersRow(c.Item, c.Player), c.Own);
        EXPECT_EQ(MedalCount(c.Item), c.Medals);
        // Commas go in every three digits from the right: 1234567 gives "1,234,567", while 999 and
        // 0 stay as they are.
        EXPECT_EQ(GroupedScore(c.Item.Score), c.Score);
    }
}

TEST(HighScoresTableTest, RankNamesPastTwentyLettersTakeTheWideTip) {
    EXPECT_FALSE(NeedsLongTip("Keeper of Monuments"));
    EXPECT_FALSE(NeedsLongTip(std::string(20, 'a')));
    EXPECT_TRUE(NeedsLongTip(std::string(21, 'a')));
    // Twenty letters of two bytes each are still twenty letters.
    std::string accented;
    // Builds forty bytes forming twenty two-byte characters; counting bytes instead of characters
    // would give 40 and call for the wide tip.
    for (int i = 0; i < 20; ++i) {
        accented += "\xC3\xA9";
    }
    EXPECT_FALSE(NeedsLongTip(accented));
    EXPECT_TRUE(NeedsLongTip(accented + "e"));
    // The rank is padded to two digits in the widget name.
    EXPECT_EQ(RankWidgetName(7), "Rank07");
    EXPECT_EQ(RankWidgetName(10), "Rank10");
}

TEST(CreditsScreenTest, SealCountsAsPlacedOnlyInsideItsCorner) {
    struct TCase {
        double X;
        double Y;
        bool Placed;
    };
    // The cases fence the corner: x from 650 up to but not including 800, y above 349 and below
    // 600.
    const TCase cases[] = {
        {649, 400, false}, {650, 400, true},  {799.5, 599.5, true},
        {800, 400, false}, {700, 349, false}, {700, 600, false},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(SealDroppedOnPlace(c.X, c.Y), c.Placed) << c.X << "," << c.Y;
    }
}

// Eleven lines of twenty pixels: the credits start again once the last line's bottom is above
// y = -100, so once the scroll is above -320.
TEST(CreditsScreenTest, CreditsStartAgainOnceTheLastLineHasLeft) {
    struct TCase {
        double Before;
        double After;
    };
    // Each Advance of 1/PixelsPerSecond seconds moves the scroll up one pixel. From -319 the
    // scroll reaches -320, and the last line's bottom lands exactly on -100 (-320 + 220), so the
    // scroll goes on. From -320 the scroll would reach -321, putting that bottom at -101, so
    // ScrollY returns to StartY instead.
    const TCase cases[] = {
        {-318.0, -319.0}, {-319.0, -320.0}, {-320.0, TCreditsScroll::StartY}, {450.0, 449.0}};
    for (const TCase& c : cases) {
        TCreditsScroll scroll;
        scroll.ScrollY = c.Before;
        scroll.Advance(1.0 / TCreditsScroll::PixelsPerSecond, 11 * 20.0);
        EXPECT_DOUBLE_EQ(scroll.ScrollY, c.After) << c.Before;
    }
}

} // namespace
} // namespace qm
