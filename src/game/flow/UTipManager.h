#pragma once

// Tips: one-time explanations that open in the screen's "TipDialog" the first time the situation
// they explain arises (a possible match, a brick about to land, a special on the board, the time
// running low ...). Each tip is shown at most once per player: its name joins the player's seen
// names when its dialog opens. Most tips point at what they explain with an arrow and obey the
// player's tips switch; the forced ones (the monument's marble and the tips of the construction,
// puzzle and bonus screens) come even with the switch off.
//
// The manager decides when a tip comes and where its dialog stands; the host answers what the
// conditions ask about the game and puts the dialog on the screen.

#include "UGXMLNode.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qm {

class TField;
enum class TScreenState : uint8_t;

// What a tip's arrow looks like: one arrow pointing down at the target, or a pair of arrows
// round two neighbouring cells of one row or of one column.
enum class TTipArrow : uint8_t { Pointer = 0, RowPair = 1, ColumnPair = 2 };

struct TTipPoint {
    double X = 0.0;
    double Y = 0.0;
    bool operator==(const TTipPoint&) const = default;
};

// A brick of the work zone as the bricks tip sees it.
struct TTipBrick {
    int State = 0;
    double X = 0.0;
    double Y = 0.0;
};

// The dialog of a tip as the host puts it on the screen.
struct TTipView {
    std::string Name;
    std::vector<std::string> Lines;
    double X = 0.0;
    double Y = 0.0;
    double Width = 0.0;
    double Height = 0.0;
    double TextWidth = 0.0;
    double TextHeight = 0.0;
    // The tips-off check box shows for tips that obey the switch.
    bool Forced = false;
    // The player's next press anywhere closes the tip, so the dialog does not keep the screen's
    // presses to itself.
    bool ClosesOnAction = false;
    bool HasTarget = false;
    TTipPoint Target;
    TTipArrow Arrow = TTipArrow::Pointer;
};

class ITipHost {
public:
    virtual ~ITipHost() = default;

    // ---- what the conditions look at ----
    virtual TScreenState Screen() const = 0;
    // The game screen is on show, not busy with an effect, and its board is visible and in play.
    virtual bool PlayScreenReady() const = 0;
    // No dialog but the tip's own is up on the current screen.
    virtual bool ScreenAtRest() const = 0;
    // A won or lost sublevel is ending on the game screen.
    virtual bool SublevelEnding() const = 0;
    // The field on play, or none.
    virtual TField* Field() const = 0;
    // The share of the time bar left (0 to 1) while the bar runs; none while it fills, drains
    // or stands.
    virtual std::optional<double> RunningTimeShare() const = 0;
    virtual std::vector<TTipBrick> WorkZoneBricks() const = 0;
    virtual bool StoneOnPlatform() const = 0;
    virtual int SelectedExtraBonus() const = 0;
    virtual int Level() const = 0;
    // The marble colour ('1' to '8') of the level's monument.
    virtual char MonumentColor() const = 0;

    // ---- the player ----
    // The player's tips switch (the options' "tips on or off").
    virtual bool TipsEnabled() const = 0;
    virtual void SwitchTipsOff() = 0;
    virtual bool HasSeen(const std::string& name) const = 0;
    virtual void MarkSeen(const std::string& name) = 0;

    // ---- configuration and time ----
    // The game configuration switches every tip off.
    virtual bool TipsDisabled() const = 0;
    // The Tip element of that id, or null.
    virtual PGXMLNode TipConfig(const std::string& id) const = 0;
    virtual std::string Translate(const std::string& text) const = 0;
    // This frame's seconds of the game clock (which stops with play) or of the interface clock.
    virtual double FrameSeconds(bool gameClock) const = 0;

    // ---- the dialog ----
    // The text's size in the tip font.
    virtual double TextWidth(const std::string& text) const = 0;
    virtual double LineHeight() const = 0;
    // The width of the tips-off check box's caption, which the dialog must leave room for.
    virtual double TipsOffCaptionWidth() const = 0;
    // The current screen has a "TipDialog".
    virtual bool HasTipDialog() const = 0;
    virtual bool TipDialogVisible() const = 0;
    virtual void ShowTipDialog(const TTipView& view) = 0;
    virtual void HideTipDialog() = 0;
};

// The tip kinds. The first twelve are the manager's own; the others come with their screens.
enum class TTipKind : uint8_t {
    Match,
    Bricks,
    Bonus1,
    Bonus2,
    Bonus3,
    Timer,
    CornerStone,
    ClearField,
    ColorCell,
    BrickFill,
    ArmourCell,
    ChargeBonus,
    Marvane,
    Construction,
    PuzzleScreen,
    PuzzleBonusStar,
    BonusScreen,
};

class TTip {
public:
    virtual ~TTip() = default;

    virtual TTipKind Kind() const = 0;
    // The name under which the tip is stored among the seen names: "T" + its id + "Tip".
    std::string Name() const { return "T" + Id() + "Tip"; }
    // The id of its Tip element in the game configuration.
    virtual std::string Id() const = 0;
    // A forced tip comes even with the tips switched off, and its dialog has no tips-off box.
    virtual bool IsForced() const { return false; }
    // The player's next action closes the tip.
    virtual bool ClosesOnAction() const { return !IsForced(); }
    // The tip may open now: by default on the game screen at rest.
    virtual bool CanShowNow(const ITipHost& host) const;
    // The situation the tip explains is there; may set the target and the arrow.
    virtual bool Condition(ITipHost& host) = 0;
    virtual double DelaySeconds() const { return 0.0; }

    bool Active = false;
    bool Seen = false;
    double Delay = 0.0;
    // (0, 0) when the tip points at nothing.
    TTipPoint Target;
    TTipArrow Arrow = TTipArrow::Pointer;

protected:
    // The time bar's level (a share of the full bar) at or under which the tip may come, from
    // its Tip element; `fallback` when the element gives none.
    double TimeBarValue(const ITipHost& host, double fallback) const;
    // The time bar runs and has fallen to the tip's level.
    bool TimeBarAtOrBelow(const ITipHost& host, bool strictly) const;
};

using PTip = std::unique_ptr<TTip>;

// A tip of that kind; the monument's marble tip takes its colour ('1' to '8').
PTip MakeTip(TTipKind kind, char monumentColor = '1');

// Where a tip's dialog stands and how large it is: sizes grow in steps so the frame keeps its
// pattern, and a dialog with a target stands beside it on the side of the screen's middle.
struct TTipLayout {
    double X = 0.0;
    double Y = 0.0;
    double Width = 0.0;
    double Height = 0.0;
};
TTipLayout LayOutTip(double textWidth, double textHeight, double tipsOffWidth, bool forced, bool hasTarget,
                     TTipPoint target);

// Breaks a text into lines no wider than `maxWidth`, at spaces and at line ends.
std::vector<std::string> WrapTipText(const std::string& text, double maxWidth,
                                     const std::function<double(const std::string&)>& width);

class TTipManager {
public:
    // Creates the twelve tips of play, in the order they are tried.
    explicit TTipManager(ITipHost& host);

    // Once a frame: runs the active tip, or tries the tips in order once the pause after the
    // last one is over.
    void Update();
    // The player pressed on the screen or went on: the tip on show goes if it closes on action.
    // True when a tip went, so that the press is spent on it.
    bool PlayerActed();
    // The screen is about to change: the tip on show is closed, and a tip still waiting for its
    // dialog is dropped (the next screen may have no dialog for it); it can come again later.
    void ScreenChanging();
    // Closes the tip on show (its close button, its keys).
    void CloseActive();
    // The tips-off box was ticked: the switch goes off and the tip closes.
    void TipsOffClicked();

    // Adds a tip at the end of the list; it is seen already when its name is among the player's.
    void AddTip(PTip tip);
    void RemoveTips(TTipKind kind);
    // A level was prepared afresh: the tip of its monument's marble waits, unless seen.
    void AddMarvaneTip(char monumentColor);

    TTip* ActiveTip() const;
    const std::vector<PTip>& Tips() const { return FTips; }
    double Cooldown() const { return FCooldown; }

    // Seconds between one tip's end and the next one's start.
    static constexpr double CooldownSeconds = 1.0;
    // The widest line of a tip's text.
    static constexpr double MaxTextWidth = 300.0;

private:
    void Activate(TTip& tip);
    void UpdateActive(TTip& tip);
    void Open(TTip& tip);
    void Close(TTip& tip);
    bool UsesGameClock() const;

    ITipHost& FHost;
    std::vector<PTip> FTips;
    double FCooldown = 0.0;
};

} // namespace qm
