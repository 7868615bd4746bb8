/*
 * Exercises the player model through a TGamePlayers roster: scoring and lives, high scores and
 * ranks, bar increments, extra bonuses, banked sublevel wins, game over, passes, box quotas,
 * secret levels, the game clock, statistics text and slot handling, with SafeFileName and
 * SafeFormat tested last. TRecordingHost plays the game's part: it counts every callback the
 * player data makes and answers the two questions it asks, whether the game screen shows and
 * whether the time bar is stopped. The PlayerTest fixture builds the roster from the shared test
 * config, hands it the host, and names the current player Ann, so each fixture test works on that
 * one player's active data.
 */
#include "UGamePlayers.h"

#include "PlayerTestSupport.h"
#include "TestHelpers.h"
#include "USafeFormat.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>
#include <vector>

namespace qm {
namespace {

// Records what the player data asks of the game.
class TRecordingHost : public IPlayerHost {
public:
    // The score cases show that this answer gates the score multiplier: 100 points at 50 with the
    // multiplier on give 200 on the game screen and 150 off it.
    bool OnGameScreen() const override { return GameScreen; }
    void ExtraLifeGained() override { ++ExtraLives; }
    void RemoveBonusStates() override { ++BonusStatesRemoved; }
    void EmptyStateQueues() override { ++QueuesEmptied; }
    void ExtraBonusSelected(int32_t kind) override { Selected.push_back(kind); }
    // While this returns true, UpdatePlayTime leaves LevelTime where it is, as the game-clock test
    // shows with its 5 seconds that are not counted.
    bool TimeBarStopped() const override { return TimeStopped; }
    void ScoreMultiplierEnded() override { ++MultiplierEnded; }
    void PlayerChanged() override { ++PlayerChanges; }
    void PreviewPlayerChanged(int /*index*/) override {}

    // These defaults stand for normal play: on the game screen with the clock running.
    bool GameScreen = true;
    bool TimeStopped = false;
    int ExtraLives = 0;
    int BonusStatesRemoved = 0;
    int QueuesEmptied = 0;
    int MultiplierEnded = 0;
    int PlayerChanges = 0;
    std::vector<int32_t> Selected;
};

class PlayerTest : public ::testing::Test {
protected:
    // RankName and the high-score entry on game over both use this name.
    PlayerTest() : Players(test::MakePlayerConfig()) {
        Players.SetHost(&Host);
        Player().Name = "Ann";
    }
    TPlayer& Player() { return Players.CurrentPlayer(); }
    TPlayerData& Data() { return Player().ActiveData(); }

    // Host is declared before Players, so it is built first and destroyed last, and the pointer
    // Players holds stays valid for the whole of each test.
    TRecordingHost Host;
    TGamePlayers Players;
};

TEST_F(PlayerTest, ScoreGivesALifeAtEachMultipleOfPointsForLife) {
    struct TCase {
        int Score;
        int Lives;
        int Points;
        bool Multiplier;
        bool GameScreen;
        int NewScore;
        int NewLives;
        int Effects;
    };
    // 49990 + 20 passes 50000 and gains a life; at 9 lives the host still hears of it but the
    // lives stay at 9; 0 + 150000 passes several such marks yet gains one life; INT_MAX - 10 + 100
    // stops at INT_MAX.
    const std::vector<TCase> cases = {
        {49990, 3, 20, false, true, 50010, 4, 1},  {49990, 9, 20, false, true, 50010, 9, 1},
        {50010, 3, 20, false, true, 50030, 3, 0},  {100, 3, 50, true, true, 200, 3, 0},
        {100, 3, 50, true, false, 150, 3, 0},      {30000, 3, 15000, true, true, 60000, 4, 1},
        {0, 3, 150000, false, true, 150000, 4, 1}, {INT_MAX - 10, 3, 100, false, false, INT_MAX, 3, 0},
    };
    // The host and the player carry over between cases, so every input and the life counter are
    // set again each time.
    for (const TCase& c : cases) {
        Data().Score = c.Score;
        Data().Lives = c.Lives;
        Data().ScoreMultiplierOn = c.Multiplier;
        Host.GameScreen = c.GameScreen;
        Host.ExtraLives = 0;
        Player().AddScore(c.Points);
        EXPECT_EQ(Data().Score, c.NewScore) << c.Score << " + " << c.Points;
        EXPECT_EQ(Data().Lives, c.NewLives) << c.Score << " + " << c.Points;
        EXPECT_EQ(Host.ExtraLives, c.Effects) << c.Score << " + " << c.Points;
    }
}

TEST_F(PlayerTest, LivesStayWithinTheirBoundsAndCountInTheStatistics) {
    // Lives are capped at 9; the life from reaching 50000 below then changes nothing, and two
    // losses bring 9 to 7.
    Player().SetLives(12);
    EXPECT_EQ(Data().Lives, 9);
    Data().Score = 49999;
    Player().AddScore(1);
    Data().PiecesFound = 3;
    Data().PiecesFoundInSublevel = 2;
    Data().BricksInStock = 7;
    Player().LoseLife();
    Player().LoseLife();
    EXPECT_EQ(Data().Lives, 7);
    EXPECT_EQ(Data().BricksInStock, 0);
    EXPECT_EQ(Data().PiecesFound, 0);
    // The record for 1.1 ends at -1 after the one life gained and the two lost above.
    EXPECT_EQ(Player().Statistics.For(1, 1).Lives, -1);
    // Replays keep no statistics.
    Player().ReplayMode = true;
    Player().LoseLife();
    EXPECT_EQ(Player().Statistics.For(1, 1).Lives, -1);
}

TEST_F(PlayerTest, HighScoresReplaceByExactNameKeepTenAndIgnoreReplays) {
    auto names = [&] {
        std::string text;
        for (const THighScoresItem& item : Players.HighScores()) {
            text += item.Name + "=" + std::to_string(item.Score) + " ";
        }
        return text;
    };
    Players.InsertDefaultHighScores();
    // The two default entries come from the test config.
    EXPECT_EQ(names(), "Ann=300 Bo=100 ");
    // A name that matches exactly replaces its entry even with a lower score, while "bo" differs
    // from "Bo" in case and is added as a new entry; the table is kept highest score first.
    Players.InsertHighScore({"Ann", 50, 0, 0, 1});
    Players.InsertHighScore({"bo", 200, 0, 0, 1});
    EXPECT_EQ(names(), "bo=200 Bo=100 Ann=50 ");
    for (int k = 1; k <= 8; ++k) {
        Players.InsertHighScore({"P" + std::to_string(k), 1000 * k, 0, 0, 1});
    }
    // Eight more entries make eleven; the lowest, Ann=50, is dropped and Bo=100 becomes the last
    // of ten.
    EXPECT_EQ(Players.HighScores().size(), 10u);
    EXPECT_EQ(Players.HighScores().back().Name, "Bo");
    Player().ReplayMode = true;
    Players.InsertHighScore({"Late", 99999, 0, 0, 1});
    EXPECT_EQ(Players.HighScores().front().Name, "P8");
}

TEST_F(PlayerTest, RanksFollowThePlaceInTheTable) {
    // Nine equal entries, each with final level 3.
    std::vector<THighScoresItem> scores(9, THighScoresItem{"x", 1, 0, 0, 3});
    std::vector<int> ranks;
    for (int position = 0; position < 8; ++position) {
        ranks.push_back(TGamePlayers::RankOfPosition(scores, position));
    }
    // The rank falls by one with each place down the table and never goes below 1.
    EXPECT_EQ(ranks, (std::vector<int>{7, 6, 5, 4, 3, 2, 1, 1}));
    scores[5].FinalLevel = 8;
    // A higher final level lifts the rank of that place: position 5 goes from 2 to 7.
    EXPECT_EQ(TGamePlayers::RankOfPosition(scores, 5), 7);
    EXPECT_EQ(TGamePlayers::RankOfPosition(scores, -1), 1);

    // An empty table gives the lowest rank.
    EXPECT_EQ(Player().RankName(), "R1");
    Players.InsertDefaultHighScores();
    Player().Name = "bO";
    // "bO" and a name not in the table get the same rank here; a third entry in the table brings
    // it down to R5.
    EXPECT_EQ(Player().RankName(), "R6");
    Player().Name = "Nobody";
    EXPECT_EQ(Player().RankName(), "R6");
    Players.InsertHighScore({"Cy", 10, 0, 0, 1});
    EXPECT_EQ(Player().RankName(), "R5");
}

TEST_F(PlayerTest, BrickIncrementsByBrickOfTheSublevelAndCatchUpMode) {
    struct TCase {
        int BricksBefore;
        bool CatchUp;
        double Increment;
    };
    for (const TCase& c :
         std::vector<TCase>{{0, false, 0.1}, {1, false, 0.1}, {2, false, 0.3}, {2, true, 0.7}}) {
        Data().BricksInSublevel = c.BricksBefore;
        Data().CatchUpMode = c.CatchUp;
        EXPECT_DOUBLE_EQ(Player().BrickIncForOtherMarble(), c.Increment) << c.BricksBefore << c.CatchUp;
    }
    Data().CatchUpMode = false;
    EXPECT_DOUBLE_EQ(Player().BrickIncForColorCell(), 0.2);
    EXPECT_DOUBLE_EQ(Player().BrickIncForMarvaneMarble(), 0.4);
    // Catch-up mode on a level without its variants is a configuration error.
    Data().CatchUpMode = true;
    test::ExpectErrorContaining([&] { Player().BrickIncForColorCell(); }, "SC_BrickIncForColorCell1");

    EXPECT_DOUBLE_EQ(Player().BonusBarIncForBrick(), 0.05);
    // A selected bonus with an attribute of its own replaces the base 0.05 per brick; one without
    // it leaves the base.
    Data().SelectedExtraBonus = bkAddScores; // id 7: no attribute of its own
    EXPECT_DOUBLE_EQ(Player().BonusBarIncForBrick(), 0.05);
    Data().SelectedExtraBonus = bkX2BuildingMaterials; // id 5
    EXPECT_DOUBLE_EQ(Player().BonusBarIncForBrick(), 0.5);
}

TEST_F(PlayerTest, ExtraBonusesAreWonSelectedAndGivenBackWithTheLevel) {
    // Not pending, so it is owned at once and becomes the selected bonus; clearing the per-level
    // list makes it count as won on an earlier level.
    Player().AddExtraBonus(bkWildChameleon, false);
    Data().ExtraBonusesPerLevel.clear(); // won on an earlier level
    Player().AddExtraBonus(bkDiagonal, true);
    Player().AddExtraBonus(bkSingleCellBomb, true);
    EXPECT_EQ(Player().LastPendingBonus(), bkSingleCellBomb);
    Player().PromotePendingBonuses();
    EXPECT_FALSE(Player().HasPendingBonuses());
    // Promotion appends the two pending bonuses to the owned one, and the host hears of a
    // selection only once, for the first bonus owned.
    EXPECT_EQ(Data().ExtraBonuses, (std::vector<int32_t>{9, 4, 7}));
    EXPECT_EQ(Data().PendingAddedInLevel, 2);
    EXPECT_EQ(Host.Selected, (std::vector<int32_t>{9}));
    Player().SelectExtraBonus(bkSingleCellBomb);
    Player().AddExtraBonus(bkBomb, true);

    // Everything won on this level goes back: the owned list returns to the chameleon, which is
    // selected again, and the pending list is cleared.
    Player().GiveBackLevelBonuses();
    EXPECT_EQ(Data().ExtraBonuses, (std::vector<int32_t>{9}));
    EXPECT_EQ(Data().SelectedExtraBonus, bkWildChameleon);
    EXPECT_TRUE(Data().ExtraBonusesPending.empty());
    EXPECT_EQ(Data().ExtraBonusesPossible, (std::vector<int32_t>{4, 7, 5, 6, 8, 11, 12, 13, 14, 15}));
    // Bonus 10 stays out of the possible list: it was pending, not owned.
    test::ExpectError([&] { Player().GiveAllBonuses(); },
                      "TPlayer.GiveAllBonuses: only the hidden level gives every bonus");
}

TEST_F(PlayerTest, AWonSublevelIsKeptWhenThePlayerLeavesBeforeTheBoardChanges) {
    for (int k = 0; k < 5; ++k) {
        // Five bricks and one piece; leaving without a banked win throws them away, and the host's
        // state queues are emptied.
        Player().BrickCollected();
    }
    Player().PieceFound();
    Player().AbandonSublevel();
    EXPECT_EQ(Data().BricksInStock, 0);
    EXPECT_EQ(Data().PiecesFound, 0);
    EXPECT_EQ(Host.QueuesEmptied, 1);

    for (int k = 0; k < 5; ++k) {
        Player().BrickCollected();
    }
    Player().PieceFound();
    // The win is banked: the next sublevel is saved as 2 while SubLevel stays at 1 until the
    // player leaves.
    Player().BankSublevelWin(1, 2);
    EXPECT_EQ(Data().SavedSubLevel(), 2);
    EXPECT_EQ(Data().SubLevel, 1);
    Player().AbandonSublevel();
    // With a banked win, leaving keeps the stock and the piece, moves on to sublevel 2 and clears
    // the banked flag.
    EXPECT_EQ(Data().BricksInStock, 5);
    EXPECT_EQ(Data().PiecesFound, 1);
    EXPECT_EQ(Data().SubLevel, 2);
    EXPECT_FALSE(Data().WinBanked);
    // Completing after the fact changes nothing more.
    Player().CompleteBankedSublevel();
    EXPECT_EQ(Data().SubLevel, 2);
}

TEST_F(PlayerTest, GameOverRestartsTheLevelAndGivesBackItsGains) {
    Data().Score = 1234;
    Data().Lives = 0;
    Data().LevelTime = 50;
    Data().LevelTimes[0][0] = 50;
    Data().LevelTimes[1][0] = 70;
    Data().SecretMapsCompleted = 3;
    Data().SecretLevelWon = 1;
    Data().PuzzleClosed = true;
    Player().AddExtraBonus(bkBomb, false);
    // Ann has no lives left, so this counts as a game over.
    Player().RestartLevelAfterGameOver();
    EXPECT_EQ(Host.BonusStatesRemoved, 1);
    // The score goes into the table with 120 in its fourth field, which matches 50 + 70, the two
    // level times set above.
    EXPECT_EQ(Players.HighScores().front(), (THighScoresItem{"Ann", 1234, 0, 120, 1}));
    EXPECT_EQ(Data().Score, 0);
    EXPECT_EQ(Data().Lives, 3);
    EXPECT_EQ(Data().LevelTime, 0);
    // Only the time for the current pass is cleared; the 70 stored in the other pass stays.
    EXPECT_EQ(Data().LevelTimes[0][0], 0);
    EXPECT_EQ(Data().LevelTimes[1][0], 70);
    EXPECT_TRUE(Data().ExtraBonuses.empty());
    // The won secret level is given back, which takes 3 down to 2.
    EXPECT_EQ(Data().SecretMapsCompleted, 2);
    EXPECT_FALSE(Data().PuzzleClosed);
    // The grid is built again from the level's outline in the test config: two rows, with a bonus
    // at 0,1.
    EXPECT_EQ(Data().ConstructionCells.RowCount(), 2);
    EXPECT_EQ(Data().ConstructionCells.At(0, 1).Kind, ckBonus);
}

TEST_F(PlayerTest, PassesEndAfterTheThird) {
    Data().Level = 2;
    Data().Lives = 1;
    Data().ConstructionCells = TConstrucionCells(2, 3);
    // Each new pass starts at level 1 with 3 lives and an empty grid, and MaxLevelReached keeps
    // the 2 reached so far.
    Player().StartNextPass();
    EXPECT_EQ(Data().Pass, 1);
    EXPECT_EQ(Data().Level, 1);
    EXPECT_EQ(Data().Lives, 3);
    EXPECT_EQ(Data().MaxLevelReached, 2);
    EXPECT_EQ(Data().ConstructionCells.RowCount(), 0);
    EXPECT_FALSE(Player().AllPassesFinished);
    Player().StartNextPass();
    Player().StartNextPass();
    // The third call leaves the pass at 2 and sets AllPassesFinished instead of moving on.
    EXPECT_EQ(Data().Pass, 2);
    EXPECT_TRUE(Player().AllPassesFinished);
    EXPECT_EQ(Data().MaxLevelReached, 2);
}

// The congratulations after each pass speak of the pass just finished, the last one included,
// although the current pass stays on the last.
TEST_F(PlayerTest, FinishedPassIsThePassJustEndedTheLastIncluded) {
    const double passSeconds[PassCount] = {20.0, 60.0, 100.0};
    for (int pass = 0; pass < PassCount; ++pass) {
        Player().AddLevelTime(1, pass, passSeconds[pass]);
    }
    struct TCase {
        int FinishedPass;
        int Years; // at half a year per second
    };
    // At half a year per second: 20 s gives 10 years, 60 s gives 30 and 100 s gives 50.
    const TCase cases[] = {{0, 10}, {1, 30}, {2, 50}};
    for (const TCase& c : cases) {
        Player().StartNextPass();
        SCOPED_TRACE(c.FinishedPass);
        EXPECT_EQ(Player().FinishedPass(), c.FinishedPass);
        EXPECT_EQ(Player().Years(Player().FinishedPass()), c.Years);
    }
}

TEST_F(PlayerTest, BoxQuotasComeByLevelAndPass) {
    struct TCase {
        int Level;
        int Pass;
        int Quota;
    };
    // Quotas come from the test config; level 1 of pass 2 has none.
    for (const TCase& c : std::vector<TCase>{{1, 0, 4}, {2, 0, 6}, {2, 1, 9}, {1, 2, 0}}) {
        Data().Level = c.Level;
        Data().Pass = c.Pass;
        EXPECT_EQ(Player().BoxQuota(), c.Quota) << c.Level << "/" << c.Pass;
    }
    Data().Level = 1;
    Data().Pass = 0;
    for (int k = 1; k <= 4; ++k) {
        EXPECT_FALSE(Data().BoxCountReached) << k;
        // The flag turns on only with the fourth count, which reaches the quota of 4 for level 1
        // of pass 0.
        Player().BoxCounted();
    }
    EXPECT_TRUE(Data().BoxCountReached);
}

TEST_F(PlayerTest, SecretLevelsAreTakenUntilAllWerePlayed) {
    Players.SequentialSecretLevels = true;
    std::vector<int> moves;
    for (int k = 0; k < 4; ++k) {
        moves.push_back(Player().ChooseSecretLevelField()->GetInt("PuzzleMoves"));
        EXPECT_EQ(Player().ChooseSecretLevelField()->GetInt("PuzzleMoves"), moves.back())
            << "kept until used";
        Player().MarkSecretLevelUsed();
    }
    // The three secret levels are taken in order, each kept until it is marked used, and the turn
    // starts again at the first once all three are used.
    EXPECT_EQ(moves, (std::vector<int>{5, 6, 7, 5}));

    Players.SequentialSecretLevels = false;
    Data().SecretLevelsUsed = {true, false, true};
    Data().SecretLevelIndex = 0;
    // Out of order, the only unused one, index 1, is chosen.
    EXPECT_EQ(Player().ChooseSecretLevelField()->GetInt("PuzzleMoves"), 6);

    // The level's own secret level until it is won.
    Data().SecretLevelWon = 0;
    Player().ResetLevelProgress(true);
    EXPECT_EQ(Data().PuzzleMovesLeft, 12);
}

TEST_F(PlayerTest, PlayTimeAndTheScoreMultiplierRunOnTheGameClock) {
    Player().StartScoreMultiplier(1.0);
    // Together these keep the multiplier on after 1.0 s of the clock and end it once 1.5 s have
    // passed.
    Player().StartScoreMultiplier(0.5);
    Player().UpdatePlayTime(1.0);
    EXPECT_TRUE(Data().ScoreMultiplierOn);
    Host.TimeStopped = true;
    Player().UpdatePlayTime(5.0);
    EXPECT_DOUBLE_EQ(Data().LevelTime, 1.0);
    Host.TimeStopped = false;
    Player().UpdatePlayTime(0.5);
    EXPECT_FALSE(Data().ScoreMultiplierOn);
    EXPECT_EQ(Host.MultiplierEnded, 1);
    Player().StoreLevelTime();
    Player().AddLevelTime(2, 0, 10.0);
    // The stored 1.5 s of level 1 plus the 10 s added for level 2 give 11.5 s, which comes to 6
    // years at half a year per second; pass -1 gives 0.
    EXPECT_DOUBLE_EQ(Player().PassTime(0), 11.5);
    EXPECT_EQ(Player().Years(0), 6);
    EXPECT_EQ(Player().Years(-1), 0);
    EXPECT_DOUBLE_EQ(Player().Statistics.For(1, 1).Time, 1.5);
}

TEST_F(PlayerTest, StatisticsTextListsSublevelsThenLevelScores) {
    TStatistics statistics;
    // Each record holds level, sublevel, time, lives, colour cells, a further count and score, in
    // that order.
    statistics.Records = {{1, 1, 12.9, 1, 2, 3, 100}, {1, 2, 5, -1, 0, 4, 250}, {2, 1, 1, 0, 0, 0, 300}};
    const std::string text = statistics.Text();
    // Times are printed as whole seconds, 12.9 as 12, and each line ends in "\n\r".
    EXPECT_EQ(text.substr(0, 60), "SUBLEVEL 1.1\n\r  time      12\n\r  lives     1\n\r  col cells 2\n\r");
    // Level 1 shows 250, the score in its 1.2 record.
    EXPECT_NE(text.find("LEVEL 1 SCORES 250\n\rLEVEL 2 SCORES 300\n\r"), std::string::npos);
}

TEST_F(PlayerTest, PlayersAreFoundChangedAndCheckedBySlot) {
    // Slots run from 1 to 9, so both 0 and 10 are refused.
    test::ExpectError([&] { Players.GetPlayer(10); }, "TGameData.GetPlayer: no player slot 10");
    test::ExpectError([&] { Players.GetPlayer(0); }, "TGameData.GetPlayer: no player slot 0");
    Players.SetPlayerSlot(2, Players.NewPlayer("Qendrivols"));
    EXPECT_EQ(Players.NamedPlayerCount(), 2);
    // The lookup ignores case.
    EXPECT_EQ(Players.FindPlayerByName("QENDRIVOLS"), &Players.GetPlayer(2));
    EXPECT_TRUE(Players.GetPlayer(2).Main.TipsEnabled);
    EXPECT_FALSE(Players.GetPlayer(2).Replay.TipsEnabled);
    Player().BrickCollected();
    // Changing player clears the brick stock of the player being left and tells the host; choosing
    // the same player again changes nothing and tells it nothing.
    Players.SetCurrentPlayer(2);
    EXPECT_EQ(Players.GetPlayer(1).Main.BricksInStock, 0);
    EXPECT_EQ(Host.PlayerChanges, 1);
    Players.SetCurrentPlayer(2);
    EXPECT_EQ(Host.PlayerChanges, 1);
    EXPECT_FALSE(Players.IsDeveloperUser());
    // The second argument turns on the developer check, and it matches this name whatever its
    // case.
    TGamePlayers developer(test::MakePlayerConfig(), true);
    developer.CurrentPlayer().Name = "QendRivols";
    EXPECT_TRUE(developer.IsDeveloperUser());
}

TEST(SafeFileNameTest, PlayerNamesBecomeUsableFileNames) {
    struct TCase {
        std::string Name;
        std::string File;
    };
    // Empty names, dot-only names and reserved device names fall back to "Player" followed by the
    // slot number, 3 here; forbidden characters and line breaks become "_", and leading and
    // trailing blanks and dots are stripped. In the last case the two-byte é does not fit after 63
    // bytes and is dropped whole rather than split.
    const std::vector<TCase> cases = {
        {"Ann", "Ann"},
        {"a/b\\c:d*e?f\"g<h>i|j", "a_b_c_d_e_f_g_h_i_j"},
        {"..", "Player3"},
        {"", "Player3"},
        {" .hidden. ", "hidden"},
        {"CON", "Player3"},
        {"lpt1", "Player3"},
        {"line\nbreak", "line_break"},
        {"Andr\xC3\xA9", "Andr\xC3\xA9"},
        {std::string(63, 'x') + "\xC3\xA9", std::string(63, 'x')},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(SafeFileName(c.Name, 3), c.File) << c.Name;
    }
}

TEST(SafeFormatTest, OnlyNumbersAndPercentSignsAreSubstituted) {
    struct TCase {
        std::string Format;
        std::string Text;
    };
    // Only %d and %% are replaced, with the numbers 3 and 7 in turn; a third %d, a trailing % and
    // every other directive are left as they stand.
    const std::vector<TCase> cases = {
        {"%d of %d", "3 of 7"}, {"100%% at %d", "100% at 3"},   {"%s %d %x", "%s 3 %x"},
        {"%d %d %d", "3 7 %d"}, {"ends with %", "ends with %"}, {"%n%p%*d", "%n%p%*d"},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(SafeFormat(c.Format, {3, 7}), c.Text) << c.Format;
    }
}

} // namespace
} // namespace qm
