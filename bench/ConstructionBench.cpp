// The construction screen's frame on the null renderer: the first level's monument with its
// scaffolding and small workers, a full pile of sixty bricks (eighteen drawn) and a brick dragged
// over the open cells, so that their glows are drawn too. The widget manager's update and draw of
// one frame are timed together.

#include "UConstructionScene.h"
#include "UGFreeTypeRasterizer.h"
#include "UGNullWindow.h"
#include "UGWidgetManager.h"
#include "UGameData.h"

#include "BenchGame.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

namespace qm::bench {
namespace {

namespace fs = std::filesystem;

constexpr int FramesPerRun = 500;

class TConstructionRun {
public:
    explicit TConstructionRun(IGWindow& window) : FBench(window, "construction") {
        FManager = &GetWidgetManager(FGame);
        FScene = std::make_unique<TConstructionScene>(FGame, [this](const std::string& name) {
            FGame.ResManager->SetResourceSet(name + "01");
            FManager->ShowScreenFromConfig(name);
            return true;
        });
        // Past the screen's fade-in, a brick is taken from the pile and held over the monument.
        for (int i = 0; i < 100; ++i) {
            Frame();
        }
        FManager->MouseMove(640, 390);
        FManager->MouseDown(0);
        FManager->MouseMove(470, 400);
    }
    ~TConstructionRun() { FScene.reset(); }
    void Frame() {
        if (!FBench.BeginFrame()) {
            return;
        }
        TGGraphicsDevice& device = *FGame.Device;
        device.ClearScene();
        FManager->Update();
        FManager->Draw();
        device.EndFrame();
    }

private:
    TBenchGame FBench;
    TGameData& FGame = FBench.Game();
    TGWidgetManager* FManager = nullptr;
    std::unique_ptr<TConstructionScene> FScene;
};

void BM_ConstructionScreenFullPileFrame(benchmark::State& state) {
    TGNullWindow window;
    TConstructionRun run(window);
    for (auto _ : state) {
        for (int i = 0; i < FramesPerRun; ++i) {
            run.Frame();
        }
    }
    state.counters["per_frame"] =
        benchmark::Counter(static_cast<double>(state.iterations() * FramesPerRun),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ConstructionScreenFullPileFrame)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace qm::bench
