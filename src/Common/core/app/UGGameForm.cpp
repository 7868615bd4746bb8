/*
 * Runs the engine side of the game window. HandleEvent routes window events to the widget manager
 * and to activation, and notes input and exposure with the pacer. TimerTick does the activation
 * bookkeeping and then RenderFrame, which asks the pacer whether the tick is presented and runs
 * update, draw and the derived DoFrame inside the device's frame. RenderFrame then presents and
 * records TGFrameTimes. Errors from frames and events go through ReportError, which shows or
 * counts them, while EGFatalExit is passed on rather than reported.
 */
#include "UGGameForm.h"

#include "UGAppData.h"
#include "UGError.h"
#include "UGStrings.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <utility>

namespace qm {

namespace {

// Monotonic milliseconds, used only to time the phases of a frame; pacing reads the game's tick
// source instead.
double NowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

TGGameForm::TGGameForm(IGWindow& window) : FWindow(window) {
    // Starts from the window's current focus, so the first tick can activate the game without
    // waiting for a focus event.
    FFocused = window.HasFocus();
}

TGGameForm::~TGGameForm() = default;

void TGGameForm::FormCreateEngine(const std::string& caption) {
    FWindow.SetCaption(caption);
    TGAppData* data = GetAppData();
    if (data) {
        FWindow.SetSystemCursorVisible(false);
        // Any TimerTick during ApplyVideoMode returns at once; without app data the timer is never
        // enabled at all.
        FTimerEnabled = false;
        data->ApplyVideoMode();
        FTimerEnabled = true;
    }
}

void TGGameForm::CheckVideoMemory() {
    TGAppData* data = GetAppData();
    if (data && data->Device->OutOfVideoMemory()) {
        FatalVideoMemoryExit();
    }
}

void TGGameForm::LeaveFullScreenForMessage() {
    if (TGAppData* data = GetAppData()) {
        data->SetFullScreenNow(false);
    }
}

void TGGameForm::FatalVideoMemoryExit() {
    // The message is shown at most once; every call still throws, with exit status 1.
    if (!FFatalShown) {
        FFatalShown = true;
        LeaveFullScreenForMessage();
        FWindow.ShowMessage(FatalTitle, NotEnoughMemoryText);
    }
    throw EGFatalExit(1);
}

void TGGameForm::TimerTick() {
    if (!FTimerEnabled) {
        return;
    }
    CheckVideoMemory();
    if (FActive && (FMinimized || FWindow.IsMinimized())) {
        DeactivateGame();
    }
    if (FFocused && !FActive && !FMinimized) {
        ActivateGame();
    }
    TGAppData* data = GetAppData();
    if (data) {
        double start = NowMs();
        if (data->WidgetManager) {
            data->WidgetManager->TimerTick();
        }
        double ticked = NowMs() - start;
        RenderFrame();
        UpdateSound(*data);
        // UpdateMs covers the widget manager's tick as well as the update inside RenderFrame. It
        // is added afterwards because RenderFrame resets FFrameTimes.
        FFrameTimes.UpdateMs += ticked;
    }
}

// Fades, slides and the end of an ambient sound's hold move on the main thread, once a tick.
void TGGameForm::UpdateSound(TGAppData& data) {
    if (!data.SoundEngine) {
        return;
    }
    // A failing sound update is reported and the tick goes on.
    try {
        data.SoundEngine->Update();
    } catch (const std::exception& error) {
        ReportError(error.what());
    }
}

// The clock is the game's tick source, so a run with a fixed step paces the same every time.
bool TGGameForm::PresentDue(TGAppData& data) {
    const double now = static_cast<double>(data.Ticks().NowMs());
    // The screens are asked for their motion only when an ambient rate is set; otherwise every
    // frame counts as lively.
    const TGFrameMotion screens =
        FPacer.PacesAmbientFrames() && data.WidgetManager ? data.WidgetManager->FrameMotion() : fmLively;
    const TGFramePacer::TGDecision decision = FPacer.Decide(now, FDemand, FWindow.IsVisible(), screens);
    // The motion stored here is carried over when RenderFrame rewrites the frame times.
    FFrameTimes.Motion = decision.Motion;
    return decision.Presented;
}

// Every tick runs the whole frame, drawing code included (some of it moves the game on); a
// frame that is not presented only keeps its drawing out of the back buffer.
void TGGameForm::RenderFrame() {
    CheckVideoMemory();
    TGAppData* data = GetAppData();
    if (!data) {
        return;
    }
    // Reset first, so an inactive frame, or one that cannot be begun, reports zero times and not
    // drawn.
    FFrameTimes = TGFrameTimes();
    if (!FActive) {
        // An inactive game draws nothing and calls UpdateTimers with false instead.
        data->UpdateTimers(false);
        return;
    }
    double start = NowMs();
    TGGraphicsDevice& device = *data->Device;
    const bool presented = PresentDue(*data);
    // The device learns before BeginFrame whether this frame's drawing must stay out of the back
    // buffer.
    device.SetFramesUnseen(!presented);
    // If the frame cannot be begun the pacer is not told, so a paced present stays due on the next
    // tick.
    if (!device.BeginFrame()) {
        return;
    }
    if (presented) {
        // The same tick clock PresentDue used, so the pacer's intervals are measured on one clock.
        FPacer.NotePresented(static_cast<double>(data->Ticks().NowMs()));
    }
    data->UpdateTimers(true);
    std::string error;
    // If Update throws, updated stays at start, and the time spent so far counts as draw time.
    double updated = start;
    try {
        device.ClearScene();
        if (data->WidgetManager) {
            data->WidgetManager->Update();
            updated = NowMs();
            data->WidgetManager->Draw();
        } else {
            updated = NowMs();
        }
        DoFrame();
    } catch (const EGFatalExit&) {
        device.EndFrame();
        device.PresentFrame();
        throw;
    } catch (const std::exception& e) {
        error = e.what();
    }
    // The scene is presented whatever happened while it was drawn.
    device.EndFrame();
    double drawn = NowMs();
    device.PresentFrame();
    const TGFrameMotion motion = FFrameTimes.Motion;
    // For example, start 0, updated 3, drawn 7 and present done at 9 give UpdateMs 3, DrawMs 4 and
    // PresentMs 2.
    FFrameTimes = {updated - start, drawn - updated, NowMs() - drawn, presented, motion};
    // Eviction runs after the frame is presented and clears the request, so it happens once for
    // each request.
    if (data->TextureEvictionRequested) {
        data->TextureEvictionRequested = false;
        device.EvictManagedTextures();
    }
    UpdateSystemCursor();
    if (!error.empty()) {
        ReportError(error);
    }
}

void TGGameForm::UpdateSystemCursor() {
    TGAppData* data = GetAppData();
    FWindow.SetSystemCursorVisible(data && data->ShowSystemCursor);
}

void TGGameForm::ActivateGame() {
    // Checked before the FActive return, so even a call on an active game can end the program when
    // video memory ran out.
    CheckVideoMemory();
    if (FActive) {
        return;
    }
    TGAppData* data = GetAppData();
    // Full screen left on deactivation comes back once, on the next activation, and only if the
    // mode is not already full screen.
    if (data && FRestoreFullScreen && !data->IsFullScreen()) {
        FRestoreFullScreen = false;
        data->ToggleFullScreenNow();
    }
    FActive = true;
    FMinimized = false;
    FWindow.Show();
    FWindow.Restore();
    if (data && data->SoundEngine) {
        data->SoundEngine->SetPaused(false);
    }
    // The device hears that the window is active again once it needs to.
}

void TGGameForm::DeactivateGame() {
    if (!FActive) {
        return;
    }
    TGAppData* data = GetAppData();
    if (data) {
        // Only a game that left full screen is hidden and minimized; a windowed game's window
        // stays where it is.
        if (data->IsFullScreen()) {
            FRestoreFullScreen = true;
            data->ToggleFullScreenNow();
        }
        if (data->SoundEngine) {
            data->SoundEngine->SetPaused(true);
        }
        if (FRestoreFullScreen) {
            FWindow.Hide();
            FWindow.Minimize();
            FMinimized = true;
        }
        // PauseOnDeactivate runs only when the game clock was running, so an existing pause is
        // left alone.
        if (!data->GameClock->Paused) {
            PauseOnDeactivate();
        }
    }
    FActive = false;
    FWindow.ReleaseCursorClip();
}

// Only pointer and keyboard events count as input for the pacer; focus, minimize, restore, expose
// and quit do not.
bool TGGameForm::IsInput(const TGWindowEvent& event) {
    switch (event.Kind) {
    case TGWindowEvent::MouseMove:
    case TGWindowEvent::MouseDown:
    case TGWindowEvent::MouseUp:
    case TGWindowEvent::DblClick:
    case TGWindowEvent::WheelUp:
    case TGWindowEvent::WheelDown:
    case TGWindowEvent::KeyDown:
    case TGWindowEvent::KeyUp:
    case TGWindowEvent::KeyPress:
        return true;
    default:
        return false;
    }
}

void TGGameForm::HandleEvent(const TGWindowEvent& event) {
    CheckVideoMemory();
    if (IsInput(event)) {
        if (TGAppData* data = GetAppData()) {
            // Input is noted before it is handled, so the frames after it are lively and the next
            // visible one is presented.
            FPacer.NoteInput(static_cast<double>(data->Ticks().NowMs()));
        }
    }
    try {
        switch (event.Kind) {
        case TGWindowEvent::MouseMove:
            FormMouseMove(event.X, event.Y);
            break;
        case TGWindowEvent::MouseDown:
            // A press with a position moves the pointer there first, so the widget manager sees
            // the click at that place; releases do the same.
            if (event.HasPosition) {
                FormMouseMove(event.X, event.Y);
            }
            FormMouseDown(event.Button);
            break;
        case TGWindowEvent::MouseUp:
            if (event.HasPosition) {
                FormMouseMove(event.X, event.Y);
            }
            FormMouseUp(event.Button);
            break;
        case TGWindowEvent::DblClick:
            FormDblClick();
            break;
        case TGWindowEvent::WheelUp:
            FormMouseWheelUp();
            break;
        case TGWindowEvent::WheelDown:
            FormMouseWheelDown();
            break;
        case TGWindowEvent::KeyDown:
            FormKeyDown(event.Key);
            break;
        case TGWindowEvent::KeyUp:
            FormKeyUp(event.Key);
            break;
        case TGWindowEvent::KeyPress:
            FormKeyPress(event.Char);
            break;
        case TGWindowEvent::FocusGained:
            FFocused = true;
            // Focus gained while minimized leaves activation to the Restored event.
            if (!FMinimized) {
                ActivateGame();
            }
            break;
        case TGWindowEvent::FocusLost:
            FFocused = false;
            DeactivateGame();
            break;
        case TGWindowEvent::Minimized:
            FMinimized = true;
            DeactivateGame();
            break;
        case TGWindowEvent::Restored:
            FMinimized = false;
            if (FFocused) {
                ActivateGame();
            }
            break;
        case TGWindowEvent::Expose:
            // An uncovered window invalidates the device's frame, tells the pacer and draws a
            // frame at once instead of waiting for the next tick.
            if (TGAppData* data = GetAppData(); data && data->Device) {
                data->Device->InvalidateFrame();
            }
            FPacer.NoteExposed();
            RenderFrame();
            break;
        case TGWindowEvent::Quit:
            break;
        }
    } catch (const EGFatalExit&) {
        throw;
    } catch (const std::exception& e) {
        ReportError(e.what());
    }
}

void TGGameForm::ReportError(const std::string& text) {
    if (FCountErrors) {
        CountError(text);
        return;
    }
    std::fprintf(stderr, "%s\n", text.c_str());
    // Every occurrence goes to standard error. Insert reports whether the text is new, so each
    // distinct text opens a message box only once.
    if (FReportedErrors.insert(text).second) {
        FWindow.ShowMessage("Error", text);
    }
}

// A linear search keeps first-raised order; errors A, B, A give [(A,2),(B,1)].
void TGGameForm::CountError(const std::string& text) {
    auto counted = std::find_if(FCountedErrors.begin(), FCountedErrors.end(),
                                [&text](const auto& error) { return error.first == text; });
    if (counted == FCountedErrors.end()) {
        FCountedErrors.emplace_back(text, 1);
    } else {
        ++counted->second;
    }
}

// The total over all texts, so A, B, A counts 3.
uint64_t TGGameForm::ErrorCount() const {
    uint64_t count = 0;
    for (const auto& error : FCountedErrors) {
        count += error.second;
    }
    return count;
}

std::string TGGameForm::ErrorSummary() const {
    std::string summary;
    for (const auto& [text, count] : FCountedErrors) {
        // A pair (A,2) gives the line "Error, raised 2 times: A".
        summary += Format("Error, raised %llu %s: %s\n", static_cast<unsigned long long>(count),
                          count == 1 ? "time" : "times", text.c_str());
    }
    return summary;
}

void TGGameForm::FormMouseDown(int button) {
    TGAppData* data = GetAppData();
    // Only buttons 0 and 1 reach the widget manager; other buttons are dropped, and FormMouseUp
    // does the same.
    if (data && data->WidgetManager && (button == 0 || button == 1)) {
        data->WidgetManager->MouseDown(button);
    }
}

void TGGameForm::FormMouseUp(int button) {
    TGAppData* data = GetAppData();
    if (data && data->WidgetManager && (button == 0 || button == 1)) {
        data->WidgetManager->MouseUp(button);
    }
}

// Like each form handler here, this does nothing when there is no app data or widget manager.
void TGGameForm::FormMouseMove(int x, int y) {
    TGAppData* data = GetAppData();
    if (data && data->WidgetManager) {
        data->WidgetManager->MouseMove(x, y);
    }
}

void TGGameForm::FormKeyDown(int key) {
    TGAppData* data = GetAppData();
    if (data && data->WidgetManager) {
        data->WidgetManager->KeyDown(key);
    }
}

void TGGameForm::FormKeyUp(int key) {
    TGAppData* data = GetAppData();
    if (data && data->WidgetManager) {
        data->WidgetManager->KeyUp(key);
    }
}

void TGGameForm::FormKeyPress(char32_t ch) {
    TGAppData* data = GetAppData();
    if (data && data->WidgetManager) {
        data->WidgetManager->KeyPress(ch);
    }
}

void TGGameForm::FormMouseWheelDown() {
    TGAppData* data = GetAppData();
    if (data && data->WidgetManager) {
        data->WidgetManager->MouseWheelDown();
    }
}

void TGGameForm::FormMouseWheelUp() {
    TGAppData* data = GetAppData();
    if (data && data->WidgetManager) {
        data->WidgetManager->MouseWheelUp();
    }
}

void TGGameForm::FormDblClick() {
    TGAppData* data = GetAppData();
    if (data && data->WidgetManager) {
        data->WidgetManager->DblClick();
    }
}

} // namespace qm
