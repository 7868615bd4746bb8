#pragma once

#include "UScene.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qm {

class TGameData;

// What a scene may need from the main window that opens it.
struct TSceneContext {
    TGameData& Data;
    // True once the sound-loading thread has ended.
    std::function<bool()> SoundsLoaded;
    // Shows a screen of the configuration by name through the widget manager; false when there
    // is none.
    std::function<bool(const std::string& name)> OpenNamedScreen;
};

struct TSceneEntry {
    const char* Name;
    // One line for --help.
    const char* Description;
    std::function<std::unique_ptr<IScene>(TSceneContext& context)> Create;
};

// Every scene that --scene opens by name, in the order --help lists them. A name that is not
// here is looked up as a screen of the configuration.
const std::vector<TSceneEntry>& RegisteredScenes();
// The scene of that name, opened; null when no scene has that name.
std::unique_ptr<IScene> CreateRegisteredScene(const std::string& name, TSceneContext& context);
// "blank, board, ..." for messages.
std::string RegisteredSceneNames();
// The scenes with their descriptions, one per line, for --help.
std::string SceneHelp();

} // namespace qm
