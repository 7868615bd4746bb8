#include "BenchGame.h"

#include "UGRandom.h"
#include "UGameData.h"

#include <unistd.h>

namespace qm::bench {

namespace fs = std::filesystem;

TBenchGame::TBenchGame(IGWindow& window, const std::string& name, IGRenderBackend* backend)
    : FUser(fs::temp_directory_path() / ("quillmark-bench-" + name + "-" + std::to_string(::getpid()))) {
    TGAppStartInfo info;
    info.ProgramFolder = fs::path(QM_BINARY_DIR) / "data";
    info.UserFolder = FUser;
    info.Ticks = &FTicks;
    info.Window = &window;
    info.Backend = backend;
    info.FontRasterizer = &FRasterizer;
    // Every run starts from the same draws, so that two runs measure the same frames.
    SetRandomSeed(0);
    FGame = std::make_unique<TGameData>(info, "GameConfig.xml", false);
    // A benchmark draws the same frame again and again; each must cost what a new one does.
    FGame->Device->SetSkipSameFrames(false);
}

TBenchGame::~TBenchGame() {
    FGame.reset();
    std::error_code ec;
    fs::remove_all(FUser, ec);
}

bool TBenchGame::BeginFrame() {
    FTicks.Advance(10);
    if (!FGame->Device->BeginFrame()) {
        return false;
    }
    FGame->UpdateTimers(true);
    return true;
}

} // namespace qm::bench
