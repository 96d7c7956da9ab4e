#pragma once
// The host side of the game in a browser: every row of the host's method table (host/HostMethods.h)
// is registered with the native registry and handed, by its name, to the page's JavaScript host
// (page/host.js, `torvanelHost`), which does what the phone's host does the browser's way: toasts
// and notes over the canvas, links opened in a new tab, the language from the browser. A method the
// page's host lacks does nothing, as on a phone without it. A host message of what only the phone
// does (the game service, sharing, the store) also shows the desktop's note for it, in the
// player's language (programs/hostscreens/DesktopNotes.h), through the page's showNote. The game
// service's part is the desktop's (HostGameService.h): achievements and scores kept in the host's
// records beside the game's, the host's own screens (achievements, rankings, the search for an
// opponent) drawn on the canvas over the game. Online play's host codes go to the online session
// instead once one is set. Main thread only.
#include <cstdint>
#include <functional>
#include <string>

#include "HostGameService.h"

union SDL_Event;

class WebHost {
public:
    /// `languageIndex` (0..15) is the language of the notes the page shows and of the host's
    /// screens; the host's records are kept in `writableDir`, and `recordsSaved` runs after each
    /// save of them.
    WebHost(int languageIndex, const std::string& writableDir, std::function<void()> recordsSaved);

    /// Registers every row of the table. Call again after the registry was cleared.
    void install();
    /// Once a frame, after the game's frame: the host's screens follow the running scene.
    void poll() { service_.update(); }
    /// A window event before the game sees it: true when one of the host's screens took it.
    bool takeEvent(const SDL_Event& event);
    HostGameService& gameService() { return service_; }
    /// From now on online play's host codes (OnlineHost::handles) go to `forward`.
    void setOnline(std::function<bool(int32_t code, int32_t arg)> forward) { online_ = std::move(forward); }

    /// The language index of a browser's language tag ("ko-KR", "zh-Hant-TW", "pt-BR"), 0 (English)
    /// when it is not one of the game's 16.
    static int languageIndexForTag(const char* tag);

private:
    int language_ = 0;
    std::function<bool(int32_t, int32_t)> online_;
    HostGameService service_;
};
