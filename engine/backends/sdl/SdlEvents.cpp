#include <SDL.h>

#include <cstdio>
#include <optional>

#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/sdl/SdlBackend.h"

namespace eng::sdl {

namespace {

using Phase = EventDispatcher::TouchPhase;

// The mouse is the one finger of the phone.
constexpr int kMouseTouchId = 0;

/// A place in a window: from its top left corner, in the window's units.
struct WindowPoint {
    int x = 0;
    int y = 0;
};

/// Window coordinates to design coordinates; none without a view. The view's frame can lag
/// behind the window for the frame in which a resize is reported, so the position is first scaled
/// from the window's current size to the view's frame.
std::optional<Vec2> toDesign(Uint32 windowId, WindowPoint at) {
    View* view = Director::getInstance()->getView();
    if (!view) return std::nullopt;
    int ww = 0, wh = 0;
    if (SDL_Window* w = SDL_GetWindowFromID(windowId)) SDL_GetWindowSize(w, &ww, &wh);
    const Size frame = view->getFrameSize();
    float px = float(at.x), py = float(at.y);
    if (ww > 0 && wh > 0 && frame.width > 0 && frame.height > 0) {
        px = px * frame.width / float(ww);
        py = py * frame.height / float(wh);
    }
    return view->windowToDesign(Vec2(px, py));
}

bool isBackKey(SDL_Keycode key) {
    return key == SDLK_ESCAPE || key == SDLK_BACKSPACE || key == SDLK_AC_BACK;
}

}  // namespace

bool SdlEvents::pump() {
    SDL_Event e;
    bool running = true;
    while (SDL_PollEvent(&e))
        if (!handle(e)) running = false;
    return running;
}

bool SdlEvents::handle(const SDL_Event& e) {
    if (e.type != SDL_QUIT && filter_ && filter_(e)) return true;
    Director* d = Director::getInstance();
    switch (e.type) {
        case SDL_QUIT:
            return false;
        case SDL_MOUSEBUTTONDOWN: {
            // A touch screen's finger arrives as this same left button (SDL makes mouse events of
            // it), so it plays like the mouse.
            if (e.button.button != SDL_BUTTON_LEFT) break;
            if (fingerDown_) break;
            const auto p = toDesign(e.button.windowID, {e.button.x, e.button.y});
            if (!p) break;
            fingerDown_ = true;
            d->queueTouch(Phase::BEGAN, kMouseTouchId, *p);
            break;
        }
        case SDL_MOUSEMOTION: {
            if (!fingerDown_) break;
            if (const auto p = toDesign(e.motion.windowID, {e.motion.x, e.motion.y}))
                d->queueTouch(Phase::MOVED, kMouseTouchId, *p);
            break;
        }
        case SDL_MOUSEBUTTONUP: {
            if (e.button.button != SDL_BUTTON_LEFT || !fingerDown_) break;
            fingerDown_ = false;
            if (const auto p = toDesign(e.button.windowID, {e.button.x, e.button.y})) {
                d->queueTouch(Phase::ENDED, kMouseTouchId, *p);
            } else {
                d->queueTouch(Phase::CANCELLED, kMouseTouchId, Vec2());
            }
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // Holding the key down must not repeat the back action.
            if (e.key.repeat) break;
            if (isBackKey(e.key.keysym.sym)) {
                d->queueKey(KeyCode::BACK, e.type == SDL_KEYDOWN);
            } else if (e.type == SDL_KEYDOWN && otherKey_) {
                otherKey_(int(e.key.keysym.sym));
            }
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_MINIMIZED:
                    if (!warnedMinimised_) {
                        warnedMinimised_ = true;
                        std::fprintf(stderr, "torvanel: minimised; the game waits in the background\n");
                    }
                    toBackground();
                    break;
                // The focus going to another window is not leaving the game: a desktop shows both
                // (two games of an online match on one machine). Only a window nobody sees waits.
                case SDL_WINDOWEVENT_HIDDEN:
                    toBackground();
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN:
                    toForeground();
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED: {
                    const int w = e.window.data1, h = e.window.data2;
                    if ((w <= 1 || h <= 1) && !warnedTiny_) {
                        warnedTiny_ = true;
                        std::fprintf(
                            stderr,
                            "torvanel: the window is %d x %d, too small to show the game; it keeps running\n",
                            w, h);
                    }
                    if (Application* app = Application::getInstance())
                        app->applicationScreenSizeChanged(w, h);
                    break;
                }
                case SDL_WINDOWEVENT_EXPOSED:
                    // In the background no frame comes to repaint it.
                    if (exposed_) exposed_();
                    break;
                case SDL_WINDOWEVENT_LEAVE:
                    // A drag that leaves the window ends as if the finger left the screen.
                    if (fingerDown_) {
                        fingerDown_ = false;
                        d->queueTouch(Phase::CANCELLED, kMouseTouchId, Vec2());
                    }
                    break;
                default:
                    break;
            }
            break;
        default:
            break;
    }
    return true;
}

void SdlEvents::toBackground() {
    if (background_) return;
    background_ = true;
    if (fingerDown_) {
        fingerDown_ = false;
        Director::getInstance()->queueTouch(Phase::CANCELLED, kMouseTouchId, Vec2());
    }
    if (Application* app = Application::getInstance()) app->applicationDidEnterBackground();
}

void SdlEvents::toForeground() {
    if (!background_) return;
    background_ = false;
    if (Application* app = Application::getInstance()) app->applicationWillEnterForeground();
}

}  // namespace eng::sdl
