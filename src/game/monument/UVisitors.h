#pragma once

// The visitors of the site: the feeder who brings a basket of food for hungry workers, the baby
// who wanders in to charm everyone, and the lover who runs after the baby when it leaves.

#include "UCharacter.h"

namespace qm {

// Where the feeder and the baby wait, off the right edge of the screen.
constexpr double OffstageX = 850.0;

class TFeeder : public TCharacter {
public:
    enum TState : int { Outside = 0, Arrived = 1, Ready = 2, GoingOut = 3 };
    static constexpr int InviteMotions = 3;
    static constexpr int MostInvites = 5;

    explicit TFeeder(TWorkZone& zone);
    void UpdateAndDraw() override;

    double ComeInTimer = 0.0;
    double GoAwayTimer = 0.0;
    // Workers walking to the basket or taking food.
    int Serving = 0;

private:
    void RunRules();
    void GoOut();
};

class TLover : public TCharacter {
public:
    explicit TLover(TWorkZone& zone);
    // Comes out of the warehouse after a while and runs off the way the baby went.
    void RunAfterBaby();
};

class TBaby : public TCharacter {
public:
    enum TState : int { Outside = 0, Arrived = 1, Charmed = 2, GoingOut = 3 };

    TBaby(TWorkZone& zone, TLover& lover);
    void UpdateAndDraw() override;

    double ComeInTimer = 0.0;
    double GoAwayTimer = 0.0;

private:
    void RunRules();
    void GoOut();

    TLover& FLover;
};

// Comes in from off stage to a point of the ground; shared by the feeder and the baby.
void ComeIn(TCharacter& visitor, const TWorkZoneConsts& consts);
// Moves to another point of the ground nearby.
void MoveOn(TCharacter& visitor, TWorkZone& zone);

} // namespace qm
