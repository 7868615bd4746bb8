#pragma once

// What the board needs from the rest of the game: the field and its elements reach the game
// manager, the player's progress and the state queue through this one interface. The campaign's
// manager and the play scenes implement it, tests implement it with plain values.

#include <memory>
#include <string>

namespace qm {

class TCell;
class TField;
class TGameEnvironment;
class TGGraphicsDevice;
class TGResManager;
class TGSequence;
class TGTimer;
class TGameStateQueue;
class TSimpleElement;
class TSpecial;
struct TParticleEnv;

// The small bonuses the board asks about (their numbers are the saved ones).
enum TSmallBonus : int {
    sbNone = 0,
    sbBombDoubleTime = 1,
    sbFrozenTimer = 2,
    sbAddNewBrick = 3,
    sbAddScores5000 = 4,
    sbAddScores10000 = 5,
    sbAddScores50000 = 6,
    sbFullShuffle = 7,
    sbBonusesBlastTwoLayer = 8,
    sbWorkerSpeedUp = 9,
    sbAnyMathBlastColorCell = 10,
    sbAddLife = 11,
    sbDoubleBricksFromCell = 12,
};

// "Match" for the first group after a move, then "Combo1" up to "Combo10" for the cascade.
std::string ComboSoundName(int comboCount);
// The three specials the board makes itself (line freeze, cross fire, super bonus) have their own
// appear sounds; every other kind shares one.
std::string SpecialAppearSoundName(int kind);

// The sequences the default game configuration names in every special kind's folder.
std::string DefaultSpecialMainSeq(int kind);
std::string DefaultSpecialSelectSeq(int kind);

class IPlayHost;
// The particle effects of a board whose game clock drives both of their clocks.
TParticleEnv GameClockParticleEnv(IPlayHost& host);

class IPlayHost {
public:
    virtual ~IPlayHost() = default;

    // Engine services.
    virtual const TGameEnvironment& Env() const = 0;
    virtual TGTimer& GameClock() = 0;
    // Both may be null (tests): then nothing is drawn and elements move on the clock only.
    virtual TGResManager* ResManager() = 0;
    virtual TGGraphicsDevice* Device() = 0;
    // The sequence of that name, or null when it is not loaded.
    TGSequence* FindSeq(const std::string& name);

    // The game manager's hooks.
    // True when the combo sound was played (then the field counts the combo).
    virtual bool PlayComboSound(int comboCount) = 0;
    virtual void PlaySpecialAppearSound(TSpecial& special) = 0;
    virtual void AddScore(int points) = 0;
    virtual bool ScoreMultiplierOn() const = 0;
    // The marble of the level's monument colour was matched: brick and shuffle bars grow.
    virtual void MarvaneMarbleMatched() = 0;
    // A marble died: the brick bar grows by the level's increment for other marbles.
    virtual void MarbleKilled() = 0;
    // A colour cell was cleared: the brick bar grows and the blast effect starts at its centre.
    virtual void ColorCellBlasted(TCell& cell) = 0;
    virtual void SpawnBricksFromCell(TCell& cell) = 0;
    // A box reached the bottom: the player counts it and the work zone takes it at (x, y).
    virtual void BoxCollected(int x, int y, bool secondKind) = 0;
    // The waiting state drops its selection of an element that starts to fall.
    virtual void ElementStartsFalling(TSimpleElement& element) = 0;
    // The field in play, where dying elements leave their dust; null while there is none.
    virtual TField* CurrentField() = 0;
    // Resources and clocks of the board's particle effects (GameClockParticleEnv when the game
    // clock drives both, as every effect of the board runs on game time).
    virtual TParticleEnv ParticleEnv() = 0;
    // The special of a kind at a position, or the error "TGameManager.SpecialKindClass".
    std::unique_ptr<TSpecial> CreateSpecial(int kind, int x, int y);
    // The sequences of a special kind: normal and selected (DefaultSpecialMainSeq and
    // DefaultSpecialSelectSeq where the configuration names none).
    virtual std::string SpecialMainSeq(int kind) const = 0;
    virtual std::string SpecialSelectSeq(int kind) const = 0;
    // The "BonusLight" sequence of a special kind, empty when it has none.
    virtual std::string SpecialBonusLight(int kind) const = 0;

    // "Explosion" + the kind's id when a special or a bonus fires; the game manager holds it back
    // when many come at once.
    virtual void PlayBlastSound(int kind) = 0;
    // A line-freeze, cross-fire or diagonal special fired: one fewer before the super bonus.
    void ConsumeSuperBonusSpecial();
    // The super bonus found marbles to erase: n times 5 points.
    void AddBonusScores(int n);
    // Where the specials push the states of their effects (the frozen row); none in a host
    // without play states, where those effects do not run.
    virtual TGameStateQueue* StateQueue() = 0;

    // The state queue: which states are waiting.
    virtual bool SubLevelCompleteQueued() const = 0;
    // A frozen row or a planted column keeps the board from being stable.
    virtual bool FieldEffectQueued() const = 0;
    virtual void PushPackState() = 0;
    virtual bool OnPuzzleScreen() const = 0;

    // The player's progress.
    virtual bool HasSmallBonus(TSmallBonus bonus) const = 0;
    virtual bool RandomFlip() const = 0;
    virtual bool BoxCountReached() const = 0;
    virtual int BoxesCounted() const = 0;
    virtual int BoxQuota() const = 0;
    // The colour digit of the level's monument marble; '0' when there is none.
    virtual char MarbleOfMarvane() const = 0;
    // Counts down with every special that fires; at 0 the next new element is the super bonus.
    virtual int& SuperBonusSpecialBudget() = 0;
};

} // namespace qm
