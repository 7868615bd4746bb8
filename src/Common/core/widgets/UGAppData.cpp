/*
 * Extends the base application data with the widget layer. It registers the engine's widget
 * classes, then builds the style manager from a visual context pointing at the base's clock,
 * resources, device, configuration and dictionary.
 */
#include "UGAppData.h"
#include "UGWidgetClasses.h"
#include "UGWidgetStyle.h"

namespace qm {

TGAppData::TGAppData(const TGAppStartInfo& info) : TGBaseAppData(info) {
    RegisterEngineWidgetClasses();
    TGVisualContextRec context;
    context.Timer = InterfaceClock.get();
    context.ResManager = ResManager.get();
    context.Device = Device.get();
    context.Config = Config;
    context.Dictionary = Dictionary.get();
    context.AppData = this;
    WidgetStyles = std::make_unique<TGWidgetStyleManager>(context);
    ShowSystemCursor = false;
}

TGAppData::~TGAppData() {
    // Widgets draw through the styles, so the tree goes first.
    WidgetManager.reset();
    WidgetStyles.reset();
}

} // namespace qm
