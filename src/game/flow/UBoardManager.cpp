/*
 * Implements the board-playing side of the game manager by forwarding calls to the state queue,
 * the owned bars, the sound engine, the attached game screen view or the shared game data. The
 * queue and the view are borrowed pointers that may be null, so most calls through them test the
 * pointer first. Without one, a call falls back to a quiet default: false, nothing done, or a
 * dialog's callback run at once. The bars are owned and used without a test, so the time bar, and
 * the material bars built by RecreateMaterialBars, must exist before those calls.
 */
#include "UBoardManager.h"

#include "UBonusKinds.h"
#include "UBonusStates.h"
#include "UCoreStates.h"
#include "UFrozenRowState.h"
#include "UGError.h"
#include "UGGraphicsDevice.h"
#include "UGameData.h"
#include "USecretMapStates.h"
#include "USublevelEndStates.h"

#include <cstdio>

namespace qm {

namespace {

// Seconds over which the music fades when a win or loss jingle starts.
constexpr double JingleFadeSeconds = 2.0;

} // namespace

// The inherited bar host takes its environment and configuration from the same game data this
// manager keeps by reference, so that data must outlive the manager.
TBoardManager::TBoardManager(TGameData& data)
    : TGameDataBarHost(data, *data.Environment, data.GameConfig), FData(data) {}

TBoardManager::~TBoardManager() = default;

// Unlike the other queue users, which test the pointer and quietly do nothing, this throws when no
// queue is attached, since it has to return a reference.
TGameStateQueue& TBoardManager::Queue() const {
    if (!FQueue) {
        throw EGError("TGameManager.Queue", "the game state queue does not exist");
    }
    return *FQueue;
}

// Hands this object to each new bar as its IBarHost. Assigning the unique pointers destroys the
// previous bars, so a reference taken earlier from BrickBar(), ShuffleBar() or BonusBar() must not
// be used after this call.
void TBoardManager::RecreateMaterialBars() {
    IBarHost& host = *this;
    FBrickBar = std::make_unique<TBrickBar>(host);
    FShuffleBar = std::make_unique<TShuffleBar>(host);
    FBonusBar = std::make_unique<TBonusBar>(host);
}

// ---- the board ----

void TBoardManager::PausePlay() {
    // Pausing play only pauses the time bar; the queued states are left as they are.
    FTimeBar->SetPaused(true);
}

void TBoardManager::ResumePlay() {
    FTimeBar->SetPaused(false);
}

bool TBoardManager::IsQueued(TOtherState state) const {
    // No queue means nothing is queued.
    return FQueue && OtherStateQueued(*FQueue, state);
}

void TBoardManager::StartPlantedColumn(int column) {
    if (!FQueue) {
        return;
    }
    // Scans the whole queue so a column gets at most one planted column state; a repeat request
    // for a column already queued is ignored.
    for (size_t i = 0; i < FQueue->Count(); ++i) {
        if (const auto* planted = dynamic_cast<const TPlantedColumnState*>(&FQueue->At(i));
            planted && planted->Column == column) {
            return;
        }
    }
    // The new state gets the configuration node of the corner-stone-down bonus kind along with the
    // column.
    FQueue->Push<TPlantedColumnState>(BonusNodeOfKind(*FData.GameConfig, bkCornerStoneDown), column);
}

// ---- bonus states ----

bool TBoardManager::MouseBonusArmed() const {
    // Each bonus query here reports false, and each bonus action does nothing, while no queue is
    // attached.
    return FQueue && MouseBonusArmedIn(*FQueue);
}

bool TBoardManager::MouseBonusQueued() const {
    return FQueue && MouseBonusQueuedIn(*FQueue);
}

bool TBoardManager::BonusEffectBusy() const {
    return FQueue && BonusEffectBusyIn(*FQueue);
}

void TBoardManager::CancelMouseBonuses() {
    if (FQueue) {
        CancelMouseBonusesIn(*FQueue);
    }
}

void TBoardManager::SetBonusStatesRunning(bool running) {
    if (FQueue) {
        SetBonusStatesRunningIn(*FQueue, running);
    }
}

void TBoardManager::RemoveTimeLineFreezeStates() {
    if (FQueue) {
        FQueue->RemoveAllOf<TTimeLineFreezeBonusState>();
    }
}

void TBoardManager::ResetBonusBar() {
    FBonusBar->ResetBar();
}

void TBoardManager::FreezeTimeBar() {
    FTimeBar->Freeze();
}

void TBoardManager::StartDoubleMaterials(double seconds) {
    FBrickBar->StartDouble(seconds);
}

// ---- sounds ----

void TBoardManager::PlaySound(const std::string& name) {
    FData.SoundEngine->PlaySound(name);
}

// Fades the music and stops either win jingle still sounding, so a win jingle already playing does
// not overlap the new one.
void TBoardManager::PlayJingleWin() {
    FData.SoundEngine->FadeOutMusic(JingleFadeSeconds);
    FData.SoundEngine->StopSound("JingleWin");
    FData.SoundEngine->StopSound("JingleSublevelWin");
    PlaySound("JingleWin");
}

// Same order as the level win (fade, stop both win jingles, play); only the jingle chosen differs.
void TBoardManager::PlayJingleSublevelWin() {
    FData.SoundEngine->FadeOutMusic(JingleFadeSeconds);
    FData.SoundEngine->StopSound("JingleWin");
    FData.SoundEngine->StopSound("JingleSublevelWin");
    PlaySound("JingleSublevelWin");
}

// A loss stops no other sound; only the music is faded.
void TBoardManager::PlayJingleLost() {
    FData.SoundEngine->FadeOutMusic(JingleFadeSeconds);
    PlaySound("JingleLost");
}

void TBoardManager::StopScaryMusic() {
    // Only the scary track is cut, at once with a zero fade; any other music keeps playing.
    if (FData.SoundEngine->GetMusicName() == ScaryMusic) {
        FData.SoundEngine->FadeOutMusic(0.0);
    }
}

void TBoardManager::PlayTimeToScore() {
    // Checked first, so calling this again while the sound is still playing does not start a
    // second copy.
    if (!FData.SoundEngine->IsSoundPlaying("TimeToScore")) {
        PlaySound("TimeToScore");
    }
}

void TBoardManager::StopTimeToScore() {
    FData.SoundEngine->StopSound("TimeToScore");
}

// ---- the bars ----

bool TBoardManager::TimeBarPaused() const {
    return FTimeBar->Paused();
}

bool TBoardManager::TimeBarStopped() const {
    return FTimeBar->IsStopped();
}

bool TBoardManager::TimeBarRunningOrStopped() const {
    return FTimeBar->IsRunningOrStopped();
}

void TBoardManager::StepTimeBar(double rate) {
    FTimeBar->Step(rate);
}

void TBoardManager::DrainTimeBar(bool award) {
    FTimeBar->Drain(award);
}

void TBoardManager::LockLivesDisplay() {
    FTimeBar->LockLives();
}

bool TBoardManager::BarFull(TBarKind bar) const {
    switch (bar) {
    case TBarKind::Brick:
        return FBrickBar->IsFull();
    case TBarKind::Shuffle:
        return FShuffleBar->IsFull();
    case TBarKind::Bonus:
        return FBonusBar->IsFull();
    }
    // Reached only by a value outside the three kinds, which reads as not full.
    return false;
}

void TBoardManager::AddToBar(TBarKind bar, double amount) {
    // A kind outside the three cases adds to no bar.
    switch (bar) {
    case TBarKind::Brick:
        FBrickBar->Add(amount);
        break;
    case TBarKind::Shuffle:
        FShuffleBar->Add(amount);
        break;
    case TBarKind::Bonus:
        FBonusBar->Add(amount);
        break;
    }
}

void TBoardManager::CollectBrickBar() {
    FBrickBar->Collect();
}

void TBoardManager::EndDoubleMaterials() {
    FBrickBar->EndDouble();
}

void TBoardManager::RefreshBonusDisplay() {
    // Visibility follows SelectedBonusKind() from the bar host base: any kind other than bkNone
    // shows the bar.
    FBonusBar->SetVisible(SelectedBonusKind() != bkNone);
}

// ---- the users ----

bool TBoardManager::IsDeveloperUser() const {
    return FData.IsDeveloperUser();
}

bool TBoardManager::IsEasterEggUser() const {
    return FData.IsEasterEggUser();
}

// ---- the game screen's dialogs and animations ----

void TBoardManager::ShowDialog(const std::string& name, std::function<void()> onOk) {
    // An empty onOk is handed to the view unchanged when there is one; without a view it is not
    // called.
    if (FView) {
        FView->ShowDialog(name, std::move(onOk));
    } else if (onOk) {
        onOk();
    }
}

bool TBoardManager::IsDialogVisible(const std::string& name) const {
    return FView && FView->IsDialogVisible(name);
}

void TBoardManager::HideDialog(const std::string& name) {
    if (FView) {
        FView->HideDialog(name);
    }
}

void TBoardManager::ShowStageScore(int points) {
    if (FView) {
        FView->ShowStageScore(points);
    }
}

void TBoardManager::PlayScreenAnimation(const std::string& name) {
    if (FView) {
        FView->PlayScreenAnimation(name);
    }
}

bool TBoardManager::ScreenAnimationDone(const std::string& name) const {
    // Without a view, any animation counts as done, so a caller polling for its end moves on at
    // once.
    return !FView || FView->ScreenAnimationDone(name);
}

void TBoardManager::EvictTexturesAfterFrame() {
    // Only sets a flag in the shared data; the eviction happens wherever that flag is read.
    FData.TextureEvictionRequested = true;
}

void TBoardManager::RunDeviceSelfTest() {
    // Each line the probe reports is printed on its own, with a newline added.
    FData.Device->ProbeVideoMemory(
        SelfTestMegabytes, [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
}

// ---- secret maps ----

void TBoardManager::StartColorCellBlast(int x, int y) {
    if (FQueue) {
        // Dropped silently when no queue is attached.
        FQueue->Push<TColorCellBlastState>(static_cast<double>(x), static_cast<double>(y));
    }
}

void TBoardManager::SetSequentialSecretLevels() {
    // Sets a flag on the players' shared data; nothing in this file clears it.
    FData.Players->SequentialSecretLevels = true;
}

// ---- resources ----

PGXMLNode TBoardManager::GameConfig() const {
    return FData.GameConfig;
}

TGResManager* TBoardManager::Resources() const {
    return FData.ResManager.get();
}

std::shared_ptr<IGAnimotion> TBoardManager::CreateInterfaceAnimotion() {
    // Both the resource manager and the interface clock are needed; without either the caller gets
    // null and must check for it.
    if (!FData.ResManager || !FData.InterfaceClock) {
        return nullptr;
    }
    return std::make_shared<TGInterfaceAnimotion>(FData);
}

TGEventTrace* TBoardManager::EventTrace() const {
    return FData.EventTrace();
}

// ---- IBarHost ----

bool TBoardManager::BonusStateQueued() const {
    // True when the queue holds a bonus state; false without a queue.
    return FQueue && FQueue->HasKindOf<TBonusState>();
}

bool TBoardManager::EndStateQueued() const {
    // True while a sublevel is ending in the queue, or a move to the construction screen is
    // queued.
    return FQueue && (SublevelEnding(*FQueue) || FQueue->HasExact<TGameToConstructionScreenState>());
}

bool TBoardManager::ExtraLifeAnimationShown() const {
    // No view means the extra-life animation is not shown.
    return FView && FView->ExtraLifeAnimationShown();
}

} // namespace qm
