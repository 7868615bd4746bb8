#pragma once

// The secret map dialog over the game screen: the frame of the map being assembled with every
// piece found so far in its place. It closes with its button (Enter without modifiers, Escape or
// Space) while pieces are missing; the complete map's picture closes it otherwise.

#include "UGameDialogs.h"
#include "USecretMapArt.h"

#include <string>

namespace qm {

class TSecretMapDialog : public TGameDialog {
public:
    static constexpr const char* ClassName = "SecretMapDialog";
    // The map frame's top lies this far below the dialog's top.
    static constexpr double MapTop = 140.0;
    // The map shown without the emblems, by its number from 1.
    static constexpr int PlainMapNumber = 2;
    static constexpr const char* Emblems[] = {"L1", "L2", "L3"};

    using TGameDialog::TGameDialog;
    std::string GetClassName() const override { return ClassName; }
    void AfterLoad() override;
    void KeyDown(int key, const TGInputState& state) override;

    // Where the dialog reads the maps and draws them; without one, the campaign's.
    void SetArt(ISecretMapArt* art) { FArt = art; }
    ISecretMapArt* Art() const;

    // The number of the map being assembled, from 1.
    int MapNumber() const;
    // The "SecretMap" element of that map; raises "TSecretMapDialog.Config" once all are done.
    PGXMLNode SecretMapNode() const;
    int PieceCount() const;
    std::string FrameSpriteName() const;
    std::string PieceSpriteName(int index) const;
    std::string MapPartSpriteName() const;
    // The top-left corner of the frame, centred across the dialog.
    TGPointD MapOrigin() const;
    // The top-left corner of piece `index` (from 0).
    TGPointD PiecePosition(int index) const;
    // Closes the dialog while pieces are missing.
    void OkClick();
    // The frame and the pieces found, no more than the map has.
    void DrawMap();

private:
    // "levels/secretmaps/NN/", NN the map's number in two digits.
    std::string MapFolder() const;
    void ShowEmblems();

    ISecretMapArt* FArt = nullptr;
};

void RegisterSecretMapClasses();

} // namespace qm
