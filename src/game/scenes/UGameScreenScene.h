#pragma once

// The game screen played on the sublevels of level 1 without the campaign: the sublevel scene's
// field, bars, bricks and state queue drawn and driven by the real screen, its dialogs opened on
// the screen, without a player or a save. Opened with --scene GameScreen and by the
// screen's end-to-end tests.

#include "UBackground.h"
#include "UBackgroundHost.h"
#include "UGameScreen.h"
#include "USublevelScene.h"

#include <memory>

namespace qm {

class TGameData;

class TGameScreenScene : public IGameScreenHost {
public:
    static constexpr const char* ResourceSetName = "Level01";
    static constexpr int SceneLevel = 1;

    explicit TGameScreenScene(TGameData& data);
    ~TGameScreenScene() override;

    // Builds the screen from the configuration and shows it.
    void Open();

    TGameScreen* Screen() const;
    TSublevelScene& Sublevel() { return *FSublevel; }

    TGameStateQueue& StateQueue() override { return FSublevel->Queue(); }
    TField* CurrentField() override { return &FSublevel->Field(); }
    TTimeBar* TimeBar() override { return &FSublevel->TimeBar(); }
    TBrickBar* BrickBar() override { return &FSublevel->BrickBar(); }
    TShuffleBar* ShuffleBar() override { return &FSublevel->ShuffleBar(); }
    TBonusBar* BonusBar() override { return &FSublevel->BonusBar(); }
    PGXMLNode GameConfig() const override;
    bool LowVideoMemory() const override;
    PGXMLNode CurrentLevelConfig() const override { return FSublevel->CurrentLevelConfig(); }
    // The sublevel scene has no bonus states; the bar stays full.
    void PushBonusState(int /*kind*/) override {}
    size_t BricksInFlight() const override { return FSublevel->BricksInFlight(); }
    int Score() const override { return FSublevel->CurrentScore(); }
    int BricksInStock() const override { return FSublevel->BricksCollected(); }
    bool ShowTips() const override { return true; }
    double ConstructionBuiltRatio() const override { return 0.5; }
    int RemainingConstructionCells() const override { return 12; }
    int SubLevelNumber() const override { return 1; }
    // Outside a campaign nothing of a secret map is found.
    TStageSecretMaps StageSecretMaps() const override { return {}; }
    void DrawWorkZone() override { FSublevel->DrawBricks(); }
    // The scene plays sublevels without a campaign: it has no monument to show.
    void DrawSmallMonument() override {}
    void DrawSky() override;
    void DrawClouds() override { FBackground->DrawClouds(); }
    void DrawBackdrop() override { FBackground->DrawBack(); }
    void DrawCabin(int x, int y, int layer) override { FBackground->DrawCabin(x, y, layer); }
    void ShiftClouds(int dy, double seconds) override { FBackground->ShiftClouds(dy, seconds); }
    uint32_t BackgroundTint() const override { return FBackground->Tint(); }
    TBackground& Background() { return *FBackground; }
    // The scene's bricks lie in front of no one: it has no cast.
    void DrawWorkZoneForeground() override {}

    // ---- what the scene leaves out: it plays without the campaign's player, music, other
    // screens and work zone ----
    bool ScoreMultiplierOn() const override { return false; }
    int SelectedBonusKind() const override { return 0; }
    bool IsDeveloperUser() const override { return false; }
    std::vector<std::string> DiagnosticLines() const override { return {}; }
    void UpdatePlayTime() override {}
    void SublevelShown() override {}
    void UpdateMusic() override {}
    void UpdateSoundLimiters() override {}
    void PauseFieldTransformationSound(bool /*paused*/) override {}
    void ShowMenuScreen() override {}
    void ShowBonusScreen(int /*page*/) override {}
    void LoadSpecialResources() override {}
    void WorkZoneClick(int /*x*/, int /*y*/) override {}
    void SetBricksInFlightHidden(bool /*hidden*/) override {}
    void SetWorkZoneFrozen(bool /*frozen*/) override {}
    void ScreenBuilt() override {}
    void PlayResumedFromOtherScreen() override {}

private:
    class TScreenDialogs;

    TGameData& FData;
    // The dialogs outlive the scene, whose states may close theirs as it goes.
    std::unique_ptr<TScreenDialogs> FDialogs;
    std::unique_ptr<TSublevelScene> FSublevel;
    // The sky of level 1's play screen.
    TBackgroundHost FSkyHost;
    std::unique_ptr<TBackground> FBackground;
};

} // namespace qm
