#include "UMenuScreen.h"

#include "UConstruction.h"
#include "UDictionary.h"
#include "UGAppData.h"
#include "UGError.h"
#include "UGKeys.h"
#include "UGResManager.h"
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
    Named("NameCancelBtn").OnClick = [&newPlayer](TGWidget&) { newPlayer.Hide(); };
    newPlayer.OnHide = [this](TGWidget&) { NewPlayerDialogHidden(); };

    OnDraw = [this](TGWidget&) { DrawScenery(); };
    ScreenOpened();
}

void TMenuScreen::ScreenOpened() {
    LoadLevelResources();
    Named("Popup").SetVisible(Manager().Progress().LevelEntered);
    if (Manager().MenuShowHighScores) {
        Manager().MenuShowHighScores = false;
        THighScoresScreen::ShowOver(*this);
    }
}

// The menu's resource set serves every level: the monument, the land and the small workers of
// the player's level load besides.
void TMenuScreen::LoadLevelResources() {
    TGResManager& resources = *AppData().ResManager;
    const std::string suffix = LevelSetSuffix(Manager().Progress().Level);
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
    TGameManager& manager = Manager();
    TBackground& background = manager.Background();
    background.UpdateTint();
    background.DrawSky();
    background.DrawSunAndMoon();
    background.DrawClouds();
    background.DrawBigBack();

    TPlayer& player = manager.Player();
    const TPlayerData& progress = player.ActiveData();
    PGXMLNode level = manager.CurrentLevelConfig();
    if (!level) {
        return;
    }
    const int x = level->GetIntDef("BigConstructionX", 0);
    const int y = level->GetIntDef("BigConstructionY", 0);
    TConstruction& construction = manager.Construction();
    construction.Draw(manager.SceneTint(), x, y, progress.Level, progress, 1.0, 1.0, true);
    if (player.ConstructionBuiltRatio() < WorkersUntilRatio) {
        construction.DrawSmallWorkers(
            x, y, {0.0, 0.0},
            {static_cast<double>(AppData().ScreenWidth), static_cast<double>(AppData().ScreenHeight)});
    }
}

void TMenuScreen::Tick(uint32_t counter, const TGInputState& state) {
    TGWidScreen::Tick(counter, state);
    if (!IsVisible() || FLeft || !GameManagerExists()) {
        return;
    }
    Manager().UpdateMusic();
    UpdateInterface();
    UpdatePopup();
    FShownFor += AppData().InterfaceClock->Step;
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
    PGXMLNode level = Manager().CurrentLevelConfig();
    WidgetAs<TGWidLabel>(popup.GetChild("Title"))
        .SetCaption(level ? Translate(level->GetStringDef("Title", "")) : "");
    const int percent =
        player.ReplayMode ? 100 : static_cast<int>(std::lround(player.ConstructionBuiltRatio() * 100));
    const std::string text = progress.Pass < 1
                                 ? SafeFormat(Translate("@UMenuScreen3"), {percent})
                                 : SafeFormat(Translate("@UMenuScreen2"), {percent, progress.Pass + 1});
    WidgetAs<TGWidLabel>(popup.GetChild("Percent")).SetCaption(text);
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
            Named("NewPlayerDialog").Hide();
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
    LoadLevelResources();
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

// A player made from the menu itself becomes current at once; one made in the players dialog
// stands chosen there.
void TMenuScreen::NewPlayerDialogHidden() {
    TGamePlayers& players = Players();
    if (!players.NewPlayerCreated) {
        return;
    }
    players.NewPlayerCreated = false;
    if (Named("PlayAsDialog").IsVisible()) {
        RefreshSlots();
        return;
    }
    AcceptPlayers();
}

void RegisterMenuScreen() {
    RegisterWidgetClass<TMenuScreen>(TMenuScreen::ClassName);
    RegisterWidgetClass<TPlayersDialogSlot>("PlayersDialogSlot");
}

} // namespace qm
