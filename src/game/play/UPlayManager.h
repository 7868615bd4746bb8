#pragma once

// What the play states ask of the game around the board, one role per interface. The campaign's
// game manager plays every role; a scene that plays a board on its own writes each answer it
// gives, so a question nobody answers fails to compile instead of passing unnoticed.

#include "UGXMLNode.h"

#include <functional>
#include <memory>
#include <string>

namespace qm {

class IGAnimotion;
class ISecretMapPlay;
class TField;
class TGEventTrace;
class TGResManager;
struct TBoardChange;

// States of systems that join the play loop later; the core states ask the manager whether one of
// them is queued.
enum class TOtherState {
    FieldRotate,
    ShowHideFieldLayer,
    ColorCellBlast,
    MapPartAppear,
    GameToPuzzleScreen,
    FrozenRow,
};

enum class TBarKind { Brick, Shuffle, Bonus };

// The board in play and where it goes between sublevels.
class IPlayBoard {
public:
    virtual ~IPlayBoard() = default;
    // The field being played; none before the first sublevel is prepared.
    virtual TField* CurrentField() = 0;
    virtual void PausePlay() = 0;
    virtual void ResumePlay() = 0;
    // Where the board goes when the sublevel on it ends: after a win the sublevel the win leads
    // to, after a loss the same one again (the level's first when `fromFirst`), with both
    // layouts. False when the board does not turn here: a win that leads into another level,
    // which the map opens.
    virtual bool PlanBoardChange(bool won, bool fromFirst, TBoardChange& change) = 0;
    // The transformation is over: that sublevel is played now, on its own layout.
    virtual void SetLevelAndSubLevel(int level, int subLevel) = 0;
    // Whether a state of a system outside the core states is queued.
    virtual bool IsQueued(TOtherState state) const = 0;
    // The developer key's planted column of the field's transformations on a column of the board.
    virtual void StartPlantedColumn(int column) = 0;
};

// The bonus states as the core states steer them.
class IPlayBonusControl {
public:
    virtual ~IPlayBonusControl() = default;
    // A mouse-aimed bonus is armed, or the second stage of the corner-stone teleport is queued:
    // clicks belong to the bonus.
    virtual bool MouseBonusArmed() const = 0;
    // A mouse-aimed bonus state is queued, armed or not.
    virtual bool MouseBonusQueued() const = 0;
    // The colour-change or the teleport bonus is busy with its effect on the board.
    virtual bool BonusEffectBusy() const = 0;
    virtual void CancelMouseBonuses() = 0;
    // Bonus states stop and run again around the end of a sublevel.
    virtual void SetBonusStatesRunning(bool running) = 0;
    virtual void RemoveTimeLineFreezeStates() = 0;
    // The bonus states' hooks into the bars and the player.
    virtual void ResetBonusBar() = 0;
    virtual void FreezeTimeBar() = 0;
    virtual void StartDoubleMaterials(double seconds) = 0;
    virtual void StartScoreMultiplier(double seconds) = 0;
};

// The sounds and music that the end of a sublevel plays.
class IPlaySounds {
public:
    virtual ~IPlaySounds() = default;
    virtual void PlaySound(const std::string& name) = 0;
    virtual void PlayJingleSublevelWin() = 0;
    virtual void PlayJingleLost() = 0;
    virtual void StopScaryMusic() = 0;
    virtual void PlayTimeToScore() = 0;
    virtual void StopTimeToScore() = 0;
};

// The time, brick, shuffle and bonus bars.
class IPlayBars {
public:
    virtual ~IPlayBars() = default;
    // The time bar starts the current sublevel's time again from full.
    virtual void RestartTimeBar() = 0;
    virtual bool TimeBarPaused() const = 0;
    virtual bool TimeBarStopped() const = 0;
    virtual bool TimeBarRunningOrStopped() const = 0;
    // One step of the time bar at `rate` bars per second (0: its own pace).
    virtual void StepTimeBar(double rate) = 0;
    // Empties the time bar, converting the time into points when `award`.
    virtual void DrainTimeBar(bool award) = 0;
    // The time bar shows the lives it shows now until the next sublevel.
    virtual void LockLivesDisplay() = 0;
    virtual bool BarFull(TBarKind bar) const = 0;
    virtual void AddToBar(TBarKind bar, double amount) = 0;
    // The full brick bar plays its collect animation and starts again from empty.
    virtual void CollectBrickBar() = 0;
    virtual void EndDoubleMaterials() = 0;
    // The bonus bar and the screen's bonus display after a won sublevel.
    virtual void RefreshBonusDisplay() = 0;
};

// The player's score, lives and progress.
class IPlayProgress {
public:
    virtual ~IPlayProgress() = default;
    virtual int Score() const = 0;
    virtual void AddScore(int points) = 0;
    virtual int Lives() const = 0;
    virtual void LoseLife() = 0;
    virtual void BrickCollected() = 0;
    virtual bool HasSeveralExtraBonuses() const = 0;
    virtual void ResetBoxCounters() = 0;
    virtual bool IsDeveloperUser() const = 0;
    virtual bool IsEasterEggUser() const = 0;
    // The player's easter-egg mode is on (the hidden bonus level).
    virtual bool EasterEggMode() const = 0;
    // The sublevel being played (from 1) and the configuration of its level; none without one.
    virtual int PlayerSubLevel() const = 0;
    virtual PGXMLNode CurrentLevelConfig() const = 0;
    virtual double ConstructionProgress() const = 0;
    virtual bool CatchUpMode() const = 0;
    virtual void SetCatchUpMode(bool on) = 0;
    // The progress of the next sublevel is saved and the player's end-of-sublevel bookkeeping
    // runs (a won sublevel).
    virtual void SaveNextSublevelProgress() = 0;
    virtual void SaveGame() = 0;
    virtual void RestartLevelAfterGameOver() = 0;
};

// The game screen, its dialogs and the screens that follow it.
class IPlayScreens {
public:
    virtual ~IPlayScreens() = default;
    // A sublevel was won, or lost (a lost level starts again from its first sublevel when
    // `fromFirst`): the bookkeeping of its end. The board itself turns by the transformation.
    virtual void GoToNextSublevel() = 0;
    virtual void RestartSublevel(bool fromFirst) = 0;
    virtual void ShowDialog(const std::string& name, std::function<void()> onOk) = 0;
    virtual bool IsDialogVisible(const std::string& name) const = 0;
    virtual void HideDialog(const std::string& name) = 0;
    // The points won since the stage-complete dialog opened, shown in it.
    virtual void ShowStageScore(int points) = 0;
    // An animation widget of the game screen; a screen without it is done at once.
    virtual void PlayScreenAnimation(const std::string& name) = 0;
    virtual bool ScreenAnimationDone(const std::string& name) const = 0;
    virtual void ShowConstructionScreen() = 0;
    virtual void ShowMenuScreen() = 0;
    virtual void ShowBonusScreen(int page) = 0;
    virtual void WorkZoneSublevelEnded(bool won) = 0;
    // Bricks thrown from a point into the work zone.
    virtual void ReleaseBricks(int count, int x, int y) = 0;
    // Managed textures are evicted once this frame is over.
    virtual void EvictTexturesAfterFrame() = 0;
    virtual void RunDeviceSelfTest() = 0;
    // A valid swap on the puzzle screen spends one of its moves.
    virtual void MakePuzzleMoveHook() = 0;
};

// The secret map being assembled and the way to the secret level.
class IPlaySecretMaps {
public:
    virtual ~IPlaySecretMaps() = default;
    // None where play has no secret maps (a board played on its own); colour cells then give no
    // pieces.
    virtual ISecretMapPlay* SecretMaps() = 0;
    // A colour cell has burst at a screen point (or the developer asked for it): a piece of the
    // secret map flies.
    virtual void StartColorCellBlast(int x, int y) = 0;
    // Every secret map of the player is complete: no piece is left to find.
    virtual bool AllSecretMapsComplete() const = 0;
    // Secret levels come in their order rather than at random.
    virtual void SetSequentialSecretLevels() = 0;
};

// The game's resources that some states draw with, and the run's event trace.
class IPlayResources {
public:
    virtual ~IPlayResources() = default;
    // The game configuration's root; none for a board played without one.
    virtual PGXMLNode GameConfig() const = 0;
    virtual TGResManager* Resources() const = 0;
    // An animotion on the interface clock, which runs while a dialog stops the game clock; none
    // where the game has no interface clock.
    virtual std::shared_ptr<IGAnimotion> CreateInterfaceAnimotion() = 0;
    // The run's event trace; none when the run writes none.
    virtual TGEventTrace* EventTrace() const = 0;
};

// Every role together: what the states and the queue reach through the queue's manager.
class IPlayManager : public IPlayBoard,
                     public IPlayBonusControl,
                     public IPlaySounds,
                     public IPlayBars,
                     public IPlayProgress,
                     public IPlayScreens,
                     public IPlaySecretMaps,
                     public IPlayResources {};

} // namespace qm
