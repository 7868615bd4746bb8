#pragma once

// The large map of unexplored land on the puzzle screen. Shown after the first win of a secret
// level, it reveals the region of the map just completed: the map's picture shrinks onto its
// place and fades, the region flashes in, and sparkles scatter and fall. The regions of earlier
// maps stand on the map already. A press on it hides it and calls its click handler.

#include "UGAnimotion.h"
#include "UGWidget.h"
#include "USecretMapArt.h"

#include <functional>
#include <string>

namespace qm {

class TTerraIncognitaWidget : public TGWidget {
public:
    static constexpr const char* ClassName = "TerraIncognitaWidget";
    static constexpr double MapX = 157.5;
    static constexpr double MapY = 94.5;
    // The regions of earlier maps stand at whole pixels.
    static constexpr int RegionsX = 157;
    static constexpr int RegionsY = 94;
    static constexpr double BorderWidth = 3.0;
    static constexpr const char* LargeMap = "ui/mapscreen/maps/Maps";
    static constexpr const char* LargeMapBorder = "ui/mapscreen/maps/MapBorder";
    static constexpr const char* Sparkle = "stuff/Glow";
    static constexpr double EffectSeconds = 1.0;
    static constexpr double RegionSeconds = 1.5;
    static constexpr double MapPartSeconds = 2.0;
    // The sparkles start once the map picture has shrunk this long.
    static constexpr double SparklesAfter = 0.2;
    static constexpr double FramesPerSecond = 25.0;
    static constexpr int MinSparkles = 50;
    static constexpr int MaxSparkles = 70;

    using TGWidget::TGWidget;
    std::string GetClassName() const override { return ClassName; }
    void AfterLoad() override;
    void Show() override;
    void Hide() override;
    void DrawSelf() override;
    void MouseDown(int button, const TGInputState& state) override;
    // The land hides and hands over to its click handler, as a press of the mouse does.
    void Press();
    bool AcceptsMouse() const override { return true; }

    // Where the widget reads the maps and draws; without one, the campaign's.
    void SetArt(ISecretMapArt* art) { FArt = art; }
    ISecretMapArt* Art() const;
    void SetClickHandler(std::function<void()> handler) { FClickHandler = std::move(handler); }
    // Called when the reveal starts and when the widget hides: the puzzle screen's time bar stands
    // still in between.
    std::function<void()> OnShown;
    std::function<void()> OnHidden;

    // The number of the map revealed now (the maps completed, the new one included).
    int RevealedMap() const;
    // The region's name and the centre of its place on the screen.
    std::string RegionSpriteName() const;
    TGPointD RegionCentre() const;
    // The seconds the map picture has been drawn since the reveal began.
    double RevealSeconds() const { return FRevealSeconds; }
    const PGAnimotion& RegionAnimotion() const { return FRegionAni; }
    const PGAnimotion& MapPartAnimotion() const { return FMapPartAni; }
    const PGAnimotion& SparkleAnimotion() const { return FSparkleAni; }

private:
    void StartReveal();
    void BuildRegion(ISecretMapArt& art, TGPointD centre);
    void BuildMapPart(ISecretMapArt& art, TGPointD centre);
    void BuildSparkles(ISecretMapArt& art, TGPointD centre);
    double FrameStep() const;

    ISecretMapArt* FArt = nullptr;
    std::function<void()> FClickHandler;
    PGAnimotion FRegionAni;
    PGAnimotion FMapPartAni;
    PGAnimotion FSparkleAni;
    double FRevealSeconds = 0.0;
};

void RegisterTerraIncognitaClasses();

} // namespace qm
