#pragma once

// The people and stones of the work zone. A character is a queue of motions: each motion plays
// one animotion from the character's configuration while the character moves in a straight line
// from where the previous motion ended to its own end point. A character's rules run only when
// its queue is done, so every decision is followed by the motions it queued.

#include "UBrick.h"
#include "UGAnimotion.h"
#include "UGXMLNode.h"

#include <deque>
#include <functional>
#include <map>
#include <string>

namespace qm {

class IWorkZoneHost;
class TWorkZone;

// The ground, the warehouse and the platform: the first WorkZone element of the game
// configuration, every attribute required.
struct TWorkZoneConsts {
    explicit TWorkZoneConsts(const IGXMLNode& zone);

    double Left, Top, Right, Bottom;
    double WarehouseX, WarehouseY;
    int WorkerCount;
    double StoneOnGroundY, StoneOnPlatformY;
    double PlatformLeft, PlatformTop, PlatformRight, PlatformBottom;
};

// Random draws of the characters, from the process-wide generator.
// A uniform real in [a, b).
double UniformIn(double a, double b);
// A value near x with a narrow bell-shaped spread: x times the mean of 20 draws in [0, 2).
double Vary(double x);
// -1 or +1.
int RandomSide();
// A uniform integer in [0, n); 0 when n is 0 or less.
int RandomBelow(int n);
// A point `a` to `b` pixels from x to the side `side()` draws, strictly between left and right;
// after a few tries in vain, a uniform point between them.
double PointAside(double x, double a, double b, double left, double right, const std::function<int()>& side);
// "Lounge" and 3 give "Lounge03".
std::string Numbered(const std::string& base, int number);

// A `Character` element and its `Motion` children by id.
class TCharacterConfig {
public:
    // Raises "TCharacter.Create.Node: Character "<id>" not found" when the root has none.
    TCharacterConfig(const IGXMLNode& root, const std::string& id);

    const std::string& Id() const { return FId; }
    const IGXMLNode& Node() const { return *FNode; }
    // Raises "TCharacter.GetMotionConfig: Motion "<name>" not found".
    PGXMLNode Motion(const std::string& name) const;

private:
    std::string FId;
    PGXMLNode FNode;
    std::map<std::string, PGXMLNode> FMotions;
};

// One queued motion. A placement has no name and no animotion, and lasts no time.
struct TMotion {
    // Not yet known: the animotion is built when the motion comes to the head of the queue.
    static constexpr double UnknownDuration = -1.0;

    std::string Name;
    PGXMLNode Node;
    double StartX = 0.0, StartY = 0.0;
    double EndX = 0.0, EndY = 0.0;
    int Facing = 1;
    double Duration = UnknownDuration;
    double Speed = 1.0;
    double Elapsed = 0.0;
    PGAnimotion Animotion;
};

class TCharacter : public TDrawObject {
public:
    TCharacter(TWorkZone& zone, const std::string& id);

    // Lower characters stand nearer and are drawn later.
    double Depth() const override { return Y(); }
    // Plays the motion queue and draws the head motion.
    void UpdateAndDraw() override;

    // Appends `name` from the end of the queue to (x, y), its length divided by `speed`.
    void QueueMotion(const std::string& name, int facing, double x, double y, double speed);
    // The character jumps to (x, y).
    void PlaceAt(int facing, double x, double y);
    // Stands still for `seconds` (the "Wait" motion stretched).
    void WaitFor(double seconds);
    // Walks with base+"Start", "Loop"s of the loop's StepWidth, "End", turning with base+"Turn".
    // A facing of 0 keeps the direction of travel at the end.
    void WalkTo(const std::string& base, int facing, double x, double y, bool randomSpeed);
    // Plays `name` at the head of the queue where the character stands, then goes on.
    void Interrupt(const std::string& name, double speed);
    // Forgets the queue: the character stands where it is.
    void StopMotion();

    double X() const;
    double Y() const;
    int Facing() const { return FQueue.front().Facing; }
    double LastX() const { return FQueue.back().EndX; }
    double LastY() const { return FQueue.back().EndY; }
    int LastFacing() const { return FQueue.back().Facing; }
    // One motion left and it has played out.
    bool QueueDone() const;
    // The point lies on the current picture (anchored at its bottom centre).
    bool IsHit(double x, double y) const;
    const TMotion& CurrentMotion() const { return FQueue.front(); }
    size_t QueueLength() const { return FQueue.size(); }

    // The class's own state; its meaning belongs to each class.
    int State = 0;

protected:
    // The base frame: advances the head motion by the game clock and draws it.
    void PlayMotions();
    double FrameTime() const;
    TWorkZone& Zone;
    IWorkZoneHost& Host;
    const TWorkZoneConsts Consts;
    const TCharacterConfig& Config;

private:
    TMotion& Append(const std::string& name, int facing, double x, double y, double speed);
    // Builds the head's animotion and its duration when not done yet.
    void Activate(TMotion& motion);
    void Place(TMotion& motion, double t) const;
    double Progress(const TMotion& motion) const;

    std::deque<TMotion> FQueue;
};

} // namespace qm
