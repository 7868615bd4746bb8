#pragma once

// The states that end a sublevel: the won and the lost sublevel, the celebration and the way to
// the construction screen, and the announcement of the secret level.

#include "UFieldTransformations.h"
#include "UFlows.h"
#include "UGAnimotion.h"
#include "UGameStateQueue.h"

#include <memory>
#include <string>
#include <vector>

namespace qm {

class TGResManager;
class TGTimer;
class TParticleEffect;

class TSubLevelCompleteState : public TGameState {
public:
    explicit TSubLevelCompleteState(TGameStateQueue& queue);

    bool Initialize() override;
    void UpdateHelper() override;
    std::string GetName() const override { return "TSubLevelCompleteState"; }

private:
    // Planned at the win, while the player still stands on the won sublevel: the construction
    // screen moves the player on before this state comes to turn the board.
    TBoardChange FChange;
    bool FBoardTurns = false;
};

class TSubLevelFailState : public TGameState {
public:
    static constexpr const char* GameOverDialog = "GameOverDialog";

    explicit TSubLevelFailState(TGameStateQueue& queue);

    bool Initialize() override;
    void UpdateHelper() override;
    void Finalize(bool removed) override;
    std::string GetName() const override { return "TSubLevelFailState"; }

    const std::string& DialogName() const { return FDialogName; }

private:
    void ShowLossDialog();

    std::string FDialogName;
    bool FDialogShown = false;
};

// The celebration of a won sublevel, the stage-complete dialog counting the time left into points,
// and the way to the construction screen.
class TGameToConstructionScreenState : public TGameState {
public:
    static constexpr const char* StageCompleteDialog = "StageCompleteDialog";
    static constexpr const char* WinAnimation = "ExcellentWin";
    // The game screen's flight from the board to the monument.
    static constexpr const char* CameraFlight = "CameraFlight";
    static constexpr const char* CameraFlyingSound = "CameraFlyingVisitIn";
    static constexpr int Fireworks = 3;

    explicit TGameToConstructionScreenState(TGameStateQueue& queue);
    ~TGameToConstructionScreenState() override;

    bool Initialize() override;
    void UpdateHelper() override;
    void Draw() override;
    void Finalize(bool removed) override;
    std::string GetName() const override { return "TGameToConstructionScreenState"; }

private:
    void BuildFlow();
    void LaunchFirework();
    bool FireworksOver() const;
    bool CountTimeIntoScore();

    TSeqFlow FFlow;
    std::vector<std::unique_ptr<TParticleEffect>> FFireworks;
    int FLaunched = 0;
    int FScoreAtStart = 0;
};

class TSecretLevelState : public TGameState {
public:
    static constexpr double DarkeningSeconds = 1.5;
    static constexpr double SparklesSeconds = 1.5;
    static constexpr double SparklesRate = 60.0;
    // Where the configured announcement ("GamesAni" / "SCLAni") plays.
    static constexpr double AnnouncementX = -65.0;
    static constexpr double AnnouncementY = 80.0;
    // The glows of the burst: how many at least and at most, and how long the longest flies.
    static constexpr int MinGlows = 50;
    static constexpr int MaxGlows = 100;
    static constexpr double GlowSeconds = 1.6;

    explicit TSecretLevelState(TGameStateQueue& queue);
    ~TSecretLevelState() override;

    bool Initialize() override;
    void UpdateHelper() override;
    void Draw() override;
    std::string GetName() const override { return "TSecretLevelState"; }

    // The burst of glows, one channel each; null before the state starts.
    const PGAnimotion& GlowBurst() const { return FGlow; }
    // The configured announcement; null when the configuration has none.
    const PGAnimotion& Announcement() const { return FAnnouncement; }

private:
    void StartGlowBurst(TGResManager* resManager, TGTimer& clock);
    void StartAnnouncement(TGTimer& clock);
    void StartSparkles();

    PGAnimotion FGlow;
    PGAnimotion FAnnouncement;
    // Sparkles and the time (since the start) at which each begins to run.
    std::vector<std::unique_ptr<TParticleEffect>> FEffects;
    std::vector<double> FEffectStarts;
    double FTime = 0.0;
};

} // namespace qm
