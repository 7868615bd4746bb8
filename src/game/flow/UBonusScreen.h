#pragma once

// The bonus screen: the player's extra bonuses on a stone tablet of twelve cells, the one the
// bonus bar charges lit and shown large in the niche beside it, a panel telling what a bonus does
// while the pointer rests on its cell, and bonuses won since the last visit arriving in the next
// free cells. A won bonus belongs to the player the moment its arrival starts (and is saved then):
// the arrival is only its picture, so closing the game halfway through loses nothing.

#include "UGAnimotion.h"
#include "UGWidDialog.h"
#include "UGWidScreen.h"
#include "UGWidget.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qm {

class TGameManager;
class TPlayer;
struct TPlayerData;

namespace bonusscreen {

constexpr int SlotCount = 12;
// The first extra-bonus kind; a bonus's tip is numbered by its kind less this.
constexpr int32_t FirstExtraKind = 4;
// The large picture of the chosen bonus stands in the niche here.
constexpr double ChosenX = 575;
constexpr double ChosenY = 222;
constexpr double ArrivalSeconds = 1.5;
// A hot area is this wide and high, centred on its cell.
constexpr double HotAreaSize = 56;

struct TSlotCentre {
    double X = 0.0;
    double Y = 0.0;
};
// The centre of a cell of the tablet: three columns, four rows filled from the bottom up. Raises
// "bonusscreen.SlotCentre" for a slot outside 0..11.
TSlotCentre SlotCentre(int slot);

struct TArrival {
    int32_t Kind = 0;
    int Slot = 0;
    bool operator==(const TArrival&) const = default;
};
// Every pending bonus becomes owned now, in the pending list's order (the first owned one is
// chosen when none was), each arriving in the cell after the bonuses owned before it.
std::vector<TArrival> ReceivePendingBonuses(TPlayer& player);

// The owned bonus in a cell, or 0 for an empty cell.
int32_t BonusInSlot(const TPlayerData& progress, int slot);

} // namespace bonusscreen

// The panel of one bonus kind: its picture over the lines that tell what it does, laid out from
// its "BonusTip" element of the game configuration (the text's first line is the bonus's name,
// which the panel leaves to the picture).
class TBonusTip : public TGWidDialog {
public:
    static constexpr const char* Font = "FntTxtWhite";
    static constexpr const char* StyleName = "BonusTipStyle";
    static constexpr double DissolveSeconds = 0.3;
    // Widths grow in steps, so that panels of similar texts match.
    static constexpr double BaseWidth = 91;
    static constexpr double WidthStep = 40;
    static constexpr double Margin = 40;

    // Raises "TBonusTip.Config" naming the tip when the configuration has no element for it.
    TBonusTip(TGAppData& data, int index);

    std::string GetClassName() const override { return "BonusTip"; }
    void DrawSelf() override;
    void Show() override;
    void Hide() override;

    const std::vector<std::string>& Lines() const { return FLines; }

private:
    void ReadConfig(const IGXMLNode& element);

    int FIndex;
    std::string FIcon;
    double FIconWidth = 0.0;
    double FIconHeight = 0.0;
    std::unique_ptr<TGInterfaceAnimotion> FIconAnimotion;
    std::vector<std::string> FLines;
    double FTextWidth = 0.0;
};

class TBonusScreen;

// The invisible square over one cell of the tablet: hovering shows the tip of the bonus in it,
// a press chooses that bonus.
class TTipHotArea : public TGWidget {
public:
    TTipHotArea(TGAppData& data, TBonusScreen& screen, int slot);

    std::string GetClassName() const override { return "TipHotArea"; }
    bool AcceptsMouse() const override { return true; }
    void MouseEnter() override;
    void MouseLeave() override;
    void MouseDown(int button, const TGInputState& state) override;

private:
    TBonusScreen& FScreen;
    int FSlot;
};

class TBonusScreen : public TGWidScreen {
public:
    static constexpr const char* ClassName = "BonusScreen";
    // The eye on the tablet blinks again this long after its last blink.
    static constexpr double EyePauseSeconds = 5.0;
    // With the automatic player, the screen goes on by itself after this long.
    static constexpr double AutoPressSeconds = 2.0;

    explicit TBonusScreen(TGAppData& data);
    ~TBonusScreen() override;

    std::string GetClassName() const override { return ClassName; }
    void AfterLoad() override;
    void ScreenShown() override;
    void KeyDown(int key, const TGInputState& state) override;
    // The tablet answers presses on its cells only.
    void MouseDown(int, const TGInputState&) override {}
    void MouseUp(int, const TGInputState&) override {}
    void Tick(uint32_t counter, const TGInputState& state) override;
    TGFrameMotion FrameMotion() const override { return fmLively; }

    // The hot areas' doings.
    void ShowTipOfSlot(int slot, bool visible);
    void ChooseSlot(int slot);
    // Leaves to the construction screen or the board; arrivals still playing are cut short.
    void Continue();

    int ArrivalsPlaying() const;
    int32_t DisplayedKind() const { return FDisplayedKind; }

private:
    struct TArrivalAni {
        PGAnimotion Animotion;
        int Slot = 0;
    };

    TGameManager& Manager() const;
    TGWidget& Named(const std::string& name) const;
    PGXMLNode GamesAni(const char* name) const;

    void ScreenOpened();
    void DrawScenery();
    void DrawTablet();
    void Bookkeeping();
    void RebuildOwned();
    PGAnimotion OwnedAnimotion(int32_t kind, int slot) const;
    PGAnimotion ArrivalAnimotion(int slot) const;
    void RebuildChosen(int32_t kind);
    void StepEye();
    void Leave();
    void LoadScreenResources();
    void AutoPlay();

    std::vector<PGAnimotion> FOwnedAnis;
    std::vector<TArrivalAni> FArrivalAnis;
    PGAnimotion FSelectedAni;
    int32_t FDisplayedKind = 0;
    PGAnimotion FEyeAni;
    double FEyeTimer = 0.0;
    double FShownFor = 0.0;
    bool FLeft = false;
    bool FAutoChosen = false;
};

void RegisterBonusScreen();

} // namespace qm
