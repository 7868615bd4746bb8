#include "UConstructionRules.h"

#include "UGamePlayers.h"
#include "UPlayHost.h"
#include "game/player/PlayerTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace {

using construction::DropBrick;
using construction::InsertBlock;
using construction::PutAllBlocks;

// The game around the rules: what they ask for and what the screen would show, written down.
class TRecordingRulesHost : public IConstructionRulesHost {
public:
    explicit TRecordingRulesHost(TPlayer& player) : FPlayer(&player) {}

    TPlayer& Player() override { return *FPlayer; }
    bool CanCompleteConstruction() const override { return CanComplete; }
    void PlaySound(const std::string& name) override { Sounds.push_back(name); }
    void AddScore(int points) override { Score += points; }
    void FreezeTimeBar() override { ++Freezes; }
    void FillShuffleBar() override { ++ShuffleFills; }
    void ShowSpecialAt(int kind, int row, int column) override { Specials.push_back({kind, row, column}); }
    void ShowSmallBonusWon(int bonus, int, int) override { WonBonuses.push_back(bonus); }
    void ShowBrickSet(int row, int column) override { Set.push_back({row, column}); }

    // Forgets what was recorded.
    void Reset() { *this = TRecordingRulesHost(*FPlayer); }

    bool CanComplete = false;
    std::vector<std::string> Sounds;
    int Score = 0;
    int Freezes = 0;
    int ShuffleFills = 0;
    std::vector<std::vector<int>> Specials;
    std::vector<int> WonBonuses;
    std::vector<TCellIndex> Set;

private:
    TPlayer* FPlayer;
};

class ConstructionRulesTest : public ::testing::Test {
protected:
    ConstructionRulesTest() : Players(test::MakePlayerConfig()), Host(Players.CurrentPlayer()) {}

    TPlayerData& Data() { return Players.CurrentPlayer().ActiveData(); }
    TConstructionCell& Cell(int row, int column) { return Data().ConstructionCells.At(row, column); }

    // A grid from rows of symbols: # none, . empty, B built, 1 and 2 bonus cells, a..l small
    // bonuses; the bottom row is open.
    void Grid(const std::vector<std::string>& rows, int stock) {
        const int rowCount = static_cast<int>(rows.size());
        const int columnCount = static_cast<int>(rows[0].size());
        Data().ConstructionCells = TConstrucionCells(rowCount, columnCount);
        for (int i = 0; i < rowCount; ++i) {
            for (int j = 0; j < columnCount; ++j) {
                TConstructionCell& cell = Cell(i, j);
                const char c = rows[static_cast<size_t>(i)][static_cast<size_t>(j)];
                cell.Kind = c == '#'               ? ckNone
                            : c == 'B'             ? ckBuilt
                            : c == '1' || c == '2' ? ckBonus
                            : c >= 'a' && c <= 'l' ? ckSmallBonus
                                                   : ckEmpty;
                cell.Count = c == '1' || c == '2' ? c - '0' : 0;
                cell.SmallBonus = c >= 'a' && c <= 'l' ? static_cast<uint8_t>(c - 'a' + 1) : 0;
                cell.Open = i == rowCount - 1 && cell.Kind != ckNone;
            }
        }
        Data().BricksInStock = stock;
    }

    // The brick leaves the pile as the drag begins.
    void Drop(std::optional<TCellIndex> cell) {
        Players.CurrentPlayer().BrickPlaced();
        DropBrick(Host, cell);
    }

    TGamePlayers Players;
    TRecordingRulesHost Host;
};

// A brick let go outside the grid, over a gap or over a cell not yet open goes back to the pile;
// over an open cell it builds the cell and opens the one above.
TEST_F(ConstructionRulesTest, ADroppedBrickBuildsOnlyAnOpenCell) {
    struct TCase {
        const char* Name;
        std::optional<TCellIndex> Cell;
        int Stock;
        bool Built;
    };
    const TCase cases[] = {
        {"outside the grid", std::nullopt, 3, false},
        {"on a gap", TCellIndex{1, 0}, 3, false},
        {"on a closed cell", TCellIndex{0, 1}, 3, false},
        {"on an open cell", TCellIndex{1, 1}, 2, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Grid({"...", "#.."}, 3);
        Drop(c.Cell);
        EXPECT_EQ(Data().BricksInStock, c.Stock);
        EXPECT_EQ(Cell(1, 1).Kind == ckBuilt, c.Built);
        EXPECT_EQ(Cell(0, 1).Open, c.Built) << "the cell above opens with the one below";
        EXPECT_EQ(Host.Set.size(), c.Built ? 1u : 0u);
        Host.Set.clear();
    }
}

// Building the last cell under a bonus cell opens it; building the bonus cell gives its extra
// bonus as pending, shows it, and every other bonus cell becomes a plain cell.
TEST_F(ConstructionRulesTest, ABonusCellGivesItsBonusAndTheOthersBecomePlain) {
    Grid({"2.1", "...", "..."}, 5);
    Data().ExtraBonusesPossible = {bkTimeLineFreeze, bkX2BuildingMaterials, bkPhantomBonuses};
    Data().ExtraBonusesPending.clear();
    Drop(TCellIndex{2, 0});
    Drop(TCellIndex{1, 0});
    ASSERT_TRUE(Cell(0, 0).Open);
    Drop(TCellIndex{0, 0});

    EXPECT_EQ(Cell(0, 0).Kind, ckBuilt);
    EXPECT_EQ(Data().ExtraBonusesPending, std::vector<int32_t>{bkPhantomBonuses})
        << "count 2 names the third";
    EXPECT_EQ(Cell(0, 2).Kind, ckEmpty) << "the other bonus cell";
    ASSERT_EQ(Host.Specials.size(), 1u);
    EXPECT_EQ(Host.Specials[0], (std::vector<int>{bkPhantomBonuses, 0, 0}));
    EXPECT_EQ(std::count(Host.Sounds.begin(), Host.Sounds.end(), construction::BonusSound), 1);
    EXPECT_EQ(Data().BricksInStock, 2);
}

// What a small-bonus cell gives: with enough bricks to finish, only points and a life are still
// given; otherwise each bonus works at once or stays with the player.
TEST_F(ConstructionRulesTest, ASmallBonusCellGivesItsBonusUnlessTheStockFinishesTheMonument) {
    struct TCase {
        int32_t Bonus;
        bool CanComplete;
        bool Won;
        bool Owned;
        int Score;
        int Lives;
        int Stock;
        int Freezes;
    };
    const TCase cases[] = {
        {sbWorkerSpeedUp, true, false, false, 0, 3, 3, 0},
        {sbAddScores10000, true, true, false, 10000, 3, 3, 0},
        {sbAddLife, true, true, false, 0, 4, 3, 0},
        {sbFrozenTimer, true, false, false, 0, 3, 3, 0},
        {sbWorkerSpeedUp, false, true, true, 0, 3, 3, 0},
        {sbDoubleBricksFromCell, false, true, true, 0, 3, 3, 0},
        {sbFrozenTimer, false, true, false, 0, 3, 3, 1},
        {sbAddNewBrick, false, true, false, 0, 3, 4, 0},
        {sbAddScores50000, false, true, false, 50000, 3, 3, 0},
        {sbFullShuffle, false, true, false, 0, 3, 3, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(SmallBonusToStr(c.Bonus) + (c.CanComplete ? " with enough bricks" : ""));
        Grid({"..", ".."}, 4);
        Cell(1, 0).Kind = ckSmallBonus;
        Cell(1, 0).SmallBonus = static_cast<uint8_t>(c.Bonus);
        Data().SmallBonuses.clear();
        Data().Lives = 3;
        Host.Reset();
        Host.CanComplete = c.CanComplete;
        Drop(TCellIndex{1, 0});

        EXPECT_EQ(Cell(1, 0).Kind, ckBuilt);
        EXPECT_EQ(Host.WonBonuses.size(), c.Won ? 1u : 0u);
        EXPECT_EQ(Players.CurrentPlayer().HasSmallBonus(c.Bonus), c.Owned);
        EXPECT_EQ(Host.Score, c.Score);
        EXPECT_EQ(Data().Lives, c.Lives);
        EXPECT_EQ(Data().BricksInStock, c.Stock);
        EXPECT_EQ(Host.Freezes, c.Freezes);
        EXPECT_EQ(Host.ShuffleFills, c.Bonus == sbFullShuffle ? 1 : 0);
    }
}

// All the bricks go in column by column from the left, each column from the bottom up, each cell
// opening the next; the pass stops when the stock is empty.
TEST_F(ConstructionRulesTest, PutAllFillsTheColumnsFromTheLeftAndFromTheBottomUp) {
    Grid({"...", "...", "..."}, 5);
    PutAllBlocks(Host);
    const std::vector<TCellIndex> expected = {{2, 0}, {1, 0}, {0, 0}, {2, 1}, {1, 1}};
    EXPECT_EQ(Host.Set, expected);
    EXPECT_EQ(Data().BricksInStock, 0);
    EXPECT_EQ(Cell(0, 1).Kind, ckEmpty);
    EXPECT_TRUE(Cell(0, 1).Open);
    EXPECT_EQ(Cell(2, 2).Kind, ckEmpty);
}

// A brick a bonus gives back during the pass returns to the stock after it.
TEST_F(ConstructionRulesTest, PutAllGivesBackTheBrickOfASpareBrickBonusAfterThePass) {
    Grid({".", "."}, 1);
    Cell(1, 0).Kind = ckSmallBonus;
    Cell(1, 0).SmallBonus = sbAddNewBrick;
    PutAllBlocks(Host);
    EXPECT_EQ(Host.Set, (std::vector<TCellIndex>{{1, 0}}));
    EXPECT_EQ(Data().BricksInStock, 1) << "the spare brick waits for the next drag";
}

// The bricks left at the end pay their points, but at most eighteen of them fly off the pile.
TEST_F(ConstructionRulesTest, BricksLeftPayForEachButOnlyTheDrawnOnesFly) {
    struct TCase {
        int Stock;
        size_t Flying;
    };
    for (const TCase c : {TCase{25, 18}, TCase{4, 4}, TCase{0, 0}}) {
        Data().BricksInStock = c.Stock;
        Host.Score = 0;
        const std::vector<TGPointD> flying = construction::ScoresForRemainedBrick(Host, 300);
        EXPECT_EQ(Host.Score, c.Stock * 300);
        EXPECT_EQ(Data().BricksInStock, 0);
        ASSERT_EQ(flying.size(), c.Flying);
        for (size_t i = 0; i < flying.size(); ++i) {
            const TGPointD corner = construction::PileBrickCorner(static_cast<int>(i));
            EXPECT_EQ(flying[i].X, corner.X);
            EXPECT_EQ(flying[i].Y, corner.Y);
        }
    }
}

// The pile: three bricks a row from (615, 370) upwards; a press picks the drawn brick under it.
TEST_F(ConstructionRulesTest, APressPicksTheDrawnBrickOfThePileUnderIt) {
    struct TCase {
        double X;
        double Y;
        int Stock;
        std::optional<int> Brick;
    };
    const TCase cases[] = {
        {616, 371, 5, 0},
        {615 + 48, 370 + 41, 5, 0},
        {615 + 49, 371, 5, 1},
        {616, 371 - 49, 5, 3},
        {616, 371 - 49, 3, std::nullopt},
        {616 + 98, 371 - 5 * 49, 40, 17},
        {616, 371 - 6 * 49, 40, std::nullopt},
        {600, 371, 5, std::nullopt},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(construction::PileBrickAt(c.X, c.Y, c.Stock), c.Brick)
            << c.X << ", " << c.Y << " of " << c.Stock;
    }
}

} // namespace
} // namespace qm
