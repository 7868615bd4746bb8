// The tips' view of the game: what their conditions ask of the manager, the player and the
// current screen, and the screen's "TipDialog" laid out, drawn and answered for them.

#include "UGameManager.h"

#include "UDictionary.h"
#include "UGFont.h"
#include "UGKeys.h"
#include "UGResManager.h"
#include "UGSprite.h"
#include "UGWidCheckBox.h"
#include "UGWidDialog.h"
#include "UGWidget.h"
#include "UGameData.h"
#include "UGameScreen.h"
#include "UPlayer.h"
#include "UTipManager.h"

#include <array>
#include <cmath>

namespace qm {

namespace {

// Tip text is measured (TextWidth, LineHeight) and drawn in this one font, so the dialog's layout
// fits what DrawTip draws.
constexpr const char* TipFont = "FntTxtWhite";
constexpr uint32_t TipInk = 0xFF2B1E14;
// The arrow of each TTipArrow, drawn centred on the target except the pointer, whose tip is.
constexpr std::array<const char*, 3> ArrowSeqs = {"interface/TipArrow", "interface/TipArrowsRow",
                                                  "interface/TipArrowsColumn"};
// The arrows bob towards their target and back.
constexpr double ArrowBobPixels = 6.0;
// This is 2.5 bob cycles per second. With ArrowBobPixels at 6, the offset goes from 0 to 6 and
// back every 0.4 seconds.
constexpr double ArrowBobPerSecond = 2.5;
// The close button keeps this gap from the dialog's right edge, and CloseButtonTop from its top.
constexpr double CloseButtonMargin = 8.0;
constexpr double CloseButtonTop = 7.0;
// The tips-off box keeps this gap from the dialog's left and bottom edges. Its caption begins
// TipsOffCaptionGap to the right of the box.
constexpr double TipsOffMargin = 10.0;
constexpr double TipsOffCaptionGap = 7.0;
constexpr double TwoPi = 6.283185307179586;
// The text stands between the close button and the tips-off box (or the frame's lower edge).
constexpr double TextTop = 44.0;
// A forced tip hides the tips-off box, so its text may come down to 12 pixels from the lower edge
// instead of 50.
constexpr double TextBottomForced = 12.0;
constexpr double TextBottom = 50.0;

// Searches depth-first below root and skips root itself, returning the first widget of that name
// in iterator order. A null root returns null without searching.
TGWidget* FindNamed(TGWidget* root, const std::string& name) {
    for (TGWidgetIterator it(root); root && it.Current(); it.Next()) {
        if (it.Current() != root && it.Current()->Name == name) {
            return it.Current();
        }
    }
    return nullptr;
}

// Enter counts only while Alt is not held. Escape and Space always count.
bool IsCloseKey(int key, const TGInputState& state) {
    return key == VK_ESCAPE || key == VK_SPACE || (key == VK_RETURN && !state.IsKeyDown(VK_MENU));
}

} // namespace

// Implements ITipHost over the game manager. It answers the tip manager's questions from the
// manager's screen, queue, work zone and player, and drives the current screen's TipDialog. FView
// and FArrowTime keep the last tip shown, for the drawing hook that ShowTipDialog installs.
class TGameManager::TManagerTipHost : public ITipHost {
public:
    explicit TManagerTipHost(TGameManager& manager) : FManager(manager) {}

    TScreenState Screen() const override { return FManager.ScreenState; }
    // The game screen must be the current, settled screen: no pending switch, visible, with no
    // effect running, not paused and with no modal dialog open.
    bool PlayScreenReady() const override {
        auto* screen = dynamic_cast<TGameScreen*>(FManager.GameScreenView());
        if (FManager.ScreenState != TScreenState::Game || FManager.ScreenPending() || !screen ||
            !screen->IsVisible() || screen->IsBusy() || screen->Paused() || screen->ModalDialogOpen()) {
            return false;
        }
        // Between sublevels the board changes and the bar stands: nothing there to explain.
        const TGWidget* field = FindNamed(screen, "FieldWidget");
        return field && field->IsVisible() && RunningTimeShare().has_value();
    }
    // Any dialog other than the tip dialog that is visible or still in an effect holds the screen.
    // A pending screen switch also counts as not at rest.
    bool ScreenAtRest() const override {
        TGWidget* screen = FManager.ActiveScreenWidget();
        if (!screen || FManager.ScreenPending()) {
            return false;
        }
        for (TGWidgetIterator it(screen); it.Current(); it.Next()) {
            const TGWidget& widget = *it.Current();
            // A dialog still fading out counts as up.
            if (widget.Name != "TipDialog" && dynamic_cast<const TGWidDialog*>(&widget) &&
                (widget.IsVisible() || widget.IsInEffect())) {
                return false;
            }
        }
        return true;
    }
    // The bonus screen comes between a won sublevel and the next board, while the win's states
    // wait in the game's queue for the return: they do not hold the screen's own tip.
    bool SublevelEnding() const override {
        return FManager.ScreenState != TScreenState::Bonus && FManager.EndStateQueued();
    }
    TField* Field() const override { return FManager.CurrentField(); }
    // Gives the time bar's Total only while the bar is running. It is empty when there is no bar
    // or the bar has stopped, and PlayScreenReady then answers false.
    std::optional<double> RunningTimeShare() const override {
        const TTimeBar* bar = FManager.FTimeBar.get();
        return bar && bar->State() == TTimeBar::Running ? std::optional<double>(bar->Total()) : std::nullopt;
    }
    // Copies each brick's state and position into a new list, so the tip conditions do not hold on
    // to the work zone's bricks.
    std::vector<TTipBrick> WorkZoneBricks() const override {
        std::vector<TTipBrick> bricks;
        for (const auto& brick : FManager.WorkZone().Bricks()) {
            bricks.push_back({brick->State(), brick->X(), brick->Y()});
        }
        return bricks;
    }
    bool StoneOnPlatform() const override { return FManager.WorkZone().HasStoneOnPlatform(); }
    int SelectedExtraBonus() const override { return FManager.SelectedBonusKind(); }
    int Level() const override { return FManager.LevelNumber(); }
    char MonumentColor() const override { return FManager.MarbleOfMarvane(); }

    // The on/off switch for tips lives in the game data and is shared by all players. The seen
    // names below are kept in the current player's record.
    bool TipsEnabled() const override { return FManager.Data().TipsEnabled(); }
    void SwitchTipsOff() override { FManager.Data().SetTipsEnabled(false); }
    bool HasSeen(const std::string& name) const override { return FManager.Player().HasSeenName(name); }
    void MarkSeen(const std::string& name) override { FManager.Player().AddSeenName(name); }

    bool TipsDisabled() const override {
        return FManager.Data().GameConfig->GetBoolDef("TipsDisabled", false);
    }
    // Scans the configuration's Tip elements in order and returns the first whose Id matches, or
    // null when none does.
    PGXMLNode TipConfig(const std::string& id) const override {
        PGXMLCollection tips = FManager.Data().GameConfig->GetCollection("Tip");
        for (size_t i = 0; i < tips->Count(); ++i) {
            if (tips->GetItem(i)->GetStringDef("Id", "") == id) {
                return tips->GetItem(i);
            }
        }
        return nullptr;
    }
    std::string Translate(const std::string& text) const override { return qm::Translate(text); }
    // gameClock picks the game clock's step, which stops while play is frozen, or the interface
    // clock's step.
    double FrameSeconds(bool gameClock) const override {
        const TGameData& data = FManager.Data();
        return gameClock ? data.GameClock->Step : data.InterfaceClock->Step;
    }

    double TextWidth(const std::string& text) const override { return Font().MeasureString(text).Width; }
    double LineHeight() const override { return Font().LineHeight(); }
    // The box's width plus the gap, plus the caption's width, where a missing part counts as 0.
    // For example, a 20-pixel box and a 100-pixel caption give 127.
    double TipsOffCaptionWidth() const override {
        const TGWidget* caption = FindNamed(Dialog(), "TipsOffText");
        const auto* box = dynamic_cast<const TGWidCheckBox*>(FindNamed(Dialog(), "TipsOff"));
        const double boxWidth = box ? box->Width() + TipsOffCaptionGap : 0.0;
        return boxWidth + (caption ? caption->Width() : 0.0);
    }
    bool HasTipDialog() const override { return Dialog() != nullptr; }
    bool TipDialogVisible() const override {
        const TGWidget* dialog = Dialog();
        return dialog && dialog->IsVisible();
    }
    void ShowTipDialog(const TTipView& view) override;
    void HideTipDialog() override {
        if (TGWidget* dialog = Dialog()) {
            dialog->Hide();
        }
    }

private:
    // Looked up again on every call, so it follows screen changes. It is null when the current
    // screen has no TipDialog.
    TGWidget* Dialog() const { return FindNamed(FManager.ActiveScreenWidget(), "TipDialog"); }
    TGFont& Font() const { return FManager.Data().ResManager->GetFont(TipFont); }
    void DrawTip(const TGWidget& dialog);
    void DrawArrow();

    TGameManager& FManager;
    TTipView FView;
    double FArrowTime = 0.0;
};

// Without a TipDialog on the current screen nothing happens, and FView and FArrowTime keep their
// earlier values.
void TGameManager::TManagerTipHost::ShowTipDialog(const TTipView& view) {
    TGWidget* dialog = Dialog();
    if (!dialog) {
        return;
    }
    FView = view;
    // The arrow's bob starts again from phase zero for every tip shown.
    FArrowTime = 0.0;
    // The position is floored to whole pixels, which keeps text and frame on the pixel grid.
    dialog->X = std::floor(view.X);
    dialog->Y = std::floor(view.Y);
    dialog->SetSize(view.Width, view.Height);
    if (auto* frame = dynamic_cast<TGWidDialog*>(dialog)) {
        // A tip that closes on the player's action is not modal. Every other tip is modal.
        frame->Modal = !view.ClosesOnAction;
    }
    if (TGWidget* close = FindNamed(dialog, "OkBtn")) {
        // The OkBtn is aligned to the right: with a view 400 wide and a 30-pixel button, x = 400 −
        // 30 − 8 = 362.
        close->X = view.Width - close->Width() - CloseButtonMargin;
        close->Y = CloseButtonTop;
        // The handlers are set again on every show and capture this. They hand closing to the tip
        // manager instead of hiding the dialog themselves.
        close->OnClick = [this](TGWidget&) { FManager.TipManager().CloseActive(); };
    }
    auto* box = dynamic_cast<TGWidCheckBox*>(FindNamed(dialog, "TipsOff"));
    TGWidget* caption = FindNamed(dialog, "TipsOffText");
    if (box) {
        // The box starts unchecked for each tip and is hidden for forced tips, together with its
        // caption.
        box->Checked = false;
        box->SetVisible(!view.Forced);
        box->X = TipsOffMargin;
        box->Y = view.Height - box->Height() - TipsOffMargin;
        box->OnClick = [this](TGWidget&) { FManager.TipManager().TipsOffClicked(); };
        if (caption) {
            caption->SetVisible(!view.Forced);
            caption->X = box->X + box->Width() + TipsOffCaptionGap;
            // The caption stands 1 pixel lower than the box's top.
            caption->Y = box->Y + 1.0;
        }
    }
    dialog->OnKeyDown = [this](TGWidget& self, int key, const TGInputState& state) {
        if (self.IsVisible() && IsCloseKey(key, state)) {
            FManager.TipManager().CloseActive();
        }
    };
    // The text and arrow are drawn after the dialog's own drawing, so they lie over its frame.
    dialog->OnAfterDraw = [this](TGWidget& self) { DrawTip(self); };
    dialog->Show();
    FManager.TraceEvent("tip " + view.Name);
}

// The text block is centred across by FView.TextWidth, and down within the room between TextTop
// and the bottom margin. Text taller than the room starts at TextTop. For example, a height of
// 200, not forced, gives room = 200 − 44 − 50 = 106; text 60 high starts 44 + 23 = 67 below the
// top.
void TGameManager::TManagerTipHost::DrawTip(const TGWidget& dialog) {
    TGFont& font = Font();
    const double x = std::floor(dialog.AbsX() + (dialog.Width() - FView.TextWidth) / 2.0);
    const double room = dialog.Height() - TextTop - (FView.Forced ? TextBottomForced : TextBottom);
    double y = dialog.AbsY() + TextTop + std::max(0.0, (room - FView.TextHeight) / 2.0);
    for (const std::string& line : FView.Lines) {
        font.DrawString(line, TipInk, x, std::floor(y));
        // Lines follow each other at the font's line height. FView.Lines is already wrapped by the
        // tip manager.
        y += font.LineHeight();
    }
    if (FView.HasTarget) {
        DrawArrow();
    }
}

void TGameManager::TManagerTipHost::DrawArrow() {
    // The arrow's time advances only while the arrow is drawn, and it uses the interface clock, so
    // the arrow keeps moving while the game clock is paused.
    FArrowTime += FManager.Data().InterfaceClock->Step;
    TGResManager& resources = *FManager.Data().ResManager;
    // at() throws for an Arrow value beyond the three sequences listed.
    const char* name = ArrowSeqs.at(static_cast<size_t>(FView.Arrow));
    // When the arrow's sequence is not loaded, the text still draws but no arrow does.
    if (!resources.HasSeq(name)) {
        return;
    }
    const TGSprite& arrow = resources.GetSeq(name).GetSprite(0);
    // bob runs from 0 to ArrowBobPixels: a sine of −1 gives 0, and a sine of 1 gives 6.
    const double bob = ArrowBobPixels * (0.5 + 0.5 * std::sin(FArrowTime * ArrowBobPerSecond * TwoPi));
    double x = FView.Target.X - arrow.Width() / 2.0;
    double y = FView.Target.Y - arrow.Height() / 2.0;
    if (FView.Arrow == TTipArrow::Pointer) {
        // The pointer's tip, at the bottom middle of its picture, touches the target.
        y = FView.Target.Y - arrow.Height() - bob;
    }
    arrow.DrawAt(0xFFFFFFFF, bmDefault, std::floor(x), std::floor(y));
}

// The host holds a reference to this manager and must not outlive it.
std::unique_ptr<ITipHost> TGameManager::MakeTipHost() {
    return std::make_unique<TManagerTipHost>(*this);
}

} // namespace qm
