#include "USCLTimeBar.h"

#include "BarTestHost.h"

#include <gtest/gtest.h>

#include <string>

namespace qm {
namespace {

constexpr double BarFrame = 1.0 / 60.0;

// Advances the bar frame by frame for `seconds` of the game clock.
void RunBar(test::TBarTestHost& host, TSCLTimeBar& bar, double seconds, bool force = false) {
    host.Tick(BarFrame);
    for (double t = 0.0; t < seconds; t += BarFrame) {
        bar.Advance(force);
    }
}

TEST(SCLTimeBar, FillsRunsDownOverItsLimitAndEnds) {
    test::TBarTestHost host;
    TSCLTimeBar bar(host);
    EXPECT_TRUE(bar.IsEnded()) << "a new bar is idle";
    bar.Start(10.0);
    EXPECT_EQ(bar.Phase(), TSCLTimeBar::phFilling);
    struct TStep {
        double Seconds;
        TSCLTimeBar::TPhase Phase;
        double Fill;
    };
    // The fill takes 1 / 1.5 s; then ten seconds run it down.
    const TStep steps[] = {
        {0.5, TSCLTimeBar::phFilling, 0.75},
        {0.25, TSCLTimeBar::phRunning, 1.0},
        {5.0, TSCLTimeBar::phRunning, 0.5},
        {5.2, TSCLTimeBar::phEnded, 0.0},
    };
    for (const TStep& step : steps) {
        RunBar(host, bar, step.Seconds);
        EXPECT_EQ(bar.Phase(), step.Phase) << step.Seconds;
        EXPECT_NEAR(bar.Fill(), step.Fill, 0.03) << step.Seconds;
    }
    bar.StartPayOut(true, 2000);
    EXPECT_EQ(bar.Phase(), TSCLTimeBar::phEnded) << "an ended bar pays nothing";
    EXPECT_EQ(host.Score, 0);
}

TEST(SCLTimeBar, AFrozenBarKeepsItsTimeUnlessForced) {
    test::TBarTestHost host;
    TSCLTimeBar bar(host);
    bar.Start(10.0);
    RunBar(host, bar, 1.0);
    const double fill = bar.Fill();
    bar.SetFrozen(true);
    RunBar(host, bar, 3.0);
    EXPECT_DOUBLE_EQ(bar.Fill(), fill);
    RunBar(host, bar, 1.0, true);
    EXPECT_NEAR(bar.Fill(), fill - 0.1, 0.01);
}

// Half the time left of a field worth 2000 points: about 1000 paid at 0.7 of the bar a second,
// a little less for the fractions each frame drops, and never more than announced.
TEST(SCLTimeBar, ThePayoutOfHalfABarAndItsEarlyEnd) {
    for (const bool closedEarly : {false, true}) {
        SCOPED_TRACE(closedEarly ? "closed early" : "paid to the end");
        test::TBarTestHost host;
        TSCLTimeBar bar(host);
        bar.Start(100.0);
        RunBar(host, bar, 0.7);
        bar.SetFill(0.5);
        bar.SetFrozen(true);
        const int announced = static_cast<int>(2000 * bar.Fill());
        ASSERT_EQ(announced, 1000);
        bar.StartPayOut(true, 2000);
        RunBar(host, bar, closedEarly ? 0.2 : 1.0, true);
        if (closedEarly) {
            EXPECT_FALSE(bar.IsEnded());
            EXPECT_LT(host.Score, 300);
            bar.FinishPayOut(announced);
            EXPECT_EQ(host.Score, announced) << "the rest is paid at once";
        } else {
            EXPECT_GT(host.Score, 950);
            EXPECT_LE(host.Score, announced);
        }
        EXPECT_TRUE(bar.IsEnded());
        const int paid = host.Score;
        RunBar(host, bar, 1.0, true);
        bar.FinishPayOut(announced);
        EXPECT_EQ(host.Score, paid) << "an ended payout adds nothing more";
    }
}

} // namespace
} // namespace qm
