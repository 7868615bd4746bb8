#pragma once

// The puzzle screen of a secret level: a small board from the level's definition, a budget of
// moves, a time bar, undo, and the notices at its end. A first win rewards the player and
// reveals new land on the map; a repeated win pays out the time left as points.

#include "UGWidScreen.h"
#include "USecretLevelWaitState.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace qm {

class IGAnimotion;
class TGameManager;
class TPlayer;
struct TPlayerData;

// The timed part of the puzzle's intro: the countdown sounds and, once it has counted down, the
// lightning sweeps that start play. The screen plays the countdown's animotion beside it.
class TPuzzleIntro {
public:
    // When the countdown sounds come, from the intro's start.
    static constexpr double CountDownAt[] = {0.6, 1.5, 2.3};
    // When the start sound and the lightning come and play starts.
    static constexpr double StartAt = 2.8;
    static constexpr double SweepSeconds = 0.5;

    // `sound` plays a sound by name; `sweep` runs a lightning sweep from one point to another.
    TPuzzleIntro(std::function<void(const std::string&)> sound,
                 std::function<void(double, double, double, double)> sweep);

    // One step of the game clock.
    void Advance(double seconds);
    bool PlayStarted() const { return FPlayStarted; }
    bool Finished() const { return FPlayStarted && FElapsed >= StartAt + SweepSeconds; }

private:
    std::function<void(const std::string&)> FSound;
    std::function<void(double, double, double, double)> FSweep;
    double FElapsed = 0.0;
    int FCountDownsPlayed = 0;
    bool FPlayStarted = false;
};

class TPuzzleScreen : public TGWidScreen, public ISecretLevelHost {
public:
    static constexpr const char* ClassName = "PuzzleScreen";
    static constexpr double DissolveSeconds = 0.5;
    static constexpr double ExitEffectSeconds = 0.3;
    // With the automatic player: a dialog is answered after this long, and a puzzle nobody
    // touches for this long is left.
    static constexpr double AutoAnswerSeconds = 0.5;
    static constexpr double AutoLeaveSeconds = 6.0;
    // Long enough to see the map picture settle on its region and the region flash.
    static constexpr double AutoLandSeconds = 4.0;
    // The points of the first win, as the well-done dialog shows them.
    static constexpr int FirstWinReward = 10000;

    using TGWidScreen::TGWidScreen;
    ~TPuzzleScreen() override;

    std::string GetClassName() const override { return ClassName; }
    void AfterLoad() override;
    void ScreenShown() override;
    void Tick(uint32_t counter, const TGInputState& state) override;
    void MouseDown(int button, const TGInputState& state) override;
    void MouseUp(int button, const TGInputState& state) override;
    void MouseMove(const TGInputState& state) override;
    void KeyDown(int key, const TGInputState& state) override;
    TGFrameMotion FrameMotion() const override { return fmLively; }

    // ---- ISecretLevelHost ----
    bool IntroFinished() const override;
    int PuzzleMovesLeft() const override;
    int PiecesFound() const override;
    bool PuzzleClosed() const override;
    bool GameClockRunning() const override;
    bool IsNoticeVisible(const std::string& name) const override;
    bool ChecksArmed() const override { return FChecksArmed; }
    TSCLTimeBar& TimeBar() override;
    void PuzzleWon() override;
    void PuzzleOutOfTime() override;
    void AnnounceNoMoreMoves() override;
    void AnnounceOutOfMoves() override;

    // The player's ways: the continue (leave) button, undo, and the answers to "ExitConfirm".
    void ContinueClick(const std::string& sender);
    void ShowRevealedLand();
    void UndoClick();
    void ExitYes();
    void ExitNo();

    // Set when the automatic player runs.
    static bool AutoPress;

private:
    TGameManager& Manager() const;
    TPlayerData& Progress() const;
    TGWidget& Named(const std::string& name) const;
    void WireWidgets();
    void WireNotice(const std::string& name);
    void ShowNotice(const std::string& name, std::function<void()> onHidden);
    void HideNotice(const std::string& name);
    void UpdateFrame();
    void DrawGame();
    void DrawPayOut();
    void StartIntro();
    void StartCountDownAnimotion();
    // The countdown's animotion has played to its end; the screen is dimmed until then.
    bool CountDownShown() const;
    bool PlayWidgetsInEffect() const;
    void HidePlayWidgets();
    void InterfaceHidden();
    void FinishPayOut();
    void ShowWellDone();
    void AutoAnswer(double seconds);
    void MarkPlayedFieldUsed();
    TSecretLevelWaitState* WaitState() const;

    std::unique_ptr<TPuzzleIntro> FIntro;
    std::shared_ptr<IGAnimotion> FCountDown;
    std::map<std::string, std::function<void()>> FOnNoticeHidden;
    std::string FTipName;
    int FMapsAtEntry = 0;
    bool FIntroStarted = false;
    bool FChecksArmed = false;
    bool FTipCreated = false;
    bool FLeaving = false;
    bool FPrepared = false;
    // The field played comes from the pool of secret levels (the level's own was won before).
    bool FPlayingPoolField = false;
    // The field played has been marked as used; it is marked once a visit.
    bool FMarked = false;
    bool FPlayTraced = false;
    double FAutoShownFor = 0.0;
    double FIdleFor = 0.0;
};

// Makes the puzzle screen and the dialogs it holds known to the widget factory.
void RegisterPuzzleScreen();

} // namespace qm
