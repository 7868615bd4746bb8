#pragma once

// The menu: the home screen standing over the current player's monument under the sky of the
// hour, with the buttons to play, replay, choose a player, the options, the high scores, help,
// the credits and quit; the level pop-up tells how far the monument has come. Its dialogs choose,
// create and delete players and ask before quitting.

#include "UGWidScreen.h"
#include "UGWidget.h"

#include <functional>
#include <string>

namespace qm {

class TGameManager;
class TGamePlayers;

// One of the nine slots of the players dialog: the player's name on a plate, lit when chosen.
class TPlayersDialogSlot : public TGWidget {
public:
    using TGWidget::TGWidget;

    std::string GetClassName() const override { return "PlayersDialogSlot"; }
    void DrawSelf() override;
    bool AcceptsMouse() const override { return true; }

    std::string Caption;
    bool Selected = false;
};

class TMenuScreen : public TGWidScreen {
public:
    static constexpr const char* ClassName = "MenuScreen";
    // With the automatic player, play is pressed after this long.
    static constexpr double AutoPressSeconds = 0.5;
    // The level pop-up waits this long before it goes when the pointer leaves it.
    static constexpr double PopupSeconds = 3.0;

    explicit TMenuScreen(TGAppData& data);

    std::string GetClassName() const override { return ClassName; }
    void AfterLoad() override;
    void Tick(uint32_t counter, const TGInputState& state) override;
    void KeyDown(int key, const TGInputState& state) override;
    TGFrameMotion FrameMotion() const override { return fmLively; }

    // The menu's actions, as its buttons and keys run them.
    void Play();
    void FreePlay();
    void AskToQuit();
    void ShowPlayers();
    void NewPlayer();
    void AskToDelete();
    void AcceptPlayers();
    void CancelPlayers();
    void AcceptNewName();

    // Set when the automatic player runs: the menu presses play itself.
    static bool AutoPress;

private:
    TGameManager& Manager() const;
    TGamePlayers& Players() const;
    TGWidget& Named(const std::string& name) const;
    bool DialogOpen() const;

    void ScreenOpened();
    void LoadLevelResources();
    void DrawScenery();
    void UpdateInterface();
    void UpdatePopup();
    void RefreshSlots();
    void SelectSlot(int index);
    void Confirm(const std::string& message, std::function<void()> onYes);
    void DeleteChosenPlayer();
    void NewPlayerDialogHidden();
    void PlayersKeyDown(int key, const TGInputState& state);

    std::function<void()> FOnYes;
    double FShownFor = 0.0;
    bool FLeft = false;
    // The players dialog applies its choice even when cancelled once the current player was deleted.
    bool FPlayersChanged = false;
};

void RegisterMenuScreen();

} // namespace qm
