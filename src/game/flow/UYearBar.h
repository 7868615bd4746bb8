#pragma once

// The map's time line: the years a pass has taken so far, one coloured stretch per level stacked
// upward from the bar's foot, with a pointer and the rounded number of years at its top, and a
// mark at the height each earlier pass reached. A
// second of play is "YearsPerSecond" years and a year "PixelsPerYear" pixels of the bar.

#include "UPlayer.h"

#include <vector>

namespace qm {

class TGAppData;

// One level's stretch of the bar: its pixels from the foot up.
struct TYearBarStretch {
    int Level = 0;
    double From = 0.0;
    double To = 0.0;
};

struct TYearBarLayout {
    std::vector<TYearBarStretch> Stretches;
    double Years = 0.0;
    // The top of the last stretch, never beyond the bar's height.
    double Height = 0.0;
};

// The stretches of one pass of a record, cut at `maxHeight`; levels without time have none.
TYearBarLayout LayOutYearBar(const TPlayerData& record, int pass, double yearsPerSecond, double pixelsPerYear,
                             double maxHeight);

// The heights the passes before the record's own reached, the first pass first.
std::vector<double> EarlierPassMarks(const TPlayerData& record, double yearsPerSecond, double pixelsPerYear,
                                     double maxHeight);

class TYearBar {
public:
    static constexpr double FootX = 502;
    static constexpr double FootY = 530;
    static constexpr double MaxHeight = 390;

    TYearBar(TGAppData& app, double yearsPerSecond, double pixelsPerYear);
    void Draw(const TPlayerData& record) const;

private:
    TGAppData& FApp;
    double FYearsPerSecond;
    double FPixelsPerYear;
};

} // namespace qm
