#pragma once

#include "UAutoPlayer.h"
#include "UCampaignAutoPlay.h"
#include "UFrontScreens.h"
#include "UGGameForm.h"
#include "UGMusicLoading.h"
#include "UGameData.h"
#include "UGameManager.h"
#include "UScene.h"

#include <memory>
#include <string>
#include <vector>

namespace qm {

// The game's main window: creates the game data and the game objects, adds the game's keys
// (Alt+Enter, the F8 information overlay, the developer keys) and the per-frame hook.
class TGameForm : public TGGameForm, public IFrontScreensHost {
public:
    static constexpr const char* ApplicationTitle = "Quillmark";

    // `fullScreen` and `fullScreenForced` as for TGameData: without the command line's choice the
    // game starts in the display of the stored options.
    TGameForm(IGWindow& window, const TGAppStartInfo& info, bool fullScreen, bool fullScreenForced = true);
    ~TGameForm() override;

    TGAppData* GetAppData() override { return FGameData.get(); }
    TGameData& GameData() const { return *FGameData; }

    void DeactivateGame() override;
    void DoFrame() override;

    // Opens a scene of the registry, or a screen of the configuration by name, instead of the
    // game's screens; an unknown name is an error that lists the scenes.
    void OpenScene(const std::string& name);
    // A start without a named scene: the game manager and the state queues are created, the
    // player of --player is made when the save has none, and the first screen is the one the game
    // configuration chooses (IsInitalGameScreen or --skip-intro, IsInitalMenuScreen, else the splash
    // screens).
    void OpenFirstScreen();
    // The game manager and the state queues; null while a test scene runs.
    TGameGlobals* Globals() const { return FGlobals.get(); }
    // The cleared screen alone, the engine's cost at rest.
    static constexpr const char* BlankSceneName = "blank";
    // The scenes opened afterwards that have an automatic player are played by it.
    void SetAutoplay(bool on) { FAutoplay = on; }
    // A start goes straight to the game screen, as IsInitalGameScreen does (--skip-intro); a
    // save without a player stops at the menu, which asks for a name.
    void SetSkipIntro(bool on) { FSkipIntro = on; }
    // The name of the player made in a save that has none (--player); empty lets the menu ask.
    void SetFirstPlayerName(const std::string& name) { FFirstPlayerName = name; }
    // Every player is the developer user (the command line's --developer).
    void SetDeveloperSwitch(bool on) { FGameData->Players->DeveloperSwitch = on; }

    // True once the sound-loading thread has ended; until then the engine is quiet.
    bool SoundsLoaded() const override { return FMusicLoading && FMusicLoading->Ended(); }
    int SystemLanguageId() const override { return FSystemLanguageId; }
    // The sounds load on their own thread, started once: by the loading screen as it opens, or
    // by a start that passes no loading screen (a scene, a start straight into play).
    void StartSoundLoading() override;
    // Starts the sound-loading thread if need be and waits for it.
    void WaitForSounds();

    bool InfoOverlayOn() const { return FInfoOverlay; }
    // The lines of the information overlay: the version for everybody, the performance and
    // diagnostic lines only for the developer user and the hidden player.
    std::vector<std::string> InfoOverlayLines() const;

protected:
    void FormMouseMove(int x, int y) override;
    void FormMouseDown(int button) override;
    void FormMouseUp(int button) override;
    void FormKeyDown(int key) override;
    void FormKeyUp(int key) override;
    void LeaveFullScreenForMessage() override;

private:
    // Shows a root `Widget` of the core configuration through the widget manager; false when
    // there is none of that name.
    bool OpenNamedScreen(const std::string& name);
    bool HasConfigItem(const char* tag, const std::string& name) const;
    std::string ResourceSetOfScreen(const std::string& name) const;
    void FormCreate(const TGAppStartInfo& info, bool fullScreen, bool fullScreenForced);
    void DeveloperKey(int key);
    void SetClockSpeed(double speed);
    void SampleVideoMemory();
    void DrawInfoOverlay();
    void CheckSoundLoading();

    // A save without a player gets the one named by --player, saved at once; without that name
    // the menu asks the player for one.
    void MakePlayerNamedOnCommandLine();

    std::unique_ptr<TGameData> FGameData;
    std::unique_ptr<TGameGlobals> FGlobals;
    std::unique_ptr<TCampaignAutoPlay> FCampaignAutoPlay;
    std::unique_ptr<TMusicLoading> FMusicLoading;
    bool FSoundLoadingChecked = false;
    int FSystemLanguageId = TLoadingScreen::FallbackLanguageId;
    // The scene opened with --scene; none while the game's own screens run.
    std::unique_ptr<IScene> FScene;
    std::unique_ptr<TAutoPlayer> FAutoPlayer;
    bool FAutoplay = false;
    bool FSkipIntro = false;
    std::string FFirstPlayerName;
    bool FLeftDown = false;
    int FLastMouseX = 0;
    int FLastMouseY = 0;
    bool FInfoOverlay = false;
    bool FAltDown = false;
    // Video memory in whole megabytes, sampled when the overlay is switched on.
    int FTextureMemoryMb = 0;
    int FLocalMemoryMb = 0;
    int FNonLocalMemoryMb = 0;
};

} // namespace qm
