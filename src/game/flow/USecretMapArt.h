#pragma once

// What the secret map dialog and the widget of unexplored land read of the campaign and how they
// draw: the player's maps and pieces, the configuration's map elements, and the pictures.

#include "UGAnimotion.h"
#include "UGGraphicsDevice.h"
#include "UGSprite.h"
#include "UGXMLNode.h"

#include <string>

namespace qm {

class ISecretMapArt {
public:
    virtual ~ISecretMapArt() = default;

    // Maps completed so far, which is also the index of the map being assembled.
    virtual int MapsCompleted() const = 0;
    virtual bool AllMapsComplete() const = 0;
    // Pieces of the current map found in this level.
    virtual int PiecesFound() const = 0;
    // The game configuration's root, holding the "SecretMap" and "TerraIncognita" elements.
    virtual PGXMLNode Config() const = 0;

    // The size of frame 0 of a sequence; nothing for a sequence that is not loaded.
    virtual TGPointD PictureSize(const std::string& sequence) const = 0;
    // Frame 0 with its top-left corner at (x, y), untinted.
    virtual void DrawPicture(const std::string& sequence, double x, double y) = 0;
    // The part `source` of frame 0 with its top-left corner at (x, y).
    virtual void DrawPicturePart(const std::string& sequence, const TGRectD& source, double x, double y) = 0;
    // A resource set's pictures are loaded besides the screen's own.
    virtual void LoadResource(const std::string& id) = 0;
    // An animotion on the interface clock, or on the game's; none without a screen to draw on.
    virtual PGAnimotion CreateAnimotion(bool interfaceClock) = 0;
};

inline constexpr int SecretMapTotal = 7;
inline constexpr const char* TerraIncognitaPrefix = "ui/mapscreen/TerraIncognita/TerraIncognita";

// The regions of unexplored land that the completed maps reveal: every completed map's, less the
// one just completed unless `includeCurrent`; all seven once every map is complete.
int RevealedRegionCount(int mapsCompleted, bool allComplete, bool includeCurrent);

// Draws the revealed regions, region k at the k-th "TerraIncognita/Piece" place + (dx, dy).
void DrawTerraIncognita(ISecretMapArt& art, double dx, double dy, bool includeCurrent);

} // namespace qm
