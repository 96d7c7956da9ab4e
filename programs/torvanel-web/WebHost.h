#pragma once
// The host side of the game in a browser: every row of the host's method table (host/HostMethods.h)
// is registered with the native registry and handed, by its name, to the page's JavaScript host
// (page/host.js, `torvanelHost`), which does what the phone's host does the browser's way: toasts
// and notes over the canvas, links opened in a new tab, the language from the browser. A method the
// page's host lacks does nothing, as on a phone without it. A host message of what only the phone
// does (the game service, sharing, the store) also shows the desktop's note for it, in the
// player's language (programs/torvanel/DesktopNotes.h), through the page's showNote. Online play's
// host codes go to the online session instead once one is set. Main thread only.
#include <cstdint>
#include <functional>

class WebHost {
public:
    /// `languageIndex` (0..15) is the language of the notes the page shows.
    explicit WebHost(int languageIndex) : language_(languageIndex) {}

    /// Registers every row of the table. Call again after the registry was cleared.
    void install();
    /// From now on online play's host codes (OnlineHost::handles) go to `forward`.
    void setOnline(std::function<bool(int32_t code, int32_t arg)> forward) { online_ = std::move(forward); }

    /// The language index of a browser's language tag ("ko-KR", "zh-Hant-TW", "pt-BR"), 0 (English)
    /// when it is not one of the game's 16.
    static int languageIndexForTag(const char* tag);

private:
    int language_ = 0;
    std::function<bool(int32_t, int32_t)> online_;
};
