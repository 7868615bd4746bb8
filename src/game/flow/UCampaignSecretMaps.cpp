/*
 * Supplies the secret-map puzzle with the data, pictures and dialog it needs, reading the
 * campaign's progress through the game manager. The map being worked on is the one after those
 * completed: its configuration element, picture folder and resource set are all chosen by
 * SecretMapsCompleted. The dialog is found by name on the game screen each time it is needed, and
 * every lookup through MapDialog binds this object to it with SetArt, so the dialog can ask back
 * for pictures, positions and drawing. When the configuration, a sequence, a resource set or a
 * clock is absent, the methods return zero, null or do nothing rather than raising.
 */
#include "UCampaignSecretMaps.h"

#include "UGResManager.h"
#include "UGSprite.h"
#include "UGStrings.h"
#include "UGWidget.h"
#include "UGameData.h"
#include "UGameManager.h"
#include "UPlayer.h"
#include "USecretMapDialog.h"

namespace qm {

PGXMLNode TCampaignSecretMaps::MapNode() const {
    const int completed = FManager.Progress().SecretMapsCompleted;
    PGXMLCollection maps = FManager.Data().GameConfig->GetCollection("SecretMap");
    // Null once every map is done, e.g. three completed with three SecretMap elements gives no
    // map.
    if (completed < 0 || static_cast<size_t>(completed) >= maps->Count()) {
        return nullptr;
    }
    return maps->GetItem(static_cast<size_t>(completed));
}

std::string TCampaignSecretMaps::MapFolder() const {
    // Maps are numbered from one in two digits: with none completed this is
    // "levels/secretmaps/01/".
    return Format("levels/secretmaps/%02d/", FManager.Progress().SecretMapsCompleted + 1);
}

int TCampaignSecretMaps::MapPieces() const {
    PGXMLNode map = MapNode();
    return map ? static_cast<int>(map->GetCollection("Piece")->Count()) : 0;
}

int TCampaignSecretMaps::PiecesFound() const {
    return FManager.Progress().PiecesFound;
}

void TCampaignSecretMaps::PieceFound() {
    FManager.Player().PieceFound();
    FManager.TraceEvent(Format("piece-found %d of %d", PiecesFound(), MapPieces()));
}

bool TCampaignSecretMaps::SecretLevelWon() const {
    return FManager.Progress().SecretLevelWon != 0;
}

std::string TCampaignSecretMaps::PieceSequence(int index) const {
    // Pieces are one-based too: index 0 names "piece1" in the current map's folder.
    return MapFolder() + "piece" + std::to_string(index + 1);
}

std::string TCampaignSecretMaps::MapPictureSequence() const {
    return MapFolder() + "MapPart";
}

TGPointD TCampaignSecretMaps::PictureSize(const std::string& sequence) const {
    TGResManager& resources = *FManager.Data().ResManager;
    if (!resources.HasSeq(sequence)) {
        return {0.0, 0.0};
    }
    const TGSprite& sprite = resources.GetSeq(sequence).GetSprite(0);
    // The size comes from the sequence's first sprite only.
    return {static_cast<double>(sprite.PixelWidth()), static_cast<double>(sprite.PixelHeight())};
}

// Without the dialog on screen the map sits at the screen's corner.
TGPointD TCampaignSecretMaps::MapOrigin() const {
    const TSecretMapDialog* dialog = MapDialog();
    return dialog ? dialog->MapOrigin() : TGPointD{0.0, 0.0};
}

// The centre of the piece's place; raises the configuration's error for a piece without one.
TGPointD TCampaignSecretMaps::PieceTarget(int index) const {
    const TSecretMapDialog* dialog = MapDialog();
    if (!dialog) {
        return {0.0, 0.0};
    }
    const TGPointD corner = dialog->PiecePosition(index);
    const TGPointD size = PictureSize(PieceSequence(index));
    // A corner at (100, 50) and a 40 by 30 piece picture give the target (120, 65).
    return {corner.X + size.X / 2.0, corner.Y + size.Y / 2.0};
}

void TCampaignSecretMaps::LoadMapResources() {
    TGResManager& resources = *FManager.Data().ResManager;
    // Uses the same one-based numbering as MapFolder, so it matches the folder of the map in
    // progress.
    const std::string set = Format("SecretMap%02d", FManager.Progress().SecretMapsCompleted + 1);
    if (resources.HasResourceDef(set)) {
        resources.LoadResource(set);
    }
}

TGWidget* TCampaignSecretMaps::DialogWidget() const {
    IGameScreenView* view = FManager.GameScreenView();
    return view ? view->FindWidget(Dialog) : nullptr;
}

TSecretMapDialog* TCampaignSecretMaps::MapDialog() const {
    auto* dialog = dynamic_cast<TSecretMapDialog*>(DialogWidget());
    if (dialog) {
        // Binding on each lookup keeps the dialog pointed at this object whichever dialog instance
        // the screen holds.
        dialog->SetArt(const_cast<TCampaignSecretMaps*>(this));
    }
    return dialog;
}

// The dialog closes with its button until the map is complete; then the map's picture closes it.
void TCampaignSecretMaps::ShowMapDialog(bool lastPiece) {
    if (TGWidget* dialog = DialogWidget()) {
        if (TGWidget* ok = dialog->FindChild(OkButton)) {
            // The OK button is hidden for the last piece, so then only the map's picture can close
            // the dialog.
            ok->SetVisible(!lastPiece);
        }
    }
    // The dialog answers its own button: it closes only while pieces are missing.
    MapDialog();
    FManager.ShowDialog(Dialog, nullptr);
    FManager.PlaySound(FoundSound);
}

void TCampaignSecretMaps::HideMapDialog() {
    FManager.HideDialog(Dialog);
}

bool TCampaignSecretMaps::MapDialogVisible() const {
    return FManager.IsDialogVisible(Dialog);
}

bool TCampaignSecretMaps::MapDialogInEffect() const {
    const TGWidget* dialog = DialogWidget();
    return dialog && dialog->IsInEffect();
}

void TCampaignSecretMaps::SetMapDialogOverlay(std::function<void()> draw) {
    FOverlay = std::move(draw);
    if (TGWidget* dialog = DialogWidget()) {
        // The hook reads FOverlay when drawing, so a later call replaces what is drawn without
        // touching the hook again; an empty function draws nothing.
        dialog->OnAfterDraw = [this](TGWidget&) {
            if (FOverlay) {
                FOverlay();
            }
        };
    }
}

void TCampaignSecretMaps::OpenPuzzleScreen() {
    // The work zone is stopped before the puzzle screen is shown.
    FManager.WorkZoneLive = false;
    FManager.ShowPuzzleScreen();
}

int TCampaignSecretMaps::MapsCompleted() const {
    return FManager.Progress().SecretMapsCompleted;
}

bool TCampaignSecretMaps::AllMapsComplete() const {
    return FManager.Player().AllSecretMapsComplete();
}

PGXMLNode TCampaignSecretMaps::Config() const {
    return FManager.Data().GameConfig;
}

void TCampaignSecretMaps::DrawPicture(const std::string& sequence, double x, double y) {
    TGResManager& resources = *FManager.Data().ResManager;
    if (resources.HasSeq(sequence)) {
        resources.GetSeq(sequence).GetSprite(0).DrawAt(0xFFFFFFFF, bmDefault, x, y);
    }
}

void TCampaignSecretMaps::DrawPicturePart(const std::string& sequence, const TGRectD& source, double x,
                                          double y) {
    TGResManager& resources = *FManager.Data().ResManager;
    if (resources.HasSeq(sequence)) {
        resources.GetSeq(sequence).GetSprite(0).DrawPart(source, 0xFFFFFFFF, x, y, bmDefault);
    }
}

void TCampaignSecretMaps::LoadResource(const std::string& id) {
    TGResManager& resources = *FManager.Data().ResManager;
    if (resources.HasResourceDef(id)) {
        resources.LoadResource(id);
    }
}

PGAnimotion TCampaignSecretMaps::CreateAnimotion(bool interfaceClock) {
    TGameData& data = FManager.Data();
    if (!data.ResManager) {
        return nullptr;
    }
    if (interfaceClock) {
        // Each clock choice needs both the resource manager and that clock; without either the
        // result is null.
        return data.InterfaceClock ? std::make_shared<TGInterfaceAnimotion>(data) : nullptr;
    }
    return data.GameClock ? std::make_shared<TGGameAnimotion>(data) : nullptr;
}

} // namespace qm
