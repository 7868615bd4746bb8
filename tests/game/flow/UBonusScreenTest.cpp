#include "UBonusScreen.h"

#include "TestHelpers.h"
#include "UBonusKinds.h"
#include "UGNullWindow.h"
#include "UGRandom.h"
#include "UGameData.h"
#include "UGameManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace qm {
namespace bonusscreen {

void PrintTo(const TArrival& a, std::ostream* out) {
    *out << "kind " << a.Kind << " in slot " << a.Slot;
}

} // namespace bonusscreen

namespace {

namespace fs = std::filesystem;

// The shipped game configuration over the small engine fixture, with one player whose save is
// read back as a new start of the game would read it.
class BonusScreenRules : public ::testing::Test {
protected:
    void SetUp() override {
        SetRandomSeed(7);
        data = test::CopyFixtureWithShippedGame("minimal", dir);
        info.ProgramFolder = data;
        info.UserFolder = dir.Path() / "user";
        info.Ticks = &ticks;
        info.Window = &window;
        info.Backend = &renderer;
        game = std::make_unique<TGameData>(info, "GameConfig.xml", false);
        game->Players->SetPlayerSlot(1, game->Players->NewPlayer("Ada"));
        globals = std::make_unique<TGameGlobals>(*game);
    }
    void TearDown() override {
        globals.reset();
        game.reset();
    }
    TPlayer& Player() const { return globals->Manager().Player(); }
    TPlayerData& Progress() const { return Player().ActiveData(); }
    // Wins bonuses as a bonus cell of the monument does: pending until the bonus screen.
    void Win(const std::vector<int32_t>& kinds) {
        for (int32_t kind : kinds) {
            Player().AddExtraBonus(kind, true);
        }
    }
    const TPlayerData& Saved() {
        reread = std::make_unique<TGamePlayers>(game->GameConfig);
        game->SaveFile().Load(*reread);
        return reread->CurrentPlayer().ActiveData();
    }

    test::TempDir dir;
    fs::path data;
    TGManualTickSource ticks{100};
    TGNullWindow window;
    TGNullRenderBackend renderer;
    TGAppStartInfo info;
    std::unique_ptr<TGameData> game;
    std::unique_ptr<TGameGlobals> globals;
    std::unique_ptr<TGamePlayers> reread;
};

// Won bonuses arrive in the cells after the ones owned, in the order they were won; the first
// bonus owned is chosen for play, and a chosen one stays chosen.
TEST_F(BonusScreenRules, ArrivalsTakeTheNextCellsInTheOrderTheyWereWon) {
    struct TCase {
        std::string Name;
        std::vector<int32_t> Owned;
        int32_t Chosen;
        std::vector<int32_t> Won;
        std::vector<bonusscreen::TArrival> Arrivals;
        int32_t ChosenAfter;
    };
    const std::vector<TCase> cases = {
        {"the first bonus", {}, bkNone, {bkTimeLineFreeze}, {{bkTimeLineFreeze, 0}}, bkTimeLineFreeze},
        {"two more after three",
         {bkDiagonal, bkBomb, bkPhantomBonuses},
         bkBomb,
         {bkSingleCellBomb, bkAddScores},
         {{bkSingleCellBomb, 3}, {bkAddScores, 4}},
         bkBomb},
        {"nothing won", {bkDiagonal}, bkDiagonal, {}, {}, bkDiagonal},
    };
    for (const TCase& c : cases) {
        TPlayerData& progress = Progress();
        progress.ExtraBonuses = c.Owned;
        progress.SelectedExtraBonus = c.Chosen;
        progress.ExtraBonusesPending.clear();
        Win(c.Won);
        EXPECT_EQ(bonusscreen::ReceivePendingBonuses(Player()), c.Arrivals) << c.Name;
        std::vector<int32_t> owned = c.Owned;
        owned.insert(owned.end(), c.Won.begin(), c.Won.end());
        EXPECT_EQ(progress.ExtraBonuses, owned) << c.Name;
        EXPECT_TRUE(progress.ExtraBonusesPending.empty()) << c.Name;
        EXPECT_EQ(progress.SelectedExtraBonus, c.ChosenAfter) << c.Name;
    }
}

// The game closed while the light of an arriving bonus still falls: the bonus is the player's in
// the save, and it is no longer waiting to arrive (it would arrive twice).
TEST_F(BonusScreenRules, AGameClosedInMidArrivalKeepsTheBonus) {
    Win({bkBomb, bkColorBomb});
    const std::vector<bonusscreen::TArrival> arrivals = bonusscreen::ReceivePendingBonuses(Player());
    ASSERT_EQ(arrivals.size(), 2u);
    game->SaveOnExit();

    const TPlayerData& saved = Saved();
    EXPECT_EQ(saved.ExtraBonuses, (std::vector<int32_t>{bkBomb, bkColorBomb}));
    EXPECT_EQ(saved.SelectedExtraBonus, bkBomb);
    EXPECT_TRUE(saved.ExtraBonusesPending.empty());
    for (int32_t kind : {bkBomb, bkColorBomb}) {
        EXPECT_EQ(std::count(saved.ExtraBonusesPossible.begin(), saved.ExtraBonusesPossible.end(), kind), 0)
            << "kind " << kind << " can be won again";
    }
}

// The cells are laid out three to a row from the bottom up; a cell shows the bonus owned at its
// place in the list, and its tip is numbered by that bonus's kind.
TEST_F(BonusScreenRules, CellsShowTheOwnedBonusesInListOrder) {
    struct TCase {
        int Slot;
        double X, Y;
        int32_t Bonus;
    };
    Progress().ExtraBonuses = {bkDiagonal, bkBomb, bkPhantomBonuses};
    const std::vector<TCase> cases = {
        {0, 334, 359, bkDiagonal}, {2, 466, 359, bkPhantomBonuses}, {3, 334, 291, bkNone},
        {7, 400, 225, bkNone},     {11, 466, 157, bkNone},
    };
    for (const TCase& c : cases) {
        const bonusscreen::TSlotCentre centre = bonusscreen::SlotCentre(c.Slot);
        EXPECT_EQ(centre.X, c.X) << "slot " << c.Slot;
        EXPECT_EQ(centre.Y, c.Y) << "slot " << c.Slot;
        EXPECT_EQ(bonusscreen::BonusInSlot(Progress(), c.Slot), c.Bonus) << "slot " << c.Slot;
    }
    test::ExpectErrorContaining([] { bonusscreen::SlotCentre(12); }, "bonusscreen.SlotCentre");
}

} // namespace
} // namespace qm
