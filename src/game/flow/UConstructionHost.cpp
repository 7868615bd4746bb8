/*
 * Answers the monument's requests by forwarding each one to the game data. Levels come from the
 * players, particle settings from the data, the frame rate from the device, sounds go to the sound
 * engine, and pictures come from the resource manager.
 */
#include "UConstructionHost.h"

#include "UGBassEngine.h"
#include "UGResManager.h"
#include "UGameData.h"

namespace qm {

PGXMLNode TGameConstructionHost::LevelNode(int level) const {
    return FData.Players->LevelNode(level);
}

TParticleEnv TGameConstructionHost::ParticleEnv() const {
    return TParticleEnv::Of(FData);
}

double TGameConstructionHost::FramesPerSecond() const {
    // Without a device the frame rate reads as 0.0 rather than failing.
    return FData.Device ? FData.Device->FramesPerSecond() : 0.0;
}

void TGameConstructionHost::PlaySound(const std::string& name) {
    FData.SoundEngine->PlaySound(name);
}

// A monument whose pictures are not loaded (a screen without them, art still to come) is left
// out rather than stopping the game.
std::optional<TGPointD> TGameConstructionHost::PictureSize(const std::string& name) const {
    if (!FData.ResManager || !FData.ResManager->HasSeq(name)) {
        return std::nullopt;
    }
    const TGSequence& sequence = FData.ResManager->GetSeq(name);
    // A sequence that is registered but has no frames also counts as not loaded.
    if (sequence.Count() == 0) {
        return std::nullopt;
    }
    return TGPointD{sequence.GetWidth(), sequence.GetHeight()};
}

void TGameConstructionHost::DrawPicture(const std::string& name, const TGRectD& source, double x, double y,
                                        double scale, uint32_t color) {
    // Draws only the first sprite, scaled evenly by scale on both axes, unrotated about (x, y) and
    // cut to source. Unlike PictureSize, it does not check that the sequence exists or has frames.
    FData.ResManager->GetSeq(name).GetSprite(0).DrawEx({x, y}, {scale, scale}, x, y, 0.0, source, color,
                                                       bmDefault);
}

} // namespace qm
