// The work zone with its whole cast on stage, on the null renderer over the built data folder:
// the first sublevel's workers fetching a pile of bricks, the feeder and the baby come in, a
// stone on the platform and one on its way home with its three big workers, and the master. One
// frame of the zone (its rules, motions and draw list, and the master in front) is timed, with the
// draw calls it submits counted beside it.

#include "UGFreeTypeRasterizer.h"
#include "UGGraphicsDevice.h"
#include "UGNullWindow.h"
#include "UGRandom.h"
#include "UGResManager.h"
#include "UGTimer.h"
#include "UGameData.h"
#include "UGameDataBarHost.h"
#include "UGamePlayers.h"
#include "UWorkZone.h"
#include "UWorkZoneHost.h"

#include "BenchGame.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <unistd.h>

namespace qm::bench {
namespace {

namespace fs = std::filesystem;

// The bricks' services over the game data, with a player who has nothing to say.
class TBenchBarHost : public TGameDataBarHost {
public:
    explicit TBenchBarHost(TGameData& game) : TGameDataBarHost(game, *game.Environment, game.GameConfig) {}
    void AddScore(int) override {}
    int Lives() const override { return 3; }
    int LevelNumber() const override { return 1; }
    int BricksInSublevel() const override { return 0; }
    int MaxBricksPerObligatorySubLevel() const override { return 1000; }
    char MarbleOfMarvane() const override { return '0'; }
    int SelectedBonusKind() const override { return 0; }
    bool BonusStateQueued() const override { return false; }
    bool EndStateQueued() const override { return false; }
    bool ExtraLifeAnimationShown() const override { return false; }
    void PlaySound(const std::string&) override {}
};

class TBenchZoneHost : public IWorkZoneHost {
public:
    TBenchZoneHost(TGameData& game, TBenchBarHost& bars) : FGame(game), FBars(bars) {}
    IBarHost& BrickHost() override { return FBars; }
    PGXMLNode GameConfig() const override { return FGame.GameConfig; }
    PGXMLNode CurrentSublevel() const override {
        return FGame.Players->LevelNode(1)->GetCollection("SubLevel")->GetItem(0);
    }
    bool WorkersSpedUp() const override { return false; }
    void BrickDelivered() override {}
    void BricksCounted(int /*count*/) override {}
    void SetInputEnabled(bool) override {}
    TFrameSize FrameSize(const std::string&, int) override { return {}; }

private:
    TGameData& FGame;
    TBenchBarHost& FBars;
};

class TWorkZoneRun {
public:
    explicit TWorkZoneRun(IGWindow& window) : FBench(window, "workzone") {
        FGame.ResManager->SetResourceSet("Level01");
        FBars = std::make_unique<TBenchBarHost>(FGame);
        FHost = std::make_unique<TBenchZoneHost>(FGame, *FBars);
        FZone = std::make_unique<TWorkZone>(*FHost);
        FZone->Repopulate();
        // Everyone comes on stage: the workers enter, the visitors come in, stones fall.
        for (int frame = 0; frame < 9000; ++frame) {
            if (frame % 150 == 0) {
                FZone->LaunchBrick(320 + (frame / 150 % 9) * 50, 400);
            }
            if (frame == 1000 || frame == 8000) {
                FZone->DropStone(frame == 8000, 500, 500);
            }
            Frame(nullptr);
        }
    }
    ~TWorkZoneRun() { FZone.reset(); }

    void Frame(double* seconds) {
        using TClock = std::chrono::steady_clock;
        if (!FBench.BeginFrame()) {
            return;
        }
        TGGraphicsDevice& device = *FGame.Device;
        device.ClearScene();
        const auto start = TClock::now();
        FZone->UpdateAndDraw();
        FZone->DrawForeground();
        const auto done = TClock::now();
        device.EndFrame();
        if (seconds) {
            *seconds += std::chrono::duration<double>(done - start).count();
        }
    }
    const TGGraphicsDevice& Device() const { return *FGame.Device; }

private:
    TBenchGame FBench;
    TGameData& FGame = FBench.Game();
    std::unique_ptr<TBenchBarHost> FBars;
    std::unique_ptr<TBenchZoneHost> FHost;
    std::unique_ptr<TWorkZone> FZone;
};

void BM_WorkZoneFullCastFrame(benchmark::State& state) {
    TGNullWindow window;
    TWorkZoneRun run(window);
    double drawCalls = 0;
    for (auto _ : state) {
        double seconds = 0;
        run.Frame(&seconds);
        drawCalls += run.Device().LastFrameStats().DrawCalls;
        state.SetIterationTime(seconds);
    }
    state.counters["draw_calls"] = benchmark::Counter(drawCalls, benchmark::Counter::kAvgIterations);
}

BENCHMARK(BM_WorkZoneFullCastFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(1000);

} // namespace
} // namespace qm::bench
