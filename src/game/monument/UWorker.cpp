/*
 * Drives each worker through a state machine. PickTask chooses the next errand by priority, and
 * the errand methods queue walks and motions and set State. When the queue runs out, UpdateAndDraw
 * calls RunRules, which acts on the state the errand left behind. Hunger and tiredness are
 * countdowns that fall every frame; Enter resets both, reaching the feeder resets hunger and a
 * finished lounge resets tiredness. A claimed brick is held in FBrick and a feeder place in
 * FFeeder, and the rules and EndSublevel hand them back so the brick can be fetched again and the
 * feeder's Serving count stays balanced.
 */
#include "UWorker.h"

#include "UVisitors.h"
#include "UWorkZone.h"
#include "UWorkZoneHost.h"

#include <algorithm>

namespace qm {

namespace {

// The pause before a worker comes out of the warehouse is drawn uniformly between these two
// bounds.
constexpr double EnterWaitFrom = 3.0;
constexpr double EnterWaitTo = 4.0;
// How far a worker wanders, walks away to eat, and walks to strike.
constexpr double WanderFrom = 50.0;
constexpr double WanderTo = 200.0;
constexpr double EatFrom = 100.0;
constexpr double EatTo = 200.0;
constexpr double StrikeFrom = 50.0;
constexpr double StrikeTo = 100.0;
// A wander keeps the preferred side 49 times in 50.
constexpr int PreferredSideOdds = 50;
// On a lost sublevel, each worker's pause before leaving is drawn between 0 and this bound.
constexpr double LostWaitTo = 1.0;

} // namespace

// The worker starts Waiting, and only Enter brings it out; the brick count and leaving time are
// only stored here.
TWorker::TWorker(TWorkZone& zone, int bricks, double leavingTime)
    : TCharacter(zone, "Worker"), FBricks(bricks), FLeavingTime(leavingTime) {
    State = Waiting;
}

// The first errand is always a lounge: Lounge replaces Entering with Lounging, so the worker takes
// no brick until that lounge has been played out.
void TWorker::Enter() {
    WaitFor(UniformIn(EnterWaitFrom, EnterWaitTo));
    HungryTimer = Vary(Config.Node().GetFloat("HungryTime"));
    TireTimer = Vary(Config.Node().GetFloat("TireTime"));
    State = Entering;
    Lounge();
}

// One of the AwayMotions (two) numbered away walks is chosen; RunRules turns Leaving into Gone
// when the walk ends.
void TWorker::Leave() {
    WalkTo("Away" + std::to_string(1 + RandomBelow(AwayMotions)), -1, Consts.WarehouseX, Consts.WarehouseY,
           true);
    State = Leaving;
}

// A negative timer means it has run out. Food wins only when a feeder exists and is Ready;
// otherwise rest comes before bricks, and the worker strikes when nothing else is left.
void TWorker::PickTask() {
    TFeeder* feeder = Zone.Feeder();
    if (HungryTimer < 0.0 && feeder && feeder->State == TFeeder::Ready) {
        GoToFeeder(*feeder);
    } else if (TireTimer < 0.0) {
        Lounge();
    } else if (TBrick* brick = Zone.FreeBrick()) {
        FetchBrick(*brick);
    } else {
        Strike();
    }
}

// The worker stands FeederWorkerX to the feeder's facing side and turns back toward it: with
// facing 1 and an offset of 30, x is the feeder's x plus 30. Serving counts up here and counts
// down in RunRules or EndSublevel.
void TWorker::GoToFeeder(TFeeder& feeder) {
    const double offset = Config.Node().GetFloat("FeederWorkerX");
    WalkTo("Walk", -feeder.Facing(), feeder.X() + feeder.Facing() * offset,
           feeder.Y() + Config.Node().GetFloat("FeederWorkerY"), true);
    QueueMotion("TakeFood", LastFacing(), LastX(), LastY(), 1.0);
    ++feeder.Serving;
    FFeeder = &feeder;
    State = ToFeeder;
}

// The brick is marked Claimed before the walk, and ReleaseBrick returns it to Lying if the
// sublevel ends first.
void TWorker::FetchBrick(TBrick& brick) {
    brick.SetState(TBrick::Claimed);
    FBrick = &brick;
    WalkTo("Walk", -1, brick.X() + Config.Node().GetFloat("BrickWorkerX"),
           brick.Y() + Config.Node().GetFloat("BrickWorkerY"), true);
    State = ToBrick;
}

// The ground brick is finished as soon as it is lifted. With a chance of one in DropBrickChance
// (for example one pickup in ten when it is 10), and only right of Consts.Left, the worker walks
// to a random x between Left and itself and drops the brick. RunRules turns that into a collapse.
void TWorker::PickUp() {
    if (FBrick) {
        FBrick->SetState(TBrick::Finished);
        FBrick = nullptr;
    }
    if (RandomBelow(Config.Node().GetInt("DropBrickChance")) == 0 && X() > Consts.Left) {
        WalkTo("CarryBrick", -1, UniformIn(Consts.Left, X()), Y(), true);
        QueueMotion("Drop", -1, LastX(), LastY(), 1.0);
        State = Dropping;
    } else {
        WalkTo("CarryBrick", -1, Consts.WarehouseX, Consts.WarehouseY, true);
        State = Carrying;
    }
}

// The second wander keeps the facing of the lounge motion, except one time in 50.
void TWorker::Lounge() {
    WalkAside(WanderFrom, WanderTo, 0);
    const int lounges = Config.Node().GetInt("LoungeAnimations");
    QueueMotion(Numbered("Lounge", 1 + RandomBelow(lounges)), LastFacing(), LastX(), LastY(), 1.0);
    WalkAside(WanderFrom, WanderTo, LastFacing());
    State = Lounging;
}

void TWorker::Strike() {
    WalkAside(StrikeFrom, StrikeTo, 0);
    QueueMotion("Strike", LastFacing(), LastX(), LastY(), 1.0);
    State = Striking;
}

void TWorker::Eat() {
    WalkAside(EatFrom, EatTo, 0);
    QueueMotion("Eat", LastFacing(), LastX(), LastY(), 1.0);
    State = Eating;
}

void TWorker::CheerAgain() {
    QueueMotion(Numbered("Happy", 1 + RandomBelow(HappyMotions)), LastFacing(), LastX(), LastY(), 1.0);
    State = Happy;
}

// When the last queued x lies left of the ground, the worker heads for a random x across the whole
// ground instead of a point aside. The y is drawn anew between Top and Bottom every time.
void TWorker::WalkAside(double a, double b, int preferred) {
    double x = LastX();
    if (x >= Consts.Left) {
        x = PointAside(x, a, b, Consts.Left, Consts.Right, [preferred] {
            if (preferred == 0) {
                return RandomSide();
            }
            return RandomBelow(PreferredSideOdds) == 0 ? -preferred : preferred;
        });
    } else {
        x = UniformIn(Consts.Left, Consts.Right);
    }
    WalkTo("Walk", 0, x, UniformIn(Consts.Top, Consts.Bottom), true);
}

void TWorker::ReleaseBrick() {
    if (FBrick) {
        FBrick->SetState(TBrick::Lying);
        FBrick = nullptr;
    }
}

// The click count chooses the key. With CatchCursorCounter 3, clicks run Hello, Curse, Curse,
// CatchCursor, and then the count wraps to 0 and starts again. When the current motion has no such
// key, nothing plays and the count does not advance.
void TWorker::React() {
    const TMotion& motion = CurrentMotion();
    if (!motion.Node) {
        return;
    }
    const int counter = Config.Node().GetInt("CatchCursorCounter");
    const char* key = FClickCount == 0 ? "Hello" : FClickCount < counter ? "Curse" : "CatchCursor";
    const std::string reaction = motion.Node->GetStringDef(key, "");
    if (reaction.empty()) {
        return;
    }
    if (++FClickCount > counter) {
        FClickCount = 0;
    }
    Interrupt(reaction, 1.0);
}

void TWorker::EndSublevel(bool won) {
    if (State == Collapsed) {
        return;
    }
    if (State == Waiting) {
        // Never came out: nothing to see.
        if (!won) {
            State = Gone;
        }
        return;
    }
    // The load is read before ReleaseBrick and StopMotion reset things, so a worker that was
    // carrying or dropping throws its brick out first.
    const bool holding = State == Carrying || State == Dropping;
    ReleaseBrick();
    // Only a worker still on its way to the feeder holds a Serving place.
    if (FFeeder && State == ToFeeder) {
        --FFeeder->Serving;
    }
    FFeeder = nullptr;
    StopMotion();
    if (holding) {
        QueueMotion("ThrowOutBrick", LastFacing(), LastX(), LastY(), 1.0);
    }
    if (won) {
        CheerAgain();
    } else {
        WaitFor(UniformIn(0.0, LostWaitTo));
        Leave();
    }
}

// Free lets the worker take a new task; facing 1 is set at the warehouse.
void TWorker::Recover() {
    StopMotion();
    PlaceAt(1, Consts.WarehouseX, Consts.WarehouseY);
    State = Free;
}

void TWorker::RunRules() {
    switch (State) {
    case ToFeeder:
        HungryTimer = Vary(Config.Node().GetFloat("HungryTime"));
        if (FFeeder) {
            --FFeeder->Serving;
            FFeeder = nullptr;
        }
        Eat();
        break;
    case ToBrick:
        PickUp();
        break;
    case Carrying:
        Zone.DeliverBrick();
        State = Free;
        break;
    case Dropping:
        State = Collapsed;
        Zone.CallMedics(*this);
        break;
    case Lounging:
        TireTimer = Vary(Config.Node().GetFloat("TireTime"));
        State = Free;
        break;
    case Eating:
    case Striking:
        State = Free;
        break;
    case Leaving:
        State = Gone;
        break;
    // Cheering loops: each finished cheer queues another until something else stops it.
    case Happy:
        CheerAgain();
        break;
    default:
        break;
    }
}

// The timers fall even while the worker waits or strikes. The rules run before PlayMotions, so a
// motion they queue plays in this same call.
void TWorker::UpdateAndDraw() {
    HungryTimer -= FrameTime();
    TireTimer -= FrameTime();
    if (QueueDone()) {
        RunRules();
    }
    PlayMotions();
}

} // namespace qm
