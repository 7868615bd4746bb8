#pragma once

// The construction grid of a level's monument, read from the level file of the source data: the
// monument pictures are cut into its cells, so their size and shape follow it.

#include <filesystem>
#include <string>
#include <vector>

namespace artgen {

struct TMonumentSite {
    int Level = 0;    // 1-based
    int Rows = 0;     // ICount
    int Columns = 0;  // JCount
    int Cell = 0;     // CellsSize
    int Curtains = 0; // CurtainsDY: the band of the picture above the grid
    // One string per row, '#' where there is no cell.
    std::vector<std::string> Outline;

    int Width() const { return Columns * Cell; }
    int Height() const { return Rows * Cell + Curtains; }
    // Picture coordinates of a grid line: column c's left edge, row r's top edge.
    double X(double c) const { return c * Cell; }
    double Y(double r) const { return Curtains + r * Cell; }
    bool IsCell(int row, int column) const;
};

constexpr int MonumentCount = 9;

// The sites of levels 1..9 from SOURCE_DATA/config/game/levels/LevelN.xml; fails the build with the
// file's name when one is missing or malformed.
std::vector<TMonumentSite> ReadMonumentSites(const std::filesystem::path& sourceData);

} // namespace artgen
