#pragma once

// The building site beside the board. Bricks released by matches fly into it; workers walk to
// them and carry them to the warehouse, and every delivered brick charges the bonus bar. Boxes
// collected at the foot of the board drop onto the platform as stones, which the servant pushes
// off and three big workers drag away. A feeder and a baby wander in and out, a lover chases the
// baby, medics carry off a worker who dropped his brick, and the master stands in front.

#include "UBrick.h"
#include "UCharacter.h"

#include <map>
#include <memory>
#include <vector>

namespace qm {

class IWorkZoneHost;
class TBaby;
class TBigWorker;
class TFeeder;
class TLover;
class TMaster;
class TMedics;
class TServant;
class TStone;
class TWorker;

class TWorkZone {
public:
    // Reads the ground, warehouse and platform from the configuration's first WorkZone element.
    explicit TWorkZone(IWorkZoneHost& host);
    ~TWorkZone();
    TWorkZone(const TWorkZone&) = delete;
    TWorkZone& operator=(const TWorkZone&) = delete;

    // A new sublevel's cast: the workers of the sublevel wait in the warehouse, the visitors,
    // servant and master are new. Workers on their way out finish leaving.
    void Repopulate();
    // Workers who were leaving are gone at once.
    void ReleaseDepartingWorkers();
    // One frame: workers take tasks, stones are fetched, everything is drawn by depth.
    void UpdateAndDraw();
    // The master, in front of everything else.
    void DrawForeground();

    // Throws a brick from (x, y); it is real while few real bricks lie about for the workers.
    TBrick& LaunchBrick(int x, int y);
    // A box collected from the cell whose top-left corner is (x, y) falls onto the platform.
    void DropStone(bool cap, int x, int y);
    // Workers cheer when the sublevel is won and leave when it is lost; no task is taken after.
    void EndSublevel(bool won);
    // The first worker under the pointer reacts.
    void ClickAt(int x, int y);
    // Hides the bricks in flight, also those thrown while hidden, or shows them all.
    void ShowFlyingBricks(bool visible);
    void ClearInputLock();

    // Read by the characters.
    IWorkZoneHost& Host() const { return FHost; }
    const TWorkZoneConsts& Consts() const { return FConsts; }
    // Raises the character's error when the configuration has no such character.
    const TCharacterConfig& CharacterConfig(const std::string& id);
    bool SublevelOver() const { return FSublevelOver; }
    TFeeder* Feeder() const { return FFeeder.get(); }
    TBaby* Baby() const { return FBaby.get(); }
    // The first brick lying free on the ground; null when none.
    TBrick* FreeBrick() const;
    // The first stone lying on the platform; null when none.
    TStone* StoneOnPlatform() const;
    // A worker brought a brick to the warehouse.
    void DeliverBrick();
    // Plays a sound of the site, each name at most every few hundredths of a second.
    void PlaySound(const std::string& name);
    // A worker fell under his brick.
    void CallMedics(TWorker& worker);

    // For the tips, the tests and the screen.
    size_t BrickCount() const { return FBricks.size(); }
    TBrick& BrickAt(size_t index) const { return *FBricks.at(index); }
    const std::vector<std::unique_ptr<TBrick>>& Bricks() const { return FBricks; }
    size_t BricksInFlight() const;
    bool FlyingBricksShown() const { return FFlyingShown; }
    bool HasStoneOnPlatform() const { return StoneOnPlatform() != nullptr; }
    const std::vector<std::unique_ptr<TWorker>>& Workers() const { return FWorkers; }
    const std::vector<std::unique_ptr<TWorker>>& LeavingWorkers() const { return FLeavingWorkers; }
    size_t MedicsCount() const { return FMedics.size(); }
    size_t StoneCount() const { return FStones.size(); }
    bool Arriving() const { return FArriving; }
    bool Populated() const { return FPopulated; }
    int BricksLaunched() const { return FBricksLaunched; }
    double BrickClock() const { return FBrickClock; }
    double InputLock() const { return FInputLock; }

private:
    struct TStoneRecord {
        std::unique_ptr<TStone> Stone;
        std::vector<std::unique_ptr<TBigWorker>> Crew;
    };

    void AssignWorkers();
    void HandleStones();
    void RenewInputLock();
    void SetInputLock(double seconds);
    void RebuildDrawList();
    void Insert(TDrawObject& object);
    int ActiveWorkers() const;
    int ActiveRealBricks() const;

    IWorkZoneHost& FHost;
    const TWorkZoneConsts FConsts;
    std::map<std::string, std::unique_ptr<TCharacterConfig>> FConfigs;
    std::vector<TStoneRecord> FStones;
    std::vector<std::unique_ptr<TMedics>> FMedics;
    std::unique_ptr<TFeeder> FFeeder;
    std::unique_ptr<TLover> FLover;
    std::unique_ptr<TBaby> FBaby;
    std::unique_ptr<TServant> FServant;
    std::unique_ptr<TMaster> FMaster;
    std::vector<std::unique_ptr<TWorker>> FWorkers;
    std::vector<std::unique_ptr<TWorker>> FLeavingWorkers;
    std::vector<std::unique_ptr<TBrick>> FBricks;
    std::vector<TDrawObject*> FDrawList;
    std::map<std::string, double> FSoundTimes;
    double FTime = 0.0;
    double FBrickClock = 0.0;
    double FInputLock = 0.0;
    bool FInputEnabled = true;
    bool FSublevelOver = false;
    bool FArriving = false;
    bool FPopulated = false;
    bool FFlyingShown = true;
    int FBricksLaunched = 0;
};

} // namespace qm
