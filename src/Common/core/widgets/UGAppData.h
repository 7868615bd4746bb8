#pragma once

#include "UGBaseAppData.h"
#include "UGWidgetInput.h"

#include <memory>

namespace qm {

class TGWidgetStyleManager;

// Adds the widget machinery to the engine's root object.
class TGAppData : public TGBaseAppData {
public:
    explicit TGAppData(const TGAppStartInfo& info);
    ~TGAppData() override;

    // Every widget style of the core configuration, read once at start.
    std::unique_ptr<TGWidgetStyleManager> WidgetStyles;
    // The manager of the current screen tree; empty until the first screen is shown.
    std::unique_ptr<IGWidgetInput> WidgetManager;
    bool ShowSystemCursor = false;
    // Set where much of what is drawn changes (a new screen, the end of a sublevel): once the
    // frame is presented, the device evicts the managed textures and the request is cleared.
    bool TextureEvictionRequested = false;
    // Set by a screen to end the program the ordinary way: the frame loop stops after this frame
    // and its owner tears the game down as when the window is closed.
    bool CloseRequested = false;
};

} // namespace qm
