/*
 * Runs the play screen. It is a widget screen whose named children (board, gauges, work zone,
 * scenery and dialogs) draw and act through an IGameScreenHost. That host is the one given to
 * SetHost or, by default, an adapter over the live game manager. Each frame the screen's OnDraw
 * runs UpdateFrame, which steps tips, bars, bonus readiness, counters and animations, while each
 * child widget's draw hook renders its part. Pausing and the tip dialog freeze the time bar, the
 * state queue and the game clock together, and the moves to the monument or puzzle screen are
 * widget effects whose end ScreenAnimationDone reports.
 */
#include "UGameScreen.h"
#include "USecretMapStates.h"

#include "UBars.h"
#include "UBonusStates.h"
#include "UCoreStates.h"
#include "UDictionary.h"
#include "UField.h"
#include "UGAppData.h"
#include "UGDialogEffects.h"
#include "UGFont.h"
#include "UGGraphicsDevice.h"
#include "UGKeys.h"
#include "UGRandom.h"
#include "UGResManager.h"
#include "UGSprite.h"
#include "UGStrings.h"
#include "UGVisual.h"
#include "UGWidButton.h"
#include "UGWidLabel.h"
#include "UGWidgetManager.h"
#include "UGWidgetStyle.h"
#include "UGameData.h"
#include "UGameDialogs.h"
#include "UPlayer.h"
#include "USafeFormat.h"
#include "USecretMapDialog.h"
#include "USecretMapPlay.h"
#include "UTerraIncognitaWidget.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace qm {

namespace {

// This is the host given to SetHost. While it is null, Host falls back to the adapter over the
// game manager.
IGameScreenHost* GHost = nullptr;

// The monument of the level small behind the board, without its scaffolding, in the light of
// the sky.
void DrawSmallConstruction(TGameManager& manager) {
    // A level without configuration draws no small monument. Position and scale come from that
    // level's element, defaulting to (0, 0) and 1.0.
    PGXMLNode level = manager.CurrentLevelConfig();
    if (!level) {
        return;
    }
    const TPlayerData& progress = manager.Progress();
    manager.Construction().Draw(manager.SceneTint(), level->GetIntDef("SmallConstructionX", 0),
                                level->GetIntDef("SmallConstructionY", 0), progress.Level, progress,
                                level->GetFloatDef("SmallConstructionScale", 1.0), 1.0, false);
}

// The screen's host in the campaign: everything comes from the game manager and its player.
// The last two levels (the last monument and the hidden level) hold no pieces of a secret map.
constexpr int FirstLevelWithoutSecretMaps = 8;

// The adapter from the screen to the game manager. Most calls pass straight through; a few combine
// the manager's, the player's and the progress's state.
class TManagerScreenHost : public IGameScreenHost {
public:
    explicit TManagerScreenHost(TGameManager& manager) : FManager(manager) {}

    TGameStateQueue& StateQueue() override { return FManager.Queue(); }
    TField* CurrentField() override { return FManager.CurrentField(); }
    TTimeBar* TimeBar() override { return &FManager.TimeBar(); }
    TBrickBar* BrickBar() override { return &FManager.BrickBar(); }
    TShuffleBar* ShuffleBar() override { return &FManager.ShuffleBar(); }
    TBonusBar* BonusBar() override { return &FManager.BonusBar(); }
    PGXMLNode GameConfig() const override { return FManager.Data().GameConfig; }
    PGXMLNode CurrentLevelConfig() const override { return FManager.CurrentLevelConfig(); }
    // MakeBonusState may return null for a kind it does not make, and then nothing is queued.
    void PushBonusState(int kind) override {
        TGameStateQueue& queue = FManager.Queue();
        if (std::unique_ptr<TGameState> state =
                MakeBonusState(kind, queue, BonusNodeOfKind(*GameConfig(), kind))) {
            queue.Adopt(std::move(state));
        }
    }
    size_t BricksInFlight() const override { return FManager.WorkZone().BricksInFlight(); }
    int Score() const override { return FManager.Score(); }
    int BricksInStock() const override { return FManager.Progress().BricksInStock; }
    bool ScoreMultiplierOn() const override { return FManager.Progress().ScoreMultiplierOn; }
    int SelectedBonusKind() const override { return FManager.SelectedBonusKind(); }
    bool ShowTips() const override { return FManager.Data().TipsEnabled(); }
    double ConstructionBuiltRatio() const override { return FManager.ConstructionBuiltRatio(); }
    int RemainingConstructionCells() const override { return FManager.RemainingConstructionCells(); }
    int SubLevelNumber() const override { return FManager.Progress().SubLevel; }
    TStageSecretMaps StageSecretMaps() const override {
        const TPlayerData& progress = FManager.Progress();
        TStageSecretMaps maps;
        // FinalLevel is true from level 8 on, but only outside replay: a replayed level 8 counts
        // as not final and shows its pieces.
        maps.FinalLevel = progress.Level >= FirstLevelWithoutSecretMaps && !FManager.Player().ReplayMode;
        maps.SecretLevelWon = progress.SecretLevelWon != 0;
        maps.MapsCompleted = progress.SecretMapsCompleted;
        maps.PiecesFound = progress.PiecesFound;
        const ISecretMapPlay* play = FManager.SecretMaps();
        // Without a secret-map play object, the total of pieces is 0.
        maps.MapPieces = play ? play->MapPieces() : 0;
        return maps;
    }
    bool IsDeveloperUser() const override { return FManager.IsDeveloperUser(); }
    std::vector<std::string> DiagnosticLines() const override {
        // The list is empty unless the overlay is on and the user is a developer. An empty list
        // makes DrawStateQueue draw nothing.
        if (!FManager.Data().DebugOverlayOn || !FManager.IsDeveloperUser()) {
            return {};
        }
        const TPlayerData& progress = FManager.Progress();
        // In the second line, the first time figure is Total times TimeLimit. For example, Total
        // 0.25 with a limit of 120 shows "time 30/120 s".
        const TTimeBar& time = FManager.TimeBar();
        // Short enough to fit right of x = 500: the bars are the brick, shuffle and bonus bars.
        return {
            Format("L%d.%d p%d lives %d score %d bricks %d", progress.Level, progress.SubLevel, progress.Pass,
                   progress.Lives, progress.Score, progress.BricksInStock),
            Format("time %.0f/%.0f s bars %.2f %.2f %.2f", time.Total() * time.TimeLimit(), time.TimeLimit(),
                   FManager.BrickBar().Total(), FManager.ShuffleBar().Total(), FManager.BonusBar().Total()),
        };
    }
    void UpdatePlayTime() override { FManager.Player().UpdatePlayTime(FManager.Data().GameClock->Step); }
    // ScreenShown calls this only when the screen arrives fresh, not when it comes back. Marking
    // the sublevel in progress keeps ShowGameScreen from preparing it again, and StartFresh is
    // cleared.
    void SublevelShown() override {
        TPlayer& player = FManager.Player();
        TPlayerData& progress = FManager.Progress();
        progress.SublevelInProgress = true;
        progress.StartFresh = false;
        // A replayed level draws its secret level from the random pool.
        if (player.ReplayMode) {
            progress.SecretLevelWon = 1;
        }
    }
    void UpdateMusic() override { FManager.UpdateMusic(); }
    void UpdateSoundLimiters() override { FManager.UpdateSoundLimiters(); }
    void PauseFieldTransformationSound(bool paused) override {
        FManager.PauseFieldTransformationSound(paused);
    }
    void ShowMenuScreen() override { FManager.ShowMenuScreen(false, false); }
    void ShowBonusScreen(int page) override { FManager.ShowBonusScreen(page); }
    bool LowVideoMemory() const override { return FManager.Data().LowVideoMemory(); }
    // The default data keeps every special's art in the level's sets; data that splits it off
    // defines these resources.
    void LoadSpecialResources() override {
        TGResManager& resources = *FManager.Data().ResManager;
        // Only names that the resource data defines are loaded. The rest are skipped without
        // error.
        for (const std::string& name : SpecialResourceNames(SelectedBonusKind(), FManager.CurrentField())) {
            if (resources.HasResourceDef(name)) {
                resources.LoadResource(name);
            }
        }
    }
    void DrawWorkZone() override { FManager.WorkZone().UpdateAndDraw(); }
    void DrawSmallMonument() override { DrawSmallConstruction(FManager); }
    void DrawSky() override {
        TBackground& background = FManager.Background();
        // The tint is updated before the sky is drawn, so the sky, sun and moon use this frame's
        // tint.
        background.UpdateTint();
        background.DrawSky();
        background.DrawSunAndMoon();
    }
    void DrawClouds() override { FManager.Background().DrawClouds(); }
    void DrawBackdrop() override { FManager.Background().DrawBack(); }
    void DrawCabin(int x, int y, int layer) override { FManager.Background().DrawCabin(x, y, layer); }
    void ShiftClouds(int dy, double seconds) override { FManager.Background().ShiftClouds(dy, seconds); }
    uint32_t BackgroundTint() const override { return FManager.Background().Tint(); }
    void DrawWorkZoneForeground() override { FManager.WorkZone().DrawForeground(); }
    void SetBricksInFlightHidden(bool hidden) override { FManager.WorkZone().ShowFlyingBricks(!hidden); }
    void WorkZoneClick(int x, int y) override { FManager.WorkZone().ClickAt(x, y); }
    // The characters stand still with the game clock; a lock on input must not outlast play.
    void SetWorkZoneFrozen(bool /*frozen*/) override { FManager.WorkZone().ClearInputLock(); }
    // A work zone never populated (the first game after start) gets its cast too.
    void ScreenBuilt() override {
        // A live work zone is also repopulated, so the screen is built with a fresh cast. Only a
        // populated zone that is not live keeps its workers. The zone counts as live afterwards.
        if (FManager.WorkZoneLive || !FManager.WorkZone().Populated()) {
            FManager.WorkZone().Repopulate();
        }
        FManager.WorkZoneLive = true;
    }
    void PlayResumedFromOtherScreen() override {
        // A return from the monument screen rebuilds the cast. A return from the puzzle screen
        // keeps it.
        if (FManager.Queue().HasExact<TGameToConstructionScreenState>()) {
            FManager.WorkZone().Repopulate();
        }
    }

private:
    TGameManager& FManager;
};

// The manager's host, made for the manager alive now.
IGameScreenHost* ManagerHost() {
    // The adapter is cached together with the manager it wraps, and is rebuilt when TheGameManager
    // is a different object, so an adapter never refers to a manager that has been replaced.
    static TGameManager* manager = nullptr;
    static std::unique_ptr<TManagerScreenHost> host;
    // No manager, no host: Host then returns null and GetHost throws.
    if (!GameManagerExists()) {
        return nullptr;
    }
    if (manager != &TheGameManager()) {
        manager = &TheGameManager();
        host = std::make_unique<TManagerScreenHost>(*manager);
    }
    return host.get();
}

// The widgets whose show or hide effect keeps the screen busy.
const char* const EffectWidgets[] = {"PauseDialog", "HelpDialog",     "BackgroundWidget",
                                     "SkyWidget",   "CloudsWidget",   "ConstructionWidget",
                                     "BrickWidget", "TimeLineWidget", "FieldWidget"};
// The dialogs that hold play while they are open.
const char* const ModalDialogs[] = {"StageCompleteDialog", "TipDialog",     "SecretMapDialog",
                                    "OptionsDialog",       "HelpDialog",    "LossLifeDialog1",
                                    "LossLifeDialog2",     "GameOverDialog"};
// The diagnostic lines over the board, in the information overlay's font and colour.
constexpr const char* DiagnosticFont = "SysFont";
constexpr uint32_t DiagnosticColor = 0xFFFF0000;
constexpr double DiagnosticLineX = 500;
// Each diagnostic line has its own y. Only as many lines as there are entries here, two, are
// drawn.
constexpr std::array<double, 2> DiagnosticLineY = {40, 60};
// The widgets that arrive with the intro.
const char* const IntroWidgets[] = {"ConstructionWidget", "FieldWidget", "TimeLineWidget", "InGameMenu"};

// CreateBonusState accepts kinds 4 to 15 inclusive after masking. Any other kind is refused.
constexpr int FirstBonusKind = 4;
constexpr int LastBonusKind = 15;
// The save file keeps flags above the kind.
constexpr int BonusKindMask = 0x7F;
// The multiplier's end animation starts this many pixels higher than its configured place.
constexpr double MultiplierOutRise = 30.0;
// Added to the measured text width for both the bubble and its label.
constexpr double TipPadding = 20.0;
const char* const TipFont = "FntTxtWhite";
const char* const ProgressFillSequence = "dialogs/ProgressFill";
const char* const StageIconsSequence = "dialogs/StageIcons";
// Each icon row is 48 pixels high. A cut drawing keeps 3 rows, 144 pixels, or the sprite's full
// height when that is less.
constexpr int StageIconRowHeight = 48;
constexpr int StageIconRowsWithoutPieces = 3;

// The first child element of that name, or none.
PGXMLNode FirstChild(const IGXMLNode& node, const char* name) {
    // Returns the first element of the named collection, or null when there is none.
    PGXMLCollection children = node.GetCollection(name);
    return children->Count() > 0 ? children->GetItem(0) : nullptr;
}

// The same keys that close a tip: Escape, Space, and Enter without Alt.
bool IsPauseKey(int key, const TGInputState& state) {
    return key == VK_ESCAPE || key == VK_SPACE || (key == VK_RETURN && !state.IsKeyDown(VK_MENU));
}

} // namespace

// ---- TBackAniSchedule ----

void TBackAniSchedule::Load(const IGXMLCollection& elements) {
    // Each entry's period is drawn once here: PeriodFrom plus Random(PeriodTo − PeriodFrom + 1). A
    // PeriodTo below PeriodFrom is raised to it, and max(1, …) keeps the modulo in Step from
    // dividing by zero. For example, PeriodFrom 3 and PeriodTo 5 ask Random for 3 and add its
    // result to 3.
    FEntries.clear();
    for (size_t i = 0; i < elements.Count(); ++i) {
        const IGXMLNode& node = *elements.GetItem(i);
        TEntry entry;
        const int from = node.GetIntDef("PeriodFrom", 1);
        const int to = std::max(from, node.GetIntDef("PeriodTo", from));
        entry.Period = std::max(1, from + static_cast<int>(Random(static_cast<uint32_t>(to - from + 1))));
        entry.InitialDelay = node.GetFloatDef("InitialDelay", 0.0);
        entry.RunOnce = node.GetBoolDef("RunOnce", false);
        // Entries are stored in element order, so each index that Step returns is also the
        // element's index in the collection.
        FEntries.push_back(entry);
    }
}

// Checks at most once per second of accumulated clock. At each check, an entry starts when its
// period divides the whole seconds passed, its initial delay is over, and it is not a RunOnce
// entry that already ran. For example, period 3 with no delay starts at 3, 6, 9 seconds.
std::vector<size_t> TBackAniSchedule::Step(double seconds) {
    std::vector<size_t> starting;
    // Frames of a hundredth of a second add up to 5.9999999 rather than 6: the comparisons
    // allow for that, or an element due at a whole second could be passed over.
    constexpr double Slack = 1e-6;
    FClock += seconds;
    if (FClock + Slack < FLastCheck + 1.0) {
        return starting;
    }
    // FLastCheck takes the clock as it is, not the rounded second, so a second skipped over by one
    // long frame is not checked.
    FLastCheck = FClock;
    const auto wholeSeconds = static_cast<long long>(std::floor(FClock + Slack));
    for (size_t i = 0; i < FEntries.size(); ++i) {
        TEntry& entry = FEntries[i];
        if ((entry.HasRun && entry.RunOnce) || entry.InitialDelay > FClock + Slack ||
            wholeSeconds % entry.Period != 0) {
            continue;
        }
        // HasRun is set for every start, but only RunOnce entries are held back by it.
        entry.HasRun = true;
        starting.push_back(i);
    }
    return starting;
}

// ---- TGameScreen ----

std::vector<std::string> SpecialResourceNames(int selectedBonus, const TField* field) {
    constexpr int KindBits = 0x7F;
    std::vector<int> kinds;
    // The selected bonus's bits above the kind are dropped. Only kinds within the extra-bonus
    // range add their resources.
    const int selected = selectedBonus & KindBits;
    if (selected >= FirstExtraBonusKind && selected <= LastExtraBonusKind) {
        kinds.push_back(selected);
    }
    if (field) {
        // A preset special is written as a letter with 'a' for kind 1, so this letter marks a
        // phantom-bonus preset.
        const char phantomPreset = static_cast<char>('a' + bkPhantomBonuses - 1);
        bool phantom = false;
        // The search stops at the first phantom found, whether a preset in a cell or a special
        // already on the board.
        for (int r = 0; r < field->RowCount && !phantom; ++r) {
            for (int c = 0; c < field->ColCount && !phantom; ++c) {
                const TCell& cell = field->Cell(r, c);
                const auto* special = dynamic_cast<const TSpecial*>(cell.Element.get());
                phantom =
                    cell.PresetSpecial == phantomPreset || (special && special->Kind() == bkPhantomBonuses);
            }
        }
        if (phantom) {
            kinds.push_back(bkPhantomBonuses);
        }
        if (field->HasWildChameleon()) {
            kinds.push_back(bkWildChameleon);
        }
    }
    std::vector<std::string> names;
    // A kind listed twice gives its name once. Names keep the order selected, phantom, chameleon.
    for (int kind : kinds) {
        std::string name = "Special" + GetIdOfKind(kind);
        if (std::find(names.begin(), names.end(), name) == names.end()) {
            names.push_back(std::move(name));
        }
    }
    return names;
}

// Special resources load while the screen is built, before its widgets draw. Without a host
// nothing is loaded.
TGameScreen::TGameScreen(TGAppData& appData) : TGWidScreen(appData) {
    if (IGameScreenHost* host = Host()) {
        host->LoadSpecialResources();
    }
}

// Detaches from the queue and the manager only when they still point at this screen, so a newer
// screen registered in the meantime stays in place.
TGameScreen::~TGameScreen() {
    if (IGameScreenHost* host = Host(); host && host->StateQueue().GameScreen() == this) {
        host->StateQueue().SetGameScreen(nullptr);
    }
    if (GameManagerExists() && TheGameManager().GameScreenView() == this) {
        TheGameManager().SetGameScreenView(nullptr);
    }
}

void TGameScreen::SetHost(IGameScreenHost* host) {
    GHost = host;
}

IGameScreenHost* TGameScreen::Host() {
    return GHost ? GHost : ManagerHost();
}

// Throws when neither a host has been set nor a game manager exists, so every later GetHost call
// assumes one of them.
IGameScreenHost& TGameScreen::GetHost() const {
    IGameScreenHost* host = Host();
    if (!host) {
        throw EGError("TGameScreen.GetHost", "no game manager is attached to the game screen");
    }
    return *host;
}

// Names are unique across the screen, so a child is found wherever it stands in the tree.
TGWidget& TGameScreen::Named(const std::string& name) const {
    // Every Named call throws when the name is missing, so each lookup in this file requires the
    // widget in the screen's layout.
    for (TGWidgetIterator it(const_cast<TGameScreen*>(this)); it.Current(); it.Next()) {
        if (it.Current() != this && it.Current()->Name == name) {
            return *it.Current();
        }
    }
    throw EGError("TGameScreen.Named",
                  Format("Widget \"%s\" not found in \"%s\"", name.c_str(), Name.c_str()));
}

// Runs after the layout loads. It wires the widgets, records home positions, resets pause and
// freeze, registers the screen with the queue and the manager, and loads the add-life and
// background animations. The wiring needs every named widget, so a missing one stops here with an
// error.
void TGameScreen::AfterLoad() {
    TGWidScreen::AfterLoad();
    IGameScreenHost& host = GetHost();
    AttachOptionsDialog(*this);
    for (const std::unique_ptr<TGWidget>& child : Children()) {
        if (auto* dialog = dynamic_cast<TGameDialog*>(child.get())) {
            // Only dialogs that are direct children of the screen get PlainShow set.
            dialog->PlainShow = host.LowVideoMemory();
        }
    }
    WireEvents();
    const TGWidget& field = Named("FieldWidget");
    // The home positions are taken here, once. DrawFollowing later shifts drawing by how far these
    // widgets have moved from them during an effect.
    FFieldHome = {field.AbsX(), field.AbsY()};
    const TGWidget& panel = Named("PanelInfoImage");
    FPanelHome = {panel.AbsX(), panel.AbsY()};
    TGWidget& tip = Named("IntfTip");
    if (!host.LowVideoMemory()) {
        tip.ShowEffect = std::make_shared<TFakeDissolveEffect>(AppData(), tip, true, TipEffectSeconds);
    }
    // Play starts unfrozen and unpaused, which clears any pause the time bar, the queue or the
    // game clock still carried.
    FreezePlay(false);
    FPaused = false;
    // ScreenBuilt repopulates the work zone before the queue learns of this screen.
    host.ScreenBuilt();
    FBonusReadyCooldown = BonusReadyPause;
    if (TTimeBar* timeBar = host.TimeBar()) {
        timeBar->UnlockLives();
    }
    host.StateQueue().SetGameScreen(this);
    host.StateQueue().ScreenAttached();
    // Only the default host, the game manager, registers this screen as the manager's view. A host
    // given to SetHost leaves the manager untouched.
    if (!GHost && GameManagerExists()) {
        TheGameManager().SetGameScreenView(this);
    }
    FAddLifeAni = std::make_shared<TGInterfaceAnimotion>(AppData());
    PGXMLNode config = host.GameConfig();
    PGXMLNode games = config ? FirstChild(*config, "GamesAni") : nullptr;
    if (PGXMLNode addLife = games ? FirstChild(*games, "AddLive") : nullptr) {
        FAddLifeAni->Import(*addLife);
    }
    // Stays hidden until ShowExtraLife starts it, and DrawTimeLine hides it again once it ends.
    FAddLifeAni->SetVisible(false);
    FIntfTips = config ? config->GetCollection("IntfTip") : nullptr;
    PGXMLNode level = host.CurrentLevelConfig();
    // The schedule's indices match this collection, and StartBackAnimation indexes it.
    FBackAniElements = level ? level->GetCollection("BackAni") : nullptr;
    if (FBackAniElements) {
        FBackAniSchedule.Load(*FBackAniElements);
    }
}

void TGameScreen::WireEvents() {
    // The screen's own draw hook runs the frame's logic, so UpdateFrame advances only while the
    // screen is drawn.
    OnDraw = [this](TGWidget&) { UpdateFrame(); };
    OnAfterDraw = [this](TGWidget&) { DrawAnnouncements(); };
    // A click that reaches the screen itself closes an open interface tip.
    OnClick = [this](TGWidget&) {
        if (FCurrentIntfTip >= 0) {
            ShowIntfTip(-1);
        }
    };
    Named("PanelInfoImage").OnDraw = [this](TGWidget&) { DrawPanelInfo(); };
    // A plain widget draws no background of its own: the bubble lays its style's under the text.
    Named("IntfTip").OnDraw = [](TGWidget& bubble) {
        if (TGVisual* back = bubble.Style() ? bubble.Style()->FindVisual("Background") : nullptr) {
            back->Draw(bubble.AbsX(), bubble.AbsY(), bubble.Width(), bubble.Height());
        }
    };
    Named("ShuffleBtn").OnClick = [this](TGWidget&) { ShuffleClick(); };
    Named("MenuBtn").OnClick = [this](TGWidget&) {
        // The menu button pauses or resumes only when no move to another screen is queued.
        if (!LeaveStateQueued()) {
            TogglePause();
        }
    };
    Named("ExitBtn").OnClick = [this](TGWidget&) {
        // Exit is ignored while an intro or widget effect runs.
        if (!IsBusy()) {
            GetHost().ShowMenuScreen();
        }
    };
    Named("SkyWidget").OnDraw = [this](TGWidget&) { GetHost().DrawSky(); };
    Named("CloudsWidget").OnDraw = [this](TGWidget&) { GetHost().DrawClouds(); };
    Named("BackgroundWidget").OnDraw = [this](TGWidget&) { DrawBackground(); };
    Named("BeforeWorkZoneWidget").OnDraw = [this](TGWidget& layer) { DrawCabin(layer, BehindWorkZone); };
    Named("FieldWidget").OnDraw = [this](TGWidget&) { DrawField(); };
    Named("TimeLineWidget").OnDraw = [this](TGWidget&) { DrawTimeLine(); };
    Named("WorkZoneWidget").OnDraw = [this](TGWidget&) { GetHost().DrawWorkZone(); };
    Named("AfterWorkZoneWidget").OnDraw = [this](TGWidget&) { DrawAfterWorkZone(); };
    Named("StateQueueWidget").OnDraw = [this](TGWidget&) { DrawStateQueue(); };
    Named("ConstructionWidget").OnDraw = [this](TGWidget&) { GetHost().DrawSmallMonument(); };
    // "BrickWidget" only marks where the bricks fly.
    for (const char* name : {"BrickWidget"}) {
        Named(name);
    }
    TGWidget& tipDialog = Named("TipDialog");
    // The tip dialog freezes play while it shows and unfreezes it when hidden, through the same
    // FreezePlay that pause uses.
    tipDialog.OnShow = [this](TGWidget&) { FreezePlay(true); };
    tipDialog.OnHide = [this](TGWidget&) { FreezePlay(false); };
    Named("ScoresValueLabel").OnAfterDraw = [this](TGWidget&) {
        if (FMultiplierOutAni) {
            FMultiplierOutAni->Draw();
        }
    };
    WirePauseDialog();
    WireTipDialogKeys();
    TGWidget& stage = Named("StageCompleteDialog");
    stage.OnShow = [this](TGWidget&) { FillStageCompleteDialog(); };
    stage.OnDraw = [this](TGWidget& dialog) { DrawStageIcons(dialog); };
    stage.GetChild("ProgressBar").OnDraw = [this](TGWidget& bar) { DrawProgressFill(bar); };
    // Each OK button hides its dialog and then runs, once, the callback given to ShowDialog. The
    // callback is moved out and erased before it runs, so it may call ShowDialog for the same
    // dialog and register a new one.
    for (const char* dialog : ModalDialogs) {
        TGWidget& widget = Named(dialog);
        // The options and the secret map answer their own buttons.
        if (dynamic_cast<TOptionsDialog*>(&widget) || dynamic_cast<TSecretMapDialog*>(&widget)) {
            continue;
        }
        if (TGWidget* ok = widget.FindChild("OkBtn")) {
            const std::string name = dialog;
            ok->OnClick = [this, name](TGWidget&) {
                HideDialog(name);
                auto found = FDialogOk.find(name);
                if (found != FDialogOk.end()) {
                    std::function<void()> onOk = std::move(found->second);
                    FDialogOk.erase(found);
                    if (onOk) {
                        onOk();
                    }
                }
            };
        }
    }
}

// The tip dialog is a plain dialog: Enter (without Alt), Escape or Space press its OK while it
// is the dialog on top.
void TGameScreen::WireTipDialogKeys() {
    TGWidget& dialog = Named("TipDialog");
    // The handler captures the widget itself, not the screen.
    dialog.OnKeyDown = [&dialog](TGWidget&, int key, const TGInputState& state) {
        // Acts only while the dialog is visible, settled and the modal dialog on top, so a key
        // meant for a dialog above it does nothing here.
        if (dialog.IsVisible() && !dialog.IsInEffect() && IsPauseKey(key, state) &&
            GetWidgetManager(dialog.AppData()).GetTopModal() == &dialog) {
            TGWidget& ok = dialog.GetChild("OkBtn");
            if (ok.OnClick) {
                ok.OnClick(ok);
            }
        }
    };
}

// The pause's menu: back to play, the help, the options (play stays paused under both) and the
// way out to the menu. A button pressed while the dialog still scales in or out does nothing.
void TGameScreen::WirePauseDialog() {
    TGWidget& pause = Named("PauseDialog");
    pause.OnShow = [this](TGWidget&) { FillPauseDialog(); };
    pause.GetChild("ProgressBar").OnDraw = [this](TGWidget& bar) { DrawProgressFill(bar); };
    // Wraps an action so that it runs only while the pause dialog is visible and not in an effect.
    auto whenSteady = [&pause](std::function<void()> action) {
        return [&pause, action = std::move(action)](TGWidget&) {
            if (pause.IsVisible() && !pause.IsInEffect()) {
                action();
            }
        };
    };
    pause.GetChild("ResumeBtn").OnClick = whenSteady([this] { SetPaused(false); });
    pause.GetChild("HelpBtn").OnClick =
        whenSteady([this] { GetChildAs<THelpDialog>("HelpDialog").ShowInFront(); });
    pause.GetChild("OptionsBtn").OnClick = whenSteady([this] { AttachOptionsDialog(*this).ShowInFront(); });
    pause.GetChild("ExitBtn").OnClick = whenSteady([this] {
        // The menu's own animations run on the game clock.
        FreezePlay(false);
        GetHost().ShowMenuScreen();
    });
}

void TGameScreen::FillPauseDialog() {
    IGameScreenHost& host = GetHost();
    TGWidget& pause = Named("PauseDialog");
    PGXMLNode level = host.CurrentLevelConfig();
    pause.GetChildAs<TGWidLabel>("LevelLabel")
        .SetCaption(level ? Translate(level->GetStringDef("Title", "")) : "");
    const int percent =
        static_cast<int>(std::lround(std::clamp(host.ConstructionBuiltRatio(), 0.0, 1.0) * 100));
    pause.GetChildAs<TGWidLabel>("PercentCompleteLabel")
        .SetCaption(SafeFormat(Translate("@UGameDialogs1"), {percent}));
    pause.GetChildAs<TGWidLabel>("SublevelLabel")
        .SetCaption(SafeFormat(Translate("@UGameDialogs2"), {host.SubLevelNumber()}));
}

void TGameScreen::FillStageCompleteDialog() {
    IGameScreenHost& host = GetHost();
    TGWidget& stage = Named("StageCompleteDialog");
    const int percent =
        static_cast<int>(std::lround(std::clamp(host.ConstructionBuiltRatio(), 0.0, 1.0) * 100));
    stage.GetChildAs<TGWidLabel>("PercentCompleteLabel")
        .SetCaption(SafeFormat(Translate("@UGameDialogs1"), {percent}));
    // Bricks in stock over the cells still to build. For example, 12 bricks with 30 cells left
    // show "12/30".
    stage.GetChildAs<TGWidLabel>("BricksLabel")
        .SetCaption(SafeFormat("%d/%d", {host.BricksInStock(), host.RemainingConstructionCells()}));
    // The time bonus shows 0 until ShowStageScore fills it in.
    stage.GetChildAs<TGWidLabel>("TimeBonusLabel").SetCaption("0");
    // The secret-map figures and the icon cut come from StageSecretMapView. FStageIconsCut is then
    // read by DrawStageIcons.
    const TStageSecretMapView maps = StageSecretMapView(host.StageSecretMaps());
    for (const char* name : {"JewelsCaption", "JewelsCompleteLabel"}) {
        stage.GetChild(name).SetVisible(maps.PiecesShown);
    }
    stage.GetChildAs<TGWidLabel>("JewelsCompleteLabel").SetCaption(maps.Pieces);
    stage.GetChild("SecretMapOk").SetVisible(maps.MapDoneShown);
    FStageIconsCut = maps.IconsCut;
}

// On a final level the icons are cut and no pieces show; the map-done mark shows only for a won
// secret level. On other levels the mark shows when the secret level is won or at least
// SecretMapCount maps are completed, and the pieces show only when the mark does not. For example,
// 5 of 9 pieces with the mark absent show "5/9".
TStageSecretMapView StageSecretMapView(const TStageSecretMaps& maps) {
    TStageSecretMapView view;
    view.IconsCut = maps.FinalLevel;
    view.MapDoneShown = maps.SecretLevelWon || (!maps.FinalLevel && maps.MapsCompleted >= SecretMapCount);
    view.PiecesShown = !maps.FinalLevel && !view.MapDoneShown;
    if (view.PiecesShown) {
        view.Pieces = SafeFormat("%d/%d", {maps.PiecesFound, maps.MapPieces});
    }
    return view;
}

void TGameScreen::ShowStageScore(int points) {
    Named("StageCompleteDialog")
        .GetChildAs<TGWidLabel>("TimeBonusLabel")
        .SetCaption(SafeFormat("%d", {points}));
}

// The fill of a progress bar, cut at the share of the monument built.
void TGameScreen::DrawProgressFill(const TGWidget& bar) const {
    // Draws the sprite's left part, its width times the ratio: a sprite 200 wide at ratio 0.3
    // shows 60 pixels. A missing or empty sequence draws nothing.
    const TGResManager& resources = *AppData().ResManager;
    if (!resources.HasSeq(ProgressFillSequence) || resources.GetSeq(ProgressFillSequence).Count() == 0) {
        return;
    }
    const TGSprite& sprite = resources.GetSeq(ProgressFillSequence).GetSprite(0);
    const double ratio = std::clamp(GetHost().ConstructionBuiltRatio(), 0.0, 1.0);
    sprite.DrawPart(TGRectD{0, 0, sprite.Width() * ratio, sprite.Height()}, 0xFFFFFFFF, bar.AbsX(),
                    bar.AbsY(), bmDefault);
}

// The icons beside the stage-complete figures: the monument, the bricks, the time and the map's
// pieces, a row each; where no map is found the pieces' row is cut off.
void TGameScreen::DrawStageIcons(const TGWidget& dialog) const {
    const TGResManager& resources = *AppData().ResManager;
    const TGWidget* place = dialog.FindChild("Icons");
    if (!place || !resources.HasSeq(StageIconsSequence) ||
        resources.GetSeq(StageIconsSequence).Count() == 0) {
        return;
    }
    const TGSprite& icons = resources.GetSeq(StageIconsSequence).GetSprite(0);
    // A cut drawing keeps only the top rows, at most 144 pixels, leaving out the pieces' row.
    if (FStageIconsCut) {
        const double height =
            std::min<double>(icons.Height(), StageIconRowsWithoutPieces * StageIconRowHeight);
        icons.DrawPart(TGRectD{0, 0, static_cast<double>(icons.Width()), height}, 0xFFFFFFFF, place->AbsX(),
                       place->AbsY(), bmDefault);
        return;
    }
    icons.DrawAt(0xFFFFFFFF, bmDefault, place->AbsX(), place->AbsY());
}

// Runs each time the screen shows. A return from another screen resumes play. A fresh arrival
// starts the intro and marks the sublevel shown. Either way play ends unpaused, if SetPaused's
// guards allow it.
void TGameScreen::ScreenShown() {
    IGameScreenHost& host = GetHost();
    FCurrentIntfTip = -1;
    TGameStateQueue& queue = host.StateQueue();
    queue.SetGameScreen(this);
    // A return is recognised by a queued move back from the monument screen or a queued move to
    // the puzzle screen.
    const bool back = queue.HasExact<TGameToConstructionScreenState>() ||
                      (queue.GameManager() && queue.GameManager()->IsQueued(TOtherState::GameToPuzzleScreen));
    if (back) {
        host.PlayResumedFromOtherScreen();
        // ComeBack is called only when the puzzle screen actually opened.
        if (auto* puzzle = queue.FindExact<TGameToPuzzleScreenState>();
            puzzle && puzzle->PuzzleScreenOpened()) {
            puzzle->ComeBack();
        }
    } else {
        // With little video memory the intro is skipped, but the sublevel is marked shown all the
        // same.
        if (!host.LowVideoMemory()) {
            StartIntro();
        }
        host.SublevelShown();
    }
    SetPaused(false);
}

// Each intro widget gets a show effect and is then hidden. EndIntro shows them, which plays the
// effects, once IntroSeconds of game clock have passed.
void TGameScreen::StartIntro() {
    FIntroRunning = true;
    FIntroTime = 0.0;
    TGAppData& app = AppData();
    TGWidget& construction = Named("ConstructionWidget");
    construction.ShowEffect =
        std::make_shared<TFakeDissolveEffect>(app, construction, true, IntroEffectSeconds);
    TGWidget& field = Named("FieldWidget");
    field.ShowEffect =
        std::make_shared<TFlyEffect>(app, field, true, IntroEffectSeconds, 0.0, -500.0, false, false, false);
    TGWidget& timeLine = Named("TimeLineWidget");
    timeLine.ShowEffect = std::make_shared<TFlyEffect>(app, timeLine, true, IntroEffectSeconds, 300.0, 0.0,
                                                       false, false, false);
    TGWidget& menu = Named("InGameMenu");
    menu.ShowEffect =
        std::make_shared<TFlyEffect>(app, menu, true, IntroEffectSeconds, -300.0, 0.0, false, false, false);
    for (const char* name : IntroWidgets) {
        Named(name).SetVisible(false);
    }
}

// Where each play widget goes when the camera leaves the board for the monument: the board up,
// the gauges and the menu out at the sides, the work zone down, the scenery grows as it fades.
struct TFlightMove {
    const char* Widget;
    double DX;
    double DY;
    // Grow is passed to both scaling flags of the fly effect.
    bool Grow;
};
const TFlightMove CameraFlightMoves[] = {
    {"FieldWidget", 0.0, -600.0, false},        {"TimeLineWidget", 300.0, 0.0, false},
    {"InGameMenu", -300.0, 0.0, false},         {"BeforeWorkZoneWidget", 0.0, 400.0, false},
    {"AfterWorkZoneWidget", 0.0, 400.0, false}, {"BrickWidget", 0.0, 400.0, false},
    {"WorkZoneWidget", 0.0, 400.0, false},      {"BackgroundWidget", 0.0, 0.0, true},
    {"CloudsWidget", 0.0, 0.0, true},
};
const char* const CameraBlurSequence = "stuff/Blur";
constexpr double Pi = 3.14159265358979323846;

// What makes way for the puzzle screen: the board, the gauges, the work zone and the scenery.
const char* const PuzzlePlayWidgets[] = {
    "FieldWidget", "TimeLineWidget", "InGameMenu",       "BeforeWorkZoneWidget", "AfterWorkZoneWidget",
    "BrickWidget", "WorkZoneWidget", "BackgroundWidget", "BackgroundAddWidget",  "ConstructionWidget",
};

// Any other animation name is ignored, and ScreenAnimationDone reports it done at once.
void TGameScreen::PlayScreenAnimation(const std::string& name) {
    if (name == TGameToConstructionScreenState::CameraFlight) {
        StartCameraFlight();
    } else if (name == TGameToPuzzleScreenState::LeaveAnimation) {
        DissolvePlayWidgets(false);
    } else if (name == TGameToPuzzleScreenState::ComeBackAnimation) {
        DissolvePlayWidgets(true);
    }
}

// A card with little video memory changes over without the dissolves.
void TGameScreen::DissolvePlayWidgets(bool show) {
    if (GetHost().LowVideoMemory()) {
        return;
    }
    // A dissolve shows what the widget held when it started: the counters first get their values.
    StepCounters();
    TGAppData& app = AppData();
    for (const char* name : PuzzlePlayWidgets) {
        TGWidget* widget = FindChild(name);
        if (!widget) {
            continue;
        }
        // Hidden first, so that Show plays the dissolve from nothing.
        if (show) {
            widget->SetVisible(false);
            widget->ShowEffect =
                std::make_shared<TFakeDissolveEffect>(app, *widget, true, PuzzleDissolveSeconds);
            widget->Show();
        } else if (widget->IsVisible()) {
            widget->HideEffect =
                std::make_shared<TFakeDissolveEffect>(app, *widget, false, PuzzleDissolveSeconds);
            widget->Hide();
        }
    }
}

bool TGameScreen::PlayWidgetsDissolving() const {
    return std::any_of(std::begin(PuzzlePlayWidgets), std::end(PuzzlePlayWidgets), [this](const char* name) {
        const TGWidget* widget = FindChild(name);
        return widget && widget->IsInEffect();
    });
}

// An unknown name, or a flight that never started because of low video memory, counts as done at
// once.
bool TGameScreen::ScreenAnimationDone(const std::string& name) const {
    if (name == TGameToPuzzleScreenState::LeaveAnimation ||
        name == TGameToPuzzleScreenState::ComeBackAnimation) {
        return !PlayWidgetsDissolving();
    }
    if (name != TGameToConstructionScreenState::CameraFlight || !FCameraFlight) {
        return true;
    }
    // The flight is done only when both its time is up and every moving widget's effect is over.
    if (FCameraFlightTime < CameraFlightSeconds) {
        return false;
    }
    for (const TFlightMove& move : CameraFlightMoves) {
        if (const TGWidget* widget = FindChild(move.Widget); widget && widget->IsInEffect()) {
            return false;
        }
    }
    return true;
}

// A card with little video memory goes to the monument without the flight.
void TGameScreen::StartCameraFlight() {
    // The flight is skipped only when the app data is a TGameData reporting no high video memory.
    // Any other app data flies.
    if (const auto* data = dynamic_cast<const TGameData*>(&AppData()); data && !data->HighVideoMemory()) {
        return;
    }
    FCameraFlight = true;
    FCameraFlightTime = 0.0;
    GetHost().ShiftClouds(CameraFlightCloudShift, CameraFlightSeconds);
    TGAppData& app = AppData();
    for (const TFlightMove& move : CameraFlightMoves) {
        TGWidget* widget = FindChild(move.Widget);
        // Widgets that are not visible are skipped, so they keep no hide effect.
        if (!widget || !widget->IsVisible()) {
            continue;
        }
        widget->HideEffect = std::make_shared<TFlyEffect>(app, *widget, false, CameraFlightSeconds, move.DX,
                                                          move.DY, false, move.Grow, move.Grow);
        widget->Hide();
    }
}

// Flight time runs on the interface clock, so freezing play does not stop it.
void TGameScreen::StepCameraFlight() {
    if (FCameraFlight) {
        FCameraFlightTime += AppData().InterfaceClock->Step;
    }
}

// The streaks swell and fade over the flight, stretched over the whole screen.
void TGameScreen::DrawCameraBlur() {
    if (!FCameraFlight || FCameraFlightTime >= CameraFlightSeconds) {
        return;
    }
    TGResManager& resources = *AppData().ResManager;
    if (!resources.HasSeq(CameraBlurSequence)) {
        return;
    }
    const TGSprite& blur = resources.GetSeq(CameraBlurSequence).GetSprite(0);
    // The alpha follows a half sine over the flight: 0 at the start, 255 at the middle, 0 at the
    // end. At a quarter of the flight, sin(π/4) ≈ 0.707 gives 180.
    const double share = std::sin(Pi * FCameraFlightTime / CameraFlightSeconds);
    const uint32_t alpha = static_cast<uint32_t>(std::lround(255.0 * std::clamp(share, 0.0, 1.0)));
    // Scaled to cover the whole screen. max(1, …) avoids dividing by zero for an empty sprite.
    const double scaleX = AppData().ScreenWidth / static_cast<double>(std::max(1, blur.PixelWidth()));
    const double scaleY = AppData().ScreenHeight / static_cast<double>(std::max(1, blur.PixelHeight()));
    // The alpha goes into the top byte, above the colour bits passed with it.
    blur.DrawTransformed({0.0, 0.0}, {scaleX, scaleY}, 0.0, 0.0, 0.0, (alpha << 24) | 0x00FFFFFFu, bmDefault);
}

void TGameScreen::StepIntro() {
    if (!FIntroRunning) {
        return;
    }
    // The intro's time runs on the game clock, so pausing play holds the intro too.
    FIntroTime += AppData().GameClock->Step;
    if (FIntroTime > IntroSeconds) {
        EndIntro();
    }
}

void TGameScreen::EndIntro() {
    for (const char* name : IntroWidgets) {
        Named(name).Show();
    }
    FIntroRunning = false;
}

// ---- the frame ----

void TGameScreen::UpdateFrame() {
    // One frame of play logic, run from the screen's OnDraw. The order matters: the tip and the
    // bars are stepped before the bonus check, and counters are refreshed before no-moves is
    // checked.
    IGameScreenHost& host = GetHost();
    StepInterfaceTip();
    if (auto* shuffle = dynamic_cast<TGWidButton*>(&Named("ShuffleBtn"))) {
        // The shuffle button is enabled only while the shuffle bar is full.
        shuffle->SetDisabled(!(host.ShuffleBar() && host.ShuffleBar()->IsFull()));
    }
    host.UpdateMusic();
    host.UpdateSoundLimiters();
    StepBackAnimations();
    StepHurryUp();
    StepIntro();
    StepCameraFlight();
    // The bars and the bonus trigger stand still while a move to another screen is queued or a
    // modal dialog is open.
    if (!LeaveStateQueued() && !ModalDialogOpen()) {
        StepBars();
        TBonusBar* bonusBar = host.BonusBar();
        // A bonus state is made only when the bar has reached ReadyAt, a bonus is selected and
        // none is queued. Setting the cooldown to 0 lets StepBonusReady, called right after,
        // announce it in this same frame.
        if (bonusBar && bonusBar->Total() >= TBonusBar::ReadyAt && host.SelectedBonusKind() != 0 &&
            !BonusStateQueued()) {
            CreateBonusState();
            FBonusReadyCooldown = 0.0;
        }
    }
    StepBonusReady();
    StepCounters();
    // Play time is counted only while the screen is not paused.
    if (!FPaused) {
        host.UpdatePlayTime();
    }
    StepNoMoves();
}

void TGameScreen::StepBars() {
    IGameScreenHost& host = GetHost();
    if (TTimeBar* bar = host.TimeBar()) {
        bar->Step(0.0);
    }
    if (TBrickBar* bar = host.BrickBar()) {
        bar->Add(0.0);
    }
    if (TShuffleBar* bar = host.ShuffleBar()) {
        bar->Add(0.0);
    }
    if (TBonusBar* bar = host.BonusBar()) {
        bar->Add(0.0);
    }
}

void TGameScreen::StepHurryUp() {
    TTimeBar* timeBar = GetHost().TimeBar();
    // The flag keeps the announcement from starting again, and it waits until no intro or widget
    // effect runs.
    if (FHurryUpShown || !timeBar || !timeBar->IsHurryUp() || IsBusy()) {
        return;
    }
    FHurryUpShown = true;
    FHurryUpAni = GameAnimotion("HurryUp");
    if (FHurryUpAni) {
        // Raised 6 pixels above its configured place.
        FHurryUpAni->GetRoot().Y -= 6;
    }
}

// While a bonus state waits unused and the mouse bonus is not armed, the announcement repeats
// every BonusReadyPause seconds of game clock. The cooldown counts down every frame.
void TGameScreen::StepBonusReady() {
    const TGameStateQueue& queue = GetHost().StateQueue();
    const bool armed = queue.GameManager() && queue.GameManager()->MouseBonusArmed();
    if (BonusStateQueued() && !armed && FBonusReadyCooldown <= 0.0) {
        FBonusReadyAni = GameAnimotion("BonusReady");
        if (FBonusReadyAni) {
            FBonusReadyAni->GetRoot().X -= 3;
            FBonusReadyAni->GetRoot().Y -= 22;
        }
        FBonusReadyCooldown = BonusReadyPause;
        ++FBonusReadyStarts;
    }
    FBonusReadyCooldown -= AppData().GameClock->Step;
}

void TGameScreen::StepCounters() {
    IGameScreenHost& host = GetHost();
    // The dynamic_cast to a reference throws std::bad_cast when the widget is not a label.
    dynamic_cast<TGWidLabel&>(Named("BricksValueLabel")).SetCaption(std::to_string(host.BricksInStock()));
    dynamic_cast<TGWidLabel&>(Named("ScoresValueLabel")).SetCaption(std::to_string(host.Score()));
    Named("ScoreMultiplyMode").SetVisible(host.ScoreMultiplierOn());
}

void TGameScreen::StepNoMoves() {
    // Made once when the out-of-moves state appears. DrawField drops it when it ends, so a later
    // out-of-moves shows it again.
    if (!FNoMovesAni && GetHost().StateQueue().HasExact<TOutOfMovesState>()) {
        FNoMovesAni = GameAnimotion("NoMovesAni");
        if (FNoMovesAni) {
            FNoMovesAni->GetRoot().X = 71;
            FNoMovesAni->GetRoot().Y = 1;
        }
    }
}

// Null when the configuration, its GamesAni element or the named child is missing. Callers check
// for it.
PGAnimotion TGameScreen::GameAnimotion(const char* element) const {
    PGXMLNode config = GetHost().GameConfig();
    PGXMLNode games = config ? FirstChild(*config, "GamesAni") : nullptr;
    PGXMLNode description = games ? FirstChild(*games, element) : nullptr;
    if (!description) {
        return nullptr;
    }
    auto animotion = std::make_shared<TGGameAnimotion>(AppData());
    animotion->Import(*description);
    return animotion;
}

bool TGameScreen::BonusStateQueued() const {
    const TGameStateQueue& queue = GetHost().StateQueue();
    for (size_t i = 0; i < queue.Count(); ++i) {
        if (queue.At(i).IsBonusState()) {
            return true;
        }
    }
    return false;
}

void TGameScreen::CreateBonusState() {
    // The kind is masked before the range check, so flag bits from the save do not make a valid
    // kind look foreign.
    const int kind = GetHost().SelectedBonusKind() & BonusKindMask;
    if (kind < FirstBonusKind || kind > LastBonusKind) {
        // A save file from elsewhere may name a kind this game does not have; play goes on
        // without the bonus rather than stopping on an error the player cannot mend. The bar
        // stays full and asks again every frame, so the refusal is written once.
        if (kind != FRefusedBonusKind) {
            std::fprintf(stderr, "TGameScreen.CreateBonusState: no bonus of kind %d\n", kind);
            FRefusedBonusKind = kind;
        }
        return;
    }
    GetHost().PushBonusState(kind);
}

// ---- drawing ----

void TGameScreen::DrawFollowing(const TGWidget& place, const std::pair<double, double>& home,
                                const std::function<void()>& draw) {
    // Shifts the device's view by how far the widget has moved from its home, so things drawn at
    // fixed coordinates follow the widget during an effect. For example, a field at home y 100
    // moved to 150 draws everything 50 pixels lower. The guard restores the device state
    // afterwards. Without a device, drawing is not shifted.
    TGGraphicsDevice* device = AppData().Device.get();
    if (!device) {
        draw();
        return;
    }
    TGStateGuard guard(*device);
    device->State.ViewOffsetX += place.AbsX() - home.first;
    device->State.ViewOffsetY += place.AbsY() - home.second;
    draw();
}

void TGameScreen::DrawPanelInfo() {
    IGameScreenHost& host = GetHost();
    DrawFollowing(Named("PanelInfoImage"), FPanelHome, [&host] {
        if (TBrickBar* bar = host.BrickBar()) {
            bar->UpdateAndDraw();
        }
        if (TShuffleBar* bar = host.ShuffleBar()) {
            bar->UpdateAndDraw();
        }
    });
}

void TGameScreen::DrawField() {
    // The widget's look is the board's frame and bed, drawn under the cells.
    TGWidget& place = Named("FieldWidget");
    // The background visual is drawn at the widget's current place, not through DrawFollowing.
    if (place.HasVisual("Background")) {
        place.GetVisual("Background").Draw(place.AbsX(), place.AbsY(), place.Width(), place.Height());
    }
    if (TField* field = GetHost().CurrentField()) {
        DrawFollowing(place, FFieldHome, [field] {
            field->Draw();
            field->UpdateFireBalls();
        });
    }
    // The no-moves animation draws over the board and is released when it ends.
    if (FNoMovesAni) {
        FNoMovesAni->Draw();
        if (FNoMovesAni->IsFinished()) {
            FNoMovesAni.reset();
        }
    }
}

void TGameScreen::DrawTimeLine() {
    if (TTimeBar* bar = GetHost().TimeBar()) {
        const TGWidget& place = Named("TimeLineWidget");
        bar->UpdateAndDraw(static_cast<int>(place.AbsX()), static_cast<int>(place.AbsY()));
    }
    // The add-life animation is hidden, not released, when it ends, so ShowExtraLife can play it
    // again.
    if (FAddLifeAni && FAddLifeAni->GetVisible()) {
        FAddLifeAni->Draw();
        if (FAddLifeAni->IsFinished()) {
            FAddLifeAni->SetVisible(false);
        }
    }
}

void TGameScreen::DrawCabin(const TGWidget& layer, int which) {
    GetHost().DrawCabin(static_cast<int>(layer.AbsX()), static_cast<int>(layer.AbsY()), which);
}

void TGameScreen::DrawAfterWorkZone() {
    DrawCabin(Named("AfterWorkZoneWidget"), InFrontOfWorkZone);
    IGameScreenHost& host = GetHost();
    host.DrawWorkZoneForeground();
    TBonusBar* bar = host.BonusBar();
    // The bonus bar draws only while an extra bonus is selected.
    if (bar && host.SelectedBonusKind() != 0) {
        bar->UpdateAndDraw();
    }
}

void TGameScreen::DrawStateQueue() {
    // During the intro this hook neither updates the state queue nor draws the diagnostics.
    if (FIntroRunning) {
        return;
    }
    GetHost().StateQueue().Update();
    const std::vector<std::string> lines = GetHost().DiagnosticLines();
    if (lines.empty() || !AppData().ResManager || !AppData().ResManager->HasFont(DiagnosticFont)) {
        return;
    }
    TGFont& font = AppData().GetFont(DiagnosticFont);
    for (size_t i = 0; i < lines.size() && i < DiagnosticLineY.size(); ++i) {
        font.DrawString(lines[i], DiagnosticColor, DiagnosticLineX, DiagnosticLineY[i]);
    }
}

void TGameScreen::DrawBackground() {
    GetHost().DrawBackdrop();
    // Animations marked BackgroundColor take the background's tint on every frame before they
    // draw.
    for (TBackAni& back : FBackAnis) {
        if (back.BackgroundColor) {
            back.Animotion->GetRoot().Color = GetHost().BackgroundTint();
        }
        back.Animotion->Draw();
    }
    // Finished animations are removed after drawing their last frame.
    std::erase_if(FBackAnis, [](const TBackAni& back) { return back.Animotion->IsFinished(); });
}

void TGameScreen::DrawAnnouncements() {
    for (PGAnimotion* ani : {&FBonusReadyAni, &FHurryUpAni}) {
        if (*ani) {
            (*ani)->Draw();
            if ((*ani)->IsFinished()) {
                ani->reset();
            }
        }
    }
    DrawCameraBlur();
}

// ---- the pace of frames ----

TGFrameMotion TGameScreen::FrameMotion() const {
    // Lively while anything moves. Ambient only when no effect or announcement runs and PlayAtRest
    // holds.
    const bool flying = FCameraFlight && FCameraFlightTime < CameraFlightSeconds;
    if (FIntroRunning || flying || IsBusy() || PlayWidgetsDissolving() || AnnouncementRunning()) {
        return fmLively;
    }
    return PlayAtRest() ? fmAmbient : fmLively;
}

bool TGameScreen::AnnouncementRunning() const {
    for (const PGAnimotion* ani : {&FHurryUpAni, &FBonusReadyAni, &FNoMovesAni, &FMultiplierOutAni}) {
        if (*ani && !(*ani)->IsFinished()) {
            return true;
        }
    }
    return FAddLifeAni && FAddLifeAni->GetVisible();
}

// The board waits for the player: its marbles settled, nothing exploding, shaking or flying,
// the time bar running (or held), and nothing queued but the waiting state and bonus states
// that wait to be used. A state this does not know counts as play going on.
bool TGameScreen::PlayAtRest() const {
    IGameScreenHost& host = GetHost();
    const TGameStateQueue& queue = host.StateQueue();
    // Any state that is neither a wait state nor a bonus state counts as play going on.
    for (size_t i = 0; i < queue.Count(); ++i) {
        const TGameState& state = queue.At(i);
        if (!dynamic_cast<const TWaitState*>(&state) && !state.IsBonusState()) {
            return false;
        }
    }
    if (BonusActivePhaseIn(queue) || host.BricksInFlight() > 0) {
        return false;
    }
    if (const TTimeBar* bar = host.TimeBar(); bar && !bar->IsRunningOrStopped()) {
        return false;
    }
    if (const TShuffleBar* bar = host.ShuffleBar(); bar && bar->State() == TShuffleBar::Emptying) {
        return false;
    }
    const TField* field = host.CurrentField();
    // A missing board counts as at rest.
    return !field || (field->IsStable() && field->Effects.empty() && field->ScorePopups.empty() &&
                      field->ShakeTime <= 0.0 && field->ProcessingSwaps.empty());
}

// ---- input ----

void TGameScreen::KeyDown(int key, const TGInputState& state) {
    TGWidScreen::KeyDown(key, state);
    TGameStateQueue& queue = GetHost().StateQueue();
    // Keys are ignored while leaving the screen, under a modal dialog, or during a colour-cell
    // blast.
    if (LeaveStateQueued() || ModalDialogOpen() ||
        (queue.GameManager() && queue.GameManager()->IsQueued(TOtherState::ColorCellBlast))) {
        return;
    }
    // While paused, the pause dialog answers the keys.
    if (FPaused) {
        return;
    }
    if (IsPauseKey(key, state)) {
        SetPaused(true);
        return;
    }
    // Keys reach the queue only past all the guards. The developer's 'Q' then opens the bonus
    // screen as well.
    queue.KeyDown(key, state);
    if (key == 'Q' && GetHost().IsDeveloperUser()) {
        GetHost().ShowBonusScreen(2);
    }
}

void TGameScreen::MouseMove(const TGInputState& state) {
    TGWidScreen::MouseMove(state);
    GetHost().StateQueue().MouseMove(state);
}

void TGameScreen::MouseDown(int button, const TGInputState& state) {
    TGWidScreen::MouseDown(button, state);
    // A press that closes the tip on show is spent on it, not on the board under it.
    if (GameManagerExists() && TheGameManager().TipManager().PlayerActed()) {
        return;
    }
    // The queue gets the press before the work zone does.
    GetHost().StateQueue().MouseDown(button, state);
    GetHost().WorkZoneClick(state.X, state.Y);
}

void TGameScreen::MouseUp(int button, const TGInputState& state) {
    TGWidScreen::MouseUp(button, state);
    GetHost().StateQueue().MouseUp(button, state);
}

bool TGameScreen::IsBonusInteractionBlocked() const {
    return FPaused || ModalDialogOpen();
}

// ---- pause ----

bool TGameScreen::ShuffleAllowed() const {
    IGameScreenHost& host = GetHost();
    const TGameStateQueue& queue = host.StateQueue();
    const TField* field = host.CurrentField();
    const IPlayManager* manager = queue.GameManager();
    // A shuffle needs a settled board and no busy board, leave state, pause, active bonus phase or
    // frozen-row state.
    return field && field->IsStable() && !BoardBusy(queue) && !LeaveStateQueued() && !FPaused &&
           !BonusActivePhaseIn(queue) && !(manager && manager->IsQueued(TOtherState::FrozenRow));
}

void TGameScreen::ShuffleClick() {
    TShuffleBar* bar = GetHost().ShuffleBar();
    // The shuffle state is pushed and the bar starts emptying together, so a second click finds
    // the bar not full.
    if (ShuffleAllowed() && bar && bar->IsFull()) {
        GetHost().StateQueue().Push<TShuffleState>();
        bar->StartEmpty();
    }
}

bool TGameScreen::ShuffleReady() const {
    TShuffleBar* bar = GetHost().ShuffleBar();
    return bar && bar->IsFull() && ShuffleAllowed();
}

// ---- the automatic player ----

TField& TGameScreen::Field() const {
    TField* field = GetHost().CurrentField();
    if (!field) {
        throw EGError("TGameScreen.Field", "no sublevel is being played");
    }
    return *field;
}

// The waiting state would take a click: the board rests, nothing but bonus states waits beside
// it, and nothing covers the board.
bool TGameScreen::AcceptsMove() const {
    IGameScreenHost& host = GetHost();
    const TGameStateQueue& queue = host.StateQueue();
    const auto* wait = queue.FindExact<TWaitState>();
    const TField* field = host.CurrentField();
    const TTimeBar* timeBar = host.TimeBar();
    // Any failed condition means no move is taken, including a time bar that is not running.
    if (!wait || !field || wait->IsInputBlocked() || !field->IsStable() || FPaused || FIntroRunning ||
        ModalDialogOpen() || IsBusy() || (timeBar && timeBar->State() != TTimeBar::Running)) {
        return false;
    }
    for (size_t i = 0; i < queue.Count(); ++i) {
        const TGameState& state = queue.At(i);
        if (&state != wait && !state.IsBonusState()) {
            return false;
        }
    }
    return true;
}

// Makes a full left click through the widget manager, so it passes the same hooks as a player's
// click, including MouseDown's tip check.
void TGameScreen::ClickAt(int x, int y) {
    TGWidgetManager& manager = GetWidgetManager(AppData());
    manager.MouseMove(x, y);
    manager.MouseDown(mbLeft);
    manager.MouseUp(mbLeft);
}

void TGameScreen::SetPaused(bool paused) {
    // Ignored when nothing changes, or while a dialog, a move away, the intro or an effect is
    // running, so a pause pressed during an effect does nothing.
    if (paused == FPaused || ModalDialogOpen() || LeaveStateQueued() || FIntroRunning || IsBusy()) {
        return;
    }
    FPaused = paused;
    FreezePlay(paused);
    TGWidget& dialog = Named("PauseDialog");
    TGWidget& field = Named("FieldWidget");
    const bool effects = !GetHost().LowVideoMemory();
    // The field's effects are set again on every call, so a change in video memory takes hold on
    // the next pause.
    if (effects) {
        field.ShowEffect =
            std::make_shared<TMinScaleEffect>(AppData(), field, true, FieldPauseEffectSeconds, 0.3);
        field.HideEffect =
            std::make_shared<TMinScaleEffect>(AppData(), field, false, FieldPauseEffectSeconds, 0.3);
    } else {
        field.ShowEffect = nullptr;
        field.HideEffect = nullptr;
    }
    if (paused) {
        // The pause dialog comes to the front before it shows, and the field hides behind it.
        dialog.BringToFront();
        dialog.Show();
        field.Hide();
    } else {
        dialog.Hide();
        field.Show();
    }
    // Flying bricks are hidden while paused and shown again on resume.
    GetHost().SetBricksInFlightHidden(paused);
}

void TGameScreen::FreezePlay(bool frozen) {
    IGameScreenHost& host = GetHost();
    if (TTimeBar* bar = host.TimeBar()) {
        bar->SetPaused(frozen);
    }
    host.StateQueue().SetPaused(frozen);
    // The game clock's pause also holds the intro, the bonus-ready cooldown and the background
    // schedule, which all step by the game clock.
    AppData().GameClock->Paused = frozen;
    host.PauseFieldTransformationSound(frozen);
    host.SetWorkZoneFrozen(frozen);
}

// ---- what other parts of the game call ----

void TGameScreen::ShowExtraLife() {
    // The sound plays even without an animation. The animation restarts from time 0.
    PlaySound("AddLife");
    if (FAddLifeAni) {
        FAddLifeAni->SetVisible(true);
        FAddLifeAni->SetTime(0.0);
    }
}

void TGameScreen::EndScoreMultiplier() {
    PGXMLNode config = GetHost().GameConfig();
    if (!config) {
        return;
    }
    // The multiplier's own special (kind 5) carries the animation of its end.
    PGXMLCollection specials = config->GetCollection("Special");
    for (size_t i = 0; i < specials->Count(); ++i) {
        PGXMLNode special = specials->GetItem(i);
        PGXMLNode out = FirstChild(*special, "OutAnimotion");
        // Only the first special with Id 5 and an OutAnimotion is used. If none matches, nothing
        // happens.
        if (special->GetIntDef("Id", 0) == 5 && out) {
            FMultiplierOutAni = std::make_shared<TGInterfaceAnimotion>(AppData());
            FMultiplierOutAni->Import(*out);
            FMultiplierOutAni->GetRoot().Y -= MultiplierOutRise;
            return;
        }
    }
}

void TGameScreen::FadeBackAnimations() {
    for (TBackAni& back : FBackAnis) {
        // Every channel id from 0 to 255 that exists gets a half-second alpha fade from 1 to 0
        // added.
        for (int id = 0; id <= 255; ++id) {
            if (!back.Animotion->HasChannel(id)) {
                continue;
            }
            TGMotionSeg& fade = back.Animotion->AddMotionSeg(id);
            fade.Alpha.AddKey(0.0, 1.0);
            fade.Alpha.AddKey(1.0, 0.0);
            fade.Length = 0.5;
        }
    }
}

// Named throws when any listed widget is missing, so every widget in EffectWidgets must be in the
// layout.
bool TGameScreen::IsBusy() const {
    if (FIntroRunning) {
        return true;
    }
    for (const char* name : EffectWidgets) {
        if (Named(name).CurrentEffect()) {
            return true;
        }
    }
    return false;
}

bool TGameScreen::ModalDialogOpen() const {
    for (const char* name : ModalDialogs) {
        if (Named(name).IsVisible()) {
            return true;
        }
    }
    return false;
}

// The same three conditions that ScreenShown uses to recognise a return, plus a queued
// secret-level state.
bool TGameScreen::LeaveStateQueued() const {
    const TGameStateQueue& queue = GetHost().StateQueue();
    return queue.HasExact<TSecretLevelState>() || queue.HasExact<TGameToConstructionScreenState>() ||
           (queue.GameManager() && queue.GameManager()->IsQueued(TOtherState::GameToPuzzleScreen));
}

// ---- dialogs ----

void TGameScreen::ShowDialog(const std::string& name, std::function<void()> onOk) {
    TGWidget& dialog = Named(name);
    // One callback is kept per dialog name. A new ShowDialog replaces a callback that was never
    // answered.
    FDialogOk[name] = std::move(onOk);
    // The game's dialogs bring their own effects.
    if (!GetHost().LowVideoMemory() && !dynamic_cast<TGameDialog*>(&dialog)) {
        dialog.ShowEffect = std::make_shared<TFakeDissolveEffect>(AppData(), dialog, true, TipEffectSeconds);
        dialog.HideEffect = std::make_shared<TFakeDissolveEffect>(AppData(), dialog, false, TipEffectSeconds);
    }
    dialog.BringToFront();
    dialog.Show();
}

bool TGameScreen::IsDialogVisible(const std::string& name) const {
    return Named(name).IsVisible();
}

void TGameScreen::HideDialog(const std::string& name) {
    Named(name).Hide();
}

// ---- interface tips ----

int TGameScreen::IntfTipUnderPointer() const {
    // Hot rectangles exclude their edges: HotX 10 with HotWidth 20 takes x from 11 to 29. The
    // first match in configuration order wins.
    if (!FIntfTips || !GetHost().ShowTips() || ModalDialogOpen() || Named("PauseDialog").IsVisible()) {
        return -1;
    }
    const TGWidgetManager& manager = GetWidgetManager(AppData());
    const int x = manager.LastX();
    const int y = manager.LastY();
    for (size_t i = 0; i < FIntfTips->Count(); ++i) {
        const IGXMLNode& tip = *FIntfTips->GetItem(i);
        // The extra-bonus tip is skipped while no bonus is selected.
        if (tip.GetStringDef("Id", "") == "ExtraBonus" && GetHost().SelectedBonusKind() == 0) {
            continue;
        }
        const int left = tip.GetIntDef("HotX", 0);
        const int top = tip.GetIntDef("HotY", 0);
        if (x > left && x < left + tip.GetIntDef("HotWidth", 0) && y > top &&
            y < top + tip.GetIntDef("HotHeight", 0)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void TGameScreen::StepInterfaceTip() {
    const int index = IntfTipUnderPointer();
    // The bubble is rebuilt only when the tip under the pointer changes.
    if (index != FCurrentIntfTip) {
        ShowIntfTip(index);
    }
}

// Hides the bubble first. A negative index leaves it hidden.
void TGameScreen::ShowIntfTip(int index) {
    FCurrentIntfTip = index;
    TGWidget& bubble = Named("IntfTip");
    bubble.SetVisible(false);
    if (index < 0) {
        return;
    }
    const IGXMLNode& tip = *FIntfTips->GetItem(static_cast<size_t>(index));
    const std::string text = Translate(tip.GetStringDef("Text", ""));
    // Without the tip font, the width falls back to 200, so the bubble is 220 wide.
    double width = 200.0;
    if (AppData().ResManager && AppData().ResManager->HasFont(TipFont)) {
        width = AppData().GetFont(TipFont).MeasureString(text).Width;
    }
    bubble.X = tip.GetFloatDef("TipX", 0.0);
    bubble.Y = tip.GetFloatDef("TipY", 0.0);
    bubble.SetWidth(width + TipPadding);
    auto& label = dynamic_cast<TGWidLabel&>(bubble.GetChild("Text"));
    label.SetWidth(width + TipPadding);
    label.SetCaption(text);
    bubble.BringToFront();
    bubble.Show();
}

// ---- background animations ----

void TGameScreen::StepBackAnimations() {
    // While the sublevel-complete state is queued, the schedule's clock does not advance either,
    // so nothing new starts in that time.
    if (GetHost().StateQueue().HasExact<TSubLevelCompleteState>()) {
        return;
    }
    for (size_t index : FBackAniSchedule.Step(AppData().GameClock->Step)) {
        StartBackAnimation(index);
    }
}

void TGameScreen::StartBackAnimation(size_t index) {
    // An index beyond the collection, or a missing collection, starts nothing.
    if (!FBackAniElements || index >= FBackAniElements->Count()) {
        return;
    }
    const IGXMLNode& element = *FBackAniElements->GetItem(index);
    TBackAni back;
    back.Animotion = std::make_shared<TGGameAnimotion>(AppData());
    back.Animotion->Import(element);
    back.BackgroundColor = element.GetBoolDef("BackgroundColor", false);
    FBackAnis.push_back(std::move(back));
}

// Built once on first call and returned by reference for the rest of the program.
const std::vector<std::string>& GameScreenWidgetNames() {
    static const std::vector<std::string> names = {"InGameMenu",
                                                   "PanelInfoImage",
                                                   "ShuffleBtn",
                                                   "MenuBtn",
                                                   "ExitBtn",
                                                   "ScoresValueLabel",
                                                   "BricksValueLabel",
                                                   "ScoreMultiplyMode",
                                                   "BackgroundWidget",
                                                   "SkyWidget",
                                                   "CloudsWidget",
                                                   "ConstructionWidget",
                                                   "BeforeWorkZoneWidget",
                                                   "AfterWorkZoneWidget",
                                                   "WorkZoneWidget",
                                                   "FieldWidget",
                                                   "BrickWidget",
                                                   "TimeLineWidget",
                                                   "StateQueueWidget",
                                                   "TipDialog",
                                                   "IntfTip",
                                                   "Text",
                                                   "PauseDialog",
                                                   "LevelLabel",
                                                   "SublevelLabel",
                                                   "ProgressBar",
                                                   "PercentCompleteLabel",
                                                   "ResumeBtn",
                                                   "HelpBtn",
                                                   "OptionsBtn",
                                                   "HelpDialog",
                                                   "Page1",
                                                   "Page2",
                                                   "NextBtn",
                                                   "BackBtn",
                                                   "StageCompleteDialog",
                                                   "Icons",
                                                   "BricksLabel",
                                                   "TimeBonusLabel",
                                                   "JewelsCaption",
                                                   "JewelsCompleteLabel",
                                                   "SecretMapOk",
                                                   "SecretMapDialog",
                                                   "LossLifeDialog1",
                                                   "LossLifeDialog2",
                                                   "GameOverDialog",
                                                   "OkBtn"};
    return names;
}

// Built anew on each call: 11 pictures, then 3 buttons × 4 states = 12, the progress-fill and icon
// sequences, and 3 help examples, 28 names in all.
std::vector<std::string> GameScreenSequenceNames() {
    std::vector<std::string> names;
    for (const char* picture : {"SidePanel", "FieldFrame", "ValuePlate", "HurryUp", "NoMoves", "BonusReady",
                                "ExtraLife", "BonusArrow", "Gull1", "Gull2", "Sail"}) {
        names.push_back(std::string("gamescreen/") + picture);
    }
    for (const char* button : {"Pause", "Exit", "Shuffle"}) {
        for (const char* state : {"Normal", "Hover", "Pressed", "Disabled"}) {
            names.push_back(std::string("gamescreen/") + button + "Btn" + state);
        }
    }
    names.push_back(ProgressFillSequence);
    names.push_back(StageIconsSequence);
    for (const char* example : {"Swap", "Special", "Bricks"}) {
        names.push_back(THelpDialog::ExamplePrefix + std::string(example));
    }
    return names;
}

// Registers the dialog, secret-map and terra incognita widget classes before the screen class
// itself.
void RegisterGameScreenClasses() {
    RegisterGameDialogClasses();
    RegisterSecretMapClasses();
    RegisterTerraIncognitaClasses();
    RegisterWidgetClass<TGameScreen>(TGameScreen::ScreenName);
}

} // namespace qm
