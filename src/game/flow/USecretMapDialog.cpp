/*
 * Draws the secret map dialog through an ISecretMapArt. The number of completed maps picks the map
 * number, which picks both the configuration's "SecretMap" element and the sprite folder. The
 * frame is centred across the dialog, and each piece is placed relative to the frame's corner. The
 * button and the closing keys all go through OkClick, which keeps the dialog open once every piece
 * is found.
 */
#include "USecretMapDialog.h"

#include "UCampaignSecretMaps.h"
#include "UGAppData.h"
#include "UGError.h"
#include "UGKeys.h"
#include "UGStrings.h"
#include "UGWidgetManager.h"
#include "UGameManager.h"

#include <algorithm>

namespace qm {

// An art given through SetArt comes first. Otherwise the campaign's secret maps are used while a
// game manager exists, and callers treat null as zero maps with nothing to draw.
ISecretMapArt* TSecretMapDialog::Art() const {
    if (FArt) {
        return FArt;
    }
    return GameManagerExists() ? &TheGameManager().CampaignSecretMaps() : nullptr;
}

void TSecretMapDialog::AfterLoad() {
    TGameDialog::AfterLoad();
    AppData().TextureEvictionRequested = true;
    OnShow = [this](TGWidget&) { ShowEmblems(); };
    GetChild("MapDrawsHere").OnDraw = [this](TGWidget&) { DrawMap(); };
    GetChild("OkBtn").OnClick = [this](TGWidget&) { OkClick(); };
}

// Enter with Ctrl, Shift or Alt held belongs to someone else (Alt+Enter switches the window).
void TSecretMapDialog::KeyDown(int key, const TGInputState& state) {
    // The base class handles the key first. The dialog then closes only while it is visible and no
    // effect is running on it.
    TSoftWidDialog::KeyDown(key, state);
    const bool modified =
        state.IsKeyDown(VK_CONTROL) || state.IsKeyDown(VK_SHIFT) || state.IsKeyDown(VK_MENU);
    const bool closes = key == VK_ESCAPE || key == VK_SPACE || (key == VK_RETURN && !modified);
    if (closes && IsVisible() && !IsInEffect()) {
        OkClick();
    }
}

// For example, 2 completed maps gives map number 3.
int TSecretMapDialog::MapNumber() const {
    const ISecretMapArt* art = Art();
    return (art ? art->MapsCompleted() : 0) + 1;
}

PGXMLNode TSecretMapDialog::SecretMapNode() const {
    const ISecretMapArt* art = Art();
    PGXMLNode config = art ? art->Config() : nullptr;
    PGXMLCollection maps = config ? config->GetCollection("SecretMap") : nullptr;
    const int index = MapNumber() - 1;
    // Once all 7 maps are complete, the number becomes 8 and this throws. It also throws when the
    // configuration has no element for the number. The index is never negative because MapNumber
    // is at least 1.
    if (MapNumber() > SecretMapTotal || !maps || static_cast<size_t>(index) >= maps->Count()) {
        throw EGError("TSecretMapDialog.Config", Format("no secret map number %d", MapNumber()));
    }
    return maps->GetItem(static_cast<size_t>(index));
}

int TSecretMapDialog::PieceCount() const {
    return static_cast<int>(SecretMapNode()->GetCollection("Piece")->Count());
}

std::string TSecretMapDialog::MapFolder() const {
    // For example, map 3 gives "levels/secretmaps/03/".
    return Format("levels/secretmaps/%02d/", MapNumber());
}

std::string TSecretMapDialog::FrameSpriteName() const {
    return MapFolder() + "ramk";
}

// Indices start at 0, so piece 0 uses the sprite "piece1".
std::string TSecretMapDialog::PieceSpriteName(int index) const {
    return MapFolder() + "piece" + std::to_string(index + 1);
}

std::string TSecretMapDialog::MapPartSpriteName() const {
    return MapFolder() + "MapPart";
}

TGPointD TSecretMapDialog::MapOrigin() const {
    const ISecretMapArt* art = Art();
    const double frameWidth = art ? art->PictureSize(FrameSpriteName()).X : 0.0;
    // For example, an 800-wide dialog with a 600-wide frame puts the frame 100 in from the left.
    // With no art the frame width counts as 0.
    return {AbsX() + (Width() - frameWidth) / 2.0, AbsY() + MapTop};
}

TGPointD TSecretMapDialog::PiecePosition(int index) const {
    // The offsets are the piece element's X and Y, added to the frame origin. Each call reads the
    // configuration again.
    const IGXMLNode& piece = *SecretMapNode()->GetCollection("Piece")->GetItem(static_cast<size_t>(index));
    const TGPointD origin = MapOrigin();
    return {origin.X + piece.GetFloat("X"), origin.Y + piece.GetFloat("Y")};
}

void TSecretMapDialog::OkClick() {
    const ISecretMapArt* art = Art();
    // With every piece found the dialog stays open. With no art it always hides.
    if (art && art->PiecesFound() >= PieceCount()) {
        return;
    }
    Hide();
}

void TSecretMapDialog::DrawMap() {
    ISecretMapArt* art = Art();
    if (!art) {
        return;
    }
    const TGPointD origin = MapOrigin();
    art->DrawPicture(FrameSpriteName(), origin.X, origin.Y);
    // Taking the minimum keeps an extra found piece from indexing past the configuration's pieces.
    const int shown = std::min(PieceCount(), art->PiecesFound());
    for (int i = 0; i < shown; ++i) {
        const TGPointD at = PiecePosition(i);
        art->DrawPicture(PieceSpriteName(i), at.X, at.Y);
    }
}

void TSecretMapDialog::ShowEmblems() {
    // The emblems are hidden only on map 2 and shown on every other map.
    const bool shown = MapNumber() != PlainMapNumber;
    for (const char* emblem : Emblems) {
        if (TGWidget* widget = FindChild(emblem)) {
            widget->SetVisible(shown);
        }
    }
}

void RegisterSecretMapClasses() {
    RegisterWidgetClass<TSecretMapDialog>(TSecretMapDialog::ClassName);
}

} // namespace qm
