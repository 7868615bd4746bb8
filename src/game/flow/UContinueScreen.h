#pragma once

// What the screens between the game's chapters share (credits, congratulations, welcome and the
// help host): the sky of the hour behind them, one way on that Enter, Escape and Space take as
// well as their button, taken only once, and blocks of text laid out from the game configuration.

#include "UGWidScreen.h"

#include <functional>
#include <string>
#include <vector>

namespace qm {

class TGameManager;

// A text of the game configuration drawn line under line: the element's text is translated and
// split at its line breaks; "Font", "X" and "Y" place the first line, and "Color" (opaque white
// when not given) tints it.
class TScreenTextBlock {
public:
    // Reads the first element of that name; a text taking one number is formatted with `number`.
    void Load(const IGXMLNode& config, const std::string& element, const int* number = nullptr);
    // Reads that element.
    void LoadElement(const IGXMLNode& node, const int* number = nullptr);
    // Draws with the first line's top-left moved by (dx, dy), for a block placed inside a widget.
    void Draw(TGAppData& data, double dx = 0.0, double dy = 0.0) const;
    const std::vector<std::string>& Lines() const { return FLines; }

private:
    std::vector<std::string> FLines;
    std::string FFont;
    double FX = 0.0;
    double FY = 0.0;
    uint32_t FColor = 0;
};

// The text's lines, split at "\n" (a "\r" before it is dropped).
std::vector<std::string> SplitTextLines(const std::string& text);

class TContinueScreen : public TGWidScreen {
public:
    // With the automatic player, the way on is taken after this long.
    static constexpr double AutoPressSeconds = 0.5;

    using TGWidScreen::TGWidScreen;

    void AfterLoad() override;
    void Tick(uint32_t counter, const TGInputState& state) override;
    void KeyDown(int key, const TGInputState& state) override;
    TGFrameMotion FrameMotion() const override { return fmLively; }

    // The screen's way on; a second call before the screen goes changes nothing.
    void Continue();
    bool Continued() const { return FContinued; }

    // Set when the automatic player runs: these screens go on by themselves.
    static bool AutoPress;

protected:
    // Leaves the screen another way than its own, once, as Continue does.
    void ContinueTo(const std::function<void(TGameManager&)>& leave);
    // The named widget anywhere below the screen; raises naming the screen when there is none.
    TGWidget& Named(const std::string& name) const;
    // The sky of the hour, its sun or moon and its clouds, when the game runs.
    void DrawSky() const;
    TGameManager* Manager() const;
    // The game configuration, when the screen runs in the game.
    const IGXMLNode* GameConfig() const;

private:
    double FShownFor = 0.0;
    bool FContinued = false;
};

} // namespace qm
