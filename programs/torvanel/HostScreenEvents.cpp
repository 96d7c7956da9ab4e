// The window's events for the desktop host's screens: SDL's mouse presses, typed text and keys as
// HostScreens takes them. Apart from DesktopHost.cpp so that the host builds without SDL where no
// window is (the tests of the screens' texts).
#include <SDL.h>

#include "DesktopHost.h"

bool DesktopHost::takeEvent(const SDL_Event& e) {
    HostScreens& s = screens();
    if (!s.textInputSet()) s.setTextInput([](bool on) { on ? SDL_StartTextInput() : SDL_StopTextInput(); });
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
            s.press();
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
            return s.key(which, int(e.key.keysym.sym), e.type == SDL_KEYDOWN);
        }
        default:
            return false;
    }
}
