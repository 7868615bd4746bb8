#pragma once

// The workers who fetch the bricks that land in the work zone and carry them to the warehouse.
// Between bricks they eat from the feeder's basket, lounge when tired, strike when there is
// nothing to do, and leave the site when no brick comes for long enough.

#include "UCharacter.h"

namespace qm {

class TFeeder;

class TWorker : public TCharacter {
public:
    enum TState : int {
        Waiting = 0,
        Entering = 1,
        Free = 2,
        ToFeeder = 3,
        Eating = 4,
        ToBrick = 5,
        Collapsed = 6,
        Carrying = 7,
        Dropping = 8,
        Lounging = 9,
        Striking = 10,
        Leaving = 11,
        Gone = 12,
        Happy = 13,
    };
    static constexpr int HappyMotions = 3;
    static constexpr int AwayMotions = 2;

    // A worker of the sublevel waiting in the warehouse; `bricks` launched bricks let it in, and
    // it leaves after `leavingTime` seconds on strike without a brick.
    TWorker(TWorkZone& zone, int bricks, double leavingTime);

    void UpdateAndDraw() override;

    // Comes out of the warehouse: waits a moment, then wanders and lounges.
    void Enter();
    // Walks out to the warehouse for good.
    void Leave();
    // The free worker takes up the first task it wants.
    void PickTask();
    // A click on the worker: it greets, curses, or catches the cursor, as its motion allows.
    void React();
    // The sublevel ended: the worker cheers when won, leaves when lost.
    void EndSublevel(bool won);
    // The medics brought the worker back to the warehouse.
    void Recover();

    bool Entered() const { return State != Waiting && State != Gone; }
    int Bricks() const { return FBricks; }
    double LeavingTime() const { return FLeavingTime; }
    int ClickCount() const { return FClickCount; }
    double HungryTimer = 0.0;
    double TireTimer = 0.0;

private:
    void RunRules();
    void GoToFeeder(TFeeder& feeder);
    void FetchBrick(TBrick& brick);
    void PickUp();
    void Lounge();
    void Strike();
    void Eat();
    void CheerAgain();
    // A wander, eat or strike point `a` to `b` pixels away on the ground; `preferred` is taken
    // with a chance of 49 in 50 when not 0.
    void WalkAside(double a, double b, int preferred);
    void ReleaseBrick();
    void PlayStepSound();

    const int FBricks;
    const double FLeavingTime;
    TBrick* FBrick = nullptr;
    TFeeder* FFeeder = nullptr;
    int FClickCount = 0;
    std::string FPlayingMotion;
};

} // namespace qm
