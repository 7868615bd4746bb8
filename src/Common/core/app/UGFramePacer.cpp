/*
 * Holds the pacing state and answers, tick by tick, whether a frame is presented. Callers report
 * input and exposure, Decide answers for the tick, and NotePresented records the frame once it was
 * begun, which also clears unanswered input.
 */
#include "UGFramePacer.h"

#include <algorithm>
#include <utility>

namespace qm {

void TGFramePacer::NoteInput(double nowMs) {
    FLastInputMs = nowMs;
    FInputUnanswered = true;
}

TGFrameMotion TGFramePacer::Motion(double nowMs, TGFrameMotion screens) const {
    if (!PacesAmbientFrames() || nowMs - FLastInputMs < InputLivelyMs) {
        return fmLively;
    }
    return screens;
}

TGFramePacer::TGDecision TGFramePacer::Decide(double nowMs, TGFrameDemand demand, bool visible,
                                              TGFrameMotion screens) {
    TGDecision decision{.Presented = false, .Motion = Motion(nowMs, screens)};
    if (demand == fdUnseen || !visible) {
        // An exposure waits for the next frame that can be seen.
        return decision;
    }
    if (demand == fdPresented || std::exchange(FExposed, false) || FInputUnanswered) {
        decision.Presented = true;
        return decision;
    }
    double interval = FMinFrameIntervalMs;
    if (decision.Motion == fmAmbient) {
        interval = std::max(interval, FAmbientFrameIntervalMs);
    }
    // With min interval 16 and ambient 35, a lively frame 20 ms after the last presented one is
    // presented; an ambient one waits until 35 ms.
    decision.Presented = interval <= 0.0 || nowMs - FLastPresentedMs >= interval;
    return decision;
}

void TGFramePacer::NotePresented(double nowMs) {
    FLastPresentedMs = nowMs;
    FInputUnanswered = false;
}

} // namespace qm
