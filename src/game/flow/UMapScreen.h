#pragma once

// The campaign map between levels: one of the Quill Coast's three regions with the monuments'
// places and the route already travelled, the row of medals won, the history of the current
// monument and the buttons to play on or go back to the menu. After a finished monument its
// medal flies from the middle of the screen into its place in the row; when it arrives the
// player moves on to the next monument (or, past the last one, out of the pass).

#include "UGWidScreen.h"
#include "UGWidget.h"
#include "UMapRules.h"

#include <memory>
#include <string>
#include <vector>

namespace qm {

class TGWidScrollBar;
class TGameManager;
class TYearBar;

// The place of one monument on the map: locked, current or completed, hovered by the pointer.
// In a replay a press on a completed monument picks it for playing again.
class TMarvaneArea : public TGWidget {
public:
    static constexpr int Size = 130;
    TMarvaneArea(TGAppData& data, int level);
    std::string GetClassName() const override { return "MarvaneArea"; }
    bool AcceptsMouse() const override { return true; }
    void MouseEnter() override;
    void MouseLeave() override;
    int Level() const { return FLevel; }
    bool Hovered() const { return FHovered; }

private:
    int FLevel;
    bool FHovered = false;
};

class TMapScreen : public TGWidScreen {
public:
    static constexpr const char* ClassName = "MapScreen";
    static constexpr double MedalFlightSeconds = 1.5;
    // The route to the next monument is drawn over this long after the medal arrived.
    static constexpr double TransferSeconds = 1.5;
    // With the automatic player, play is pressed after this long.
    static constexpr double AutoPressSeconds = 0.5;
    // One region's picture fades into the next's over this long.
    static constexpr double RegionFadeSeconds = 0.6;

    explicit TMapScreen(TGAppData& data);
    ~TMapScreen() override;

    std::string GetClassName() const override { return ClassName; }
    void AfterLoad() override;
    void Tick(uint32_t counter, const TGInputState& state) override;
    void KeyDown(int key, const TGInputState& state) override;
    TGFrameMotion FrameMotion() const override { return fmLively; }

    void PlayClick();
    void MenuClick();
    // The map shows this level as the player's.
    int TargetLevel() const { return FTargetLevel; }
    bool MedalFlying() const { return FMedalLevel > 0; }
    bool TransferRunning() const;
    bool RegionTransitionRunning() const { return FRegionFade < 1.0; }
    int Region() const { return FRegion; }
    const map::TMedalGrowth& MedalGrowth() const { return FMedalGrowth; }

private:
    TGameManager& Manager() const;
    TGWidget& Named(const std::string& name) const;
    TGWidScrollBar& HistoryBar() const;
    void ScreenOpened();
    void MedalArrived();
    void LoadHistory();
    void SelectRegion(int region);
    void ReplayPick(int level);
    void PlaceDoubleClicked(int level);
    void DeveloperKey(int key, const TGInputState& state);
    void HistoryLoaded();
    void ScrollHistory(int lines);
    bool LevelOnMap(int level) const;

    void DrawScenery();
    void DrawMap();
    void DrawRegion(int region, uint32_t color);
    void DrawOverlays();
    void DrawHistory();
    void DrawMonumentPlace(int level);
    void DrawRouteMarks();
    void DrawMapTip(int level);
    void DrawMedalRow();
    void DrawFlyingMedal();
    void DrawProfessor();
    void DrawSequence(const std::string& sequence, double x, double y, double scale, uint32_t color) const;

    int FTargetLevel = 1;
    int FRegion = 0;
    // The region fading out while FRegionFade runs from 0 to 1.
    int FRegionFrom = 0;
    double FRegionFade = 1.0;
    map::TMedalGrowth FMedalGrowth;
    // The medal under the pointer, 0 for none.
    int FMedalHeld = 0;
    std::vector<int> FProfessorGestures;
    double FProfessorTime = 0.0;
    int FMedalLevel = 0;
    double FMedalTime = 0.0;
    double FTransferTime = TransferSeconds;
    double FShownFor = 0.0;
    double FRouteFade = 0.0;
    int FHistoryScroll = 0;
    std::string FHistoryText;
    // The history broken into the panel's lines when first drawn.
    std::vector<std::string> FHistoryLines;
    std::vector<TMarvaneArea*> FAreas;
    std::unique_ptr<TYearBar> FYearBar;
    bool FLeft = false;
};

void RegisterMapScreen();

} // namespace qm
