#pragma once

// The one object that knows which screen the game is on and which comes next. It owns the play
// objects that outlive a single screen (the fields, the bars, the monument view, the background,
// the work zone, the tips), prepares levels and sublevels from the configuration, chooses the
// music and holds back explosion and combo sounds that come too thick. Screens, dialogs and
// play states never switch screens themselves: they ask the manager, which switches at the end
// of the frame.
//
// What any board played through the state queue answers alike (the bars, the bonus states, the
// sounds of a sublevel's end, the game screen's dialogs) comes with TBoardManager, which the play
// scenes share. The members of the campaign are defined by subject: the screens in
// UGameManagerScreens.cpp, the preparation of levels and sublevels in UGameManagerLevels.cpp, the
// bars' campaign rules in UGameManagerBars.cpp, the progress through the campaign (saves, wins,
// the pass) in UGameManagerProgress.cpp, the rest in UGameManager.cpp.

#include "UBackground.h"
#include "UBackgroundHost.h"
#include "UBoardManager.h"
#include "UConstruction.h"
#include "UConstructionHost.h"
#include "UGamePlayers.h"
#include "UGameStateQueue.h"
#include "ULevels.h"
#include "UPlayHost.h"
#include "USCLTimeBar.h"
#include "USecretLevelField.h"
#include "USecretLevelWaitState.h"
#include "USoundLimiter.h"
#include "UTipManager.h"
#include "UWorkZone.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace qm {

class TCampaignSecretMaps;

class TCell;
class TField;
class TGameData;
class TGWidget;
class TPlayer;
class TSpecial;
struct TPlayerData;

// The screens, by the numbers the flow compares.
enum class TScreenState : uint8_t {
    Loading = 0,
    Menu = 1,
    Game = 2,
    Construction = 3,
    Bonus = 4,
    Puzzle = 5,
    Map = 6,
    Credits = 7,
    Congratulations = 9,
    Welcome = 10,
    Help = 11,
    Splash = 13,
};

// Where a won sublevel leads once the board has changed.
enum class TWinLeadsTo : uint8_t {
    NextSublevel,
    NextLevel,
    // The last monument of the pass (or of the hidden bonus level) is complete.
    PassEnd,
};

// The level number as the resource-set names carry it: two digits ("03", "10").
std::string LevelSetSuffix(int level);

// Turns up to `count` random brick cells of the records into colour cells, each of a random
// colour among the digits 1..8 of `marbles`; a cell may be drawn more than once. Places nothing
// when no record has a brick layer or `marbles` names no colour. Returns the number placed.
int PlaceColorCellsIn(TCellsStructsArr& records, int count, const std::string& marbles);

// What the manager's own files share (UGameManager*.cpp), in a namespace of their own so that
// other units keep their own helpers of the same names.
namespace manager {
// The first child element of that tag, or null.
PGXMLNode FirstChild(const IGXMLNode& node, const char* tag);
} // namespace manager

// Makes a special of a kind at a position.
using TSpecialFactory = std::unique_ptr<TSpecial> (*)(IPlayHost& host, int x, int y);

class TGameManager : public TBoardManager, public IPlayerHost {
public:
    // Builds the main field, the work zone and the background for the current player, refreshes
    // the background and loads both sound limiters.
    explicit TGameManager(TGameData& data);
    // Set in the environment, the game is saved every frame and every save is written to the
    // standard output before ("saving: level L.S") and after ("saved: level L.S"): the kill test
    // ends the program at random moments and checks what the next start finds.
    static constexpr const char* SaveStressVariable = "QM_SAVE_STRESS";
    ~TGameManager() override;
    TGameManager(const TGameManager&) = delete;
    TGameManager& operator=(const TGameManager&) = delete;

    // The two state queues, which are created after the manager and go before it.
    void AttachQueues(TGameStateQueue* queue, TSecretLevelStateQueue* secretQueue);

    // One line of the run's event trace, when it has one.
    void TraceEvent(const std::string& event) const;
    TPlayer& Player() const;
    TPlayerData& Progress() const;

    // ---- screens ----
    TScreenState ScreenState = TScreenState::Loading;
    void ShowLoadingScreen();
    void ShowMenuScreen(bool keepReturnFlags, bool showHighScores);
    void ShowGameScreen(bool forceNewSublevel);
    void ShowConstructionScreen() override;
    void ShowBonusScreen(int mode) override;
    void ShowPuzzleScreen();
    void ShowMapScreen(bool replay);
    void ShowCreditsScreen();
    void ShowCongratulationsScreen();
    void ShowWelcomeScreen(int mode);
    void ShowHelpScreen();
    void ShowSplashScreen();
    void ShowSplashScreen2();

    // The screen asked for since the last switch; the latest request wins.
    void RequestScreen(const std::string& screenName, const std::string& resourceSetName);
    bool ScreenPending() const { return FScreenPending; }
    const std::string& PendingScreenName() const { return FPendingScreen; }
    const std::string& PendingResourceSet() const { return FPendingSet; }
    // Called by the frame hook after the frame was drawn: builds the requested screen.
    void SwitchPendingScreen();
    // The frame hook's call once the frame is drawn: a requested screen is switched to.
    void EndFrame();
    // What a switch does: load the set and show the screen. Tests put a recorder here.
    std::function<void(const std::string& screenName, const std::string& resourceSetName)> ScreenSwitcher;

    // The child of the widget root named after the screen on show; null when there is none.
    TGWidget* ActiveScreenWidget() const;

    void PlayerChanged() override;
    void PreloadMenu();
    void PreloadLevel();
    void PreloadMap();

    // ---- levels ----
    void PrepareLevel(bool keepLevelState);
    void PrepareSublevel();
    // The colour cells of the current sublevel; the number placed.
    int PlaceColorCells(TCellsStructsArr& records);
    // The board transformation to the next sublevel ended.
    void SetLevelAndSubLevel(int level, int subLevel) override;
    bool PlanBoardChange(bool won, bool fromFirst, TBoardChange& change) override;
    void RestartTimeBar() override;
    // The construction screen is left after a won sublevel: the banked win moves the player on,
    // and the game is saved. A win that
    // leads into another level, or ends the pass, leaves nothing of the old level queued: the map
    // comes next.
    TWinLeadsTo CompleteBankedWin();
    // The map has moved the player past the last monument of the pass: the congratulations come
    // (in replay mode the menu), and the next pass begins.
    void FinishPass();
    // The hidden bonus level is over: it cannot be started again, and the menu comes next.
    void LeaveEasterEggLevel();
    int ColorCellsTotal() const { return FColorCellsTotal; }
    bool HasTwoLayerCells() const;

    // ---- play objects ----
    // The field is recreated for every level: ask for it every frame rather than keeping it.
    TField& Field() const { return *FField; }
    TField* CurrentField() override;
    TSecretLevelField& SecretLevelField() const { return *FSecretField; }
    TSCLTimeBar& SCLTimeBar() const { return *FSCLTimeBar; }
    TConstruction& Construction() const { return *FConstruction; }
    TBackground& Background() const { return *FBackground; }
    // The colour the sky's light gives the scenery and the monument (RGB).
    uint32_t SceneTint() const;
    TWorkZone& WorkZone() const { return *FWorkZone; }
    TTipManager& TipManager() const { return *FTipManager; }
    // The board's services (scores, sounds, specials) for the main field.
    IPlayHost& PlayHost() const;
    void RecreateConstruction();
    // Cells of the monument still to be built (empty, bonus and small-bonus cells).
    int RemainingConstructionCells() const;
    // The bricks in stock finish the monument; false once its completion has run.
    bool CanCompleteConstruction() const;
    double ConstructionBuiltRatio() const;
    // The workers are current and must not be rebuilt; true after the construction screen.
    bool WorkZoneLive = false;
    // A level was finished in this run and its medal has not flown on the map yet.
    bool LevelJustFinished = false;

    // ---- specials and bricks ----
    static TSpecialFactory SpecialKindClass(int kind);
    void SpawnBricksFromCell(TCell& cell);
    void ConsumeSuperBonusSpecial();

    // ---- sounds and music ----
    void UpdateMusic();
    void UpdateSoundLimiters();
    void PlayBlastSound(int kind);
    bool PlayComboSound(int combo);
    void PlaySpecialAppearSound(TSpecial& special);
    void PlayCameraFlyingSound(bool in);
    void PauseFieldTransformationSound(bool paused);
    const std::string& MusicName() const { return FMusicName; }
    const TSoundLimiter& BlastLimiter() const { return FBlast; }
    const TSoundLimiter& ComboLimiter() const { return FCombo; }

    // ---- bonus states ----
    void RemoveBonusStates() override;
    void StartScoreMultiplier(double seconds) override;
    bool HasExtraBonuses() const;

    // ---- secret level ----
    void RewardSecretLevel();
    void CompleteSecretLevel();
    // The puzzle screen's board, time bar and moves for the secret level of this visit, from its
    // definition; the definition stays the one played until the next call.
    void PrepareSecretLevel();
    // The definition of the secret level being played; none before PrepareSecretLevel.
    PGXMLNode PlayedSecretField() const { return FPlayedSecretField; }
    void ResetFoundPieces();
    PGXMLNode SelectSkyNode() const;

    uint8_t BonusScreenMode = 0;
    TScreenState HelpReturnState = TScreenState::Menu;
    uint8_t WelcomeMode = 1;
    bool MenuShowHighScores = false;

    // ---- IPlayManager: what the campaign answers (the rest comes with TBoardManager) ----
    // Nothing charges the bars on the puzzle screen.
    void AddToBar(TBarKind bar, double amount) override;
    int Score() const override;
    void AddScore(int points) override;
    int Lives() const override;
    void LoseLife() override;
    void BrickCollected() override;
    bool HasSeveralExtraBonuses() const override;
    void ResetBoxCounters() override;
    bool EasterEggMode() const override;
    int PlayerSubLevel() const override;
    PGXMLNode CurrentLevelConfig() const override;
    double ConstructionProgress() const override;
    bool CatchUpMode() const override;
    void SetCatchUpMode(bool on) override;
    void SaveNextSublevelProgress() override;
    void SaveGame() override;
    void RestartLevelAfterGameOver() override;
    void GoToNextSublevel() override;
    void RestartSublevel(bool fromFirst) override;
    void ShowMenuScreen() override { ShowMenuScreen(false, false); }
    void WorkZoneSublevelEnded(bool won) override;
    void ReleaseBricks(int count, int x, int y) override;
    ISecretMapPlay* SecretMaps() override;
    // The campaign's secret maps: the map dialog and the unexplored land read and draw through it.
    TCampaignSecretMaps& CampaignSecretMaps() { return *FSecretMaps; }
    // The regions of unexplored land the completed maps reveal, at (dx, dy) from the large map's
    // corner; the map just completed counts only when `includeCurrent`.
    void DrawTerraIncognita(int dx, int dy, bool includeCurrent);
    bool AllSecretMapsComplete() const override;
    void MakePuzzleMoveHook() override;

    // ---- IBarHost: the player's part ----
    int LevelNumber() const override;
    int BricksInSublevel() const override;
    int MaxBricksPerObligatorySubLevel() const override;
    char MarbleOfMarvane() const override;
    int SelectedBonusKind() const override;

    // ---- IPlayerHost ----
    bool OnGameScreen() const override { return ScreenState == TScreenState::Game; }
    void ExtraLifeGained() override;
    void EmptyStateQueues() override;
    void ExtraBonusSelected(int32_t kind) override;
    void ScoreMultiplierEnded() override;
    bool TimeBarStopped() const override { return TBoardManager::TimeBarStopped(); }
    // The menu's background shows the current player's monument only, so a preview changes
    // nothing on screen.
    void PreviewPlayerChanged(int /*index*/) override {}

private:
    class TManagerPlayHost;
    friend class TManagerPlayHost;
    class TManagerWorkZoneHost;
    friend class TManagerWorkZoneHost;
    class TManagerTipHost;
    friend class TManagerTipHost;
    std::unique_ptr<ITipHost> MakeTipHost();

    void Show(TScreenState state, const std::string& screenName, const std::string& resourceSetName,
              bool refreshBackground);
    void RefreshBackground();
    void LoadLimiters();
    PGXMLNode SubLevelNode() const;
    void RecreateField();
    std::unique_ptr<TSecretLevelField> MakeSecretField(TSecretFieldRules rules);
    void RecreateBars();
    void SwitchToScreen(const std::string& screenName, const std::string& resourceSetName);
    void TraceSublevelStart();
    // The layout of a sublevel as its definition gives it (no colour cells placed).
    TCellsStructsArr SublevelLayout(int level, int subLevel) const;

    std::unique_ptr<TManagerPlayHost> FPlayHost;
    std::unique_ptr<TManagerWorkZoneHost> FWorkZoneHost;
    std::unique_ptr<TField> FField;
    std::unique_ptr<TSecretLevelField> FSecretField;
    std::unique_ptr<TSCLTimeBar> FSCLTimeBar;
    PGXMLNode FPlayedSecretField;
    TGameConstructionHost FConstructionHost;
    std::unique_ptr<TConstruction> FConstruction;
    std::unique_ptr<TBackgroundHost> FBackgroundHost;
    std::unique_ptr<TBackground> FBackground;
    std::unique_ptr<TWorkZone> FWorkZone;
    std::unique_ptr<TCampaignSecretMaps> FSecretMaps;
    int FColorCellsTotal = 0;
    std::string FMusicName;
    std::unique_ptr<ITipHost> FTipHost;
    std::unique_ptr<TTipManager> FTipManager;
    TSoundLimiter FBlast;
    TSoundLimiter FCombo;

    TSecretLevelStateQueue* FSecretQueue = nullptr;
    bool FScreenPending = false;
    std::string FPendingScreen;
    std::string FPendingSet;
    bool FSaveTrace = false;
    // The sublevel prepared last has not yet been written to the event trace.
    bool FSublevelStartToTrace = false;
};

// The three objects that live from start-up to shutdown, created in this order right after the
// game data and destroyed in the reverse order.
class TGameGlobals {
public:
    explicit TGameGlobals(TGameData& data);
    ~TGameGlobals();
    TGameGlobals(const TGameGlobals&) = delete;
    TGameGlobals& operator=(const TGameGlobals&) = delete;

    TGameManager& Manager() const { return *FManager; }
    TGameStateQueue& Queue() const { return *FQueue; }
    TSecretLevelStateQueue& SecretQueue() const { return *FSecretQueue; }

private:
    std::unique_ptr<TGameManager> FManager;
    std::unique_ptr<TGameStateQueue> FQueue;
    std::unique_ptr<TSecretLevelStateQueue> FSecretQueue;
};

// The process-wide objects; each raises "TGameManager.Global" while it does not exist.
TGameManager& TheGameManager();
TGameStateQueue& TheGameStateQueue();
TSecretLevelStateQueue& TheSecretLevelStateQueue();
bool GameManagerExists();

} // namespace qm
