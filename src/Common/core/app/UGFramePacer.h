#pragma once

#include "UGWidgetInput.h"

namespace qm {

// Decides which ticks reach the screen. Every tick runs the whole frame whatever is decided
// here; a frame not presented only keeps its drawing out of the back buffer. Frames where
// only ambient things move (the screens say which) are presented at a lower rate than lively
// ones; input is answered at once and keeps the full rate for a while after it. Time comes in
// as an argument, the game's own tick clock, so a run with a fixed step paces the same way
// every time.
class TGFramePacer {
public:
    // What the frame loop wants of the coming frame: drawn where no one sees it (a headless run
    // between the frames it looks at), presented when the pace says so, or presented in any
    // case (a screenshot is taken of it).
    enum TGFrameDemand { fdUnseen, fdPaced, fdPresented };

    // 25 frames a second on 10 ms ticks: a little under 40 ms, so that ticks that come a
    // little early still present every fourth.
    static constexpr double AmbientFrameIntervalMs = 35.0;
    // A pointer that moved, a key or a click: hover pictures, pressed buttons and what the
    // input started are drawn at the full rate for this long after it.
    static constexpr double InputLivelyMs = 250.0;

    // Paced frames are presented at most this often (the display's refresh; 0: every tick).
    void SetMinFrameIntervalMs(double interval) { FMinFrameIntervalMs = interval; }
    // Paced ambient frames are presented at most this often (0: no ambient rate, every frame
    // counts as lively).
    void SetAmbientFrameIntervalMs(double interval) { FAmbientFrameIntervalMs = interval; }
    bool PacesAmbientFrames() const { return FAmbientFrameIntervalMs > 0.0; }

    void NoteInput(double nowMs);
    // The window was uncovered: its picture must be drawn again.
    void NoteExposed() { FExposed = true; }

    struct TGDecision {
        bool Presented = false;
        TGFrameMotion Motion = fmLively;
    };
    // Whether the frame of this tick is presented, given what the loop demands, whether the
    // window can be seen and what the screens say moves. Does not note the frame as presented:
    // the caller does once it was begun.
    TGDecision Decide(double nowMs, TGFrameDemand demand, bool visible, TGFrameMotion screens);
    void NotePresented(double nowMs);

private:
    TGFrameMotion Motion(double nowMs, TGFrameMotion screens) const;

    double FMinFrameIntervalMs = 0.0;
    double FAmbientFrameIntervalMs = 0.0;
    double FLastPresentedMs = -1e9;
    double FLastInputMs = -1e9;
    // Input came after the last presented frame: the next visible frame answers it at once.
    bool FInputUnanswered = false;
    bool FExposed = false;
};

} // namespace qm
