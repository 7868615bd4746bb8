/*
 * Builds the table of scenes that --scene opens by name, and turns each concrete scene class into
 * an IScene through the TSceneOf adapter. The adapter forwards only the input handlers the wrapped
 * class declares, and can carry an autoplay target for scenes with a board. Lookup, the name list
 * and the --help text all read the same table, so its order is the listing order and the first
 * entry with a name wins.
 */
#include "USceneRegistry.h"

#include "UAutoPlayer.h"
#include "UBoardTestScene.h"
#include "UConstructionScene.h"
#include "UGameScreenScene.h"
#include "UIceScene.h"
#include "UMapScene.h"
#include "UParticleScene.h"
#include "URenderTestScene.h"
#include "USoundTestScene.h"
#include "USpecialsScene.h"
#include "USublevelScene.h"
#include "UWidgetGallery.h"
#include "UWorkZoneScene.h"

#include <algorithm>
#include <utility>

namespace qm {

namespace {

// Gives a scene class the scene interface. Scenes take only the input they use: a scene without
// a handler for an input ignores it, and the board scene reads left clicks alone.
template <class TScene> class TSceneOf : public IScene {
public:
    // The autoplay target stays null unless a factory passes a pointer into the owned scene, which
    // lives as long as FScene.
    explicit TSceneOf(std::unique_ptr<TScene> scene, IAutoPlayTarget* autoPlayTarget = nullptr)
        : FScene(std::move(scene)), FAutoPlayTarget(autoPlayTarget) {}

    void Draw() override {
        // The requires-expression is checked at compile time: for a class with no Draw, such as
        // TQuietScene, the override is empty.
        if constexpr (requires(TScene & s) { s.Draw(); }) {
            FScene->Draw();
        }
    }
    void MouseMove(int x, int y, bool leftHeld) override {
        if constexpr (requires(TScene & s) { s.MouseMove(x, y, leftHeld); }) {
            FScene->MouseMove(x, y, leftHeld);
        }
    }
    void MouseDown(int x, int y, int button) override {
        if constexpr (requires(TScene & s) { s.MouseDown(x, y, button); }) {
            FScene->MouseDown(x, y, button);
        } else if constexpr (requires(TScene & s) { s.MouseDown(x, y); }) {
            if (button == LeftButton) {
                FScene->MouseDown(x, y);
            }
        }
    }
    void MouseUp(int x, int y, int button) override {
        if constexpr (requires(TScene & s) { s.MouseUp(x, y, button); }) {
            FScene->MouseUp(x, y, button);
        }
    }
    void KeyDown(int key) override {
        if constexpr (requires(TScene & s) { s.KeyDown(key); }) {
            FScene->KeyDown(key);
        }
    }
    void KeyUp(int key) override {
        if constexpr (requires(TScene & s) { s.KeyUp(key); }) {
            FScene->KeyUp(key);
        }
    }
    IAutoPlayTarget* AutoPlayTarget() override { return FAutoPlayTarget; }

private:
    // Button 0 is the left one in the three-argument form the main window passes on.
    static constexpr int LeftButton = 0;

    std::unique_ptr<TScene> FScene;
    IAutoPlayTarget* FAutoPlayTarget;
};

// A scene that draws nothing of its own: the cleared screen, or a screen the widget manager draws.
struct TQuietScene {};

// Builds the scene from `args`, with no autoplay target.
template <class TScene, class... TArgs> std::unique_ptr<IScene> Plain(TArgs&&... args) {
    return std::make_unique<TSceneOf<TScene>>(std::make_unique<TScene>(std::forward<TArgs>(args)...));
}

std::unique_ptr<IScene> SublevelScene(TSceneContext& context) {
    auto scene = std::make_unique<TSublevelScene>(context.Data);
    // The pointer is taken before the move; moving the unique_ptr keeps the object where it is, so
    // the target stays valid while the adapter owns the scene.
    IAutoPlayTarget* target = scene.get();
    return std::make_unique<TSceneOf<TSublevelScene>>(std::move(scene), target);
}

std::unique_ptr<IScene> GameScreenScene(TSceneContext& context) {
    auto scene = std::make_unique<TGameScreenScene>(context.Data);
    // Screen() is read only after Open(), so the autoplay target is the screen that opening set
    // up.
    scene->Open();
    IAutoPlayTarget* target = scene->Screen();
    return std::make_unique<TSceneOf<TGameScreenScene>>(std::move(scene), target);
}

std::unique_ptr<IScene> WidgetGalleryScene(TSceneContext& context) {
    // The gallery classes are registered before the screen is opened by name, and the widget
    // manager draws it, so the scene itself is a quiet one.
    RegisterWidgetGalleryClasses();
    context.OpenNamedScreen(TWidgetGalleryScreen::ScreenName);
    return Plain<TQuietScene>();
}

} // namespace

const std::vector<TSceneEntry>& RegisteredScenes() {
    // A function-local static: the table is built on the first call and shared after that.
    static const std::vector<TSceneEntry> scenes = {
        {"blank", "the cleared screen alone, the engine's cost at rest",
         [](TSceneContext&) { return Plain<TQuietScene>(); }},
        {TRenderTestScene::SceneName, "sprites in every blend mode, transforms, a panorama and texts",
         [](TSceneContext& c) { return Plain<TRenderTestScene>(c.Data); }},
        {TSoundTestScene::SceneName, "every track and sound of the sound engine in turn",
         [](TSceneContext& c) { return Plain<TSoundTestScene>(c.Data, c.SoundsLoaded); }},
        {TParticleScene::SceneName, "every particle effect of the game in a grid",
         [](TSceneContext& c) { return Plain<TParticleScene>(c.Data); }},
        {TIceScene::SceneName, "frost on a row of cells and on a time bar",
         [](TSceneContext& c) { return Plain<TIceScene>(c.Data); }},
        {"widgets", "every standard widget in its states, and the dialog effects", WidgetGalleryScene},
        {TBoardTestScene::SceneName, "the campaign's sublevels on the bare board",
         [](TSceneContext& c) { return Plain<TBoardTestScene>(c.Data); }},
        {TSublevelScene::SceneName, "the sublevels with the play states and bars (--autoplay plays it)",
         SublevelScene},
        {TSpecialsScene::SceneName, "specials and bonuses placed and fired by key",
         [](TSceneContext& c) { return Plain<TSpecialsScene>(c.Data); }},
        {TGameScreen::ScreenName, "the game screen on level 1's sublevels (--autoplay plays it)",
         GameScreenScene},
        {TConstructionScene::SceneName, "the construction screen of the level with bricks in stock",
         [](TSceneContext& c) { return Plain<TConstructionScene>(c.Data, c.OpenNamedScreen); }},
        {TMapScene::SceneName, "the campaign map of a player at level 4 in a second pass",
         [](TSceneContext& c) { return Plain<TMapScene>(c.Data); }},
        {TWorkZoneScene::SceneName, "the work zone's whole cast at work on a pile of bricks; click a worker",
         [](TSceneContext& c) { return Plain<TWorkZoneScene>(c.Data); }},
    };
    return scenes;
}

std::unique_ptr<IScene> CreateRegisteredScene(const std::string& name, TSceneContext& context) {
    for (const TSceneEntry& entry : RegisteredScenes()) {
        if (name == entry.Name) {
            // A linear search; null tells the caller that no scene has this name.
            return entry.Create(context);
        }
    }
    return nullptr;
}

std::string RegisteredSceneNames() {
    std::string names;
    for (const TSceneEntry& entry : RegisteredScenes()) {
        // A separator goes before every name but the first, e.g. "blank" then "widgets" gives
        // "blank, widgets".
        names += names.empty() ? "" : ", ";
        names += entry.Name;
    }
    return names;
}

std::string SceneHelp() {
    constexpr size_t NameColumn = 14;
    std::string help = "Scenes (--scene NAME; any other name opens that screen of the configuration):\n";
    for (const TSceneEntry& entry : RegisteredScenes()) {
        std::string line = std::string("  ") + entry.Name;
        // Pads the name to 14 columns but always leaves at least one space: "  blank" (7
        // characters) grows to 14, while a 12-letter name (14 with its indent) grows to 15.
        line.resize(std::max(line.size() + 1, NameColumn), ' ');
        help += line + entry.Description + "\n";
    }
    return help;
}

} // namespace qm
