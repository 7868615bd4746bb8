/*
 * Drives the automatic player through the campaign, one Step a frame. Step first lets TypeName
 * answer the menu's name question, then, while the game screen is on show, either closes a waiting
 * OK dialog or hands the frame to the board player. The board player asks back through the
 * IAutoPlayTarget methods whether a move or a shuffle is allowed and acts through ClickAt and
 * PressShuffle. The dialog timer and the typing progress restart whenever their screen is not on
 * show, so each new dialog or question waits its full time again.
 */
#include "UCampaignAutoPlay.h"

#include "UBars.h"
#include "UCoreStates.h"
#include "UField.h"
#include "UGFont.h"
#include "UGKeys.h"
#include "UGWidgetManager.h"
#include "UGameData.h"
#include "UGameManager.h"
#include "UGameScreen.h"
#include "UMenuScreen.h"

namespace qm {

namespace {

// The dialogs of the game screen that wait for the player's OK.
const char* const OkDialogs[] = {"StageCompleteDialog", "LossLifeDialog1", "LossLifeDialog2",
                                 "GameOverDialog",      "TipDialog",       "SecretMapDialog"};

} // namespace

TCampaignAutoPlay::TCampaignAutoPlay(TGameManager& manager, uint32_t seed,
                                     std::function<void(const TGWindowEvent&)> sendInput)
    : FManager(manager), FPlayer(std::make_unique<TAutoPlayer>(*this, seed)),
      FSendInput(std::move(sendInput)) {}

TCampaignAutoPlay::~TCampaignAutoPlay() = default;

// Null while a screen change is pending as well as on other screens, so nothing acts on a game
// screen that is about to go.
TGameScreen* TCampaignAutoPlay::Screen() const {
    if (FManager.ScreenState != TScreenState::Game || FManager.ScreenPending()) {
        return nullptr;
    }
    auto* screen = dynamic_cast<TGameScreen*>(FManager.GameScreenView());
    return screen && screen->IsVisible() ? screen : nullptr;
}

void TCampaignAutoPlay::Step(double seconds) {
    // Runs before the game-screen check because the name question lives on the menu, where
    // Screen() is null.
    TypeName(seconds);
    TGameScreen* screen = Screen();
    if (!screen) {
        FDialogShownFor = 0.0;
        return;
    }
    if (screen->ModalDialogOpen()) {
        // A tip stops the game clock while it is up: the wait for the OK runs on the interface's.
        CloseDialogs(*screen, FManager.Data().InterfaceClock->Step);
        return;
    }
    FDialogShownFor = 0.0;
    FPlayer->Step(seconds);
}

TMenuScreen* TCampaignAutoPlay::NameQuestion() const {
    if (FManager.ScreenState != TScreenState::Menu || FManager.ScreenPending()) {
        return nullptr;
    }
    auto* menu = dynamic_cast<TMenuScreen*>(FManager.ActiveScreenWidget());
    return menu && menu->AsksForName() ? menu : nullptr;
}

// The letters go in as a keyboard sends them: a text character for each, and Enter at the end.
void TCampaignAutoPlay::TypeName(double seconds) {
    if (!NameQuestion()) {
        FTyped = 0;
        FQuestionShownFor = 0.0;
        return;
    }
    FQuestionShownFor += seconds;
    const std::u32string name = DecodeUtf8(PlayerName);
    // Letter n is due once the question has been up DialogSeconds plus n steps: for a three-letter
    // name the letters go at 1.0, 1.1 and 1.2 seconds and Enter at 1.3. At most one event is sent
    // per call.
    const double due = DialogSeconds + TypingSeconds * static_cast<double>(FTyped);
    if (FQuestionShownFor < due) {
        return;
    }
    if (FTyped < name.size()) {
        TGWindowEvent event;
        event.Kind = TGWindowEvent::KeyPress;
        event.Char = name[FTyped++];
        FSendInput(event);
    } else {
        // Both counters restart so that a question asked again is typed from its first letter.
        FTyped = 0;
        FQuestionShownFor = 0.0;
        SendKey(VK_RETURN);
    }
}

void TCampaignAutoPlay::SendKey(int key) {
    TGWindowEvent event;
    event.Kind = TGWindowEvent::KeyDown;
    event.Key = key;
    FSendInput(event);
    // The same event is sent again as a release, so the key is pressed and let go within one call.
    event.Kind = TGWindowEvent::KeyUp;
    FSendInput(event);
}

// Pressing OK runs what the dialog's button runs.
void TCampaignAutoPlay::CloseDialogs(TGameScreen& screen, double seconds) {
    FDialogShownFor += seconds;
    if (FDialogShownFor < DialogSeconds) {
        return;
    }
    // Only one dialog is answered per DialogSeconds: the first name in OkDialogs that is visible
    // and found among the screen's widgets. A modal dialog not on the list is never closed here,
    // though the timer still restarts.
    FDialogShownFor = 0.0;
    for (const char* name : OkDialogs) {
        if (!screen.IsDialogVisible(name)) {
            continue;
        }
        for (TGWidgetIterator it(&screen); it.Current(); it.Next()) {
            if (it.Current()->Name == name) {
                if (TGWidget* ok = it.Current()->FindChild("OkBtn"); ok && ok->OnClick) {
                    ok->OnClick(*ok);
                }
                return;
            }
        }
    }
}

// Assumes the manager has a current field.
TField& TCampaignAutoPlay::Field() const {
    return *FManager.CurrentField();
}

bool TCampaignAutoPlay::AcceptsMove() const {
    TGameScreen* screen = Screen();
    if (!screen || screen->IsBusy() || screen->Paused() || screen->ModalDialogOpen()) {
        return false;
    }
    const TGameStateQueue& queue = FManager.Queue();
    auto* wait = queue.FindExact<TWaitState>();
    // A move is allowed only when the wait state is the queue's sole entry, its input is not
    // blocked, the field has settled and the time bar is running.
    return wait && queue.Count() == 1 && !wait->IsInputBlocked() && Field().IsStable() &&
           FManager.TimeBar().State() == TTimeBar::Running;
}

bool TCampaignAutoPlay::MessageShown() const {
    TGameScreen* screen = Screen();
    // Any screen other than the game screen counts as a message.
    return !screen || screen->ModalDialogOpen();
}

bool TCampaignAutoPlay::ShuffleReady() const {
    const TGameStateQueue& queue = FManager.Queue();
    return Screen() && FManager.ShuffleBar().IsFull() && Field().IsStable() && !BoardBusy(queue) &&
           !SublevelEnding(queue);
}

void TCampaignAutoPlay::PressShuffle() {
    if (TGameScreen* screen = Screen()) {
        screen->ShuffleClick();
    }
}

void TCampaignAutoPlay::ClickAt(int x, int y) {
    TGWidgetManager& widgets = GetWidgetManager(FManager.Data());
    // The pointer is moved first so that hover handlers see it before the press and release at the
    // same point.
    widgets.MouseMove(x, y);
    widgets.MouseDown(0);
    widgets.MouseUp(0);
}

} // namespace qm
