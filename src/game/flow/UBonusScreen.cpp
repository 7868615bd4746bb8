/*
 * Runs the screen where the player's extra bonuses sit in the slots of a tablet, arrive with a
 * flash of light and are chosen. DrawTablet, run in the draw pass, calls Bookkeeping. Bookkeeping
 * moves pending bonuses into the player's list and saves, rebuilds one animotion per owned slot,
 * and starts an arrival animotion for each new bonus on the tablet. It also rebuilds the large
 * picture of the chosen bonus when the selection changes. Hot areas over the slots show the
 * matching tip dialog on hover and choose the slot on a left click. The continue button, the keys
 * and the hiding of the interface panel all end in Leave, which FLeft keeps to one run.
 */
#include "UBonusScreen.h"

#include "UBackground.h"
#include "UBonusKinds.h"
#include "UBonusStates.h"
#include "UDictionary.h"
#include "UGAppData.h"
#include "UGDialogEffects.h"
#include "UGError.h"
#include "UGFont.h"
#include "UGKeys.h"
#include "UGResManager.h"
#include "UGSprite.h"
#include "UGStrings.h"
#include "UGTimer.h"
#include "UGWidgetStyle.h"
#include "UGameData.h"
#include "UGameManager.h"
#include "USpecials.h"
#include "UStandInScreens.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace qm {

namespace {

constexpr const char* BackgroundSequence = "ui/bonusscreen/Background";
constexpr const char* ActiveCellSequence = "stuff/BonusActiveCell";
constexpr const char* ActiveBorderSequence = "stuff/BonusActiveBorder";
constexpr const char* MiracleSequence = "stuff/Miracle";
constexpr const char* EyeAnimotion = "BonusEyeAni";
constexpr const char* TipDialogName = "TipDialog";
constexpr const char* ArrivalSound = "BonusArrival";
constexpr const char* ChooseSound = "BonusChosen";
// Playback rate for every clip added through AddClipIfThere.
constexpr double FramesPerSecond = 25.0;
// The channels of a cell's animotion: the lit cell, the cell's place, the bonus as it rests, the
// bonus chosen, the brass ring of the chosen one.
constexpr int CellChannel = 0;
// PlaceChannel carries each cell's position and, for an arrival, its timing: ArrivalsPlaying and
// DrawTablet test this channel to tell whether an arrival is still running.
constexpr int PlaceChannel = 1;
constexpr int RestingChannel = 2;
constexpr int ChosenChannel = 3;
constexpr int BorderChannel = 4;
// The eye's channel that takes the colour of the sky's light.
constexpr int EyeTintChannel = 30;
// The slots' centres: three columns, rows from the bottom up.
constexpr double SlotXs[] = {334, 400, 466};
// Four rows of three give twelve centres; the y values fall as the rows rise.
constexpr double SlotYs[] = {359, 291, 225, 157};
constexpr int SlotColumns = 3;

// The light of the sky as a colour that tints without fading.
uint32_t Opaque(uint32_t tint) {
    // Sets the top byte to 0xFF whatever it held: 0x80336699 becomes 0xFF336699.
    return 0xFF000000u | tint;
}

// The three bonuses that are not one picture but a small play of their own.
const char* AnimatedLookOf(int32_t kind) {
    // Any other kind returns null, and callers then build the bonus from its resting and chosen
    // sequences instead.
    switch (kind) {
    case bkWildChameleon:
        return "BonusChamelion";
    case bkColorChange:
        return "BonusColorChange";
    case bkPhantomBonuses:
        return "BonusPhantom";
    default:
        return nullptr;
    }
}

PGXMLNode FirstChild(const IGXMLNode& node, const char* tag) {
    // Null when the tag is absent or the collection is empty, so lookups can be chained as
    // GamesAni does.
    PGXMLCollection children = node.GetCollection(tag);
    return children && children->Count() > 0 ? children->GetItem(0) : nullptr;
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    std::string line;
    while (std::getline(stream, line)) {
        // A trailing carriage return is stripped so text with CRLF endings measures and draws
        // without it; empty lines in the middle are kept.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}

void AddClipIfThere(TGResManager& resources, IGAnimotion& animotion, int channel, const std::string& sequence,
                    uint8_t pivot, bool looping) {
    // A missing sequence is skipped, leaving that channel empty rather than failing. The single
    // looping flag is passed for both of AddClip's boolean arguments.
    if (resources.HasSeq(sequence)) {
        AddClip(animotion, channel, PlaceChannel, sequence, pivot, FramesPerSecond, looping, looping);
    }
}

} // namespace

// ---- the rules ----

namespace bonusscreen {

TSlotCentre SlotCentre(int slot) {
    if (slot < 0 || slot >= SlotCount) {
        throw EGError("bonusscreen.SlotCentre", Format("slot %d is not on the tablet", slot));
    }
    // Throws for any slot off the tablet. Example: slot 7 gives column 7 % 3 = 1 and row 7 / 3 =
    // 2, so its centre is (400, 225).
    return {SlotXs[slot % SlotColumns], SlotYs[slot / SlotColumns]};
}

std::vector<TArrival> ReceivePendingBonuses(TPlayer& player) {
    TPlayerData& progress = player.ActiveData();
    // Iterates a copy of the pending list, so the loop is unaffected by whatever AddExtraBonus
    // does to the player's lists.
    const std::vector<int32_t> pending = progress.ExtraBonusesPending;
    std::vector<TArrival> arrivals;
    for (int32_t kind : pending) {
        // The slot is read before the add: with three bonuses owned, the next one is given slot 3.
        const int slot = static_cast<int>(progress.ExtraBonuses.size());
        // Owned before its picture plays: the save holds it from now on.
        player.AddExtraBonus(kind, false);
        // A bonus past the tablet's last slot is still added to the player but gets no arrival to
        // show.
        if (slot < SlotCount) {
            arrivals.push_back({kind, slot});
        }
    }
    return arrivals;
}

int32_t BonusInSlot(const TPlayerData& progress, int slot) {
    // Any slot outside the owned list, negative ones included, reads as bkNone.
    if (slot < 0 || static_cast<size_t>(slot) >= progress.ExtraBonuses.size()) {
        return bkNone;
    }
    return progress.ExtraBonuses[static_cast<size_t>(slot)];
}

} // namespace bonusscreen

// ---- TBonusTip ----

TBonusTip::TBonusTip(TGAppData& data, int index) : TGWidDialog(data), FIndex(index) {
    // Named Tip<index>, the name that ShowTipOfSlot and Leave look it up by. Text and icon come
    // from the BonusTip element whose Id equals the index as text. With no game manager, no config
    // or no match, construction throws with the tip's name.
    Name = "Tip" + std::to_string(index);
    PGXMLNode config = GameManagerExists() ? TheGameManager().GameConfig() : nullptr;
    PGXMLNode element;
    if (config) {
        PGXMLCollection tips = config->GetCollection("BonusTip");
        for (size_t i = 0; tips && i < tips->Count(); ++i) {
            if (tips->GetItem(i)->GetStringDef("Id", "") == std::to_string(index)) {
                element = tips->GetItem(i);
                break;
            }
        }
    }
    if (!element) {
        throw EGError("TBonusTip.Config", Name);
    }
    ReadConfig(*element);
    // A style is applied only when one named by StyleName exists.
    if (TGWidgetStyle* style = data.WidgetStyles->FindWidgetStyle(StyleName)) {
        SetStyle(style);
    }
}

void TBonusTip::ReadConfig(const IGXMLNode& element) {
    TGResManager& resources = *AppData().ResManager;
    FIcon = element.GetStringDef("Icon", "");
    FIconAnimotion = std::make_unique<TGInterfaceAnimotion>(AppData());
    // Without the icon's sequence, the icon sizes are not read and no clip is added, so the icon
    // animotion stays empty.
    if (!FIcon.empty() && resources.HasSeq(FIcon)) {
        const TGSprite& sprite = resources.GetSeq(FIcon).GetSprite(0);
        FIconWidth = sprite.Width();
        FIconHeight = sprite.Height();
        AddClip(*FIconAnimotion, 0, 1, FIcon, pvLeftTop, element.GetIntDef("FPS", 1), true, true);
    }
    // The text is translated before it is split, so the lines and the dropped first line follow
    // the translated text.
    std::vector<std::string> lines = SplitLines(Translate(element.GetText()));
    // The first line names the bonus; the picture says that already.
    if (!lines.empty()) {
        lines.erase(lines.begin());
    }
    FLines = std::move(lines);
    double textHeight = 0.0;
    // Without the font the loop is skipped, textHeight stays 0 and the tip is sized for the icon
    // and margin alone.
    if (resources.HasFont(Font)) {
        const TGFont& font = resources.GetFont(Font);
        for (const std::string& line : FLines) {
            const TGTextSize size = font.MeasureString(line);
            FTextWidth = std::max(FTextWidth, size.Width);
            textHeight += size.Height;
        }
    }
    // The width grows from BaseWidth in WidthStep increments until the text plus margin fits. For
    // example, with BaseWidth 200, WidthStep 50, Margin 40 and text 230 wide, 200 and 250 fall
    // short of 270, so the tip is 300 wide.
    double width = BaseWidth;
    while (width < FTextWidth + Margin) {
        width += WidthStep;
    }
    // The height stacks the text lines, the icon's height rounded up, and the margin.
    SetSize(width, textHeight + std::ceil(FIconHeight) + Margin);
    X = element.GetFloatDef("X", 0.0);
    Y = element.GetFloatDef("Y", 0.0);
}

void TBonusTip::DrawSelf() {
    TGWidDialog::DrawSelf();
    double x, y;
    AbsolutePosition(x, y);
    FIconAnimotion->SetX(x + (Width() - FIconWidth) / 2.0);
    FIconAnimotion->SetY(y + 10.0);
    FIconAnimotion->Render(true);
    TGResManager& resources = *AppData().ResManager;
    if (!resources.HasFont(Font)) {
        return;
    }
    TGFont& font = resources.GetFont(Font);
    // The icon is centred horizontally and drawn 10 below the top. The text block starts 20 below
    // the icon's height, and positions are truncated to whole pixels.
    const double left = std::trunc(x + (Width() - FTextWidth) / 2.0);
    double top = std::trunc(y + FIconHeight + 20.0);
    for (const std::string& line : FLines) {
        const double lineWidth = font.MeasureString(line).Width;
        // Each line centred under the picture.
        font.DrawString(line, 0xFFFFFFFFu, std::trunc(left + (FTextWidth - lineWidth) / 2.0), top);
        top += font.LineHeight();
    }
}

void TBonusTip::Show() {
    // A dissolve is set up only when video memory is not low; otherwise the dialog shows without a
    // new one.
    if (GameManagerExists() && !TheGameManager().Data().LowVideoMemory()) {
        ShowEffect = std::make_shared<TFakeDissolveEffect>(AppData(), *this, true, DissolveSeconds);
    }
    TGWidDialog::Show();
}

void TBonusTip::Hide() {
    // The same low-memory rule applies when hiding.
    if (GameManagerExists() && !TheGameManager().Data().LowVideoMemory()) {
        HideEffect = std::make_shared<TFakeDissolveEffect>(AppData(), *this, false, DissolveSeconds);
    }
    TGWidDialog::Hide();
}

// ---- TTipHotArea ----

TTipHotArea::TTipHotArea(TGAppData& data, TBonusScreen& screen, int slot)
    : TGWidget(data), FScreen(screen), FSlot(slot) {
    // A square of HotAreaSize centred on the slot. SlotCentre throws for a slot off the tablet, so
    // construction fails too.
    Name = "TipHotArea" + std::to_string(slot);
    const bonusscreen::TSlotCentre centre = bonusscreen::SlotCentre(slot);
    X = centre.X - bonusscreen::HotAreaSize / 2.0;
    Y = centre.Y - bonusscreen::HotAreaSize / 2.0;
    SetSize(bonusscreen::HotAreaSize, bonusscreen::HotAreaSize);
}

void TTipHotArea::MouseEnter() {
    TGWidget::MouseEnter();
    // Hovering in and out shows and hides the tip for the bonus held in this slot.
    FScreen.ShowTipOfSlot(FSlot, true);
}

void TTipHotArea::MouseLeave() {
    TGWidget::MouseLeave();
    FScreen.ShowTipOfSlot(FSlot, false);
}

void TTipHotArea::MouseDown(int button, const TGInputState& state) {
    TGWidget::MouseDown(button, state);
    // Only the left button chooses; other buttons just reach the base widget.
    if (button == mbLeft) {
        FScreen.ChooseSlot(FSlot);
    }
}

// ---- TBonusScreen ----

TBonusScreen::TBonusScreen(TGAppData& data) : TGWidScreen(data) {}

TBonusScreen::~TBonusScreen() = default;

TGameManager& TBonusScreen::Manager() const {
    return TheGameManager();
}

TGWidget& TBonusScreen::Named(const std::string& name) const {
    // Walks every widget under the screen, skipping the screen itself, and returns the first one
    // with the name. A missing name throws instead of returning null as FindChild does.
    for (TGWidgetIterator it(const_cast<TBonusScreen*>(this)); it.Current(); it.Next()) {
        if (it.Current() != this && it.Current()->Name == name) {
            return *it.Current();
        }
    }
    throw EGError("TBonusScreen.Named",
                  Format("Widget \"%s\" not found in \"%s\"", name.c_str(), Name.c_str()));
}

// Looks up GamesAni, then its first child with the given tag; null at any missing step.
PGXMLNode TBonusScreen::GamesAni(const char* name) const {
    PGXMLNode config = Manager().GameConfig();
    PGXMLNode games = config ? FirstChild(*config, "GamesAni") : nullptr;
    return games ? FirstChild(*games, name) : nullptr;
}

// Without a game manager only the base load runs. Otherwise it hooks the scenery to the screen's
// draw, Leave to the Interface panel's hide, the tablet to the panel's after-draw, and Continue to
// ContinueBtn. Named throws if the panel or the button is absent.
void TBonusScreen::AfterLoad() {
    TGWidScreen::AfterLoad();
    if (!GameManagerExists()) {
        return;
    }
    LoadScreenResources();
    OnDraw = [this](TGWidget&) { DrawScenery(); };
    TGWidget& panel = Named("Interface");
    panel.OnHide = [this](TGWidget&) { Leave(); };
    panel.OnAfterDraw = [this](TGWidget&) { DrawTablet(); };
    Named("ContinueBtn").OnClick = [this](TGWidget&) { Continue(); };
    // One hidden tip and one hot area per slot. Hot area i covers slot i, but tip i is shown for
    // the bonus of kind FirstExtraKind + i, whichever slot holds it.
    for (int i = 0; i < bonusscreen::SlotCount; ++i) {
        AddWidget(std::make_unique<TBonusTip>(AppData(), i)).SetVisible(false);
        AddWidget(std::make_unique<TTipHotArea>(AppData(), *this, i));
    }
    // The screen's tip stands over the cells it is about.
    if (TGWidget* tip = FindChild(TipDialogName)) {
        tip->BringToFront();
    }
    // Runs the same opening as every later re-show.
    ScreenOpened();
}

// The land of the player's level lies under the sky behind the tablet; the bonuses' seals come
// with the screen's resource set.
void TBonusScreen::LoadScreenResources() {
    TGResManager& resources = *AppData().ResManager;
    const std::string name = "BigBack" + LevelSetSuffix(Manager().Progress().Level);
    if (resources.HasResourceDef(name)) {
        resources.LoadResource(name);
    }
}

void TBonusScreen::ScreenShown() {
    // Each showing resets the tips, the hot areas and the owned pictures.
    ScreenOpened();
}

void TBonusScreen::ScreenOpened() {
    if (!GameManagerExists()) {
        return;
    }
    // Hot area i is visible only when slot i holds a bonus: with 2 owned, areas 0 and 1 show.
    const size_t owned = Manager().Progress().ExtraBonuses.size();
    for (int i = 0; i < bonusscreen::SlotCount; ++i) {
        if (TGWidget* tip = FindChild("Tip" + std::to_string(i))) {
            tip->SetVisible(false);
        }
        if (TGWidget* hot = FindChild("TipHotArea" + std::to_string(i))) {
            hot->SetVisible(static_cast<size_t>(i) < owned);
        }
    }
    RebuildOwned();
    Named("Interface").Show();
    // Leaving to the menu from here comes back here.
    Manager().Progress().ReturnToBonus = true;
}

void TBonusScreen::RebuildOwned() {
    // Rebuilt from scratch each time, so the index in FOwnedAnis equals the slot; bonuses past the
    // tablet get no picture.
    FOwnedAnis.clear();
    const std::vector<int32_t>& owned = Manager().Progress().ExtraBonuses;
    for (size_t i = 0; i < owned.size() && i < static_cast<size_t>(bonusscreen::SlotCount); ++i) {
        FOwnedAnis.push_back(OwnedAnimotion(owned[i], static_cast<int>(i)));
    }
}

PGAnimotion TBonusScreen::OwnedAnimotion(int32_t kind, int slot) const {
    auto animotion = std::make_shared<TGInterfaceAnimotion>(AppData());
    TGResManager& resources = *AppData().ResManager;
    const bonusscreen::TSlotCentre centre = bonusscreen::SlotCentre(slot);
    // Animated looks are imported from GamesAni and placed with SetX/SetY. Other kinds get resting
    // and chosen clips, positioned by a move that starts and ends at the slot's centre.
    if (const char* look = AnimatedLookOf(kind)) {
        if (PGXMLNode description = GamesAni(look)) {
            animotion->Import(*description);
        }
        animotion->SetX(centre.X);
        animotion->SetY(centre.Y);
    } else {
        AddClipIfThere(resources, *animotion, RestingChannel, ExtraBonusMainSeq(kind), pvCenter, true);
        AddClipIfThere(resources, *animotion, ChosenChannel, ExtraBonusSelectSeq(kind), pvCenter, true);
        AddMove(*animotion, PlaceChannel, centre.X, centre.Y, centre.X, centre.Y, 0.0, 1.0, 1.0, 0.0, 0.0);
    }
    // The lit cell and the brass ring are added to every slot; Bookkeeping decides each frame
    // which channels are visible.
    AddClipIfThere(resources, *animotion, CellChannel, ActiveCellSequence, pvCenter, false);
    AddClipIfThere(resources, *animotion, BorderChannel, ActiveBorderSequence, pvCenter, true);
    return animotion;
}

// A flash of light falls from large to the cell's size, turning, and blinks twice as it settles.
PGAnimotion TBonusScreen::ArrivalAnimotion(int slot) const {
    auto animotion = std::make_shared<TGInterfaceAnimotion>(AppData());
    const bonusscreen::TSlotCentre centre = bonusscreen::SlotCentre(slot);
    AddClipIfThere(*AppData().ResManager, *animotion, CellChannel, MiracleSequence, pvCenter, false);
    // Keys run from time 0 to 1 over ArrivalSeconds. Scale falls from 10 to 1 and the angle from
    // 360 to 0 in the first half. Alpha keys of 0, 1, 0, 1, 0 at 0, 0.5, 0.6, 0.8 and 1 give the
    // two blinks.
    TGMotionSeg& motion = animotion->AddMotionSeg(PlaceChannel);
    motion.Length = bonusscreen::ArrivalSeconds;
    motion.X.AddKey(0, centre.X);
    motion.X.AddKey(1, centre.X);
    motion.Y.AddKey(0, centre.Y);
    motion.Y.AddKey(1, centre.Y);
    for (TGCatmullRom* scale : {&motion.ScaleX, &motion.ScaleY}) {
        scale->AddKey(0, 10);
        scale->AddKey(0.5, 1);
        scale->AddKey(1, 1);
    }
    motion.Angle.AddKey(0, 360);
    motion.Angle.AddKey(0.5, 0);
    motion.Angle.AddKey(1, 0);
    for (const auto& [t, alpha] : {std::pair{0.0, 0.0}, {0.5, 1.0}, {0.6, 0.0}, {0.8, 1.0}, {1.0, 0.0}}) {
        motion.Alpha.AddKey(t, alpha);
    }
    return animotion;
}

int TBonusScreen::ArrivalsPlaying() const {
    // Counts the arrivals whose place channel is still running; finished arrivals stay in
    // FArrivalAnis and keep being drawn.
    return static_cast<int>(std::count_if(FArrivalAnis.begin(), FArrivalAnis.end(), [](const TArrivalAni& a) {
        return !a.Animotion->GetChannel(PlaceChannel).IsFinished();
    }));
}

void TBonusScreen::DrawScenery() {
    if (!GameManagerExists()) {
        return;
    }
    TGameManager& manager = Manager();
    // Music and tint are updated before drawing, so the frame uses the current tint. Sky, sun and
    // moon, clouds and land are drawn before the tablet background, which covers them.
    manager.UpdateMusic();
    TBackground& background = manager.Background();
    background.UpdateTint();
    background.DrawSky();
    background.DrawSunAndMoon();
    background.DrawClouds();
    background.DrawBigBack();
    TGResManager& resources = *AppData().ResManager;
    // The tablet background is drawn with the scene's light at full alpha.
    if (resources.HasSeq(BackgroundSequence)) {
        resources.GetSeq(BackgroundSequence)
            .GetSprite(0)
            .DrawAt(Opaque(manager.SceneTint()), bmDefault, 0, 0);
    }
}

// The tablet's cells, the arrivals, the chosen bonus and the eye; then what changed since the
// last frame.
void TBonusScreen::DrawTablet() {
    if (!GameManagerExists()) {
        return;
    }
    // Owned pictures are drawn first, then arrivals over them, then the chosen bonus on top.
    for (size_t slot = 0; slot < FOwnedAnis.size(); ++slot) {
        const bool arriving =
            std::any_of(FArrivalAnis.begin(), FArrivalAnis.end(), [slot](const TArrivalAni& a) {
                return a.Slot == static_cast<int>(slot) &&
                       !a.Animotion->GetChannel(PlaceChannel).IsFinished();
            });
        // A bonus still arriving shows only its light until the light has settled.
        if (!arriving) {
            FOwnedAnis[slot]->Render(true);
        }
    }
    for (TArrivalAni& arrival : FArrivalAnis) {
        arrival.Animotion->Render(true);
    }
    if (FSelectedAni) {
        FSelectedAni->Render(true);
    }
    StepEye();
    Bookkeeping();
}

void TBonusScreen::StepEye() {
    if (FEyeAni) {
        // The tint is set every frame before rendering, so the eye follows the sky's colour.
        FEyeAni->GetChannel(EyeTintChannel).Color = Opaque(Manager().SceneTint());
        FEyeAni->Render(true);
    }
    // The eye is there, open, from the start; it blinks again once it has rested.
    if (!FEyeAni || (FEyeAni->IsFinished() && FEyeTimer > EyePauseSeconds)) {
        // A new eye is imported from config each cycle; without a GamesAni entry FEyeAni stays
        // null and the import is tried again next frame.
        FEyeTimer = 0.0;
        FEyeAni.reset();
        if (PGXMLNode description = GamesAni(EyeAnimotion)) {
            auto eye = std::make_shared<TGInterfaceAnimotion>(AppData());
            eye->Import(*description);
            FEyeAni = eye;
        }
    } else {
        // The timer runs from the eye's creation, through its play as well as its rest. If a blink
        // lasts longer than EyePauseSeconds, the next one starts as soon as it finishes.
        FEyeTimer += AppData().InterfaceClock->Step;
    }
}

void TBonusScreen::Bookkeeping() {
    TGameManager& manager = Manager();
    TPlayer& player = manager.Player();
    const TPlayerData& progress = player.ActiveData();
    // Won bonuses arrive: each is the player's at once, and saved, before its light falls.
    if (!progress.ExtraBonusesPending.empty()) {
        const std::vector<bonusscreen::TArrival> arrivals = bonusscreen::ReceivePendingBonuses(player);
        // Saved right after the bonuses are received, before any arrival is drawn.
        manager.SaveGame();
        RebuildOwned();
        for (const bonusscreen::TArrival& arrival : arrivals) {
            // Each arrival's light is drawn over its slot while DrawTablet holds back that slot's
            // own picture.
            FArrivalAnis.push_back({ArrivalAnimotion(arrival.Slot), arrival.Slot});
            manager.TraceEvent(Format("bonus-arrives %d", arrival.Kind));
        }
        // One sound per batch, played even when every new bonus fell past the tablet and none
        // shows.
        manager.PlaySound(ArrivalSound);
    }
    const size_t owned = progress.ExtraBonuses.size();
    // Hot areas are refreshed every frame, so a new bonus can be hovered at once.
    for (int i = 0; i < bonusscreen::SlotCount; ++i) {
        if (TGWidget* hot = FindChild("TipHotArea" + std::to_string(i))) {
            hot->SetVisible(static_cast<size_t>(i) < owned);
        }
    }
    const int32_t selected = progress.SelectedExtraBonus;
    for (size_t slot = 0; slot < FOwnedAnis.size(); ++slot) {
        // A slot shows as chosen when its kind equals the selection; two slots with the same kind
        // would both light up.
        const bool chosen = bonusscreen::BonusInSlot(progress, static_cast<int>(slot)) == selected;
        IGAnimotion& animotion = *FOwnedAnis[slot];
        animotion.GetChannel(RestingChannel).Visible = !chosen;
        for (int channel : {CellChannel, ChosenChannel, BorderChannel}) {
            animotion.GetChannel(channel).Visible = chosen;
        }
    }
    // The chosen picture is rebuilt only on a change, so its animation does not restart each
    // frame.
    if (selected != FDisplayedKind) {
        RebuildChosen(selected);
    }
}

void TBonusScreen::RebuildChosen(int32_t kind) {
    FDisplayedKind = kind;
    FSelectedAni.reset();
    // A kind outside FirstExtraKind to bkPhantomBonuses leaves no chosen picture. FDisplayedKind
    // still records it, so Bookkeeping does not rebuild again.
    if (kind < bonusscreen::FirstExtraKind || kind > bkPhantomBonuses) {
        return;
    }
    auto animotion = std::make_shared<TGInterfaceAnimotion>(AppData());
    if (const char* look = AnimatedLookOf(kind)) {
        if (PGXMLNode description = GamesAni(look)) {
            animotion->Import(*description);
        }
        animotion->SetX(bonusscreen::ChosenX);
        animotion->SetY(bonusscreen::ChosenY);
    } else {
        // Non-animated kinds use only their resting sequence here, on channel 0, placed at
        // ChosenX, ChosenY.
        AddClipIfThere(*AppData().ResManager, *animotion, 0, ExtraBonusMainSeq(kind), pvCenter, true);
        AddMove(*animotion, PlaceChannel, bonusscreen::ChosenX, bonusscreen::ChosenY, bonusscreen::ChosenX,
                bonusscreen::ChosenY, 0.0, 1.0, 1.0, 0.0, 0.0);
    }
    FSelectedAni = animotion;
}

void TBonusScreen::ShowTipOfSlot(int slot, bool visible) {
    if (!GameManagerExists()) {
        return;
    }
    const int32_t kind = bonusscreen::BonusInSlot(Manager().Progress(), slot);
    // Kinds below FirstExtraKind have no tip.
    if (kind < bonusscreen::FirstExtraKind) {
        return;
    }
    // The tip index is kind minus FirstExtraKind: if FirstExtraKind were 20, kind 23 would use
    // Tip3. Named throws if that tip is absent.
    TGWidget& tip = Named("Tip" + std::to_string(kind - bonusscreen::FirstExtraKind));
    if (visible) {
        tip.BringToFront();
        tip.Show();
    } else {
        tip.Hide();
    }
}

void TBonusScreen::ChooseSlot(int slot) {
    if (!GameManagerExists()) {
        return;
    }
    // Choosing is the player's action: the screen's tip on show goes with it.
    Manager().TipManager().PlayerActed();
    TPlayer& player = Manager().Player();
    const int32_t kind = bonusscreen::BonusInSlot(player.ActiveData(), slot);
    // An empty slot, or the bonus already chosen, does nothing: no sound and no trace.
    if (kind == bkNone || kind == player.ActiveData().SelectedExtraBonus) {
        return;
    }
    player.SelectExtraBonus(kind);
    Manager().PlaySound(ChooseSound);
    Manager().TraceEvent(Format("bonus-chosen %d", kind));
}

void TBonusScreen::KeyDown(int key, const TGInputState& state) {
    TGWidScreen::KeyDown(key, state);
    if (!GameManagerExists()) {
        return;
    }
    // While the screen's tip is on show, its keys close the tip and nothing more.
    if (const TGWidget* tip = FindChild(TipDialogName); tip && tip->IsVisible()) {
        return;
    }
    // Escape goes on too: the screen has no other way back.
    if (((key == VK_RETURN || key == VK_SPACE) && !state.IsKeyDown(VK_MENU)) || key == VK_ESCAPE) {
        // Return or Space with Alt held are left alone; Escape continues whatever modifiers are
        // down.
        Continue();
        return;
    }
    // Ctrl+1 grants a bonus, and only for a developer user.
    if (key == '1' && state.IsKeyDown(VK_CONTROL) && Manager().IsDeveloperUser()) {
        Manager().Player().GrantFirstPossibleBonus();
    }
}

void TBonusScreen::Continue() {
    // FLeft keeps Continue and Leave to one run; a press after leaving is ignored.
    if (!GameManagerExists() || FLeft) {
        return;
    }
    Manager().TipManager().PlayerActed();
    // Cleared so that a later trip to the menu no longer comes back here.
    Manager().Progress().ReturnToBonus = false;
    // The bonuses are the player's already; their lights stop where they are.
    for (TArrivalAni& arrival : FArrivalAnis) {
        TGActiveChannel& place = arrival.Animotion->GetChannel(PlaceChannel);
        place.SetTime(place.EndTime());
    }
    // Leave is called directly as well; its FLeft guard keeps it to one run even if hiding the
    // panel also reaches it.
    Named("Interface").SetVisible(false);
    Leave();
}

void TBonusScreen::Leave() {
    if (FLeft || !GameManagerExists()) {
        return;
    }
    // Set before anything else, so a re-entrant call stops at the guard.
    FLeft = true;
    for (int i = 0; i < bonusscreen::SlotCount; ++i) {
        if (TGWidget* tip = FindChild("Tip" + std::to_string(i))) {
            tip->SetVisible(false);
        }
    }
    // Hands control back to the game manager, naming this screen's class.
    ContinueFromScreen(Manager(), ClassName);
}

void TBonusScreen::Tick(uint32_t counter, const TGInputState& state) {
    TGWidScreen::Tick(counter, state);
    // No time is counted while the screen is hidden or after it has left.
    if (!IsVisible() || FLeft || !GameManagerExists()) {
        return;
    }
    FShownFor += AppData().InterfaceClock->Step;
    AutoPlay();
}

// The automatic player chooses the last bonus it owns once the arrivals have settled, then
// goes on.
void TBonusScreen::AutoPlay() {
    // With auto press on, it waits for AutoPressSeconds of shown time and until no arrival is
    // playing.
    if (!TStandInScreen::AutoPress || FShownFor < AutoPressSeconds || ArrivalsPlaying() > 0) {
        return;
    }
    const size_t owned = Manager().Progress().ExtraBonuses.size();
    if (!FAutoChosen && owned > 0) {
        FAutoChosen = true;
        // Picks the last owned slot, capped to the tablet: 5 owned gives slot 4. More than the
        // tablet holds gives its last slot.
        ChooseSlot(static_cast<int>(std::min(owned, static_cast<size_t>(bonusscreen::SlotCount))) - 1);
        return;
    }
    // On the tick after choosing, or at once when nothing is owned, the screen goes on.
    Continue();
}

void RegisterBonusScreen() {
    // Registers the screen under its ClassName, the same name Leave passes on.
    RegisterWidgetClass<TBonusScreen>(TBonusScreen::ClassName);
}

} // namespace qm
