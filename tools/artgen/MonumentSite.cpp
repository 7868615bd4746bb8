/*
 * Reads the monument construction grids of the levels from their XML level files and checks them.
 * ReadMonumentSites builds each level's path and calls ReadSite. ReadSite takes the grid size,
 * cell size and curtain band through IntAttribute, and the outline through OutlineRows. It then
 * rejects an outline whose shape differs from ICount x JCount. Every error stops the run through
 * Fail, with the file's name in the message.
 */
#include "MonumentSite.h"

#include "ArtGenerator.h"

#include <pugixml.hpp>

namespace artgen {

// The bounds test comes first, so Outline is indexed only inside the grid; outside cells count as
// no cell.
bool TMonumentSite::IsCell(int row, int column) const {
    return row >= 0 && row < Rows && column >= 0 && column < Columns &&
           Outline[static_cast<size_t>(row)][static_cast<size_t>(column)] != '#';
}

namespace {

bool IsOutlineSymbol(char c) {
    // Any other character, such as spaces or '\r', is dropped, so indentation in the XML text
    // never adds to a row's width.
    return c == '#' || c == '.' || c == '1' || c == '2' || (c >= 'a' && c <= 'l');
}

int IntAttribute(const pugi::xml_node& node, const char* name, const std::string& file) {
    pugi::xml_attribute attribute = node.attribute(name);
    if (!attribute) {
        Fail(file + ": " + node.name() + " has no " + name);
    }
    // Only the attribute's presence is checked here, not its value.
    return attribute.as_int();
}

std::vector<std::string> OutlineRows(const std::string& text) {
    std::vector<std::string> rows;
    std::string row;
    // The appended newline flushes a last row with no line end; blank lines are skipped, so "\n
    // ##.\n" yields the single row "##.".
    for (char c : text + "\n") {
        if (c == '\n') {
            if (!row.empty()) {
                rows.push_back(row);
            }
            row.clear();
        } else if (IsOutlineSymbol(c)) {
            row += c;
        }
    }
    return rows;
}

TMonumentSite ReadSite(const std::filesystem::path& file, int level) {
    pugi::xml_document document;
    if (!document.load_file(file.c_str())) {
        Fail("cannot read " + file.string());
    }
    pugi::xml_node root = document.child("Level");
    pugi::xml_node field = root.child("ConstructionField");
    if (!root || !field) {
        Fail(file.string() + ": no Level with a ConstructionField");
    }
    TMonumentSite site;
    site.Level = level;
    site.Rows = IntAttribute(field, "ICount", file.string());
    site.Columns = IntAttribute(field, "JCount", file.string());
    site.Cell = IntAttribute(field, "CellsSize", file.string());
    site.Curtains = IntAttribute(root, "CurtainsDY", file.string());
    site.Outline = OutlineRows(field.text().get());
    // These checks make every row exactly Columns wide, which IsCell's indexing relies on.
    if (static_cast<int>(site.Outline.size()) != site.Rows) {
        Fail(file.string() + ": the monument outline has " + std::to_string(site.Outline.size()) +
             " rows, ICount " + std::to_string(site.Rows));
    }
    for (const std::string& row : site.Outline) {
        if (static_cast<int>(row.size()) != site.Columns) {
            Fail(file.string() + ": the outline row \"" + row + "\" is not JCount wide");
        }
    }
    return site;
}

} // namespace

std::vector<TMonumentSite> ReadMonumentSites(const std::filesystem::path& sourceData) {
    std::vector<TMonumentSite> sites;
    for (int level = 1; level <= MonumentCount; ++level) {
        sites.push_back(ReadSite(
            sourceData / "config" / "game" / "levels" / ("Level" + std::to_string(level) + ".xml"), level));
    }
    return sites;
}

} // namespace artgen
