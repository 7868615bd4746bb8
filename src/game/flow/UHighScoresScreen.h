#pragma once

// The high-score dialog over the menu: the ten best builders with their place, score, the medals
// of the passes they finished and the picture of the rank their place earns. Pointing at a rank
// names it; clicking it opens the panel of all seven ranks with the row's own lit.

#include "UGSoftWidDialog.h"
#include "UGWidImage.h"
#include "UPlayer.h"

#include <string>
#include <vector>

namespace qm {

// The table's rules, apart from drawing.
namespace highscores {

inline constexpr int RankCount = 7;
// Rank names longer than this take the wide tip.
inline constexpr size_t ShortTipLetters = 20;
// A campaign past this level earns the medal of the eighth monument besides those of the passes.
inline constexpr int LastLevelWithoutEighthMedal = 6;

// The row is the current player's own: the names are alike but for letter case.
bool IsPlayersRow(const THighScoresItem& item, const std::string& playerName);
// The medals shown in a row: one per finished pass, one more past the sixth level.
int MedalCount(const THighScoresItem& item);
// The score with "," between groups of three digits.
std::string GroupedScore(int64_t score);
// Whether a rank's name, as shown, needs the wide tip.
bool NeedsLongTip(const std::string& shownName);
// "Rank01" ... "Rank10": the names of the rank buttons and rank pictures.
std::string RankWidgetName(int number);

} // namespace highscores

// One of the seven rank pictures of the ranks panel: all react to the pointer, only the row's
// own rank is seen.
class TRankImage : public TGWidImage {
public:
    using TGWidImage::TGWidImage;

    std::string GetClassName() const override { return "RankImage"; }
    bool AcceptsMouse() const override { return true; }
};

class THighScoresScreen : public TSoftWidDialog {
public:
    static constexpr const char* ClassName = "HighScoresScreen";
    static constexpr double TipSeconds = 0.3;
    static constexpr double MaxScale = 3.0;
    // With the automatic player, the dialog closes itself after this long.
    static constexpr double AutoCloseSeconds = 0.5;

    using TSoftWidDialog::TSoftWidDialog;

    std::string GetClassName() const override { return ClassName; }
    void AfterLoad() override;
    void PrepareShowEffect() override;
    void PrepareHideEffect() override;
    void MouseDown(int /*button*/, const TGInputState& /*state*/) override {}
    void MouseUp(int /*button*/, const TGInputState& /*state*/) override {}
    void KeyDown(int key, const TGInputState& state) override;
    void Tick(uint32_t counter, const TGInputState& state) override;

    // Opens the dialog over the menu, in place of the one its configuration holds.
    static THighScoresScreen& ShowOver(TGWidget& menu);

    // Set when the automatic player runs: the dialog closes itself, so that the menu goes on.
    static bool AutoClose;

private:
    const std::vector<THighScoresItem>& Items() const;
    int RankOfRow(int row) const;
    std::string RankNameOf(int rank) const;
    TGWidget& Named(const std::string& name) const;
    void Dim() const;
    void DrawTable();
    void DrawSequence(const std::string& name, int frame, double x, double y, double scale) const;
    void UpdateRankButtons();
    void CreateRankButtons();
    void OpenRanksPanel(int row);
    void ShowTip(int rank, double x, double y, double longTipShift);
    void HideTips();
    bool LowVideoMemory() const;

    double FShownFor = 0.0;
};

void RegisterHighScoresScreen();

} // namespace qm
