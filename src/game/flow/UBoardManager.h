#pragma once

// The part of the game manager that plays a board through the state queue and answers the same
// way wherever that board is played: the four bars, the bonus states in the queue, the sounds of
// the end of a sublevel, the game screen's dialogs and animations, the game's resources and event
// trace. The campaign's game manager is one; a scene that plays boards on their own is another
// and adds only what is its own (which sublevels, the score without a player, its messages).

#include "UBars.h"
#include "UGameDataBarHost.h"
#include "UGameStateQueue.h"

#include <functional>
#include <memory>
#include <string>

namespace qm {

class TGameData;
class TGWidget;

// What the manager needs of the game screen while it is on show: its dialogs and animations. The
// game screen attaches itself when built and detaches when freed; without one, a dialog is
// answered at once, as nobody is there to read it.
class IGameScreenView {
public:
    virtual ~IGameScreenView() = default;
    // Shows the dialog of that name; `onOk` runs when the player closes it.
    virtual void ShowDialog(const std::string& name, std::function<void()> onOk) = 0;
    virtual bool IsDialogVisible(const std::string& name) const = 0;
    virtual void HideDialog(const std::string& name) = 0;
    // A widget of the screen by name, for the dialogs the play states steer; none when the
    // screen has no widget of that name.
    virtual TGWidget* FindWidget(const std::string& name) = 0;
    virtual void ShowStageScore(int points) = 0;
    virtual void PlayScreenAnimation(const std::string& name) = 0;
    virtual bool ScreenAnimationDone(const std::string& name) const = 0;
    virtual void ExtraLifeGained() = 0;
    virtual bool ExtraLifeAnimationShown() const = 0;
    virtual void ScoreMultiplierEnded() = 0;
};

class TBoardManager : public IPlayManager, public TGameDataBarHost {
public:
    static constexpr const char* ScaryMusic = "Scary";

    explicit TBoardManager(TGameData& data);
    ~TBoardManager() override;
    TBoardManager(const TBoardManager&) = delete;
    TBoardManager& operator=(const TBoardManager&) = delete;

    TGameData& Data() const { return FData; }
    // The state queue the board is played in; raises "TGameManager.Queue" before there is one.
    TGameStateQueue& Queue() const;

    // The bars are recreated for every level (the time bar for every sublevel): ask for them
    // every frame rather than keeping them.
    TTimeBar& TimeBar() const { return *FTimeBar; }
    TBrickBar& BrickBar() const { return *FBrickBar; }
    TShuffleBar& ShuffleBar() const { return *FShuffleBar; }
    TBonusBar& BonusBar() const { return *FBonusBar; }

    void SetGameScreenView(IGameScreenView* view) { FView = view; }
    IGameScreenView* GameScreenView() const { return FView; }

    // ---- IPlayBoard ----
    void PausePlay() override;
    void ResumePlay() override;
    bool IsQueued(TOtherState state) const override;
    // One planted column to a column, as the bonus that plants them allows.
    void StartPlantedColumn(int column) override;

    // ---- IPlayBonusControl ----
    bool MouseBonusArmed() const override;
    bool MouseBonusQueued() const override;
    bool BonusEffectBusy() const override;
    void CancelMouseBonuses() override;
    void SetBonusStatesRunning(bool running) override;
    void RemoveTimeLineFreezeStates() override;
    void ResetBonusBar() override;
    void FreezeTimeBar() override;
    void StartDoubleMaterials(double seconds) override;

    // ---- IPlaySounds ----
    void PlaySound(const std::string& name) override;
    void PlayJingleWin();
    void PlayJingleSublevelWin() override;
    void PlayJingleLost() override;
    void StopScaryMusic() override;
    void PlayTimeToScore() override;
    void StopTimeToScore() override;

    // ---- IPlayBars ----
    bool TimeBarPaused() const override;
    bool TimeBarStopped() const override;
    bool TimeBarRunningOrStopped() const override;
    void StepTimeBar(double rate) override;
    void DrainTimeBar(bool award) override;
    void LockLivesDisplay() override;
    bool BarFull(TBarKind bar) const override;
    void AddToBar(TBarKind bar, double amount) override;
    void CollectBrickBar() override;
    void EndDoubleMaterials() override;
    // The charge stays for the next sublevel of the level; only a player without a bonus to
    // charge has the bar put away.
    void RefreshBonusDisplay() override;

    // ---- IPlayProgress: the users the configuration names ----
    bool IsDeveloperUser() const override;
    bool IsEasterEggUser() const override;

    // ---- IPlayScreens: the game screen's dialogs and animations, the frame's end ----
    void ShowDialog(const std::string& name, std::function<void()> onOk) override;
    bool IsDialogVisible(const std::string& name) const override;
    void HideDialog(const std::string& name) override;
    void ShowStageScore(int points) override;
    void PlayScreenAnimation(const std::string& name) override;
    bool ScreenAnimationDone(const std::string& name) const override;
    void EvictTexturesAfterFrame() override;
    // The check of the card's memory, written to the standard error.
    void RunDeviceSelfTest() override;
    // What the card's check asks of it.
    static constexpr int SelfTestMegabytes = 32;

    // ---- IPlaySecretMaps ----
    void StartColorCellBlast(int x, int y) override;
    void SetSequentialSecretLevels() override;

    // ---- IPlayResources ----
    PGXMLNode GameConfig() const override;
    TGResManager* Resources() const override;
    std::shared_ptr<IGAnimotion> CreateInterfaceAnimotion() override;
    TGEventTrace* EventTrace() const override;

    // ---- IBarHost (the engine's services come with TGameDataBarHost) ----
    bool BonusStateQueued() const override;
    bool EndStateQueued() const override;
    bool ExtraLifeAnimationShown() const override;

protected:
    // The brick, shuffle and bonus bars of a fresh level, empty.
    void RecreateMaterialBars();

    TGameData& FData;
    // Not owned: the queue is created after the manager and goes before it.
    TGameStateQueue* FQueue = nullptr;
    IGameScreenView* FView = nullptr;
    std::unique_ptr<TTimeBar> FTimeBar;
    std::unique_ptr<TBrickBar> FBrickBar;
    std::unique_ptr<TShuffleBar> FShuffleBar;
    std::unique_ptr<TBonusBar> FBonusBar;
};

} // namespace qm
