#pragma once

// The board's services for a board played on its own (the test and gallery scenes): the engine's
// services, the sounds played as they come, scores and box counts kept here, the bars the scene
// hands over. There is no player, no work zone and no secret map behind it.

#include "UBonusStates.h"
#include "UPlayHost.h"

#include <functional>
#include <string>

namespace qm {

class IGXMLNode;
class TBrickBar;
class TGBaseAppData;
class TShuffleBar;

class TGameDataPlayHost : public IPlayHost {
public:
    // `config` (the game configuration's root, may be null) gives the specials' sequences.
    TGameDataPlayHost(TGBaseAppData& app, const TGameEnvironment& env, const IGXMLNode* config);

    const TGameEnvironment& Env() const override { return FEnv; }
    TGTimer& GameClock() override;
    TGResManager* ResManager() override;
    TGGraphicsDevice* Device() override;
    int& SuperBonusSpecialBudget() override { return Budget; }
    void AddScore(int points) override { Score += points; }
    bool ScoreMultiplierOn() const override { return false; }
    void BoxCollected(int, int, bool) override { ++BoxesCollected; }
    int BoxesCounted() const override { return BoxesCollected; }
    int BoxQuota() const override { return Quota; }
    bool BoxCountReached() const override { return false; }
    TField* CurrentField() override { return Field; }
    bool PlayComboSound(int comboCount) override;
    void PlaySpecialAppearSound(TSpecial& special) override;
    TParticleEnv ParticleEnv() override;
    TGameStateQueue* StateQueue() override { return Queue; }
    void PushPackState() override { PackRequested = true; }
    bool FieldEffectQueued() const override;
    bool SubLevelCompleteQueued() const override { return false; }
    bool OnPuzzleScreen() const override { return false; }
    void PlayBlastSound(int kind) override;
    void MarbleKilled() override;
    void MarvaneMarbleMatched() override;
    // Colour cells give no secret-map pieces here.
    void ColorCellBlasted(TCell& /*cell*/) override {}
    void SpawnBricksFromCell(TCell& cell) override;
    void ElementStartsFalling(TSimpleElement& element) override;
    // The player's small bonuses and the random flip belong to the player's progress.
    bool HasSmallBonus(TSmallBonus /*bonus*/) const override { return false; }
    bool RandomFlip() const override { return false; }
    char MarbleOfMarvane() const override { return Marvane; }
    std::string SpecialMainSeq(int kind) const override { return FLooks.Main(kind); }
    std::string SpecialSelectSeq(int kind) const override { return FLooks.Select(kind); }
    std::string SpecialBonusLight(int kind) const override { return FLooks.BonusLight(kind); }

    TField* Field = nullptr;
    TGameStateQueue* Queue = nullptr;
    // An effect ended: the scene lets the board fall and refill.
    bool PackRequested = false;
    // The scene's bars, which matches charge; none until the scene has made them.
    TBrickBar* BrickBar = nullptr;
    TShuffleBar* ShuffleBar = nullptr;
    // Throws a brick out of the board at (x, y).
    std::function<void(int x, int y)> ThrowBrick;
    // The stand-in for the level's monument colour.
    char Marvane = '2';
    int Budget = 0;
    int Score = 0;
    int BoxesCollected = 0;
    int Quota = 3;

private:
    TGBaseAppData& FApp;
    const TGameEnvironment& FEnv;
    TSpecialLooks FLooks;
};

} // namespace qm
