#pragma once

// The part of a bar host that the engine's services and the game configuration answer alone: the
// bonus configuration, the time bar's frost and the animotions no configuration gives yet.
// Whoever owns the bars (the game manager, a play scene) derives from it and adds what it knows
// of the player and the state queue.

#include "UBars.h"
#include "UBonusStates.h"

#include <memory>

namespace qm {

class TGBaseAppData;

class TGameDataBarHost : public IBarHost {
public:
    // `config` is the game configuration's root.
    TGameDataBarHost(TGBaseAppData& app, const TGameEnvironment& env, PGXMLNode config);

    const TGameEnvironment& Env() const override { return FEnv; }
    TGTimer& GameClock() override;
    TGResManager* ResManager() override;
    TGGraphicsDevice* Device() override;
    int FrameCount(const std::string& name) override;
    // "FreezeTime" of the time-line-freeze bonus; 10 seconds when the configuration has none.
    double FreezeTime() const override;
    std::unique_ptr<ITimeBarIce> CreateTimeBarIce(double seconds) override;
    // The bonus button's looks as the configuration names them.
    std::string BonusMainSeq(int kind) const override { return FLooks.Main(kind); }
    std::string BonusGraySeq(int kind) const override { return FLooks.Gray(kind); }
    std::string BonusFillSeq(int kind) const override { return FLooks.Fill(kind); }
    // The double-materials icon, the brick bar's collect, the end of the double materials and the
    // full shuffle bar are not read from the configuration: the icon stands at the origin and the
    // bars change without those animotions.
    TGIntPoint DoubleIconPosition() const override { return {0, 0}; }
    PGAnimotion BrickCollectAnimotion() override { return nullptr; }
    PGAnimotion DoubleEndAnimotion() override { return nullptr; }
    PGAnimotion ShuffleFullAnimotion() override { return nullptr; }

private:
    TGBaseAppData& FBarApp;
    const TGameEnvironment& FEnv;
    PGXMLNode FBarConfig;
    TSpecialLooks FLooks;
};

} // namespace qm
