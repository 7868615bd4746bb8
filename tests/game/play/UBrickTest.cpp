/*
 * Checks TBrick, a brick thrown from a start point that lands beside it and then lies, breaks or
 * fades through integer states. The fixture steps one brick a fixed frame at a time with
 * UpdateAndDraw and records each state change and its time. From these the tests check the flight
 * time and landing point, the lying and fade times, and the Claimed and Vanish paths.
 */
#include "UBrick.h"
#include "BarTestHost.h"
#include "UGRandom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace qm::test {

namespace {

// Seconds per step: StatesOver reports a change at step n as n * BrickFrame, so 50 steps read as
// 0.5 s.
constexpr double BrickFrame = 0.01;

class BrickTest : public ::testing::Test {
protected:
    // The sequence lengths fix the times the tests expect: at the 10 frames per second they
    // assume, 5 fall frames give 0.5 s and 4 crack frames give 0.4 s.
    BrickTest() {
        host.Tick(BrickFrame);
        host.Frames[TBrick::RollSeq] = 8;
        host.Frames[TBrick::FallSeq] = 5;
        host.Frames[TBrick::CrackSeq] = 4;
    }

    // The states a brick passes through within `seconds`, each once, and the time of each change.
    std::vector<int> StatesOver(TBrick& brick, double seconds, std::vector<double>* times = nullptr) {
        // The first entry is the state before any step and gets no time, so times[i] is when the
        // brick entered states[i + 1].
        std::vector<int> states{brick.State()};
        for (int frame = 1; frame * BrickFrame <= seconds; ++frame) {
            brick.UpdateAndDraw();
            if (brick.State() != states.back()) {
                states.push_back(brick.State());
                if (times) {
                    times->push_back(frame * BrickFrame);
                }
            }
        }
        return states;
    }

    TBarTestHost host;
};

} // namespace

TEST_F(BrickTest, ThrownFromMidScreenItLandsBesideItsStartWithinItsFlightTime) {
    bool left = false;
    bool right = false;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        SetRandomSeed(seed);
        TBrick brick(host, true, 400, 300);
        EXPECT_GE(brick.LandingY(), 584.0);
        EXPECT_LT(brick.LandingY(), 600.0);
        const double side = brick.LandingX() - 400.0;
        EXPECT_GE(std::fabs(side), 50.0) << seed;
        EXPECT_LT(std::fabs(side), 100.0) << seed;
        left = left || side < 0;
        right = right || side > 0;
        EXPECT_GE(brick.FlightSeconds(), 0.99) << seed;
        EXPECT_LE(brick.FlightSeconds(), 1.8) << seed;
        EXPECT_EQ(brick.X(), 400.0);
        EXPECT_EQ(brick.Y(), 300.0);

        std::vector<double> times;
        StatesOver(brick, 2.0, &times);
        ASSERT_FALSE(times.empty()) << seed;
        // The first change is the landing, and it must come within two frames of the reported
        // flight time.
        EXPECT_NEAR(times[0], brick.FlightSeconds(), 2 * BrickFrame) << seed;
        EXPECT_EQ(brick.X(), brick.LandingX());
        EXPECT_EQ(brick.Y(), brick.LandingY());
        EXPECT_EQ(brick.Depth(), brick.LandingY()) << "lower bricks are drawn later";

        SetRandomSeed(seed);
        TBrick again(host, true, 400, 300);
        EXPECT_EQ(again.LandingX(), brick.LandingX()) << "the path comes from the game's generator";
        EXPECT_EQ(again.FlightSeconds(), brick.FlightSeconds());
    }
    EXPECT_TRUE(left && right);
}

TEST_F(BrickTest, ARealBrickLandsLiesOutItsLifeAndFades) {
    SetRandomSeed(7);
    TBrick brick(host, true, 300, 300);
    EXPECT_TRUE(brick.Real());
    std::vector<double> times;
    const std::vector<int> states = StatesOver(brick, 15.0, &times);
    // A real brick goes 0 to 1 on landing, to 3 when its life ends, to 6 while fading and to 5 at
    // the end; the gaps between these times are checked below.
    ASSERT_EQ(states, (std::vector<int>{0, 1, 3, 6, 5}));
    EXPECT_NEAR(times[1] - times[0], 0.5, 2 * BrickFrame) << "five landing frames at 10 per second";
    const double life = times[2] - times[1];
    EXPECT_GE(life, 3.0 - BrickFrame);
    EXPECT_LT(life, 6.0 + BrickFrame);
    EXPECT_NEAR(times[3] - times[2], TBrick::FadeSeconds, 2 * BrickFrame);
    EXPECT_FALSE(brick.Visible());
}

TEST_F(BrickTest, AFalseBrickBreaksAndIsNeverThereToFetch) {
    SetRandomSeed(3);
    TBrick brick(host, false, 300, 300);
    std::vector<double> times;
    EXPECT_EQ(StatesOver(brick, 15.0, &times), (std::vector<int>{0, 2, 5}));
    EXPECT_NEAR(times[1] - times[0], 0.4, 2 * BrickFrame) << "four breaking frames";
}

TEST_F(BrickTest, AClaimedBrickStaysAndAVanishWaitsItsDelay) {
    SetRandomSeed(11);
    TBrick claimed(host, true, 300, 300);
    TBrick vanishing(host, true, 320, 300);
    StatesOver(claimed, 2.6);
    StatesOver(vanishing, 2.6);
    ASSERT_EQ(claimed.State(), TBrick::Lying);
    ASSERT_EQ(vanishing.State(), TBrick::Lying);
    claimed.SetState(TBrick::Claimed);
    EXPECT_EQ(StatesOver(claimed, 20.0), std::vector<int>{TBrick::Claimed});

    // Vanish(1.0) on a lying brick puts it straight into Vanishing, so the first recorded state is
    // Vanishing and times[0] is when it reaches Finished.
    vanishing.Vanish(1.0);
    std::vector<double> times;
    EXPECT_EQ(StatesOver(vanishing, 5.0, &times), (std::vector<int>{TBrick::Vanishing, TBrick::Finished}));
    // The brick notices the end of its fade in the frame after.
    EXPECT_NEAR(times[0], 3.0, 3 * BrickFrame);
    vanishing.Vanish(0.0);
    EXPECT_EQ(vanishing.State(), TBrick::Finished) << "a finished brick stays finished";
}

TEST_F(BrickTest, HiddenBricksKeepFlying) {
    SetRandomSeed(5);
    TBrick brick(host, true, 300, 300);
    // Hiding must not stop the update: 2 s is longer than the 1.8 s longest flight allowed above,
    // so the brick must have left Flying.
    brick.SetVisible(false);
    EXPECT_FALSE(brick.Visible());
    StatesOver(brick, 2.0);
    EXPECT_NE(brick.State(), TBrick::Flying);
    brick.SetVisible(true);
    EXPECT_TRUE(brick.Visible());
}

} // namespace qm::test
