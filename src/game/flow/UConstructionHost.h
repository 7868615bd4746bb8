#pragma once

// The monument's services from the game: the campaign's levels, the sound engine, the device's
// frame rate and the pictures of the resource manager.

#include "UConstruction.h"

namespace qm {

class TGameData;

class TGameConstructionHost : public IConstructionHost {
public:
    explicit TGameConstructionHost(TGameData& data) : FData(data) {}

    PGXMLNode LevelNode(int level) const override;
    TParticleEnv ParticleEnv() const override;
    double FramesPerSecond() const override;
    void PlaySound(const std::string& name) override;
    std::optional<TGPointD> PictureSize(const std::string& name) const override;
    void DrawPicture(const std::string& name, const TGRectD& source, double x, double y, double scale,
                     uint32_t color) override;

private:
    TGameData& FData;
};

} // namespace qm
