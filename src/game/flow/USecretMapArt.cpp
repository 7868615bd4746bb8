/*
 * Counts the regions of unexplored land that completed secret maps reveal, and draws each one at
 * its place from the first "TerraIncognita" element of the configuration.
 */
#include "USecretMapArt.h"

#include <algorithm>

namespace qm {

int RevealedRegionCount(int mapsCompleted, bool allComplete, bool includeCurrent) {
    if (allComplete) {
        return SecretMapTotal;
    }
    // For example, 3 maps with includeCurrent false gives 2. With 0 maps it would give -1, which
    // is clamped to 0, and 9 maps is capped at 7.
    return std::clamp(includeCurrent ? mapsCompleted : mapsCompleted - 1, 0, SecretMapTotal);
}

void DrawTerraIncognita(ISecretMapArt& art, double dx, double dy, bool includeCurrent) {
    const int count = RevealedRegionCount(art.MapsCompleted(), art.AllMapsComplete(), includeCurrent);
    PGXMLNode config = art.Config();
    PGXMLCollection lands = config ? config->GetCollection("TerraIncognita") : nullptr;
    // Without a configuration, or without a "TerraIncognita" element, nothing is drawn.
    if (!lands || lands->Count() == 0) {
        return;
    }
    PGXMLCollection places = lands->GetItem(0)->GetCollection("Piece");
    // A configuration with fewer places than revealed regions draws only as many regions as it has
    // places.
    const int placed = std::min(count, static_cast<int>(places->Count()));
    for (int k = 1; k <= placed; ++k) {
        const IGXMLNode& place = *places->GetItem(static_cast<size_t>(k - 1));
        art.DrawPicture(TerraIncognitaPrefix + std::to_string(k), place.GetInt("X") + dx,
                        place.GetInt("Y") + dy);
    }
}

} // namespace qm
