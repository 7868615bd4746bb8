#pragma once

// A game manager that answers every question of the play states with nothing: no field, no bars,
// no player, no dialogs, no secret maps. A test derives from it and writes only what it follows.

#include "UPlayManager.h"

#include <functional>
#include <memory>
#include <string>

namespace qm::test {

class TNullPlayManager : public IPlayManager {
public:
    // ---- the board ----
    TField* CurrentField() override { return nullptr; }
    void PausePlay() override {}
    void ResumePlay() override {}
    // The board of a test never turns into another sublevel unless the test says so.
    bool PlanBoardChange(bool /*won*/, bool /*fromFirst*/, TBoardChange& /*change*/) override {
        return false;
    }
    void SetLevelAndSubLevel(int /*level*/, int /*subLevel*/) override {}
    bool IsQueued(TOtherState /*state*/) const override { return false; }
    void StartPlantedColumn(int /*column*/) override {}

    // ---- bonus control ----
    bool MouseBonusArmed() const override { return false; }
    bool MouseBonusQueued() const override { return false; }
    bool BonusEffectBusy() const override { return false; }
    void CancelMouseBonuses() override {}
    void SetBonusStatesRunning(bool /*running*/) override {}
    void RemoveTimeLineFreezeStates() override {}
    void ResetBonusBar() override {}
    void FreezeTimeBar() override {}
    void StartDoubleMaterials(double /*seconds*/) override {}
    void StartScoreMultiplier(double /*seconds*/) override {}

    // ---- sounds ----
    void PlaySound(const std::string& /*name*/) override {}
    void PlayJingleSublevelWin() override {}
    void PlayJingleLost() override {}
    void StopScaryMusic() override {}
    void PlayTimeToScore() override {}
    void StopTimeToScore() override {}

    // ---- bars ----
    void RestartTimeBar() override {}
    bool TimeBarPaused() const override { return false; }
    bool TimeBarStopped() const override { return false; }
    bool TimeBarRunningOrStopped() const override { return true; }
    void StepTimeBar(double /*rate*/) override {}
    void DrainTimeBar(bool /*award*/) override {}
    void LockLivesDisplay() override {}
    bool BarFull(TBarKind /*bar*/) const override { return false; }
    void AddToBar(TBarKind /*bar*/, double /*amount*/) override {}
    void CollectBrickBar() override {}
    void EndDoubleMaterials() override {}
    void RefreshBonusDisplay() override {}

    // ---- the player ----
    int Score() const override { return 0; }
    void AddScore(int /*points*/) override {}
    int Lives() const override { return 1; }
    void LoseLife() override {}
    void BrickCollected() override {}
    bool HasSeveralExtraBonuses() const override { return false; }
    void ResetBoxCounters() override {}
    bool IsDeveloperUser() const override { return false; }
    bool IsEasterEggUser() const override { return false; }
    bool EasterEggMode() const override { return false; }
    int PlayerSubLevel() const override { return 0; }
    PGXMLNode CurrentLevelConfig() const override { return nullptr; }
    double ConstructionProgress() const override { return 0.0; }
    bool CatchUpMode() const override { return false; }
    void SetCatchUpMode(bool /*on*/) override {}
    void SaveNextSublevelProgress() override {}
    void SaveGame() override {}
    void RestartLevelAfterGameOver() override {}

    // ---- screens ----
    void GoToNextSublevel() override {}
    void RestartSublevel(bool /*fromFirst*/) override {}
    void ShowDialog(const std::string& /*name*/, std::function<void()> /*onOk*/) override {}
    bool IsDialogVisible(const std::string& /*name*/) const override { return false; }
    void HideDialog(const std::string& /*name*/) override {}
    void ShowStageScore(int /*points*/) override {}
    void PlayScreenAnimation(const std::string& /*name*/) override {}
    bool ScreenAnimationDone(const std::string& /*name*/) const override { return true; }
    void ShowConstructionScreen() override {}
    void ShowMenuScreen() override {}
    void ShowBonusScreen(int /*page*/) override {}
    void WorkZoneSublevelEnded(bool /*won*/) override {}
    void ReleaseBricks(int /*count*/, int /*x*/, int /*y*/) override {}
    void EvictTexturesAfterFrame() override {}
    void RunDeviceSelfTest() override {}
    void MakePuzzleMoveHook() override {}

    // ---- secret maps ----
    ISecretMapPlay* SecretMaps() override { return nullptr; }
    void StartColorCellBlast(int /*x*/, int /*y*/) override {}
    bool AllSecretMapsComplete() const override { return false; }
    void SetSequentialSecretLevels() override {}

    // ---- resources ----
    PGXMLNode GameConfig() const override { return nullptr; }
    TGResManager* Resources() const override { return nullptr; }
    std::shared_ptr<IGAnimotion> CreateInterfaceAnimotion() override { return nullptr; }
    TGEventTrace* EventTrace() const override { return nullptr; }
};

} // namespace qm::test
