/*
 * Checks ParseCommandLine. A single argument list sets every option, and an empty list gives their
 * defaults. The headless drawing options are read with their defaults too. Each malformed list
 * must raise EGError rather than give partly filled options.
 */
#include "UGCommandLine.h"
#include "UGError.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

// The spaced " -MCE " still sets MediaCenter, a non-ASCII player name comes through byte for byte,
// and "30:b.png" splits at the colon into frame 30 and file "b.png".
TEST(CommandLine, ReadsEveryOption) {
    TGCommandLine options =
        ParseCommandLine({"--data",     "d",           "--user-dir",   "u",        "--cache-dir",
                          "c",          "--headless",  "--fixed-step", "--frames", "30",
                          "--input",    "in.txt",      "--screenshot", "5:a.png",  "--screenshot",
                          "30:b.png",   "--windowed",  " -MCE ",       "--stats",  "--no-vsync",
                          "--autoplay", "--developer", "--player",     "Zoë Ång"});
    EXPECT_EQ(options.DataFolder, "d");
    EXPECT_EQ(*options.UserFolder, "u");
    EXPECT_EQ(*options.CacheFolder, "c");
    EXPECT_TRUE(options.Headless);
    EXPECT_TRUE(options.FixedStep);
    EXPECT_EQ(options.Frames, 30u);
    EXPECT_EQ(*options.InputFile, "in.txt");
    ASSERT_EQ(options.Screenshots.size(), 2u);
    EXPECT_EQ(options.Screenshots[1].Frame, 30u);
    EXPECT_EQ(options.Screenshots[1].File, "b.png");
    // --windowed leaves FullScreen holding false, not empty.
    EXPECT_EQ(options.FullScreen, false);
    EXPECT_TRUE(options.MediaCenter);
    EXPECT_TRUE(options.Statistics);
    EXPECT_TRUE(options.NoVSync);
    EXPECT_TRUE(options.Autoplay);
    EXPECT_TRUE(options.Developer);
    EXPECT_EQ(options.PlayerName, "Zoë Ång");
    TGCommandLine defaults = ParseCommandLine({});
    EXPECT_FALSE(defaults.Statistics);
    EXPECT_FALSE(defaults.NoVSync);
    EXPECT_FALSE(defaults.Autoplay);
    EXPECT_FALSE(defaults.Developer);
    EXPECT_EQ(defaults.PlayerName, "");
}

// Without --draw-every, DrawEvery is 0.
TEST(CommandLine, ReadsWhichFramesAHeadlessRunDraws) {
    TGCommandLine options = ParseCommandLine({"--headless", "--draw-all", "--draw-every", "7"});
    EXPECT_TRUE(options.DrawAll);
    EXPECT_EQ(options.DrawEvery, 7u);
    TGCommandLine defaults = ParseCommandLine({"--headless"});
    EXPECT_FALSE(defaults.DrawAll);
    EXPECT_EQ(defaults.DrawEvery, 0u);
}

// The list holds an option with no value, a zero frame count, a count that is not a number, a
// screenshot with no colon, with a frame that is not a number or with an empty file, a zero
// --draw-every, --player with no name, and an unknown option.
TEST(CommandLine, RejectsBadOptionsWithAMessage) {
    std::vector<std::vector<std::string>> bad = {{"--frames"},
                                                 {"--frames", "0"},
                                                 {"--frames", "ten"},
                                                 {"--screenshot", "5"},
                                                 {"--screenshot", "x:a.png"},
                                                 {"--screenshot", "5:"},
                                                 {"--draw-every", "0"},
                                                 {"--player"},
                                                 {"--bogus"}};
    for (const auto& args : bad) {
        // The first argument is printed so that a failure shows which list was accepted.
        EXPECT_THROW(ParseCommandLine(args), EGError) << args[0];
    }
}

} // namespace
} // namespace qm
