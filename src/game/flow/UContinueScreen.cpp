/*
 * Draws the game's sky behind the continue screen's widgets and hands control to the game manager
 * when the player presses Enter, Escape or Space, or by itself after AutoPressSeconds of interface
 * time when AutoPress is set. It also loads translated text blocks from the game configuration and
 * draws them line by line. ContinueTo sets FContinued before leaving, so the screen leaves only
 * once, and Tick stops counting after that.
 */
#include "UContinueScreen.h"

#include "UBackground.h"
#include "UDictionary.h"
#include "UGAppData.h"
#include "UGError.h"
#include "UGFont.h"
#include "UGKeys.h"
#include "UGResManager.h"
#include "UGStrings.h"
#include "UGTimer.h"
#include "UGameData.h"
#include "UGameManager.h"
#include "USafeFormat.h"
#include "UStandInScreens.h"

#include <cmath>

namespace qm {

bool TContinueScreen::AutoPress = false;

namespace {

constexpr uint32_t TextColor = 0xFFFFFFFF;

} // namespace

// ---- TScreenTextBlock ----

std::vector<std::string> SplitTextLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    // The test is <= so the text after the last newline still becomes a line: "a\nb" gives "a" and
    // "b", "a\n" gives "a" and "", and "" gives one empty line.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(start, end - start);
        // Drops the carriage return of CRLF line ends so it is not drawn.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

void TScreenTextBlock::Load(const IGXMLNode& config, const std::string& element, const int* number) {
    PGXMLCollection items = config.GetCollection(element);
    // Only the first matching element is read; having none is an error.
    if (items->Count() == 0) {
        throw EGError("TScreenTextBlock.Load",
                      Format("the game configuration has no \"%s\"", element.c_str()));
    }
    LoadElement(*items->GetItem(0), number);
}

void TScreenTextBlock::LoadElement(const IGXMLNode& node, const int* number) {
    std::string text = Translate(Trim(node.GetText()));
    // When a number is given, it is put into the translated text before the text is split into
    // lines.
    if (number) {
        text = SafeFormat(text, {*number});
    }
    FLines = SplitTextLines(text);
    FFont = node.GetString("Font");
    FX = node.GetInt("X");
    FY = node.GetInt("Y");
    FColor = node.GetColorDef("Color", TextColor);
}

void TScreenTextBlock::Draw(TGAppData& data, double dx, double dy) const {
    // With no resource manager or no such font, the block draws nothing and raises no error.
    if (!data.ResManager || !data.ResManager->HasFont(FFont)) {
        return;
    }
    TGFont& font = data.GetFont(FFont);
    double y = FY + dy;
    for (const std::string& line : FLines) {
        font.DrawString(line, FColor, FX + dx, y);
        // Each line moves down by its own measured height, cut to whole pixels, so 17.6 gives 17.
        y += std::trunc(font.MeasureString(line).Height);
    }
}

// ---- TContinueScreen ----

void TContinueScreen::AfterLoad() {
    TGWidScreen::AfterLoad();
    // The sky is drawn before the widgets each frame, so it sits behind them.
    OnBeforeDraw = [this](TGWidget&) { DrawSky(); };
}

TGameManager* TContinueScreen::Manager() const {
    // This is null when no game manager exists, and callers then skip their work.
    return GameManagerExists() ? &TheGameManager() : nullptr;
}

const IGXMLNode* TContinueScreen::GameConfig() const {
    const auto* data = dynamic_cast<const TGameData*>(&AppData());
    return data ? data->GameConfig.get() : nullptr;
}

TGWidget& TContinueScreen::Named(const std::string& name) const {
    for (TGWidgetIterator it(const_cast<TContinueScreen*>(this)); it.Current(); it.Next()) {
        if (it.Current() != this && it.Current()->Name == name) {
            return *it.Current();
        }
    }
    throw EGError("TContinueScreen.Named",
                  Format("the %s has no widget \"%s\"", GetClassName().c_str(), name.c_str()));
}

void TContinueScreen::DrawSky() const {
    if (TGameManager* manager = Manager()) {
        TBackground& background = manager->Background();
        background.UpdateTint();
        background.DrawSky();
        background.DrawSunAndMoon();
        background.DrawClouds();
    }
}

void TContinueScreen::Tick(uint32_t counter, const TGInputState& state) {
    TGWidScreen::Tick(counter, state);
    // After continuing, the time stops counting, so AutoPress cannot fire again.
    if (!IsVisible() || FContinued) {
        return;
    }
    if (TGameManager* manager = Manager()) {
        manager->UpdateMusic();
    }
    FShownFor += AppData().InterfaceClock->Step;
    if (AutoPress && FShownFor >= AutoPressSeconds) {
        Continue();
    }
}

void TContinueScreen::KeyDown(int key, const TGInputState& state) {
    TGWidScreen::KeyDown(key, state);
    // Enter with Alt held does not continue.
    const bool enter = key == VK_RETURN && !state.IsKeyDown(VK_MENU);
    if (enter || key == VK_ESCAPE || key == VK_SPACE) {
        Continue();
    }
}

// The screen stays until the end of the frame; a second press before then changes nothing.
void TContinueScreen::Continue() {
    ContinueTo([this](TGameManager& manager) { ContinueFromScreen(manager, GetClassName()); });
}

void TContinueScreen::ContinueTo(const std::function<void(TGameManager&)>& leave) {
    TGameManager* manager = Manager();
    if (FContinued || !manager) {
        return;
    }
    // The flag is set before leave runs, so a nested call made while leaving returns at once.
    FContinued = true;
    leave(*manager);
}

} // namespace qm
