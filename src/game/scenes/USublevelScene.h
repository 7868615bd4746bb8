#pragma once

// A sublevel played through the state queue: the board of level 1's sublevels with the four bars
// around it, bricks thrown from broken layers onto the ground below, the score and the lives. A
// win or a loss shows a plain message and leads to the next sublevel or the same one again.
// Opened with --scene sublevel; the automatic player (--autoplay) plays it through MouseDown as a
// person does.
//
// The scene is a board manager like the campaign's game manager: the bars, the bonus states, the
// sounds and the dialogs (here its message) are played as in the campaign; the scene answers only
// which sublevel comes next, the score and lives it keeps without a player, and the bricks it
// throws onto the ground instead of the work zone.

#include "UAutoPlayer.h"
#include "UBars.h"
#include "UBoardManager.h"
#include "UBoardTestScene.h"
#include "UBonusStates.h"
#include "UBrick.h"
#include "UCoreStates.h"
#include "UGameStateQueue.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qm {

class TGFont;
class TGameData;
class TSublevelScene;

// The board's services: scores, boxes, bricks and bar charges go to the scene.
class TSublevelPlayHost : public TGameDataPlayHost {
public:
    TSublevelPlayHost(TGameData& data, TSublevelScene& scene);

    void AddScore(int points) override;
    void BoxCollected(int x, int y, bool secondKind) override;
    bool BoxCountReached() const override;
    int BoxesCounted() const override;
    int BoxQuota() const override;
    void MarvaneMarbleMatched() override;
    void MarbleKilled() override;
    void SpawnBricksFromCell(TCell& cell) override;
    void PushPackState() override;
    bool SubLevelCompleteQueued() const override;
    void ElementStartsFalling(TSimpleElement& element) override;
    char MarbleOfMarvane() const override;
    bool ScoreMultiplierOn() const override;

private:
    TSublevelScene& FScene;
};

class TSublevelScene : public TBoardManager, public IAutoPlayTarget {
public:
    static constexpr const char* SceneName = "sublevel";
    static constexpr int StartLives = 3;
    // The scene's sublevels put no cap on the bricks they give.
    static constexpr int NoBrickCap = 1000000;
    // Where the automatic player and a person press the shuffle button.
    static constexpr int ShuffleButtonX = 115;
    static constexpr int ShuffleButtonY = 300;
    static constexpr int ShuffleButtonWidth = 90;
    static constexpr int ShuffleButtonHeight = 28;
    // A message stays this long unless clicked away.
    static constexpr double MessageSeconds = 2.5;
    // The message's panel, centred on the board.
    static constexpr const char* MessageFrame = "interface/DialogFrame";
    static constexpr double MessageCentreX = 536.0;
    static constexpr double MessageCentreY = 300.0;
    static constexpr double MessageWidth = 400.0;
    static constexpr double MessageHeight = 170.0;

    explicit TSublevelScene(TGameData& data);
    ~TSublevelScene() override;

    // One frame: RenderBoard, Update, RenderOverlay.
    void Draw();
    // The states (which draw their own effects), the bars' steps and a pending change of
    // sublevel.
    void Update();
    // The board, the bars and the bricks; drawing also advances their animations.
    void RenderBoard();
    // The texts and the message.
    void RenderOverlay();
    // The thrown bricks, drawn over what lies below them.
    void DrawBricks();

    void MouseDown(int x, int y, int button);
    void MouseUp(int x, int y, int button);
    void MouseMove(int x, int y, bool leftHeld);
    void KeyDown(int key);

    // ---- IAutoPlayTarget ----
    // The waiting state would take a click now: nothing else is queued and the board rests.
    bool AcceptsMove() const override;
    bool MessageShown() const override { return FMessage.Shown(); }
    bool ShuffleReady() const override;
    void PressShuffle() override;
    void ClickAt(int x, int y) override { MouseDown(x, y, 0); }
    TField& Field() const override { return *FField; }

    int SublevelIndex() const { return FSublevel; }
    int SublevelCount() const { return static_cast<int>(FSublevels.size()); }
    int CurrentScore() const { return FScore; }
    int Boxes() const { return FBoxes; }
    int Quota() const { return FQuota; }
    int BricksCollected() const { return FBricksCollected; }
    int Wins() const { return FWins; }
    int Losses() const { return FLosses; }
    const std::string& Message() const { return FMessage.Text; }
    size_t BricksInFlight() const;
    std::vector<std::string> BoardText() const;

    // ---- what the scene answers itself: its own ring of sublevels, the score and lives
    // without a player, the bricks thrown onto the ground ----
    TField* CurrentField() override { return FField.get(); }
    // The scene's sublevels follow each other in a ring.
    bool PlanBoardChange(bool won, bool fromFirst, TBoardChange& change) override;
    void SetLevelAndSubLevel(int level, int subLevel) override;
    void RestartTimeBar() override;
    void StartScoreMultiplier(double seconds) override { FScoreMultiplierLeft += seconds; }
    int Score() const override { return FScore; }
    void AddScore(int points) override { FScore += points; }
    int Lives() const override { return FLives; }
    void LoseLife() override { --FLives; }
    void BrickCollected() override { ++FBricksCollected; }
    int PlayerSubLevel() const override { return FSublevel + 1; }
    PGXMLNode CurrentLevelConfig() const override { return FLevel; }
    void RestartLevelAfterGameOver() override;
    void GoToNextSublevel() override { ++FWins; }
    void RestartSublevel(bool /*fromFirst*/) override { ++FLosses; }
    void ReleaseBricks(int count, int x, int y) override;

    // The extra bonus the full bonus bar starts next; the scene goes through every kind in turn.
    int BonusKind() const { return FBonusKind; }
    // A button bonus nobody has clicked for this long is fired by the scene itself.
    static constexpr double IdleBonusSeconds = 3.0;

    // ---- what the scene leaves out: it plays sublevels one after the other, without the
    // campaign's player, saves, other screens, work zone or secret maps ----
    void ResetBoxCounters() override {}
    bool HasSeveralExtraBonuses() const override { return false; }
    bool EasterEggMode() const override { return false; }
    double ConstructionProgress() const override { return 0.0; }
    bool CatchUpMode() const override { return false; }
    void SetCatchUpMode(bool /*on*/) override {}
    void SaveNextSublevelProgress() override {}
    void SaveGame() override {}
    void ShowConstructionScreen() override {}
    void ShowMenuScreen() override {}
    void ShowBonusScreen(int /*page*/) override {}
    void WorkZoneSublevelEnded(bool /*won*/) override {}
    void MakePuzzleMoveHook() override {}
    // The scene's boards have no secret maps: a colour cell's blast gives no piece.
    ISecretMapPlay* SecretMaps() override { return nullptr; }
    bool AllSecretMapsComplete() const override { return false; }

protected:
    // Plays `sublevels` (every one of level 1's when empty) instead of level 1's.
    TSublevelScene(TGameData& data, std::vector<TTestSublevel> sublevels);
    void StartSublevel(int index);
    // The layout of a sublevel of the list and the bars of a fresh start on it; the elements
    // on the board stay.
    void ApplySublevel(int index);
    TCellsStructsArr SublevelLayout(int index) const;
    // What each brick thrown out of the board adds to the bonus bar.
    virtual double BonusChargePerBrick() const;

private:
    friend class TSublevelPlayHost;

    // The plain message standing for the game screen's dialogs; the animations of the screen
    // are over at once.
    class TMessageView : public IGameScreenView {
    public:
        bool Shown() const { return !Text.empty(); }
        void Close();

        void ShowDialog(const std::string& name, std::function<void()> onOk) override;
        bool IsDialogVisible(const std::string& name) const override { return Shown() && Name == name; }
        void HideDialog(const std::string& name) override;
        TGWidget* FindWidget(const std::string& /*name*/) override { return nullptr; }
        void ShowStageScore(int points) override;
        void PlayScreenAnimation(const std::string& /*name*/) override {}
        bool ScreenAnimationDone(const std::string& /*name*/) const override { return true; }
        void ExtraLifeGained() override {}
        bool ExtraLifeAnimationShown() const override { return false; }
        void ScoreMultiplierEnded() override {}

        std::string Name;
        std::string Text;
        std::string Detail;
        double SecondsLeft = 0.0;
        std::function<void()> Ok;
    };

    // ---- IBarHost: the scene's level ----
    int LevelNumber() const override { return 1; }
    int BricksInSublevel() const override { return FBricksCollected; }
    int MaxBricksPerObligatorySubLevel() const override { return NoBrickCap; }
    char MarbleOfMarvane() const override { return FHost.MarbleOfMarvane(); }
    int SelectedBonusKind() const override { return FBonusKind; }

    void LoadLevel();
    void StepBars();
    void StepMessage();
    void StepBonus();
    void FireIdleButtonBonus();
    void DrawTexts();
    void DrawMessage(TGFont& font);
    void DrawShuffleButton();
    double LevelValue(const char* name, double fallback) const;

    TSublevelPlayHost FHost;
    TGameStateQueue FStateQueue;
    TMessageView FMessage;
    PGXMLNode FLevel;
    std::vector<TTestSublevel> FSublevels;
    std::unique_ptr<TField> FField;
    std::vector<std::unique_ptr<TBrick>> FBricks;
    int FSublevel = 0;
    int FScore = 0;
    int FLives = StartLives;
    int FBoxes = 0;
    int FQuota = 3;
    int FBricksCollected = 0;
    int FWins = 0;
    int FLosses = 0;
    TBonusStarter FBonusStarter;
    int FBonusKind = FirstExtraBonusKind;
    double FBonusIdle = 0.0;
    double FScoreMultiplierLeft = 0.0;
};

} // namespace qm
