/*
 * Answers a bar's questions from the application data and the game configuration: the clock,
 * resource manager and device come straight from the application data, frame counts from sequences
 * looked up by name, and the freeze length from the time-line-freeze bonus node.
 */
#include "UGameDataBarHost.h"

#include "UBonusStates.h"
#include "UGAppData.h"
#include "UGSprite.h"
#include "UIce.h"

namespace qm {

namespace {

// Used both when no time-line-freeze bonus node exists and when its node lacks "FreezeTime".
constexpr double DefaultFreezeSeconds = 10.0;

} // namespace

TGameDataBarHost::TGameDataBarHost(TGBaseAppData& app, const TGameEnvironment& env, PGXMLNode config)
    : FBarApp(app), FEnv(env), FBarConfig(std::move(config)), FLooks(FBarConfig.get()) {}

TGTimer& TGameDataBarHost::GameClock() {
    return *FBarApp.GameClock;
}

TGResManager* TGameDataBarHost::ResManager() {
    return FBarApp.ResManager.get();
}

TGGraphicsDevice* TGameDataBarHost::Device() {
    return FBarApp.Device.get();
}

int TGameDataBarHost::FrameCount(const std::string& name) {
    TGSequence* seq = FindSequence(name);
    // A name with no sequence counts zero frames.
    return seq ? seq->Count() : 0;
}

double TGameDataBarHost::FreezeTime() const {
    const PGXMLNode node = BonusNodeOfKind(*FBarConfig, bkTimeLineFreeze);
    return node ? node->GetFloatDef("FreezeTime", DefaultFreezeSeconds) : DefaultFreezeSeconds;
}

std::unique_ptr<ITimeBarIce> TGameDataBarHost::CreateTimeBarIce(double seconds) {
    return std::make_unique<TTimeBarIce>(TParticleEnv::Of(FBarApp), seconds);
}

} // namespace qm
