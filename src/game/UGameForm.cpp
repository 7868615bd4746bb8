#include "UGameForm.h"
#include "UMapScreen.h"

#include "UBonusScreen.h"
#include "UCongratulationsScreen.h"
#include "UConstructionScreen.h"
#include "UContinueScreen.h"
#include "UCreditsScreen.h"
#include "UDictionary.h"
#include "UFrontScreens.h"
#include "UGError.h"
#include "UGFont.h"
#include "UGKeys.h"
#include "UGStrings.h"
#include "UGWidgetManager.h"
#include "UGameScreen.h"
#include "UHelpScreen.h"
#include "UHighScoresScreen.h"
#include "UMenuScreen.h"
#include "UPlayerNames.h"
#include "UPuzzleScreen.h"
#include "USceneRegistry.h"
#include "UStandInScreens.h"
#include "UWelcomeScreen.h"
#include "UWidgetGallery.h"

#include <algorithm>
#include <cstdio>

namespace qm {

namespace {

// The automatic player's pauses come from a generator of its own; a fixed seed makes a run with
// --fixed-step give the same game every time.
constexpr uint32_t AutoPlayerSeed = 1;

// The credits, the high scores, the congratulations, the welcome and the help.
void RegisterRemainingScreens() {
    RegisterCreditsScreen();
    RegisterHighScoresScreen();
    RegisterCongratulationsScreen();
    RegisterWelcomeScreen();
    RegisterHelpScreen();
}

} // namespace

TGameForm::TGameForm(IGWindow& window, const TGAppStartInfo& info, bool fullScreen, bool fullScreenForced)
    : TGGameForm(window) {
    FormCreate(info, fullScreen, fullScreenForced);
}

TGameForm::~TGameForm() {
    FAutoPlayer.reset();
    FScene.reset();
    // The loading thread uses the sound engine, which goes with the game data.
    FMusicLoading.reset();
    // The player leaves the sublevel while the manager can still empty the queues; then the two
    // state queues and the manager go, and last the game data, which tears down the engine.
    if (FGameData) {
        FGameData->SaveOnExit();
    }
    // The screens of the game speak to the manager until they are freed.
    if (auto* widgets =
            FGameData ? dynamic_cast<TGWidgetManager*>(FGameData->WidgetManager.get()) : nullptr) {
        widgets->SetRoot(nullptr);
    }
    FCampaignAutoPlay.reset();
    FGlobals.reset();
    FGameData.reset();
}

void TGameForm::FormCreate(const TGAppStartInfo& info, bool fullScreen, bool fullScreenForced) {
    FSystemLanguageId = info.SystemLanguageId;
    FGameData = std::make_unique<TGameData>(info, "GameConfig.xml", fullScreen, fullScreenForced);
    FGameData->ResManager->SetResourceSet("LoadingScreen");
    FormCreateEngine(ApplicationTitle);
}

// The sounds load on their own thread while the game starts (once, whoever asks first); the
// engine stays quiet until that thread has ended. The game data has given it the volumes of the
// save file.
void TGameForm::StartSoundLoading() {
    if (FMusicLoading) {
        return;
    }
    PGBassEngine engine = FGameData->SoundEngine;
    FMusicLoading = std::make_unique<TMusicLoading>([engine] { engine->LoadSounds(nullptr); });
}

void TGameForm::WaitForSounds() {
    StartSoundLoading();
    FMusicLoading->Wait();
}

void TGameForm::CheckSoundLoading() {
    if (FSoundLoadingChecked || !SoundsLoaded()) {
        return;
    }
    FSoundLoadingChecked = true;
    if (!FMusicLoading->Error().empty()) {
        std::fprintf(stderr, "Loading the sounds: %s\n", FMusicLoading->Error().c_str());
    }
}

void TGameForm::DeactivateGame() {
    bool wasActive = IsActive();
    TGGameForm::DeactivateGame();
    // Hover states end and no button stays held while the game is away.
    if (wasActive && FGameData->WidgetManager) {
        FGameData->WidgetManager->MouseMove(-20, -20);
        FGameData->WidgetManager->MouseUp(0);
    }
    FAltDown = false;
}

void TGameForm::OpenFirstScreen() {
    OpenScene(BlankSceneName);
    RegisterStandInScreens();
    RegisterFrontScreens(*this);
    RegisterConstructionScreen();
    RegisterBonusScreen();
    RegisterMapScreen();
    RegisterMenuScreen();
    RegisterRemainingScreens();
    RegisterPuzzleScreen();
    RegisterGameScreenClasses();
    TStandInScreen::AutoPress = FAutoplay;
    TContinueScreen::AutoPress = FAutoplay;
    TPuzzleScreen::AutoPress = FAutoplay;
    THighScoresScreen::AutoClose = FAutoplay;
    TLoadingScreen::AutoContinue = FAutoplay;
    TMenuScreen::AutoPress = FAutoplay;
    FGlobals = std::make_unique<TGameGlobals>(*FGameData);
    MakePlayerNamedOnCommandLine();
    TGameManager& manager = FGlobals->Manager();
    if (FAutoplay) {
        FCampaignAutoPlay = std::make_unique<TCampaignAutoPlay>(
            manager, AutoPlayerSeed, [this](const TGWindowEvent& event) { HandleEvent(event); });
    }
    const IGXMLNode& config = *FGameData->GameConfig;
    const bool straightToPlay = FSkipIntro || config.GetBoolDef("IsInitalGameScreen", false);
    if (straightToPlay && FGameData->Players->NamedPlayerCount() > 0) {
        manager.ShowMenuScreen(false, false);
        manager.PlayerChanged();
        manager.ShowGameScreen(false);
    } else if (straightToPlay || config.GetBoolDef("IsInitalMenuScreen", false)) {
        // Nobody to play yet: the menu asks for a name first.
        manager.ShowMenuScreen(true, false);
        manager.PlayerChanged();
    } else {
        manager.ShowSplashScreen();
    }
    if (manager.ScreenState != TScreenState::Splash) {
        StartSoundLoading();
    }
    // The first screen is there from the first frame on.
    manager.SwitchPendingScreen();
}

void TGameForm::MakePlayerNamedOnCommandLine() {
    TGamePlayers& players = *FGameData->Players;
    if (FFirstPlayerName.empty() || players.NamedPlayerCount() > 0) {
        return;
    }
    const std::string name = CleanPlayerName(FFirstPlayerName);
    if (JudgeNewPlayerName(players, name) != TNameVerdict::Accepted) {
        throw EGError("TGameForm.OpenFirstScreen",
                      Format("no player can be named \"%s\" (--player)", FFirstPlayerName.c_str()));
    }
    players.SetCurrentPlayer(players.CreatePlayer(name));
    FGlobals->Manager().SaveGame();
}

void TGameForm::OpenScene(const std::string& name) {
    FAutoPlayer.reset();
    FScene.reset();
    // A scene has no loading screen; the blank one stands in only until the first screen.
    if (name != BlankSceneName) {
        StartSoundLoading();
    }
    TSceneContext context{*FGameData, [this] { return SoundsLoaded(); },
                          [this](const std::string& screen) { return OpenNamedScreen(screen); }};
    FScene = CreateRegisteredScene(name, context);
    if (FScene) {
        if (FAutoplay && FScene->AutoPlayTarget()) {
            FAutoPlayer = std::make_unique<TAutoPlayer>(*FScene->AutoPlayTarget(), AutoPlayerSeed);
        }
        return;
    }
    // The gallery's classes are there for its screen opened by name too; the stand-in screens
    // open by name to be looked at (their buttons lead nowhere without the game manager).
    RegisterWidgetGalleryClasses();
    RegisterStandInScreens();
    RegisterFrontScreens(*this);
    RegisterConstructionScreen();
    RegisterBonusScreen();
    RegisterMapScreen();
    RegisterMenuScreen();
    RegisterRemainingScreens();
    RegisterPuzzleScreen();
    if (OpenNamedScreen(name)) {
        return;
    }
    throw EGError("TGameForm.OpenScene",
                  Format("unknown scene \"%s\" (scenes: %s; or the name of a screen of the configuration)",
                         name.c_str(), RegisteredSceneNames().c_str()));
}

bool TGameForm::HasConfigItem(const char* tag, const std::string& name) const {
    PGXMLCollection items = FGameData->Config->GetCollection(tag);
    for (size_t i = 0; i < items->Count(); ++i) {
        if (items->GetItem(i)->GetStringDef("Name", "") == name) {
            return true;
        }
    }
    return false;
}

// A screen loads the set carrying its name; one with a set a level (the map, the construction,
// the puzzle) loads that of the first level; any other draws with what the menu's set holds, as
// the credits do in the game.
std::string TGameForm::ResourceSetOfScreen(const std::string& name) const {
    constexpr int FirstLevel = 1;
    constexpr const char* MenuSet = "MenuScreen";
    const std::string firstLevelSet = name + LevelSetSuffix(FirstLevel);
    if (HasConfigItem("ResourceSet", name)) {
        return name;
    }
    if (HasConfigItem("ResourceSet", firstLevelSet)) {
        return firstLevelSet;
    }
    return MenuSet;
}

bool TGameForm::OpenNamedScreen(const std::string& name) {
    if (!HasConfigItem("Widget", name)) {
        return false;
    }
    FGameData->ResManager->SetResourceSet(ResourceSetOfScreen(name));
    GetWidgetManager(*FGameData).ShowScreenFromConfig(name);
    return true;
}

void TGameForm::DoFrame() {
    CheckSoundLoading();
    // The automatic player moves before the scene draws (drawing advances the board).
    if (FAutoPlayer) {
        FAutoPlayer->Step(FGameData->GameClock->Step);
    }
    if (FScene) {
        FScene->Draw();
    }
    if (FInfoOverlay) {
        DrawInfoOverlay();
    }
    // A screen asked for during this frame replaces the one just drawn.
    if (FCampaignAutoPlay) {
        FCampaignAutoPlay->Step(FGameData->GameClock->Step);
    }
    if (FGlobals) {
        FGlobals->Manager().EndFrame();
    }
}

void TGameForm::DrawInfoOverlay() {
    if (!FGameData->ResManager->HasFont("SysFont")) {
        return;
    }
    TGFont& font = FGameData->GetFont("SysFont");
    double y = 5;
    for (const std::string& line : InfoOverlayLines()) {
        font.DrawString(line, 0xFFFF0000, 5, y);
        y += 20;
    }
}

std::vector<std::string> TGameForm::InfoOverlayLines() const {
    std::vector<std::string> lines;
    lines.push_back(Format("ver: %s", FGameData->GameConfig->GetStringDef("Version", "").c_str()));
    if (FGameData->IsDeveloperUser() || FGameData->IsEasterEggUser()) {
        lines.push_back(Format("fps: %f Speed: %f Format: %s TxtrMm: %d Mb LocMm: %d Mb NonLocMm: %d Mb",
                               FGameData->Device->FramesPerSecond(), FGameData->GameClock->Speed,
                               FGameData->Device->Is16BitMode() ? "16bit" : "32bit", FTextureMemoryMb,
                               FLocalMemoryMb, FNonLocalMemoryMb));
        lines.push_back(Format("MouseXY(%d, %d)", FGameData->MouseX, FGameData->MouseY));
        lines.push_back(Format("Screen %s", FGameData->CurrentScreenName.c_str()));
    }
    return lines;
}

void TGameForm::FormMouseMove(int x, int y) {
    TGGameForm::FormMouseMove(x, y);
    FGameData->MouseX = x;
    FGameData->MouseY = y;
    FLastMouseX = x;
    FLastMouseY = y;
    if (FScene) {
        FScene->MouseMove(x, y, FLeftDown);
    }
}

void TGameForm::FormMouseDown(int button) {
    TGGameForm::FormMouseDown(button);
    if (button == 0) {
        FLeftDown = true;
    }
    if (FScene) {
        FScene->MouseDown(FLastMouseX, FLastMouseY, button);
    }
}

void TGameForm::FormMouseUp(int button) {
    TGGameForm::FormMouseUp(button);
    if (button == 0) {
        FLeftDown = false;
    }
    if (FScene) {
        FScene->MouseUp(FLastMouseX, FLastMouseY, button);
    }
}

void TGameForm::FormKeyUp(int key) {
    TGGameForm::FormKeyUp(key);
    if (FScene) {
        FScene->KeyUp(key);
    }
    if (key == VK_MENU) {
        FAltDown = false;
    }
}

void TGameForm::FormKeyDown(int key) {
    TGGameForm::FormKeyDown(key);
    if (FScene) {
        FScene->KeyDown(key);
    }
    if (key == VK_MENU) {
        FAltDown = true;
    } else if (key == VK_RETURN && FAltDown) {
        FGameData->SetFullScreen(!FGameData->FullScreen());
    } else if (key == VK_F8) {
        FInfoOverlay = !FInfoOverlay;
        FGameData->DebugOverlayOn = FInfoOverlay;
        if (FInfoOverlay) {
            SampleVideoMemory();
        }
    } else if (FGameData->IsDeveloperUser()) {
        DeveloperKey(key);
    }
}

void TGameForm::DeveloperKey(int key) {
    switch (key) {
    case VK_ADD:
        SetClockSpeed(FGameData->GameClock->Speed + 1.0);
        break;
    case VK_SUBTRACT:
        SetClockSpeed(std::max(1.0, FGameData->GameClock->Speed - 1.0));
        break;
    case VK_F10:
        SetClockSpeed(0.1);
        break;
    case VK_F11:
        SetClockSpeed(1.0);
        break;
    case VK_F7:
        try {
            FGameData->WriteStatisticsLogs();
        } catch (const std::exception& error) {
            std::fprintf(stderr, "Writing the statistics logs: %s\n", error.what());
        }
        break;
    default:
        break;
    }
}

void TGameForm::SetClockSpeed(double speed) {
    FGameData->GameClock->Speed = speed;
    FGameData->InterfaceClock->Speed = speed;
}

void TGameForm::SampleVideoMemory() {
    constexpr int64_t Megabyte = 1024 * 1024;
    FTextureMemoryMb = static_cast<int>(FGameData->Device->GetVideoMem(mkTexture) / Megabyte);
    FLocalMemoryMb = static_cast<int>(FGameData->Device->GetVideoMem(mkLocal) / Megabyte);
    FNonLocalMemoryMb = static_cast<int>(FGameData->Device->GetVideoMem(mkNonLocal) / Megabyte);
}

void TGameForm::LeaveFullScreenForMessage() {
    FGameData->SetFullScreen(false);
}

} // namespace qm
