/*
 * Builds and runs the secret puzzle's board on top of the common field. Its rules come from the
 * definition node. The layout comes from the field records, with every non-hole cell made plain
 * and no box drop points, and the first refill then brings the elements. Later refills happen only
 * when the rules let new elements drop, and specials appear only when they may drop. A collected
 * box is killed at once and the host pushes a pack state. Before the cells are drawn, a border
 * goes around each playable cell.
 */
#include "USecretLevelField.h"

#include "UElements.h"
#include "UGGraphicsDevice.h"
#include "UGSprite.h"
#include "UGameEnvironment.h"
#include "ULevels.h"
#include "UPlayHost.h"

#include <cmath>

namespace qm {

namespace {

constexpr uint32_t White = 0xFFFFFFFF;

} // namespace

// The marble digits and both drop switches are read straight from the node; whether boxes show as
// stars comes from the caller, not from the definition.
TSecretFieldRules ReadSecretFieldRules(const IGXMLNode& node, bool starBoxes) {
    TSecretFieldRules rules;
    rules.Marbles = node.GetString("SecretLevelMarbles");
    rules.SpecialsDrop = node.GetBool("IsBonusesCanDroppedOnPuzzle");
    rules.NewElementsDrop = node.GetBool("IsNewElementsDropping");
    rules.StarBoxes = starBoxes;
    return rules;
}

TSecretLevelField::TSecretLevelField(IPlayHost& host, int rowCount, int colCount, int fieldX, int fieldY,
                                     TSecretFieldRules rules)
    : TField(host, rowCount, colCount, fieldX, fieldY), FRules(std::move(rules)) {
    // Set from FRules, not from `rules`, which has just been moved from.
    MarbleSet = FRules.Marbles;
}

void TSecretLevelField::CollectBox(TCell& cell) {
    // Kill(0) takes the box off with no delay, and the host then pushes a pack state for the board
    // the box left.
    cell.Element->Kill(0);
    FHost.PushPackState();
}

void TSecretLevelField::AddPendingSpecial(int row, int col, int kind) {
    // With SpecialsDrop off, a special a match would make is dropped here and never reaches the
    // common field.
    if (FRules.SpecialsDrop) {
        TField::AddPendingSpecial(row, col, kind);
    }
}

std::string TSecretLevelField::BoxSpriteName(int /*boxKind*/) const {
    // Every box kind gets the same picture.
    return FRules.StarBoxes ? StarBoxSprite : BoxSprite;
}

void TSecretLevelField::Refill(bool avoidMatches) {
    // Only the first call, or any call when new elements may drop, fills cells; otherwise the
    // board is just marked filled.
    if (FRules.NewElementsDrop || FirstFillPending) {
        TField::Refill(avoidMatches);
        // On the first fill, while a map piece still appears and boxes are on the board, Filled
        // stays false; FirstFillPending is cleared anyway, so the next call sets Filled.
        const bool waitForMap = FirstFillPending && MapPartAppearing && MapPartAppearing() && BoxCount() > 0;
        FirstFillPending = false;
        if (waitForMap) {
            return;
        }
    }
    Filled = true;
}

void TSecretLevelField::FillFromDefinition(const IGXMLNode& node) {
    FHost.SuperBonusSpecialBudget() = FHost.Env().SpecialsForSuperBonus;
    PGXMLCollection fields = node.GetCollection("Field");
    TSublevelParseContext context;
    context.ScreenName = "PuzzleScreen";
    // A Field child carries the records when there is one; otherwise the node's own text is read
    // in the field text format.
    const TCellsStructsArr records = fields->Count() > 0
                                         ? LoadSublevelData(*fields->GetItem(0), RowCount, ColCount, context)
                                         : LoadSublevelText(node.GetText(), RowCount, ColCount, context);
    ApplyCellRecords(records);
    // The puzzle's boxes are all laid out by the definition and its cells hold no bricks: no box
    // drops in later and a match throws no bricks to the coast's work zone.
    for (int r = FirstRow; r <= LastRow; ++r) {
        for (int c = FirstCol; c <= LastCol; ++c) {
            TCell& cell = Cell(r, c);
            cell.BoxDropPoint = false;
            if (!cell.IsHole()) {
                cell.SetKind(ckPlain);
            }
        }
    }
    // The next Refill is then the first fill.
    FirstFillPending = true;
    Filled = false;
}

bool TSecretLevelField::AllBoxesDown() const {
    // A box still moves when any live element stands anywhere below it in its column, with holes
    // between them or not; dying elements count as gone.
    bool everyElementDying = true;
    bool boxCanStillMove = false;
    for (int r = FirstRow; r <= LastRow; ++r) {
        for (int c = FirstCol; c <= LastCol; ++c) {
            const TSimpleElement* element = Cell(r, c).Element.get();
            if (!element || element->IsDying()) {
                continue;
            }
            everyElementDying = false;
            if (!IsBox(element)) {
                continue;
            }
            // Once one box can move, the scan below stops and the flag stays true. Example: a box
            // at row 2 and a live marble at row 5 of its column make the result false.
            for (int below = r + 1; below <= LastRow && !boxCanStillMove; ++below) {
                const TSimpleElement* under = Cell(below, c).Element.get();
                boxCanStillMove = under && !under->IsDying();
            }
        }
    }
    // True also on a board with no live element at all.
    return everyElementDying || !boxCanStillMove;
}

bool TSecretLevelField::Playable(int row, int col) const {
    // InField comes first, so the neighbour lookups of DrawCellBorder never pass the board edge
    // into Cell.
    return InField(row, col) && Cell(row, col).Kind > ckHole;
}

void TSecretLevelField::BeforeDrawCells() {
    TGSequence* border = FHost.FindSeq(BorderSprite);
    // DrawCellBorder depends on this check, because it fetches sprite 0 again without one.
    if (!border || border->Count() == 0) {
        return;
    }
    const TGSprite& sprite = border->GetSprite(0);
    for (int r = FirstRow; r <= LastRow; ++r) {
        for (int c = FirstCol; c <= LastCol; ++c) {
            if (Playable(r, c)) {
                DrawCellBorder(Cell(r, c), sprite.Width(), sprite.Height());
            }
        }
    }
}

// A border reaches past its cell by `overhang` on every side; the side shared with another
// playable cell is cut off, so that each shared edge is drawn once, by one of the two cells.
void TSecretLevelField::DrawCellBorder(const TCell& cell, double width, double height) {
    const TGSprite& sprite = FHost.FindSeq(BorderSprite)->GetSprite(0);
    // Example: a 60-pixel border around 50-pixel cells overhangs by 5.
    const double overhang = (width - FHost.Env().CellWidth) / 2.0;
    const TGIntPoint centre = CellCentre(cell);
    double left = 0.0;
    double top = 0.0;
    double right = width;
    double bottom = height;
    if (Playable(cell.Row, cell.Col - 1)) {
        left += overhang;
    }
    if (Playable(cell.Row, cell.Col + 1)) {
        right -= overhang;
    }
    if (Playable(cell.Row - 1, cell.Col)) {
        top += overhang;
    }
    if (Playable(cell.Row + 1, cell.Col)) {
        bottom -= overhang;
    }
    // The destination moves by the trimmed left and top, so the kept part stays where it sits in
    // the full picture: centre 100, width 60 and left 5 give x = 75.
    const double x = centre.X - width / 2.0 + left;
    const double y = centre.Y - height / 2.0 + top;
    sprite.DrawPart({left, top, right, bottom}, White, std::round(x), std::round(y), bmDefault);
}

} // namespace qm
