/*
 * Owns and steps everything on the building site: workers, bricks, stones with their crews,
 * medics, visitors, the servant and the master. Each frame, UpdateAndDraw advances the clocks,
 * renews the input lock, assigns the workers and starts the stone crews. It then destroys finished
 * objects and rebuilds a depth-sorted list of raw pointers, which it updates and draws in order.
 * The master is drawn separately by DrawForeground. Repopulate clears everything and refills it
 * from the current sublevel. Character configurations are built once per id and cached for the
 * zone's lifetime.
 */
#include "UWorkZone.h"

#include "UGError.h"
#include "UGTimer.h"
#include "UGameEnvironment.h"
#include "UStaff.h"
#include "UStones.h"
#include "UVisitors.h"
#include "UWorkZoneHost.h"
#include "UWorker.h"

#include <algorithm>
#include <cmath>

namespace qm {

namespace {

// The first WorkZone element of the configuration.
PGXMLNode ZoneNode(const IWorkZoneHost& host) {
    // A missing root or an empty WorkZone collection throws, so the zone cannot be constructed
    // without one.
    PGXMLNode root = host.GameConfig();
    PGXMLCollection zones = root ? root->GetCollection("WorkZone") : nullptr;
    if (!zones || zones->Count() == 0) {
        throw EGError("TWorkZone.Create", "Element \"WorkZone\" not found");
    }
    return zones->GetItem(0);
}

// A sound of the same name plays at most this often: a crowd walking is not a drum roll.
constexpr double SoundGap = 0.12;
constexpr const char* DeliverySound = "BrickSetDown";

// Erasing a unique_ptr destroys its object. This must therefore happen while no draw list points
// at it, which is why RebuildDrawList clears the list first.
template <typename T, typename TDone> void EraseDone(std::vector<std::unique_ptr<T>>& list, TDone done) {
    std::erase_if(list, [&done](const std::unique_ptr<T>& item) { return done(*item); });
}

} // namespace

TWorkZone::TWorkZone(IWorkZoneHost& host) : FHost(host), FConsts(*ZoneNode(host)) {}

TWorkZone::~TWorkZone() = default;

const TCharacterConfig& TWorkZone::CharacterConfig(const std::string& id) {
    auto found = FConfigs.find(id);
    if (found == FConfigs.end()) {
        // The first request for an id builds its configuration. Later requests return the same
        // object, which unique_ptr keeps at a fixed address.
        PGXMLNode root = FHost.GameConfig();
        found = FConfigs.emplace(id, std::make_unique<TCharacterConfig>(*root, id)).first;
    }
    return *found->second;
}

void TWorkZone::Repopulate() {
    // The draw list points into the lists below, so it is cleared before they are.
    FDrawList.clear();
    FServant.reset();
    FBaby.reset();
    FLover.reset();
    FFeeder.reset();
    FMedics.clear();
    FWorkers.clear();
    FStones.clear();
    FBricks.clear();
    FSublevelOver = false;
    // FArriving lets waiting workers enter as bricks are launched, until no worker is waiting any
    // more.
    FArriving = true;
    FBricksLaunched = 0;
    if (PGXMLNode sublevel = FHost.CurrentSublevel()) {
        if (PGXMLCollection workers = sublevel->GetCollection("Worker")) {
            for (size_t i = 0; i < workers->Count(); ++i) {
                PGXMLNode worker = workers->GetItem(i);
                // Bricks is the launched-brick count at which the worker enters. LeavingTime is
                // how long it may strike before it leaves.
                FWorkers.push_back(std::make_unique<TWorker>(*this, worker->GetInt("Bricks"),
                                                             worker->GetFloat("LeavingTime")));
            }
        }
    }
    FFeeder = std::make_unique<TFeeder>(*this);
    FLover = std::make_unique<TLover>(*this);
    FBaby = std::make_unique<TBaby>(*this, *FLover);
    FServant = std::make_unique<TServant>(*this);
    PGXMLNode sublevel = FHost.CurrentSublevel();
    // When MasterX or MasterY is missing, the value is 0, which TMaster reads as a request for its
    // configured place.
    FMaster = std::make_unique<TMaster>(*this, sublevel ? sublevel->GetFloatDef("MasterX", 0.0) : 0.0,
                                        sublevel ? sublevel->GetFloatDef("MasterY", 0.0) : 0.0);
    FPopulated = true;
}

void TWorkZone::ReleaseDepartingWorkers() {
    FDrawList.clear();
    // Lets go of the workers kept after a lost sublevel. The draw list is cleared first because it
    // points at them.
    FLeavingWorkers.clear();
}

TBrick& TWorkZone::LaunchBrick(int x, int y) {
    ++FBricksLaunched;
    FBrickClock = 0.0;
    const TGameEnvironment& env = FHost.BrickHost().Env();
    // A brick is real while fewer than MinBricks real bricks are active, or fewer than
    // ActiveWorkers times BrickRate, rounded. With 3 workers and a BrickRate of 0.5,
    // nearbyint(1.5) gives 2 in the default rounding mode.
    const int real = ActiveRealBricks();
    const bool isReal =
        real < env.MinBricks ||
        real < static_cast<int>(std::nearbyint(ActiveWorkers() * static_cast<double>(env.BrickRate)));
    FBricks.push_back(std::make_unique<TBrick>(FHost.BrickHost(), isReal, x, y));
    // A new brick follows the current show or hide setting for flying bricks.
    FBricks.back()->SetVisible(FFlyingShown);
    return *FBricks.back();
}

int TWorkZone::ActiveWorkers() const {
    return static_cast<int>(std::count_if(FWorkers.begin(), FWorkers.end(),
                                          [](const auto& worker) { return worker->Entered(); }));
}

int TWorkZone::ActiveRealBricks() const {
    return static_cast<int>(std::count_if(FBricks.begin(), FBricks.end(), [](const auto& brick) {
        return brick->Real() && brick->State() != TBrick::Finished;
    }));
}

void TWorkZone::DropStone(bool cap, int x, int y) {
    const TGameEnvironment& env = FHost.BrickHost().Env();
    TStoneRecord record;
    record.Stone = std::make_unique<TStone>(*this, cap, x, y, env.CellWidth, env.CellHeight);
    FStones.push_back(std::move(record));
}

void TWorkZone::EndSublevel(bool won) {
    FSublevelOver = true;
    // Every worker is told about the end first. On a loss, workers who are now Leaving or Gone
    // move to FLeavingWorkers.
    for (const auto& worker : FWorkers) {
        worker->EndSublevel(won);
    }
    if (won) {
        return;
    }
    for (auto& worker : FWorkers) {
        if (worker->State == TWorker::Leaving || worker->State == TWorker::Gone) {
            FLeavingWorkers.push_back(std::move(worker));
        }
    }
    // Moving a worker out leaves a null pointer, which this erases. The draw list is rebuilt on
    // the next frame.
    std::erase(FWorkers, nullptr);
    FDrawList.clear();
}

void TWorkZone::ClickAt(int x, int y) {
    // Only the first hit worker in list order reacts.
    for (const auto& worker : FWorkers) {
        if (worker->IsHit(x, y)) {
            worker->React();
            return;
        }
    }
}

void TWorkZone::ShowFlyingBricks(bool visible) {
    FFlyingShown = visible;
    for (const auto& brick : FBricks) {
        // Only bricks in flight change visibility; lying and finished bricks keep theirs.
        if (brick->State() == TBrick::Flying) {
            brick->SetVisible(visible);
        }
    }
}

size_t TWorkZone::BricksInFlight() const {
    return static_cast<size_t>(std::count_if(
        FBricks.begin(), FBricks.end(), [](const auto& brick) { return brick->State() == TBrick::Flying; }));
}

TBrick* TWorkZone::FreeBrick() const {
    for (const auto& brick : FBricks) {
        if (brick->State() == TBrick::Lying) {
            return brick.get();
        }
    }
    return nullptr;
}

TStone* TWorkZone::StoneOnPlatform() const {
    for (const TStoneRecord& record : FStones) {
        if (record.Stone->State == TStone::OnPlatform) {
            return record.Stone.get();
        }
    }
    return nullptr;
}

void TWorkZone::PlaySound(const std::string& name) {
    auto found = FSoundTimes.find(name);
    // A repeat of the same sound within SoundGap of its last play is dropped, and the time is
    // stored only when the sound plays. For example, if it plays at 1.00, a request at 1.05 is
    // dropped and one at 1.13 plays.
    if (found != FSoundTimes.end() && FTime - found->second < SoundGap) {
        return;
    }
    FSoundTimes[name] = FTime;
    FHost.BrickHost().PlaySound(name);
}

void TWorkZone::DeliverBrick() {
    PlaySound(DeliverySound);
    FHost.BrickDelivered();
}

void TWorkZone::CallMedics(TWorker& worker) {
    FMedics.push_back(std::make_unique<TMedics>(*this, worker));
}

void TWorkZone::ClearInputLock() {
    SetInputLock(0.0);
}

void TWorkZone::SetInputLock(double seconds) {
    FInputLock = seconds;
    // The host is told only when the enabled state flips.
    const bool enabled = FInputLock <= 0.0;
    if (enabled != FInputEnabled) {
        FInputEnabled = enabled;
        FHost.SetInputEnabled(enabled);
    }
}

// A paused clock (a dialog is open) must not leave the screen deaf: the lock holds only while
// the game runs.
void TWorkZone::RenewInputLock() {
    const TGTimer& clock = FHost.BrickHost().GameClock();
    if (clock.Paused) {
        SetInputLock(0.0);
        return;
    }
    // The lock runs down by the clock's step. Any worker whose current motion has DisableInputs
    // replaces it with that motion's remaining time, and the last such worker in the list wins.
    double lock = FInputLock - clock.Step;
    for (const auto& worker : FWorkers) {
        const TMotion& motion = worker->CurrentMotion();
        if (motion.Node && motion.Node->GetBoolDef("DisableInputs", false)) {
            lock = motion.Duration - motion.Elapsed;
        }
    }
    SetInputLock(lock);
}

void TWorkZone::AssignWorkers() {
    if (FSublevelOver) {
        return;
    }
    // Arrival ends for good once no worker is waiting. After that, waiting workers are no longer
    // let in.
    if (FArriving && std::none_of(FWorkers.begin(), FWorkers.end(),
                                  [](const auto& worker) { return worker->State == TWorker::Waiting; })) {
        FArriving = false;
    }
    for (const auto& worker : FWorkers) {
        if (worker->State == TWorker::Waiting && FArriving) {
            // A worker with Bricks set to 5 enters once the fifth brick of the sublevel has been
            // launched.
            if (FBricksLaunched >= worker->Bricks()) {
                worker->Enter();
            }
        } else if (worker->State == TWorker::Striking && !FArriving) {
            // After arrival, a striking worker leaves when FBrickClock, the time since the last
            // launch or departure, exceeds its LeavingTime. Resetting the clock makes the next
            // striker wait its full time.
            if (worker->LeavingTime() < FBrickClock) {
                worker->StopMotion();
                worker->Leave();
                FBrickClock = 0.0;
            }
        } else if (worker->State == TWorker::Free) {
            worker->PickTask();
        }
    }
}

void TWorkZone::HandleStones() {
    for (TStoneRecord& record : FStones) {
        TStone& stone = *record.Stone;
        // Each stone gets its crew once, when it first lies on the ground.
        if (stone.State == TStone::OnGround && record.Crew.empty()) {
            for (int index = 0; index < TBigWorker::CrewSize; ++index) {
                record.Crew.push_back(std::make_unique<TBigWorker>(*this, index, stone));
            }
        }
        // The drag starts only when every crew member is AtStone. The stone then becomes Dragged,
        // so this branch runs once per stone.
        if (stone.State == TStone::OnGround && !record.Crew.empty() &&
            std::all_of(record.Crew.begin(), record.Crew.end(),
                        [](const auto& crew) { return crew->State == TBigWorker::AtStone; })) {
            for (const auto& crew : record.Crew) {
                crew->DragHome();
            }
            stone.DragHome();
        }
    }
}

void TWorkZone::Insert(TDrawObject& object) {
    const double depth = object.Depth();
    // Inserts before the first item of equal or greater depth, so smaller depths draw first and
    // equal depths end up in reverse insertion order.
    auto at = std::find_if(FDrawList.begin(), FDrawList.end(),
                           [depth](const TDrawObject* item) { return item->Depth() >= depth; });
    FDrawList.insert(at, &object);
}

void TWorkZone::RebuildDrawList() {
    FDrawList.clear();
    // Finished bricks, gone workers and done medics are destroyed here, after the list was cleared
    // and before it is refilled.
    EraseDone(FBricks, [](const TBrick& brick) { return brick.State() == TBrick::Finished; });
    EraseDone(FWorkers, [](const TWorker& worker) { return worker.State == TWorker::Gone; });
    EraseDone(FLeavingWorkers, [](const TWorker& worker) { return worker.State == TWorker::Gone; });
    EraseDone(FMedics, [](const TMedics& medics) { return medics.State == TMedics::Done; });
    for (const auto& brick : FBricks) {
        Insert(*brick);
    }
    for (const auto& worker : FWorkers) {
        Insert(*worker);
    }
    for (const auto& worker : FLeavingWorkers) {
        Insert(*worker);
    }
    for (const TStoneRecord& record : FStones) {
        Insert(*record.Stone);
        for (const auto& crew : record.Crew) {
            Insert(*crew);
        }
    }
    for (const auto& medics : FMedics) {
        Insert(*medics);
    }
    // Visitors and the servant are added only if they exist; the master is left to DrawForeground.
    for (TCharacter* visitor :
         std::initializer_list<TCharacter*>{FFeeder.get(), FBaby.get(), FLover.get(), FServant.get()}) {
        if (visitor) {
            Insert(*visitor);
        }
    }
}

void TWorkZone::UpdateAndDraw() {
    // Both clocks advance by the game clock's step. FTime spaces out the sounds, and FBrickClock
    // times the strikers' departures.
    FTime += FHost.BrickHost().GameClock().Step;
    FBrickClock += FHost.BrickHost().GameClock().Step;
    RenewInputLock();
    AssignWorkers();
    HandleStones();
    RebuildDrawList();
    // Each depth is read when the list is built, so an object that moves during its update keeps
    // its place until the next frame.
    for (TDrawObject* item : FDrawList) {
        item->UpdateAndDraw();
    }
}

void TWorkZone::DrawForeground() {
    if (FMaster) {
        FMaster->UpdateAndDraw();
    }
}

} // namespace qm
