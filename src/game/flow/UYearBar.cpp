/*
 * Lays out and draws the map's time line for a player record. LayOutYearBar turns each timed
 * level's seconds in one pass into years and stacks them as pixel stretches up from the foot, cut
 * at the bar's height. EarlierPassMarks repeats that for each pass before the record's own.
 * TYearBar::Draw draws the record's own pass in a fixed order, so each later piece lies over the
 * earlier ones: the fills, then the earlier passes' marks, then the indicator and the year count
 * at the top. Any picture or font the resources lack is skipped.
 */
#include "UYearBar.h"

#include "UGAppData.h"
#include "UGFont.h"
#include "UGResManager.h"
#include "UGSprite.h"
#include "UGStrings.h"

#include <algorithm>
#include <cmath>

namespace qm {

namespace {

constexpr const char* FillPrefix = "ui/mapscreen/maps/TimeLineFill";
constexpr const char* IndicatorSequence = "ui/mapscreen/maps/TimeLineIndicator";
constexpr const char* PassMarkPrefix = "ui/mapscreen/maps/PassMark";
constexpr const char* YearsFont = "FntTxtWhite";
constexpr uint32_t FillColor = 0xE0FFFFFFu;
constexpr uint32_t YearsColor = 0xFF2B1E14u;

} // namespace

TYearBarLayout LayOutYearBar(const TPlayerData& record, int pass, double yearsPerSecond, double pixelsPerYear,
                             double maxHeight) {
    TYearBarLayout layout;
    // A pass out of range gives an empty layout, with no stretches and zero years and height.
    if (pass < 0 || pass >= PassCount) {
        return layout;
    }
    for (int level = 1; level <= TimedLevelCount; ++level) {
        const double seconds = record.LevelTimes[static_cast<size_t>(level - 1)][static_cast<size_t>(pass)];
        // Negative times count as zero. Years keep adding even after the pixels reach maxHeight,
        // so the number written can be more than the bar shows. Example: 100 s at 0.5 years a
        // second and 2 pixels a year is 50 years and a stretch from 0 to 100.
        const double years = std::max(0.0, seconds) * yearsPerSecond;
        layout.Years += years;
        const double from = layout.Height;
        const double to = std::min(maxHeight, from + years * pixelsPerYear);
        // A level without time, or any level after the bar is full, adds no stretch.
        if (to > from) {
            layout.Stretches.push_back({level, from, to});
            layout.Height = to;
        }
    }
    return layout;
}

std::vector<double> EarlierPassMarks(const TPlayerData& record, double yearsPerSecond, double pixelsPerYear,
                                     double maxHeight) {
    std::vector<double> marks;
    // Only passes before record.Pass get a mark, and never more than PassCount.
    for (int pass = 0; pass < std::min(record.Pass, PassCount); ++pass) {
        marks.push_back(LayOutYearBar(record, pass, yearsPerSecond, pixelsPerYear, maxHeight).Height);
    }
    return marks;
}

TYearBar::TYearBar(TGAppData& app, double yearsPerSecond, double pixelsPerYear)
    : FApp(app), FYearsPerSecond(yearsPerSecond), FPixelsPerYear(pixelsPerYear) {}

void TYearBar::Draw(const TPlayerData& record) const {
    TGResManager& resources = *FApp.ResManager;
    const TYearBarLayout layout =
        LayOutYearBar(record, record.Pass, FYearsPerSecond, FPixelsPerYear, MaxHeight);
    for (const TYearBarStretch& stretch : layout.Stretches) {
        const std::string sequence = FillPrefix + std::to_string(stretch.Level);
        if (!resources.HasSeq(sequence)) {
            continue;
        }
        const TGSprite& fill = resources.GetSeq(sequence).GetSprite(0);
        // A stretch taller than its fill picture shows only the picture's height, drawn upward
        // from the stretch's bottom.
        const double height = std::min(stretch.To - stretch.From, fill.Height());
        fill.DrawPart({0, 0, fill.Width(), height}, FillColor, FootX, FootY - stretch.From - height,
                      bmDefault);
    }
    const std::vector<double> marks = EarlierPassMarks(record, FYearsPerSecond, FPixelsPerYear, MaxHeight);
    for (size_t pass = 0; pass < marks.size(); ++pass) {
        const std::string sequence = PassMarkPrefix + std::to_string(pass + 1);
        if (resources.HasSeq(sequence)) {
            const TGSprite& mark = resources.GetSeq(sequence).GetSprite(0);
            // The line crosses the bar from its left, beside where the years are written.
            mark.DrawAt(0xFFFFFFFFu, bmDefault, FootX - 18, FootY - marks[pass] - mark.Height() / 2.0);
        }
    }
    const double top = FootY - layout.Height;
    if (resources.HasSeq(IndicatorSequence)) {
        const TGSprite& indicator = resources.GetSeq(IndicatorSequence).GetSprite(0);
        indicator.DrawAt(0xFFFFFFFFu, bmDefault, FootX - 6, top - indicator.Height() / 2.0);
    }
    // No number is written while no years have passed.
    if (resources.HasFont(YearsFont) && layout.Years > 0.0) {
        FApp.GetFont(YearsFont).DrawString(Format("%d", static_cast<int>(std::lround(layout.Years))),
                                           YearsColor, FootX - 36, top - 8);
    }
}

} // namespace qm
