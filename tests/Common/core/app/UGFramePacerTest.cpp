#include "UGFramePacer.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace qm {
namespace {

// A run of ticks, one word each, 10 ms apart from time 0 on (the clock is the tick's own time).
// A word is what happened before the tick and what the screens say moves, then after "=" what
// the pacer must answer:
//   i  input came just before the tick       e  the window was uncovered just before it
//   h  the window is hidden                  u  the loop looks at no frame (a headless run)
//   p  the loop must present the frame (a screenshot)
//   A / L  the screens say only ambient things move / something lively moves
//   = then S (presented) or - (not), and the motion the frame counts as (A or L).
// "iA=SL": input came, the screens are at rest; the frame is presented, as a lively one.
struct TRunCase {
    const char* Name;
    double DisplayIntervalMs;
    double AmbientIntervalMs;
    const char* Ticks;
};

TGFrameMotion MotionOf(char letter) {
    return letter == 'L' ? fmLively : fmAmbient;
}

void PlayRun(const TRunCase& c) {
    TGFramePacer pacer;
    pacer.SetMinFrameIntervalMs(c.DisplayIntervalMs);
    pacer.SetAmbientFrameIntervalMs(c.AmbientIntervalMs);
    std::istringstream words(c.Ticks);
    std::string word;
    for (int tick = 0; words >> word; ++tick) {
        SCOPED_TRACE(testing::Message() << "tick " << tick << " (" << word << ")");
        const size_t equals = word.find('=');
        ASSERT_TRUE(equals != std::string::npos && equals >= 1 && word.size() == equals + 3) << "bad word";
        const std::string before = word.substr(0, equals - 1);
        const double now = 10.0 * tick;
        if (before.find('i') != std::string::npos) {
            pacer.NoteInput(now - 1.0);
        }
        if (before.find('e') != std::string::npos) {
            pacer.NoteExposed();
        }
        TGFramePacer::TGFrameDemand demand = TGFramePacer::fdPaced;
        if (before.find('u') != std::string::npos) {
            demand = TGFramePacer::fdUnseen;
        } else if (before.find('p') != std::string::npos) {
            demand = TGFramePacer::fdPresented;
        }
        const bool visible = before.find('h') == std::string::npos;
        const TGFramePacer::TGDecision decision =
            pacer.Decide(now, demand, visible, MotionOf(word[equals - 1]));
        EXPECT_EQ(decision.Presented, word[equals + 1] == 'S');
        EXPECT_EQ(decision.Motion, MotionOf(word[equals + 2]));
        if (decision.Presented) {
            pacer.NotePresented(now);
        }
    }
}

// Input lively for 250 ms: the tick 9 ms after the input and the 24 after it.
std::string LivelyAfterInput() {
    std::string ticks = "A=SA iA=SL";
    for (int i = 0; i < 24; ++i) {
        ticks += " A=SL";
    }
    return ticks + " A=-A A=-A A=-A A=SA";
}

TEST(FramePacer, PresentsLivelyFramesAtTheFullRateAmbientOnesSlowerAndAnswersInputAtOnce) {
    const std::string afterInput = LivelyAfterInput();
    const TRunCase cases[] = {
        {"ambient frames: one tick in four (35 ms on 10 ms ticks)", 0.0, 35.0,
         "A=SA A=-A A=-A A=-A A=SA A=-A"},
        {"lively frames: every tick", 0.0, 35.0, "L=SL L=SL L=SL L=SL"},
        {"lively frames paced to a 60 Hz display: every other 10 ms tick", 16.7, 35.0,
         "L=SL L=-L L=SL L=-L L=SL L=-L"},
        {"ambient frames paced to a display slower than the ambient rate", 50.0, 35.0,
         "A=SA A=-A A=-A A=-A A=-A A=SA"},
        {"the screens turn lively: at once at the full rate, then back to the ambient pace", 0.0, 35.0,
         "A=SA A=-A L=SL L=SL A=-A A=-A A=-A A=SA"},
        {"input between two ambient frames: presented at once, then lively for 250 ms", 0.0, 35.0,
         afterInput.c_str()},
        {"input right after a frame paced to the display: answered at once all the same", 16.7, 35.0,
         "L=SL iL=SL L=-L L=SL"},
        {"input answered once: the next frames keep the display's pace", 16.7, 35.0,
         "A=SA A=-A iA=SL A=-L A=SL"},
        {"input while the window is hidden: answered by the first frame seen", 0.0, 35.0, "A=SA ihA=-L A=SL"},
        {"input in a run that looks at no frame: nothing presented", 0.0, 35.0, "uA=-A iuA=-L uA=-L"},
        {"a frame the loop must present: presented whatever moves", 0.0, 35.0,
         "A=SA pA=SA pA=SA A=-A A=-A A=-A A=SA"},
        {"an exposed window: drawn again at once, or by the first frame seen", 0.0, 35.0,
         "A=SA eA=SA ehA=-A A=SA A=-A"},
        {"no ambient rate: every frame counts as lively", 0.0, 0.0, "A=SL A=SL A=SL"},
    };
    for (const TRunCase& c : cases) {
        SCOPED_TRACE(c.Name);
        PlayRun(c);
    }
}

} // namespace
} // namespace qm
