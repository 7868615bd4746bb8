/*
 * Handles the debug keys of the waiting state and a small device self-test state. KeyDown lets
 * only developer and easter-egg users through. For a developer, the element editor on the selected
 * cell sees the key first, and any key it does not use goes on to DeveloperKey. There, Shift+B, N
 * and M also serve easter-egg users, while the other letters serve developers only. The editor
 * builds new elements through the host or the element constructors and drops them straight into
 * cells.
 */
#include "UDeveloperKeys.h"

#include "UCoreStates.h"
#include "UElements.h"
#include "UField.h"
#include "UGKeys.h"
#include "UGRandom.h"
#include "UGWidget.h"
#include "UPlayHost.h"
#include "USpecials.h"

#include <memory>

namespace qm {

using namespace core;

// ---- TWaitState: the developer's keys ----

void TWaitState::KeyDown(int key, const TGInputState& input) {
    IPlayManager& manager = ManagerOf(Queue());
    // Keys are ignored while input is blocked and for users who are neither developers nor
    // easter-egg users.
    if (IsInputBlocked() || !(manager.IsDeveloperUser() || manager.IsEasterEggUser())) {
        return;
    }
    // A key the editor uses never reaches DeveloperKey; with a selection, plain B fills the board
    // instead of releasing bricks.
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
    // The rotation and ending tests are read before the switch, so G, after taking the lives,
    // still checks them through F's case.
    const bool ending = FieldRotating(queue) || SublevelEnding(queue);
    // Shift+B collects a brick; it is the only key handled here with a modifier.
    if (shift && !ctrl && key == 'B') {
        manager.BrickCollected();
        return true;
    }
    // Every other key with Shift or Ctrl goes unhandled.
    if (shift || ctrl) {
        return false;
    }
    if (key == 'N') {
        // N wins at once, but not while the field rotates, a sublevel-complete state is queued or
        // a layer fades; the key counts as handled either way.
        if (!FieldRotating(queue) && !queue.HasExact<TSubLevelCompleteState>() && !LayerFading(queue)) {
            DropSelection(true);
            WinNow();
        }
        return true;
    }
    if (key == 'M') {
        // M starts a colour-cell blast at the first colour cell, outside easter-egg mode and
        // before every secret map is complete.
        if (!manager.EasterEggMode() && !manager.AllSecretMapsComplete()) {
            const TGIntPoint at = FirstColorCellPoint();
            manager.StartColorCellBlast(at.X, at.Y);
        }
        return true;
    }
    // The keys below work for developers only.
    if (!manager.IsDeveloperUser()) {
        return false;
    }
    switch (key) {
    case 'G':
        // G takes every life, then falls into F's case, so the fail happens with no lives left.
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
        // O pushes at most one out-of-moves state.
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
        // Q plants the selected cell's column directly; without a selection it does nothing.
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
        // A budget of 0 makes the next TField::CreateNewElement place a special of kind 3 and
        // refill the budget.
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
    // Rows come before columns, so the topmost colour cell wins, and the leftmost one within that
    // row.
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
    // Editing needs a selected cell; without one every key goes to DeveloperKey.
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
    // New marbles keep the old marble's colour character; a cell holding no marble gives '1'.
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
            // The other Ctrl letters map to special kinds by letter position: 'A' (65) minus 64
            // gives 1, 'C' gives 3, 'O' gives 15.
            made = host.CreateSpecial(key - 64, centre.X, centre.Y);
        }
    } else if (shift && !ctrl && key >= '1' && key <= '8') {
        // Shift with a digit from 1 to 8 makes a marble whose colour is that digit character.
        made = NewElement<TMarble>(host, centre.X, centre.Y, static_cast<char>(key));
    } else if (shift && !ctrl && key == '9') {
        made = NewElement<TMarbleWildChameleon>(host, centre.X, centre.Y);
    } else if (!shift && !ctrl && key == 'Z') {
        // The box kind is 1 or 2 at random, with its sprite from the field.
        const int kind = 1 + static_cast<int>(Random(2));
        made = NewElement<TBoxElement>(host, centre.X, centre.Y, kind, field.BoxSpriteName(kind));
    } else if (!shift && !ctrl && (key == 'B' || key == 'C' || key == 'D' || key == 'E')) {
        static const int Kinds[] = {2, 1, 3};
        // E steps FCycledSpecial through indices 0, 1, 2, 0 and so on, so successive presses fill
        // with kinds 2, 1, 3, 2; B, C and D take indices 0, 1 and 2 directly.
        const int index = key == 'E' ? FCycledSpecial++ % 3 : key - 'B';
        // The selection is dropped before the board's elements are replaced, since the selected
        // one is destroyed.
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

// Only occupied cells change; empty cells and holes stay as they are.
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
    // The host's device self-test runs four times in a row during setup, before the state takes
    // any key.
    for (int i = 0; i < 4; ++i) {
        ManagerOf(Queue()).RunDeviceSelfTest();
    }
    return true;
}

// F is the only key that ends the test; all others are ignored.
void TTestGameState::KeyDown(int key, const TGInputState& /*input*/) {
    if (key == 'F') {
        Finish();
    }
}

} // namespace qm
