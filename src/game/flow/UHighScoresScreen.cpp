/*
 * Runs the high-score dialog shown over the menu, drawing a table of best scores that it re-reads
 * from the players' data on every draw. ShowOver finds the dialog among the menu's widgets or
 * builds it from configuration, then shows it. AfterLoad wires the named child widgets once: two
 * rank tips, the ranks panel, and one rank button per possible row. Each time the dialog is shown,
 * OnShow resets the auto-close timer and hides the buttons of rows that hold no score. The dialog
 * closes on Enter, Escape or Space, or by itself after a short time when AutoClose is set.
 */
#include "UHighScoresScreen.h"

#include "UDictionary.h"
#include "UGAppData.h"
#include "UGDialogEffects.h"
#include "UGError.h"
#include "UGFont.h"
#include "UGGraphicsDevice.h"
#include "UGKeys.h"
#include "UGResManager.h"
#include "UGSprite.h"
#include "UGStrings.h"
#include "UGTimer.h"
#include "UGWidButton.h"
#include "UGWidLabel.h"
#include "UGWidgetStyle.h"
#include "UGameData.h"
#include "UGamePlayers.h"

#include <algorithm>
#include <memory>

namespace qm {

// Off by default; Tick does nothing toward closing unless this is set.
bool THighScoresScreen::AutoClose = false;

namespace highscores {

// Both names go through LowerAscii, so "Ann" and "ANN" count as the same player.
bool IsPlayersRow(const THighScoresItem& item, const std::string& playerName) {
    return LowerAscii(item.Name) == LowerAscii(playerName);
}

int MedalCount(const THighScoresItem& item) {
    // For example, Pass 3 with FinalLevel 7 gives 4 medals, and FinalLevel 6 gives 3.
    return item.Pass + (item.FinalLevel > LastLevelWithoutEighthMedal ? 1 : 0);
}

std::string GroupedScore(int64_t score) {
    const bool negative = score < 0;
    std::string digits = std::to_string(negative ? -score : score);
    // Commas go in from the right, so earlier positions stay valid: "1234567" becomes "1234,567"
    // at 4, then "1,234,567" at 1. Scores of three digits or fewer get no comma.
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) {
        digits.insert(static_cast<size_t>(at), ",");
    }
    return negative ? "-" + digits : digits;
}

bool NeedsLongTip(const std::string& shownName) {
    // Letters, not bytes: a UTF-8 continuation byte starts no letter.
    const auto letters = std::count_if(shownName.begin(), shownName.end(),
                                       [](char c) { return (static_cast<uint8_t>(c) & 0xC0) != 0x80; });
    // A name of 21 letters takes the long tip; one of 20 takes the short one.
    return static_cast<size_t>(letters) > ShortTipLetters;
}

std::string RankWidgetName(int number) {
    // Numbers are zero-padded to two digits: 3 gives "Rank03".
    return Format("Rank%02d", number);
}

} // namespace highscores

namespace {

using namespace highscores;

constexpr uint32_t DimColor = 0x80000000;
constexpr uint32_t OwnRowColor = 0x66FFBD19;
constexpr uint32_t Opaque = 0xFFFFFFFF;
constexpr const char* TableFont = "FntBtn2";
constexpr const char* MedalsSequence = "ui/highscores/Medals";
constexpr const char* RankSequencePrefix = "ui/highscores/";
// The table's rows and columns.
constexpr double FirstRowY = 130.0;
constexpr double RowHeight = 40.0;
constexpr double PlaceCentreX = 50.0;
constexpr double NameX = 100.0;
constexpr double ScoreCentreX = 625.0;
constexpr double MedalX = 422.0;
constexpr double MedalStep = 44.0;
constexpr double MedalScale = 0.75;
constexpr double RankPictureX = 720.0;
constexpr double RankPictureScale = 0.65;
constexpr double HighlightLeft = 16.0;
constexpr double HighlightRight = 784.0;
// The rank buttons over the rank pictures of the rows.
constexpr double RankButtonX = 700.0;
// Buttons step by RowHeight like the rows, so button n covers row n, starting 7 above its text.
constexpr double RankButtonY = 123.0;
constexpr double RankButtonWidth = 85.0;
constexpr double RankButtonHeight = 40.0;
// Where the tips stand from what they name.
constexpr double TipAbove = 50.0;
constexpr double ShortTipLeft = 140.0;
constexpr double LongTipLeftOfButton = 320.0;
constexpr double LongTipLeftOfImage = 260.0;

} // namespace

const std::vector<THighScoresItem>& THighScoresScreen::Items() const {
    // The empty list is static, so the returned reference stays valid when there is no game data
    // or player list.
    static const std::vector<THighScoresItem> none;
    const auto* data = dynamic_cast<const TGameData*>(&AppData());
    return data && data->Players ? data->Players->HighScores() : none;
}

int THighScoresScreen::RankOfRow(int row) const {
    // The rank depends on the row's position in the whole list, not on the row alone.
    return TGamePlayers::RankOfPosition(Items(), row);
}

std::string THighScoresScreen::RankNameOf(int rank) const {
    const auto* data = dynamic_cast<const TGameData*>(&AppData());
    return data && data->Players ? data->Players->RankNameOf(rank) : std::string();
}

bool THighScoresScreen::LowVideoMemory() const {
    const auto* data = dynamic_cast<const TGameData*>(&AppData());
    return data && data->LowVideoMemory();
}

TGWidget& THighScoresScreen::Named(const std::string& name) const {
    // Searches every descendant except the dialog itself and returns the first name match. A
    // layout that lacks one of the named widgets makes AfterLoad throw.
    for (TGWidgetIterator it(const_cast<THighScoresScreen*>(this)); it.Current(); it.Next()) {
        if (it.Current() != this && it.Current()->Name == name) {
            return *it.Current();
        }
    }
    throw EGError("THighScoresScreen.Named", Format("the high scores have no widget \"%s\"", name.c_str()));
}

void THighScoresScreen::AfterLoad() {
    TSoftWidDialog::AfterLoad();
    // The timer and the button visibility reset on every show, because the list may have changed
    // since the last one.
    OnShow = [this](TGWidget&) {
        FShownFor = 0.0;
        UpdateRankButtons();
    };
    for (const char* tip : {"RankTip", "RankTipLong"}) {
        TGWidget& widget = Named(tip);
        widget.SetVisible(false);
        if (!LowVideoMemory()) {
            // Under low video memory, no dissolve effect is created.
            widget.ShowEffect = std::make_shared<TFakeDissolveEffect>(AppData(), widget, true, TipSeconds);
        }
    }
    TGWidget& panel = Named("RanksPanel");
    panel.SetVisible(false);
    panel.OnBeforeDraw = [this](TGWidget&) { Dim(); };
    // Done captures the panel by reference; the reference stays valid while the panel stays in the
    // widget tree.
    panel.GetChild("Done").OnClick = [&panel](TGWidget&) {
        panel.PlaySound("HideWindow");
        panel.Hide();
    };
    if (!LowVideoMemory()) {
        panel.ShowEffect = std::make_shared<TMaxScaleEffect2>(AppData(), panel, true, TipSeconds, MaxScale);
        panel.HideEffect = std::make_shared<TMaxScaleEffect2>(AppData(), panel, false, TipSeconds, MaxScale);
    }
    for (int rank = 1; rank <= RankCount; ++rank) {
        TGWidget& image = panel.GetChild(RankWidgetName(rank));
        // Every rank picture accepts the pointer, even unlit ones with zero alpha, so pointing
        // anywhere on the panel names a rank.
        image.OnMouseEnter = [this, rank](TGWidget& sender) {
            ShowTip(rank, sender.AbsX(), sender.AbsY(), LongTipLeftOfImage);
        };
        image.OnMouseLeave = [this](TGWidget&) { HideTips(); };
    }
    OnBeforeDraw = [this](TGWidget&) { Dim(); };
    // With empty OnDraw and OnAfterDraw handlers, the screen itself draws only the dim layer. The
    // table is drawn through TextDrawsHere.
    OnDraw = [](TGWidget&) {};
    OnAfterDraw = [](TGWidget&) {};
    Named("DoneBtn").OnClick = [this](TGWidget&) { Hide(); };
    Named("Panel").OnDraw = [](TGWidget&) {};
    Named("TextDrawsHere").OnDraw = [this](TGWidget&) { DrawTable(); };
    // Buttons are created last, once RanksContainer has been confirmed to exist.
    CreateRankButtons();
}

void THighScoresScreen::PrepareShowEffect() {
    if (!LowVideoMemory()) {
        ShowEffect = std::make_shared<TMaxScaleEffect2>(AppData(), *this, true, AppearTime, MaxScale);
    }
}

void THighScoresScreen::PrepareHideEffect() {
    if (!LowVideoMemory()) {
        HideEffect = std::make_shared<TMaxScaleEffect2>(AppData(), *this, false, AppearTime, MaxScale);
    }
}

void THighScoresScreen::CreateRankButtons() {
    TGWidget& container = Named("RanksContainer");
    TGWidgetStyle* style =
        AppData().WidgetStyles ? AppData().WidgetStyles->FindWidgetStyle("RankButtonStyle") : nullptr;
    // Builds MaxHighScores buttons once; button 3 stands at y 123 + 40 * 2 = 203. If no style is
    // found, the buttons keep their default style.
    for (int number = 1; number <= MaxHighScores; ++number) {
        auto button = std::make_unique<TGWidButton>(AppData());
        button->Name = RankWidgetName(number);
        button->X = RankButtonX;
        button->Y = RankButtonY + RankButtonHeight * (number - 1);
        button->SetSize(RankButtonWidth, RankButtonHeight);
        if (style) {
            button->SetStyle(style);
        }
        TGWidButton& added = static_cast<TGWidButton&>(container.AddWidget(std::move(button)));
        const int row = number - 1;
        added.OnClick = [this, row](TGWidget&) { OpenRanksPanel(row); };
        added.OnMouseEnter = [this, row, &added](TGWidget&) {
            // The rank is looked up again on each hover, so it follows the current list.
            ShowTip(RankOfRow(row), added.X, added.Y, LongTipLeftOfButton);
        };
        added.OnMouseLeave = [this](TGWidget&) { HideTips(); };
    }
}

void THighScoresScreen::UpdateRankButtons() {
    TGWidget& container = Named("RanksContainer");
    const int rows = static_cast<int>(Items().size());
    for (int number = 1; number <= MaxHighScores; ++number) {
        // With 4 scores, Rank01..Rank04 are shown and Rank05 onward are hidden.
        container.GetChild(RankWidgetName(number)).SetVisible(number <= rows);
    }
}

void THighScoresScreen::OpenRanksPanel(int row) {
    TGWidget& panel = Named("RanksPanel");
    const int lit = RankOfRow(row);
    for (int rank = 1; rank <= RankCount; ++rank) {
        // Only the row's own rank picture gets alpha 1; the others stay in place but are
        // invisible.
        WidgetAs<TRankImage>(panel.GetChild(RankWidgetName(rank))).Alpha = rank == lit ? 1.0 : 0.0;
    }
    // Tips close first, so a tip from the button cannot stay over the panel.
    HideTips();
    panel.BringToFront();
    panel.Show();
    PlaySound("ShowWindow");
}

void THighScoresScreen::ShowTip(int rank, double x, double y, double longTipShift) {
    // Hiding both tips first leaves at most one tip visible.
    HideTips();
    const std::string name = Trim(RankNameOf(rank));
    // Width is judged on the translated text, since that is what the tip shows. For x 700 the long
    // tip goes to 380 and the short tip to 560.
    const bool wide = NeedsLongTip(Translate(name));
    TGWidget& tip = Named(wide ? "RankTipLong" : "RankTip");
    tip.X = x - (wide ? longTipShift : ShortTipLeft);
    tip.Y = y - TipAbove;
    WidgetAs<TGWidLabel>(tip.GetChild("Text")).SetCaption(name);
    tip.BringToFront();
    tip.Show();
}

void THighScoresScreen::HideTips() {
    Named("RankTip").SetVisible(false);
    Named("RankTipLong").SetVisible(false);
}

void THighScoresScreen::Dim() const {
    // Covers the whole screen before anything else draws.
    AppData().Device->FillRect(
        {0.0, 0.0}, {static_cast<double>(AppData().ScreenWidth), static_cast<double>(AppData().ScreenHeight)},
        DimColor);
}

void THighScoresScreen::DrawSequence(const std::string& name, int frame, double x, double y,
                                     double scale) const {
    TGResManager& resources = *AppData().ResManager;
    // A missing sequence or frame is skipped quietly, so a row with more medals than frames draws
    // fewer medals.
    if (!resources.HasSeq(name)) {
        return;
    }
    const TGSequence& sequence = resources.GetSeq(name);
    if (frame >= sequence.Count()) {
        return;
    }
    sequence.GetSprite(frame).DrawTransformed({x, y}, {scale, scale}, x, y, 0.0, Opaque, bmDefault);
}

void THighScoresScreen::DrawTable() {
    TGResManager& resources = *AppData().ResManager;
    // Without the table font, nothing is drawn and nothing fails.
    if (!resources.HasFont(TableFont)) {
        return;
    }
    TGFont& font = AppData().GetFont(TableFont);
    const auto* data = dynamic_cast<const TGameData*>(&AppData());
    const std::string player = data && data->Players ? data->Players->CurrentPlayer().Name : std::string();
    const std::vector<THighScoresItem>& items = Items();
    for (size_t r = 0; r < items.size(); ++r) {
        const THighScoresItem& item = items[r];
        const double y = FirstRowY + RowHeight * static_cast<double>(r);
        if (IsPlayersRow(item, player)) {
            // The highlight spans from 3 above the row's text to 33 below it.
            AppData().Device->FillRect({HighlightLeft, y - 3}, {HighlightRight, y + 33}, OwnRowColor);
        }
        font.DrawStringEx(std::to_string(r + 1), {}, PlaceCentreX, y, 0, 1, 1.0, 0.0);
        font.DrawString(item.Name, Opaque, NameX, y);
        font.DrawStringEx(GroupedScore(item.Score), {}, ScoreCentreX, y, 0, 1, 1.0, 0.0);
        for (int j = 0; j < MedalCount(item); ++j) {
            // Medal j stands at 422 + 44 * j, so the third medal is at 510.
            DrawSequence(MedalsSequence, j, MedalX + MedalStep * j, y - 15, MedalScale);
        }
        // For rank 3, the picture is "ui/highscores/Rank03".
        DrawSequence(RankSequencePrefix + RankWidgetName(RankOfRow(static_cast<int>(r))), 0, RankPictureX,
                     y - 10, RankPictureScale);
    }
}

void THighScoresScreen::KeyDown(int key, const TGInputState& state) {
    TSoftWidDialog::KeyDown(key, state);
    // The base class sees the key first; keys are ignored while the dialog is hidden or
    // mid-effect.
    if (!IsVisible() || IsInEffect()) {
        return;
    }
    // Enter with Alt held does not close the dialog.
    const bool enter = key == VK_RETURN && !state.IsKeyDown(VK_MENU);
    if (enter || key == VK_ESCAPE || key == VK_SPACE) {
        PlaySound("HideWindow");
        Named("RanksPanel").SetVisible(false);
        HideTips();
        Hide();
    }
}

void THighScoresScreen::Tick(uint32_t counter, const TGInputState& state) {
    TSoftWidDialog::Tick(counter, state);
    // The timer only runs while the dialog is fully shown with no effect playing.
    if (!AutoClose || !IsVisible() || IsInEffect()) {
        return;
    }
    // The time adds up from the interface clock's steps and is reset in OnShow.
    FShownFor += AppData().InterfaceClock->Step;
    if (FShownFor >= AutoCloseSeconds) {
        Named("RanksPanel").SetVisible(false);
        HideTips();
        Hide();
    }
}

THighScoresScreen& THighScoresScreen::ShowOver(TGWidget& menu) {
    TGWidget* standing = nullptr;
    for (TGWidgetIterator it(&menu); it.Current(); it.Next()) {
        // Matches on name, so the menu's own widget of that name is found even if it is another
        // class.
        if (it.Current() != &menu && it.Current()->Name == ClassName) {
            standing = it.Current();
            break;
        }
    }
    auto* dialog = dynamic_cast<THighScoresScreen*>(standing);
    if (!dialog) {
        // A fresh dialog starts hidden, so that Show below can run its show effect.
        std::unique_ptr<TGWidget> created =
            CreateAbstract(menu.AppData(), TGXMLWidgetParams::ForScreen(*menu.AppData().Config, ClassName));
        dialog = &WidgetAs<THighScoresScreen>(*created);
        dialog->SetVisible(false);
        // The new dialog takes the old widget's place under the same parent; the menu is the
        // parent when there was none.
        TGWidget& parent = standing && standing->Parent() ? *standing->Parent() : menu;
        if (standing) {
            // The menu's own plain list makes way for the dialog, under the same name.
            parent.RemoveWidget(*standing);
        }
        parent.AddWidget(std::move(created));
    }
    dialog->BringToFront();
    dialog->Show();
    return *dialog;
}

void RegisterHighScoresScreen() {
    // Both classes are registered under the names their GetClassName returns, so the layout can
    // create them by name.
    RegisterWidgetClass<THighScoresScreen>(THighScoresScreen::ClassName);
    RegisterWidgetClass<TRankImage>("RankImage");
}

} // namespace qm
