/*
 * Runs the game's board session around a TGameManager. The manager wires the field, bars,
 * construction, background, work zone, secret maps and tips to two adapters. TManagerPlayHost
 * gives the board its services, and TManagerWorkZoneHost gives the work zone its view. Most
 * requests pass through to the current player's TPlayerData and the shared TGameData: scores,
 * lives, bars, sounds and music. The manager reaches the board's state queues only after
 * AttachQueues; both pointers may be null and most callers check. TGameGlobals builds the manager
 * and both queues in one order, publishes them to the file's globals and tears them down in
 * reverse, and the Game accessors throw while they are absent.
 */
#include "UGameManager.h"

#include "UBonusStates.h"
#include "UCampaignSecretMaps.h"
#include "UCoreStates.h"
#include "UElements.h"
#include "UFrozenRowState.h"
#include "UGError.h"
#include "UGEventTrace.h"
#include "UGGraphicsDevice.h"
#include "UGRandom.h"
#include "UGResManager.h"
#include "UGSprite.h"
#include "UGStrings.h"
#include "UGWidgetManager.h"
#include "UGameData.h"
#include "UParticleSystem.h"
#include "USecretMapStates.h"
#include "USpecials.h"
#include "UWorkZoneHost.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace qm {

namespace {

// Published by TGameGlobals for TheGameManager and its siblings; null when no session exists.
TGameManager* GManager = nullptr;
TGameStateQueue* GQueue = nullptr;
TSecretLevelStateQueue* GSecretQueue = nullptr;

// Seconds over which the current music fades when the hurry-up music takes over.
constexpr double ScaryFadeSeconds = 2.0;
// While any of these sounds plays, UpdateMusic starts no new music.
const char* const Jingles[] = {"JingleWin", "JingleLost", "JingleSublevelWin"};

// Factory adapter: one instantiation per special class, so SpecialKindClass can hand out plain
// function pointers.
template <typename TSpecialClass> std::unique_ptr<TSpecial> Make(IPlayHost& host, int x, int y) {
    return std::make_unique<TSpecialClass>(host, x, y);
}

} // namespace

namespace manager {

// Returns null when the node has no child with the tag; later children of the same tag are
// ignored.
PGXMLNode FirstChild(const IGXMLNode& node, const char* tag) {
    PGXMLCollection children = node.GetCollection(tag);
    return children->Count() > 0 ? children->GetItem(0) : nullptr;
}

} // namespace manager

using namespace manager;

// Two digits with a leading zero: 7 gives "07", 12 gives "12".
std::string LevelSetSuffix(int level) {
    return Format("%02d", level);
}

// ---- the board's services ----

class TGameManager::TManagerPlayHost : public IPlayHost {
public:
    explicit TManagerPlayHost(TGameManager& manager)
        : FManager(manager), FLooks(manager.FData.GameConfig.get()) {}

    const TGameEnvironment& Env() const override { return FManager.Env(); }
    TGTimer& GameClock() override { return FManager.GameClock(); }
    TGResManager* ResManager() override { return FManager.ResManager(); }
    TGGraphicsDevice* Device() override { return FManager.Device(); }
    // Handed out by reference, so the board spends the current player's budget directly.
    int& SuperBonusSpecialBudget() override { return FManager.FData.Players->SuperBonusSpecialBudget; }

    bool PlayComboSound(int comboCount) override { return FManager.PlayComboSound(comboCount); }
    void PlaySpecialAppearSound(TSpecial& special) override { FManager.PlaySpecialAppearSound(special); }
    void PlayBlastSound(int kind) override { FManager.PlayBlastSound(kind); }
    void AddScore(int points) override { FManager.AddScore(points); }
    bool ScoreMultiplierOn() const override { return FManager.Progress().ScoreMultiplierOn; }
    void MarvaneMarbleMatched() override {
        FManager.AddToBar(TBarKind::Brick, FManager.Player().BrickIncForMarvaneMarble());
        // The shuffle increase comes from the current level's configuration and is 0 when the
        // level or attribute is missing.
        FManager.AddToBar(TBarKind::Shuffle, LevelValue("ShuffleIncForMarvaneMarble", 0.0));
    }
    void MarbleKilled() override {
        FManager.AddToBar(TBarKind::Brick, FManager.Player().BrickIncForOtherMarble());
    }
    void ColorCellBlasted(TCell& cell) override {
        FManager.AddToBar(TBarKind::Brick, FManager.Player().BrickIncForColorCell());
        if (const TField* field = FManager.CurrentField()) {
            // The screen point passed to CellToScreen's true flag starts the colour-cell blast
            // effect.
            const TGIntPoint centre = field->CellToScreen(cell.Row, cell.Col, true);
            FManager.StartColorCellBlast(centre.X, centre.Y);
        }
    }
    void SpawnBricksFromCell(TCell& cell) override { FManager.SpawnBricksFromCell(cell); }
    void BoxCollected(int x, int y, bool secondKind) override {
        FManager.Player().BoxCounted();
        // Boxes always count for the player, but stones drop into the work zone only off the
        // puzzle screen.
        if (FManager.ScreenState != TScreenState::Puzzle) {
            FManager.FWorkZone->DropStone(secondKind, x, y);
        }
    }
    void ElementStartsFalling(TSimpleElement& element) override {
        if (FManager.FQueue) {
            auto* wait = FManager.FQueue->FindExact<TWaitState>();
            // A selection whose first cell holds the falling element is dropped; any falling
            // element is deselected.
            if (wait && wait->FirstCell() && wait->FirstCell()->Element.get() == &element) {
                wait->DropSelection(true);
            }
        }
        element.Deselect();
    }
    TField* CurrentField() override { return FManager.CurrentField(); }
    // On the puzzle screen the secret level's queue plays the board.
    TGameStateQueue* StateQueue() override { return BoardQueue(); }
    bool SubLevelCompleteQueued() const override {
        // False when no queue is attached.
        return FManager.FQueue && FManager.FQueue->HasExact<TSubLevelCompleteState>();
    }
    // A planted column holds its marbles locked until it blasts: packing and shuffling wait for it
    // as they wait for a frozen row.
    bool FieldEffectQueued() const override {
        return FManager.FQueue && (FManager.FQueue->HasKindOf<TFrozenRowState>() ||
                                   FManager.FQueue->HasKindOf<TPlantedColumnState>());
    }
    void PushPackState() override {
        if (TGameStateQueue* queue = BoardQueue()) {
            queue->Push<TPackState>();
        }
    }
    bool OnPuzzleScreen() const override { return FManager.ScreenState == TScreenState::Puzzle; }
    bool HasSmallBonus(TSmallBonus bonus) const override { return FManager.Player().HasSmallBonus(bonus); }
    bool RandomFlip() const override { return FManager.Progress().RandomFlip; }
    bool BoxCountReached() const override { return FManager.Progress().BoxCountReached; }
    int BoxesCounted() const override { return FManager.Progress().BoxesCounted; }
    int BoxQuota() const override { return FManager.Player().BoxQuota(); }
    char MarbleOfMarvane() const override { return FManager.MarbleOfMarvane(); }
    // Particles run on the game clock, through this host.
    TParticleEnv ParticleEnv() override { return GameClockParticleEnv(*this); }
    std::string SpecialMainSeq(int kind) const override { return FLooks.Main(kind); }
    std::string SpecialSelectSeq(int kind) const override { return FLooks.Select(kind); }
    std::string SpecialBonusLight(int kind) const override { return FLooks.BonusLight(kind); }

private:
    TGameStateQueue* BoardQueue() const {
        // On the puzzle screen the secret queue is used only when one is attached; otherwise the
        // main queue serves.
        if (FManager.ScreenState == TScreenState::Puzzle && FManager.FSecretQueue) {
            return FManager.FSecretQueue;
        }
        return FManager.FQueue;
    }
    double LevelValue(const char* name, double fallback) const {
        PGXMLNode level = FManager.CurrentLevelConfig();
        return level ? level->GetFloatDef(name, fallback) : fallback;
    }

    TGameManager& FManager;
    TSpecialLooks FLooks;
};

// ---- TGameManager ----

// The work zone's view of the game: the bricks' services, the configuration, the sublevel, the
// player's speed-up and the bonus bar that delivered bricks charge.
class TGameManager::TManagerWorkZoneHost : public IWorkZoneHost {
public:
    explicit TManagerWorkZoneHost(TGameManager& manager) : FManager(manager) {}

    IBarHost& BrickHost() override { return FManager; }
    PGXMLNode GameConfig() const override { return FManager.FData.GameConfig; }
    PGXMLNode CurrentSublevel() const override { return FManager.SubLevelNode(); }
    bool WorkersSpedUp() const override { return FManager.Player().HasSmallBonus(WorkerSpeedUpBonus); }
    // A delivered brick is the player's and charges the bonus bar.
    void BrickDelivered() override { FManager.FBonusBar->Add(FManager.Player().BonusBarIncForBrick()); }
    void BricksCounted(int count) override {
        for (int i = 0; i < count; ++i) {
            FManager.Player().BrickCollected();
        }
    }
    void SetInputEnabled(bool enabled) override {
        if (auto* widgets = dynamic_cast<TGWidgetManager*>(FManager.FData.WidgetManager.get())) {
            widgets->InputEnabled = enabled;
        }
    }
    TFrameSize FrameSize(const std::string& seq, int frame) override {
        TGSequence* sequence = FManager.FindSequence(seq);
        if (!sequence || frame < 0 || frame >= sequence->Count()) {
            return {};
        }
        const TGSprite& sprite = sequence->GetSprite(frame);
        return {sprite.Width(), sprite.Height()};
    }

private:
    // The saved number of the small bonus that doubles the workers' pace.
    static constexpr int32_t WorkerSpeedUpBonus = 9;
    TGameManager& FManager;
};

// FPlayHost is created in the initializer list, before the body builds the field and bars that may
// ask for it.
TGameManager::TGameManager(TGameData& data)
    : TBoardManager(data), FPlayHost(std::make_unique<TManagerPlayHost>(*this)), FConstructionHost(data) {
    // The player list reports back to this manager from here on; the destructor detaches it again.
    FData.Players->SetHost(this);
    RecreateField();
    FSecretField = MakeSecretField(TSecretFieldRules{});
    FSCLTimeBar = std::make_unique<TSCLTimeBar>(*this);
    RecreateBars();
    RecreateConstruction();
    // The lambda reads the level each time it is called, so the background follows level changes
    // without rebuilding the host.
    FBackgroundHost = std::make_unique<TBackgroundHost>(data, [this] { return Progress().Level; });
    FBackground =
        std::make_unique<TBackground>(*FBackgroundHost, data.ResManager.get(), *data.InterfaceClock);
    FWorkZoneHost = std::make_unique<TManagerWorkZoneHost>(*this);
    FWorkZone = std::make_unique<TWorkZone>(*FWorkZoneHost);
    FSecretMaps = std::make_unique<TCampaignSecretMaps>(*this);
    FTipHost = MakeTipHost();
    FTipManager = std::make_unique<TTipManager>(*FTipHost);
    // The first background refresh comes only after the work zone, secret maps and tips exist, as
    // SelectSkyNode may read the player's progress.
    RefreshBackground();
    LoadLimiters();
    // Only the presence of the variable matters, not its value.
    FSaveTrace = std::getenv(SaveStressVariable) != nullptr;
}

TGameManager::~TGameManager() {
    FData.Players->SetHost(nullptr);
}

// Either pointer may be null; TGameGlobals passes nulls before destroying the queues.
void TGameManager::AttachQueues(TGameStateQueue* queue, TSecretLevelStateQueue* secretQueue) {
    FQueue = queue;
    FSecretQueue = secretQueue;
}

IPlayHost& TGameManager::PlayHost() const {
    return *FPlayHost;
}

TPlayer& TGameManager::Player() const {
    // Every per-player query goes through the player list's current player, so switching player
    // changes them all at once.
    return FData.Players->CurrentPlayer();
}

TPlayerData& TGameManager::Progress() const {
    return Player().ActiveData();
}

void TGameManager::LoadLimiters() {
    // Each limiter reads a delay and a count from the game configuration under these attribute
    // names.
    FBlast.Load(*FData.GameConfig, "PlayBlastDelay", "BlastCountDelay");
    FCombo.Load(*FData.GameConfig, "PlayComboDelay", "ComboCountDelay");
}

void TGameManager::PlayerChanged() {
    FData.ApplyPlayerOptions();
    // The tip manager is rebuilt for the new player; the old one is discarded with its state.
    FTipManager = std::make_unique<TTipManager>(*FTipHost);
    if (ScreenState == TScreenState::Menu) {
        PreloadMenu();
    } else if (ScreenState == TScreenState::Map) {
        PreloadMap();
    }
    // Hurry-up music is cut at once on a player change; UpdateMusic picks the right music
    // afterwards.
    if (FData.SoundEngine->GetMusicName() == ScaryMusic && FData.SoundEngine->IsMusicPlaying()) {
        FData.SoundEngine->FadeOutMusic(0.0);
    }
}

// ---- specials and bricks ----

TSpecialFactory TGameManager::SpecialKindClass(int kind) {
    // Each brick kind maps to the factory of its special; a kind without a special throws, naming
    // the kind.
    switch (kind) {
    case bkLineHorizontal:
        return &Make<TSpecialLineFreeze>;
    case bkCrossFire:
        return &Make<TSpecialCrossFire>;
    case bkRandom:
        return &Make<TSpecialRandom>;
    case bkDiagonal:
        return &Make<TSpecialDiagonal>;
    case bkAddScores:
        return &Make<TSpecialAddScores>;
    case bkTimeLineFreeze:
        return &Make<TSpecialTimeLineFreeze>;
    case bkSingleCellBomb:
        return &Make<TSpecialSingleCellBomb>;
    case bkCornerStoneTeleport:
        return &Make<TSpecialCornerStoneTeleport>;
    case bkBomb:
        return &Make<TSpecialBomb>;
    case bkCornerStoneDown:
        return &Make<TSpecialCornerStoneDown>;
    case bkColorChange:
        return &Make<TSpecialColorChange>;
    case bkX2BuildingMaterials:
        return &Make<TSpecialX2BuildingMaterials>;
    case bkColorBomb:
        return &Make<TSpecialColorBomb>;
    case bkPhantomBonuses:
        return &Make<TSpecialPhantomBonuses>;
    default:
        throw EGError("TGameManager.SpecialKindClass", Format("no special of kind %d", kind));
    }
}

void TGameManager::SpawnBricksFromCell(TCell& cell) {
    // The puzzle screen releases no bricks from cells.
    if (ScreenState == TScreenState::Puzzle) {
        return;
    }
    const int from = FData.GameConfig->GetInt("BrickCountFrom");
    // The upper bound is raised to the lower one, so the argument to Random is at least 1: from 4
    // and to 2 give Random(1) and count 4.
    const int to = std::max(from, FData.GameConfig->GetInt("BrickCountTo"));
    int count = from + static_cast<int>(Random(static_cast<uint32_t>(to - from + 1)));
    // Small bonus 12 doubles the count once rolled.
    if (Player().HasSmallBonus(12)) {
        count *= 2;
    }
    const TGIntPoint corner = cell.Field().CellToScreen(cell.Row, cell.Col, false);
    // Bricks start from the cell's centre: its corner plus half a cell in each direction.
    ReleaseBricks(count, corner.X + Env().CellWidth / 2, corner.Y + Env().CellHeight / 2);
}

// The bricks count for the player when a worker brings them to the warehouse.
void TGameManager::ReleaseBricks(int count, int x, int y) {
    for (int i = 0; i < count; ++i) {
        FWorkZone->LaunchBrick(x, y);
    }
}

void TGameManager::ConsumeSuperBonusSpecial() {
    FPlayHost->ConsumeSuperBonusSpecial();
}

// ---- sounds and music ----

void TGameManager::UpdateSoundLimiters() {
    // Both limiters advance on the game clock, so a paused game does not refill them.
    const double step = FData.GameClock->Step;
    FBlast.Update(step);
    FCombo.Update(step);
}

void TGameManager::PlayBlastSound(int kind) {
    // Silently skipped when the limiter has nothing to spend; the name is "Explosion" plus the
    // kind's id.
    if (FBlast.Spend()) {
        PlaySound("Explosion" + GetIdOfKind(kind));
    }
}

bool TGameManager::PlayComboSound(int combo) {
    // Returns false when the combo limiter refuses, so the caller knows no sound played.
    if (!FCombo.Spend()) {
        return false;
    }
    PlaySound(ComboSoundName(combo));
    return true;
}

void TGameManager::PlaySpecialAppearSound(TSpecial& special) {
    PlaySound(SpecialAppearSoundName(special.Kind()));
}

void TGameManager::PlayCameraFlyingSound(bool in) {
    PlaySound(in ? "CameraFlyingVisitIn" : "CameraFlyingVisitOut");
}

void TGameManager::PauseFieldTransformationSound(bool paused) {
    FData.SoundEngine->PauseSound("FieldTransformation", paused);
}

void TGameManager::UpdateMusic() {
    IGBassEngine& sound = *FData.SoundEngine;
    // Menu music covers the menu and map, help opened from the menu, and credits in bonus mode 1.
    const bool menuMusic = ScreenState == TScreenState::Menu || ScreenState == TScreenState::Map ||
                           (ScreenState == TScreenState::Help && HelpReturnState == TScreenState::Menu) ||
                           (ScreenState == TScreenState::Credits && BonusScreenMode == 1);
    if (menuMusic) {
        FMusicName = "Menu";
    } else if (ScreenState == TScreenState::Puzzle && Progress().PiecesFound != 0) {
        FMusicName = "SCL";
    } else {
        FMusicName = "Level" + std::to_string(Progress().Level);
    }
    const bool scaryPlaying = sound.GetMusicName() == ScaryMusic && sound.IsMusicPlaying();
    const bool jinglePlaying = std::any_of(std::begin(Jingles), std::end(Jingles),
                                           [&sound](const char* name) { return sound.IsSoundPlaying(name); });
    // A new track starts only when the name differs, so calling this every frame does not restart
    // music. It also waits while a jingle or the hurry-up music is playing.
    if (sound.GetMusicName() != FMusicName && !jinglePlaying && !scaryPlaying) {
        sound.PlayMusic(FMusicName, true, 0.0, false, -1);
    }
    const bool endQueued =
        FQueue && (FQueue->HasExact<TSubLevelCompleteState>() || FQueue->HasExact<TSubLevelFailState>() ||
                   FQueue->HasExact<TSecretLevelState>());
    const bool hurry = FTimeBar->IsHurryUp();
    // Hurry-up music starts only in game and while the time bar is in hurry-up. It is cut at once
    // when any of those conditions lapses.
    if (!scaryPlaying && ScreenState == TScreenState::Game && !endQueued && hurry) {
        sound.FadeOutMusic(ScaryFadeSeconds);
        sound.PlayMusic(ScaryMusic, true, 0.0, false, -1);
    } else if (scaryPlaying && (!hurry || ScreenState != TScreenState::Game || endQueued)) {
        sound.FadeOutMusic(0.0);
    }
}

// ---- bonus states ----

void TGameManager::RemoveBonusStates() {
    if (FQueue) {
        // Without a queue there are no bonus states to remove.
        FQueue->RemoveAllOf<TBonusState>();
    }
}

void TGameManager::StartScoreMultiplier(double seconds) {
    Player().StartScoreMultiplier(seconds);
}

bool TGameManager::HasExtraBonuses() const {
    return !Progress().ExtraBonuses.empty();
}

// ---- secret level ----

void TGameManager::RewardSecretLevel() {
    TPlayerData& progress = Progress();
    // Only the first win of the secret level is rewarded.
    if (progress.SecretLevelWon != 0) {
        return;
    }
    Player().AddScore(10000);
    Player().GrantFirstPossibleBonus();
    Player().KeeyOnlyCountBonusesOnConstruction(1);
}

void TGameManager::CompleteSecretLevel() {
    TPlayerData& progress = Progress();
    // Taken before the counters change; the counters rise only after RewardSecretLevel, which
    // would otherwise see the win already counted and give nothing.
    const bool firstWin = progress.SecretLevelWon == 0;
    RewardSecretLevel();
    if (firstWin) {
        ++progress.SecretMapsCompleted;
        ++progress.SecretLevelWon;
    }
    // Found pieces reset on every completion, first or not.
    progress.PiecesFound = 0;
}

void TGameManager::ResetFoundPieces() {
    Progress().PiecesFound = 0;
}

PGXMLNode TGameManager::SelectSkyNode() const {
    const IGXMLNode& config = *FData.GameConfig;
    // Reads the current level's "Sky" child, then that sky's child of the given name. It returns
    // null when the level, sky or child is missing.
    auto levelSky = [this](const char* name) -> PGXMLNode {
        PGXMLNode level = CurrentLevelConfig();
        PGXMLNode sky = level ? FirstChild(*level, "Sky") : nullptr;
        return sky ? FirstChild(*sky, name) : nullptr;
    };
    switch (ScreenState) {
    case TScreenState::Game:
        return levelSky("Level");
    case TScreenState::Puzzle:
        return FirstChild(config, "SCLDecoration");
    case TScreenState::Menu:
        // The menu uses the configuration's general menu sky until the player has entered a level,
        // then the level's construction sky.
        if (!Progress().LevelEntered) {
            PGXMLNode sky = FirstChild(config, "Sky");
            return sky ? FirstChild(*sky, "Menu") : nullptr;
        }
        return levelSky("Construction");
    default:
        return levelSky("Construction");
    }
}

void TGameManager::RefreshBackground() {
    // The background receives null when no sky node matches.
    FBackground->Refresh(SelectSkyNode());
}

// ---- IPlayManager: play ----

ISecretMapPlay* TGameManager::SecretMaps() {
    return FSecretMaps.get();
}

void TGameManager::DrawTerraIncognita(int dx, int dy, bool includeCurrent) {
    qm::DrawTerraIncognita(*FSecretMaps, dx, dy, includeCurrent);
}

bool TGameManager::AllSecretMapsComplete() const {
    return Player().AllSecretMapsComplete();
}

// ---- IPlayManager: the player ----

int TGameManager::Score() const {
    return Progress().Score;
}

void TGameManager::AddScore(int points) {
    Player().AddScore(points);
}

int TGameManager::Lives() const {
    return Progress().Lives;
}

void TGameManager::LoseLife() {
    Player().LoseLife();
}

void TGameManager::BrickCollected() {
    Player().BrickCollected();
}

bool TGameManager::HasSeveralExtraBonuses() const {
    return Player().HasSeveralExtraBonuses();
}

void TGameManager::ResetBoxCounters() {
    Progress().BoxesCounted = 0;
    Progress().BoxCountReached = false;
}

bool TGameManager::EasterEggMode() const {
    return Player().EasterEggMode;
}

int TGameManager::PlayerSubLevel() const {
    return Progress().SubLevel;
}

uint32_t TGameManager::SceneTint() const {
    // Drops the top byte of the background tint and keeps the low 24 bits.
    return FBackground->Tint() & 0x00FFFFFFu;
}

double TGameManager::ConstructionProgress() const {
    return Player().ConstructionProgress();
}

bool TGameManager::CatchUpMode() const {
    return Progress().CatchUpMode;
}

void TGameManager::SetCatchUpMode(bool on) {
    Progress().CatchUpMode = on;
}

// ---- dialogs and animations of the game screen ----

void TGameManager::WorkZoneSublevelEnded(bool won) {
    FWorkZone->EndSublevel(won);
}

// The puzzle screen is a stand-in without a move counter, so its swaps spend nothing.
void TGameManager::MakePuzzleMoveHook() {
    Player().MakePuzzleMove();
}

// ---- IPlayerHost ----

void TGameManager::ExtraLifeGained() {
    // Only forwarded when a view is attached.
    if (FView) {
        FView->ExtraLifeGained();
    }
}

void TGameManager::EmptyStateQueues() {
    // The sublevel is given up or over: bricks still on the site were taken back with it.
    FWorkZone->ForgetWaitingBricks();
    if (FQueue) {
        FQueue->Clear();
    }
    if (FSecretQueue) {
        FSecretQueue->Clear();
    }
}

// A charge belongs to the bonus it was gathered for, and a bonus of the old kind waiting on the
// button would fire the wrong effect.
void TGameManager::ExtraBonusSelected(int32_t kind) {
    FBonusBar->ResetBar();
    // Hidden when the newly selected kind is bkNone.
    FBonusBar->SetVisible(kind != bkNone);
    RemoveBonusStates();
}

void TGameManager::ScoreMultiplierEnded() {
    if (FView) {
        FView->ScoreMultiplierEnded();
    }
}

// ---- TGameGlobals ----

TGameGlobals::TGameGlobals(TGameData& data) {
    // The manager comes first because both queues are built around it. AttachQueues runs last,
    // once both exist.
    FManager = std::make_unique<TGameManager>(data);
    GManager = FManager.get();
    FQueue = std::make_unique<TGameStateQueue>(FManager.get());
    GQueue = FQueue.get();
    FSecretQueue = std::make_unique<TSecretLevelStateQueue>(FManager.get());
    GSecretQueue = FSecretQueue.get();
    FManager->AttachQueues(FQueue.get(), FSecretQueue.get());
}

TGameGlobals::~TGameGlobals() {
    // Each global is cleared before its object is destroyed, so accessors throw rather than reach
    // a destroyed object. The manager goes last, after its queues are detached.
    GSecretQueue = nullptr;
    FSecretQueue.reset();
    GQueue = nullptr;
    FQueue.reset();
    FManager->AttachQueues(nullptr, nullptr);
    GManager = nullptr;
    FManager.reset();
}

TGameManager& TheGameManager() {
    // Throws outside a TGameGlobals lifetime; GameManagerExists lets callers check first.
    if (!GManager) {
        throw EGError("TGameManager.Global", "the game manager does not exist");
    }
    return *GManager;
}

TGameStateQueue& TheGameStateQueue() {
    if (!GQueue) {
        throw EGError("TGameManager.Global", "the game state queue does not exist");
    }
    return *GQueue;
}

TSecretLevelStateQueue& TheSecretLevelStateQueue() {
    if (!GSecretQueue) {
        throw EGError("TGameManager.Global", "the secret-level state queue does not exist");
    }
    return *GSecretQueue;
}

bool GameManagerExists() {
    return GManager != nullptr;
}

} // namespace qm
