/*
 * Decides which help tip appears, when, and where its dialog stands. Each tip kind derives from
 * TTip; its Condition checks the host (screen, board, bricks, time bar) and sets Target and Arrow.
 * TTipManager keeps the tips in priority order. On each Update it either advances the one active
 * tip or, once a cooldown has run out, activates the first unseen tip whose Condition holds. An
 * active tip waits out its delay; Open then wraps the translated text, places the dialog with
 * LayOutTip, and marks the tip seen before showing it. Close ends an opened tip and restarts the
 * cooldown, while ScreenChanging and RemoveTips also drop a tip still waiting, leaving it unseen.
 */
#include "UTipManager.h"

#include "UBrick.h"
#include "UElements.h"
#include "UField.h"
#include "UGError.h"
#include "UGameManager.h"

#include <algorithm>
#include <cmath>

namespace qm {

namespace {

// The point the dialogs lean towards: the middle of the screen above the work zone.
constexpr TTipPoint ScreenMiddle{400.0, 296.0};
// These are the screen bounds that LayOutTip keeps every dialog inside.
constexpr double ScreenWidth = 800.0;
constexpr double ScreenHeight = 600.0;
// Dialog sizes: the smallest size plus whole steps, so the frame's pattern is never cut.
constexpr double MinTipWidth = 91.0;
constexpr double MinTipHeight = 103.0;
constexpr double TipSizeStep = 40.0;
// Horizontal room added to the text block before the width is rounded up to a size step.
constexpr double TextMargin = 40.0;
// Room above the text for the close button and below it for the frame.
constexpr double TextRoom = 56.0;
// Room under the text for the tips-off box and its caption.
constexpr double TipsOffRoom = 50.0;
// Bricks above this line still fly over the play area, where an arrow can follow them.
constexpr double BrickTipLine = 520.0;
// The level of the hidden monument, which has no marble of its own colour to explain.
constexpr int HiddenLevel = 9;
// A bar level of 1 lets a tip come as soon as the bar runs.
constexpr double FullBar = 1.0;
// The time bar share that the Timer tip waits for when its Tip element gives no TimeBarValue;
// every other tip falls back to FullBar.
constexpr double LowTimeShare = 0.25;
// The construction screen opens its own pop-ups a moment after it arrives: its tip waits for them.
constexpr double ConstructionTipDelay = 1.0;

TTipPoint CellPoint(const TField& field, const TCell& cell) {
    const TGIntPoint centre = field.CellCentre(cell);
    return {static_cast<double>(centre.X), static_cast<double>(centre.Y)};
}

// An empty cell never counts as idle.
bool ElementIdle(const TCell& cell) {
    return cell.Element && cell.Element->IsIdle();
}

// The first cell in reading order that passes the test.
template <typename Test> const TCell* FindCell(const TField& field, Test test) {
    // Rows come outside and columns inside, and holes are skipped, so the topmost and then
    // leftmost match wins.
    for (int r = 0; r < field.RowCount; ++r) {
        for (int c = 0; c < field.ColCount; ++c) {
            const TCell& cell = field.Cell(r, c);
            if (!cell.IsHole() && test(cell)) {
                return &cell;
            }
        }
    }
    return nullptr;
}

double StepUp(double from, double atLeast) {
    // Rounds up to the smallest size of the form from plus whole steps that is at least atLeast.
    // From 91 and at least 200, (200 − 91) / 40 = 2.725 rounds up to 3, giving 211; a need below
    // from gives from itself.
    return from + TipSizeStep * std::max(0.0, std::ceil((atLeast - from) / TipSizeStep));
}

// ---- the tips ----

// A tip about something on the board: it points at the first cell that shows it.
class TCellTip : public TTip {
public:
    bool Condition(ITipHost& host) override {
        const TField* field = host.Field();
        if (!field || !CanShowNow(host) || !Ready(host)) {
            return false;
        }
        // Target and Arrow change only when a cell is found; a failed check leaves them as they
        // were.
        const TCell* cell = FindCell(*field, [this, &host](const TCell& c) { return Shows(host, c); });
        if (cell) {
            Target = CellPoint(*field, *cell);
            Arrow = TTipArrow::Pointer;
        }
        return cell != nullptr;
    }

protected:
    virtual bool Ready(const ITipHost& /*host*/) const { return true; }
    virtual bool Shows(const ITipHost& host, const TCell& cell) const = 0;
};

class TMatchTip : public TTip {
public:
    TTipKind Kind() const override { return TTipKind::Match; }
    std::string Id() const override { return "Match"; }
    double DelaySeconds() const override { return 0.1; }
    bool Condition(ITipHost& host) override {
        TField* field = host.Field();
        TCell* a = nullptr;
        TCell* b = nullptr;
        // Short-circuiting dereferences a and b only after HasPossibleMove has returned true and
        // filled them; a move whose elements are not idle waits.
        if (!field || !CanShowNow(host) || !field->HasPossibleMove(a, b) || !ElementIdle(*a) ||
            !ElementIdle(*b)) {
            return false;
        }
        const TTipPoint pa = CellPoint(*field, *a);
        const TTipPoint pb = CellPoint(*field, *b);
        // The arrow aims between the two cells: centres at (100, 200) and (140, 200) give a target
        // of (120, 200) and a row-pair arrow.
        Target = {(pa.X + pb.X) / 2.0, (pa.Y + pb.Y) / 2.0};
        Arrow = a->Row == b->Row ? TTipArrow::RowPair : TTipArrow::ColumnPair;
        return true;
    }
};

class TBricksTip : public TTip {
public:
    TTipKind Kind() const override { return TTipKind::Bricks; }
    std::string Id() const override { return "Bricks"; }
    bool Condition(ITipHost& host) override {
        if (!CanShowNow(host)) {
            return false;
        }
        const std::vector<TTipBrick> bricks = host.WorkZoneBricks();
        // The latest brick is the one the player has just sent.
        for (auto it = bricks.rbegin(); it != bricks.rend(); ++it) {
            // Only a flying brick still above y = 520 is pointed at, and the scan stops at the
            // latest one that qualifies.
            if (it->State == TBrick::Flying && it->Y < BrickTipLine) {
                Target = {it->X, it->Y};
                Arrow = TTipArrow::Pointer;
                return true;
            }
        }
        return false;
    }
};

class TSpecialTip : public TCellTip {
public:
    explicit TSpecialTip(int special) : FSpecial(special) {}
    TTipKind Kind() const override {
        // bkLineHorizontal and bkCrossFire map to the first two bonus kinds; any other special,
        // such as bkRandom from MakeTip, maps to Bonus3.
        return FSpecial == bkLineHorizontal ? TTipKind::Bonus1
               : FSpecial == bkCrossFire    ? TTipKind::Bonus2
                                            : TTipKind::Bonus3;
    }
    std::string Id() const override { return "Bonus" + std::to_string(FSpecial); }
    double DelaySeconds() const override { return 0.1; }

protected:
    bool Shows(const ITipHost& /*host*/, const TCell& cell) const override {
        const auto* special = dynamic_cast<const TSpecial*>(cell.Element.get());
        // The element must be an idle special of this tip's kind; any other element fails the cast
        // or the test.
        return special && special->Kind() == FSpecial && special->IsIdle();
    }

private:
    int FSpecial;
};

class TCornerStoneTip : public TCellTip {
public:
    TTipKind Kind() const override { return TTipKind::CornerStone; }
    std::string Id() const override { return "CornerStone"; }
    double DelaySeconds() const override { return 0.1; }

protected:
    bool Shows(const ITipHost& /*host*/, const TCell& cell) const override {
        return cell.HoldsBox() && ElementIdle(cell);
    }
};

// A tip that waits until the time bar has fallen to its level, then points at a fixed place of
// the screen given by its Tip element (TargetX, TargetY).
class TPlaceTip : public TTip {
public:
    TPlaceTip(TTipKind kind, std::string id, bool strictly)
        : FKind(kind), FId(std::move(id)), FStrictly(strictly) {}
    TTipKind Kind() const override { return FKind; }
    std::string Id() const override { return FId; }
    bool Condition(ITipHost& host) override {
        // The time bar is checked before the Tip element is read; FStrictly makes the tip's level
        // a strict upper bound.
        if (!CanShowNow(host) || !TimeBarAtOrBelow(host, FStrictly) || !Applies(host)) {
            return false;
        }
        PGXMLNode node = host.TipConfig(FId);
        // With no Tip element, or with TargetX and TargetY both zero, the target is the zero
        // point. Open reads that as no target and centres the dialog.
        Target = node ? TTipPoint{node->GetFloatDef("TargetX", 0.0), node->GetFloatDef("TargetY", 0.0)}
                      : TTipPoint{};
        Arrow = TTipArrow::Pointer;
        return true;
    }

protected:
    virtual bool Applies(const ITipHost& /*host*/) const { return true; }

private:
    TTipKind FKind;
    std::string FId;
    bool FStrictly;
};

class TChargeBonusTip : public TPlaceTip {
public:
    TChargeBonusTip() : TPlaceTip(TTipKind::ChargeBonus, "ChargeBonus", false) {}

protected:
    bool Applies(const ITipHost& host) const override { return host.SelectedExtraBonus() != bkNone; }
};

class TClearFieldTip : public TTip {
public:
    TTipKind Kind() const override { return TTipKind::ClearField; }
    std::string Id() const override { return "ClearField"; }
    double DelaySeconds() const override { return 1.0; }
    bool Condition(ITipHost& host) override {
        // A zero target means no arrow, so the dialog stands at the middle of the screen.
        Target = {};
        return CanShowNow(host) && host.StoneOnPlatform();
    }
};

// Cells the time bar has to have started on: colour cells and cells of two brick layers.
class TLayerCellTip : public TCellTip {
public:
    explicit TLayerCellTip(bool colour) : FColour(colour) {}
    TTipKind Kind() const override { return FColour ? TTipKind::ColorCell : TTipKind::ArmourCell; }
    std::string Id() const override { return FColour ? "ColorCell" : "ArmourCell"; }

protected:
    bool Ready(const ITipHost& host) const override { return TimeBarAtOrBelow(host, false); }
    bool Shows(const ITipHost& /*host*/, const TCell& cell) const override {
        // The colour variant wants a coloured cell of a kind past ckPlain; the armour variant
        // wants an uncoloured two-layer cell.
        return FColour ? cell.CellColor > 0 && cell.Kind > ckPlain
                       : cell.CellColor == 0 && cell.Kind == ckTwoLayers;
    }

private:
    bool FColour;
};

// The monument's own marble: matching it feeds the bricks gauge. Forced, and stored under the
// colour's name, so a player meets it once per colour.
class TMarvaneTip : public TCellTip {
public:
    explicit TMarvaneTip(char color) : FColor(color) {}
    TTipKind Kind() const override { return TTipKind::Marvane; }
    // The colour character follows "Marble", so each monument colour is a tip of its own.
    std::string Id() const override { return std::string("Marble") + FColor; }
    bool IsForced() const override { return true; }

protected:
    bool Ready(const ITipHost& host) const override {
        return host.Level() != HiddenLevel && TimeBarAtOrBelow(host, false);
    }
    bool Shows(const ITipHost& /*host*/, const TCell& cell) const override {
        const TMarble* marble = cell.Marble();
        return marble && marble->Color == FColor && marble->IsIdle();
    }

private:
    char FColor;
};

// The tips of the other screens: they come once their screen is on show.
class TScreenTip : public TTip {
public:
    TScreenTip(TTipKind kind, std::string id, TScreenState screen, double delay)
        : FKind(kind), FId(std::move(id)), FScreen(screen), FDelay(delay) {}
    TTipKind Kind() const override { return FKind; }
    std::string Id() const override { return FId; }
    bool IsForced() const override { return true; }
    bool ClosesOnAction() const override { return true; }
    // This replaces the game-screen test. These tips need their own screen at rest and do not ask
    // whether the play screen is ready.
    bool CanShowNow(const ITipHost& host) const override {
        return host.Screen() == FScreen && host.ScreenAtRest();
    }
    double DelaySeconds() const override { return FDelay; }
    bool Condition(ITipHost& host) override {
        Target = {};
        return CanShowNow(host);
    }

private:
    TTipKind FKind;
    std::string FId;
    TScreenState FScreen;
    double FDelay;
};

} // namespace

// ---- TTip ----

bool TTip::CanShowNow(const ITipHost& host) const {
    // The default moment for a tip is the game screen with the play screen ready.
    return host.Screen() == TScreenState::Game && host.PlayScreenReady();
}

double TTip::TimeBarValue(const ITipHost& host, double fallback) const {
    // A Tip element may set TimeBarValue; without the element or the attribute, the fallback is
    // used.
    PGXMLNode node = host.TipConfig(Id());
    return node ? node->GetFloatDef("TimeBarValue", fallback) : fallback;
}

bool TTip::TimeBarAtOrBelow(const ITipHost& host, bool strictly) const {
    const std::optional<double> share = host.RunningTimeShare();
    // When the host reports no running share, every time-based tip waits.
    if (!share) {
        return false;
    }
    const double level = TimeBarValue(host, Kind() == TTipKind::Timer ? LowTimeShare : FullBar);
    // With its default of 0.25 and strictly set, the Timer tip passes at a share of 0.2 but not at
    // 0.25. A tip at FullBar without strictness passes at any share up to 1.
    return strictly ? level > *share : level >= *share;
}

PTip MakeTip(TTipKind kind, char monumentColor) {
    // Builds a fresh tip of the kind; monumentColor matters only for the Marvane kind.
    switch (kind) {
    case TTipKind::Match:
        return std::make_unique<TMatchTip>();
    case TTipKind::Bricks:
        return std::make_unique<TBricksTip>();
    case TTipKind::Bonus1:
        return std::make_unique<TSpecialTip>(bkLineHorizontal);
    case TTipKind::Bonus2:
        return std::make_unique<TSpecialTip>(bkCrossFire);
    case TTipKind::Bonus3:
        return std::make_unique<TSpecialTip>(bkRandom);
    case TTipKind::Timer:
        return std::make_unique<TPlaceTip>(TTipKind::Timer, "Timer", true);
    case TTipKind::CornerStone:
        return std::make_unique<TCornerStoneTip>();
    case TTipKind::ClearField:
        return std::make_unique<TClearFieldTip>();
    case TTipKind::ColorCell:
        return std::make_unique<TLayerCellTip>(true);
    case TTipKind::BrickFill:
        return std::make_unique<TPlaceTip>(TTipKind::BrickFill, "BrickFill", false);
    case TTipKind::ArmourCell:
        return std::make_unique<TLayerCellTip>(false);
    case TTipKind::ChargeBonus:
        return std::make_unique<TChargeBonusTip>();
    case TTipKind::Marvane:
        return std::make_unique<TMarvaneTip>(monumentColor);
    case TTipKind::Construction:
        return std::make_unique<TScreenTip>(kind, "Construction", TScreenState::Construction,
                                            ConstructionTipDelay);
    case TTipKind::PuzzleScreen:
        return std::make_unique<TScreenTip>(kind, "SCL", TScreenState::Puzzle, 1.5);
    case TTipKind::PuzzleBonusStar:
        return std::make_unique<TScreenTip>(kind, "SCLBonusStar", TScreenState::Puzzle, 1.5);
    case TTipKind::BonusScreen:
        return std::make_unique<TScreenTip>(kind, "BonusScreen", TScreenState::Bonus, 1.0);
    }
    // Reached only for a value outside the listed kinds.
    throw EGError("MakeTip", "unknown tip kind");
}

// ---- layout ----

TTipLayout LayOutTip(double textWidth, double textHeight, double tipsOffWidth, bool forced, bool hasTarget,
                     TTipPoint target) {
    TTipLayout layout;
    // A forced tip has no tips-off box. Only a tip that can be switched off widens to fit the
    // box's caption and gains TipsOffRoom below.
    const double block = forced ? textWidth : std::max(textWidth, tipsOffWidth);
    layout.Width = StepUp(MinTipWidth, block + TextMargin);
    layout.Height = StepUp(MinTipHeight, textHeight + TextRoom) + (forced ? 0.0 : TipsOffRoom);
    TTipPoint centre = ScreenMiddle;
    if (hasTarget) {
        const double dx = ScreenMiddle.X - target.X;
        const double dy = ScreenMiddle.Y - target.Y;
        const double length = std::hypot(dx, dy);
        // A target on the middle itself gives no side to lean to: the dialog stands over it.
        centre = target;
        if (length > 0.0) {
            const double reach = std::hypot(layout.Width / 2.0, layout.Height / 2.0);
            // The centre moves from the target towards the middle by half the dialog's diagonal.
            // Target (400, 496) and a 211 × 223 dialog give a length of 200, a reach of about
            // 153.5 and a centre of (400, 342.5), so Y = 342.5 − 111.5 = 231.
            centre = {target.X + dx / length * reach, target.Y + dy / length * reach};
        }
    }
    // The max with zero keeps clamp's upper bound at or above zero, so a dialog larger than the
    // screen sits at its left or top edge.
    layout.X = std::clamp(centre.X - layout.Width / 2.0, 0.0, std::max(0.0, ScreenWidth - layout.Width));
    layout.Y = std::clamp(centre.Y - layout.Height / 2.0, 0.0, std::max(0.0, ScreenHeight - layout.Height));
    return layout;
}

std::vector<std::string> WrapTipText(const std::string& text, double maxWidth,
                                     const std::function<double(const std::string&)>& width) {
    std::vector<std::string> lines;
    std::string line;
    std::string word;
    // Adds the finished word to the line, breaking first when the joined line would be wider than
    // maxWidth. A word that alone is too wide still takes a line of its own, and the empty words
    // left by repeated spaces are ignored.
    auto endWord = [&] {
        if (word.empty()) {
            return;
        }
        const std::string joined = line.empty() ? word : line + " " + word;
        // With maxWidth 100, width("aa bb") 90 and width("aa bb cc") 130, the text "aa bb cc"
        // yields "aa bb" and then "cc".
        if (!line.empty() && width(joined) > maxWidth) {
            lines.push_back(line);
            line = word;
        } else {
            line = joined;
        }
        word.clear();
    };
    for (char c : text) {
        if (c == ' ') {
            endWord();
        } else if (c == '\n') {
            endWord();
            lines.push_back(line);
            line.clear();
        } else if (c != '\r') {
            word += c;
        }
    }
    endWord();
    // A trailing empty line is not added, so empty text gives no lines at all.
    if (!line.empty()) {
        lines.push_back(line);
    }
    return lines;
}

// ---- TTipManager ----

TTipManager::TTipManager(ITipHost& host) : FHost(host) {
    // The order is the priority: Update activates the first unseen tip in this list whose
    // Condition holds.
    for (TTipKind kind :
         {TTipKind::Match, TTipKind::Bricks, TTipKind::Bonus1, TTipKind::Bonus2, TTipKind::Bonus3,
          TTipKind::Timer, TTipKind::CornerStone, TTipKind::ClearField, TTipKind::ColorCell,
          TTipKind::BrickFill, TTipKind::ArmourCell, TTipKind::ChargeBonus}) {
        AddTip(MakeTip(kind));
    }
}

void TTipManager::AddTip(PTip tip) {
    // Seen comes from the host's record under the tip's name, so a tip opened in an earlier
    // session stays seen as long as that record holds.
    tip->Seen = FHost.HasSeen(tip->Name());
    FTips.push_back(std::move(tip));
}

void TTipManager::RemoveTips(TTipKind kind) {
    // An active tip of the removed kind is closed or dropped first, so no dialog stays open for a
    // tip that no longer exists.
    if (TTip* active = ActiveTip(); active && active->Kind() == kind) {
        ScreenChanging();
    }
    std::erase_if(FTips, [kind](const PTip& tip) { return tip->Kind() == kind; });
}

void TTipManager::AddMarvaneTip(char monumentColor) {
    const PTip tip = MakeTip(TTipKind::Marvane, monumentColor);
    // This tip is made only to learn the name that the new one would have.
    const bool waiting = std::any_of(FTips.begin(), FTips.end(), [&tip](const PTip& t) {
        return t->Kind() == TTipKind::Marvane && t->Name() == tip->Name() && !t->Seen;
    });
    if (waiting) {
        return;
    }
    // The marble of another monument's colour waits no longer: this level has none of it.
    if (TTip* active = ActiveTip(); !active || active->Kind() != TTipKind::Marvane) {
        // When a marble tip is active, every other marble tip is kept as well.
        std::erase_if(FTips, [](const PTip& t) { return t->Kind() == TTipKind::Marvane && !t->Active; });
    }
    AddTip(MakeTip(TTipKind::Marvane, monumentColor));
}

TTip* TTipManager::ActiveTip() const {
    for (const PTip& tip : FTips) {
        // Update activates a tip only while none is active, and this returns the first one it
        // finds.
        if (tip->Active) {
            return tip.get();
        }
    }
    return nullptr;
}

bool TTipManager::UsesGameClock() const {
    const TScreenState screen = FHost.Screen();
    // FrameSeconds is told whether the screen is the game or the puzzle screen; delays and the
    // cooldown advance by what it returns.
    return screen == TScreenState::Game || screen == TScreenState::Puzzle;
}

void TTipManager::Update() {
    if (FHost.TipsDisabled()) {
        return;
    }
    if (TTip* tip = ActiveTip()) {
        UpdateActive(*tip);
        return;
    }
    const TScreenState screen = FHost.Screen();
    // While a sublevel ends, no new tip starts except on the map and construction screens; an
    // active tip is still advanced above.
    if (screen != TScreenState::Map && screen != TScreenState::Construction && FHost.SublevelEnding()) {
        return;
    }
    FCooldown -= FHost.FrameSeconds(UsesGameClock());
    if (FCooldown >= 0.0) {
        return;
    }
    const bool tipsOn = FHost.TipsEnabled();
    for (const PTip& tip : FTips) {
        // Forced tips come even with tips switched off, and a seen tip never comes again.
        if ((tip->IsForced() || tipsOn) && !tip->Seen && tip->Condition(FHost)) {
            Activate(*tip);
            return;
        }
    }
}

void TTipManager::Activate(TTip& tip) {
    tip.Active = true;
    tip.Delay = tip.DelaySeconds();
    // Setting the cooldown here covers a tip that UpdateActive drops unopened, which does not
    // reset it; Close resets it again for an opened tip.
    FCooldown = CooldownSeconds;
}

void TTipManager::UpdateActive(TTip& tip) {
    if (tip.Seen) {
        // Opened before: the dialog went away without the manager (the screen's own keys).
        if (!FHost.TipDialogVisible()) {
            Close(tip);
        }
        return;
    }
    tip.Delay -= FHost.FrameSeconds(UsesGameClock());
    if (tip.Delay >= 0.0) {
        return;
    }
    // The wait may have outlasted the moment: the tip waits for another.
    if (!FHost.HasTipDialog() || !tip.CanShowNow(FHost)) {
        // Seen stays false, so Condition is tested again on a later Update once the cooldown set
        // at activation has run out.
        tip.Active = false;
        return;
    }
    Open(tip);
}

void TTipManager::Open(TTip& tip) {
    PGXMLNode node = FHost.TipConfig(tip.Id());
    // Every tip needs a Tip element with its Id; when one is missing, this throws and names the
    // tip.
    if (!node) {
        throw EGError("TTip.Config", "no Tip element with Id \"" + tip.Id() + "\" for " + tip.Name());
    }
    TTipView view;
    view.Name = tip.Name();
    view.Lines = WrapTipText(FHost.Translate(node->GetStringDef("Text", "")), MaxTextWidth,
                             [this](const std::string& line) { return FHost.TextWidth(line); });
    for (const std::string& line : view.Lines) {
        // The dialog's text width is that of its widest wrapped line.
        view.TextWidth = std::max(view.TextWidth, FHost.TextWidth(line));
    }
    // Three lines with a line height of 18 give a text height of 54.
    view.TextHeight = FHost.LineHeight() * static_cast<double>(view.Lines.size());
    view.Forced = tip.IsForced();
    view.ClosesOnAction = tip.ClosesOnAction();
    // A target at the zero point counts as none; tips use it to ask for a centred dialog without
    // an arrow.
    view.HasTarget = tip.Target != TTipPoint{};
    view.Target = tip.Target;
    view.Arrow = tip.Arrow;
    const TTipLayout layout = LayOutTip(view.TextWidth, view.TextHeight, FHost.TipsOffCaptionWidth(),
                                        view.Forced, view.HasTarget, tip.Target);
    view.X = layout.X;
    view.Y = layout.Y;
    view.Width = layout.Width;
    view.Height = layout.Height;
    // Seen is set and stored with the host before the dialog shows, so the tip counts as read even
    // if the dialog closes at once.
    tip.Seen = true;
    FHost.MarkSeen(tip.Name());
    FHost.ShowTipDialog(view);
}

void TTipManager::Close(TTip& tip) {
    tip.Active = false;
    // Only a visible dialog is hidden, but the tip ends and the cooldown restarts either way.
    if (FHost.TipDialogVisible()) {
        FHost.HideTipDialog();
    }
    FCooldown = CooldownSeconds;
}

void TTipManager::CloseActive() {
    // A tip still waiting out its delay stays active.
    if (TTip* tip = ActiveTip(); tip && tip->Seen) {
        Close(*tip);
    }
}

void TTipManager::TipsOffClicked() {
    // Tips are switched off with the host first, so later Updates offer only forced tips.
    FHost.SwitchTipsOff();
    CloseActive();
}

bool TTipManager::PlayerActed() {
    // A tip still waiting for its delay has not been read yet: only one on show goes.
    TTip* tip = ActiveTip();
    // Returns true only when it has closed a dialog on show.
    if (!tip || !tip->Seen || !tip->ClosesOnAction() || !FHost.TipDialogVisible()) {
        return false;
    }
    Close(*tip);
    return true;
}

void TTipManager::ScreenChanging() {
    TTip* tip = ActiveTip();
    if (!tip) {
        return;
    }
    if (tip->Seen) {
        Close(*tip);
    } else {
        // A tip not yet opened is only deactivated. It stays unseen and may come again, and the
        // cooldown is not reset.
        tip->Active = false;
    }
}

} // namespace qm
