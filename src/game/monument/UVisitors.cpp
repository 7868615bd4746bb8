/*
 * Runs the feeder, the baby and the lover as small state machines. Each frame the feeder and the
 * baby count down their come-in and go-away timers. When their motion queue is empty, they pick
 * their next step. Both wait off stage, come in after ComeInTime, roam the ground, and go out when
 * their time is up or the sublevel ends. Each time the baby leaves, the lover runs after it. Every
 * timer is drawn again through Vary each time it restarts.
 */
#include "UVisitors.h"

#include "UWorkZone.h"

namespace qm {

namespace {

// A visitor comes in this far either side of the middle of the ground.
constexpr double ComeInSpread = 200.0;
// The range of distances given to PointAside when picking a visitor's next point on the ground.
constexpr double MoveFrom = 50.0;
constexpr double MoveTo = 200.0;
// The baby leaves only from the right part of the ground, where the way out is.
constexpr double BabyExitShare = 0.3;

} // namespace

void ComeIn(TCharacter& visitor, const TWorkZoneConsts& consts) {
    // The x lands within ComeInSpread of the ground's middle. With Left 0 and Right 800, that is
    // between 200 and 600.
    visitor.WalkTo("Walk", RandomSide(),
                   (consts.Left + consts.Right) / 2 + UniformIn(-ComeInSpread, ComeInSpread),
                   UniformIn(consts.Top, consts.Bottom), true);
}

void MoveOn(TCharacter& visitor, TWorkZone& zone) {
    const TWorkZoneConsts& consts = zone.Consts();
    const double x = PointAside(visitor.LastX(), MoveFrom, MoveTo, consts.Left, consts.Right, RandomSide);
    visitor.WalkTo("Walk", RandomSide(), x, UniformIn(consts.Top, consts.Bottom), true);
}

TFeeder::TFeeder(TWorkZone& zone) : TCharacter(zone, "Feeder") {
    // The feeder starts off stage at the warehouse's height and stays Outside until ComeInTimer
    // drops below zero.
    PlaceAt(-1, OffstageX, Consts.WarehouseY);
    ComeInTimer = Vary(Config.Node().GetFloat("ComeInTime"));
    State = Outside;
}

void TFeeder::GoOut() {
    WalkTo("Walk", 1, OffstageX, Consts.WarehouseY, false);
    // The come-in timer restarts as the feeder leaves, so the next visit is counted from this
    // moment.
    ComeInTimer = Vary(Config.Node().GetFloat("ComeInTime"));
    State = GoingOut;
}

void TFeeder::RunRules() {
    // The end of the sublevel sends out a visitor who is Arrived or Ready/Charmed; other states
    // carry on as usual.
    if (Zone.SublevelOver() && (State == Arrived || State == Ready)) {
        GoOut();
        return;
    }
    switch (State) {
    case Outside:
        if (ComeInTimer < 0.0) {
            ComeIn(*this, Consts);
            State = Arrived;
            // GoAwayTimer restarts only on arrival, so the length of the stay is measured from
            // coming in.
            GoAwayTimer = Vary(Config.Node().GetFloat("GoAwayTime"));
        }
        break;
    case Arrived: {
        // Queues between one and MostInvites invite motions, each picked from the InviteMotions
        // variants.
        const int times = 1 + RandomBelow(MostInvites);
        for (int i = 0; i < times; ++i) {
            QueueMotion(Numbered("Invite", 1 + RandomBelow(InviteMotions)), LastFacing(), LastX(), LastY(),
                        1.0);
        }
        State = Ready;
        break;
    }
    case Ready:
        // While any worker walks to the basket or eats, the feeder keeps inviting. It neither
        // moves nor leaves, even after its GoAwayTimer has run out.
        if (Serving >= 1) {
            QueueMotion(Numbered("Invite", 1), LastFacing(), LastX(), LastY(), 1.0);
        } else if (GoAwayTimer >= 0.0) {
            MoveOn(*this, Zone);
            State = Arrived;
        } else {
            GoOut();
        }
        break;
    case GoingOut:
        // Reached only once the walk off stage has played out, because RunRules runs only on an
        // empty queue.
        State = Outside;
        break;
    default:
        break;
    }
}

void TFeeder::UpdateAndDraw() {
    // Both timers run down every frame, even while motions play, but they are compared only when
    // the queue empties.
    ComeInTimer -= FrameTime();
    GoAwayTimer -= FrameTime();
    if (QueueDone()) {
        RunRules();
    }
    PlayMotions();
}

TLover::TLover(TWorkZone& zone) : TCharacter(zone, "Lover") {}

void TLover::RunAfterBaby() {
    StopMotion();
    PlaceAt(1, Consts.WarehouseX, Consts.WarehouseY);
    // The lover starts over at the warehouse and waits Delay seconds before running off stage.
    WaitFor(Config.Node().GetFloat("Delay"));
    WalkTo("Run", 1, OffstageX, Consts.WarehouseY, true);
}

TBaby::TBaby(TWorkZone& zone, TLover& lover) : TCharacter(zone, "Baby"), FLover(lover) {
    PlaceAt(-1, OffstageX, Consts.WarehouseY);
    ComeInTimer = Vary(Config.Node().GetFloat("ComeInTime"));
    State = Outside;
}

void TBaby::GoOut() {
    WalkTo("Walk", 1, OffstageX, Consts.WarehouseY, false);
    ComeInTimer = Vary(Config.Node().GetFloat("ComeInTime"));
    State = GoingOut;
    // Each exit of the baby restarts the lover from the warehouse, stopping whatever it was doing.
    FLover.RunAfterBaby();
}

void TBaby::RunRules() {
    if (Zone.SublevelOver() && (State == Arrived || State == Charmed)) {
        GoOut();
        return;
    }
    switch (State) {
    case Outside:
        if (ComeInTimer < 0.0) {
            ComeIn(*this, Consts);
            State = Arrived;
            GoAwayTimer = Vary(Config.Node().GetFloat("GoAwayTime"));
        }
        break;
    case Arrived:
        QueueMotion("Charming", LastFacing(), LastX(), LastY(), 1.0);
        State = Charmed;
        break;
    case Charmed:
        // The baby leaves only when its time is up and it stands right of BabyExitShare times
        // (Left + Right). With Left 0 and Right 800, that means x above 240. Otherwise it keeps
        // roaming, so it can stay past its time.
        if (GoAwayTimer < 0.0 && X() > BabyExitShare * (Consts.Left + Consts.Right)) {
            GoOut();
        } else {
            MoveOn(*this, Zone);
            State = Arrived;
        }
        break;
    case GoingOut:
        State = Outside;
        break;
    default:
        break;
    }
}

void TBaby::UpdateAndDraw() {
    ComeInTimer -= FrameTime();
    GoAwayTimer -= FrameTime();
    if (QueueDone()) {
        RunRules();
    }
    PlayMotions();
}

} // namespace qm
