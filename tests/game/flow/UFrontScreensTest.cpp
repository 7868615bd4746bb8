#include "UFrontScreens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace {

// The wells fill over the loading time, half a second ahead, rounding halves to the even count.
TEST(TLoadingProgress, TheIndicatorsFillOverTheLoadingTime) {
    struct TCase {
        double Elapsed;
        int Filled;
    };
    const std::vector<TCase> cases = {
        {0.0, 1},  // 0.5 / 3 x 7 = 1.17
        {0.9, 3},  // 3.27
        {1.0, 4},  // 3.5 goes to the even 4
        {2.2, 6},  // 6.3
        {2.3, 7},  // 6.53
        {10.0, 7}, // never more than seven
    };
    for (const TCase& c : cases) {
        TLoadingProgress progress(3.0);
        progress.Step(c.Elapsed, false);
        EXPECT_EQ(progress.FilledIndicators(), c.Filled) << "at " << c.Elapsed << " s";
    }
}

// Each well's ink spreads over a short time from when the well counts as filled; the next well
// starts later, and a screen without a loading time shows every well full.
TEST(TLoadingProgress, EachWellFillsOverItsOwnShortTime) {
    struct TCase {
        double Elapsed;
        int Well;
        double Level;
    };
    // 3 s over 7 wells, half a second ahead: well i starts at (i + 0.5) x 3 / 7 - 0.5 s, so
    // well 0 at -0.286 s, well 1 at 0.143 s, well 2 at 0.571 s and well 3 at 1 s.
    const std::vector<TCase> cases = {
        {0.0, 0, 0.714}, {0.2, 0, 1.0},   {0.0, 1, 0.0}, {0.343, 1, 0.5}, {0.55, 1, 1.0},
        {0.571, 2, 0.0}, {0.771, 2, 0.5}, {1.0, 3, 0.0}, {10.0, 6, 1.0},
    };
    for (const TCase& c : cases) {
        TLoadingProgress progress(3.0);
        progress.Step(c.Elapsed, false);
        EXPECT_NEAR(progress.WellLevel(c.Well), c.Level, 0.01)
            << "well " << c.Well << " at " << c.Elapsed << " s";
    }
    TLoadingProgress instant(0.0);
    EXPECT_EQ(instant.WellLevel(6), 1.0);
}

// A click or key is taken only once the loading time has passed and the sounds are loaded; then
// the screen fades for half a second before the game goes on.
TEST(TLoadingProgress, ContinueWaitsForTheTimeAndTheSoundsThenFades) {
    struct TCase {
        std::string Name;
        double Elapsed;
        bool Loaded;
        bool Leaves;
    };
    const std::vector<TCase> cases = {
        {"too early, loaded", 2.0, true, false},
        {"time passed, still loading", 5.0, false, false},
        {"time passed and loaded", 4.0, true, true},
    };
    for (const TCase& c : cases) {
        TLoadingProgress progress(4.0);
        progress.Step(c.Elapsed, c.Loaded);
        EXPECT_EQ(progress.Ready(), c.Leaves) << c.Name;
        progress.Continue();
        EXPECT_EQ(progress.Leaving(), c.Leaves) << c.Name;
        progress.Step(1.0, c.Loaded);
        EXPECT_EQ(progress.FadeDone(), c.Leaves) << c.Name;
    }

    TLoadingProgress progress(1.0);
    progress.Step(1.0, true);
    EXPECT_EQ(progress.FadeAlpha(), 0);
    progress.Continue();
    progress.Step(0.25, true);
    EXPECT_EQ(progress.FadeAlpha(), 128) << "half way through the fade";
    progress.Step(0.25, true);
    EXPECT_EQ(progress.FadeAlpha(), 255);
    EXPECT_FALSE(progress.FadeDone()) << "the fade ends only past its half second";
    progress.Step(0.01, true);
    EXPECT_TRUE(progress.FadeDone());
}

TEST(TLoadingProgress, TheInvitationBlinks) {
    TLoadingProgress progress(0.0);
    progress.Step(0.0, true);
    EXPECT_EQ(progress.PromptAlpha(), 0);
    progress.Step(3.14159265358979 / 10, true);
    EXPECT_EQ(progress.PromptAlpha(), 255);
    progress.Step(3.14159265358979 / 10, true);
    EXPECT_EQ(progress.PromptAlpha(), 0);
}

// A splash screen stays a second between its dissolves and then goes on once; a click or a key
// ends the stay at the next frame.
TEST(TSplashStay, EndsOnceAfterASecondOrAtTheNextFrameAfterASkip) {
    TSplashStay stay;
    EXPECT_FALSE(stay.Step(0.5));
    EXPECT_FALSE(stay.Step(0.5)) << "exactly a second still stays";
    EXPECT_TRUE(stay.Step(0.01));
    EXPECT_FALSE(stay.Step(5.0)) << "the screen goes on once";

    TSplashStay skipped;
    EXPECT_FALSE(skipped.Step(0.1));
    skipped.Skip();
    EXPECT_TRUE(skipped.Step(0.01));
    skipped.Skip();
    EXPECT_FALSE(skipped.Step(0.01));
}

} // namespace
} // namespace qm
