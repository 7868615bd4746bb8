#pragma once

// The board of a secret challenge: a fixed supply of elements laid out by its definition, boxes
// to bring down to the bottom, cell borders drawn around the playable shape, and the undo of the
// puzzle screen. It keeps the campaign's board untouched while the puzzle runs.

#include "UField.h"
#include "UGXMLNode.h"

#include <functional>
#include <string>

namespace qm {

// How a secret field plays, read from its definition and the player.
struct TSecretFieldRules {
    // Colour digits of the marbles that fill the board.
    std::string Marbles;
    // Specials made by matches appear on the board.
    bool SpecialsDrop = false;
    // Cells emptied after the first fill are filled again.
    bool NewElementsDrop = false;
    // The level's own secret level has been won: boxes show as stars.
    bool StarBoxes = false;
};

// The rules of a "SecretLevelField" element; raises naming the attribute when one is missing.
TSecretFieldRules ReadSecretFieldRules(const IGXMLNode& node, bool starBoxes);

class TSecretLevelField : public TField {
public:
    static constexpr const char* BoxSprite = "elements/SecretBox";
    static constexpr const char* StarBoxSprite = "stuff/CS_Star";
    static constexpr const char* BorderSprite = "stuff/Border";

    TSecretLevelField(IPlayHost& host, int rowCount, int colCount, int fieldX, int fieldY,
                      TSecretFieldRules rules);

    std::string GetMarbleSet() const override { return FRules.Marbles; }
    bool IsCellBusy(const TCell& /*cell*/) const override { return false; }
    bool IsCellBlocked(const TCell& /*cell*/) const override { return false; }
    // A box at the bottom is taken off the board; the secret level counts no boxes.
    void CollectBox(TCell& cell) override;
    void AddPendingSpecial(int row, int col, int kind) override;
    std::string BoxSpriteName(int boxKind) const override;
    void BeforeDrawCells() override;
    // The board fills once; later refills only when the definition lets new elements drop.
    void Refill(bool avoidMatches) override;
    // The puzzle ends when its boxes are home, which its waiting state watches; the campaign's
    // layers and box count do not apply.
    bool HasSublevelGoal() const override { return false; }

    // Lays out the board from the definition's field text (the sublevel field format); the
    // elements come with the first refill.
    void FillFromDefinition(const IGXMLNode& node);
    // Every box still on the board has nothing left below it that could still move it.
    bool AllBoxesDown() const;

    // The first fill waits while a map piece still appears over the game screen.
    std::function<bool()> MapPartAppearing;

    bool FirstFillPending = true;
    bool Filled = false;

private:
    // The border picture around one playable cell, trimmed where a playable neighbour draws it.
    void DrawCellBorder(const TCell& cell, double width, double height);
    bool Playable(int row, int col) const;

    TSecretFieldRules FRules;
};

} // namespace qm
