/*
 * Works out a fireball's whole path when it is built: each cell it will strike is found, its
 * element is locked and its strike time is set, then a flame trail and an optional sprite start.
 * Each frame, Update counts those times down by the game clock and strikes each cell whose time
 * has passed. The ball is done once every target has been struck, and its destructor unlocks
 * whatever struck elements still stand in place.
 */
#include "UFireBall.h"

#include "UField.h"
#include "UFieldEffect.h"
#include "UGTimer.h"
#include "UGameEnvironment.h"
#include "UPlayHost.h"

#include <cstdlib>

namespace qm {

TFireBall::TFireBall(TField& field, int source, int range, int dRow, int dCol, TCell& startCell)
    : TFireBall(field, source, range, dRow, dCol, startCell, std::string()) {}

TFireBall::TFireBall(TField& field, int source, int range, int dRow, int dCol, TCell& startCell,
                     std::string spriteName)
    : StartRow(startCell.Row), StartCol(startCell.Col), DRow(dRow), DCol(dCol), Range(range), Source(source),
      FField(field), FSpriteName(std::move(spriteName)) {
    Launch();
}

// An element struck by the ball may have died and been freed by the field since; only one that
// still stands where it stood is unlocked.
TFireBall::~TFireBall() {
    for (const TTarget& target : Targets) {
        if (target.Element && target.Home->Element.get() == target.Element) {
            target.Element->Unlock();
        }
    }
}

void TFireBall::Launch() {
    IPlayHost& host = FField.Host();
    const double step = host.Env().DemolitionStepDuration;
    int row = StartRow;
    int col = StartCol;
    // The path stops at the board's edge, at a hole or at a box, none of which is struck. A Range
    // of 0 or less leaves Targets empty, so the ball is done at once and From equals To.
    for (int n = 1; n <= Range; ++n) {
        const int nextRow = row + DRow;
        const int nextCol = col + DCol;
        if (!FField.InField(nextRow, nextCol)) {
            break;
        }
        TCell& cell = FField.Cell(nextRow, nextCol);
        if (cell.IsHole() || cell.HoldsBox()) {
            break;
        }
        row = nextRow;
        col = nextCol;
        TSimpleElement* element = cell.Element.get();
        if (element) {
            element->Lock();
        }
        // The n-th cell is struck n steps after launch: with a 0.1 s step, the third cell is
        // struck at 0.3 s. An empty cell is still a target, with no element to lock.
        Targets.push_back({n * step, &cell, element, &cell});
    }
    const TGIntPoint start = FField.CellToScreen(StartRow, StartCol, false);
    const TGIntPoint end = FField.CellToScreen(row, col, false);
    From = {start.X + 25, start.Y + 25};
    To = {end.X + 25, end.Y + 25};
    // The sum counts only the cells actually crossed, since one of the two offsets stays zero.
    // Three cells at 0.1 s gives 0.3 s, the time of the last strike.
    FlightSeconds = (std::abs(row - StartRow) + std::abs(col - StartCol)) * step;
    AddFireBallTrail(FField, From, To, FlightSeconds);
    Animotion = std::make_shared<TGAnimotion>(host.ResManager(), &host.GameClock());
    // A plain ball has only its trail; the animotion is still made so that Update can step it.
    if (FSpriteName.empty()) {
        return;
    }
    TGActiveChannel& ball = Animotion->GetChannel(0);
    ball.SeqId = "specials/2/" + FSpriteName;
    ball.Blending = 2; // Add
    ball.Pivot = pvCenter;
    ball.X = From.X;
    ball.Y = From.Y;
    TGMotionSeg& flight = ball.AddMotionSeg();
    // The sprite covers the path in 0.8 of the flight time: 0.3 s of flight gives 0.24 s.
    flight.Length = 0.8 * FlightSeconds;
    flight.X.AddKey(1, To.X);
    flight.Y.AddKey(1, To.Y);
}

void TFireBall::Update() {
    const double dt = FField.Host().GameClock().Step;
    for (TTarget& target : Targets) {
        // Struck targets keep their place with a null cell, so IsDone and the destructor still see
        // them.
        if (!target.Cell) {
            continue;
        }
        target.Time -= dt;
        if (target.Time >= 0.0) {
            continue;
        }
        TCell& cell = *target.Cell;
        // The target is cleared before the hit, so it counts as struck whatever the hit sets off.
        target.Cell = nullptr;
        cell.Hit(Source, false);
        // A hit that left the element standing is followed by a kill, so every element on the path
        // goes.
        if (cell.Element && !cell.Element->IsDying()) {
            cell.Element->Kill(0);
        }
    }
    // Without a resource manager nothing is drawn, and the animation only advances by its timer.
    if (FField.Host().ResManager()) {
        Animotion->Render(true);
    } else {
        Animotion->UpdateByTimer();
    }
}

bool TFireBall::IsDone() const {
    for (const TTarget& target : Targets) {
        if (target.Cell) {
            return false;
        }
    }
    return true;
}

TCrossFireBall::TCrossFireBall(TField& field, int source, int range, int dRow, int dCol, TCell& startCell)
    : TFireBall(field, source, range, dRow, dCol, startCell, SpriteNameFor(dRow, dCol)) {}

// The sign of the column step picks the sprite. With no column step, an upward row step picks the
// third sprite and any other the fourth.
std::string TCrossFireBall::SpriteNameFor(int dRow, int dCol) {
    if (dCol < 0) {
        return "SpecialAct1";
    }
    if (dCol > 0) {
        return "SpecialAct2";
    }
    return dRow < 0 ? "SpecialAct3" : "SpecialAct4";
}

} // namespace qm
