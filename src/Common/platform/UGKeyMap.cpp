/*
 * Maps SDL key codes onto the engine's virtual-key numbers. Letters and digits become their ASCII
 * codes, and F1–F12 and keypad 1–9 are offsets from a base code. The remaining keys are matched
 * one by one, and any key not listed gives 0.
 */
#include "UGKeyMap.h"

#include "UGKeys.h"

namespace qm {

int VirtualKeyFromSDL(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z) {
        // SDL's letter codes are the lowercase characters, so this yields uppercase: SDLK_c gives
        // 'A' + 2 = 'C'.
        return 'A' + (key - SDLK_a);
    }
    if (key >= SDLK_0 && key <= SDLK_9) {
        return '0' + (key - SDLK_0);
    }
    // SDLK_F3 gives VK_F1 + 2.
    if (key >= SDLK_F1 && key <= SDLK_F12) {
        return VK_F1 + (key - SDLK_F1);
    }
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) {
        // SDLK_KP_5 gives 97 + 4 = 101.
        return 97 + (key - SDLK_KP_1); // numeric keypad 1..9
    }
    switch (key) {
    case SDLK_KP_0:
        return 96;
    case SDLK_KP_MULTIPLY:
        return 106;
    case SDLK_KP_PLUS:
        return VK_ADD;
    case SDLK_KP_MINUS:
        return VK_SUBTRACT;
    case SDLK_KP_PERIOD:
        return 110;
    case SDLK_KP_DIVIDE:
        return 111;
    case SDLK_BACKSPACE:
        return VK_BACK;
    case SDLK_TAB:
        return VK_TAB;
    case SDLK_RETURN:
    // Keypad Enter and main Enter share one code, as left and right modifiers do below, so callers
    // cannot tell them apart.
    case SDLK_KP_ENTER:
        return VK_RETURN;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
        return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
        return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT:
        return VK_MENU;
    case SDLK_PAUSE:
        return VK_PAUSE;
    case SDLK_ESCAPE:
        return VK_ESCAPE;
    case SDLK_SPACE:
        return VK_SPACE;
    case SDLK_PAGEUP:
        return VK_PRIOR;
    case SDLK_PAGEDOWN:
        return VK_NEXT;
    case SDLK_END:
        return VK_END;
    case SDLK_HOME:
        return VK_HOME;
    case SDLK_LEFT:
        return VK_LEFT;
    case SDLK_UP:
        return VK_UP;
    case SDLK_RIGHT:
        return VK_RIGHT;
    case SDLK_DOWN:
        return VK_DOWN;
    case SDLK_INSERT:
        return VK_INSERT;
    case SDLK_DELETE:
        return VK_DELETE;
    default:
        // Callers get 0 for any key without a mapping.
        return 0;
    }
}

} // namespace qm
