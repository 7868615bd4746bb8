/*
 * Runs the credits screen. Each frame, the lines read from the configuration's Credits elements
 * scroll up over the sky, with the studio seal at their head and the quill seal riding under the
 * last line. Pressing on the quill seal starts a drag that MouseMove follows and MouseUp ends. A
 * drop onto the place in the lower right corner marks the egg found and shows the offer dialog.
 * Hiding that dialog, by its button or by a key, starts the hidden level through ContinueTo.
 * ScreenShown resets the drag, the scroll and the found flag.
 */
#include "UCreditsScreen.h"

#include "UDictionary.h"
#include "UGAppData.h"
#include "UGFont.h"
#include "UGGraphicsDevice.h"
#include "UGKeys.h"
#include "UGResManager.h"
#include "UGSprite.h"
#include "UGStrings.h"
#include "UGTimer.h"
#include "UGameData.h"
#include "UGameManager.h"

namespace qm {

namespace {

constexpr uint32_t Opaque = 0xFFFFFFFF;
constexpr uint32_t TextBandColor = 0x59101828;
constexpr double TextBandLeft = 470.0;
// The seal's place takes a drop whose top left corner lies in this corner of the screen.
constexpr double PlaceLeft = 650.0;
constexpr double PlaceRight = 800.0;
constexpr double PlaceTop = 350.0;
constexpr double PlaceBottom = 600.0;
// The hidden level is the ninth, from its first sublevel.
constexpr int HiddenLevel = 9;
constexpr const char* OfferDialog = "InformationEasterEgg1";

} // namespace

// The text moves up by PixelsPerSecond times the step. With 800 pixels of text, the bottom passes
// -100 once ScrollY is below -900, so from StartY 450 the loop lasts (450 + 900) / 50 = 27
// seconds.
void TCreditsScroll::Advance(double seconds, double textHeight) {
    ScrollY -= PixelsPerSecond * seconds;
    if (ScrollY + textHeight < RestartAboveY) {
        ScrollY = StartY;
    }
}

// Both axes are half-open: a top left corner at (650, 350) counts, but one at x 800 or y 600 does
// not.
bool SealDroppedOnPlace(double x, double y) {
    return x >= PlaceLeft && x < PlaceRight && y >= PlaceTop && y < PlaceBottom;
}

void TCreditsScreen::AfterLoad() {
    TContinueScreen::AfterLoad();
    // Named raises when a widget is missing, so the layout must hold DoneBtn, the offer dialog and
    // the dialog's OkBtn.
    Named("DoneBtn").OnClick = [this](TGWidget&) { Continue(); };
    TGWidget& offer = Named(OfferDialog);
    offer.SetVisible(false);
    offer.GetChild("OkBtn").OnClick = [&offer](TGWidget&) { offer.Hide(); };
    // Every hide of the dialog, whether by its button or by a key in KeyDown, leads to
    // StartHiddenLevel, which checks again whether the level may start.
    offer.OnHide = [this](TGWidget&) { StartHiddenLevel(); };
    // The scroll is drawn before the widgets and the seals after them, so a dragged seal lies over
    // the buttons.
    OnBeforeDraw = [this](TGWidget&) { DrawScroll(); };
    OnDraw = [](TGWidget&) {};
    OnAfterDraw = [this](TGWidget&) { DrawSeals(); };
    // Lines load once per screen; ScreenShown then gives the drag, scroll and found state a fresh
    // start.
    LoadLines();
    ScreenShown();
}

void TCreditsScreen::LoadLines() {
    const IGXMLNode* config = GameConfig();
    if (!config) {
        return;
    }
    PGXMLCollection blocks = config->GetCollection("Credits");
    for (size_t i = 0; i < blocks->Count(); ++i) {
        PGXMLNode block = blocks->GetItem(i);
        const std::string font = block->GetString("Font");
        // Each element's text is trimmed, translated and split, and every line is trimmed again;
        // all lines take the element's Font. Without a configuration the list stays empty.
        for (std::string& line : SplitTextLines(Translate(Trim(block->GetText())))) {
            FLines.push_back({Trim(line), font});
        }
    }
}

void TCreditsScreen::ScreenShown() {
    FDragging = false;
    // For a player who has already played the hidden level, the seal counts as placed.
    FEggFound = Manager() && Manager()->Player().EasterEggPlayed;
    FScroll.ScrollY = TCreditsScroll::StartY;
    FLogoX = FLogoY = 100.0;
}

bool TCreditsScreen::PlayerNamed() const {
    return Manager() && !Manager()->Player().Name.empty();
}

// The seal rides below the credits only for a named builder outside the hidden level.
bool TCreditsScreen::SealShown() const {
    return PlayerNamed() && !Manager()->Player().EasterEggMode;
}

void TCreditsScreen::DrawSequence(const std::string& name, double x, double y) const {
    TGResManager& resources = *AppData().ResManager;
    if (resources.HasSeq(name)) {
        resources.GetSeq(name).GetSprite(0).DrawAt(Opaque, bmDefault, x, y);
    }
}

void TCreditsScreen::DrawScroll() {
    // Only lines whose font exists add to the height, the same lines the loop below draws, so the
    // restart point matches what is shown.
    double textHeight = 0.0;
    TGResManager& resources = *AppData().ResManager;
    for (const TCreditLine& line : FLines) {
        if (resources.HasFont(line.Font)) {
            textHeight += AppData().GetFont(line.Font).LineHeight();
        }
    }
    FScroll.Advance(AppData().InterfaceClock->Step, textHeight);
    DrawSky();
    // White names stay readable over a bright sky on a shaded band.
    AppData().Device->FillRect(
        {TextBandLeft, 0.0},
        {static_cast<double>(AppData().ScreenWidth), static_cast<double>(AppData().ScreenHeight)},
        TextBandColor);
    // The studio seal and the first line share the scroll's top.
    DrawSequence(StudioLogo, StudioLogoX, FScroll.ScrollY);
    double y = FScroll.ScrollY;
    for (const TCreditLine& line : FLines) {
        if (!resources.HasFont(line.Font)) {
            continue;
        }
        TGFont& font = AppData().GetFont(line.Font);
        font.DrawString(line.Text, Opaque, TextX, y);
        y += font.LineHeight();
    }
    // The quill seal rests just under the last drawn line, and MouseDown tests the pointer against
    // this place.
    FLogoX = SealX;
    FLogoY = y;
    if (!FDragging && !FEggFound && SealShown()) {
        DrawSequence(DraggedSeal, FLogoX, FLogoY);
    }
}

void TCreditsScreen::DrawSeals() {
    // Drawn after the widgets: the placed seal once found, the empty place always, and the dragged
    // seal at the pointer's offset while a drag lasts.
    if (FEggFound && SealShown()) {
        DrawSequence(PlacedSeal, PlacedX, PlacedY);
    }
    DrawSequence(SealPlace, PlaceX, PlaceY);
    if (FDragging && !FEggFound && SealShown()) {
        DrawSequence(DraggedSeal, FDragX, FDragY);
    }
}

void TCreditsScreen::MouseDown(int /*button*/, const TGInputState& state) {
    TGResManager& resources = *AppData().ResManager;
    // Only a named player can take the seal, and only before it has been placed.
    if (!PlayerNamed() || FEggFound || !resources.HasSeq(DraggedSeal)) {
        return;
    }
    const TGSprite& seal = resources.GetSeq(DraggedSeal).GetSprite(0);
    // The hit box is frame 0's size at the seal's rest. With the rest at (550, 900), a press at
    // (560, 910) grabs the seal with an offset of (10, 10), which MouseMove keeps between pointer
    // and seal.
    const bool onSeal = state.X >= FLogoX && state.X < FLogoX + seal.Width() && state.Y >= FLogoY &&
                        state.Y < FLogoY + seal.Height();
    if (onSeal) {
        Manager()->TraceEvent("credits seal taken");
        FDragging = true;
        FGrabX = state.X - FLogoX;
        FGrabY = state.Y - FLogoY;
        FDragX = FLogoX;
        FDragY = FLogoY;
    }
}

void TCreditsScreen::MouseMove(const TGInputState& state) {
    TContinueScreen::MouseMove(state);
    if (PlayerNamed()) {
        FDragX = state.X - FGrabX;
        FDragY = state.Y - FGrabY;
    }
}

void TCreditsScreen::MouseUp(int button, const TGInputState& state) {
    TContinueScreen::MouseUp(button, state);
    if (!PlayerNamed()) {
        return;
    }
    // The test uses the seal's top left corner, not the pointer, and any release ends the drag.
    if (FDragging && SealDroppedOnPlace(FDragX, FDragY)) {
        Manager()->TraceEvent("credits seal placed");
        FEggFound = true;
        OfferHiddenLevel();
    }
    FDragging = false;
}

void TCreditsScreen::KeyDown(int key, const TGInputState& state) {
    // While the offer shows, Enter, Escape and Space hide it, which starts the hidden level; every
    // other key is swallowed.
    if (Named(OfferDialog).IsVisible()) {
        if (key == VK_RETURN || key == VK_ESCAPE || key == VK_SPACE) {
            Named(OfferDialog).Hide();
        }
        return;
    }
    // For a developer user, E opens the offer without any drag. The key goes only to the widget
    // screen, so this screen does not go on.
    if (key == 'E' && Manager() && Manager()->Data().Players->IsDeveloperUser()) {
        TGWidScreen::KeyDown(key, state);
        OfferHiddenLevel();
        return;
    }
    TContinueScreen::KeyDown(key, state);
}

void TCreditsScreen::OfferHiddenLevel() {
    const TPlayer& player = Manager()->Player();
    // The offer appears only for a named player who is outside the hidden level and has not played
    // it.
    if (player.Name.empty() || player.EasterEggMode || player.EasterEggPlayed) {
        return;
    }
    TGWidget& offer = Named(OfferDialog);
    offer.BringToFront();
    offer.Show();
    PlaySound("ShowWindow");
}

// The hidden level starts afresh from its first sublevel with every extra bonus in hand.
void TCreditsScreen::StartHiddenLevel() {
    TGameManager* manager = Manager();
    // Nothing happens once the screen has gone on another way or the level has already been
    // played.
    if (!manager || Continued() || manager->Player().EasterEggPlayed) {
        return;
    }
    TPlayer& player = manager->Player();
    // The current sublevel is abandoned before the level and sublevel are overwritten.
    player.AbandonSublevel();
    player.EasterEggBonusShown = false;
    player.EasterEggMode = true;
    TPlayerData& data = player.ActiveData();
    data.Level = HiddenLevel;
    data.SubLevel = 1;
    player.GiveAllBonuses();
    // The game screen is reached through ContinueTo, so this way on is taken only once.
    ContinueTo([](TGameManager& m) { m.ShowGameScreen(true); });
}

void RegisterCreditsScreen() {
    RegisterWidgetClass<TCreditsScreen>(TCreditsScreen::ClassName);
}

} // namespace qm
