/*
 * Runs the states that close a sublevel inside the game state queue: the win, the loss with its
 * dialogs, the celebration that leads to the construction screen, and the secret level
 * announcement. Each state does its one-off bookkeeping in its constructor and its setup in
 * Initialize. UpdateHelper then waits for the field to settle, or steps a flow, and calls Finish.
 * States that stop the bonus states in Initialize start them again in Finalize, and a planned
 * board turn is pushed onto the queue as a show/hide layer state followed by a rotate state.
 */
#include "USublevelEndStates.h"

#include "UCoreStates.h"
#include "UElements.h"
#include "UField.h"
#include "UFieldEffect.h"
#include "UGError.h"
#include "UGEventTrace.h"
#include "UGGraphicsDevice.h"
#include "UGKeys.h"
#include "UGRandom.h"
#include "UGStrings.h"
#include "UGWidget.h"
#include "UParticleEffects.h"
#include "UPlayHost.h"
#include "USpecials.h"
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace qm {

using namespace core;

// ---- TSubLevelCompleteState ----

TSubLevelCompleteState::TSubLevelCompleteState(TGameStateQueue& queue) : TGameState(queue) {
    IPlayManager& manager = ManagerOf(queue);
    manager.SaveNextSublevelProgress();
    manager.RemoveTimeLineFreezeStates();
    manager.StopScaryMusic();
    manager.PlayJingleSublevelWin();
    manager.WorkZoneSublevelEnded(true);
    if (TField* field = queue.Field()) {
        field->ClearColorCells();
    }
    manager.CancelMouseBonuses();
    manager.RefreshBonusDisplay();
    manager.EndDoubleMaterials();
    manager.ResetBoxCounters();
    manager.EvictTexturesAfterFrame();
    // The board change is planned here, while the won sublevel is still the current one;
    // UpdateHelper pushes it only after GoToNextSublevel has run.
    FBoardTurns = manager.PlanBoardChange(true, false, FChange);
}

bool TSubLevelCompleteState::Initialize() {
    const TGameStateQueue& queue = Queue();
    const IPlayManager& manager = ManagerOf(queue);
    // The win does not start while packing, dropping or matching is queued, nor while a screen
    // change, a map part appearing or a secret level is queued.
    if (queue.HasExact<TPackState>() || queue.HasExact<TDropNewElementsState>() ||
        queue.HasExact<TMatchState>() || queue.HasExact<TGameToConstructionScreenState>() ||
        manager.IsQueued(TOtherState::MapPartAppear) || queue.HasExact<TSecretLevelState>() ||
        manager.IsQueued(TOtherState::GameToPuzzleScreen)) {
        return false;
    }
    return TGameState::Initialize();
}

void TSubLevelCompleteState::UpdateHelper() {
    TGameState::UpdateHelper();
    // The state waits until the field has settled and the time bar is running or stopped before
    // moving the player on.
    if (Status() == ssRunning && FieldOf(Queue()).IsStable() &&
        ManagerOf(Queue()).TimeBarRunningOrStopped()) {
        Finish();
        ManagerOf(Queue()).GoToNextSublevel();
        // FBoardTurns is cleared once the rotation is pushed and FChange has been moved away, so a
        // later update cannot push the turn a second time.
        if (FBoardTurns) {
            Queue().Push<TShowHideFieldLayerState>(true);
            Queue().Push<TFieldRotateState>(std::move(FChange));
            FBoardTurns = false;
        }
    }
}

// ---- TSubLevelFailState ----

TSubLevelFailState::TSubLevelFailState(TGameStateQueue& queue) : TGameState(queue) {
    IPlayManager& manager = ManagerOf(queue);
    manager.SaveGame();
    manager.RemoveTimeLineFreezeStates();
    manager.PlayJingleLost();
    manager.WorkZoneSublevelEnded(false);
    // The dialog is chosen once, here, and UpdateHelper and ShowLossDialog both use that name even
    // if the bonus count changes later.
    FDialogName = manager.HasSeveralExtraBonuses() ? "LossLifeDialog2" : "LossLifeDialog1";
    manager.CancelMouseBonuses();
    manager.EvictTexturesAfterFrame();
}

bool TSubLevelFailState::Initialize() {
    const TGameStateQueue& queue = Queue();
    if (queue.HasExact<TPackState>() || queue.HasExact<TDropNewElementsState>() ||
        queue.HasExact<TMatchState>()) {
        return false;
    }
    TGameState::Initialize();
    IPlayManager& manager = ManagerOf(queue);
    // Bonus states stay halted for the whole loss; Finalize starts them again.
    manager.SetBonusStatesRunning(false);
    FieldOf(queue).DropAllOut();
    manager.DrainTimeBar(false);
    FDialogShown = false;
    return true;
}

void TSubLevelFailState::UpdateHelper() {
    TGameState::UpdateHelper();
    IPlayManager& manager = ManagerOf(Queue());
    // This is computed before the status check so that both phases below read the same value.
    const bool dialogVisible =
        manager.IsDialogVisible(FDialogName) || manager.IsDialogVisible(GameOverDialog);
    if (Status() != ssRunning) {
        return;
    }
    // The first phase shows the dialog exactly once, after the board has settled; the second
    // phase, below, finishes the state when that dialog, or the game over dialog, has been closed.
    if (!FDialogShown && !dialogVisible && FieldOf(Queue()).IsStable() && manager.TimeBarRunningOrStopped()) {
        FDialogShown = true;
        ShowLossDialog();
        return;
    }
    if (FDialogShown && !dialogVisible) {
        Finish();
    }
}

void TSubLevelFailState::ShowLossDialog() {
    IPlayManager& manager = ManagerOf(Queue());
    // No lives left means game over: the level restarts and the dialog leads to the menu.
    // Otherwise one life is taken and the sublevel is replayed.
    const bool gameOver = manager.Lives() <= 0;
    if (gameOver) {
        manager.LockLivesDisplay();
        manager.RestartLevelAfterGameOver();
        manager.ShowDialog(GameOverDialog, [&manager] {
            manager.HideDialog(GameOverDialog);
            manager.ShowMenuScreen();
        });
    } else {
        manager.LoseLife();
        // The callback holds its own copy of the name rather than reading the state's member when
        // it runs.
        const std::string name = FDialogName;
        manager.ShowDialog(name, [&manager, name] {
            if (manager.HasSeveralExtraBonuses()) {
                manager.ShowBonusScreen(2);
            }
            manager.HideDialog(name);
        });
    }
    // Both outcomes restart the sublevel and may turn the board; gameOver is passed on so the
    // restart and the plan match the kind of loss.
    manager.RestartSublevel(gameOver);
    TBoardChange change;
    if (manager.PlanBoardChange(false, gameOver, change)) {
        Queue().Push<TShowHideFieldLayerState>(true);
        Queue().Push<TFieldRotateState>(std::move(change));
    }
}

void TSubLevelFailState::Finalize(bool removed) {
    TGameState::Finalize(removed);
    ManagerOf(Queue()).SetBonusStatesRunning(true);
}

// ---- TGameToConstructionScreenState ----

TGameToConstructionScreenState::TGameToConstructionScreenState(TGameStateQueue& queue) : TGameState(queue) {}

TGameToConstructionScreenState::~TGameToConstructionScreenState() = default;

bool TGameToConstructionScreenState::Initialize() {
    TGameState::Initialize();
    ManagerOf(Queue()).SetBonusStatesRunning(false);
    BuildFlow();
    return true;
}

void TGameToConstructionScreenState::BuildFlow() {
    IPlayManager& manager = ManagerOf(Queue());
    TGTimer& clock = FieldOf(Queue()).Host().GameClock();
    // The celebration runs the firework sequence and the win animation as one step of the main
    // flow. The main flow's later steps follow it.
    PFlow celebration = FFlow.NewSimFlow();
    PFlow fireworks = celebration->NewSeqFlow();
    for (int i = 0; i < Fireworks; ++i) {
        // No delay comes before the first launch; each later one waits 0.5 to 0.7 seconds. With
        // three fireworks the launches are spread over about 1 to 1.4 seconds.
        if (i > 0) {
            fireworks->AddDelay(clock, 0.5 + 0.2 * RandomFloat());
        }
        fireworks->AddAction([this] { LaunchFirework(); });
    }
    fireworks->AddWait([this] { return FireworksOver(); });
    celebration->AddAction([&manager] { manager.PlayScreenAnimation(WinAnimation); });
    celebration->AddWait([&manager] { return manager.ScreenAnimationDone(WinAnimation); });
    FFlow.AddAction([this, &manager] {
        FieldOf(Queue()).FlyAllUp();
        manager.ShowDialog(StageCompleteDialog, [&manager] { manager.HideDialog(StageCompleteDialog); });
        // The score at this moment is the base for the stage score that CountTimeIntoScore shows.
        FScoreAtStart = manager.Score();
    });
    FFlow.AddDelay(clock, 0.1);
    FFlow.AddAction([&manager] { manager.DrainTimeBar(true); });
    FFlow.AddWait([this] { return CountTimeIntoScore(); });
    FFlow.AddWait([&manager] { return !manager.IsDialogVisible(StageCompleteDialog); });
    // The camera flies from the board to the monument; a screen that cannot show the flight is
    // done with it at once.
    FFlow.AddAction([&manager] {
        manager.PlaySound(CameraFlyingSound);
        manager.PlayScreenAnimation(CameraFlight);
    });
    FFlow.AddWait([&manager] { return manager.ScreenAnimationDone(CameraFlight); });
    FFlow.AddAction([this, &manager] {
        manager.ShowConstructionScreen();
        Finish();
    });
}

void TGameToConstructionScreenState::LaunchFirework() {
    // The count rises even when there are no particle resources and no firework is made, so
    // FireworksOver still becomes true without art.
    ++FLaunched;
    const TParticleEnv env = FieldOf(Queue()).Host().ParticleEnv();
    if (env.ResManager) {
        FFireworks.push_back(std::make_unique<TFireworkFx>(env, 200.0 + Random(400), 600.0));
    }
}

bool TGameToConstructionScreenState::FireworksOver() const {
    // all_of is true for an empty list, so without resources this reduces to the launch count
    // alone.
    return FLaunched == Fireworks && std::all_of(FFireworks.begin(), FFireworks.end(),
                                                 [](const auto& firework) { return firework->IsFinished(); });
}

bool TGameToConstructionScreenState::CountTimeIntoScore() {
    IPlayManager& manager = ManagerOf(Queue());
    // This is a wait condition, polled each step: it drains the bar and shows the points gained so
    // far until the bar stops, then silences the counting sound and lets the flow go on.
    if (manager.TimeBarStopped()) {
        manager.StopTimeToScore();
        return true;
    }
    manager.StepTimeBar(0.0);
    manager.PlayTimeToScore();
    manager.ShowStageScore(manager.Score() - FScoreAtStart);
    return false;
}

void TGameToConstructionScreenState::UpdateHelper() {
    TGameState::UpdateHelper();
    if (Status() == ssRunning) {
        FFlow.Step();
    }
}

void TGameToConstructionScreenState::Draw() {
    // Fireworks advance only here, once per draw, and not in UpdateHelper.
    for (const auto& firework : FFireworks) {
        if (!firework->IsFinished()) {
            firework->Update();
        }
    }
}

void TGameToConstructionScreenState::Finalize(bool removed) {
    TGameState::Finalize(removed);
    ManagerOf(Queue()).SetBonusStatesRunning(true);
    ManagerOf(Queue()).EvictTexturesAfterFrame();
}

// ---- TSecretLevelState ----

TSecretLevelState::TSecretLevelState(TGameStateQueue& queue) : TGameState(queue) {
    // At most one: a second one, or one while the flight to the puzzle screen is queued, ends at
    // once. The queue already holds this state, so look for an earlier one.
    for (size_t i = 0; i < queue.Count(); ++i) {
        TGameState& state = queue.At(i);
        // The queue already holds this state, so it is skipped; any other secret level state found
        // in the queue kills this new one.
        if (&state != this && dynamic_cast<TSecretLevelState*>(&state)) {
            Kill();
        }
    }
    if (ManagerOf(queue).IsQueued(TOtherState::GameToPuzzleScreen)) {
        Kill();
    }
}

TSecretLevelState::~TSecretLevelState() = default;

bool TSecretLevelState::Initialize() {
    TGameState::Initialize();
    ManagerOf(Queue()).PlaySound("Secret Challenge Level");
    IPlayHost& host = FieldOf(Queue()).Host();
    StartGlowBurst(host.ResManager(), host.GameClock());
    StartAnnouncement(host.GameClock());
    StartSparkles();
    return true;
}

// Glows fly out from around the middle of the screen in every direction, growing as they go
// and fading before they stop.
void TSecretLevelState::StartGlowBurst(TGResManager* resManager, TGTimer& clock) {
    FGlow = std::make_shared<TGAnimotion>(resManager, &clock);
    // The glow count lies between MinGlows and MaxGlows inclusive, here 50 to 100 channels.
    const int count = MinGlows + static_cast<int>(Random(static_cast<uint32_t>(MaxGlows - MinGlows + 1)));
    for (int i = 0; i < count; ++i) {
        TGActiveChannel& channel = FGlow->GetChannel(i);
        channel.SeqId = "stuff/Glow";
        channel.Pivot = pvCenter;
        channel.Blending = bmAdd;
        // Each glow starts within 20 pixels of the point (400, 300), the middle of an 800 by 600
        // screen.
        channel.X = 400.0 + 40.0 * RandomFloat() - 20.0;
        channel.Y = 300.0 + 40.0 * RandomFloat() - 20.0;
        const double angle = 6.283185307179586 * RandomFloat();
        // The flight distance is 150 to 450 pixels. The flight lasts 60 to 100 percent of
        // GlowSeconds, so 0.96 to 1.6 seconds.
        const double distance = 150.0 + 300.0 * RandomFloat();
        TGMotionSeg& flight = channel.AddMotionSeg();
        flight.Length = GlowSeconds * (0.6 + 0.4 * RandomFloat());
        flight.X.AddKey(1.0, channel.X + distance * std::cos(angle));
        flight.Y.AddKey(1.0, channel.Y + distance * std::sin(angle));
        flight.ScaleX.AddKey(0.0, 0.4);
        flight.ScaleY.AddKey(0.0, 0.4);
        flight.ScaleX.AddKey(1.0, 1.6);
        flight.ScaleY.AddKey(1.0, 1.6);
        // Added light ignores alpha: the glows fade by darkening to black.
        for (TGCatmullRom* tone : {&flight.Red, &flight.Green, &flight.Blue}) {
            // The tone goes from 200 down to 130 at 60 percent of the flight and to black at its
            // end.
            tone->AddKey(0.0, 200.0);
            tone->AddKey(0.6, 130.0);
            tone->AddKey(1.0, 0.0);
        }
    }
}

void TSecretLevelState::StartAnnouncement(TGTimer& clock) {
    IPlayManager& manager = ManagerOf(Queue());
    const PGXMLNode config = manager.GameConfig();
    if (!config) {
        return;
    }
    PGXMLCollection games = config->GetCollection("GamesAni");
    // Only the first GamesAni entry is read. When there is none, the empty collection itself
    // stands in for the announcements, and the check below returns.
    PGXMLCollection announcements = games->Count() > 0 ? games->GetItem(0)->GetCollection("SCLAni") : games;
    if (announcements->Count() == 0) {
        return;
    }
    FAnnouncement = std::make_shared<TGAnimotion>(manager.Resources(), &clock);
    FAnnouncement->Import(*announcements->GetItem(0));
    FAnnouncement->SetX(AnnouncementX);
    FAnnouncement->SetY(AnnouncementY);
}

// Four trails of sparkles leave the middle one after the other, a quarter turn apart.
void TSecretLevelState::StartSparkles() {
    const TParticleEnv env = FieldOf(Queue()).Host().ParticleEnv();
    if (!env.ResManager) {
        return;
    }
    for (int i = 0; i < 4; ++i) {
        auto sparkles = std::make_unique<TSparklesFx>(env, SparklesSeconds, SparklesRate);
        // The angles are 0, 90, 180 and 270 degrees. The trails end at (620, 300), (400, 460),
        // (180, 300) and (400, 140) and start at 0, 0.25, 0.5 and 0.75 seconds.
        const double angle = i * 1.5707963267948966;
        sparkles->AddXKey(0.0, 400.0);
        sparkles->AddXKey(1.0, 400.0 + 220.0 * std::cos(angle));
        sparkles->AddYKey(0.0, 300.0);
        sparkles->AddYKey(1.0, 300.0 + 160.0 * std::sin(angle));
        FEffects.push_back(std::move(sparkles));
        FEffectStarts.push_back(0.25 * i);
    }
}

void TSecretLevelState::UpdateHelper() {
    TGameState::UpdateHelper();
    FTime += FieldOf(Queue()).Host().GameClock().Step;
    // Only the glow burst and the announcement decide the end; sparkles still running are not
    // waited for.
    const bool glowOver = !FGlow || FGlow->IsFinished();
    const bool announcementOver = !FAnnouncement || FAnnouncement->IsFinished();
    if (glowOver && announcementOver) {
        Finish();
    }
}

void TSecretLevelState::Draw() {
    TGGraphicsDevice* device = FieldOf(Queue()).Host().Device();
    if (device && FTime < DarkeningSeconds) {
        // The black veil starts at 70 percent opacity and fades linearly to nothing over
        // DarkeningSeconds. At 0.75 seconds the opacity is 0.35, giving alpha 89 in the top byte.
        const double opacity = 0.7 * (1.0 - FTime / DarkeningSeconds);
        device->FillRect({0, 0}, {800, 600}, static_cast<uint32_t>(opacity * 255.0) << 24);
    }
    IPlayHost& host = FieldOf(Queue()).Host();
    for (const PGAnimotion& animotion : {FGlow, FAnnouncement}) {
        if (animotion && !animotion->IsFinished()) {
            DrawAnimotion(host, *animotion);
        }
    }
    for (size_t i = 0; i < FEffects.size(); ++i) {
        // A sparkle trail is updated only once its start time has passed, which staggers the four
        // trails.
        if (FTime >= FEffectStarts[i] && !FEffects[i]->IsFinished()) {
            FEffects[i]->Update();
        }
    }
}

} // namespace qm
