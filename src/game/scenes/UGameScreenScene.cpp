/*
 * Hosts the real game screen over a sublevel scene: the sublevel supplies the field, bars, queue
 * and bricks, and a background built from level 1's sky draws behind them. The constructor links
 * the sublevel to a dialog forwarder, selects the resource set and installs itself as the screen's
 * host; Open then builds and shows the screen. The forwarder and Screen() reach the screen through
 * the sublevel's state queue, and do nothing when it holds no TGameScreen.
 */
#include "UGameScreenScene.h"

#include "UGResManager.h"
#include "UGWidgetManager.h"
#include "UGameData.h"

namespace qm {

// The game screen's dialogs stand for the sublevel scene's plain messages; its animations (the
// celebration, the flight to the monument) are over at once, as the scene has no other screen to
// fly to.
class TGameScreenScene::TScreenDialogs : public IGameScreenView {
public:
    explicit TScreenDialogs(TGameScreenScene& owner) : FOwner(owner) {}

    // Each forwarding call looks the screen up afresh and returns quietly, with false or null,
    // when there is none.
    void ShowDialog(const std::string& name, std::function<void()> onOk) override {
        if (TGameScreen* screen = FOwner.Screen()) {
            screen->ShowDialog(name, std::move(onOk));
        }
    }
    bool IsDialogVisible(const std::string& name) const override {
        TGameScreen* screen = FOwner.Screen();
        return screen && screen->IsDialogVisible(name);
    }
    void HideDialog(const std::string& name) override {
        if (TGameScreen* screen = FOwner.Screen()) {
            screen->HideDialog(name);
        }
    }
    TGWidget* FindWidget(const std::string& name) override {
        TGameScreen* screen = FOwner.Screen();
        return screen ? screen->FindWidget(name) : nullptr;
    }
    void ShowStageScore(int points) override {
        if (TGameScreen* screen = FOwner.Screen()) {
            screen->ShowStageScore(points);
        }
    }
    // Animations report done at once and extra lives are ignored, so states that wait on them go
    // on without pause.
    void PlayScreenAnimation(const std::string& /*name*/) override {}
    bool ScreenAnimationDone(const std::string& /*name*/) const override { return true; }
    void ExtraLifeGained() override {}
    bool ExtraLifeAnimationShown() const override { return false; }
    void ScoreMultiplierEnded() override {}

private:
    TGameScreenScene& FOwner;
};

// FSkyHost must be built before FBackground, which is made from it; the declaration order in the
// header gives that order.
TGameScreenScene::TGameScreenScene(TGameData& data)
    : FData(data), FDialogs(std::make_unique<TScreenDialogs>(*this)),
      FSublevel(std::make_unique<TSublevelScene>(data)), FSkyHost(data, [] { return SceneLevel; }),
      FBackground(std::make_unique<TBackground>(FSkyHost, data.ResManager.get(), *data.InterfaceClock)) {
    FSublevel->SetGameScreenView(FDialogs.get());
    FData.ResManager->SetResourceSet(ResourceSetName);
    TGameScreen::SetHost(this);
    // A level without a Sky child, or a Sky without a Level child, refreshes the background with
    // null.
    const PGXMLNode level = FSkyHost.CurrentLevelConfig();
    const PGXMLNode skies = level ? manager::FirstChild(*level, "Sky") : nullptr;
    FBackground->Refresh(skies ? manager::FirstChild(*skies, "Level") : nullptr);
}

TGameScreenScene::~TGameScreenScene() {
    // The screen's tree goes before the play objects it draws.
    GetWidgetManager(FData).SetRoot(nullptr);
    // The host is cleared only if no other object has installed itself since.
    if (TGameScreen::Host() == this) {
        TGameScreen::SetHost(nullptr);
    }
}

void TGameScreenScene::Open() {
    RegisterGameScreenClasses();
    GetWidgetManager(FData).ShowScreenFromConfig(TGameScreen::ScreenName);
}

TGameScreen* TGameScreenScene::Screen() const {
    // Null when the queue's game screen is absent or is not a TGameScreen.
    return dynamic_cast<TGameScreen*>(FSublevel->Queue().GameScreen());
}

void TGameScreenScene::DrawSky() {
    // The tint is updated first so the sky, sun and moon are all drawn with this frame's tint.
    FBackground->UpdateTint();
    FBackground->DrawSky();
    FBackground->DrawSunAndMoon();
}

PGXMLNode TGameScreenScene::GameConfig() const {
    return FData.GameConfig;
}

bool TGameScreenScene::LowVideoMemory() const {
    return FData.LowVideoMemory();
}

} // namespace qm
