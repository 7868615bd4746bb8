/*
 * Runs the secret level's time bar as a phase machine. Start fills it from empty, and Advance
 * moves the fill by the current phase's rate each game-clock step. SettlePhase then moves the bar
 * on when it is full or empty and clamps the fill to 0..1. StartPayOut and FinishPayOut turn what
 * is left into score through the host. DrawAt settles the phase before drawing, so a fill set
 * directly with SetFill shows clamped and can end the bar.
 */
#include "USCLTimeBar.h"

#include "UBars.h"
#include "UGFont.h"
#include "UGGraphicsDevice.h"
#include "UGSprite.h"
#include "UGStrings.h"
#include "UGTimer.h"

#include <algorithm>
#include <cmath>

namespace qm {

namespace {

constexpr uint32_t White = 0xFFFFFFFF;

const TGSprite* FirstFrame(IBarHost& host, const char* name) {
    TGSequence* seq = host.FindSequence(name);
    // Null when the sequence is missing or has no frames; DrawAt then skips that layer.
    return seq && seq->Count() > 0 ? &seq->GetSprite(0) : nullptr;
}

} // namespace

void TSCLTimeBar::Start(double timeLimit) {
    FTimeLimit = timeLimit;
    FFill = 0.0;
    FPhase = phFilling;
    FFrozen = false;
    FPaidOut = 0;
}

void TSCLTimeBar::StartPayOut(bool payToScore, int maxPoints) {
    if (FPhase == phEnded) {
        return;
    }
    FPhase = phPayingOut;
    FPayToScore = payToScore;
    FMaxPoints = maxPoints;
    FPaidOut = 0;
}

void TSCLTimeBar::Advance(bool force) {
    if (FFrozen && !force) {
        return;
    }
    const double dt = FHost.GameClock().Step;
    switch (FPhase) {
    case phFilling:
        FFill += FillRate * dt;
        break;
    case phRunning:
        // With no time limit the whole fill is taken at once, so the bar empties on this step.
        FFill -= FTimeLimit > 0.0 ? dt / FTimeLimit : FFill;
        break;
    case phPayingOut: {
        // Both values are negative, so taking the larger never removes more than is left. At 0.7
        // bars per second and a 0.02 s step the step is -0.014, unless the fill is smaller. Points
        // are truncated on each step: 0.014 of 1000 gives 14.
        const double step = std::max(-FFill, -PayOutRate * dt);
        if (FPayToScore) {
            const int points = static_cast<int>(std::fabs(step) * FMaxPoints);
            FHost.AddScore(points);
            FPaidOut += points;
        }
        FFill += step;
        break;
    }
    case phEnded:
        break;
    }
    SettlePhase();
}

void TSCLTimeBar::CapPaidOut(int cap) {
    FPaidOut = std::min(FPaidOut, cap);
}

void TSCLTimeBar::FinishPayOut(int announced) {
    if (FPhase != phPayingOut) {
        return;
    }
    // Tops the score up to the announced sum only when the stepwise payout fell short. An
    // announced sum below what was already paid takes nothing back.
    if (FPayToScore && announced > FPaidOut) {
        FHost.AddScore(announced - FPaidOut);
        FPaidOut = announced;
    }
    FFill = 0.0;
    FPhase = phEnded;
}

void TSCLTimeBar::SettlePhase() {
    if (FPhase == phFilling && FFill > 1.0) {
        FPhase = phRunning;
    } else if ((FPhase == phRunning || FPhase == phPayingOut) && FFill <= 0.0) {
        FPhase = phEnded;
    }
    FFill = std::clamp(FFill, 0.0, 1.0);
}

void TSCLTimeBar::DrawAt(int x, int y) {
    SettlePhase();
    FX = x;
    FY = y;
    if (const TGSprite* empty = FirstFrame(FHost, "stuff/TimeLineEmpty")) {
        empty->DrawAt(White, bmDefault, x - 3, y);
    }
    // The bar empties from the top.
    if (const TGSprite* fill = FirstFrame(FHost, "stuff/TimeLineFill")) {
        const int height = static_cast<int>(std::lround(fill->Height()));
        const int cut = GaugeCut(height, FFill);
        fill->DrawPart({0.0, static_cast<double>(cut), fill->Width(), fill->Height()}, White, x + 22,
                       y + 71 + cut, bmDefault);
    }
    if (TGFont* font = FHost.FindFont("FontTitles")) {
        font->DrawStringEx(Format("%d", FHost.Lives()), {}, x + 17, y + 28, 33, 1, 1.0, 0.0);
    }
}

} // namespace qm
