/*
 * Moves the stones from the board to the warehouse through motion queues that are checked each
 * frame. A stone appears under its cell, falls onto the platform and plays the landing sound. The
 * servant wanders and works on the platform, walks to any stone it finds there, and pushes that
 * stone off the left end so that it slides to the ground. The work zone then makes a crew of big
 * workers for the stone; they walk to it and, once all of them have arrived, drag it home with the
 * stone.
 */
#include "UStones.h"

#include "UWorkZone.h"
#include "UWorkZoneHost.h"

namespace qm {

namespace {

// So fast that the stone is at its start at once.
constexpr double AtOnce = 1e15;
// How far a stone slides out beyond the platform's end as it falls to the ground.
constexpr double SlideOut = 35.0;
// Big workers come out of the warehouse this much above or below the stone's line.
constexpr double CrewSpread = 10.0;
// The range of distances given to PointAside when picking the servant's next spot on the platform.
constexpr double WanderFrom = 50.0;
constexpr double WanderTo = 200.0;

} // namespace

TStone::TStone(TWorkZone& zone, bool cap, double x, double y, double cellWidth, double cellHeight)
    : TCharacter(zone, cap ? "StoneCap" : "StoneBox"), FLift(Config.Node().GetFloat("Y")) {
    const double startX = x + cellWidth / 2;
    // The first motion, at AtOnce speed, puts the stone at the bottom centre of the cell straight
    // away. The second drops it at FallSpeed to the platform line, raised by its lift.
    QueueMotion("Stone", 1, startX, y + cellHeight, AtOnce);
    QueueMotion("Stone", 1, startX, Consts.StoneOnPlatformY + FLift, Config.Node().GetFloat("FallSpeed"));
    State = Falling;
}

void TStone::PushOff() {
    WalkTo("Drag", -1, Consts.PlatformLeft, Consts.StoneOnPlatformY + FLift, false);
    // LastX is the platform's left end, where the queued drag stops, so the stone lands SlideOut
    // to the left of it.
    QueueMotion("SlideDown", 1, LastX() - SlideOut, Consts.StoneOnGroundY + FLift, 1.0);
    State = Pushed;
}

void TStone::DragHome() {
    WalkTo("Drag", -1, Consts.WarehouseX, FLift + Consts.StoneOnGroundY, false);
    State = Dragged;
}

void TStone::UpdateAndDraw() {
    PlayMotions();
    // State changes only after the whole queue has played, so Falling becomes OnPlatform at the
    // moment of landing.
    if (!QueueDone()) {
        return;
    }
    if (State == Falling) {
        State = OnPlatform;
        Host.BrickHost().PlaySound(LandingSound);
    } else if (State == Pushed) {
        State = OnGround;
    }
}

TBigWorker::TBigWorker(TWorkZone& zone, int index, const TStone& stone)
    : TCharacter(zone, "BigWorker" + std::to_string(index + 1)), FIndex(index) {
    StopMotion();
    // Each crew member starts at a random height within CrewSpread above or below the stone's
    // ground line.
    PlaceAt(1, Consts.WarehouseX, Consts.StoneOnGroundY + UniformIn(-CrewSpread, CrewSpread));
    const IGXMLNode& node = Config.Node();
    // The last crew member walks facing -1 and the others face 1.
    WalkTo("Walk", index == CrewSize - 1 ? -1 : 1, stone.X() + node.GetFloat("StoneDX"),
           Consts.StoneOnGroundY + node.GetFloat("StoneDY"), true);
    State = Coming;
}

void TBigWorker::DragHome() {
    const IGXMLNode& node = Config.Node();
    WalkTo("Drag", -1, Consts.WarehouseX + node.GetFloat("StoneDX"),
           Consts.StoneOnGroundY + node.GetFloat("StoneDY"), false);
    State = Dragging;
}

void TBigWorker::UpdateAndDraw() {
    PlayMotions();
    // TWorkZone::HandleStones waits until all three members are AtStone before it starts the drag.
    if (State == Coming && QueueDone()) {
        State = AtStone;
    }
}

TServant::TServant(TWorkZone& zone) : TCharacter(zone, "Servant") {
    StopMotion();
    PlaceAt(1, (Consts.PlatformLeft + Consts.PlatformRight) / 2,
            (Consts.PlatformTop + Consts.PlatformBottom) / 2);
    Wander();
}

void TServant::Wander() {
    const double x =
        PointAside(LastX(), WanderFrom, WanderTo, Consts.PlatformLeft, Consts.PlatformRight, RandomSide);
    WalkTo("Walk", 0, x, UniformIn(Consts.PlatformTop, Consts.PlatformBottom), true);
    // The stone is forgotten here; RunRules sets it again when it finds a stone on the platform.
    FStone = nullptr;
    State = Wandering;
}

void TServant::Push() {
    const IGXMLNode& node = Config.Node();
    if (FStone) {
        // The stone's own drag is queued in the same call as the servant's push.
        FStone->PushOff();
    }
    WalkTo("Push", -1, Consts.PlatformLeft + node.GetFloat("StoneDX"), LastY(), false);
    State = Pushing;
}

void TServant::RunRules() {
    // A stone on the platform interrupts only wandering or working; a servant who is praying or
    // pushing finishes that first.
    if (State == Wandering || State == Working) {
        if (TStone* stone = Zone.StoneOnPlatform()) {
            const IGXMLNode& node = Config.Node();
            FStone = stone;
            WalkTo("Walk", -1, stone->X() + node.GetFloat("StoneDX"),
                   Consts.StoneOnPlatformY + node.GetFloat("StoneDY"), true);
            State = ToStone;
            return;
        }
    }
    switch (State) {
    case Wandering:
        QueueMotion(Numbered("Work", 1 + RandomBelow(WorkMotions)), LastFacing(), LastX(), LastY(), 1.0);
        State = Working;
        break;
    case Working:
        // With a PrayChance of N, about one work spell in N ends in prayer near the platform's
        // left end. Otherwise the servant wanders on.
        if (RandomBelow(Config.Node().GetInt("PrayChance")) == 0) {
            WalkTo("Walk", -1, Consts.PlatformLeft + PrayInset,
                   (Consts.PlatformTop + Consts.PlatformBottom) / 2, true);
            QueueMotion("Pray", -1, LastX(), LastY(), 1.0);
            State = Praying;
        } else {
            Wander();
        }
        break;
    case ToStone:
        Push();
        break;
    case Praying:
    case Pushing:
        Wander();
        break;
    default:
        break;
    }
}

void TServant::UpdateAndDraw() {
    // The rules run before the motions play, so a new step starts in the same frame that the old
    // queue empties.
    if (QueueDone()) {
        RunRules();
    }
    PlayMotions();
}

} // namespace qm
