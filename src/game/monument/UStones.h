#pragma once

// The boxes collected at the foot of the board fall onto the platform below it as stones. The
// servant who tends the platform pushes each stone off its left end, and three big workers come
// from the warehouse to drag it home.

#include "UCharacter.h"

namespace qm {

class TStone : public TCharacter {
public:
    enum TState : int { Falling = 0, OnPlatform = 1, Pushed = 2, OnGround = 3, Dragged = 4 };
    static constexpr const char* LandingSound = "Thug";

    // A box (or, with `cap`, a cap stone) leaving the board at the bottom centre of the cell
    // whose top-left corner is (x, y); it falls onto the platform.
    TStone(TWorkZone& zone, bool cap, double x, double y, double cellWidth, double cellHeight);

    // Its own Y lifts the picture above its base line, not its place in depth.
    double Depth() const override { return Y() - FLift; }
    void UpdateAndDraw() override;

    double Lift() const { return FLift; }
    // Slides along the platform to its end and down to the ground.
    void PushOff();
    // Dragged by the big workers to the warehouse.
    void DragHome();

private:
    const double FLift;
};

class TBigWorker : public TCharacter {
public:
    enum TState : int { Coming = 0, AtStone = 1, Dragging = 2 };
    static constexpr int CrewSize = 3;

    // Big worker `index` (0..2) walks from the warehouse to its handle of the stone.
    TBigWorker(TWorkZone& zone, int index, const TStone& stone);
    void UpdateAndDraw() override;
    void DragHome();

    int Index() const { return FIndex; }

private:
    const int FIndex;
};

class TServant : public TCharacter {
public:
    enum TState : int { Wandering = 0, Working = 1, Praying = 2, ToStone = 3, Pushing = 4 };
    static constexpr int WorkMotions = 4;
    // The servant prays this far in from the left end of the platform.
    static constexpr double PrayInset = 20.0;

    explicit TServant(TWorkZone& zone);
    void UpdateAndDraw() override;

private:
    void RunRules();
    void Wander();
    void Push();

    TStone* FStone = nullptr;
};

} // namespace qm
