#include "UGameDataPlayHost.h"

#include "UBars.h"
#include "UElements.h"
#include "UField.h"
#include "UFrozenRowState.h"
#include "UGAppData.h"
#include "UGameEnvironment.h"
#include "UGameStateQueue.h"
#include "UParticleSystem.h"
#include "USpecials.h"

#include <string>

namespace qm {

namespace {

// The level's charges where no level carries them: every marble feeds the brick bar, marbles of
// the monument colour feed it more and the shuffle bar too.
constexpr double BrickIncForOtherMarble = 0.02;
constexpr double BrickIncForMarvaneMarble = 0.03;
constexpr double ShuffleIncForMarvaneMarble = 0.08;

} // namespace

TGameDataPlayHost::TGameDataPlayHost(TGBaseAppData& app, const TGameEnvironment& env, const IGXMLNode* config)
    : FApp(app), FEnv(env), FLooks(config) {
    Budget = env.SpecialsForSuperBonus;
}

TGTimer& TGameDataPlayHost::GameClock() {
    return *FApp.GameClock;
}

TGResManager* TGameDataPlayHost::ResManager() {
    return FApp.ResManager.get();
}

TGGraphicsDevice* TGameDataPlayHost::Device() {
    return FApp.Device.get();
}

TParticleEnv TGameDataPlayHost::ParticleEnv() {
    return TParticleEnv::Of(FApp);
}

// The campaign holds these sounds back when many come at once; a board on its own plays each.
bool TGameDataPlayHost::PlayComboSound(int comboCount) {
    FApp.SoundEngine->PlaySound(ComboSoundName(comboCount));
    return true;
}

void TGameDataPlayHost::PlaySpecialAppearSound(TSpecial& special) {
    FApp.SoundEngine->PlaySound(SpecialAppearSoundName(special.Kind()));
}

bool TGameDataPlayHost::FieldEffectQueued() const {
    return Queue && (Queue->HasKindOf<TFrozenRowState>() || Queue->HasKindOf<TPlantedColumnState>());
}

void TGameDataPlayHost::PlayBlastSound(int kind) {
    FApp.SoundEngine->PlaySound("Explosion" + std::to_string(SpecialIdOfKind(kind)));
}

void TGameDataPlayHost::MarbleKilled() {
    if (BrickBar) {
        BrickBar->Add(BrickIncForOtherMarble);
    }
}

void TGameDataPlayHost::MarvaneMarbleMatched() {
    if (BrickBar) {
        BrickBar->Add(BrickIncForMarvaneMarble);
    }
    if (ShuffleBar) {
        ShuffleBar->Add(ShuffleIncForMarvaneMarble);
    }
}

void TGameDataPlayHost::SpawnBricksFromCell(TCell& cell) {
    if (ThrowBrick && Field) {
        const TGIntPoint centre = Field->CellCentre(cell);
        ThrowBrick(centre.X, centre.Y);
    }
}

void TGameDataPlayHost::ElementStartsFalling(TSimpleElement& element) {
    element.Deselect();
}

} // namespace qm
