/*
 * Implements the bonuses that are aimed at a board cell with the mouse. TMouseBonuseState is the
 * shared shell. A click on the bonus button arms it and puts the bonus's flying image on the
 * cursor. A press and release on the same acceptable cell fires it on a stable board, and a right
 * click or a release over the button disarms it. The bombs and the colour change start a timed
 * effect with BeginEffect, and UpdateHelper then steps it each frame until it calls UseDone. The
 * colour bomb calls UseDone directly from Fire, and the Ext bonuses call Finish.
 */
#include "UAimedBonusStates.h"

#include "UBars.h"
#include "UCoreStates.h"
#include "UField.h"
#include "UFieldEffect.h"
#include "UGError.h"
#include "UGRandom.h"
#include "UGSprite.h"
#include "UGTimer.h"
#include "UGWidget.h"
#include "UParticleEffects.h"
#include "UPlayHost.h"
#include "USpecials.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace qm {

using namespace bonus;

// ---- TMouseBonuseState ----

bool TMouseBonuseState::Initialize() {
    TBonusState::Initialize();
    // These offset the cursor image from the pointer, and both are 0 when the node lacks them.
    MouseDX = NodeInt("MouseDX", 0);
    MouseDY = NodeInt("MouseDY", 0);
    ShowReady();
    return true;
}

void TMouseBonuseState::ShowReady() {
    ShowReadyAnimation();
}

void TMouseBonuseState::Arm() {
    Armed = true;
    // Clearing the press stops a press made before arming from firing.
    Pressed = false;
    TargetCell = nullptr;
    Cursor = LoadAnimotion("FlyingAnimotion");
    Show(Cursor, PointerX + MouseDX, PointerY + MouseDY);
}

void TMouseBonuseState::Disarm() {
    Armed = false;
    Pressed = false;
    TargetCell = nullptr;
    Cursor = nullptr;
    ShowReady();
}

void TMouseBonuseState::UpdateHelper() {
    // StepEffect is driven only while an effect runs; each subclass waits inside it for its own
    // delay.
    if (FEffectRunning) {
        AdvanceEffectClock();
        StepEffect();
    }
}

void TMouseBonuseState::Draw() {
    if (!Running) {
        return;
    }
    // The flying image is moved to the pointer before the base draw. The colour ring follows only
    // while armed and no effect is running.
    if (Armed) {
        DrawArmed();
        if (FShown) {
            FShown->SetX(PointerX + MouseDX);
            FShown->SetY(PointerY + MouseDY);
        }
    }
    TBonusState::Draw();
    if (Armed && !FEffectRunning) {
        DrawColourFrame(CursorColor(), PointerX + MouseDX, PointerY + MouseDY, 1.0);
    }
}

// The colour swatches are rings a little smaller than a gem: drawn larger, the ring frames the gem
// on the button or the cursor instead of covering it.
void TMouseBonuseState::DrawColourFrame(char color, int x, int y, double alpha) {
    // Only the digits 1 to 8 have a ring, and the frame index is the digit minus one, so colour
    // '3' uses frame 2.
    if (color < '1' || color > '8') {
        return;
    }
    IPlayHost& host = Host();
    PGAnimotion frame =
        StillSprite(host, SpecialFolder(bkColorChange) + "/SpecialAdd", color - '1', x, y, pvCenter);
    TGActiveChannel& channel = frame->GetChannel(0);
    channel.ScaleX = ColourFrameScale;
    channel.ScaleY = ColourFrameScale;
    channel.SetAlpha(alpha);
    DrawAnimotion(host, *frame);
}

char TMouseBonuseState::ColorUnderPointer() const {
    const TCell* cell = Board().CellAt(PointerX, PointerY);
    const TMarble* marble = cell ? ColouredMarble(cell->Element.get()) : nullptr;
    // A space stands for no live coloured marble under the pointer.
    return marble && !marble->IsDying() ? marble->Color : ' ';
}

void TMouseBonuseState::MouseMove(const TGInputState& input) {
    PointerX = input.X;
    PointerY = input.Y;
    if (Armed) {
        PointerMoved();
    }
}

void TMouseBonuseState::MouseDown(int /*button*/, const TGInputState& input) {
    MouseMove(input);
    // Presses are ignored while blocked or during an effect. When unarmed, the press goes to the
    // button; when armed, it only records the cell, and only if the cell is acceptable.
    if (IsBlocked() || FEffectRunning) {
        return;
    }
    if (!Armed) {
        ButtonDown(input);
        return;
    }
    TCell* cell = Board().CellAt(input.X, input.Y);
    if (cell && !IsBadTarget(*cell)) {
        TargetCell = cell;
    }
}

void TMouseBonuseState::MouseUp(int button, const TGInputState& input) {
    MouseMove(input);
    if (IsBlocked() || FEffectRunning) {
        return;
    }
    if (!Armed) {
        if (ButtonClicked(input)) {
            Arm();
        }
        return;
    }
    // A right click or a release over the button disarms the bonus instead of firing it.
    if (button == mbRight || IsOverButton(input.X, input.Y)) {
        Disarm();
        return;
    }
    TCell* cell = Board().CellAt(input.X, input.Y);
    TCell* target = TargetCell;
    // Any release clears the recorded press. The bonus fires only when the pressed cell is
    // released on, is still acceptable and the board is stable.
    Pressed = false;
    TargetCell = nullptr;
    if (cell && cell == target && !IsBadTarget(*cell) && Board().IsStable()) {
        Host().PlayBlastSound(BonusKind());
        TraceBonus("fired");
        Fire(*cell);
    }
}

void TMouseBonuseState::BeginEffect() {
    FEffectRunning = true;
    StartEffectClock();
}

int TMouseBonuseState::AllowedUses() const {
    return Host().HasSmallBonus(sbBombDoubleTime) ? 2 : 1;
}

void TMouseBonuseState::UseDone() {
    FEffectRunning = false;
    ++Uses;
    // With sbBombDoubleTime, AllowedUses is 2: after the first use, Uses 1 < 2 rearms the bonus,
    // and after the second use, Uses 2 finishes it.
    if (Uses < AllowedUses()) {
        Arm();
    } else {
        Finish();
    }
}

void TMouseBonusStateExt::Fire(TCell& /*target*/) {
    Finish();
}

// ---- TSingleCellBombBonusState ----

void TSingleCellBombBonusState::Fire(TCell& target) {
    TField& field = Board();
    FStruck = &target;
    const TGIntPoint centre = field.CellCentre(target);
    // Particles appear only when a resource manager is present; the strike itself waits in
    // StepEffect for StrikeDelay.
    if (const TParticleEnv env = Host().ParticleEnv(); env.ResManager) {
        AddParticles(field, std::make_unique<TSingleCellBombFx>(env, centre.X, centre.Y, StrikeDelay));
    }
    field.Shake(ShakeSeconds);
    BeginEffect();
}

void TSingleCellBombBonusState::StepEffect() {
    if (EffectTime() < StrikeDelay || !FStruck) {
        return;
    }
    TCell& cell = *FStruck;
    // Clearing FStruck makes the strike land once, although StepEffect keeps being called.
    FStruck = nullptr;
    TSimpleElement* element = cell.Element.get();
    const bool marble = dynamic_cast<TMarble*>(element) != nullptr;
    // Any element except a box is killed.
    if (element && !IsBox(element)) {
        element->Kill(0);
    }
    DropSelection(marble);
    // A colour cell gives way to the bomb whatever colour stood on it.
    cell.Hit(bkSingleCellBomb, true);
    PushPack();
    UseDone();
}

// ---- TBombBonusState ----

std::vector<TCell*> TBombBonusState::BlastCells(TField& field, const TCell& centre) {
    // The centre comes first, then the four neighbours, then the diagonals. The result is a 3 by 3
    // square clipped at the field's edge, so a corner cell yields 4 cells.
    static constexpr int Offsets[9][2] = {{0, 0}, {0, -1},  {0, 1},  {-1, 0}, {1, 0},
                                          {1, 1}, {-1, -1}, {1, -1}, {-1, 1}};
    std::vector<TCell*> cells;
    for (const auto& offset : Offsets) {
        const int row = centre.Row + offset[0];
        const int col = centre.Col + offset[1];
        if (field.InField(row, col)) {
            cells.push_back(&field.Cell(row, col));
        }
    }
    return cells;
}

void TBombBonusState::Fire(TCell& target) {
    TField& field = Board();
    FStruck = &target;
    field.Shake(ShakeSeconds);
    if (const TParticleEnv env = Host().ParticleEnv(); env.ResManager) {
        const TGIntPoint corner = CellCorner(field, target);
        AddParticles(field, std::make_unique<TBombFx>(env, corner.X + CornerInset, corner.Y + CornerInset));
    }
    BeginEffect();
}

// The use counts with the strike: the burst's particles are left to fade on the field.
void TBombBonusState::StepEffect() {
    if (EffectTime() < StrikeDelay || !FStruck) {
        return;
    }
    const TCell& centre = *FStruck;
    FStruck = nullptr;
    for (TCell* cell : BlastCells(Board(), centre)) {
        // Only acceptable cells lose their element, but every cell in the square that is not a
        // hole is hit.
        if (!IsBadTarget(*cell)) {
            cell->Element->Kill(0);
        }
        if (!cell->IsHole()) {
            cell->Hit(bkBomb, false);
        }
    }
    DropSelection(true);
    PushPack();
    UseDone();
}

// ---- TColorBombBonusState ----

bool TColorBombBonusState::IsBadTarget(const TCell& cell) const {
    // Only cells holding a coloured marble are accepted.
    return TMouseBonuseState::IsBadTarget(cell) || !ColouredMarble(cell.Element.get());
}

void TColorBombBonusState::PointerMoved() {
    Color = ColorUnderPointer();
}

// The colour bomb acts at once with no timed effect. It kills every live marble of the aimed
// colour, and it hits only the cells that are not colour cells.
void TColorBombBonusState::Fire(TCell& target) {
    const TMarble* aimed = ColouredMarble(target.Element.get());
    Color = aimed ? aimed->Color : ' ';
    if (Color == ' ') {
        return;
    }
    TField& field = Board();
    field.Shake(ShakeSeconds);
    ForEachCell(field, [&](TCell& cell) {
        const TMarble* marble = ColouredMarble(cell.Element.get());
        if (!marble || marble->IsDying() || marble->Color != Color) {
            return;
        }
        cell.Element->Kill(0);
        if (!cell.IsColorCell()) {
            cell.Hit(bkColorBomb, true);
        }
    });
    DropSelection(true);
    PushPack();
    UseDone();
}

// ---- TColorChangeBonusState ----

bool TColorChangeBonusState::Initialize() {
    TMouseBonuseState::Initialize();
    const std::string set = Board().GetMarbleSet();
    std::string digits;
    std::copy_if(set.begin(), set.end(), std::back_inserter(digits),
                 [](char c) { return c >= '1' && c <= '8'; });
    // The starting colour is a random digit from the marble set, so set "135" gives 1, 3 or 5. It
    // is 1 when the set holds no digit.
    TargetColor = digits.empty() ? 1 : digits[Random(static_cast<uint32_t>(digits.size()))] - '0';
    FCycleTime = 0.0;
    return true;
}

bool TColorChangeBonusState::IsBadTarget(const TCell& cell) const {
    return TMouseBonuseState::IsBadTarget(cell) || !ColouredMarble(cell.Element.get());
}

// The next colour number, cyclically, that the sublevel's marbles use.
void TColorChangeBonusState::NextColor() {
    const std::string set = Board().GetMarbleSet();
    for (int step = 1; step <= 8; ++step) {
        // The colour steps forward and wraps from 8 to 1. With set "247" and colour 7, step 1
        // gives 8, which is absent, step 2 gives 1, also absent, and step 3 gives 2. With no digit
        // in the set, the colour stays as it is.
        const int color = (TargetColor - 1 + step) % 8 + 1;
        if (set.find(static_cast<char>('0' + color)) != std::string::npos) {
            TargetColor = color;
            return;
        }
    }
}

void TColorChangeBonusState::UpdateHelper() {
    if (!FEffectRunning) {
        // The cycle clock advances only between effects. Subtracting CycleSeconds keeps the
        // remainder, so the cycle does not drift.
        Host().GameClock().AddStep(FCycleTime);
        if (FCycleTime >= CycleSeconds) {
            FCycleTime -= CycleSeconds;
            NextColor();
        }
    }
    TMouseBonuseState::UpdateHelper();
}

// The colour on offer shows on the button, armed or not; each new one fades in.
void TColorChangeBonusState::Draw() {
    TMouseBonuseState::Draw();
    if (Running) {
        DrawColourFrame(static_cast<char>('0' + TargetColor), ButtonX, ButtonY, SwatchAlpha());
    }
}

double TColorChangeBonusState::SwatchAlpha() const {
    // A quarter of FadeSeconds after a change, the alpha is 0.25; during an effect the swatch
    // stays fully shown.
    return FEffectRunning ? 1.0 : std::min(FCycleTime / FadeSeconds, 1.0);
}

void TColorChangeBonusState::Fire(TCell& target) {
    const char color = ColouredMarble(target.Element.get())->Color;
    DropSelection(false);
    ForEachCell(Board(), [&](TCell& cell) {
        TSimpleElement* element = cell.Element.get();
        const TMarble* marble = ColouredMarble(element);
        // Only idle, unlocked, live marbles of the aimed colour are locked and recorded. They take
        // the new colour after RecolourDelay and are unlocked HoldSeconds later.
        if (marble && marble->Color == color && marble->IsIdle() && !marble->IsDying() &&
            !marble->IsLocked()) {
            element->Lock();
            Changing.push_back({&cell, element});
        }
    });
    FRecoloured = false;
    BeginEffect();
}

void TColorChangeBonusState::StepEffect() {
    // FRecoloured limits the recolour to a single pass; targets whose Live returns null are
    // skipped.
    if (!FRecoloured && EffectTime() >= RecolourDelay) {
        FRecoloured = true;
        for (const TBonusTarget& target : Changing) {
            if (auto* marble = dynamic_cast<TMarble*>(target.Live())) {
                marble->SetColor(static_cast<char>('0' + TargetColor));
            }
        }
    }
    if (EffectTime() >= RecolourDelay + HoldSeconds) {
        Release();
        // The new colours may line up.
        PushMatch();
        UseDone();
    }
}

void TColorChangeBonusState::Release() {
    for (const TBonusTarget& target : Changing) {
        if (TSimpleElement* element = target.Live()) {
            element->Unlock();
        }
    }
    Changing.clear();
}

// Unlocking here frees the marbles when the bonus ends in the middle of its effect.
void TColorChangeBonusState::Finalize(bool removed) {
    Release();
    TMouseBonuseState::Finalize(removed);
}
// ---- TDiagonalBonusState ----

void TDiagonalBonusState::Fire(TCell& target) {
    const TGIntPoint centre = Board().CellCentre(target);
    std::unique_ptr<TSpecial> diagonal = Host().CreateSpecial(bkDiagonal, centre.X, centre.Y);
    // The reference is taken before the unique_ptr moves into the cell, so Kill can still reach
    // the special.
    TSpecial& placed = *diagonal;
    target.Element = std::move(diagonal);
    DropSelection(true);
    placed.Kill(0);
    TMouseBonusStateExt::Fire(target);
}

// ---- TWildChameleonBonusState ----

bool TWildChameleonBonusState::IsBadTarget(const TCell& cell) const {
    // A cell that already holds a wild chameleon is refused.
    return TMouseBonusStateExt::IsBadTarget(cell) ||
           dynamic_cast<const TMarbleWildChameleon*>(cell.Element.get()) != nullptr;
}

TWildChameleonBonusState::~TWildChameleonBonusState() = default;

void TWildChameleonBonusState::ShowReady() {
    Show(nullptr, ButtonX, ButtonY);
    // The button shows a chameleon animation in place of the plain ready image.
    FReadyLook = std::make_unique<TChameleonAni>(Host(), ButtonX, ButtonY, 1);
    FShowsReady = true;
}

// The chameleon on the button tries the sublevel's colours in turn, one a second.
void TWildChameleonBonusState::Draw() {
    TMouseBonusStateExt::Draw();
    if (!ShowsReady() || !FReadyLook) {
        return;
    }
    Host().GameClock().AddStep(FLookTime);
    const std::string set = Board().GetMarbleSet();
    if (!set.empty()) {
        // The whole seconds of FLookTime index the set: with set "135" at 4.2 seconds, index 4 % 3
        // = 1 shows colour 3.
        const char shown = set[static_cast<size_t>(FLookTime) % set.size()];
        if (shown >= '1' && shown <= '8' && shown - '0' != FReadyLook->ColorNumber()) {
            FReadyLook->SetColor(shown - '0');
        }
    }
    FReadyLook->Draw(ButtonX, ButtonY);
}

void TWildChameleonBonusState::Fire(TCell& target) {
    // Only the cell is recorded here; the chameleon is placed in Finalize after Finish.
    FChosen = &target;
    TMouseBonusStateExt::Fire(target);
}

void TWildChameleonBonusState::Finalize(bool removed) {
    TMouseBonusStateExt::Finalize(removed);
    // No chameleon is placed when the bonus was removed, no cell was chosen, or the cell has
    // become unacceptable in the meantime.
    if (removed || !FChosen || IsBadTarget(*FChosen)) {
        return;
    }
    const TGIntPoint centre = Board().CellCentre(*FChosen);
    auto chameleon = NewElement<TMarbleWildChameleon>(Host(), centre.X, centre.Y);
    chameleon->Init();
    FChosen->Element = std::move(chameleon);
    DropSelection(true);
    // A match is pushed only while the sublevel is not done.
    if (!IsSublevelDone(Queue())) {
        PushMatch();
    }
}
} // namespace qm
