#pragma once

// The secret level's time bar: it fills up as the puzzle starts, runs down over the time limit,
// and after a repeated win pays what is left of it out as points.

#include <cstdint>

namespace qm {

class IBarHost;

class TSCLTimeBar {
public:
    enum TPhase : uint8_t {
        phFilling = 0,
        phRunning = 1,
        phPayingOut = 2,
        phEnded = 3,
    };
    // Bars per second while it fills and while it pays out.
    static constexpr double FillRate = 1.5;
    static constexpr double PayOutRate = 0.7;

    explicit TSCLTimeBar(IBarHost& host) : FHost(host) {}

    // Fills the bar from empty, then runs it down over `timeLimit` seconds.
    void Start(double timeLimit);
    // What is left is paid out as points, `maxPoints` for a full bar when `payToScore`; nothing
    // happens to a bar that has ended.
    void StartPayOut(bool payToScore, int maxPoints);
    bool IsEnded() const { return FPhase == phEnded; }
    bool IsFrozen() const { return FFrozen; }
    void SetFrozen(bool frozen) { FFrozen = frozen; }
    // One step of the game clock; a frozen bar moves only when forced.
    void Advance(bool force);
    // Draws the bar with the player's lives, its top-left corner at (x, y).
    void DrawAt(int x, int y);

    double Fill() const { return FFill; }
    // The developer's way to let the time run out at once.
    void SetFill(double fill) { FFill = fill; }
    TPhase Phase() const { return FPhase; }
    double TimeLimit() const { return FTimeLimit; }
    int PaidOut() const { return FPaidOut; }
    // What the payout counted stops at the sum that was announced.
    void CapPaidOut(int cap);
    // The payout is cut short: the rest of the announced sum is paid at once and the bar ends.
    void FinishPayOut(int announced);
    int X() const { return FX; }
    int Y() const { return FY; }

private:
    // Filling ends when the bar is full, running and paying out when it is empty.
    void SettlePhase();

    IBarHost& FHost;
    double FFill = 0.0;
    TPhase FPhase = phEnded;
    bool FFrozen = false;
    bool FPayToScore = false;
    int FMaxPoints = 0;
    double FTimeLimit = 0.0;
    int FX = 0;
    int FY = 0;
    int FPaidOut = 0;
};

} // namespace qm
