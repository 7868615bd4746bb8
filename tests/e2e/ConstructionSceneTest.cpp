#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace qm {
namespace {

namespace fs = std::filesystem;

// Whether two shots differ inside a rectangle by more than the sky's drift: the light of the hour
// and the clouds behind the half-clear plates change a little from frame to frame, a brick set or
// a digit changed a lot.
bool Differ(const test::Picture& a, const test::Picture& b, unsigned left, unsigned top, unsigned right,
            unsigned bottom) {
    constexpr int Drift = 48;
    int changed = 0;
    for (unsigned y = top; y < bottom; ++y) {
        for (unsigned x = left; x < right; ++x) {
            const uint32_t p = a.Rgb(x, y);
            const uint32_t q = b.Rgb(x, y);
            for (int shift : {0, 8, 16}) {
                if (std::abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((q >> shift) & 0xFF)) >
                    Drift) {
                    ++changed;
                    break;
                }
            }
        }
    }
    return changed > 10;
}

// The construction scene, dragged by hand: a brick let go over the sky or over a cell that is not
// open yet goes back to the pile and nothing changes; let go over an open cell of the bottom row
// it is set there, and the counter counts it.
TEST(ConstructionScene, ABrickDraggedIntoAnOpenCellIsSetAndElsewhereGoesBack) {
    test::TempDir dir;
    // The pile's first brick lies at (615, 370); the first level's grid starts at (361, 261) with
    // cells of 22 pixels, so (460, 514) is the open bottom cell of the middle column and
    // (460, 470) the closed one two rows above it. A small worker busy on the next cell to the left
    // reaches a few pixels into the open cell, so only the rest of it is compared.
    const std::string script = "90 move 50 50\n"
                               "110 move 640 390\n111 down left 640 390\n115 move 100 100\n"
                               "120 up left 100 100\n121 move 50 50\n"
                               "150 move 640 390\n151 down left 640 390\n155 move 460 470\n"
                               "160 up left 460 470\n161 move 50 50\n"
                               "190 move 640 390\n191 down left 640 390\n195 move 460 514\n"
                               "200 up left 460 514\n201 move 50 50\n";
    dir.Write("drag.txt", script);
    std::string shots;
    for (const char* frame : {"100", "140", "180", "260"}) {
        shots += std::string(" --screenshot ") + frame + ":" +
                 test::ShellQuote((dir.Path() / (std::string("f") + frame + ".png")).string());
    }
    test::CommandResult run = test::RunCommand(
        test::ShellQuote(QM_GAME_BINARY) + " --headless --fixed-step --scene construction --frames 260" +
        " --user-dir " + test::ShellQuote((dir.Path() / "user").string()) + " --cache-dir " +
        test::ShellQuote((dir.Path() / "cache").string()) + " --input " +
        test::ShellQuote((dir.Path() / "drag.txt").string()) + shots);
    ASSERT_EQ(run.Status, 0) << run.Err;
    const test::Picture start = test::ReadPng(dir.Path() / "f100.png");
    const test::Picture overSky = test::ReadPng(dir.Path() / "f140.png");
    const test::Picture overClosed = test::ReadPng(dir.Path() / "f180.png");
    const test::Picture overOpen = test::ReadPng(dir.Path() / "f260.png");
    ASSERT_EQ(start.Width, 800u);
    struct TArea {
        const char* Name;
        unsigned Left, Top, Right, Bottom;
    };
    const TArea counter{"the counter", 630, 470, 750, 510};
    const TArea bottomCell{"the open cell", 454, 503, 471, 525};
    const TArea closedCell{"the closed cell", 449, 459, 471, 481};
    for (const TArea& area : {counter, bottomCell, closedCell}) {
        SCOPED_TRACE(area.Name);
        EXPECT_FALSE(Differ(start, overSky, area.Left, area.Top, area.Right, area.Bottom));
        EXPECT_FALSE(Differ(start, overClosed, area.Left, area.Top, area.Right, area.Bottom));
    }
    EXPECT_TRUE(Differ(start, overOpen, counter.Left, counter.Top, counter.Right, counter.Bottom));
    EXPECT_TRUE(
        Differ(start, overOpen, bottomCell.Left, bottomCell.Top, bottomCell.Right, bottomCell.Bottom));
}

} // namespace
} // namespace qm

namespace qm {
namespace {

// With more bricks than the monument needs, Continue (here the space key) does not leave: the
// screen asks for the bricks to be placed first.
TEST(ConstructionScene, ContinueWithBricksEnoughToFinishAsksToPlaceThemFirst) {
    test::TempDir dir;
    dir.Write("keys.txt", "90 move 50 50\n150 key Space\n");
    const fs::path before = dir.Path() / "before.png";
    const fs::path after = dir.Path() / "after.png";
    test::CommandResult run = test::RunCommand(
        test::ShellQuote(QM_GAME_BINARY) + " --headless --fixed-step --scene construction --frames 220" +
        " --user-dir " + test::ShellQuote((dir.Path() / "user").string()) + " --cache-dir " +
        test::ShellQuote((dir.Path() / "cache").string()) + " --input " +
        test::ShellQuote((dir.Path() / "keys.txt").string()) + " --screenshot 140:" +
        test::ShellQuote(before.string()) + " --screenshot 220:" + test::ShellQuote(after.string()));
    ASSERT_EQ(run.Status, 0) << run.Err;
    const test::Picture shotBefore = test::ReadPng(before);
    const test::Picture shotAfter = test::ReadPng(after);
    ASSERT_EQ(shotBefore.Width, 800u);
    // The information dialog stands in the middle of the screen; the panel stays below it.
    EXPECT_TRUE(Differ(shotBefore, shotAfter, 240, 200, 560, 380)) << "the dialog";
    EXPECT_FALSE(Differ(shotBefore, shotAfter, 110, 540, 460, 590)) << "the panel and its buttons";
}

} // namespace
} // namespace qm
