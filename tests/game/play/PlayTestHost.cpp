/*
 * Supplies the fixtures the board tests share: a game environment parsed from an in-memory XML
 * config, the test host's clock and hooks, a field read from rows of text, that field written back
 * as text, and a frame loop. A test makes a TTestHost, builds a field with MakeField, advances it
 * with RunFrames and compares FieldText with the rows it expects. Both text functions use one
 * alphabet for holes, empty cells, colour marbles and specials; elements that are neither marbles
 * nor specials come back as 'B'.
 */
#include "PlayTestHost.h"

#include "UElements.h"

#include <pugixml.hpp>

namespace qm::test {

std::unique_ptr<TGameEnvironment> MakeEnvironment(int cellSize) {
    pugi::xml_document document;
    pugi::xml_node root = document.append_child("GameConfig");
    const std::string size = std::to_string(cellSize);
    // Each entry is a name and a value; the CellWidth and CellHeight values point into `size`,
    // which must stay alive until the loop below has written them.
    const char* attributes[][2] = {{"ElementFallStepDuration", "0,004"},
                                   {"ElementsSwapDuration", "0,005"},
                                   {"DemolitionStepDuration", "0,06"},
                                   {"SuperBonusEraseElements", "20"},
                                   {"SpecialsForSuperBonus", "10"},
                                   {"ElementFPS", "20"},
                                   {"DyingElementFPS", "25"},
                                   {"CellWidth", size.c_str()},
                                   {"CellHeight", size.c_str()},
                                   {"FieldRowCount", "10"},
                                   {"FieldColumnCount", "10"},
                                   {"BrickMinLifeTime", "3"},
                                   {"BrickMaxLifeTime", "6"},
                                   {"BrickRate", "4"},
                                   {"MinBricks", "10"},
                                   {"SecretFieldRowCount", "8"},
                                   {"SecretFieldColumnCount", "8"}};
    for (const auto& attribute : attributes) {
        root.append_attribute(attribute[0]).set_value(attribute[1]);
    }
    // The snapshot is taken from `root` while `document` is still in scope, and the environment is
    // built from it before the function returns.
    return std::make_unique<TGameEnvironment>(*CreateXMLSnapshot(root, "GameConfig.xml"));
}

// Ticks is declared before Clock, so it is constructed first and can be handed to the clock here.
TTestHost::TTestHost() : Environment(MakeEnvironment()), Clock(Ticks, 1.0) {}

// Dropping the selection here means no element keeps its selection once it starts to fall.
void TTestHost::ElementStartsFalling(TSimpleElement& element) {
    element.Deselect();
}

TParticleEnv TTestHost::ParticleEnv() {
    // Both clock slots get the host's clock; ParticleArt stays null unless the test sets it.
    return {ParticleArt, &Clock, &Clock};
}

std::unique_ptr<TField> MakeField(TTestHost& host, const std::vector<std::string>& rows) {
    const int rowCount = static_cast<int>(rows.size());
    // rows.front() needs at least one row; every later row must be at least this long, or at()
    // below throws std::out_of_range.
    const int colCount = static_cast<int>(rows.front().size());
    auto field = std::make_unique<TField>(host, rowCount, colCount, 0, 0);
    field->MarbleSet = "12345678";
    for (int r = 0; r < rowCount; ++r) {
        for (int c = 0; c < colCount; ++c) {
            const char symbol = rows[static_cast<size_t>(r)].at(static_cast<size_t>(c));
            TCell& cell = field->Cell(r, c);
            // Only '#' makes a hole (kind 0); '.' and any character not matched below give a
            // playable cell with no element.
            cell.Kind = symbol == '#' ? 0 : 1;
            const TGIntPoint centre = field->CellCentre(cell);
            if (symbol >= '1' && symbol <= '8') {
                cell.Element = NewElement<TMarble>(host, centre.X, centre.Y, symbol);
            } else if (symbol == 'W') {
                cell.Element = NewElement<TMarbleWildChameleon>(host, centre.X, centre.Y);
            } else if (symbol == 'F') {
                cell.Element = NewElement<TMarbleWithLineFreeze>(host, centre.X, centre.Y, '1');
            } else if (symbol == 'X') {
                cell.Element = NewElement<TMarbleWithCrossFire>(host, centre.X, centre.Y, '1');
            } else if (symbol == 'D') {
                cell.Element = NewElement<TMarbleWithDiagonal>(host, centre.X, centre.Y, '1');
            } else if (symbol == 'B') {
                cell.Element = NewElement<TBoxElement>(host, centre.X, centre.Y, 1, field->BoxSpriteName(1));
            } else if (symbol >= 'a' && symbol <= 'o') {
                // 'a' is 96 + 1, so 'a'..'o' give kinds 1..15; for example 'c' gives 99 - 96 = 3.
                cell.Element = host.CreateSpecial(symbol - 96, centre.X, centre.Y);
            }
        }
    }
    return field;
}

std::vector<std::string> FieldText(const TField& field) {
    std::vector<std::string> rows;
    for (int r = 0; r < field.RowCount; ++r) {
        std::string row;
        for (int c = 0; c < field.ColCount; ++c) {
            const TCell& cell = field.Cell(r, c);
            const TSimpleElement* element = cell.Element.get();
            // The hole test comes first, so a hole prints '#' even if something sits in it, and a
            // dying element prints 'x' before its type is looked at.
            if (cell.Kind == 0) {
                row += '#';
            } else if (!element) {
                row += '.';
            } else if (element->IsDying()) {
                row += 'x';
            } else if (const auto* marble = dynamic_cast<const TMarble*>(element)) {
                row += marble->Color;
            } else if (const auto* special = dynamic_cast<const TSpecial*>(element)) {
                // The inverse of MakeField's symbol - 96: kind 3 gives 'c'.
                row += static_cast<char>(96 + special->Kind());
            } else {
                row += 'B';
            }
        }
        rows.push_back(row);
    }
    return rows;
}

// Tick only overwrites Clock.Step, so in every frame both the queue's states and the field see the
// same `seconds`.
void RunFrames(TTestHost& host, TField& field, int frames, double seconds) {
    for (int i = 0; i < frames; ++i) {
        host.Tick(seconds);
        host.Queue.Update();
        field.Draw();
        field.UpdateFireBalls();
    }
}

} // namespace qm::test
