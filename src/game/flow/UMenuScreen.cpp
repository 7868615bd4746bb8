#include "UMenuScreen.h"

#include "UConstruction.h"
#include "UDictionary.h"
#include "UGAppData.h"
#include "UGError.h"
#include "UGKeys.h"
#include "UGResManager.h"
#include "UGSprite.h"
#include "UGStrings.h"
#include "UGTimer.h"
#include "UGVisual.h"
#include "UGWidButton.h"
#include "UGWidEditBox.h"
#include "UGWidLabel.h"
#include "UGameData.h"
#include "UGameDialogs.h"
#include "UGameManager.h"
#include "UHighScoresScreen.h"
#include "UPlayerNames.h"
#include "USafeFormat.h"
#include "UStandInScreens.h"

#include <algorithm>
#include <cmath>

namespace qm {

bool TMenuScreen::AutoPress = false;

namespace {

// Below this share of built cells the small workers are still busy on the monument.
constexpr double WorkersUntilRatio = 0.99;
// Replay is offered on the first two passes only.
constexpr int LastReplayPass = 2;
// The level pop-up answers for the campaign's levels only.
constexpr int LastPopupLevel = 9;
// Where the welcome screen after a new player leads: back to the menu or on to the map.
constexpr int WelcomeBackToMenu = 1;
constexpr int WelcomeOnToMap = 6;
// The view of another player or monument fades in over this long.
constexpr double CrossFadeSeconds = 1.0;
// The play button glints once in this long, its strip played at this rate.
constexpr double PlayBlinkSeconds = 5.0;
constexpr double PlayBlinkFramesPerSecond = 15.0;
constexpr const char* PlayBlinkPicture = "ui/menuscreen/PlayBlink";
// The monument keeps this far from the menu's column of buttons.
constexpr double MonumentMargin = 16.0;
// The dialog's plate keeps the name this far from its left edge.
constexpr double SlotTextIndent = 16.0;

constexpr const char* Dialogs[] = {"PlayAsDialog", "OptionsDialog", "HighScoresScreen", "ConfirmDialog",
                                   "NewPlayerDialog"};

bool IsAcceptKey(int key, const TGInputState& state) {
    return (key == VK_RETURN || key == VK_SPACE) && !state.IsKeyDown(VK_MENU);
}

std::string SlotName(int index) {
    return "Slot" + std::to_string(index);
}

} // namespace

// ---- TPlayersDialogSlot ----

void TPlayersDialogSlot::DrawSelf() {
    double x, y;
    AbsolutePosition(x, y);
    const char* plate = Selected ? "Selected" : (Hovered ? "Over" : "Normal");
    if (HasVisual(plate)) {
        GetVisual(plate).Draw(x, y, FWidth, FHeight);
    }
    if (auto* label = dynamic_cast<TGVisLabel*>(&GetVisual("Label"))) {
        label->SetCaption(Caption);
        label->DrawText(false, 0.0, x + SlotTextIndent, y, FWidth - 2 * SlotTextIndent, FHeight);
    }
}

// ---- TMenuScreen ----

TMenuScreen::TMenuScreen(TGAppData& data) : TGWidScreen(data) {}

TGameManager& TMenuScreen::Manager() const {
    return TheGameManager();
}

TGamePlayers& TMenuScreen::Players() const {
    return *Manager().Data().Players;
}

TGWidget& TMenuScreen::Named(const std::string& name) const {
    for (TGWidgetIterator it(const_cast<TMenuScreen*>(this)); it.Current(); it.Next()) {
        if (it.Current() != this && it.Current()->Name == name) {
            return *it.Current();
        }
    }
    throw EGError("TMenuScreen.Named", Format("the menu has no widget \"%s\"", name.c_str()));
}

void TMenuScreen::AfterLoad() {
    TGWidScreen::AfterLoad();
    for (const char* dialog : Dialogs) {
        Named(dialog).SetVisible(false);
    }
    if (!GameManagerExists()) {
        return;
    }
    auto click = [this](const char* name, void (TMenuScreen::*action)()) {
        Named(name).OnClick = [this, action](TGWidget&) { (this->*action)(); };
    };
    click("PlayBtn", &TMenuScreen::Play);
    click("FreePlayBtn", &TMenuScreen::FreePlay);
    click("PlayAsBtn", &TMenuScreen::ShowPlayers);
    click("ExitBtn", &TMenuScreen::AskToQuit);
    Named("OptionsBtn").OnClick = [this](TGWidget&) { AttachOptionsDialog(*this).ShowInFront(); };
    Named("ScoresBtn").OnClick = [this](TGWidget&) { THighScoresScreen::ShowOver(*this); };
    Named("HelpBtn").OnClick = [this](TGWidget&) { Manager().ShowHelpScreen(); };
    Named("CreditsBtn").OnClick = [this](TGWidget&) { Manager().ShowCreditsScreen(); };
    for (const char* dialog : {"OptionsDialog", "HighScoresScreen"}) {
        TGWidget& shown = Named(dialog);
        shown.GetChild("OkBtn").OnClick = [&shown](TGWidget&) { shown.Hide(); };
    }

    TGWidget& confirm = Named("ConfirmDialog");
    Named("YesBtn").OnClick = [this, &confirm](TGWidget&) {
        confirm.Hide();
        if (FOnYes) {
            FOnYes();
        }
    };
    Named("NoBtn").OnClick = [&confirm](TGWidget&) { confirm.Hide(); };

    TGWidget& players = Named("PlayAsDialog");
    players.GetChild("OkBtn").OnClick = [this](TGWidget&) { AcceptPlayers(); };
    players.GetChild("CancelBtn").OnClick = [this](TGWidget&) { CancelPlayers(); };
    players.GetChild("NewBtn").OnClick = [this](TGWidget&) { NewPlayer(); };
    players.GetChild("DeleteBtn").OnClick = [this](TGWidget&) { AskToDelete(); };
    for (int index = 1; index <= PlayerSlotCount; ++index) {
        TGWidget& slot = Named(SlotName(index));
        slot.OnClick = [this, index](TGWidget&) { SelectSlot(index); };
        slot.OnDblClick = [this, index](TGWidget&) {
            SelectSlot(index);
            AcceptPlayers();
        };
    }

    auto& nameBox = WidgetAs<TGWidEditBox>(Named("NameEditBox"));
    nameBox.SetScrollBarVisible(false);
    nameBox.Content().SetMaxSize(static_cast<int>(MaxPlayerNameLength));
    TGWidget& newPlayer = Named("NewPlayerDialog");
    Named("NameOkBtn").OnClick = [this](TGWidget&) { AcceptNewName(); };
    Named("NameCancelBtn").OnClick = [this](TGWidget&) { CancelNewName(); };
    newPlayer.OnHide = [this](TGWidget&) { NewPlayerDialogHidden(); };

    Named("Prev").OnClick = [this](TGWidget&) { StepPreview(-1); };
    Named("Next").OnClick = [this](TGWidget&) { StepPreview(1); };
    Named("AfterInterfaceWidget").OnDraw = [this](TGWidget&) { DrawPlayBlink(); };
    OnDraw = [this](TGWidget&) { DrawScenery(); };
    ScreenOpened();
}

void TMenuScreen::ScreenOpened() {
    FPreviewLevel = Manager().Progress().Level;
    LoadLevelResources(FPreviewLevel);
    Named("Popup").SetVisible(Manager().Progress().LevelEntered);
    if (Manager().MenuShowHighScores) {
        Manager().MenuShowHighScores = false;
        THighScoresScreen::ShowOver(*this);
    }
}

// The menu's resource set serves every level: the monument, the land and the small workers of
// the level on show load besides.
void TMenuScreen::LoadLevelResources(int level) {
    TGResManager& resources = *AppData().ResManager;
    const std::string suffix = LevelSetSuffix(level);
    for (const std::string& name : {"Monument" + suffix, "BigBack" + suffix,
                                    std::string("ConstructionSitePool"), std::string("SmallCharacters")}) {
        if (resources.HasResourceDef(name)) {
            resources.LoadResource(name);
        }
    }
}

void TMenuScreen::DrawScenery() {
    if (!GameManagerExists()) {
        return;
    }
    TBackground& background = Manager().Background();
    background.UpdateTint();
    background.DrawSky();
    background.DrawSunAndMoon();
    background.DrawClouds();
    FollowWantedView();
    if (FFadeLeft > 0.0) {
        // The view on its way out stays whole below while the new one comes up over it.
        DrawView(FFadingFrom, 1.0);
        DrawView(FShown, 1.0 - FFadeLeft / CrossFadeSeconds);
    } else {
        DrawView(FShown, 1.0);
    }
}

// The menu shows the current player's monument, or the one the pop-up's arrows chose; when either
// changes, the new view fades in over the old one.
void TMenuScreen::FollowWantedView() {
    const TMenuView wanted{Players().CurrentPlayerIndex(), FPreviewLevel};
    if (FShown.Player == 0) {
        FShown = wanted;
        return;
    }
    if (wanted == FShown || FFadeLeft > 0.0) {
        return;
    }
    FFadingFrom = FShown;
    FShown = wanted;
    FFadeLeft = CrossFadeSeconds;
    LoadLevelResources(wanted.Level);
}

void TMenuScreen::DrawView(const TMenuView& view, double alpha) {
    TGameManager& manager = Manager();
    PGXMLNode level = Players().LevelNode(view.Level);
    if (!level || alpha <= 0.0) {
        return;
    }
    manager.Background().DrawBigBack(view.Level, alpha);
    TPlayer& player = Players().GetPlayer(view.Player);
    const TPlayerData& progress = player.ActiveData();
    TConstruction& construction = manager.Construction();
    const int x = MonumentX(construction, *level, view.Level);
    const int y = level->GetIntDef("BigConstructionY", 0);
    construction.Draw(manager.SceneTint(), x, y, view.Level, progress, 1.0, alpha, true);
    // The small workers belong to the monument the current player is building.
    const bool building = view.Level == progress.Level && view.Player == Players().CurrentPlayerIndex();
    if (building && alpha >= 1.0 && player.ConstructionBuiltRatio() < WorkersUntilRatio) {
        construction.DrawSmallWorkers(
            x, y, {0.0, 0.0},
            {static_cast<double>(AppData().ScreenWidth), static_cast<double>(AppData().ScreenHeight)});
    }
}

// The play button glints every few seconds while it can be pressed, a strip of frames added
// over it.
void TMenuScreen::DrawPlayBlink() {
    auto& play = WidgetAs<TGWidButton>(Named("PlayBtn"));
    TGResManager& resources = *AppData().ResManager;
    if (play.Disabled || !resources.HasSeq(PlayBlinkPicture)) {
        return;
    }
    const TGSequence& blink = resources.GetSeq(PlayBlinkPicture);
    const int frame = static_cast<int>(FBlinkClock * PlayBlinkFramesPerSecond);
    if (frame >= blink.Count()) {
        return;
    }
    double x, y;
    play.AbsolutePosition(x, y);
    blink.GetSprite(frame).DrawAt(0xFFFFFFFF, bmAdd, x, y);
}

// The monument stands where the construction screen shows it, moved left as far as it takes to
// stand clear of the menu's column of buttons.
int TMenuScreen::MonumentX(const TConstruction& construction, const IGXMLNode& level, int levelNumber) const {
    const int x = level.GetIntDef("BigConstructionX", 0);
    double panelX, panelY;
    Named("InterfaceWidget").AbsolutePosition(panelX, panelY);
    const double right = x + construction.RightReach(levelNumber);
    return x - static_cast<int>(std::ceil(std::max(0.0, right + MonumentMargin - panelX)));
}

void TMenuScreen::Tick(uint32_t counter, const TGInputState& state) {
    TGWidScreen::Tick(counter, state);
    if (!IsVisible() || FLeft || !GameManagerExists()) {
        return;
    }
    Manager().UpdateMusic();
    // The menu never stands without a player: a first start, or a roster emptied in the players
    // dialog, brings up the name question as soon as nothing else is open.
    if (Players().NamedPlayerCount() == 0 && !DialogOpen()) {
        NewPlayer();
    }
    UpdateInterface();
    UpdatePopup();
    const double step = AppData().InterfaceClock->Step;
    FShownFor += step;
    FFadeLeft = std::max(0.0, FFadeLeft - step);
    FBlinkClock = std::fmod(FBlinkClock + step, PlayBlinkSeconds);
    if (AutoPress && FShownFor >= AutoPressSeconds && !DialogOpen()) {
        Play();
    }
}

void TMenuScreen::UpdateInterface() {
    const TPlayer& player = Manager().Player();
    WidgetAs<TGWidLabel>(Named("UserNameLabel"))
        .SetCaption(player.Name.empty() ? Translate("@UMenuScreen4") : player.Name);
    const TPlayerData& main = player.Main;
    WidgetAs<TGWidButton>(Named("FreePlayBtn"))
        .SetDisabled((main.Pass == 0 && main.Level == 1) || main.Pass > LastReplayPass);
    WidgetAs<TGWidButton>(Named("PlayBtn")).SetDisabled(!player.EasterEggMode && player.AllPassesFinished);
}

void TMenuScreen::UpdatePopup() {
    TGWidget& popup = Named("Popup");
    const TPlayer& player = Manager().Player();
    const TPlayerData& progress = player.ActiveData();
    const bool wanted = progress.LevelEntered && progress.Level <= LastPopupLevel && !DialogOpen();
    popup.SetVisible(wanted);
    if (!wanted) {
        return;
    }
    PGXMLNode level = Players().LevelNode(FPreviewLevel);
    WidgetAs<TGWidLabel>(popup.GetChild("Title"))
        .SetCaption(level ? Translate(level->GetStringDef("Title", "")) : "");
    const int percent = player.ReplayMode || FPreviewLevel < progress.Level
                            ? 100
                            : static_cast<int>(std::lround(player.ConstructionBuiltRatio() * 100));
    const std::string text = progress.Pass < 1
                                 ? SafeFormat(Translate("@UMenuScreen3"), {percent})
                                 : SafeFormat(Translate("@UMenuScreen2"), {percent, progress.Pass + 1});
    WidgetAs<TGWidLabel>(popup.GetChild("Percent")).SetCaption(text);
    WidgetAs<TGWidButton>(popup.GetChild("Prev")).SetDisabled(!CanStepPreview(-1));
    WidgetAs<TGWidButton>(popup.GetChild("Next")).SetDisabled(!CanStepPreview(1));
}

// The arrows step through the monuments up to the one being built, but not in the hidden
// player's level nor while the view still fades.
bool TMenuScreen::CanStepPreview(int step) const {
    const TPlayer& player = Manager().Player();
    const int level = FPreviewLevel + step;
    return !player.EasterEggMode && FFadeLeft <= 0.0 && level >= 1 && level <= player.ActiveData().Level;
}

void TMenuScreen::StepPreview(int step) {
    if (CanStepPreview(step)) {
        FPreviewLevel += step;
        LoadLevelResources(FPreviewLevel);
    }
}

bool TMenuScreen::DialogOpen() const {
    return std::any_of(std::begin(Dialogs), std::end(Dialogs),
                       [this](const char* name) { return Named(name).IsVisible(); });
}

void TMenuScreen::KeyDown(int key, const TGInputState& state) {
    TGWidScreen::KeyDown(key, state);
    if (!GameManagerExists() || FLeft) {
        return;
    }
    if (Named("ConfirmDialog").IsVisible()) {
        if (IsAcceptKey(key, state)) {
            Named("YesBtn").OnClick(Named("YesBtn"));
        } else if (key == VK_ESCAPE) {
            Named("ConfirmDialog").Hide();
        }
        return;
    }
    if (Named("NewPlayerDialog").IsVisible()) {
        if (key == VK_RETURN && !state.IsKeyDown(VK_MENU)) {
            AcceptNewName();
        } else if (key == VK_ESCAPE) {
            CancelNewName();
        }
        return;
    }
    if (Named("PlayAsDialog").IsVisible()) {
        PlayersKeyDown(key, state);
        return;
    }
    if (DialogOpen()) {
        return;
    }
    if (IsAcceptKey(key, state)) {
        Play();
    } else if (key == VK_ESCAPE) {
        AskToQuit();
    }
}

void TMenuScreen::PlayersKeyDown(int key, const TGInputState& state) {
    if (IsAcceptKey(key, state)) {
        AcceptPlayers();
    } else if (key == VK_ESCAPE) {
        CancelPlayers();
    } else if (key == VK_DELETE) {
        AskToDelete();
    }
}

void TMenuScreen::Play() {
    TPlayer& player = Manager().Player();
    if (FLeft || (!player.EasterEggMode && player.AllPassesFinished)) {
        return;
    }
    if (player.Name.empty()) {
        NewPlayer();
        return;
    }
    FLeft = true;
    ContinueFromScreen(Manager(), ClassName);
}

void TMenuScreen::FreePlay() {
    TPlayer& player = Manager().Player();
    if (FLeft || player.Main.Pass > LastReplayPass || player.Name.empty()) {
        return;
    }
    FLeft = true;
    if (player.EasterEggMode) {
        Manager().ShowGameScreen(false);
    } else {
        Manager().ShowMapScreen(true);
    }
}

// Quitting ends the frame loop the ordinary way, so that the game is saved on the way out.
void TMenuScreen::AskToQuit() {
    Confirm(Translate("@UMenuScreen1"), [this] { AppData().CloseRequested = true; });
}

void TMenuScreen::Confirm(const std::string& message, std::function<void()> onYes) {
    FOnYes = std::move(onYes);
    WidgetAs<TGWidLabel>(Named("MessageLabel")).SetCaption(message);
    TGWidget& confirm = Named("ConfirmDialog");
    confirm.BringToFront();
    confirm.Show();
}

// ---- the players dialog ----

void TMenuScreen::ShowPlayers() {
    FPlayersChanged = false;
    Players().SetPreviewPlayer(Players().CurrentPlayerIndex());
    RefreshSlots();
    TGWidget& dialog = Named("PlayAsDialog");
    dialog.BringToFront();
    dialog.Show();
}

void TMenuScreen::RefreshSlots() {
    TGamePlayers& players = Players();
    players.SetPreviewPlayer(std::clamp(players.PreviewPlayerIndex, 1, PlayerSlotCount));
    for (int index = 1; index <= PlayerSlotCount; ++index) {
        auto& slot = WidgetAs<TPlayersDialogSlot>(Named(SlotName(index)));
        const std::string& name = players.GetPlayer(index).Name;
        slot.SetVisible(!name.empty());
        slot.Caption = name;
        slot.Selected = index == players.PreviewPlayerIndex;
    }
    WidgetAs<TGWidButton>(Named("NewBtn")).SetDisabled(players.FirstFreeSlot() == 0);
    WidgetAs<TGWidButton>(Named("DeleteBtn")).SetDisabled(players.NamedPlayerCount() == 0);
}

void TMenuScreen::SelectSlot(int index) {
    if (Players().GetPlayer(index).Name.empty()) {
        return;
    }
    Players().SetPreviewPlayer(index);
    RefreshSlots();
}

void TMenuScreen::AcceptPlayers() {
    TGamePlayers& players = Players();
    if (!players.GetPlayer(players.PreviewPlayerIndex).Name.empty()) {
        players.SetCurrentPlayer(players.PreviewPlayerIndex);
    }
    Manager().SaveGame();
    Named("PlayAsDialog").Hide();
    FPreviewLevel = Manager().Progress().Level;
    LoadLevelResources(FPreviewLevel);
}

void TMenuScreen::CancelPlayers() {
    if (FPlayersChanged) {
        AcceptPlayers();
    } else {
        Named("PlayAsDialog").Hide();
    }
}

void TMenuScreen::NewPlayer() {
    TGamePlayers& players = Players();
    const int slot = players.FirstFreeSlot();
    if (slot == 0) {
        return;
    }
    players.EditSlot = slot;
    WidgetAs<TGWidEditBox>(Named("NameEditBox")).SetText("");
    WidgetAs<TGWidButton>(Named("NameCancelBtn")).SetDisabled(players.NamedPlayerCount() == 0);
    TGWidget& dialog = Named("NewPlayerDialog");
    dialog.BringToFront();
    dialog.Show();
    WidgetAs<TGWidEditBox>(Named("NameEditBox")).Content().TakeFocus();
}

void TMenuScreen::AskToDelete() {
    if (Players().NamedPlayerCount() == 0) {
        return;
    }
    Confirm(Translate("@UPlayAsDialog1"), [this] { DeleteChosenPlayer(); });
}

void TMenuScreen::DeleteChosenPlayer() {
    TGamePlayers& players = Players();
    const int chosen = players.PreviewPlayerIndex;
    FPlayersChanged = FPlayersChanged || chosen == players.CurrentPlayerIndex();
    players.DeletePlayer(chosen);
    players.SetPreviewPlayer(std::max(1, chosen - 1));
    Manager().SaveGame();
    RefreshSlots();
}

bool TMenuScreen::AsksForName() const {
    const TGWidget& dialog = Named("NewPlayerDialog");
    return !FLeft && dialog.IsVisible() && !dialog.IsInEffect() && !Named("ConfirmDialog").IsVisible();
}

// Without any player the question cannot be cancelled: the game would stand with nobody to play.
// Escape there means what it means on the menu, that the player wants to leave: the quit question
// comes up over the name, and "No" comes back to it.
void TMenuScreen::CancelNewName() {
    if (Players().NamedPlayerCount() == 0) {
        AskToQuit();
        return;
    }
    Named("NewPlayerDialog").Hide();
}

// A refused name leaves the dialog open: the player sees the text still there and changes it.
void TMenuScreen::AcceptNewName() {
    TGamePlayers& players = Players();
    auto& edit = WidgetAs<TGWidEditBox>(Named("NameEditBox"));
    const std::string name = CleanPlayerName(edit.Text());
    if (JudgeNewPlayerName(players, name) != TNameVerdict::Accepted) {
        edit.SetText(name);
        return;
    }
    const int slot = players.CreatePlayer(name);
    players.EditSlot = slot;
    players.SetPreviewPlayer(slot);
    players.NewPlayerCreated = true;
    Manager().SaveGame();
    Named("NewPlayerDialog").Hide();
}

// A new player becomes current at once and is welcomed; made in the players dialog, the welcome
// comes back to the menu, made from the menu itself it leads on to the map.
void TMenuScreen::NewPlayerDialogHidden() {
    TGamePlayers& players = Players();
    if (!players.NewPlayerCreated) {
        return;
    }
    players.NewPlayerCreated = false;
    const bool fromPlayersDialog = Named("PlayAsDialog").IsVisible();
    AcceptPlayers();
    FLeft = true;
    Manager().ShowWelcomeScreen(fromPlayersDialog ? WelcomeBackToMenu : WelcomeOnToMap);
}

void RegisterMenuScreen() {
    RegisterWidgetClass<TMenuScreen>(TMenuScreen::ClassName);
    RegisterWidgetClass<TPlayersDialogSlot>("PlayersDialogSlot");
}

} // namespace qm
