#pragma once

// The aimed bonuses: the first click on the button turns them into a cursor, and they strike the
// cell clicked next.

#include "UBonusState.h"

#include <memory>
#include <string>
#include <vector>

namespace qm {

class TChameleonAni;

class TMouseBonuseState : public TBonusState {
public:
    using TBonusState::TBonusState;

    bool Initialize() override;
    void UpdateHelper() override;
    void Draw() override;
    void MouseDown(int button, const TGInputState& input) override;
    void MouseUp(int button, const TGInputState& input) override;
    void MouseMove(const TGInputState& input) override;
    std::string GetName() const override { return "TMouseBonuseState"; }

    virtual bool IsArmed() const { return Armed; }
    // Back to the ready animation without using the bonus.
    virtual void Disarm();
    // The effect on the board is running: input waits for it.
    virtual bool EffectRunning() const { return FEffectRunning; }

    static constexpr double ColourFrameScale = 1.3;

    bool Armed = false;
    TCell* TargetCell = nullptr;
    int PointerX = 0;
    int PointerY = 0;
    int MouseDX = 0;
    int MouseDY = 0;
    int Uses = 0;
    PGAnimotion Cursor;

protected:
    virtual void ShowReady();
    virtual void Arm();
    // The click on the target: the bonus acts.
    virtual void Fire(TCell& target) = 0;
    // Each frame while the effect runs; calls UseDone when it is over.
    virtual void StepEffect() {}
    // Drawn over the board while armed (the corner-stone-down highlight, say).
    virtual void DrawArmed() {}
    virtual void PointerMoved() {}
    // The colour the cursor is framed in: ' ' for none.
    virtual char CursorColor() const { return ' '; }
    // The colour of the plain marble under the pointer; ' ' over anything else.
    char ColorUnderPointer() const;
    // The swatch ring of a marble colour ('1'..'8'; nothing for another) centred at (x, y).
    void DrawColourFrame(char color, int x, int y, double alpha);
    void BeginEffect();
    // One use is over: with the small bonus that doubles bombs a second use is allowed.
    void UseDone();
    int AllowedUses() const;
    TSimpleElement* ElementAt(const TCell& cell) const;

    bool FEffectRunning = false;
};

// Aimed bonuses whose effect is left to the state's end (Finalize) or a state it pushes.
class TMouseBonusStateExt : public TMouseBonuseState {
public:
    using TMouseBonuseState::TMouseBonuseState;
    std::string GetName() const override { return "TMouseBonusStateExt"; }

protected:
    // By default the state ends; its Finalize or a pushed state does the work.
    void Fire(TCell& target) override;
};

class TSingleCellBombBonusState : public TMouseBonuseState {
public:
    static constexpr double StrikeDelay = 0.3;
    static constexpr double ShakeSeconds = 0.4;

    using TMouseBonuseState::TMouseBonuseState;
    std::string GetName() const override { return "TSingleCellBombBonusState"; }
    int BonusKind() const override { return bkSingleCellBomb; }

protected:
    void Fire(TCell& target) override;
    void StepEffect() override;

private:
    TCell* FStruck = nullptr;
};

class TBombBonusState : public TMouseBonuseState {
public:
    static constexpr double StrikeDelay = 0.5;
    static constexpr double ShakeSeconds = 0.4;

    using TMouseBonuseState::TMouseBonuseState;
    std::string GetName() const override { return "TBombBonusState"; }
    int BonusKind() const override { return bkBomb; }

    // The 3 x 3 block around a cell, centre first, without the cells outside the field.
    static std::vector<TCell*> BlastCells(TField& field, const TCell& centre);

protected:
    void Fire(TCell& target) override;
    void StepEffect() override;

private:
    TCell* FStruck = nullptr;
};

class TColorBombBonusState : public TMouseBonuseState {
public:
    static constexpr double ShakeSeconds = 0.3;

    using TMouseBonuseState::TMouseBonuseState;
    std::string GetName() const override { return "TColorBombBonusState"; }
    int BonusKind() const override { return bkColorBomb; }
    bool IsBadTarget(const TCell& cell) const override;

    // The colour of the marble under the pointer; ' ' over anything else.
    char Color = ' ';

protected:
    void Fire(TCell& target) override;
    void PointerMoved() override;
    char CursorColor() const override { return Color; }
};

class TColorChangeBonusState : public TMouseBonuseState {
public:
    static constexpr double CycleSeconds = 2.0;
    static constexpr double FadeSeconds = 0.5;
    static constexpr double RecolourDelay = 0.5;
    static constexpr double HoldSeconds = 2.0;

    using TMouseBonuseState::TMouseBonuseState;
    bool Initialize() override;
    void UpdateHelper() override;
    void Draw() override;
    void Finalize(bool removed) override;
    std::string GetName() const override { return "TColorChangeBonusState"; }
    int BonusKind() const override { return bkColorChange; }
    bool IsBadTarget(const TCell& cell) const override;

    // The colour number (1..8) the clicked colour turns into.
    int TargetColor = 1;
    std::vector<TBonusTarget> Changing;
    // How far the swatch of the colour on offer has faded in: 0 at each change, 1 after FadeSeconds.
    double SwatchAlpha() const;

protected:
    void Fire(TCell& target) override;
    void StepEffect() override;
    char CursorColor() const override { return ColorUnderPointer(); }

private:
    void NextColor();
    void Release();

    double FCycleTime = 0.0;
    bool FRecoloured = false;
};

class TDiagonalBonusState : public TMouseBonusStateExt {
public:
    using TMouseBonusStateExt::TMouseBonusStateExt;
    std::string GetName() const override { return "TDiagonalBonusState"; }
    int BonusKind() const override { return bkDiagonal; }

protected:
    void Fire(TCell& target) override;
};

class TWildChameleonBonusState : public TMouseBonusStateExt {
public:
    using TMouseBonusStateExt::TMouseBonusStateExt;
    ~TWildChameleonBonusState() override;
    void Draw() override;
    void Finalize(bool removed) override;
    std::string GetName() const override { return "TWildChameleonBonusState"; }
    int BonusKind() const override { return bkWildChameleon; }
    bool IsBadTarget(const TCell& cell) const override;

protected:
    // The ready animation is a chameleon on the button.
    void ShowReady() override;
    void Fire(TCell& target) override;

private:
    TCell* FChosen = nullptr;
    std::unique_ptr<TChameleonAni> FReadyLook;
    double FLookTime = 0.0;
};

} // namespace qm
