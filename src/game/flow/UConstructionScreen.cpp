/*
 * Runs the monument's construction screen: the brick pile, the cell grid over the monument,
 * dragging bricks into open cells, the bonus popups and tips, and the celebration once the
 * monument is finished. The screen is its own IConstructionRulesHost, so the placing rules call
 * back into it for score, sounds and effects at cell centres. Each frame, DrawSelf advances the
 * clocks and the tip, and OnDraw draws the sky and monument and may start the completion. The game
 * widget draws the pile, the cells and the delayed effects, and AfterDraw autoplays and leaves
 * once the final sequence ends. FLeft keeps the screen from leaving twice.
 */
#include "UConstructionScreen.h"

#include "UBonusScreen.h"
#include "UConstruction.h"
#include "UGAppData.h"
#include "UGDialogEffects.h"
#include "UGError.h"
#include "UGKeys.h"
#include "UGRandom.h"
#include "UGResManager.h"
#include "UGSprite.h"
#include "UGStrings.h"
#include "UGTimer.h"
#include "UGWidAnimotion.h"
#include "UGWidButton.h"
#include "UGWidLabel.h"
#include "UGWidgetManager.h"
#include "UGameData.h"
#include "UGameDialogs.h"
#include "UGameManager.h"
#include "UParticleSystem.h"
#include "UPlayHost.h"
#include "USpecials.h"
#include "UStandInScreens.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>
#include <optional>
#include <utility>

namespace qm {

namespace {

using TKeys = std::initializer_list<std::pair<double, double>>;

constexpr const char* AllowedCellPrefix = "ui/constructionscreen/AllowedCell";
constexpr const char* CellStarSequence = "stuff/CS_Star";
constexpr const char* DustSequence = "stuff/Dust";
constexpr const char* StarSequence = "stuff/Star";
constexpr const char* BlurSequence = "stuff/Blur";
constexpr const char* PopupSound = "Special2Appear";
constexpr const char* MedalSound = "MedalAwarded";
constexpr const char* FinalAnimotionName = "PhanFar";
// The medal's channel in "Marvaneful".
constexpr int MedalChannel = 14;
// At most two bonus cells get hover areas, TipHotArea0 and TipHotArea1.
constexpr int HoverAreaCount = 2;
// A brick of the pile is 70 pixels before the pile's scale; its centre lies this far in.
constexpr double PileBrickCentre = 35.0;
// Leftover brick i raises dust at 6 + 0.9·i seconds and flies off with its score at 6.5 + 0.9·i.
// For example, brick 2 does so at 7.8 and 8.3.
constexpr double ScoreDelayPerBrick = 0.9;
constexpr double DustDelayBase = 6.0;
constexpr double FlightDelayBase = 6.5;
// The developer's keys Ctrl+A .. Ctrl+L give the small bonuses 1 .. 12.
constexpr int FirstBonusKey = 'A';

void AddKeys(TGCatmullRom& curve, TKeys keys) {
    for (const auto& [t, v] : keys) {
        curve.AddKey(t, v);
    }
}

// A motion of a channel over `length` seconds; curves not given hold their neutral value.
TGMotionSeg& AddMotion(TGActiveChannel& channel, double length, TKeys x, TKeys y,
                       TKeys scale = {{0, 1}, {1, 1}}, TKeys alpha = {{0, 1}, {1, 1}},
                       TKeys angle = {{0, 0}, {1, 0}}) {
    // Each curve takes keys at normalised times 0..1, and the scale keys go to both axes alike.
    TGMotionSeg& motion = channel.AddMotionSeg();
    motion.Length = length;
    AddKeys(motion.X, x);
    AddKeys(motion.Y, y);
    AddKeys(motion.ScaleX, scale);
    AddKeys(motion.ScaleY, scale);
    AddKeys(motion.Alpha, alpha);
    AddKeys(motion.Angle, angle);
    return motion;
}

PGXMLNode FirstChild(const IGXMLNode& node, const char* tag) {
    PGXMLCollection children = node.GetCollection(tag);
    // Null when the collection is absent or empty.
    return children && children->Count() > 0 ? children->GetItem(0) : nullptr;
}

bool HasResourceSet(const IGXMLNode& config, const std::string& name) {
    PGXMLCollection sets = config.GetCollection("ResourceSet");
    for (size_t i = 0; i < sets->Count(); ++i) {
        if (sets->GetItem(i)->GetStringDef("Name", "") == name) {
            return true;
        }
    }
    return false;
}

// Loads a resource, or every resource of a set, besides the screen's own set; nothing when the
// data has neither of that name.
void LoadAlongside(TGAppData& app, const std::string& name) {
    // A resource definition of that name wins over a set. Otherwise every definition the set lists
    // is loaded one by one.
    TGResManager& resources = *app.ResManager;
    if (resources.HasResourceDef(name)) {
        resources.LoadResource(name);
        return;
    }
    if (!app.Config || !HasResourceSet(*app.Config, name)) {
        return;
    }
    for (const TGResourceDef& def : resources.UpdateResources(name)) {
        resources.LoadResource(def.Id);
    }
}

bool IsContinueKey(int key, const TGInputState& state) {
    // Enter counts only without Alt held, so Alt+Enter does not continue; Escape and Space always
    // do.
    return (key == VK_RETURN && !state.IsKeyDown(VK_MENU)) || key == VK_ESCAPE || key == VK_SPACE;
}

} // namespace

void LeaveConstructionScreen(TGameManager& manager) {
    ContinueFromScreen(manager, TConstructionScreen::ClassName);
}

TConstructionScreen::TConstructionScreen(TGAppData& data) : TGWidScreen(data) {}

TConstructionScreen::~TConstructionScreen() = default;

TGameManager& TConstructionScreen::Manager() const {
    return TheGameManager();
}

TConstruction& TConstructionScreen::Construction() const {
    return Manager().Construction();
}

TGWidget& TConstructionScreen::Named(const std::string& name) const {
    // Walks the widget tree in the iterator's order, skips the screen itself and returns the first
    // match. A missing name raises instead of returning null, so only names the layout defines may
    // be asked for.
    for (TGWidgetIterator it(const_cast<TConstructionScreen*>(this)); it.Current(); it.Next()) {
        if (it.Current() != this && it.Current()->Name == name) {
            return *it.Current();
        }
    }
    throw EGError("TConstructionScreen.Named",
                  Format("Widget \"%s\" not found in \"%s\"", name.c_str(), Name.c_str()));
}

int TConstructionScreen::CellSize() const {
    return Manager().Player().ConstructionCellsSize();
}

TGPointD TConstructionScreen::GridOrigin() const {
    const TConstruction& construction = Construction();
    PGXMLNode level = Manager().CurrentLevelConfig();
    // The grid starts at the monument's position, lowered by the level's CurtainsDY scaled with
    // the monument. At Y 100, scale 0.5 and CurtainsDY 40, the grid's top is 120.
    const int curtains = level ? level->GetIntDef("CurtainsDY", 0) : 0;
    return {static_cast<double>(construction.X()),
            construction.Y() + construction.Scale() * static_cast<double>(curtains)};
}

TGPointD TConstructionScreen::CellCentre(int row, int column) const {
    const int size = CellSize();
    const TGPointD origin = GridOrigin();
    const TGPointD corner = construction::CellCorner({row, column}, origin.X, origin.Y, size);
    // With cell size 40 and origin (100, 120), cell (1, 2) has its corner at (180, 160) and its
    // centre at (200, 180).
    return {corner.X + size / 2.0, corner.Y + size / 2.0};
}

// ---- building the screen ----

void TConstructionScreen::AfterLoad() {
    TGWidScreen::AfterLoad();
    // Without a game manager the widgets stay as loaded and no handler is wired.
    if (!GameManagerExists()) {
        return;
    }
    // Every small bonus 1..LastSmallBonus must have a popup named by SmallBonusToStr, or Named
    // raises. The collected names drive PopupVisible and AutoPlay.
    for (int32_t bonus = 1; bonus <= LastSmallBonus; ++bonus) {
        const std::string name = SmallBonusToStr(bonus);
        TGWidget& popup = Named(name);
        popup.SetVisible(false);
        if (TGWidget* ok = popup.FindChild("OkBtn")) {
            // The button captures its own popup by reference and hides just that popup.
            ok->OnClick = [&popup](TGWidget&) { popup.Hide(); };
        }
        FPopupNames.push_back(name);
    }
    // The bonus cells show the panels of the bonus screen: what the bonus they give does.
    for (int tip = 0; tip < bonusscreen::SlotCount; ++tip) {
        // One tip panel per bonus-screen slot, all hidden until UpdateBonusTip shows the one for
        // the bonus cell under the pointer.
        AddWidget(std::make_unique<TBonusTip>(AppData(), tip)).SetVisible(false);
    }
    Named("Marvaneful").SetVisible(false);
    Named("WidgetFinalMarvane").SetVisible(false);
    // ScreenOpened runs on every show and also once at the end of loading.
    OnShow = [this](TGWidget&) { ScreenOpened(); };
    OnDraw = [this](TGWidget&) { DrawMonument(); };
    OnAfterDraw = [this](TGWidget&) { AfterDraw(); };
    Named("GameWidget").OnDraw = [this](TGWidget&) { DrawGrid(); };
    Named("ContinueBtn").OnClick = [this](TGWidget&) { ContinueClick(); };
    Named("PutAllBlocksBtn").OnClick = [this](TGWidget&) { PutAllBlocks(); };
    Named("BonusBtn").OnClick = [this](TGWidget&) {
        FBonusRequested = true;
        ContinueClick();
    };
    // ContinueClick only hides the panel; leaving happens in LeaveScreen, run from the panel's
    // OnHide.
    Named("Interface").OnHide = [this](TGWidget&) { LeaveScreen(); };
    TGWidget& information = Named("InformationDialog");
    information.GetChild("OkBtn").OnClick = [&information](TGWidget&) { information.Hide(); };
    TGWidget& easterEgg = Named("InformationEasterEgg2");
    easterEgg.GetChild("OkBtn").OnClick = [&easterEgg](TGWidget&) { easterEgg.Hide(); };
    // Closing the easter-egg notice leaves the hidden level.
    easterEgg.OnHide = [this](TGWidget&) { LeaveEasterEggLevel(); };
    Named("ContinueBtn").X = ContinueXAlone;
    LoadScreenResources();
    // The mode at load is kept; DrawMonument stops drawing once the player's mode differs from it.
    FEasterEggAtOpen = Manager().Player().EasterEggMode;
    ScreenOpened();
}

// The small workers, the medal, the bonus panels and the art of the extra bonuses the bonus cells
// would give come besides the screen's set, where the data defines them.
void TConstructionScreen::LoadScreenResources() {
    auto load = [this](const std::string& name) { LoadAlongside(AppData(), name); };
    load("SmallCharacters");
    // The panels of the bonus cells are the bonus screen's.
    load("BonusScreenPool");
    TPlayerData& progress = Manager().Progress();
    // Limiting comes first, so each bonus cell's count is within the list and a list with no
    // entries leaves no bonus cells, and BonusOfCell below cannot raise.
    construction::LimitBonusCells(progress);
    const TConstrucionCells& cells = progress.ConstructionCells;
    for (int i = 0; i < cells.RowCount(); ++i) {
        for (int j = 0; j < cells.ColumnCount(); ++j) {
            if (cells.At(i, j).Kind == ckBonus) {
                load("Special" + GetIdOfKind(construction::BonusOfCell(
                                     progress, cells.At(i, j), "TConstructionScreen.DrawContructionCells")));
            }
        }
    }
}

void TConstructionScreen::ScreenOpened() {
    if (!GameManagerExists()) {
        return;
    }
    RebuildHoverAreas();
    // Effects and the final animotion from an earlier visit are dropped before the panel shows
    // again.
    FEffects.clear();
    FFinalAnimotion.reset();
    Named("WidgetFinalMarvane").SetVisible(false);
    TGWidget& panel = Named("Interface");
    if (!Manager().Data().LowVideoMemory()) {
        // On low video memory no dissolve effect is set for the panel.
        panel.ShowEffect = std::make_shared<TFakeDissolveEffect>(AppData(), panel, true, DissolveSeconds);
    }
    panel.Show();
    // Leaving to the menu from here comes back here.
    Manager().Progress().ReturnToConstruction = true;
}

// ---- IConstructionRulesHost ----

TPlayer& TConstructionScreen::Player() {
    return Manager().Player();
}

bool TConstructionScreen::CanCompleteConstruction() const {
    return Manager().CanCompleteConstruction();
}

void TConstructionScreen::PlaySound(const std::string& name) {
    Manager().PlaySound(name);
}

void TConstructionScreen::AddScore(int points) {
    Manager().AddScore(points);
}

void TConstructionScreen::FreezeTimeBar() {
    Manager().TimeBar().FreezeForever();
}

void TConstructionScreen::FillShuffleBar() {
    Manager().AddToBar(TBarKind::Shuffle, 1.0);
}

void TConstructionScreen::ShowSpecialAt(int kind, int row, int column) {
    const TGPointD centre = CellCentre(row, column);
    SpecialEffect(ExtraBonusMainSeq(kind), centre.X, centre.Y);
}

void TConstructionScreen::ShowSmallBonusWon(int bonus, int row, int column) {
    const TGPointD centre = CellCentre(row, column);
    StarBurst(centre.X, centre.Y);
    QueuePopup(SmallBonusToStr(bonus));
}

void TConstructionScreen::ShowBrickSet(int row, int column) {
    const TGPointD centre = CellCentre(row, column);
    DustEffect(centre.X, centre.Y, 0.0);
    RebuildHoverAreas();
}

// ---- input ----

void TConstructionScreen::MouseMove(const TGInputState& state) {
    TGWidScreen::MouseMove(state);
    // The pointer is kept for the drop and for the bonus tip's hit test.
    FPointerX = state.X;
    FPointerY = state.Y;
}

void TConstructionScreen::MouseDown(int button, const TGInputState& state) {
    TGWidScreen::MouseDown(button, state);
    // Once the monument is done, the grid takes no more presses.
    if (!GameManagerExists() || FMonumentDone) {
        return;
    }
    // Any press closes the tip on show; a brick taken from the pile with it is what the tip
    // asks for, so the press goes on.
    Manager().TipManager().PlayerActed();
    FPointerX = state.X;
    FPointerY = state.Y;
    TPlayerData& progress = Manager().Progress();
    // The right button never lifts a brick, and the press must land on a drawn pile brick. The
    // lift calls BrickPlaced. A missed drop, or Continue with a brick in hand, answers it with
    // BrickCollected.
    if (button != mbRight && progress.BricksInStock > 0 &&
        construction::PileBrickAt(state.X, state.Y, progress.BricksInStock)) {
        Manager().Player().BrickPlaced();
        FDragging = true;
    }
}

void TConstructionScreen::MouseUp(int button, const TGInputState& state) {
    TGWidScreen::MouseUp(button, state);
    FPointerX = state.X;
    FPointerY = state.Y;
    // Any button's release drops a brick in hand.
    if (FDragging) {
        DropBrick();
    }
}

// The brick in hand goes into the open cell under the pointer, or back onto the pile.
void TConstructionScreen::DropBrick() {
    FDragging = false;
    // The drop uses the pointer's position at release.
    const TGPointD origin = GridOrigin();
    const TConstrucionCells& cells = Manager().Progress().ConstructionCells;
    construction::DropBrick(
        *this, construction::CellAt(FPointerX, FPointerY, origin.X, origin.Y, CellSize(), cells));
}

void TConstructionScreen::KeyDown(int key, const TGInputState& state) {
    TGWidScreen::KeyDown(key, state);
    // While the put-all button is held down, keys are ignored.
    if (!GameManagerExists() || Named("PutAllBlocksBtn").Pressed) {
        return;
    }
    // An open dialog answers Enter and Escape itself; the screen behind it hears nothing.
    if (DialogOpen()) {
        return;
    }
    if (IsContinueKey(key, state)) {
        // A brick in hand goes back to the pile before the screen may be left with it.
        if (FDragging) {
            FDragging = false;
            Manager().Player().BrickCollected();
        }
        ContinueClick();
        return;
    }
    // Keys other than the continue keys go on to the developer keys.
    DeveloperKey(key, state);
}

void TConstructionScreen::DeveloperKey(int key, const TGInputState& state) {
    TGameManager& manager = Manager();
    const bool developer = manager.IsDeveloperUser();
    // The bonus is key - 'A' + 1, so Ctrl+C gives bonus 3. That is why the build-all key below
    // needs C without Ctrl.
    if (developer && state.IsKeyDown(VK_CONTROL) && key >= FirstBonusKey &&
        key < FirstBonusKey + LastSmallBonus) {
        ApplyWonBonusByKey(key - FirstBonusKey + 1);
        return;
    }
    // Builds every remaining cell for developers and easter-egg users, then rebuilds the hover
    // areas, since the bonus cells are now built.
    if (key == 'C' && !state.IsKeyDown(VK_CONTROL) && (developer || manager.IsEasterEggUser())) {
        construction::BuildEverything(manager.Progress());
        RebuildHoverAreas();
    }
}

void TConstructionScreen::ApplyWonBonusByKey(int32_t bonus) {
    TPlayer& player = Manager().Player();
    player.AddSmallBonus(bonus);
    // A key bonus goes through the same ApplySmallBonus as a won one, and a brick it gives is
    // added to stock at once.
    if (construction::ApplySmallBonus(*this, bonus)) {
        player.BrickCollected();
    }
    QueuePopup(SmallBonusToStr(bonus));
}

// ---- the panel ----

void TConstructionScreen::ContinueClick() {
    // Only this visit's completion holds the player here: a monument finished on an earlier visit
    // (before the level's last sublevel) lets the player go on to the next board.
    if (!GameManagerExists() || FIntroClock < ContinueAfterSeconds || Construction().IsCompleting() ||
        FMonumentDone) {
        // Continue stays dead until FIntroClock, advanced in DrawSelf, reaches
        // ContinueAfterSeconds, and while the completion runs.
        return;
    }
    TGWidget& panel = Named("Interface");
    TGWidget& continueButton = Named("ContinueBtn");
    // A click while the panel or the button is hidden, or while the panel is mid-effect, does
    // nothing, so a second click during the dissolve is ignored.
    if (!panel.IsVisible() || !continueButton.IsVisible() || panel.IsInEffect()) {
        return;
    }
    Manager().TipManager().PlayerActed();
    // When the stock would finish the monument, the information dialog is shown and the player
    // stays on the screen.
    if (Manager().CanCompleteConstruction()) {
        TGWidget& information = Named("InformationDialog");
        information.GetChildAs<TGWidLabel>("Text").Caption = "@UConstructionScreen1";
        information.BringToFront();
        information.Show();
        return;
    }
    if (!Manager().Data().LowVideoMemory()) {
        panel.HideEffect = std::make_shared<TFakeDissolveEffect>(AppData(), panel, false, DissolveSeconds);
    }
    // Hiding the panel triggers LeaveScreen through the panel's OnHide.
    panel.Hide();
}

void TConstructionScreen::PutAllBlocks() {
    if (!GameManagerExists() || FMonumentDone) {
        return;
    }
    construction::PutAllBlocks(*this);
}

void TConstructionScreen::LeaveScreen() {
    // Leaving is refused during and after the completion; FLeft makes it happen once.
    if (FLeft || !GameManagerExists() || Construction().IsCompleting() || FMonumentDone) {
        return;
    }
    FLeft = true;
    TGameManager& manager = Manager();
    TPlayer& player = manager.Player();
    // Clears the flag ScreenOpened set, so a later trip to the menu no longer returns here.
    manager.Progress().ReturnToConstruction = false;
    if (player.HasPendingBonuses() || FBonusRequested) {
        // The bonus screen takes the player back here or on to the board.
        manager.ShowBonusScreen(FBonusRequested ? 3 : 2);
        return;
    }
    LeaveConstructionScreen(manager);
    // The tip manager closes the construction tip here once tips come.
}

// ---- drawing ----

void TConstructionScreen::DrawSelf() {
    TGWidScreen::DrawSelf();
    if (!GameManagerExists()) {
        return;
    }
    const TGWidgetManager& widgets = GetWidgetManager(AppData());
    // A negative LastX leaves the stored pointer as it was.
    if (widgets.LastX() >= 0) {
        FPointerX = widgets.LastX();
        FPointerY = widgets.LastY();
    }
    // The put-all button is disabled while the stock is empty.
    WidgetAs<TGWidButton>(Named("PutAllBlocksBtn")).SetDisabled(Manager().Progress().BricksInStock <= 0);
    // FIntroClock runs on the interface clock and gates both ContinueClick and AutoPlay.
    FIntroClock += AppData().InterfaceClock->Step;
    UpdateBonusTip();
}

void TConstructionScreen::DrawMonument() {
    if (!GameManagerExists()) {
        return;
    }
    TGameManager& manager = Manager();
    TPlayer& player = manager.Player();
    // Once the player's easter-egg mode differs from the mode at load, nothing here runs: no
    // drawing, no completion check, no final step.
    if (player.EasterEggMode != FEasterEggAtOpen) {
        return;
    }
    TPlayerData& progress = player.ActiveData();
    TGWidget& bonusButton = Named("BonusBtn");
    // The bonus button shows only with more than one extra bonus and none pending, and Continue
    // moves beside it while it shows.
    bonusButton.SetVisible(progress.ExtraBonuses.size() > 1 && !player.HasPendingBonuses());
    Named("ContinueBtn").X = bonusButton.IsVisible() ? ContinueXBesideBonus : ContinueXAlone;
    manager.UpdateMusic();

    // The sky of the hour, the sun, the moon and the clouds behind the level's land.
    TBackground& background = manager.Background();
    background.UpdateTint();
    background.DrawSky();
    background.DrawSunAndMoon();
    background.DrawClouds();
    background.DrawBigBack();
    const uint32_t tint = manager.SceneTint();
    PGXMLNode level = manager.CurrentLevelConfig();
    const int x = level ? level->GetIntDef("BigConstructionX", 0) : 0;
    const int y = level ? level->GetIntDef("BigConstructionY", 0) : 0;
    TConstruction& construction = Construction();
    construction.Draw(tint, x, y, progress.Level, progress, 1.0, 1.0, true);

    const double ratio = player.ConstructionBuiltRatio();
    // The level places its small workers on the monument's picture, which stands at (x, y).
    if (ratio < WorkersUntilRatio) {
        const int size = CellSize();
        const TGPointD origin = GridOrigin();
        const TConstrucionCells& cells = progress.ConstructionCells;
        for (int i = 0; i < cells.RowCount(); ++i) {
            for (int j = 0; j < cells.ColumnCount(); ++j) {
                if (cells.At(i, j).Kind != ckEmpty) {
                    continue;
                }
                const TGPointD corner = construction::CellCorner({i, j}, origin.X, origin.Y, size);
                construction.DrawSmallWorkers(x, y, corner, {corner.X + size, corner.Y + size});
            }
        }
    }
    // Completion starts once every cell is built, the construction is not already complete and no
    // popup is queued or showing. This lets the last bonus notices be read before the celebration.
    if (ratio >= 1.0 && !construction.Complete() && !FMonumentDone && FPopups.empty() && !PopupVisible()) {
        CompleteMonument();
    }
    // The final sequence steps before the animotion draws, so a step taken now shows in this
    // frame.
    StepFinalSequence();
    if (FFinalAnimotion) {
        FFinalAnimotion->Draw();
        // FFinalTime runs on the game clock and feeds FinalSequenceShown.
        FFinalTime += AppData().GameClock->Step;
    }
}

void TConstructionScreen::DrawGrid() {
    if (!GameManagerExists()) {
        return;
    }
    DrawPile();
    DrawCells();
    TGResManager& resources = *AppData().ResManager;
    if (FDragging && resources.HasSeq(construction::PileBrickSequence)) {
        const TGSprite& brick = resources.GetSeq(construction::PileBrickSequence).GetSprite(0);
        const double scale = construction::PileScale;
        // The dragged brick is centred on the pointer at the pile's scale. A 70-pixel brick spans
        // 49 pixels, with its left edge 24.5 left of the pointer.
        const double left = FPointerX - brick.Width() * scale / 2.0;
        const double top = FPointerY - brick.Height() * scale / 2.0;
        brick.DrawTransformed({left, top}, {scale, scale}, left, top, 0.0, 0xFFFFFFFFu, bmDefault);
    }
    TGameManager& manager = Manager();
    WidgetAs<TGWidLabel>(Named("BricksCountLabel")).Caption =
        Format("%d/%d", manager.Progress().BricksInStock, manager.RemainingConstructionCells());
    DrawEffects();
    // At most one queued popup is shown per frame, and only when none is visible.
    ShowNextPopup();
}

void TConstructionScreen::DrawPile() {
    TGResManager& resources = *AppData().ResManager;
    if (!resources.HasSeq(construction::PileBrickSequence)) {
        return;
    }
    const TGSprite& brick = resources.GetSeq(construction::PileBrickSequence).GetSprite(0);
    const int drawn = std::min(Manager().Progress().BricksInStock, construction::PileDrawn);
    const double scale = construction::PileScale;
    for (int i = 0; i < drawn; ++i) {
        const TGPointD corner = construction::PileBrickCorner(i);
        brick.DrawTransformed(corner, {scale, scale}, corner.X, corner.Y, 0.0, 0xFFFFFFFFu, bmDefault);
    }
}

void TConstructionScreen::DrawCells() {
    TGameManager& manager = Manager();
    const TPlayerData& progress = manager.Progress();
    const TConstrucionCells& cells = progress.ConstructionCells;
    const int size = CellSize();
    const TGPointD origin = GridOrigin();
    TGResManager& resources = *AppData().ResManager;
    // The highlight's name carries the cell size: size 40 looks for
    // ui/constructionscreen/AllowedCell40X40. Sizes without that art get no highlight.
    const std::string allowed = Format("%s%dX%d", AllowedCellPrefix, size, size);
    const bool complete = manager.Player().ConstructionBuiltRatio() >= 1.0;
    auto drawCentred = [&resources](const std::string& name, const TGPointD& centre) {
        if (!resources.HasSeq(name)) {
            return;
        }
        const TGSprite& sprite = resources.GetSeq(name).GetSprite(0);
        // Positions are truncated to whole pixels.
        sprite.DrawAt(0xFFFFFFFFu, bmDefault, std::trunc(centre.X - sprite.Width() / 2.0),
                      std::trunc(centre.Y - sprite.Height() / 2.0));
    };
    for (int i = 0; i < cells.RowCount(); ++i) {
        for (int j = 0; j < cells.ColumnCount(); ++j) {
            const TConstructionCell& cell = cells.At(i, j);
            const TGPointD corner = construction::CellCorner({i, j}, origin.X, origin.Y, size);
            const TGPointD centre{corner.X + size / 2.0, corner.Y + size / 2.0};
            // This is the same test as ToBuild in the rules.
            const bool takes = cell.Kind == ckEmpty || cell.Kind == ckBonus || cell.Kind == ckSmallBonus;
            if (FDragging && takes && cell.Open && resources.HasSeq(allowed)) {
                resources.GetSeq(allowed).GetSprite(0).DrawAt(0xFFFFFFFFu, bmDefault, corner.X, corner.Y);
            }
            // Bonus art is drawn only while some extra bonus is possible, since BonusOfCell raises
            // on an empty list.
            if (cell.Kind == ckBonus && !progress.ExtraBonusesPossible.empty()) {
                const int32_t kind =
                    construction::BonusOfCell(progress, cell, "TConstructionScreen.DrawContructionCells");
                drawCentred(ExtraBonusMainSeq(kind), centre);
            }
            // A built cell that kept its small bonus shows a star until the monument is complete.
            if (cell.Kind == ckBuilt && cell.SmallBonus != 0 && !complete) {
                drawCentred(CellStarSequence, centre);
            }
        }
    }
}

void TConstructionScreen::DrawEffects() {
    const double step = AppData().InterfaceClock->Step;
    // Each effect counts its delay down on the interface clock. The frame that brings the delay to
    // zero or below only counts down; on the next frame the sound plays once, and the effect then
    // renders every frame.
    for (TDelayedEffect& effect : FEffects) {
        if (effect.Delay > 0.0) {
            effect.Delay -= step;
            continue;
        }
        if (!effect.Started) {
            effect.Started = true;
            if (!effect.Sound.empty()) {
                Manager().PlaySound(effect.Sound);
            }
        }
        effect.Animotion->Render(true);
    }
    // Only effects that have started and finished are removed.
    std::erase_if(FEffects, [](const TDelayedEffect& e) { return e.Started && e.Animotion->IsFinished(); });
}

bool TConstructionScreen::DialogOpen() const {
    const TGWidget& information = Named("InformationDialog");
    // Popups, the easter-egg notice and the information dialog all count as open, including while
    // they dissolve in or out.
    return PopupVisible() || information.IsVisible() || information.IsInEffect();
}

bool TConstructionScreen::PopupVisible() const {
    for (const std::string& name : FPopupNames) {
        const TGWidget& popup = Named(name);
        if (popup.IsVisible() || popup.IsInEffect()) {
            return true;
        }
    }
    const TGWidget& easterEgg = Named("InformationEasterEgg2");
    return easterEgg.IsVisible() || easterEgg.IsInEffect();
}

void TConstructionScreen::QueuePopup(const std::string& name) {
    FPopups.push_back(name);
}

void TConstructionScreen::ShowNextPopup() {
    if (FPopups.empty() || PopupVisible()) {
        return;
    }
    // Taken from the back, so queued popups show last in, first out.
    TGWidget& popup = Named(FPopups.back());
    FPopups.pop_back();
    popup.BringToFront();
    popup.Show();
}

// One hover area over each bonus cell whose bonus is still possible; resting the pointer on it
// shows the panel of that bonus.
void TConstructionScreen::RebuildHoverAreas() {
    TPlayerData& progress = Manager().Progress();
    // Limiting again keeps the counts within the list and removes bonus cells that have no
    // possible bonus, as when the screen was loaded.
    construction::LimitBonusCells(progress);
    const TConstrucionCells& cells = progress.ConstructionCells;
    const int size = CellSize();
    const TGPointD origin = GridOrigin();
    int area = 0;
    FHoverKinds.clear();
    for (int i = 0; i < cells.RowCount(); ++i) {
        for (int j = 0; j < cells.ColumnCount(); ++j) {
            // Only the first two bonus cells in row order get an area and a kind. A kind is
            // recorded even when its TipHotArea widget is missing.
            if (cells.At(i, j).Kind != ckBonus || area >= HoverAreaCount) {
                continue;
            }
            TGWidget* hot = FindChild("TipHotArea" + std::to_string(area));
            if (hot) {
                const TGPointD corner = construction::CellCorner({i, j}, origin.X, origin.Y, size);
                hot->X = corner.X;
                hot->Y = corner.Y;
                hot->SetSize(size, size);
                hot->SetVisible(true);
            }
            FHoverKinds.push_back(
                construction::BonusOfCell(progress, cells.At(i, j), "TConstructionScreen.RebuildHoverAreas"));
            ++area;
        }
    }
    // Areas left unused are hidden, so an area from a cell built since then stops reacting.
    for (int rest = area; rest < HoverAreaCount; ++rest) {
        if (TGWidget* hot = FindChild("TipHotArea" + std::to_string(rest))) {
            hot->SetVisible(false);
        }
    }
    FHoverAreas = area;
}

void TConstructionScreen::UpdateBonusTip() {
    int32_t kind = bkNone;
    TPlayerData& progress = Manager().Progress();
    // There is no tip while dragging, after completion or with no extra bonus possible. The kind
    // then stays bkNone, which hides any tip on show.
    if (!FDragging && !FMonumentDone && !progress.ExtraBonusesPossible.empty()) {
        const TGPointD origin = GridOrigin();
        const TConstrucionCells& cells = progress.ConstructionCells;
        const std::optional<TCellIndex> at =
            construction::CellAt(FPointerX, FPointerY, origin.X, origin.Y, CellSize(), cells);
        const TConstructionCell* cell = at ? &cells.At(at->Row, at->Column) : nullptr;
        if (cell && cell->Kind == ckBonus) {
            kind = construction::BonusOfCell(progress, *cell, "TConstructionScreen.UpdateBonusTip");
        }
    }
    // Widgets are touched only when the kind changes, so a tip is not shown again every frame.
    if (kind == FTipKind) {
        return;
    }
    auto tipOf = [this](int32_t bonus) {
        // A tip is found as "Tip" plus the kind's offset from FirstExtraKind, so kind
        // FirstExtraKind + 2 uses Tip2. Kinds below FirstExtraKind have none.
        return FindChild("Tip" + std::to_string(bonus - bonusscreen::FirstExtraKind));
    };
    if (TGWidget* old = FTipKind >= bonusscreen::FirstExtraKind ? tipOf(FTipKind) : nullptr) {
        old->Hide();
    }
    if (TGWidget* tip = kind >= bonusscreen::FirstExtraKind ? tipOf(kind) : nullptr) {
        tip->BringToFront();
        tip->Show();
    }
    FTipKind = kind;
}

// ---- the monument's completion ----

void TConstructionScreen::CompleteMonument() {
    // Leftover bricks are paid for and sent flying first. Then FMonumentDone stops input and the
    // construction starts completing.
    ScoresForRemainedBrick();
    FMonumentDone = true;
    Construction().StartCompletion();
    TGWidget& banner = Named("WidgetFinalMarvane");
    if (!Manager().Data().LowVideoMemory()) {
        banner.ShowEffect = std::make_shared<TFakeDissolveEffect>(AppData(), banner, true, DissolveSeconds);
    }
    banner.Show();
    // In easter-egg mode the final sequence is not started. Its notice is queued instead, and
    // closing it leaves the level.
    if (Manager().Player().EasterEggMode) {
        QueuePopup("InformationEasterEgg2");
        return;
    }
    StartFinalSequence();
}

void TConstructionScreen::ScoresForRemainedBrick() {
    // The points per brick default to 0 when the config lacks ScoresForRemainedBrick.
    const int points = Manager().GameConfig()->GetIntDef("ScoresForRemainedBrick", 0);
    const std::vector<TGPointD> flying = construction::ScoresForRemainedBrick(*this, points);
    for (size_t i = 0; i < flying.size(); ++i) {
        const TGPointD& corner = flying[i];
        // The centre lies 35 in from the corner, at the brick's unscaled size.
        const double cx = corner.X + PileBrickCentre;
        const double cy = corner.Y + PileBrickCentre;
        const double step = ScoreDelayPerBrick * static_cast<double>(i);
        DustEffect(cx, cy, step + DustDelayBase);
        BrickFliesOff(corner.X, corner.Y, step + FlightDelayBase);
        ScorePopup(cx, cy, step + FlightDelayBase);
    }
}

void TConstructionScreen::StartFinalSequence() {
    TGameManager& manager = Manager();
    PGXMLNode config = manager.GameConfig();
    // A missing config, GamesAni or PhanFar description falls back to a plain segment of the same
    // length.
    PGXMLNode games = config ? FirstChild(*config, "GamesAni") : nullptr;
    PGXMLNode description = games ? FirstChild(*games, FinalAnimotionName) : nullptr;
    auto animotion = std::make_shared<TGGameAnimotion>(AppData());
    if (description) {
        animotion->Import(*description);
    } else {
        // Without its description the celebration still takes its time.
        animotion->AddMotionSeg(0).Length = FinalShownSeconds + 1.0;
    }
    FFinalAnimotion = animotion;
    FFinalTime = 0.0;
    TPlayer& player = manager.Player();
    // The level time is stored and then reset, pending bonuses are promoted and the high score is
    // added, all before the panel hides.
    player.StoreLevelTime();
    player.ActiveData().LevelTime = 0;
    player.PromotePendingBonuses();
    player.AddHighScore();
    // The steps then go WaitForPopups, WaitForMedal, MedalShown, advanced by DrawMonument's call
    // each frame.
    FFinalStep = TFinalStep::WaitForPopups;
}

void TConstructionScreen::StepFinalSequence() {
    switch (FFinalStep) {
    case TFinalStep::None:
    case TFinalStep::MedalShown:
        return;
    case TFinalStep::WaitForPopups: {
        // The panel stays until every queued or visible popup is gone.
        if (!FPopups.empty() || PopupVisible()) {
            return;
        }
        TGWidget& panel = Named("Interface");
        if (!Manager().Data().LowVideoMemory()) {
            panel.HideEffect =
                std::make_shared<TFakeDissolveEffect>(AppData(), panel, false, DissolveSeconds);
        }
        panel.Hide();
        Manager().PlayJingleWin();
        // The medal clock starts from zero as the jingle plays.
        FMedalClock = 0.0;
        FFinalStep = TFinalStep::WaitForMedal;
        return;
    }
    case TFinalStep::WaitForMedal: {
        FMedalClock += AppData().GameClock->Step;
        // The medal comes after MedalAfterSeconds on the game clock.
        if (FMedalClock < MedalAfterSeconds) {
            return;
        }
        const int level = Manager().Progress().Level;
        TGResManager& resources = *AppData().ResManager;
        // Loads the level's medal resources and points channel 14 at that level's sequence: level
        // 3 uses ui/mapscreen/medals/3/Medal3. Without the animotion or the sequence, the widget
        // still shows as loaded.
        LoadAlongside(AppData(), "Medal" + std::to_string(level));
        auto& medal = WidgetAs<TGWidAnimotion>(Named("Marvaneful"));
        const std::string sequence = Format("ui/mapscreen/medals/%d/Medal%d", level, level);
        if (medal.Animotion && resources.HasSeq(sequence)) {
            TGActiveChannel& channel = medal.Animotion->GetChannel(MedalChannel);
            channel.SeqId = sequence;
            medal.Animotion->SetTime(0.0);
        }
        medal.Show();
        Manager().PlaySound(MedalSound);
        Manager().TraceEvent(Format("medal %d", level));
        FFinalStep = TFinalStep::MedalShown;
        return;
    }
    }
}

bool TConstructionScreen::FinalSequenceShown() const {
    // True only after the medal shows and FFinalTime, counted from StartFinalSequence, passes
    // FinalShownSeconds.
    return FFinalStep == TFinalStep::MedalShown && FFinalTime > FinalShownSeconds;
}

void TConstructionScreen::AfterDraw() {
    if (!GameManagerExists()) {
        return;
    }
    AutoPlay();
    // The construction tip (when tips come) is created here once the panel has settled.
    if (FLeft || !FinalSequenceShown() || !FFinalAnimotion->IsFinished()) {
        return;
    }
    FLeft = true;
    TGameManager& manager = Manager();
    // ReturnToConstruction is cleared before leaving, and StartFresh is cleared after.
    manager.Progress().ReturnToConstruction = false;
    // The banked win moves the player on and the map shows the way to the next monument.
    LeaveConstructionScreen(manager);
    manager.Progress().StartFresh = false;
}

void TConstructionScreen::LeaveEasterEggLevel() {
    // FLeft keeps the notice's hide from leaving twice.
    if (FLeft) {
        return;
    }
    FLeft = true;
    Manager().LeaveEasterEggLevel();
}

// The automatic player puts every brick in at once, closes what pops up and goes on.
void TConstructionScreen::AutoPlay() {
    // Runs only in the automatic mode, and only after the same intro delay as Continue.
    if (!TStandInScreen::AutoPress || FIntroClock < ContinueAfterSeconds) {
        return;
    }
    for (const std::string& name : FPopupNames) {
        TGWidget& popup = Named(name);
        // Only popups that have settled are closed, so one closing dissolve is not cut short.
        if (popup.IsVisible() && !popup.IsInEffect()) {
            popup.Hide();
        }
    }
    TGWidget& information = Named("InformationDialog");
    if (information.IsVisible() && !information.IsInEffect()) {
        information.Hide();
    }
    TGWidget& easterEgg = Named("InformationEasterEgg2");
    if (easterEgg.IsVisible() && !easterEgg.IsInEffect()) {
        easterEgg.Hide();
    }
    // PutAllBlocks runs once per screen. Continue is tried every frame until the monument is done,
    // and ContinueClick's own checks decide when it goes through.
    if (!FAutoPlayed) {
        FAutoPlayed = true;
        PutAllBlocks();
    }
    if (!FMonumentDone) {
        ContinueClick();
    }
}

// ---- effects ----

std::unique_ptr<TGAnimotion> TConstructionScreen::NewEffect() const {
    // Effects run on the interface clock, so their delays count in interface time.
    return std::make_unique<TGAnimotion>(AppData().ResManager.get(), AppData().InterfaceClock.get());
}

void TConstructionScreen::AddEffect(double delay, std::unique_ptr<TGAnimotion> animotion,
                                    const std::string& sound) {
    // Each effect starts unstarted, so its sound plays when the delay runs out, not when it is
    // queued.
    FEffects.push_back({delay, std::move(animotion), sound, false});
}

namespace {

// A sequence played once on a channel at `fps`, centred on its place; none when not loaded.
bool PlayOnce(TGResManager& resources, TGActiveChannel& channel, const std::string& sequence, double fps,
              bool loop = false) {
    // Returns false without touching the channel when the sequence is not loaded. The loop flag
    // sets both loop ends.
    if (!resources.HasSeq(sequence)) {
        return false;
    }
    channel.SeqId = sequence;
    channel.Pivot = pvCenter;
    TGClipSeg& clip = channel.AddClipSeg();
    clip.SeqId = sequence;
    clip.Pivot = pvCenter;
    clip.SetFPS(fps);
    clip.SetLoopStart(loop);
    clip.SetLoopEnd(loop);
    return true;
}

} // namespace

void TConstructionScreen::DustEffect(double x, double y, double delay) {
    auto animotion = NewEffect();
    // Channel 1 holds the place for half a second, and channel 0, its child, plays the dust at 20
    // frames a second.
    TGActiveChannel& place = animotion->GetChannel(1);
    AddMotion(place, 0.5, {{0, x}, {1, x}}, {{0, y}, {1, y}});
    TGActiveChannel& look = animotion->GetChannel(0);
    look.Parent = &place;
    // Without the dust sequence the effect is not queued.
    if (!PlayOnce(*AppData().ResManager, look, DustSequence, 20.0)) {
        return;
    }
    AddEffect(delay, std::move(animotion));
}

void TConstructionScreen::SpecialEffect(const std::string& sequence, double x, double y) {
    TGResManager& resources = *AppData().ResManager;
    auto animotion = NewEffect();
    TGActiveChannel& grow = animotion->GetChannel(1);
    // The special grows from 1 to 10 times its size and fades out over 0.5 s. A blur under a flash
    // grows to 30 times, peaks in alpha halfway and turns -30 degrees. Missing sequences do not
    // stop this effect.
    AddMotion(grow, 0.5, {{0, x}, {1, x}}, {{0, y}, {1, y}}, {{0, 1}, {1, 10}}, {{0, 1}, {1, 0}});
    TGActiveChannel& special = animotion->GetChannel(0);
    special.Parent = &grow;
    PlayOnce(resources, special, sequence, 25.0, true);
    TGActiveChannel& flash = animotion->GetChannel(3);
    AddMotion(flash, 0.5, {{0, x}, {1, x}}, {{0, y}, {1, y}}, {{0, 1}, {1, 30}}, {{0, 0}, {0.5, 1}, {1, 0}},
              {{0, 0}, {1, -30}});
    TGActiveChannel& blur = animotion->GetChannel(2);
    blur.Parent = &flash;
    PlayOnce(resources, blur, BlurSequence, 50.0, true);
    AddEffect(0.0, std::move(animotion));
}

void TConstructionScreen::StarBurst(double x, double y) {
    TGResManager& resources = *AppData().ResManager;
    if (!resources.HasSeq(StarSequence)) {
        return;
    }
    auto animotion = NewEffect();
    // There are 30 stars plus Random(21). Star i uses channel 2i under its path on channel 2i+1.
    const int stars = 30 + static_cast<int>(Random(21));
    for (int i = 0; i < stars; ++i) {
        TGActiveChannel& path = animotion->GetChannel(2 * i + 1);
        const double flight = RandomRange(0.5, 1.0);
        const double theta = static_cast<double>(Random(360)) * std::numbers::pi / 180.0;
        // The reach is halved with integer division: a draw of 150 gives (100 + 150) / 2 = 125
        // pixels.
        const double reach = static_cast<double>((100 + Random(301)) / 2);
        const double x1 = x + reach * std::cos(theta);
        const double y1 = y + reach * std::sin(theta);
        const double s = RandomRange(0.5, 1.0);
        const double a0 = Random(360);
        const double a1 = Random(360);
        AddMotion(path, flight, {{0, x}, {1, x1}}, {{0, y}, {1, y1}}, {{0, s}, {1, 1}}, {{0, s}, {1, 1}},
                  {{0, a0}, {1, a1}});
        // After flying out, each star falls by drop pixels and fades after the first fifth of the
        // fall, turning from a1 to a2.
        const double fall = 0.5 + RandomRange(0.5, 1.0);
        const double drop = RandomRange(100.0, 300.0);
        const double a2 = Random(360);
        AddMotion(path, fall, {{0, x1}, {1, x1}}, {{0, y1}, {1, y1 + drop}}, {{0, 1}, {1, 1}},
                  {{0, 1}, {0.2, 1}, {1, 0}}, {{0, a1}, {0.2, a1}, {1, a2}});
        TGActiveChannel& star = animotion->GetChannel(2 * i);
        star.Parent = &path;
        PlayOnce(resources, star, StarSequence, 25.0, true);
    }
    AddEffect(0.0, std::move(animotion));
}

// A brick of the pile rises in an arc and fades.
void TConstructionScreen::BrickFliesOff(double x, double y, double delay) {
    TGResManager& resources = *AppData().ResManager;
    if (!resources.HasSeq(construction::PileBrickSequence)) {
        return;
    }
    auto animotion = NewEffect();
    TGActiveChannel& path = animotion->GetChannel(1);
    const double cx = x + PileBrickCentre;
    const double cy = y + PileBrickCentre;
    const double scale = construction::PileScale;
    // Over one second the brick rises 90 pixels by halfway and ends 60 up and 60 right. It halves
    // its 0.7 scale, turns 90 degrees and fades after 70%.
    AddMotion(path, 1.0, {{0, cx}, {0.5, cx + 30}, {1, cx + 60}}, {{0, cy}, {0.5, cy - 90}, {1, cy - 60}},
              {{0, scale}, {1, scale * 0.5}}, {{0, 1}, {0.7, 1}, {1, 0}}, {{0, 0}, {1, 90}});
    TGActiveChannel& brick = animotion->GetChannel(0);
    brick.Parent = &path;
    brick.SeqId = construction::PileBrickSequence;
    brick.Pivot = pvCenter;
    AddEffect(delay, std::move(animotion));
}

void TConstructionScreen::ScorePopup(double x, double y, double delay) {
    TGResManager& resources = *AppData().ResManager;
    // The points sequence number comes from ScoreId, defaulting to 1. Without that sequence no
    // popup is queued.
    const std::string sequence =
        "stuff/points/" + std::to_string(Manager().GameConfig()->GetIntDef("ScoreId", 1));
    if (!resources.HasSeq(sequence)) {
        return;
    }
    auto animotion = NewEffect();
    TGActiveChannel& path = animotion->GetChannel(1);
    // The points rise 50 pixels, overshoot to 1.1 scale early and fade in, then out.
    AddMotion(path, 1.2, {{0, x}, {1, x}}, {{0, y}, {1, y - 50}}, {{0, 0.5}, {0.2, 1.1}, {0.3, 1}, {1, 1}},
              {{0, 0}, {0.15, 1}, {0.7, 1}, {1, 0}});
    TGActiveChannel& points = animotion->GetChannel(0);
    points.Parent = &path;
    points.SeqId = sequence;
    points.Pivot = pvCenter;
    // PopupSound plays when the delay runs out.
    AddEffect(delay, std::move(animotion), PopupSound);
}

void RegisterConstructionScreen() {
    // The dialog classes are registered before the screen class.
    RegisterGameDialogClasses();
    RegisterWidgetClass<TConstructionScreen>(TConstructionScreen::ClassName);
}

} // namespace qm
