#pragma once

// The game's data over the built data folder, as the benchmarks of whole screens and scenes use
// it: a private user folder (removed at the end), a manual tick source moved 10 ms a frame, and
// the FreeType rasteriser. Keep it the first member of a run, so that what the run builds on the
// game's data goes before it.

#include "UGFreeTypeRasterizer.h"
#include "UGTimer.h"

#include <filesystem>
#include <memory>
#include <string>

namespace qm {
class IGRenderBackend;
class IGWindow;
class TGameData;
} // namespace qm

namespace qm::bench {

class TBenchGame {
public:
    // `name` tells the user folders of several runs apart; without a backend the game draws
    // through the null renderer.
    TBenchGame(IGWindow& window, const std::string& name, IGRenderBackend* backend = nullptr);
    ~TBenchGame();
    TBenchGame(const TBenchGame&) = delete;
    TBenchGame& operator=(const TBenchGame&) = delete;

    TGameData& Game() const { return *FGame; }
    // Moves the clocks on by a frame and begins drawing it; false when the device has no frame
    // to give (nothing is to be drawn then).
    bool BeginFrame();

private:
    std::filesystem::path FUser;
    TGManualTickSource FTicks{1000};
    TGFreeTypeRasterizer FRasterizer;
    std::unique_ptr<TGameData> FGame;
};

} // namespace qm::bench
