/*
 * Runs one visit to the secret level's puzzle and its way back out. AfterLoad wires the widgets'
 * handlers and, when the player has a secret-level field, refills the manager's secret state queue
 * with a wait state and a drop state. ScreenShown dissolves the play widgets in. Each frame,
 * UpdateFrame handles the music and starts the intro once the tip is settled, and DrawGame drives
 * the field, the queue, the intro, the countdown and then the time bar. Winning, running out of
 * time or moves shows notices whose hide handlers are kept per name. Leaving goes through
 * HidePlayWidgets and then InterfaceHidden, which opens either the bonus screen or the game
 * screen.
 */
#include "UPuzzleScreen.h"

#include "UBackground.h"
#include "UBonusState.h"
#include "UDictionary.h"
#include "UGAnimotion.h"
#include "UGDialogEffects.h"
#include "UGError.h"
#include "UGFont.h"
#include "UGGraphicsDevice.h"
#include "UGKeys.h"
#include "UGRandom.h"
#include "UGResManager.h"
#include "UGSprite.h"
#include "UGStrings.h"
#include "UGTimer.h"
#include "UGWidButton.h"
#include "UGWidLabel.h"
#include "UGWidgetManager.h"
#include "UGameData.h"
#include "UGameDialogs.h"
#include "UGameManager.h"
#include "UParticleEffects.h"
#include "UPlayHost.h"
#include "UPlayer.h"
#include "USCLTimeBar.h"
#include "USafeFormat.h"
#include "USecretLevelField.h"
#include "UTerraIncognitaWidget.h"
#include "UTipManager.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace qm {

// Shared by every puzzle screen: when it is set, Tick passes each frame's interface-clock step to
// AutoAnswer.
bool TPuzzleScreen::AutoPress = false;

namespace {

// The widgets that show the puzzle, shown and hidden together with dissolves.
const char* const PlayWidgets[] = {"Interface", "GameWidget", "FieldWidget"};
// The notices whose OK ends them; their hide handler is set when they are shown.
const char* const Notices[] = {notice::OutOfMoves, notice::NoMoreMoves, notice::OutOfTime, notice::WellDone,
                               "SCLAddScores"};
// While one of these is open, the music waits.
const char* const MusicPausingDialogs[] = {"ExitConfirm", notice::OutOfMoves, notice::NoMoreMoves,
                                           notice::OutOfTime};

// On a first visit the intro waits for this tip; once the level has been won, AfterLoad waits for
// the bonus-star tip instead.
constexpr const char* TipName = "TSCLTip";
constexpr const char* CountDownAnimotion = "SCLGo";
constexpr const char* BonusStarTipName = "TSCLBonusStarTip";
// Fills the whole 800 by 600 area in DrawGame until the countdown picture has finished, dimming
// the board under the intro.
constexpr uint32_t HalfBlack = 0x80000000;
// If the resource manager lacks this font, DrawPayOut draws no digits but still advances and ends
// the payout.
constexpr const char* PayOutFont = "SysFontBig";
// Passed to both TDiagonalFx sweeps of the intro, together with TPuzzleIntro::SweepSeconds.
constexpr double LightningRate = 40.0;
constexpr double LightningJitter = 5.0;
// A player who owns more extra bonuses than this goes back to play rather than to the bonuses.
constexpr size_t MaxOwnedBonusesForBonusScreen = 11;

} // namespace

// ---- TPuzzleIntro ----

TPuzzleIntro::TPuzzleIntro(std::function<void(const std::string&)> sound,
                           std::function<void(double, double, double, double)> sweep)
    : FSound(std::move(sound)), FSweep(std::move(sweep)) {}

// Time accumulates across calls. The loop plays one "CountDown" sound for each CountDownAt mark
// passed, so a long step that crosses two marks plays both sounds in one call. The start fires
// only once: two "SCL start" sounds and two sweeps along y 300, the first from x 800 to -200 and
// the second from x 0 to 1000.
void TPuzzleIntro::Advance(double seconds) {
    FElapsed += seconds;
    while (FCountDownsPlayed < static_cast<int>(std::size(CountDownAt)) &&
           FElapsed >= CountDownAt[FCountDownsPlayed]) {
        ++FCountDownsPlayed;
        FSound("CountDown");
    }
    if (!FPlayStarted && FElapsed >= StartAt) {
        FPlayStarted = true;
        FSound("SCL start");
        FSweep(800, 300, -200, 300);
        FSound("SCL start");
        FSweep(0, 300, 1000, 300);
    }
}

// ---- TPuzzleScreen ----

// The secret level's states wait on this screen; none outlives it.
TPuzzleScreen::~TPuzzleScreen() {
    // The queue belongs to the manager, and the wait state in it was built on *this, so it is
    // cleared here rather than left pointing at a dead screen.
    if (GameManagerExists()) {
        TheSecretLevelStateQueue().Clear();
    }
}

TGameManager& TPuzzleScreen::Manager() const {
    return TheGameManager();
}

TPlayerData& TPuzzleScreen::Progress() const {
    return Manager().Progress();
}

TGWidget& TPuzzleScreen::Named(const std::string& name) const {
    // Walks this screen's widget tree, skipping the screen itself, and returns the first widget
    // with that name. A missing name throws, so every name wired in WireWidgets must exist in the
    // layout, or AfterLoad throws.
    for (TGWidgetIterator it(const_cast<TPuzzleScreen*>(this)); it.Current(); it.Next()) {
        if (it.Current() != this && it.Current()->Name == name) {
            return *it.Current();
        }
    }
    throw EGError("TPuzzleScreen.Named", Format("the puzzle screen has no widget \"%s\"", name.c_str()));
}

// Yields nullptr when there is no manager, or when AfterLoad pushed no wait state because the
// player had no secret-level field.
TSecretLevelWaitState* TPuzzleScreen::WaitState() const {
    return GameManagerExists() ? TheSecretLevelStateQueue().FindExact<TSecretLevelWaitState>() : nullptr;
}

// Builds the visit: the secret level's board, time bar and moves, and its queue afresh.
void TPuzzleScreen::AfterLoad() {
    // Wiring runs before the manager check, so the handlers are set even on a screen opened
    // without a game manager; the drawing handlers test GameManagerExists themselves.
    TGWidScreen::AfterLoad();
    WireWidgets();
    if (!GameManagerExists()) {
        return;
    }
    TGameManager& manager = Manager();
    manager.EvictTexturesAfterFrame();
    TSecretLevelStateQueue& queue = TheSecretLevelStateQueue();
    // Cleared before pushing, so no state left from an earlier visit runs beside the new ones.
    queue.Clear();
    TPlayerData& progress = Progress();
    // Only with a secret-level field node: a level already won plays a pool field, which
    // MarkPlayedFieldUsed spends later. FPrepared is set only here and gates undo and the exit
    // confirmation.
    if (manager.Player().SecretLevelFieldNode()) {
        FPlayingPoolField = progress.SecretLevelWon != 0;
        manager.PrepareSecretLevel();
        queue.Push<TSecretLevelWaitState>(*this);
        queue.Push<TDropNewElementsState>(true);
        FPrepared = true;
        progress.ReturnToPuzzle = true;
    }
    FChecksArmed = true;
    // Kept so InterfaceHidden can tell whether this visit completed a map.
    FMapsAtEntry = progress.SecretMapsCompleted;
    FTipCreated = false;
    FTipName = progress.SecretLevelWon != 0 ? BonusStarTipName : TipName;
    manager.TraceEvent("puzzle-open");
}

void TPuzzleScreen::WireWidgets() {
    // Layers are drawn back to front, with the tint updated before the sky uses it.
    OnBeforeDraw = [](TGWidget&) {
        if (GameManagerExists()) {
            TBackground& background = TheGameManager().Background();
            background.UpdateTint();
            background.DrawSky();
            background.DrawSunAndMoon();
            background.DrawClouds();
        }
    };
    Named("ContinueBtn").OnClick = [this](TGWidget&) { ContinueClick("ContinueBtn"); };
    Named("UndoBtn").OnClick = [this](TGWidget&) { UndoClick(); };
    Named("FieldWidget").OnDraw = [](TGWidget&) {
        if (GameManagerExists()) {
            TheGameManager().SecretLevelField().Draw();
        }
    };
    Named("GameWidget").OnDraw = [this](TGWidget&) { DrawGame(); };
    Named("TimeLineWidget").OnDraw = [](TGWidget& widget) {
        if (GameManagerExists()) {
            TheGameManager().SCLTimeBar().DrawAt(static_cast<int>(widget.AbsX()),
                                                 static_cast<int>(widget.AbsY()));
        }
    };
    // Acts only while leaving, so a hide for any other reason doesn't change screens.
    Named("Interface").OnHide = [this](TGWidget&) {
        if (FLeaving) {
            InterfaceHidden();
        }
    };
    TGWidget& tip = Named("TipDialog");
    // The game clock stops while a tip is open, and GameClockRunning reports this.
    tip.OnShow = [this](TGWidget&) { AppData().GameClock->Paused = true; };
    tip.OnHide = [this](TGWidget&) { AppData().GameClock->Paused = false; };
    if (TGWidget* ok = tip.FindChild("OkBtn")) {
        ok->OnClick = [](TGWidget&) {
            if (GameManagerExists()) {
                TheGameManager().TipManager().CloseActive();
            }
        };
    }
    if (TGWidget* off = tip.FindChild("TipsOff")) {
        off->OnClick = [](TGWidget&) {
            if (GameManagerExists()) {
                TheGameManager().TipManager().TipsOffClicked();
            }
        };
    }
    TGWidget& exit = Named("ExitConfirm");
    exit.GetChild("YesBtn").OnClick = [this](TGWidget&) { ExitYes(); };
    exit.GetChild("NoBtn").OnClick = [this](TGWidget&) { ExitNo(); };
    Named("SCLAddScores").OnDraw = [this](TGWidget&) { DrawPayOut(); };
    // Each notice gets its OK handler here; the handler run after hiding is supplied later by
    // ShowNotice.
    for (const char* name : Notices) {
        WireNotice(name);
    }
}

// A notice's OK hides it; its hide runs the handler given when it was shown, once.
void TPuzzleScreen::WireNotice(const std::string& name) {
    TGWidget& widget = Named(name);
    if (TGWidget* ok = widget.FindChild("OkBtn")) {
        // The name is captured by value, so each OK hides its own notice.
        ok->OnClick = [this, name](TGWidget&) { HideNotice(name); };
    }
}

void TPuzzleScreen::ShowNotice(const std::string& name, std::function<void()> onHidden) {
    // Replaces any handler stored earlier for the same notice. FAutoShownFor is reset so the
    // automatic player waits the full delay for each new notice.
    FOnNoticeHidden[name] = std::move(onHidden);
    TGWidget& widget = Named(name);
    if (auto* dialog = dynamic_cast<TGameDialog*>(&widget)) {
        dialog->ShowInFront();
    } else {
        widget.BringToFront();
        widget.Show();
    }
    FAutoShownFor = 0.0;
}

void TPuzzleScreen::HideNotice(const std::string& name) {
    TGWidget& widget = Named(name);
    // A hidden notice returns at once, so a second OK or an automatic answer never runs the
    // handler twice.
    if (!widget.IsVisible()) {
        return;
    }
    widget.Hide();
    auto found = FOnNoticeHidden.find(name);
    if (found != FOnNoticeHidden.end()) {
        // The handler is moved out and erased before it runs, so a handler that shows the same
        // notice again stores its new handler without it being erased.
        std::function<void()> onHidden = std::move(found->second);
        FOnNoticeHidden.erase(found);
        if (onHidden) {
            onHidden();
        }
    }
}

void TPuzzleScreen::ScreenShown() {
    TGWidScreen::ScreenShown();
    // Every showing starts over: no intro yet, and an unpaused clock.
    FIntroStarted = false;
    FIntro.reset();
    AppData().GameClock->Paused = false;
    const bool lowMemory = GameManagerExists() && Manager().Data().LowVideoMemory();
    for (const char* name : PlayWidgets) {
        TGWidget& widget = Named(name);
        // With low video memory the widgets simply appear. Otherwise each is made invisible first,
        // so its show effect dissolves it in.
        if (!lowMemory) {
            widget.SetVisible(false);
            widget.ShowEffect =
                std::make_shared<TFakeDissolveEffect>(AppData(), widget, true, DissolveSeconds);
        }
        widget.Show();
    }
}

// ---- every frame ----

void TPuzzleScreen::Tick(uint32_t counter, const TGInputState& state) {
    TGWidScreen::Tick(counter, state);
    // Skipped while hidden or without a manager, which UpdateFrame and AutoAnswer both rely on.
    if (!IsVisible() || !GameManagerExists()) {
        return;
    }
    UpdateFrame();
    if (AutoPress) {
        AutoAnswer(AppData().InterfaceClock->Step);
    }
}

void TPuzzleScreen::UpdateFrame() {
    TGameManager& manager = Manager();
    auto* sound = manager.Data().SoundEngine.get();
    // Any open pausing dialog holds the music. With none open, the music is touched only after the
    // intro has started play: it is updated while playing and unpaused otherwise.
    const bool musicWaits = std::any_of(std::begin(MusicPausingDialogs), std::end(MusicPausingDialogs),
                                        [this](const char* name) { return Named(name).IsVisible(); });
    if (sound) {
        if (musicWaits) {
            sound->PauseMusic(true);
        } else if (FIntro && FIntro->PlayStarted()) {
            if (sound->IsMusicPlaying()) {
                manager.UpdateMusic();
            } else {
                sound->PauseMusic(false);
            }
        }
    }
    manager.UpdateSoundLimiters();
    // The intro waits for the puzzle's tip, unless the tips are off and it never comes.
    const bool tipsOff =
        !manager.Data().TipsEnabled() || manager.Data().GameConfig->GetBoolDef("TipsDisabled", false);
    const bool tipDone = manager.Player().HasSeenName(FTipName) || tipsOff;
    // Runs once per showing: the tip has been seen or tips are off, and no tip is active. Example:
    // tips on, tip unseen, so this waits until the tip has been shown and closed.
    if (!FIntroStarted && tipDone && !manager.TipManager().ActiveTip()) {
        StartIntro();
    }
}

void TPuzzleScreen::StartIntro() {
    FIntroStarted = true;
    TGameManager& manager = Manager();
    // Both callbacks capture the manager by reference. Each sweep adds a diagonal particle effect
    // to the secret field.
    FIntro = std::make_unique<TPuzzleIntro>(
        [&manager](const std::string& name) { manager.PlaySound(name); },
        [&manager](double x1, double y1, double x2, double y2) {
            bonus::AddParticles(manager.SecretLevelField(),
                                std::make_unique<TDiagonalFx>(manager.PlayHost().ParticleEnv(), x1, y1, x2,
                                                              y2, LightningRate, LightningJitter,
                                                              TPuzzleIntro::SweepSeconds));
        });
    StartCountDownAnimotion();
    manager.TraceEvent("puzzle-intro");
}

// The countdown's picture is data: the game configuration's "SCLGo" of its "GamesAni". Without
// it the intro still counts down by its sounds, under the dimming that never lifts.
void TPuzzleScreen::StartCountDownAnimotion() {
    // Reset first, so a restarted intro never reuses a finished animotion.
    FCountDown.reset();
    PGXMLNode config = Manager().Data().GameConfig;
    PGXMLNode games = config ? manager::FirstChild(*config, "GamesAni") : nullptr;
    if (PGXMLNode description = games ? manager::FirstChild(*games, CountDownAnimotion) : nullptr) {
        FCountDown = std::make_shared<TGGameAnimotion>(AppData());
        FCountDown->Import(*description);
    }
}

// False when there is no animotion, which keeps the dimming up; IntroFinished instead counts a
// missing animotion as done.
bool TPuzzleScreen::CountDownShown() const {
    return FCountDown && FCountDown->IsFinished();
}

bool TPuzzleScreen::IntroFinished() const {
    return FIntro && FIntro->Finished() && (!FCountDown || FCountDown->IsFinished());
}

bool TPuzzleScreen::PlayWidgetsInEffect() const {
    return std::any_of(std::begin(PlayWidgets), std::end(PlayWidgets),
                       [this](const char* name) { return Named(name).IsInEffect(); });
}

void TPuzzleScreen::DrawGame() {
    if (!GameManagerExists()) {
        return;
    }
    TGameManager& manager = Manager();
    // The moves label is refreshed on every draw, so undo and play changes show at once.
    WidgetAs<TGWidLabel>(Named("MovesCountLabel")).SetCaption(Format("%d", Progress().PuzzleMovesLeft));
    TSecretLevelField& field = manager.SecretLevelField();
    field.UpdateFireBalls();
    TheSecretLevelStateQueue().Update();
    manager.TipManager().Update();
    if (!FTipCreated && !manager.Player().HasSeenName(FTipName) && field.IsStable()) {
        FTipCreated = true;
    }
    // Dims the board until the countdown picture has finished.
    if (!CountDownShown()) {
        if (TGGraphicsDevice* device = manager.Device()) {
            device->FillRect({0.0, 0.0}, {800.0, 600.0}, HalfBlack);
        }
    }
    // The intro is advanced by the game clock's step until it finishes, and the countdown is drawn
    // over the dimming.
    if (FIntro && !FIntro->Finished()) {
        FIntro->Advance(AppData().GameClock->Step);
    }
    if (FCountDown && !FCountDown->IsFinished()) {
        FCountDown->Draw();
    }
    // While any play widget dissolves, undo and the time bar wait.
    if (PlayWidgetsInEffect()) {
        return;
    }
    auto& undo = WidgetAs<TGWidButton>(Named("UndoBtn"));
    // Undo needs a prepared visit, a saved board state and exactly one state in the queue. With
    // the two states AfterLoad pushes, undo stays disabled until the queue holds one.
    undo.Disabled = !(TheSecretLevelStateQueue().Count() == 1 && field.SavedStateCount() > 0) || !FPrepared;
    // The time bar runs only after the intro and countdown end; "puzzle-play" is traced once.
    if (IntroFinished()) {
        if (!FPlayTraced) {
            FPlayTraced = true;
            manager.TraceEvent("puzzle-play");
        }
        manager.SCLTimeBar().Advance(false);
    }
}

// ---- the end of the puzzle ----

int TPuzzleScreen::PuzzleMovesLeft() const {
    return Progress().PuzzleMovesLeft;
}

int TPuzzleScreen::PiecesFound() const {
    return Progress().PiecesFound;
}

bool TPuzzleScreen::PuzzleClosed() const {
    return Progress().PuzzleClosed;
}

// False while the tip dialog or the exit confirmation has paused the clock.
bool TPuzzleScreen::GameClockRunning() const {
    return !AppData().GameClock->Paused;
}

bool TPuzzleScreen::IsNoticeVisible(const std::string& name) const {
    return Named(name).IsVisible();
}

TSCLTimeBar& TPuzzleScreen::TimeBar() {
    return Manager().SCLTimeBar();
}

// The pool's choice of a field stays until that field is marked; a level's own secret level is no
// field of the pool, and marking then would spend a pool field nobody played.
void TPuzzleScreen::MarkPlayedFieldUsed() {
    // FMarked limits this to one mark per visit, though PuzzleWon, ExitYes and InterfaceHidden all
    // call it.
    if (!FMarked && FPlayingPoolField) {
        FMarked = true;
        Manager().Player().MarkSecretLevelUsed();
    }
}

// A repeated win pays the time left out as points, up to the field's MaxPoints; the first win
// shows the reward and then the land the map reveals.
void TPuzzleScreen::PuzzleWon() {
    TGameManager& manager = Manager();
    TPlayerData& progress = Progress();
    manager.PlayJingleWin();
    TSCLTimeBar& bar = manager.SCLTimeBar();
    // Freezing the bar stops the running clock before any notice opens.
    bar.SetFrozen(true);
    manager.TraceEvent("puzzle-won");
    if (progress.SecretLevelWon != 0) {
        // The points come from the field just played, read before marking moves the choice on.
        PGXMLNode played = manager.PlayedSecretField();
        // No played field, or no MaxPoints, gives 0 points.
        const int maxPoints = played ? played->GetIntDef("MaxPoints", 0) : 0;
        manager.PlayTimeToScore();
        MarkPlayedFieldUsed();
        if (TSecretLevelWaitState* wait = WaitState()) {
            // Example: MaxPoints 1000 with the bar at 0.37 gives a target of 370, truncated toward
            // zero.
            wait->TargetScore = static_cast<int>(maxPoints * bar.Fill());
            WidgetAs<TGWidLabel>(Named("SCLScores"))
                .SetCaption(SafeFormat(Translate("@USecretLevel1"), {wait->TargetScore}));
        }
        bar.StartPayOut(true, maxPoints);
        manager.CompleteSecretLevel();
        // Closing the payout settles it first, then continues with the notice as sender, which
        // takes the general path of ContinueClick.
        ShowNotice("SCLAddScores", [this] {
            FinishPayOut();
            ContinueClick("SCLAddScores");
        });
    } else {
        ShowWellDone();
    }
    // After either outcome, the next start no longer returns to the puzzle.
    progress.ReturnToPuzzle = false;
}

void TPuzzleScreen::ShowWellDone() {
    TGameManager& manager = Manager();
    // The reward label is optional in the layout.
    if (TGWidget* reward = Named(notice::WellDone).FindChild("RewardLabel")) {
        WidgetAs<TGWidLabel>(*reward).SetCaption(SafeFormat(Translate("@UPuzzleScreen3"), {FirstWinReward}));
    }
    manager.CompleteSecretLevel();
    // Sent with WellDone, ContinueClick shows the revealed land instead of leaving.
    ShowNotice(notice::WellDone, [this] { ContinueClick(notice::WellDone); });
}

// Closing the payout before the bar has run out pays the rest of what was announced at once.
void TPuzzleScreen::FinishPayOut() {
    TGameManager& manager = Manager();
    if (TSecretLevelWaitState* wait = WaitState()) {
        // Pays up to the announced target, and records it as shown so DrawPayOut stops shaking
        // digits.
        manager.SCLTimeBar().FinishPayOut(wait->TargetScore);
        wait->ShownScore = manager.SCLTimeBar().PaidOut();
    }
    manager.StopTimeToScore();
}

void TPuzzleScreen::PuzzleOutOfTime() {
    TGameManager& manager = Manager();
    // Running out of time drops the pieces found, freezes the bar, and its notice's OK continues
    // as if leaving.
    manager.ResetFoundPieces();
    manager.SCLTimeBar().SetFrozen(true);
    manager.TraceEvent("puzzle-out-of-time");
    ShowNotice(notice::OutOfTime, [this] { ContinueClick(notice::OutOfTime); });
    Progress().ReturnToPuzzle = false;
}

void TPuzzleScreen::AnnounceNoMoreMoves() {
    Manager().SCLTimeBar().SetFrozen(true);
    Manager().TraceEvent("puzzle-no-more-moves");
    // Here the OK only unfreezes the bar, so play stays on this screen. FChecksArmed is cleared,
    // and UndoClick sets it again.
    ShowNotice(notice::NoMoreMoves, [] { TheGameManager().SCLTimeBar().SetFrozen(false); });
    Progress().ReturnToPuzzle = false;
    FChecksArmed = false;
}

void TPuzzleScreen::AnnounceOutOfMoves() {
    Manager().SCLTimeBar().SetFrozen(true);
    Manager().TraceEvent("puzzle-out-of-moves");
    ShowNotice(notice::OutOfMoves, [] { TheGameManager().SCLTimeBar().SetFrozen(false); });
    Progress().ReturnToPuzzle = false;
    FChecksArmed = false;
}

// The counter of the payout: each digit that still changes shakes a little.
void TPuzzleScreen::DrawPayOut() {
    TGWidget& dialog = Named("SCLAddScores");
    TSecretLevelWaitState* wait = WaitState();
    // Nothing is drawn or paid while the dialog is still in its show or hide effect.
    if (!GameManagerExists() || !wait || dialog.IsInEffect()) {
        return;
    }
    TGameManager& manager = Manager();
    TSCLTimeBar& bar = manager.SCLTimeBar();
    // Advancing in payout mode raises the paid amount, and CapPaidOut keeps it at or below the
    // target.
    bar.Advance(true);
    bar.CapPaidOut(wait->TargetScore);
    const std::string shown = Format("%d", bar.PaidOut());
    std::string previous = Format("%d", wait->ShownScore);
    // The previous value is padded with leading zeros to line up by position. Example: 99 becoming
    // 100 compares "099" with "100", so all three digits shake.
    if (previous.size() < shown.size()) {
        previous.insert(0, shown.size() - previous.size(), '0');
    }
    const bool ended = bar.IsEnded();
    if (manager.ResManager() && manager.ResManager()->HasFont(PayOutFont)) {
        TGFont& font = manager.Data().GetFont(PayOutFont);
        const int length = static_cast<int>(shown.size());
        // Digits are 35 apart from x0. Example: 3 digits gives (222 - 105) / 2 + 281 = 58 + 281 =
        // 339.
        const int x0 = (222 - 35 * length) / 2 + 281;
        for (int i = 0; i < length; ++i) {
            const bool still = ended || shown[static_cast<size_t>(i)] == previous[static_cast<size_t>(i)];
            // A changing digit is offset by Random(8) less 4 on each axis. Once the bar has ended,
            // every digit stays still.
            const int jx = still ? 0 : static_cast<int>(Random(8)) - 4;
            const int jy = still ? 0 : static_cast<int>(Random(8)) - 4;
            font.DrawString(shown.substr(static_cast<size_t>(i), 1), 0xFFFFFFFF, x0 + 35 * i + jx, 228 + jy);
        }
    }
    // Stored after drawing, so the next frame compares against this frame's value.
    wait->ShownScore = bar.PaidOut();
    if (ended) {
        manager.StopTimeToScore();
    }
}

// ---- the player's ways ----

void TPuzzleScreen::UndoClick() {
    TGameManager& manager = Manager();
    auto& undo = WidgetAs<TGWidButton>(Named("UndoBtn"));
    // Checked again here, since a key or the automatic player can call this without the button.
    if (undo.Disabled || manager.SecretLevelField().SavedStateCount() == 0) {
        return;
    }
    if (TSecretLevelWaitState* wait = WaitState()) {
        // The selection is dropped before the board is restored, and the move spent is given back.
        wait->DropSelection(true);
    }
    manager.SecretLevelField().RestoreState(true);
    manager.Player().AddPuzzleMove();
    FChecksArmed = true;
    manager.TraceEvent(Format("puzzle-undo %d", Progress().PuzzleMovesLeft));
}

void TPuzzleScreen::ContinueClick(const std::string& sender) {
    // Ignored during dissolves or once leaving has begun, so repeated presses can't start a second
    // exit.
    if (!GameManagerExists() || PlayWidgetsInEffect() || FLeaving) {
        return;
    }
    TGameManager& manager = Manager();
    manager.TipManager().PlayerActed();
    // After the first win, the Continue button gets a new caption, undo goes, and the land is
    // shown; leaving comes on the next press.
    if (sender == notice::WellDone) {
        WidgetAs<TGWidButton>(Named("ContinueBtn")).SetCaption("@UPuzzleScreen1");
        Named("UndoBtn").Hide();
        ShowRevealedLand();
        return;
    }
    // While WellDone is open, other senders are ignored until its OK is pressed.
    if (Named(notice::WellDone).IsVisible()) {
        return;
    }
    TPlayerData& progress = Progress();
    // Nothing to lose means leaving at once. Example: PiecesFound 0 skips the confirmation.
    if (progress.PuzzleClosed || progress.PiecesFound <= 0 || !FPrepared) {
        HidePlayWidgets();
        return;
    }
    // The clock is paused and the field dissolved out behind the confirmation; ExitNo restores
    // both.
    AppData().GameClock->Paused = true;
    TGWidget& exit = Named("ExitConfirm");
    if (auto* dialog = dynamic_cast<TGameDialog*>(&exit)) {
        dialog->ShowInFront();
    } else {
        exit.Show();
    }
    TGWidget& field = Named("FieldWidget");
    if (!manager.Data().LowVideoMemory()) {
        field.HideEffect = std::make_shared<TFakeDissolveEffect>(AppData(), field, false, ExitEffectSeconds);
    }
    field.Hide();
}

// The land of the map just completed is revealed over the screen; the time bar rests meanwhile,
// and a press on the land leaves the puzzle as Continue does.
void TPuzzleScreen::ShowRevealedLand() {
    auto& land = WidgetAs<TTerraIncognitaWidget>(Named(TTerraIncognitaWidget::ClassName));
    // The bar stays frozen while the land is up, and a press on the land continues as Continue
    // does.
    land.OnShown = [] { TheGameManager().SCLTimeBar().SetFrozen(true); };
    land.OnHidden = [] { TheGameManager().SCLTimeBar().SetFrozen(false); };
    land.SetClickHandler([this] { ContinueClick(TTerraIncognitaWidget::ClassName); });
    land.Show();
    FAutoShownFor = 0.0;
    Manager().TraceEvent("puzzle-land");
}

void TPuzzleScreen::ExitYes() {
    // Leaving already begun makes a second Yes do nothing.
    if (FLeaving) {
        return;
    }
    TGameManager& manager = Manager();
    MarkPlayedFieldUsed();
    Named("ExitConfirm").Hide();
    manager.ResetFoundPieces();
    Progress().ReturnToPuzzle = false;
    AppData().GameClock->Paused = false;
    manager.TraceEvent("puzzle-left");
    HidePlayWidgets();
}

void TPuzzleScreen::ExitNo() {
    TGWidget& field = Named("FieldWidget");
    // The show effect is dropped, so the field comes back at once rather than dissolving in.
    field.ShowEffect.reset();
    field.Show();
    Named("ExitConfirm").Hide();
    AppData().GameClock->Paused = false;
}

void TPuzzleScreen::HidePlayWidgets() {
    // FLeaving is set before hiding, so the Interface's hide handler goes on to InterfaceHidden.
    FLeaving = true;
    Progress().ReturnToPuzzle = false;
    const bool lowMemory = Manager().Data().LowVideoMemory();
    for (const char* name : PlayWidgets) {
        TGWidget& widget = Named(name);
        // Only visible widgets dissolve out, and with low memory none do.
        if (!lowMemory && widget.IsVisible()) {
            widget.HideEffect =
                std::make_shared<TFakeDissolveEffect>(AppData(), widget, false, DissolveSeconds);
        } else {
            widget.HideEffect.reset();
        }
        widget.Hide();
    }
    // An Interface already hidden raises no hide, so the handler is called directly. Its FLeaving
    // reset makes it run once either way.
    if (!Named("Interface").IsVisible()) {
        InterfaceHidden();
    }
}

void TPuzzleScreen::InterfaceHidden() {
    if (!FLeaving || !GameManagerExists()) {
        return;
    }
    FLeaving = false;
    TGameManager& manager = Manager();
    MarkPlayedFieldUsed();
    manager.TipManager().PlayerActed();
    manager.TipManager().RemoveTips(TTipKind::PuzzleScreen);
    manager.TipManager().RemoveTips(TTipKind::PuzzleBonusStar);
    TPlayer& player = manager.Player();
    // The bonus screen opens only if bonuses wait, this visit completed a map, and the player owns
    // at most 11 extra bonuses. Example: 12 owned goes to the game screen.
    const bool bonusesWaiting = player.HasPendingBonuses() || player.HasSeveralExtraBonuses();
    if (bonusesWaiting && Progress().SecretMapsCompleted > FMapsAtEntry &&
        Progress().ExtraBonuses.size() <= MaxOwnedBonusesForBonusScreen) {
        manager.ShowBonusScreen(2);
    } else {
        manager.ShowGameScreen(false);
    }
}

// ---- input ----

void TPuzzleScreen::MouseDown(int button, const TGInputState& state) {
    TGWidScreen::MouseDown(button, state);
    if (!GameManagerExists()) {
        return;
    }
    // Any press restarts the automatic player's idle timer and tells the tip manager; widgets see
    // the press before the queue.
    FIdleFor = 0.0;
    Manager().TipManager().PlayerActed();
    TheSecretLevelStateQueue().MouseDown(button, state);
}

void TPuzzleScreen::MouseUp(int button, const TGInputState& state) {
    TGWidScreen::MouseUp(button, state);
    if (GameManagerExists()) {
        TheSecretLevelStateQueue().MouseUp(button, state);
    }
}

void TPuzzleScreen::MouseMove(const TGInputState& state) {
    TGWidScreen::MouseMove(state);
    if (GameManagerExists()) {
        TheSecretLevelStateQueue().MouseMove(state);
    }
}

void TPuzzleScreen::KeyDown(int key, const TGInputState& state) {
    TGWidScreen::KeyDown(key, state);
    if (!GameManagerExists()) {
        return;
    }
    TGameManager& manager = Manager();
    // The confirmation answers its own keys: Enter and Space leave, Escape stays.
    if (Named("ExitConfirm").IsVisible()) {
        return;
    }
    // Escape acts as Continue only when no notice is open.
    if (key == VK_ESCAPE && !std::any_of(std::begin(Notices), std::end(Notices),
                                         [this](const char* name) { return Named(name).IsVisible(); })) {
        ContinueClick("ContinueBtn");
        return;
    }
    TheSecretLevelStateQueue().KeyDown(key, state);
    // The developer's way to let the time run out at once.
    if (key == 'N' && manager.IsDeveloperUser()) {
        // A fill of 0.01 leaves the bar almost empty, so it runs out at once.
        manager.SCLTimeBar().SetFill(0.01);
    }
}

// The automatic player answers every notice and leaves a puzzle it does not play.
void TPuzzleScreen::AutoAnswer(double seconds) {
    // One timer serves every wait, in order of priority: the tip, open notices, the land, the
    // confirmation, and finally idling. Once leaving, it stops before the land.
    FAutoShownFor += seconds;
    if (Named("TipDialog").IsVisible()) {
        if (FAutoShownFor >= AutoAnswerSeconds) {
            Manager().TipManager().CloseActive();
            FAutoShownFor = 0.0;
        }
        return;
    }
    for (const char* name : Notices) {
        if (Named(name).IsVisible() && !Named(name).IsInEffect()) {
            if (FAutoShownFor >= AutoAnswerSeconds) {
                HideNotice(name);
            }
            return;
        }
    }
    if (FLeaving) {
        return;
    }
    auto& land = WidgetAs<TTerraIncognitaWidget>(Named(TTerraIncognitaWidget::ClassName));
    if (land.IsVisible()) {
        if (FAutoShownFor >= AutoLandSeconds && !land.IsInEffect()) {
            FAutoShownFor = 0.0;
            land.Press();
        }
        return;
    }
    if (Named("ExitConfirm").IsVisible()) {
        if (FAutoShownFor >= AutoAnswerSeconds && !Named("ExitConfirm").IsInEffect()) {
            ExitYes();
        }
        return;
    }
    // Only an idle screen counts toward leaving. Example: with AutoLeaveSeconds reached, it
    // continues as Continue does, which may open the confirmation answered above.
    FIdleFor += seconds;
    if (FIdleFor >= AutoLeaveSeconds && !FLeaving) {
        FIdleFor = 0.0;
        FAutoShownFor = 0.0;
        ContinueClick("ContinueBtn");
    }
}

void RegisterPuzzleScreen() {
    // Its confirmation and notices are the game's dialogs and the land its own widget, also when
    // the screen opens on its own.
    RegisterGameDialogClasses();
    // Registering these here lets the screen load its layout even when it is opened on its own.
    RegisterTerraIncognitaClasses();
    RegisterWidgetClass(TPuzzleScreen::ClassName,
                        [](TGAppData& data) { return std::make_unique<TPuzzleScreen>(data); });
}

} // namespace qm
