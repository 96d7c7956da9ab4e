/*
 * Translates SDL window events into calls on HostScreens and passes back whether the screens took
 * the event. The screens decide that for text and keys; a mouse press is reported to them but
 * still left to the game.
 */
#include "HostScreenEvents.h"

#include <SDL.h>

#include "HostScreens.h"

namespace hostscreens {

bool takeEvent(HostScreens& s, const SDL_Event& e) {
    if (!s.textInputSet()) s.setTextInput([](bool on) { on ? SDL_StartTextInput() : SDL_StopTextInput(); });
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
            s.press();
            // press() ends any typing, and the same press then goes on so that the menus can
            // handle the tap.
            return false;
        case SDL_TEXTINPUT:
            return s.type(e.text.text);
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            using Key = HostScreens::Key;
            Key which = Key::Other;
            switch (e.key.keysym.sym) {
                case SDLK_BACKSPACE:
                    which = Key::Backspace;
                    break;
                case SDLK_RETURN:
                case SDLK_KP_ENTER:
                    which = Key::Enter;
                    break;
                case SDLK_ESCAPE:
                    which = Key::Escape;
                    break;
                case SDLK_F12:
                    which = Key::Screenshot;
                    break;
                default:
                    break;
            }
            // The raw key code goes along so that the release of a key can be matched with its own
            // press.
            return s.key(which, int(e.key.keysym.sym), e.type == SDL_KEYDOWN);
        }
        default:
            return false;
    }
}

}  // namespace hostscreens
