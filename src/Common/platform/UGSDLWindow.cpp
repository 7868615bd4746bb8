/*
 * Opens an SDL window with an OpenGL 3.3 core context and turns SDL's events into the game's
 * TGWindowEvent queue. WaitEvent drains FPending first and only asks SDL for more when it is
 * empty; Translate and its helpers may push zero, one or several game events for one SDL event.
 * Mouse positions are mapped from window points to the game's FWidth by FHeight drawing units
 * through the letterbox. FAltDown and FCtrlDown follow Alt and Ctrl across key events and are
 * corrected from SDL's modifier state when focus returns. In headless mode SDL uses its offscreen
 * driver, and focus and visibility are reported as always held.
 */
#include "UGSDLWindow.h"

#include "UGError.h"
#include "UGKeyMap.h"
#include "UGKeys.h"
#include "UGLetterbox.h"
#include "UGOSServices.h"
#include "UGStrings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <epoxy/gl.h>

namespace qm {

namespace {

// The source named in the constructor's errors.
const char* const Context = "TGSDLWindow.Create";

} // namespace

TGSDLWindow::TGSDLWindow(const std::string& caption, int width, int height, bool headless)
    : FWidth(width), FHeight(height), FHeadless(headless) {
    if (headless) {
        // Has to be set before the video subsystem starts, since SDL picks its driver then.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    }
    // Losing focus in full screen is handled by the game itself: it leaves full screen and
    // returns to it on activation.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        throw EGError(Context, Format("cannot start the video system: %s", SDL_GetError()));
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // The game draws into a back buffer of its own and copies it to the window: the window's
    // framebuffer needs no depth or stencil planes, which a software renderer would allocate.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    FWindow = SDL_CreateWindow(caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!FWindow) {
        // Copied before SDL_QuitSubSystem, since that later SDL call may replace the message
        // SDL_GetError points at.
        std::string error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        throw EGError(Context, Format("cannot open the window: %s", error.c_str()));
    }
    FContext = SDL_GL_CreateContext(FWindow);
    // A driver may hand out an older context than asked for instead of refusing.
    if (!FContext || epoxy_gl_version() < 33) {
        if (FContext) {
            SDL_GL_DeleteContext(FContext);
        }
        // Each failure undoes what came before it in reverse order: context, window, subsystem.
        SDL_DestroyWindow(FWindow);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        throw EGError(OldOpenGLMessage);
    }
    // A swap interval of 0 turns off waiting for vertical sync when buffers are swapped.
    SDL_GL_SetSwapInterval(0);
}

TGSDLWindow::~TGSDLWindow() {
    // Torn down in reverse of the order the constructor built them.
    SDL_GL_DeleteContext(FContext);
    SDL_DestroyWindow(FWindow);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void TGSDLWindow::SetCaption(const std::string& caption) {
    SDL_SetWindowTitle(FWindow, caption.c_str());
}

bool TGSDLWindow::HasFocus() const {
    // The offscreen driver has no window manager to give focus; a headless window owns it.
    return FHeadless || (SDL_GetWindowFlags(FWindow) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

bool TGSDLWindow::IsMinimized() const {
    return (SDL_GetWindowFlags(FWindow) & SDL_WINDOW_MINIMIZED) != 0;
}

bool TGSDLWindow::IsVisible() const {
    // The offscreen driver's window is never on a screen, yet its frames are the screenshots.
    return FHeadless || (SDL_GetWindowFlags(FWindow) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) == 0;
}

void TGSDLWindow::Show() {
    SDL_ShowWindow(FWindow);
}
void TGSDLWindow::Hide() {
    SDL_HideWindow(FWindow);
}
void TGSDLWindow::Minimize() {
    SDL_MinimizeWindow(FWindow);
}
void TGSDLWindow::Restore() {
    SDL_RestoreWindow(FWindow);
}

bool TGSDLWindow::IsFullScreen() const {
    return (SDL_GetWindowFlags(FWindow) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
}

void TGSDLWindow::SetFullScreen(bool fullScreen) {
    // The desktop variant keeps the display's current mode and stretches the window over it,
    // instead of switching modes.
    SDL_SetWindowFullscreen(FWindow, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void TGSDLWindow::SetSystemCursorVisible(bool visible) {
    // SDL's cursor visibility is global, not tied to this window.
    SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

void TGSDLWindow::ReleaseCursorClip() {
    SDL_SetWindowGrab(FWindow, SDL_FALSE);
}

bool TGSDLWindow::WaitEvent(TGWindowEvent& event, int timeoutMs) {
    while (FPending.empty()) {
        SDL_Event sdlEvent;
        // A timeout of zero or less only polls; a positive one blocks for at most that many
        // milliseconds.
        int got = timeoutMs > 0 ? SDL_WaitEventTimeout(&sdlEvent, timeoutMs) : SDL_PollEvent(&sdlEvent);
        if (!got) {
            return false;
        }
        // An SDL event the game does not use adds nothing to FPending, so the loop asks again.
        Translate(sdlEvent);
        // Events the game does not use must not stretch the wait beyond the next tick.
        timeoutMs = 0;
    }
    // Events queued earlier by one SDL event (a MouseDown and its DblClick, say) are handed out
    // one per call before SDL is asked again.
    event = FPending.front();
    FPending.pop_front();
    return true;
}

// For events that carry only their kind, with no position, key or character.
void TGSDLWindow::Push(TGWindowEvent::TKind kind) {
    TGWindowEvent event;
    event.Kind = kind;
    FPending.push_back(event);
}

// The renderer letterboxes in drawable pixels, which a HiDPI window has more of than points.
void TGSDLWindow::ToDrawingUnits(int windowX, int windowY, int& x, int& y) const {
    int windowWidth = 0;
    int windowHeight = 0;
    SDL_GetWindowSize(FWindow, &windowWidth, &windowHeight);
    int drawableWidth = 0;
    int drawableHeight = 0;
    SDL_GL_GetDrawableSize(FWindow, &drawableWidth, &drawableHeight);
    // A size SDL cannot give leaves the coordinates as they were rather than dividing by zero.
    if (windowWidth <= 0 || windowHeight <= 0 || drawableWidth <= 0 || drawableHeight <= 0) {
        x = windowX;
        y = windowY;
        return;
    }
    // With a 800x600 window and a 1600x1200 drawable both ratios are 2, so point (10, 20) becomes
    // pixel (21, 41), the centre of the 2x2 block the point covers.
    double pixelsPerPointX = static_cast<double>(drawableWidth) / windowWidth;
    double pixelsPerPointY = static_cast<double>(drawableHeight) / windowHeight;
    TGLetterbox box = ComputeLetterbox(drawableWidth, drawableHeight, FWidth, FHeight);
    box.ToDrawingUnits((windowX + 0.5) * pixelsPerPointX, (windowY + 0.5) * pixelsPerPointY, FWidth, FHeight,
                       x, y);
}

void TGSDLWindow::Translate(const SDL_Event& sdlEvent) {
    TGWindowEvent event;
    switch (sdlEvent.type) {
    case SDL_QUIT:
        Push(TGWindowEvent::Quit);
        break;
    case SDL_WINDOWEVENT:
        TranslateWindowEvent(sdlEvent.window);
        break;
    case SDL_MOUSEMOTION:
        event.Kind = TGWindowEvent::MouseMove;
        ToDrawingUnits(sdlEvent.motion.x, sdlEvent.motion.y, event.X, event.Y);
        FPending.push_back(event);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (sdlEvent.button.button != SDL_BUTTON_LEFT && sdlEvent.button.button != SDL_BUTTON_RIGHT) {
            break; // the middle button is not used
        }
        event.Kind = sdlEvent.type == SDL_MOUSEBUTTONDOWN ? TGWindowEvent::MouseDown : TGWindowEvent::MouseUp;
        // Left is button 0 and right is button 1; other buttons were dropped above.
        event.Button = sdlEvent.button.button == SDL_BUTTON_LEFT ? 0 : 1;
        ToDrawingUnits(sdlEvent.button.x, sdlEvent.button.y, event.X, event.Y);
        FPending.push_back(event);
        // The DblClick follows the MouseDown in the queue and is pushed only for the left button.
        if (sdlEvent.type == SDL_MOUSEBUTTONDOWN && sdlEvent.button.clicks >= 2 && event.Button == 0) {
            Push(TGWindowEvent::DblClick);
        }
        break;
    case SDL_MOUSEWHEEL: {
        // Flipped wheels report the opposite sign, so negating it makes up mean up on every
        // system. Only the sign counts: one event per SDL event, however far the wheel turned.
        int direction =
            sdlEvent.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -sdlEvent.wheel.y : sdlEvent.wheel.y;
        if (direction > 0) {
            Push(TGWindowEvent::WheelUp);
        } else if (direction < 0) {
            Push(TGWindowEvent::WheelDown);
        }
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        TranslateKey(sdlEvent.key);
        break;
    case SDL_TEXTINPUT:
        TranslateText(sdlEvent.text.text);
        break;
    default:
        break;
    }
}

void TGSDLWindow::TranslateWindowEvent(const SDL_WindowEvent& event) {
    switch (event.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        // Runs before FocusGained is pushed, so any corrected KeyUp or KeyDown reaches the game
        // first.
        ResyncModifiers();
        Push(TGWindowEvent::FocusGained);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        Push(TGWindowEvent::FocusLost);
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        Push(TGWindowEvent::Minimized);
        break;
    case SDL_WINDOWEVENT_RESTORED:
        Push(TGWindowEvent::Restored);
        break;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        // A new size shows the same frame at another scale: it must be presented again.
        Push(TGWindowEvent::Expose);
        break;
    default:
        break;
    }
}

// Alt or Ctrl released while another program had the focus would otherwise stay held.
void TGSDLWindow::ResyncModifiers() {
    // Each modifier whose recorded state differs from SDL's gets one KeyDown or KeyUp, and its
    // flag is set to SDL's state; a flag that already agrees pushes nothing.
    SDL_Keymod mods = SDL_GetModState();
    auto resync = [&](bool& held, bool now, int key) {
        if (held != now) {
            held = now;
            TGWindowEvent event;
            event.Kind = now ? TGWindowEvent::KeyDown : TGWindowEvent::KeyUp;
            event.Key = key;
            FPending.push_back(event);
        }
    };
    resync(FAltDown, (mods & KMOD_ALT) != 0, VK_MENU);
    resync(FCtrlDown, (mods & KMOD_CTRL) != 0, VK_CONTROL);
}

void TGSDLWindow::TranslateKey(const SDL_KeyboardEvent& sdlEvent) {
    // Keys with no virtual key (0) give no event and leave the modifier flags alone.
    int key = VirtualKeyFromSDL(sdlEvent.keysym.sym);
    if (key == 0) {
        return;
    }
    bool down = sdlEvent.type == SDL_KEYDOWN;
    if (key == VK_MENU) {
        FAltDown = down;
    } else if (key == VK_CONTROL) {
        FCtrlDown = down;
    }
    TGWindowEvent event;
    event.Kind = down ? TGWindowEvent::KeyDown : TGWindowEvent::KeyUp;
    event.Key = key;
    FPending.push_back(event);
    // These keys produce characters that text input does not deliver.
    if (down && (key == VK_BACK || key == VK_TAB || key == VK_RETURN || key == VK_ESCAPE)) {
        TGWindowEvent press;
        press.Kind = TGWindowEvent::KeyPress;
        // The KeyPress carries the virtual key itself as its character.
        press.Char = static_cast<char32_t>(key);
        FPending.push_back(press);
    }
}

void TGSDLWindow::TranslateText(const char* utf8) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8);
    while (*p) {
        // The lead byte gives the length: below 0x80 one byte, below 0xE0 two, below 0xF0 three,
        // otherwise four.
        int length = *p < 0x80 ? 1 : *p < 0xE0 ? 2 : *p < 0xF0 ? 3 : 4;
        // The mask keeps the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07
        // for four. For "é", C3 A9: 0xC3 & 0x1F = 0x03, then (0x03 << 6) | (0xA9 & 0x3F) = 0xE9.
        char32_t cp = length == 1 ? *p : *p & (0x3F >> (length - 1));
        int k = 1;
        // Stops at the terminating NUL, so a sequence cut short ends the string instead of reading
        // past it.
        for (; k < length && p[k]; ++k) {
            cp = (cp << 6) | (p[k] & 0x3F);
        }
        p += k;
        TGWindowEvent event;
        event.Kind = TGWindowEvent::KeyPress;
        event.Char = cp;
        FPending.push_back(event);
    }
}

void TGSDLWindow::ShowMessage(const std::string& title, const std::string& text) {
    // The headless flag is forwarded, so the platform's message code can tell that no window is on
    // a screen.
    ShowPlatformMessage(title, text, FHeadless);
}

} // namespace qm
