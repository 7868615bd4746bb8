#pragma once

// The credits: the studio's seal and the names of the people who made the game scroll up over
// the sky in a loop. Below the last line rides the quill seal; a named builder who drags it onto
// its place in the corner is offered the hidden level, once.

#include "UContinueScreen.h"

#include <string>
#include <vector>

namespace qm {

// One line of the credits and the font it is drawn in.
struct TCreditLine {
    std::string Text;
    std::string Font;
};

// Where the scrolled credits stand: the scroll's top and the logo's place below the last line.
struct TCreditsScroll {
    static constexpr double StartY = 450.0;
    static constexpr double PixelsPerSecond = 50.0;
    // Once the last line's bottom is above this, the credits start again from below.
    static constexpr double RestartAboveY = -100.0;

    double ScrollY = StartY;
    // Moves the text up by the step's share and starts again once it has left the screen, given
    // the height of all lines together.
    void Advance(double seconds, double textHeight);
};

// Whether a seal dropped with its top left corner there lies on its place.
bool SealDroppedOnPlace(double x, double y);

class TCreditsScreen : public TContinueScreen {
public:
    static constexpr const char* ClassName = "CreditsScreen";
    static constexpr const char* StudioLogo = "ui/credits/StudioSeal";
    static constexpr const char* DraggedSeal = "ui/credits/QuillSeal";
    static constexpr const char* PlacedSeal = "ui/credits/QuillSealPlaced";
    static constexpr const char* SealPlace = "ui/credits/QuillSealPlace";
    static constexpr double TextX = 490.0;
    static constexpr double StudioLogoX = 500.0;
    static constexpr double SealX = 550.0;
    static constexpr double PlacedX = 690.0;
    static constexpr double PlacedY = 365.0;
    static constexpr double PlaceX = 700.0;
    static constexpr double PlaceY = 423.0;

    using TContinueScreen::TContinueScreen;

    std::string GetClassName() const override { return ClassName; }
    void AfterLoad() override;
    void ScreenShown() override;
    void MouseDown(int button, const TGInputState& state) override;
    void MouseMove(const TGInputState& state) override;
    void MouseUp(int button, const TGInputState& state) override;
    void KeyDown(int key, const TGInputState& state) override;

    const std::vector<TCreditLine>& Lines() const { return FLines; }
    bool Dragging() const { return FDragging; }
    bool EggFound() const { return FEggFound; }

private:
    void LoadLines();
    void DrawScroll();
    void DrawSeals();
    void DrawSequence(const std::string& name, double x, double y) const;
    bool SealShown() const;
    bool PlayerNamed() const;
    void OfferHiddenLevel();
    void StartHiddenLevel();

    std::vector<TCreditLine> FLines;
    TCreditsScroll FScroll;
    double FLogoX = 100.0;
    double FLogoY = 100.0;
    bool FDragging = false;
    double FGrabX = 0.0;
    double FGrabY = 0.0;
    double FDragX = 0.0;
    double FDragY = 0.0;
    bool FEggFound = false;
};

void RegisterCreditsScreen();

} // namespace qm
