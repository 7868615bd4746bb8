#pragma once

// The construction screen between sublevels: the monument large under the sky with its
// scaffolding, the pile of bricks won in play beside it, and the player dragging bricks from the
// pile into the open cells (or putting them all in at once). Bonus cells give an extra bonus,
// small-bonus cells a small bonus; once the last cell is built the leftover bricks turn into
// points, the sweep clears the scaffolding and the level's medal crowns the monument.

#include "UConstructionRules.h"
#include "UGAnimotion.h"
#include "UGWidScreen.h"

#include <memory>
#include <string>
#include <vector>

namespace qm {

class TConstruction;
class TGameManager;

// Where the game goes from the construction screen: the won sublevel is banked and the board
// turns into the next one, or the map takes the player to the next level or past the pass.
void LeaveConstructionScreen(TGameManager& manager);

class TConstructionScreen : public TGWidScreen, public IConstructionRulesHost {
public:
    static constexpr const char* ClassName = "ConstructionScreen";
    // Continue answers only after the screen has been up this long.
    static constexpr double ContinueAfterSeconds = 1.0;
    static constexpr double DissolveSeconds = 0.5;
    // The medal comes this long (game time) after the panel left.
    static constexpr double MedalAfterSeconds = 3.5;
    // The final sequence counts as shown once its animotion has run this long.
    static constexpr double FinalShownSeconds = 4.5;
    // Below this share of built cells the small workers are busy on the empty ones.
    static constexpr double WorkersUntilRatio = 0.99;
    static constexpr double ContinueXAlone = 339;
    static constexpr double ContinueXBesideBonus = 400;

    explicit TConstructionScreen(TGAppData& data);
    ~TConstructionScreen() override;

    std::string GetClassName() const override { return ClassName; }
    void AfterLoad() override;
    void DrawSelf() override;
    void MouseMove(const TGInputState& state) override;
    void MouseDown(int button, const TGInputState& state) override;
    void MouseUp(int button, const TGInputState& state) override;
    void KeyDown(int key, const TGInputState& state) override;
    TGFrameMotion FrameMotion() const override { return fmLively; }

    // The panel's buttons.
    void ContinueClick();
    void PutAllBlocks();
    bool Dragging() const { return FDragging; }
    bool MonumentDone() const { return FMonumentDone; }

    // ---- IConstructionRulesHost ----
    TPlayer& Player() override;
    bool CanCompleteConstruction() const override;
    void PlaySound(const std::string& name) override;
    void AddScore(int points) override;
    void FreezeTimeBar() override;
    void FillShuffleBar() override;
    void ShowSpecialAt(int kind, int row, int column) override;
    void ShowSmallBonusWon(int bonus, int row, int column) override;
    void ShowBrickSet(int row, int column) override;

private:
    // An animation of the screen's effects that waits for its delay on the interface clock.
    struct TDelayedEffect {
        double Delay = 0.0;
        std::unique_ptr<TGAnimotion> Animotion;
        std::string Sound;
        bool Started = false;
    };
    enum class TFinalStep { None, WaitForPopups, WaitForMedal, MedalShown };

    TGameManager& Manager() const;
    TConstruction& Construction() const;
    TGWidget& Named(const std::string& name) const;
    int CellSize() const;
    // The top-left corner of the grid where the monument was drawn last.
    TGPointD GridOrigin() const;

    void ScreenOpened();
    void DrawMonument();
    void DrawGrid();
    void DrawPile();
    void DrawCells();
    void DrawEffects();
    void ShowNextPopup();
    void AfterDraw();
    void LeaveScreen();
    void DropBrick();
    void DeveloperKey(int key, const TGInputState& state);
    void ApplyWonBonusByKey(int32_t bonus);
    void RebuildHoverAreas();
    // Shows the panel of the bonus whose cell is under the pointer, and only that one.
    void UpdateBonusTip();
    void LoadScreenResources();

    void CompleteMonument();
    void ScoresForRemainedBrick();
    void StartFinalSequence();
    void StepFinalSequence();
    bool FinalSequenceShown() const;
    void LeaveEasterEggLevel();
    void AutoPlay();

    bool PopupVisible() const;
    // A popup or the information dialog is up (or going).
    bool DialogOpen() const;
    void QueuePopup(const std::string& name);
    void AddEffect(double delay, std::unique_ptr<TGAnimotion> animotion, const std::string& sound = "");
    std::unique_ptr<TGAnimotion> NewEffect() const;
    void DustEffect(double x, double y, double delay);
    void SpecialEffect(const std::string& sequence, double x, double y);
    void StarBurst(double x, double y);
    void BrickFliesOff(double x, double y, double delay);
    void ScorePopup(double x, double y, double delay);
    TGPointD CellCentre(int row, int column) const;

    bool FDragging = false;
    int FPointerX = 0;
    int FPointerY = 0;
    bool FEasterEggAtOpen = false;
    bool FBonusRequested = false;
    bool FMonumentDone = false;
    bool FLeft = false;
    double FIntroClock = 0.0;
    std::vector<TDelayedEffect> FEffects;
    std::vector<std::string> FPopups;
    std::vector<std::string> FPopupNames;
    PGAnimotion FFinalAnimotion;
    double FFinalTime = 0.0;
    TFinalStep FFinalStep = TFinalStep::None;
    double FMedalClock = 0.0;
    int FHoverAreas = 0;
    // The bonus each hover area's cell gives, by area.
    std::vector<int32_t> FHoverKinds;
    int32_t FTipKind = 0;
    bool FAutoPlayed = false;
};

void RegisterConstructionScreen();

} // namespace qm
