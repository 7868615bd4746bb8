/*
 * Builds and plays a character's queue of motions. QueueMotion, PlaceAt, WaitFor and WalkTo append
 * motions, each chained from the end point of the one before. Interrupt pushes a motion in front,
 * and StopMotion replaces the queue with a single placement, so the queue always holds at least
 * one motion for X, Y and Facing to read at its head. A motion's animotion and duration are built
 * only when it reaches the head (Activate). Each frame PlayMotions adds the game clock's step to
 * the head, moves on once the head has played out, and draws the head at its interpolated point.
 * The random helpers and configuration lookups used by the character classes sit here as well.
 */
#include "UCharacter.h"

#include "UGError.h"
#include "UGRandom.h"
#include "UGStrings.h"
#include "UGTimer.h"
#include "UWorkZone.h"
#include "UWorkZoneHost.h"

#include <algorithm>
#include <cmath>

namespace qm {

namespace {

// Below this a motion has no length: the character is at its end at once.
constexpr double NoDuration = 0.0001;
// Walking to a point this near moves no one.
constexpr double StandingDistance = 0.1;
// Vary averages this many draws; more draws would narrow its spread around x.
constexpr int VaryDraws = 20;
// A point far outside the ground, or a ground narrower than the step, finds no point aside.
constexpr int AsideTries = 20;

// The longest time line over the channels: the sum of each channel's segment lengths.
double AnimotionLength(IGAnimotion& animotion) {
    // The root and every present channel are measured. A negative segment length counts as none,
    // and an animotion without segments measures 0, which Activate turns into a duration of 0.
    double longest = 0.0;
    auto measure = [&longest](const TGActiveChannel& channel) {
        double sum = 0.0;
        for (int i = 0; i < channel.SegmentCount(); ++i) {
            sum += std::max(0.0, channel.Segment(i).Length);
        }
        longest = std::max(longest, sum);
    };
    measure(animotion.GetRoot());
    for (int id = 0; id < IGAnimotion::ChannelCount; ++id) {
        if (animotion.HasChannel(id)) {
            measure(animotion.GetChannel(id));
        }
    }
    return longest;
}

// Zero counts as -1; WalkTo calls it only once |dx| exceeds StandingDistance.
int Sign(double value) {
    return value > 0.0 ? 1 : -1;
}

} // namespace

// Every attribute is read with GetFloat or GetInt, none with a default.
TWorkZoneConsts::TWorkZoneConsts(const IGXMLNode& zone)
    : Left(zone.GetFloat("Left")), Top(zone.GetFloat("Top")), Right(zone.GetFloat("Right")),
      Bottom(zone.GetFloat("Bottom")), WarehouseX(zone.GetFloat("WarehouseX")),
      WarehouseY(zone.GetFloat("WarehouseY")), WorkerCount(zone.GetInt("WorkerCount")),
      StoneOnGroundY(zone.GetFloat("StoneOnGroundY")), StoneOnPlatformY(zone.GetFloat("StoneOnPlatformY")),
      PlatformLeft(zone.GetFloat("PlatformLeft")), PlatformTop(zone.GetFloat("PlatformTop")),
      PlatformRight(zone.GetFloat("PlatformRight")), PlatformBottom(zone.GetFloat("PlatformBottom")) {}

double UniformIn(double a, double b) {
    return a + RandomFloat() * (b - a);
}

// Each draw has mean 1, so the result has mean x and stays in [0, 2x), with a standard spread of
// about 0.13 x.
double Vary(double x) {
    double sum = 0.0;
    for (int i = 0; i < VaryDraws; ++i) {
        sum += UniformIn(0.0, 2.0);
    }
    return x * sum / VaryDraws;
}

int RandomSide() {
    return Random(2) == 0 ? -1 : 1;
}

// Random takes an unsigned bound, so 0 and negative n are answered with 0 without drawing.
int RandomBelow(int n) {
    return n > 0 ? static_cast<int>(Random(static_cast<uint32_t>(n))) : 0;
}

// side() is called anew on each try, so successive tries may fall on either side; a candidate
// exactly on left or right is rejected.
double PointAside(double x, double a, double b, double left, double right, const std::function<int()>& side) {
    for (int i = 0; i < AsideTries; ++i) {
        const double candidate = x + side() * UniformIn(a, b);
        if (left < candidate && candidate < right) {
            return candidate;
        }
    }
    return UniformIn(left, right);
}

// %02d only pads, so 123 stays "123".
std::string Numbered(const std::string& base, int number) {
    return base + Format("%02d", number);
}

// The first Character with a matching Id is taken. Motions with the same Id keep the first, since
// emplace does not replace, and a motion without Id is stored under the empty name.
TCharacterConfig::TCharacterConfig(const IGXMLNode& root, const std::string& id) : FId(id) {
    if (PGXMLCollection characters = root.GetCollection("Character")) {
        for (size_t i = 0; i < characters->Count() && !FNode; ++i) {
            PGXMLNode node = characters->GetItem(i);
            if (node->GetStringDef("Id", "") == id) {
                FNode = node;
            }
        }
    }
    if (!FNode) {
        throw EGError("TCharacter.Create.Node", Format("Character \"%s\" not found", id.c_str()));
    }
    if (PGXMLCollection motions = FNode->GetCollection("Motion")) {
        for (size_t i = 0; i < motions->Count(); ++i) {
            PGXMLNode motion = motions->GetItem(i);
            FMotions.emplace(motion->GetStringDef("Id", ""), motion);
        }
    }
}

PGXMLNode TCharacterConfig::Motion(const std::string& name) const {
    auto found = FMotions.find(name);
    if (found == FMotions.end()) {
        throw EGError("TCharacter.GetMotionConfig", Format("Motion \"%s\" not found", name.c_str()));
    }
    return found->second;
}

// Consts is copied from the zone, while Config stays a reference to the zone's configuration.
TCharacter::TCharacter(TWorkZone& zone, const std::string& id)
    : Zone(zone), Host(zone.Host()), Consts(zone.Consts()), Config(zone.CharacterConfig(id)) {
    // The queue is never empty: a character starts standing at the warehouse.
    PlaceAt(1, Consts.WarehouseX, Consts.WarehouseY);
}

// Motions advance by the game clock's step, not by the interface clock.
double TCharacter::FrameTime() const {
    return Host.BrickHost().GameClock().Step;
}

// A motion joins from where the queue ends; only the first motion of an empty queue starts at its
// own end point. It is activated here only when it becomes the head, that is when the queue was
// empty; otherwise PlayMotions activates it when its turn comes.
TMotion& TCharacter::Append(const std::string& name, int facing, double x, double y, double speed) {
    TMotion motion;
    motion.Name = name;
    if (!name.empty()) {
        motion.Node = Config.Motion(name);
    }
    if (FQueue.empty()) {
        motion.StartX = x;
        motion.StartY = y;
    } else {
        motion.StartX = LastX();
        motion.StartY = LastY();
    }
    motion.EndX = x;
    motion.EndY = y;
    motion.Facing = facing;
    motion.Speed = speed;
    FQueue.push_back(std::move(motion));
    if (FQueue.size() == 1) {
        Activate(FQueue.front());
    }
    return FQueue.back();
}

void TCharacter::QueueMotion(const std::string& name, int facing, double x, double y, double speed) {
    Append(name, facing, x, y, speed);
}

// Start and end are both (x, y), so the placement moves between no two points; having no
// animotion, it gets a duration of 0 from Activate and is left on the next frame.
void TCharacter::PlaceAt(int facing, double x, double y) {
    TMotion& motion = Append("", facing, x, y, 1.0);
    motion.StartX = x;
    motion.StartY = y;
}

// Speed is 1/seconds and Activate divides the animotion's length by it. A Wait animotion 1 s long
// and seconds = 3 give speed 1/3 and a duration of 3 s, and Update plays its frames a third as
// fast. The NoDuration floor keeps 0 or negative seconds from dividing by zero.
void TCharacter::WaitFor(double seconds) {
    QueueMotion("Wait", LastFacing(), LastX(), LastY(), 1.0 / std::max(seconds, NoDuration));
}

// LastX and LastY move with every motion queued, so each Loop starts where the one before ended.
// Only the Loops move the character, and only they take the varied and doubled speed.
void TCharacter::WalkTo(const std::string& base, int facing, double x, double y, bool randomSpeed) {
    const double dx = x - LastX();
    if (std::abs(dx) <= StandingDistance) {
        if (facing != 0 && facing != LastFacing()) {
            QueueMotion(base + "Turn", facing, LastX(), LastY(), 1.0);
        }
        return;
    }
    const int direction = Sign(dx);
    if (facing == 0) {
        facing = direction;
    }
    const double stepWidth = Config.Motion(base + "Loop")->GetFloat("StepWidth");
    double speed = randomSpeed ? Vary(1.0) : 1.0;
    if (Host.WorkersSpedUp()) {
        speed *= 2.0;
    }
    if (direction != LastFacing()) {
        QueueMotion(base + "Turn", direction, LastX(), LastY(), 1.0);
    }
    // At least one step, also when the distance rounds to none or the step has no width.
    const double distance = std::abs(std::round(dx));
    // E.g. dx = 95 and StepWidth 30 give ceil(95 / 30) = 4 steps of 23.75. dx = -0.4 passes the
    // standing check but rounds to 0, leaving one step of -0.4.
    const int steps = stepWidth > 0.0 ? std::max(1, static_cast<int>(std::ceil(distance / stepWidth))) : 1;
    const double stepX = dx / steps;
    const double stepY = (y - LastY()) / steps;
    QueueMotion(base + "Start", direction, LastX(), LastY(), 1.0);
    for (int i = 0; i < steps; ++i) {
        QueueMotion(base + "Loop", direction, LastX() + stepX, LastY() + stepY, speed);
    }
    QueueMotion(base + "End", direction, LastX(), LastY(), 1.0);
    // The last turn is queued only when the caller asked to end facing away from the direction of
    // travel.
    if (facing != direction) {
        QueueMotion(base + "Turn", facing, LastX(), LastY(), 1.0);
    }
}

// The interrupting motion starts and ends at the current point, so it moves no one. The old head
// stays behind it with its Elapsed and its known Duration; when the interruption is popped,
// Activate returns at once and the old motion resumes where it stopped.
void TCharacter::Interrupt(const std::string& name, double speed) {
    TMotion motion;
    motion.Name = name;
    motion.Node = Config.Motion(name);
    motion.StartX = motion.EndX = X();
    motion.StartY = motion.EndY = Y();
    motion.Facing = Facing();
    motion.Speed = speed;
    FQueue.push_front(std::move(motion));
    Activate(FQueue.front());
}

// Position and facing are read before clearing, since X, Y and Facing read the head; the new
// placement keeps the queue from being empty.
void TCharacter::StopMotion() {
    const double x = X();
    const double y = Y();
    const int facing = Facing();
    FQueue.clear();
    PlaceAt(facing, x, y);
}

// Runs once per motion: a known duration means it was built already. So a motion resumed after an
// interruption does not play its sound again.
void TCharacter::Activate(TMotion& motion) {
    if (motion.Duration != TMotion::UnknownDuration) {
        return;
    }
    if (!motion.Node) {
        motion.Duration = 0.0;
        return;
    }
    motion.Animotion = std::make_shared<TGAnimotion>(Host.BrickHost().ResManager(), nullptr);
    motion.Animotion->Import(*motion.Node);
    motion.Duration = AnimotionLength(*motion.Animotion) / motion.Speed;
    // Footsteps, a stone's scrape: the motion names the sound it makes as it starts.
    const std::string sound = motion.Node->GetStringDef("Sound", "");
    if (!sound.empty()) {
        Zone.PlaySound(sound);
    }
}

// A motion not yet activated stands at its start; one shorter than NoDuration, such as a
// placement, is at its end at once.
double TCharacter::Progress(const TMotion& motion) const {
    if (motion.Duration == TMotion::UnknownDuration) {
        return 0.0;
    }
    if (motion.Duration < NoDuration) {
        return 1.0;
    }
    return std::min(1.0, motion.Elapsed / motion.Duration);
}

double TCharacter::X() const {
    const TMotion& motion = FQueue.front();
    const double t = Progress(motion);
    return (1.0 - t) * motion.StartX + t * motion.EndX;
}

double TCharacter::Y() const {
    const TMotion& motion = FQueue.front();
    const double t = Progress(motion);
    return (1.0 - t) * motion.StartY + t * motion.EndY;
}

// A head without animotion counts as played out whatever its elapsed time.
bool TCharacter::QueueDone() const {
    const TMotion& motion = FQueue.front();
    return FQueue.size() == 1 && (!motion.Animotion || motion.Elapsed >= motion.Duration);
}

// The box is channel 0's current frame size, centred on X and reaching from Y up by its height;
// points on the edges do not hit.
bool TCharacter::IsHit(double x, double y) const {
    const TMotion& motion = FQueue.front();
    if (!motion.Animotion || !motion.Animotion->HasChannel(0)) {
        return false;
    }
    const TGActiveChannel& look = motion.Animotion->GetChannel(0);
    if (look.SeqId.empty()) {
        return false;
    }
    const TFrameSize size = Host.FrameSize(look.SeqId, look.Frame);
    const double x0 = X();
    const double y0 = Y();
    return x0 - size.Width / 2 < x && x < x0 + size.Width / 2 && y0 - size.Height < y && y < y0;
}

// At most one motion is left per frame, and the step that overshoots the old head is not carried
// into the new one, so every queued motion lasts at least one frame, placements included. The
// animotion is advanced by the step times Speed so its frames keep pace with its stretched
// duration. Without a resource manager nothing is rendered.
void TCharacter::PlayMotions() {
    const double dt = FrameTime();
    FQueue.front().Elapsed += dt;
    if (FQueue.front().Elapsed >= FQueue.front().Duration && FQueue.size() >= 2) {
        FQueue.pop_front();
        Activate(FQueue.front());
    }
    TMotion& motion = FQueue.front();
    if (!motion.Animotion) {
        return;
    }
    TGActiveChannel& root = motion.Animotion->GetRoot();
    root.X = X();
    root.Y = Y();
    root.ScaleX = motion.Facing;
    motion.Animotion->Update(dt * motion.Speed);
    if (Host.BrickHost().ResManager()) {
        motion.Animotion->Render(false);
    }
}

void TCharacter::UpdateAndDraw() {
    PlayMotions();
}

} // namespace qm
