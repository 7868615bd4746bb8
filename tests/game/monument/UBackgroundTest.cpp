/*
 * Tests the day cycle, colour arithmetic and clouds of TBackground, driven through a stub host and
 * a manually stepped timer. TSkyHost hands the background a parsed game configuration and reports
 * level 1 with no level configuration. Each test calls Start to build a fresh background from that
 * configuration, then either runs frames through UpdateTint or feeds it sky nodes through Refresh,
 * MoveClouds and ShiftClouds. The free functions PalettePosition, DayTint, StarsOpacity and
 * CloudsOpacity are checked directly against hand-computed values.
 */
#include "UBackground.h"

#include "TestHelpers.h"
#include "UGTimer.h"
#include "UGXMLNode.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cmath>
#include <string>
#include <vector>

namespace qm {
namespace {

// A failed parse is recorded as a test failure, with the text, but a snapshot is still built and
// returned so the caller goes on.
PGXMLNode Parse(const std::string& xml, const std::string& file = "Level1.xml") {
    pugi::xml_document document;
    EXPECT_TRUE(document.load_string(xml.c_str())) << xml;
    return CreateXMLSnapshot(document.document_element(), file);
}

// Decimals use commas, as the configuration files do. Only the sunrise time and speed vary between
// tests; the other day constants are fixed here.
std::string DayConfig(const std::string& sunriseSpeed, const std::string& sunriseTime = "0,004") {
    return R"(<GameConfig DayStart="0,3" DayEnd="0,86" SunriseTime=")" + sunriseTime + R"(" SunriseSpeed=")" +
           sunriseSpeed + R"(" DayCloudsAmount="3"/>)";
}

// SkyA gives separate small-cloud heights (60 to 180) and a three-point sun path. SkyB below has
// no small-cloud heights, so its small clouds fall back to the big ones' range of 10 to 90.
const char* const SkyA =
    R"(<Level Id="A" CloudsYFrom="20" CloudsYTo="120" SmallCloudsYFrom="60" SmallCloudsYTo="180">
  <SunPath X="-60" Y="330"/><SunPath X="400" Y="70"/><SunPath X="860" Y="330"/></Level>)";
const char* const SkyB = R"(<Construction Id="B" CloudsYFrom="10" CloudsYTo="90">
  <SunPath X="400" Y="70"/></Construction>)";

// The game as the background sees it: a configuration root and level 1, without pictures.
class TSkyHost : public IBackgroundHost {
public:
    // The configuration is parsed once per host under the name GameConfig.xml, which appears in
    // the error messages checked later.
    explicit TSkyHost(const std::string& config) : Config(Parse(config, "GameConfig.xml")) {}
    const IGXMLNode& GameConfig() const override { return *Config; }
    int CurrentLevel() const override { return 1; }
    PGXMLNode CurrentLevelConfig() const override { return nullptr; }

    PGXMLNode Config;
};

class BackgroundTest : public ::testing::Test {
protected:
    // The host and background are rebuilt on every call, so each case of a loop starts a new day.
    // The tick source and clock stay the same between calls.
    void Start(const std::string& config) {
        host = std::make_unique<TSkyHost>(config);
        background = std::make_unique<TBackground>(*host, nullptr, clock);
        background->SetLandPalette(TLandPalette{});
    }
    // Runs the day for `seconds` in frames of `step`.
    void RunDay(double seconds, double step = 0.01) {
        // With the defaults, 5 s in steps of 0.01 s gives about 500 UpdateTint calls.
        // Floating-point accumulation of t may add one more.
        clock.Step = step;
        for (double t = 0; t < seconds; t += step) {
            background->UpdateTint();
        }
    }

    TGManualTickSource ticks;
    TGTimer clock{ticks, 1.0};
    std::unique_ptr<TSkyHost> host;
    std::unique_ptr<TBackground> background;
};

TEST_F(BackgroundTest, SunriseStaysPinnedAtDawnWhileItsSpeedKeepsTheDayBelowDawn) {
    struct Case {
        const char* Speed;
        bool Advances;
    };
    // At speeds 50 and 98 the day must still sit exactly at Dawn after 5 s, while 101 must have
    // moved past it.
    for (const Case& c : {Case{"50", false}, Case{"98", false}, Case{"101", true}}) {
        SCOPED_TRACE(c.Speed);
        Start(DayConfig(c.Speed));
        RunDay(5.0);
        if (c.Advances) {
            EXPECT_GT(background->DayTime(), TBackground::Dawn);
            EXPECT_GT(background->DayClock(), 5.0);
        } else {
            EXPECT_EQ(background->DayTime(), TBackground::Dawn);
            EXPECT_EQ(background->DayClock(), TBackground::DawnClock);
        }
    }
}

// 60000 frames of 0.01 s make 600 s. A restart is seen as DayTime falling from one frame to the
// next, and it must land exactly back on Dawn and DawnClock.
TEST_F(BackgroundTest, DayRunsToTheEndOfTheNightAndStartsAgainAtDawn) {
    Start(DayConfig("101"));
    clock.Step = 0.01;
    double latest = 0.0;
    int restarts = 0;
    for (int frame = 0; frame < 60000; ++frame) {
        const double before = background->DayTime();
        background->UpdateTint();
        const double after = background->DayTime();
        ASSERT_TRUE(std::isfinite(after));
        ASSERT_LE(after, TBackground::NightEnd);
        if (after < before) {
            ++restarts;
            EXPECT_EQ(after, TBackground::Dawn);
            EXPECT_EQ(background->DayClock(), TBackground::DawnClock);
        }
        latest = std::max(latest, after);
    }
    EXPECT_GT(latest, 0.93);
    // Ten minutes hold two days of about 300 s each.
    EXPECT_EQ(restarts, 2);
}

// A sunrise time of "1" makes the sunrise fill the whole day. Over 301 one-second frames, DayTime
// must stay finite and within Dawn to NightEnd.
TEST_F(BackgroundTest, SunriseLastingTheWholeDayEndsItInsteadOfDividingByZero) {
    Start(DayConfig("101", "1"));
    RunDay(301.0, 1.0);
    EXPECT_TRUE(std::isfinite(background->DayTime()));
    EXPECT_GE(background->DayTime(), TBackground::Dawn);
    EXPECT_LE(background->DayTime(), TBackground::NightEnd);
}

TEST(DayArithmetic, PalettePositionRisesWithTheDayAndFallsBackOverTheNight) {
    // Up to 0.88 the position equals the time; after that it falls linearly back to 0.3 by 0.94.
    // For example, 0.91 is half-way, so 0.88 - 0.29 = 0.59.
    const double cases[][2] = {{0.3, 0.3}, {0.6, 0.6}, {0.88, 0.88}, {0.91, 0.59}, {0.94, 0.30}};
    for (const auto& [time, position] : cases) {
        EXPECT_NEAR(PalettePosition(time), position, 1e-9) << time;
    }
}

TEST(DayArithmetic, TintTakesThePaletteColourOfTheHourDarkenedAwayFromMidPalette) {
    TLandPalette palette{};
    for (uint32_t i = 0; i < palette.size(); ++i) {
        // Entry i has alpha 0x80, red i, green 255 - i and blue 0x80, so the index picked can be
        // read from the red and green of the tint. Every expected tint has full alpha.
        palette[i] = 0x80000000u | i << 16 | (255 - i) << 8 | 0x80;
    }
    struct Case {
        double Time;
        uint32_t Tint;
    };
    // 0.5: index 128, full strength. 0.3: index 77, k = 0.856 of (77, 178, 128).
    // 0.94: back at palette position 0.3. 0.88: index 224, k = 0.48016 of (224, 31, 128).
    const Case cases[] = {{0.5, 0xFF807F80u}, {0.3, 0xFF42986Eu}, {0.94, 0xFF42986Eu}, {0.88, 0xFF6C0F3Du}};
    for (const Case& c : cases) {
        EXPECT_EQ(DayTint(palette, c.Time), c.Tint) << c.Time;
    }
}

TEST(DayArithmetic, StarsShowOutsideTheDaylightAndFadeAtItsEdgesAndAtNightsEnd) {
    TDaySettings day;
    day.DayStart = 0.3;
    day.DayEnd = 0.86;
    // Half a day of 0.28 around 0.58; the fade band is the outer 30 % of it, 0.084 wide.
    const double cases[][2] = {{0.25, 1.0},  {0.3, 1.0},  {0.342, 0.5}, {0.45, 0.0}, {0.58, 0.0},
                               {0.818, 0.5}, {0.88, 1.0}, {0.92, 0.5},  {0.94, 0.0}};
    for (const auto& [time, opacity] : cases) {
        EXPECT_NEAR(StarsOpacity(day, time), opacity, 1e-9) << time;
    }
}

TEST(DayArithmetic, CloudsFadeOutAtDuskAndBackInBeforeDawn) {
    // Clouds fade linearly from full at 0.82 to none at 0.835, stay hidden until 0.91, and return
    // to full by 0.94. The mid-points 0.8275 and 0.93 give 0.5.
    const double cases[][2] = {{0.5, 1.0},  {0.82, 1.0}, {0.8275, 0.5}, {0.835, 0.0},
                               {0.91, 0.0}, {0.93, 0.5}, {0.94, 1.0}};
    for (const auto& [time, opacity] : cases) {
        EXPECT_NEAR(CloudsOpacity(time), opacity, 1e-9) << time;
    }
}

TEST(DayArithmetic, EachMissingDayConstantIsNamedWithItsFile) {
    for (const char* name : {"DayStart", "DayEnd", "SunriseTime", "SunriseSpeed", "DayCloudsAmount"}) {
        std::string xml = DayConfig("101");
        // For DayStart this erases ` DayStart="0,3"`, from the leading space through the closing
        // quote, so the rest of the element still parses.
        const std::string attribute = std::string(" ") + name + "=\"";
        const size_t from = xml.find(attribute);
        const size_t to = xml.find('"', from + attribute.size());
        xml.erase(from, to + 1 - from);
        const PGXMLNode config = Parse(xml, "GameConfig.xml");
        test::ExpectError([&] { TDaySettings::Read(*config); },
                          std::string("Attribute \"") + name +
                              "\" not found (element GameConfig in \"GameConfig.xml\")");
    }
}

TEST_F(BackgroundTest, RefreshWithTheSameSkyKeepsTheCloudsAndAnotherSkyRebuildsThem) {
    Start(DayConfig("101"));
    const PGXMLNode a = Parse(SkyA);
    background->Refresh(a);
    // Three big sets and three small clouds, at the sky's heights.
    const std::vector<TGPointD> first = background->CloudPoints();
    // The first three points are the big cloud sets and the last three the small clouds. Each
    // group is checked against its own height range.
    ASSERT_EQ(first.size(), 6u);
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_GE(first[i].Y, i < 3 ? 20 : 60);
        EXPECT_LE(first[i].Y, i < 3 ? 120 : 180);
    }
    background->MoveClouds(3.0);
    const std::vector<TGPointD> moved = background->CloudPoints();
    // Refreshing with a freshly parsed node of the same sky must leave the moved positions
    // untouched, so the clouds are not rebuilt.
    background->Refresh(Parse(SkyA));
    const std::vector<TGPointD> kept = background->CloudPoints();
    ASSERT_EQ(kept.size(), moved.size());
    for (size_t i = 0; i < kept.size(); ++i) {
        EXPECT_EQ(kept[i].X, moved[i].X) << i;
        EXPECT_EQ(kept[i].Y, moved[i].Y) << i;
    }
    background->Refresh(Parse(SkyB));
    EXPECT_EQ(background->SkyId(), "B");
    const std::vector<TGPointD> rebuilt = background->CloudPoints();
    ASSERT_EQ(rebuilt.size(), 6u);
    // Set j starts a screen further left; without small heights the big ones' range holds.
    for (size_t i = 0; i < 3; ++i) {
        // After a rebuild, set i starts 800 px further left than set i - 1: 0, -800, -1600.
        EXPECT_EQ(rebuilt[i].X, -800.0 * static_cast<double>(i));
    }
    for (const TGPointD& point : rebuilt) {
        EXPECT_GE(point.Y, 10);
        EXPECT_LE(point.Y, 90);
    }
}

TEST_F(BackgroundTest, ShiftedCloudsGoDownFromWhereTheyAreThenDriftOnAndTheNextRefreshRebuildsThem) {
    Start(DayConfig("101"));
    const PGXMLNode sky = Parse(SkyA);
    background->Refresh(sky);
    background->MoveClouds(5.0);
    const std::vector<TGPointD> start = background->CloudPoints();
    // A shift of 300 px over 2 s: after 1 s the clouds are 150 px lower and after 2 s 300 px
    // lower. X stays fixed while the shift runs.
    background->ShiftClouds(300, 2.0);
    EXPECT_TRUE(background->CloudsShifted());
    background->MoveClouds(1.0);
    for (size_t i = 0; i < start.size(); ++i) {
        SCOPED_TRACE(i);
        const TGPointD now = background->CloudPoints()[i];
        EXPECT_NEAR(now.X, start[i].X, 1e-6);
        EXPECT_NEAR(now.Y, start[i].Y + 150, 1e-6);
    }
    background->MoveClouds(1.0);
    for (size_t i = 0; i < start.size(); ++i) {
        SCOPED_TRACE(i);
        const TGPointD now = background->CloudPoints()[i];
        EXPECT_NEAR(now.X, start[i].X, 1e-6);
        EXPECT_NEAR(now.Y, start[i].Y + 300, 1e-6);
    }
    // Then they drift on to the end of their way at the new height.
    background->MoveClouds(0.5);
    for (size_t i = 0; i < start.size(); ++i) {
        SCOPED_TRACE(i);
        const TGPointD now = background->CloudPoints()[i];
        EXPECT_GT(now.X, start[i].X);
        EXPECT_NEAR(now.Y, start[i].Y + 300, 1e-6);
    }
    // Long after, big sets 0 and 2 loop over the screen and set 1 a screen to its left.
    background->MoveClouds(250.0);
    for (size_t set = 0; set < 3; ++set) {
        SCOPED_TRACE(set);
        // After 250 s, sets 0 and 2 must lie in [0, 800] and set 1 in [-800, 0]. All of them keep
        // the shifted height.
        const double end = set % 2 == 0 ? 800.0 : 0.0;
        const TGPointD now = background->CloudPoints()[set];
        EXPECT_GE(now.X, end - 800.0);
        EXPECT_LE(now.X, end);
        EXPECT_NEAR(now.Y, start[set].Y + 300, 1e-6);
    }
    // The same sky after a shift builds the clouds anew at the sky's own heights.
    background->Refresh(sky);
    EXPECT_FALSE(background->CloudsShifted());
    for (const TGPointD& point : background->CloudPoints()) {
        EXPECT_LE(point.Y, 180);
    }
}

} // namespace
} // namespace qm
