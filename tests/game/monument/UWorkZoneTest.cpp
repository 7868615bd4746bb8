#include "UWorkZone.h"

#include "UGError.h"
#include "UGRandom.h"
#include "UStones.h"
#include "UWorkZoneHost.h"
#include "UWorker.h"
#include "game/play/BarTestHost.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <fstream>
#include <regex>
#include <sstream>

namespace qm::test {

namespace {

constexpr double Frame = 0.01;

// The default data's work zone and cast, with every motion given a length instead of a frame
// rate (there are no pictures here): a quarter second each, a second for the stretched ones.
std::string DefaultCast() {
    std::ifstream file(std::string(QM_SOURCE_DIR) + "/data/config/game/WorkZone.xml");
    std::stringstream text;
    text << file.rdbuf();
    std::string cast = std::regex_replace(text.str(), std::regex(R"(FPS="\d+")"), R"(Length="0,25")");
    for (const char* stretched : {"Wait", "Stone"}) {
        const std::string id = std::string("<Motion Id=\"") + stretched + "\"";
        for (size_t at = cast.find(id); at != std::string::npos; at = cast.find(id, at + 1)) {
            const std::string quarter = R"(Length="0,25")";
            cast.replace(cast.find(quarter, at), quarter.size(), R"(Length="1")");
        }
    }
    return cast;
}

class TZoneTestHost : public IWorkZoneHost {
public:
    IBarHost& BrickHost() override { return Bars; }
    PGXMLNode GameConfig() const override { return Config; }
    PGXMLNode CurrentSublevel() const override { return Sublevel; }
    bool WorkersSpedUp() const override { return false; }
    void BrickDelivered() override { ++Delivered; }
    void SetInputEnabled(bool enabled) override { InputEnabled = enabled; }
    // Every picture is 20 x 40.
    TFrameSize FrameSize(const std::string& seq, int) override {
        return seq.empty() ? TFrameSize{} : TFrameSize{20.0, 40.0};
    }

    TBarTestHost Bars;
    PGXMLNode Config;
    PGXMLNode Sublevel;
    int Delivered = 0;
    bool InputEnabled = true;
};

PGXMLNode Parse(pugi::xml_document& document, const std::string& text, const char* name) {
    EXPECT_TRUE(document.load_string(text.c_str())) << text.substr(0, 200);
    return CreateXMLSnapshot(document.document_element(), name);
}

class WorkZoneTest : public ::testing::Test {
protected:
    WorkZoneTest() {
        SetRandomSeed(7);
        host.Bars.Tick(Frame);
        TGameEnvironment& env = *host.Bars.Environment;
        env.MinBricks = 4;
        env.BrickRate = 2;
        // Bricks lie until fetched.
        env.BrickMinLifeTime = env.BrickMaxLifeTime = 1000;
        // No brick is dropped unless a test wants it: medics would take a worker out of the count.
        Configure(std::regex_replace(DefaultCast(), std::regex(R"(DropBrickChance="\d+")"),
                                     R"(DropBrickChance="1000000000")"));
    }

    void Configure(const std::string& cast) {
        host.Config = Parse(configDocument, "<GameConfig>" + cast + "</GameConfig>", "GameConfig.xml");
    }

    // A sublevel with one worker per (Bricks, LeavingTime).
    void Sublevel(const std::vector<std::pair<int, double>>& workers) {
        std::string text = "<SubLevel>";
        for (const auto& [bricks, leaving] : workers) {
            text += "<Worker Bricks=\"" + std::to_string(bricks) + "\" LeavingTime=\"" +
                    std::to_string(static_cast<int>(leaving)) + "\"/>";
        }
        host.Sublevel = Parse(sublevelDocument, text + "</SubLevel>", "Level1.xml");
    }

    void Run(TWorkZone& zone, double seconds) {
        for (double t = 0; t < seconds; t += Frame) {
            zone.UpdateAndDraw();
            zone.DrawForeground();
        }
    }

    int RealBricks(const TWorkZone& zone) {
        return static_cast<int>(std::count_if(zone.Bricks().begin(), zone.Bricks().end(),
                                              [](const auto& brick) { return brick->Real(); }));
    }

    pugi::xml_document configDocument;
    pugi::xml_document sublevelDocument;
    TZoneTestHost host;
};

} // namespace

// A brick is real while fewer real bricks lie about than MinBricks, or than the entered workers
// times BrickRate (rounded, halves to even); then false bricks crack on landing.
TEST_F(WorkZoneTest, BricksAreRealWhileFewRealOnesAreActiveForTheWorkersThatEntered) {
    struct TCase {
        int Workers;
        int MinBricks;
        double BrickRate;
        int Launched;
        int Real;
    };
    const TCase cases[] = {
        {0, 4, 2, 7, 4},    // no workers: MinBricks alone
        {3, 4, 2, 7, 6},    // the sixth is real (5 < 6), the seventh false
        {3, 10, 2, 12, 10}, // MinBricks above the workers' share
        {1, 0, 2.5, 4, 2},  // 2.5 rounds to 2
        {3, 0, 0.5, 4, 2},  // 1.5 rounds to 2
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.Workers << " workers, MinBricks " << c.MinBricks << ", rate " << c.BrickRate);
        host.Bars.Environment->MinBricks = c.MinBricks;
        host.Bars.Environment->BrickRate = c.BrickRate;
        Sublevel(std::vector<std::pair<int, double>>(c.Workers, {0, 20}));
        TWorkZone zone(host);
        zone.Repopulate();
        zone.UpdateAndDraw();
        for (const auto& worker : zone.Workers()) {
            EXPECT_TRUE(worker->Entered()) << "a worker of Bricks 0 enters at the first frame";
        }
        EXPECT_EQ(zone.Arriving(), c.Workers > 0)
            << "arrival ends at once without workers, else a frame later";
        for (int i = 0; i < c.Launched; ++i) {
            zone.LaunchBrick(400, 300);
        }
        EXPECT_EQ(RealBricks(zone), c.Real);
    }
}

// A worker waits in the warehouse until as many bricks were launched as its Bricks says.
TEST_F(WorkZoneTest, WorkersEnterOnceTheirNumberOfBricksWasLaunched) {
    Sublevel({{0, 20}, {2, 20}});
    TWorkZone zone(host);
    zone.Repopulate();
    zone.UpdateAndDraw();
    EXPECT_NE(zone.Workers()[0]->State, TWorker::Waiting);
    EXPECT_EQ(zone.Workers()[1]->State, TWorker::Waiting);
    EXPECT_TRUE(zone.Arriving());
    zone.LaunchBrick(400, 300);
    zone.UpdateAndDraw();
    EXPECT_EQ(zone.Workers()[1]->State, TWorker::Waiting);
    zone.LaunchBrick(400, 300);
    zone.UpdateAndDraw();
    EXPECT_NE(zone.Workers()[1]->State, TWorker::Waiting);
    zone.UpdateAndDraw();
    EXPECT_FALSE(zone.Arriving());
}

// A walk to where the queue ends adds at most a turn; a loop without a step width still walks in
// one step; a far walk takes steps of the loop's width.
TEST_F(WorkZoneTest, WalkingQueuesStepsOfTheLoopsWidthAndNothingForAPointAtHand) {
    Sublevel({});
    TWorkZone zone(host);
    zone.Repopulate();
    struct TCase {
        const char* Name;
        double Dx;
        int Facing;
        std::vector<std::string> Added;
    };
    // Worker's WalkLoop is 32 px wide in the default data.
    const TCase cases[] = {
        {"in place, same facing", 0.05, 1, {}},
        {"in place, no facing", -0.1, 0, {}},
        {"in place, turning", 0.1, -1, {"WalkTurn"}},
        {"two steps right", 40, 0, {"WalkStart", "WalkLoop", "WalkLoop", "WalkEnd"}},
        {"a step left, facing right at the end",
         -10,
         1,
         {"WalkTurn", "WalkStart", "WalkLoop", "WalkEnd", "WalkTurn"}},
        {"half a pixel", 0.5, 0, {"WalkStart", "WalkLoop", "WalkEnd"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TWorker worker(zone, 0, 20);
        const size_t before = worker.QueueLength();
        worker.WalkTo("Walk", c.Facing, worker.LastX() + c.Dx, worker.LastY(), false);
        ASSERT_EQ(worker.QueueLength() - before, c.Added.size());
        std::vector<std::string> added;
        // Play the queue through and note each motion as it comes to the head.
        std::string last = worker.CurrentMotion().Name;
        for (int frame = 0; frame < 2000 && added.size() < c.Added.size(); ++frame) {
            worker.UpdateAndDraw();
            if (worker.CurrentMotion().Name != last || (frame > 0 && worker.CurrentMotion().Elapsed == 0.0)) {
                last = worker.CurrentMotion().Name;
                added.push_back(last);
            }
        }
        EXPECT_EQ(added, c.Added);
        EXPECT_NEAR(worker.X(), zone.Consts().WarehouseX + (std::abs(c.Dx) > 0.1 ? c.Dx : 0.0), 1e-9);
    }
}

TEST_F(WorkZoneTest, AStepWidthOfZeroStillWalksInOneStep) {
    std::string cast = DefaultCast();
    const size_t worker = cast.find("<Character Id=\"Worker\"");
    const size_t loop = cast.find("StepWidth=\"32\"", worker);
    ASSERT_NE(loop, std::string::npos);
    cast.replace(loop, 14, "StepWidth=\"0\"");
    Configure(cast);
    Sublevel({});
    TWorkZone zone(host);
    TWorker walker(zone, 0, 20);
    const size_t before = walker.QueueLength();
    walker.WalkTo("Walk", 0, walker.LastX() + 100, walker.LastY(), false);
    EXPECT_EQ(walker.QueueLength() - before, 3u) << "start, one loop, end";
    EXPECT_DOUBLE_EQ(walker.LastX(), zone.Consts().WarehouseX + 100);
}

// A point aside is found also from far outside the bounds, or between bounds narrower than the
// shortest step: after a few tries it is drawn between them.
TEST(WorkZonePointTest, APointAsideAlwaysFallsBetweenTheBounds) {
    struct TCase {
        double X, From, To, Left, Right;
    };
    const TCase cases[] = {{400, 50, 200, 200, 770}, {5000, 50, 200, 200, 770}, {50, 50, 200, 40, 60}};
    SetRandomSeed(3);
    for (const TCase& c : cases) {
        for (int i = 0; i < 50; ++i) {
            const double x = PointAside(c.X, c.From, c.To, c.Left, c.Right, RandomSide);
            EXPECT_GT(x, c.Left);
            EXPECT_LT(x, c.Right);
        }
    }
}

// Clicks go to the first worker under the pointer only; a worker answers with Hello, Curse
// (CatchCursorCounter - 1 times), CatchCursor, then Hello again.
TEST_F(WorkZoneTest, ClicksReachTheFirstWorkerHitAndCycleHelloCurseCatchCursor) {
    Sublevel({{0, 1000}, {0, 1000}});
    TWorkZone zone(host);
    zone.Repopulate();
    zone.UpdateAndDraw();
    TWorker& first = *zone.Workers()[0];
    TWorker& second = *zone.Workers()[1];
    // Both stand waiting at the warehouse, one over the other.
    ASSERT_EQ(first.CurrentMotion().Name, "Wait");
    ASSERT_EQ(second.CurrentMotion().Name, "Wait");
    const int x = static_cast<int>(first.X());
    const int y = static_cast<int>(first.Y()) - 10;
    std::vector<std::string> answers;
    for (int click = 0; click < 5; ++click) {
        zone.ClickAt(x, y);
        answers.push_back(first.CurrentMotion().Name);
        EXPECT_EQ(second.ClickCount(), 0);
        EXPECT_EQ(second.CurrentMotion().Name, "Wait");
        // The answer plays out; the worker waits again.
        for (int frame = 0; frame < 30; ++frame) {
            first.UpdateAndDraw();
        }
        ASSERT_EQ(first.CurrentMotion().Name, "Wait");
    }
    EXPECT_EQ(answers, (std::vector<std::string>{"Hello", "Curse", "Curse", "CatchCursor", "Hello"}));
    zone.ClickAt(x, y - 100);
    EXPECT_EQ(first.CurrentMotion().Name, "Wait") << "a click above the picture misses";
}

// The catch of the cursor keeps input off the screen while it plays; a paused game freezes the
// cast and lifts the lock.
TEST_F(WorkZoneTest, APausedGameFreezesTheCastAndLiftsTheInputLock) {
    Sublevel({{0, 1000}});
    TWorkZone zone(host);
    zone.Repopulate();
    zone.UpdateAndDraw();
    TWorker& worker = *zone.Workers()[0];
    for (int click = 0; click < 4; ++click) {
        zone.ClickAt(static_cast<int>(worker.X()), static_cast<int>(worker.Y()) - 10);
        if (worker.CurrentMotion().Name != "CatchCursor") {
            Run(zone, 0.3);
        }
    }
    ASSERT_EQ(worker.CurrentMotion().Name, "CatchCursor");
    zone.UpdateAndDraw();
    EXPECT_GT(zone.InputLock(), 0.0);
    EXPECT_FALSE(host.InputEnabled);

    host.Bars.Clock.Paused = true;
    host.Bars.Tick(0.0);
    const double elapsed = worker.CurrentMotion().Elapsed;
    const double x = worker.X();
    Run(zone, 1.0);
    EXPECT_EQ(worker.CurrentMotion().Name, "CatchCursor");
    EXPECT_EQ(worker.CurrentMotion().Elapsed, elapsed);
    EXPECT_EQ(worker.X(), x);
    EXPECT_EQ(zone.InputLock(), 0.0);
    EXPECT_TRUE(host.InputEnabled) << "no lock is renewed while paused";

    host.Bars.Clock.Paused = false;
    host.Bars.Tick(Frame);
    zone.UpdateAndDraw();
    EXPECT_FALSE(host.InputEnabled) << "the catch goes on with play";
    zone.ClearInputLock();
    EXPECT_TRUE(host.InputEnabled);
}

// Every real brick thrown is fetched and delivered exactly once, and each delivery is told to the
// game (which charges the bonus bar).
TEST_F(WorkZoneTest, WorkersDeliverEveryRealBrickOnce) {
    host.Bars.Environment->MinBricks = 10;
    Sublevel({{0, 1000}, {0, 1000}, {3, 1000}});
    TWorkZone zone(host);
    zone.Repopulate();
    for (int i = 0; i < 6; ++i) {
        zone.LaunchBrick(320 + 60 * i, 500);
    }
    ASSERT_EQ(RealBricks(zone), 6);
    EXPECT_EQ(host.Delivered, 0) << "nothing counts before a worker brings it";
    Run(zone, 120);
    EXPECT_EQ(host.Delivered, 6);
    EXPECT_EQ(zone.BrickCount(), 0u) << "every brick was taken from the ground";
}

// A worker who drops his brick collapses; medics come from the warehouse and carry him back,
// and he works again. The dropped brick is not delivered.
TEST_F(WorkZoneTest, MedicsCarryAWorkerWhoDroppedHisBrickBackToWork) {
    Configure(
        std::regex_replace(DefaultCast(), std::regex(R"(DropBrickChance="\d+")"), R"(DropBrickChance="1")"));
    Sublevel({{0, 1000}});
    TWorkZone zone(host);
    zone.Repopulate();
    zone.LaunchBrick(700, 500);
    TWorker& worker = *zone.Workers()[0];
    double seconds = 0;
    for (; seconds < 60 && worker.State != TWorker::Collapsed; seconds += Frame) {
        zone.UpdateAndDraw();
    }
    ASSERT_EQ(worker.State, TWorker::Collapsed);
    EXPECT_EQ(zone.MedicsCount(), 1u);
    EXPECT_LT(worker.X(), 700) << "he stumbled on the way to the warehouse";
    Run(zone, 2);
    EXPECT_EQ(worker.State, TWorker::Collapsed) << "lies until the medics are there";
    Run(zone, 40);
    EXPECT_EQ(zone.MedicsCount(), 0u) << "the medics went back in and are gone";
    EXPECT_NE(worker.State, TWorker::Collapsed);
    EXPECT_EQ(host.Delivered, 0);
}

// A lost sublevel sends the workers away; the next cast enters while they still walk out, and
// they are gone once at the warehouse.
TEST_F(WorkZoneTest, WorkersOfALostSublevelLeaveWhileTheNextCastArrives) {
    Sublevel({{0, 1000}, {0, 1000}, {5, 1000}});
    TWorkZone zone(host);
    zone.Repopulate();
    zone.LaunchBrick(700, 500);
    Run(zone, 8);
    zone.EndSublevel(false);
    EXPECT_TRUE(zone.Workers().empty());
    ASSERT_EQ(zone.LeavingWorkers().size(), 3u);
    // The one who never came out is gone at once; the others walk.
    Run(zone, Frame);
    EXPECT_EQ(zone.LeavingWorkers().size(), 2u);
    for (const auto& worker : zone.LeavingWorkers()) {
        EXPECT_EQ(worker->State, TWorker::Leaving);
    }
    zone.Repopulate();
    EXPECT_EQ(zone.Workers().size(), 3u);
    EXPECT_EQ(zone.LeavingWorkers().size(), 2u);
    Run(zone, 30);
    EXPECT_TRUE(zone.LeavingWorkers().empty());
    EXPECT_EQ(zone.Workers().size(), 3u);
    zone.EndSublevel(true);
    Run(zone, 1);
    for (const auto& worker : zone.Workers()) {
        if (worker->State != TWorker::Waiting) {
            EXPECT_EQ(worker->State, TWorker::Happy);
        }
    }
}

// A striking worker leaves when no brick came for longer than its own LeavingTime.
TEST_F(WorkZoneTest, AStrikingWorkerLeavesAfterItsOwnLeavingTime) {
    Sublevel({{0, 15}, {0, 1000}});
    TWorkZone zone(host);
    zone.Repopulate();
    Run(zone, 14);
    EXPECT_NE(zone.Workers()[0]->State, TWorker::Leaving);
    Run(zone, 40);
    ASSERT_EQ(zone.Workers().size(), 1u) << "the impatient one left and is gone";
    EXPECT_EQ(zone.Workers()[0]->LeavingTime(), 1000);
}

// A box collected falls onto the platform as a stone; the servant pushes it off, three big workers
// come and drag it to the warehouse.
TEST_F(WorkZoneTest, AStoneIsPushedOffThePlatformAndDraggedHome) {
    Sublevel({});
    TWorkZone zone(host);
    zone.Repopulate();
    zone.DropStone(false, 500, 500);
    Run(zone, 1);
    EXPECT_TRUE(zone.HasStoneOnPlatform());
    EXPECT_EQ(std::count(host.Bars.Sounds.begin(), host.Bars.Sounds.end(), TStone::LandingSound), 1);
    Run(zone, 120);
    EXPECT_FALSE(zone.HasStoneOnPlatform());
    EXPECT_EQ(std::count(host.Bars.Sounds.begin(), host.Bars.Sounds.end(), "StoneSlide"), 1);
}

TEST_F(WorkZoneTest, AMissingCharacterOrMotionIsNamedInTheError) {
    struct TCase {
        std::string Removed;
        std::string Message;
    };
    const TCase cases[] = {
        {"<Character Id=\"Feeder\"", "TCharacter.Create.Node: Character \"Feeder\" not found"},
        {"<Motion Id=\"WalkLoop\"", "TCharacter.GetMotionConfig: Motion \"WalkLoop\" not found"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Removed);
        std::string cast = DefaultCast();
        // The Worker's motion is found first; removing it from every character the servant reads
        // is enough for the servant's walk at creation.
        for (size_t at = cast.find(c.Removed); at != std::string::npos; at = cast.find(c.Removed)) {
            cast.replace(at, c.Removed.size(), "<Unused Id=\"x\"");
            const size_t end = cast.find(c.Removed[1] == 'C' ? "</Character>" : "</Motion>", at);
            cast.replace(end, c.Removed[1] == 'C' ? 12 : 9, c.Removed[1] == 'C' ? "</Unused>" : "</Unused>");
        }
        Configure(cast);
        Sublevel({{0, 20}});
        TWorkZone zone(host);
        try {
            zone.Repopulate();
            Run(zone, 1);
            ADD_FAILURE() << "no error";
        } catch (const EGError& error) {
            EXPECT_EQ(error.what(), c.Message);
        }
    }
}

// During the pause the bricks in flight are out of sight, also those thrown meanwhile.
TEST_F(WorkZoneTest, HiddenFlyingBricksIncludeThoseThrownWhileHidden) {
    Sublevel({});
    TWorkZone zone(host);
    auto visible = [&zone] {
        return std::count_if(zone.Bricks().begin(), zone.Bricks().end(),
                             [](const auto& brick) { return brick->Visible(); });
    };
    for (int i = 0; i < 3; ++i) {
        zone.LaunchBrick(400, 300);
    }
    EXPECT_EQ(visible(), 3);
    zone.ShowFlyingBricks(false);
    zone.LaunchBrick(300, 300);
    EXPECT_EQ(zone.BricksInFlight(), 4u);
    EXPECT_EQ(visible(), 0);
    zone.ShowFlyingBricks(true);
    EXPECT_EQ(visible(), 4);
}

} // namespace qm::test
