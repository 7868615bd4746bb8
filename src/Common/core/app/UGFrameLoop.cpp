/*
 * Drives the main window. Run waits on window events and, every TickIntervalMs of the tick
 * source's clock, calls RunFrame. RunFrame feeds the frame's scripted events through Dispatch,
 * advances a fixed-step clock if one is set, tells the form whether the frame must be presented
 * and ticks the form. It then records statistics, trace lines and screenshots from what the form
 * and its graphics device report for that tick. TGFrameStatistics keeps running sums and worst
 * values per series and formats them at the end. FFrame, counted from 1 by RunFrame, is what every
 * frame-keyed option is compared against.
 */
#include "UGFrameLoop.h"

#include "UGAppData.h"
#include "UGError.h"
#include "UGGameForm.h"
#include "UGPngWriter.h"
#include "UGStrings.h"

#include <algorithm>

namespace qm {

// Worst takes the first value outright instead of comparing it with the 0 it starts at; e.g.
// adding 4 then 2 gives Sum 6, Worst 4, Count 2, so Mean is 3.
void TGFrameStatistics::TSeries::Add(double value) {
    Sum += value;
    Worst = Count ? std::max(Worst, value) : value;
    ++Count;
}

// Every tick feeds the four time series and the ambient counts. Only frames the form drew feed the
// renderer series, so those means are per drawn frame, not per tick.
void TGFrameStatistics::Add(const TGGameForm::TGFrameTimes& times,
                            const TGGraphicsDevice::TGFrameStats& device, int64_t screenPixels) {
    ++FFrames;
    FUpdate.Add(times.UpdateMs);
    FDraw.Add(times.DrawMs);
    FPresent.Add(times.PresentMs);
    // The whole frame is this tick's three phases added together, so its worst can be lower than
    // the three phase worsts added up.
    FTotal.Add(times.UpdateMs + times.DrawMs + times.PresentMs);
    if (times.Motion == fmAmbient) {
        ++FAmbient;
        FAmbientDrawn += times.Drawn ? 1 : 0;
    }
    if (!times.Drawn) {
        return;
    }
    ++FDrawn;
    FSubmitted += device.Submitted ? 1 : 0;
    FDrawCalls.Add(device.DrawCalls);
    FTextureSwitches.Add(device.TextureSwitches);
    // The redrawn share is a percentage of the screen: on 800x600 (480000 pixels), 120000 redrawn
    // pixels gives 25. Frames not handed to the renderer, or a zero screen size, add nothing,
    // which also keeps the division off zero.
    if (device.Submitted && screenPixels > 0) {
        FRedrawn.Add(100.0 * static_cast<double>(device.RedrawnPixels) / static_cast<double>(screenPixels));
    }
}

// A series that never got a value prints mean 0, because Mean guards Count 0, and worst 0.
std::string TGFrameStatistics::Report() const {
    auto times = [](const char* name, const TSeries& series) {
        return Format("  %-16s mean %7.3f ms   worst %7.3f ms\n", name, series.Mean(), series.Worst);
    };
    auto counts = [](const char* name, const TSeries& series) {
        return Format("  %-16s mean %7.1f      worst %5.0f\n", name, series.Mean(), series.Worst);
    };
    return Format("frames: %llu ticked, %llu drawn, %llu of them sent to the renderer\n",
                  static_cast<unsigned long long>(FFrames), static_cast<unsigned long long>(FDrawn),
                  static_cast<unsigned long long>(FSubmitted)) +
           Format("ambient frames (only ambient things moving): %llu ticked, %llu drawn\n",
                  static_cast<unsigned long long>(FAmbient), static_cast<unsigned long long>(FAmbientDrawn)) +
           "frame time, every tick:\n" + times("update", FUpdate) + times("draw submission", FDraw) +
           times("present", FPresent) + times("whole frame", FTotal) + "per drawn frame:\n" +
           counts("draw calls", FDrawCalls) + counts("texture switches", FTextureSwitches) +
           Format("  %-16s mean %7.1f %%    worst %5.0f %%\n", "redrawn share", FRedrawn.Mean(),
                  FRedrawn.Worst);
}

TGFrameLoop::TGFrameLoop(TGGameForm& form, IGWindow& window, IGTickSource& ticks, TGLoopOptions options)
    : FForm(form), FWindow(window), FTicks(ticks), FOptions(std::move(options)) {}

// Quit never reaches the form; its false return is what stops both RunFrame's scripted events and
// Run's loop.
bool TGFrameLoop::Dispatch(const TGWindowEvent& event) {
    if (event.Kind == TGWindowEvent::Quit) {
        return false;
    }
    FForm.HandleEvent(event);
    return true;
}

// One tick: the scripted events of the frame, the tick itself, the screenshots. False when
// the run is over.
bool TGFrameLoop::RunFrame() {
    // The first call makes FFrame 1, so script events or screenshots keyed to frame 0 are never
    // reached.
    ++FFrame;
    if (FOptions.Trace) {
        FOptions.Trace->SetFrame(FFrame);
    }
    if (FOptions.Script) {
        // A Quit among the scripted events ends the run at once: the frame's tick, statistics and
        // screenshots are skipped, though FFrame already counts it.
        for (const TGWindowEvent& event : FOptions.Script->EventsAt(FFrame)) {
            if (!Dispatch(event)) {
                return false;
            }
        }
    }
    if (FOptions.FixedStep) {
        // The manual clock moves on before the tick, so the form and its pacer read this frame's
        // time, one interval after the last.
        FOptions.FixedStep->Advance(TickIntervalMs);
    }
    // The demand must be set before TimerTick, because RenderFrame reads it when it decides
    // whether to present.
    ChooseWhetherSeen();
    FForm.TimerTick();
    TracePresent();
    // The screen's pixel count is widened to 64 bits before multiplying.
    if (FOptions.Statistics && FForm.GetAppData() && FForm.GetAppData()->Device) {
        const TGGraphicsDevice& device = *FForm.GetAppData()->Device;
        FOptions.Statistics->Add(FForm.LastFrameTimes(), device.LastFrameStats(),
                                 static_cast<int64_t>(device.Width()) * device.Height());
    }
    // Screenshots come after the tick, so they read the back buffer of the frame just drawn.
    TakeScreenshots();
    if (FForm.GetAppData() && FForm.GetAppData()->CloseRequested) {
        return false;
    }
    // With MaxFrames 3, frames 1 and 2 return true and frame 3 returns false, so exactly three
    // frames run; MaxFrames 0 never stops the run here.
    return FOptions.MaxFrames == 0 || FFrame < FOptions.MaxFrames;
}

// For example, DrawEvery 100 and MaxFrames 250 make frames 100, 200 and 250 looked at, plus any
// frame with a screenshot request.
bool TGFrameLoop::LookedAt(uint64_t frame) const {
    if (frame == FOptions.MaxFrames || (FOptions.DrawEvery > 0 && frame % FOptions.DrawEvery == 0)) {
        return true;
    }
    return std::any_of(FOptions.Screenshots.begin(), FOptions.Screenshots.end(),
                       [frame](const TGScreenshotRequest& request) { return request.Frame == frame; });
}

void TGFrameLoop::ChooseWhetherSeen() {
    if (LookedAt(FFrame)) {
        FForm.SetFrameDemand(TGGameForm::fdPresented);
    } else {
        // A frame no one looks at is kept off the screen entirely with DrawLookedAtOnly, or else
        // left to the form's pacer.
        FForm.SetFrameDemand(FOptions.DrawLookedAtOnly ? TGGameForm::fdUnseen : TGGameForm::fdPaced);
    }
}

// Reads the times RenderFrame stored for this tick, so it must run after TimerTick; a frame not
// drawn writes no trace line.
void TGFrameLoop::TracePresent() {
    const TGGameForm::TGFrameTimes& times = FForm.LastFrameTimes();
    if (FOptions.TracePresents && FOptions.Trace && times.Drawn) {
        FOptions.Trace->Write(times.Motion == fmLively ? "present lively" : "present ambient");
    }
}

void TGFrameLoop::Run() {
    // The first tick is due one interval after the loop starts.
    uint64_t nextTick = FTicks.NowMs() + TickIntervalMs;
    bool running = true;
    while (running) {
        TGWindowEvent event;
        // With a fixed step, pending events are drained with a zero timeout and a frame runs on
        // every pass, so the run never waits on the clock.
        if (FOptions.FixedStep) {
            while (running && FWindow.WaitEvent(event, 0)) {
                running = Dispatch(event);
            }
            running = running && RunFrame();
            continue;
        }
        uint64_t now = FTicks.NowMs();
        // The wait lasts no longer than until the next tick is due; an overdue tick gives a
        // timeout of 0.
        int timeout = nextTick > now ? static_cast<int>(nextTick - now) : 0;
        if (FWindow.WaitEvent(event, timeout)) {
            // After each event the timeout is worked out again, so events go on being handled
            // until the wait times out.
            running = Dispatch(event);
            continue;
        }
        now = FTicks.NowMs();
        // The wait can end without an event before the tick is due; the loop then waits again for
        // the rest.
        if (now < nextTick) {
            continue;
        }
        // For example, with nextTick 100 and now 125 the step gives 110, which is already past, so
        // the next tick is due at 135 and only one frame runs now.
        nextTick += TickIntervalMs;
        if (nextTick <= now) {
            nextTick = now + TickIntervalMs;
        }
        running = RunFrame();
    }
    // Runs after every normal end of the loop, a quit included, so a screenshot frame the run
    // never reached raises an error instead of leaving a missing file.
    CheckScreenshotsTaken();
}

// Each request for this frame reads the back buffer and writes a PNG of the device's size; two
// requests for one frame write two files.
void TGFrameLoop::TakeScreenshots() {
    for (const TGScreenshotRequest& request : FOptions.Screenshots) {
        if (request.Frame == FFrame) {
            TGGraphicsDevice& device = *FForm.GetAppData()->Device;
            std::vector<uint32_t> picture = device.ReadBackBuffer();
            // The window shows the back buffer opaque; the alpha blending leaves in it (a half
            // transparent shadow halves it) would show as holes in the file.
            for (uint32_t& pixel : picture) {
                pixel |= 0xFF000000u;
            }
            WritePng(request.File, device.Width(), device.Height(), picture);
        }
    }
}

// Only requests after the last frame counted are checked; the first one found raises EGError
// naming its file and frame.
void TGFrameLoop::CheckScreenshotsTaken() const {
    for (const TGScreenshotRequest& request : FOptions.Screenshots) {
        if (request.Frame > FFrame) {
            throw EGError("TGFrameLoop.Run",
                          Format("no screenshot \"%s\": the run ended after frame %llu, before frame %llu",
                                 request.File.c_str(), static_cast<unsigned long long>(FFrame),
                                 static_cast<unsigned long long>(request.Frame)));
        }
    }
}

} // namespace qm
