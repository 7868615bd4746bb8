#include "UCoreStates.h"

#include "UElements.h"
#include "UField.h"
#include "UFieldEffect.h"
#include "UGError.h"
#include "UGEventTrace.h"
#include "UGGraphicsDevice.h"
#include "UGKeys.h"
#include "UGRandom.h"
#include "UGStrings.h"
#include "UGWidget.h"
#include "UParticleEffects.h"
#include "UPlayHost.h"
#include "USpecials.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace qm {

namespace core {

IPlayManager& ManagerOf(const TGameStateQueue& queue) {
    if (!queue.GameManager()) {
        throw EGError("TGameState.GameManager", "the queue has no game manager");
    }
    return *queue.GameManager();
}

TField& FieldOf(const TGameStateQueue& queue) {
    TField* field = queue.Field();
    if (!field) {
        throw EGError("TGameState.Field", "no field is in play");
    }
    return *field;
}

bool GoalMet(const TGameStateQueue& queue) {
    TField& field = FieldOf(queue);
    return field.LayersCleared() && field.Host().BoxCountReached();
}

void TraceSwap(const TGameStateQueue& queue, const TCell& from, const TCell& to) {
    IPlayManager* manager = queue.GameManager();
    if (TGEventTrace* trace = manager ? manager->EventTrace() : nullptr) {
        trace->Write(Format("swap %d,%d %d,%d", from.Row, from.Col, to.Row, to.Col));
    }
}

bool FieldRotating(const TGameStateQueue& queue) {
    return ManagerOf(queue).IsQueued(TOtherState::FieldRotate);
}

bool LayerFading(const TGameStateQueue& queue) {
    return ManagerOf(queue).IsQueued(TOtherState::ShowHideFieldLayer);
}

void StartParticles(TField& field, std::unique_ptr<TParticleEffect> effect) {
    field.AddEffect(std::make_unique<TParticleFieldEffect>(std::move(effect)));
}

bool OrthogonalNeighbours(const TCell& a, const TCell& b) {
    return std::abs(a.Row - b.Row) + std::abs(a.Col - b.Col) == 1;
}

} // namespace core

using namespace core;

bool IsSublevelDone(const TGameStateQueue& queue) {
    return FieldOf(queue).IsSublevelComplete() || GoalMet(queue);
}

bool BoardBusy(const TGameStateQueue& queue) {
    return queue.HasExact<TShuffleState>() || queue.HasExact<TPackState>() ||
           queue.HasExact<TDropNewElementsState>() || LayerFading(queue) ||
           queue.HasExact<TSubLevelFailState>() || FieldRotating(queue) ||
           queue.HasExact<TOutOfMovesState>() || queue.HasExact<TSubLevelCompleteState>();
}

bool SublevelEnding(const TGameStateQueue& queue) {
    return queue.HasExact<TSubLevelCompleteState>() || queue.HasExact<TSubLevelFailState>();
}

// ---- TWaitState ----

bool TWaitState::IsInputBlocked() const {
    const TGameStateQueue& queue = Queue();
    return queue.HasExact<TSecretLevelState>() || queue.HasExact<TGameToConstructionScreenState>() ||
           ManagerOf(queue).IsQueued(TOtherState::GameToPuzzleScreen) || ManagerOf(queue).BonusEffectBusy();
}

void TWaitState::MouseDown(int button, const TGInputState& input) {
    if (button == 0 && !IsInputBlocked()) {
        ProcessEvent(input.X, input.Y, false);
    }
}

void TWaitState::MouseMove(const TGInputState& input) {
    if (input.IsButtonDown(0) && FFirstCell && !IsInputBlocked()) {
        ProcessEvent(input.X, input.Y, true);
    }
}

// The super bonus keeps its selected look: it stays lit while its stars fly.
void TWaitState::DropSelection(bool visual) {
    if (visual && FFirstCell && FFirstCell->Element &&
        !dynamic_cast<TSpecialRandom*>(FFirstCell->Element.get())) {
        FFirstCell->Element->Deselect();
    }
    FFirstCell = nullptr;
}

void TWaitState::ProcessEvent(int x, int y, bool isDrag) {
    const TGameStateQueue& queue = Queue();
    IPlayManager& manager = ManagerOf(queue);
    if (IsSublevelDone(queue) || queue.HasExact<TShuffleState>() || FieldRotating(queue) ||
        LayerFading(queue) || queue.HasExact<TSubLevelCompleteState>() ||
        queue.HasExact<TSubLevelFailState>() || queue.HasExact<TOutOfMovesState>() ||
        manager.MouseBonusArmed()) {
        return;
    }
    TField& field = FieldOf(queue);
    TCell* cell = field.CellAt(x, y);
    if (cell && cell->Element) {
        TSimpleElement& element = *cell->Element;
        if (isDrag && cell == FFirstCell) {
            return;
        }
        if (!element.IsIdle() && cell != FFirstCell) {
            return;
        }
        if (element.IsLocked() || element.IsDying()) {
            return;
        }
        const auto& before = field.SpecialsBeforeMatching;
        if (field.MatchesThroughCell(*cell) ||
            std::find(before.begin(), before.end(), &element) != before.end() ||
            field.HasHorizontalLineAt(*cell) || IsBox(&element)) {
            return;
        }
        if (!isDrag) {
            manager.PlaySound("ClickElement");
        }
        if (!FFirstCell) {
            FFirstCell = cell;
            element.Select();
            return;
        }
        if (OrthogonalNeighbours(*FFirstCell, *cell)) {
            if (!FFirstCell->Element || !cell->Element) {
                throw EGError("TWaitState.ProcessEvent", "Bad FFirstCell or Cell");
            }
            TraceSwap(Queue(), *FFirstCell, *cell);
            Queue().Push<TSwapElementsState>(*FFirstCell, *cell);
            DropSelection(true);
            return;
        }
    }
    // A click away from the selection only clears it: the new cell is not selected.
    DropSelection(true);
}

// A selected element may be matched by a cascade and taken away; the selection goes with it, so
// that a later click never asks for a swap with an empty cell.
bool TWaitState::SelectionLost() const {
    return FFirstCell && (!FFirstCell->Element || FFirstCell->Element->IsDying());
}

void TWaitState::UpdateHelper() {
    const TGameStateQueue& queue = Queue();
    IPlayManager& manager = ManagerOf(queue);
    if (!queue.Field()) {
        return;
    }
    if (SelectionLost()) {
        DropSelection(false);
    }
    if (manager.BarFull(TBarKind::Brick)) {
        manager.BrickCollected();
        manager.CollectBrickBar();
    }
    if (IsInputBlocked() || queue.HasExact<TSubLevelCompleteState>() ||
        queue.HasExact<TSubLevelFailState>() || FieldRotating(queue) || queue.HasExact<TOutOfMovesState>() ||
        manager.IsQueued(TOtherState::ColorCellBlast) || queue.HasExact<TSecretLevelState>() ||
        manager.IsQueued(TOtherState::MapPartAppear)) {
        return;
    }
    CheckTimeOut();
    if (!queue.HasExact<TDropNewElementsState>() && !queue.HasExact<TPackState>() &&
        !queue.HasExact<TMatchState>()) {
        WatchBoard();
    }
}

void TWaitState::CheckTimeOut() {
    const TGameStateQueue& queue = Queue();
    IPlayManager& manager = ManagerOf(queue);
    if (manager.TimeBarPaused() || !manager.TimeBarStopped() || queue.HasExact<TSubLevelCompleteState>() ||
        queue.HasExact<TSubLevelFailState>()) {
        return;
    }
    // The last box may come home in the very frame the time runs out: the boxes resting at the
    // bottom count, so that frame is a win.
    if (GoalMet(queue) || IsSublevelDone(queue)) {
        return;
    }
    FailNow();
}

void TWaitState::FailNow() {
    DropSelection(true);
    Queue().Push<TSubLevelFailState>();
}

void TWaitState::WatchBoard() {
    FieldOf(Queue()).CollectBoxes();
    CheckOutOfMoves();
    CheckWin();
    CheckCatchUp();
}

void TWaitState::CheckOutOfMoves() {
    TGameStateQueue& queue = Queue();
    IPlayManager& manager = ManagerOf(queue);
    TField& field = FieldOf(queue);
    if (!field.IsStable() || BoardBusy(queue) || IsSublevelDone(queue)) {
        return;
    }
    if (field.FindMatches(true, true)) {
        if (!queue.HasExact<TMatchState>()) {
            queue.Push<TMatchState>(false, std::vector<TSpecial*>{});
        }
        return;
    }
    TCell* a = nullptr;
    TCell* b = nullptr;
    if (field.HasLockedElement() || field.HasEmptyOrDyingCell() || field.HasSpecial() ||
        field.HasPossibleMove(a, b)) {
        return;
    }
    // Out of moves: a full shuffle bar leaves the board to the player's shuffle button.
    if (manager.BarFull(TBarKind::Shuffle)) {
        return;
    }
    if (!manager.BarFull(TBarKind::Bonus) || !manager.MouseBonusQueued()) {
        queue.Push<TOutOfMovesState>();
    }
}

void TWaitState::CheckWin() {
    TGameStateQueue& queue = Queue();
    if (GoalMet(queue) && !queue.HasExact<TSubLevelFailState>() &&
        !queue.HasExact<TSubLevelCompleteState>() && !FieldRotating(queue)) {
        WinNow();
    }
}

void TWaitState::WinNow() {
    Queue().Push<TGameToConstructionScreenState>();
    Queue().Push<TSubLevelCompleteState>();
}

// A level may name a sublevel from which a player far behind with the monument gets help. A level
// without those attributes never switches it on.
void TWaitState::CheckCatchUp() {
    IPlayManager& manager = ManagerOf(Queue());
    PGXMLNode level = manager.CurrentLevelConfig();
    if (!level || manager.CatchUpMode()) {
        return;
    }
    const int fromSubLevel = level->GetIntDef("SC_SubLevel", INT_MAX);
    const double percent = level->GetFloatDef("SC_PercentComlete", -1.0);
    if (manager.PlayerSubLevel() >= fromSubLevel && manager.ConstructionProgress() <= percent) {
        manager.SetCatchUpMode(true);
    }
}

void TWaitState::KeyDown(int key, const TGInputState& input) {
    IPlayManager& manager = ManagerOf(Queue());
    if (IsInputBlocked() || !(manager.IsDeveloperUser() || manager.IsEasterEggUser())) {
        return;
    }
    if (manager.IsDeveloperUser() && EditElement(key, input)) {
        return;
    }
    DeveloperKey(key, input);
}

bool TWaitState::DeveloperKey(int key, const TGInputState& input) {
    TGameStateQueue& queue = Queue();
    IPlayManager& manager = ManagerOf(queue);
    const bool shift = input.IsKeyDown(VK_SHIFT);
    const bool ctrl = input.IsKeyDown(VK_CONTROL);
    const bool ending = FieldRotating(queue) || SublevelEnding(queue);
    if (shift && !ctrl && key == 'B') {
        manager.BrickCollected();
        return true;
    }
    if (shift || ctrl) {
        return false;
    }
    if (key == 'N') {
        if (!FieldRotating(queue) && !queue.HasExact<TSubLevelCompleteState>() && !LayerFading(queue)) {
            DropSelection(true);
            WinNow();
        }
        return true;
    }
    if (key == 'M') {
        if (!manager.EasterEggMode() && !manager.AllSecretMapsComplete()) {
            const TGIntPoint at = FirstColorCellPoint();
            manager.StartColorCellBlast(at.X, at.Y);
        }
        return true;
    }
    if (!manager.IsDeveloperUser()) {
        return false;
    }
    switch (key) {
    case 'G':
        while (manager.Lives() > 0) {
            manager.LoseLife();
        }
        [[fallthrough]];
    case 'F':
        if (!ending) {
            FailNow();
        }
        return true;
    case 'O':
        if (!queue.HasExact<TOutOfMovesState>()) {
            queue.Push<TOutOfMovesState>();
        }
        return true;
    case 'B':
        manager.ReleaseBricks(5, 496, 251);
        return true;
    case 'K':
        manager.AddToBar(TBarKind::Bonus, 0.1);
        return true;
    case 'S':
        manager.AddToBar(TBarKind::Shuffle, 0.2);
        return true;
    case 'R':
        manager.AddToBar(TBarKind::Brick, 0.1);
        return true;
    case 'Q':
        if (FFirstCell) {
            manager.StartPlantedColumn(FFirstCell->Col);
        }
        return true;
    case 'A':
        manager.AddScore(5000);
        return true;
    case 'L':
        manager.SetSequentialSecretLevels();
        return true;
    case 'H':
        FieldOf(queue).Host().SuperBonusSpecialBudget() = 0;
        return true;
    case 'T':
        queue.Push<TTestGameState>();
        return true;
    default:
        return false;
    }
}

// The middle of the first colour cell in reading order; the middle of the screen without one.
TGIntPoint TWaitState::FirstColorCellPoint() const {
    const TField& field = FieldOf(Queue());
    for (int r = field.FirstRow; r <= field.LastRow; ++r) {
        for (int c = field.FirstCol; c <= field.LastCol; ++c) {
            if (field.Cell(r, c).IsColorCell()) {
                const TGIntPoint corner = field.CellToScreen(r, c, false);
                return {corner.X + 25, corner.Y + 25};
            }
        }
    }
    return {400, 300};
}

// The element editor works on the selected cell: with Ctrl a letter makes a special (P, Q, R a
// marble with a strike), with Shift a digit makes a marble (9 the wild chameleon), Z a box, and
// without modifiers B, C and D fill the whole board with one of the board's own specials (E
// cycles through them). Without a selection B releases bricks instead.
bool TWaitState::EditElement(int key, const TGInputState& input) {
    if (!FFirstCell) {
        return false;
    }
    TField& field = FieldOf(Queue());
    IPlayHost& host = field.Host();
    const bool shift = input.IsKeyDown(VK_SHIFT);
    const bool ctrl = input.IsKeyDown(VK_CONTROL);
    TCell& cell = *FFirstCell;
    const TGIntPoint centre = field.CellCentre(cell);
    const TMarble* old = cell.Marble();
    const char color = old ? old->Color : '1';
    std::unique_ptr<TSimpleElement> made;
    if (ctrl && !shift && key >= 'A' && key <= 'R') {
        if (key == 'P') {
            made = NewElement<TMarbleWithLineFreeze>(host, centre.X, centre.Y, color);
        } else if (key == 'Q') {
            made = NewElement<TMarbleWithCrossFire>(host, centre.X, centre.Y, color);
        } else if (key == 'R') {
            made = NewElement<TMarbleWithDiagonal>(host, centre.X, centre.Y, color);
        } else {
            made = host.CreateSpecial(key - 64, centre.X, centre.Y);
        }
    } else if (shift && !ctrl && key >= '1' && key <= '8') {
        made = NewElement<TMarble>(host, centre.X, centre.Y, static_cast<char>(key));
    } else if (shift && !ctrl && key == '9') {
        made = NewElement<TMarbleWildChameleon>(host, centre.X, centre.Y);
    } else if (!shift && !ctrl && key == 'Z') {
        const int kind = 1 + static_cast<int>(Random(2));
        made = NewElement<TBoxElement>(host, centre.X, centre.Y, kind, field.BoxSpriteName(kind));
    } else if (!shift && !ctrl && (key == 'B' || key == 'C' || key == 'D' || key == 'E')) {
        static const int Kinds[] = {2, 1, 3};
        const int index = key == 'E' ? FCycledSpecial++ % 3 : key - 'B';
        DropSelection(true);
        ReplaceEveryElement(Kinds[index]);
        return true;
    } else {
        return false;
    }
    DropSelection(true);
    cell.Element = std::move(made);
    return true;
}

void TWaitState::ReplaceEveryElement(int specialKind) {
    TField& field = FieldOf(Queue());
    for (int r = field.FirstRow; r <= field.LastRow; ++r) {
        for (int c = field.FirstCol; c <= field.LastCol; ++c) {
            TCell& cell = field.Cell(r, c);
            if (cell.Element) {
                const TGIntPoint centre = field.CellCentre(cell);
                cell.Element = field.Host().CreateSpecial(specialKind, centre.X, centre.Y);
            }
        }
    }
}

// ---- TTestGameState ----

bool TTestGameState::Initialize() {
    TGameState::Initialize();
    for (int i = 0; i < 4; ++i) {
        ManagerOf(Queue()).RunDeviceSelfTest();
    }
    return true;
}

void TTestGameState::KeyDown(int key, const TGInputState& /*input*/) {
    if (key == 'F') {
        Finish();
    }
}

} // namespace qm
