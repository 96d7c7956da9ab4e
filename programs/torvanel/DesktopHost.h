#pragma once
// The host side of the desktop game, registered with the host boundary's native registry: what the
// phone's activity and bridge classes do, done the desktop way. Toasts become a short note drawn
// over the game; so does, in the player's language (DesktopNotes.h), a request for what only the
// phone's game service does (sign-in and matchmaking without online play; online play's host
// codes go to the match service instead once setOnline() was called), what only the
// phone has (sharing, the video channel, the store's more games and rating, the community page)
// and a policy page opened. What the phone's game service does is the host's game service, which
// the browser's page shares (HostGameService.h): achievements and leaderboard scores kept in the
// host's records (HostRecords.h), its own matchmaking, invitation, achievement and ranking screens
// drawn over the game (HostScreens.h). Host messages, analytics, achievements and leaderboard
// scores are appended to "host.log" in the writable directory (a regular file only: with a link, a FIFO or
// anything else in its place logging is off, as standard error says once); policy pages open in
// the desktop's browser (xdg-open, started without a shell) or are printed; the game's platform
// log lines are appended there too, as "log <tag>: <text>"; the device language
// comes from the locale; no privacy consent is required. Main thread only.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "DesktopNotes.h"
#include "HostGameService.h"
#include "HostScreenEvents.h"
#include "engine/core/Ref.h"
#include "engine/core/Types.h"
#include "engine/media/Font.h"
#include "host/HostMessage.h"

namespace eng {
class DrawContext;
class Texture;
}  // namespace eng

class DesktopHost {
public:
    /// Languages in the game's order: index 0 English, 1 Korean, ... 15 Turkish.
    static constexpr int kLanguageCount = desktopnote::kLanguageCount;
    /// Game seconds a toast stays on the screen.
    static constexpr double kToastSeconds = 2.5;
    static constexpr const char* kLogName = "host.log";
    static constexpr const char* kPackageName = "com.brelvox.Torvanel";

    struct Options {
        std::string writableDir;  // ends with '/' or not
        int languageIndex = 0;    // 0..15
        /// False: links are printed, never opened (headless runs, tests).
        bool openLinks = true;
    };

    explicit DesktopHost(Options options);
    ~DesktopHost();
    DesktopHost(const DesktopHost&) = delete;
    DesktopHost& operator=(const DesktopHost&) = delete;

    /// Registers every row of the host's table (host/HostMethods.h). Call again after the registry
    /// was cleared.
    void install();

    /// The language index of a POSIX locale name ("ko_KR.UTF-8", "zh_TW", "pt_BR"), or -1 when it
    /// is not one of the 16 ("C", "POSIX", "sv_SE", "").
    static int languageIndexForLocale(const std::string& locale);
    /// The two-letter code the game's terms agreement checks ("ko" for Korean).
    static const char* languageCode(int languageIndex);

    /// The note shown for a host message of what only the phone does (the game service, share, the
    /// video channel, more games, rating, the community page), in that language (English outside
    /// 0..15); nullptr for a message that has none.
    static const char* phoneOnlyNote(HostMessage message, int languageIndex);

    int languageIndex() const { return options_.languageIndex; }
    const std::string& logPath() const { return logPath_; }

    /// The toast on screen, if any: drawn over the frame in design coordinates.
    void drawOverlay(eng::DrawContext& ctx);
    const std::string& currentToast() const { return toast_; }
    /// Where the toast on screen is drawn, in design coordinates: its dark box, and the text's
    /// picture inside it (laid out with `style`).
    struct NoteFrame {
        eng::Rect box;
        eng::Rect text;
        eng::TextStyle style;
    };
    /// The frame of the toast on screen; nullopt when none is shown.
    std::optional<NoteFrame> noteFrame();
    /// Shows the note in the host's language, as the host messages that ask for it do.
    void showNote(DesktopNote note);
    /// Shows a text as a toast, as the game's toast call and the host's own screens do.
    void showToast(const std::string& text);
    /// Reaps finished browser processes; call once a frame.
    void poll();
    /// From now on online play's host codes go to `forward` (the match service through the
    /// broker) instead of being answered with the "no game service" note.
    void setOnline(std::function<void(int32_t code, int32_t arg)> forward) { online_ = std::move(forward); }
    /// From now on the invitation screen's names go to `invite` (the match service finds the player).
    void setInvite(std::function<void(const std::string& name)> invite) {
        service_.setInvite(std::move(invite));
    }
    /// From now on the rankings ask `ask` for the global ranking as they open (false: offline).
    void setRankingAsk(std::function<bool()> ask) { service_.setRankingAsk(std::move(ask)); }
    /// A window event before the game sees it: true when one of the host's screens took it. Inline,
    /// so that what builds the host without a window needs no SDL.
    bool takeEvent(const SDL_Event& event) { return hostscreens::takeEvent(screens(), event); }

    const HostRecords& records() const { return service_.records(); }
    /// The host's own screens (made at the first use: the director must exist).
    HostScreens& screens() { return service_.screens(); }

private:
    void log(const std::string& line);
    void onMessage(int code, int arg, bool intCall);
    void openLink(const std::string& url);

    Options options_;
    std::string logPath_;
    struct FileCloser {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, FileCloser> logFile_;  // opened at the first line logged
    bool logFailed_ = false;
    std::string toast_;
    double toastUntil_ = 0;
    eng::RefPtr<eng::Texture> toastTexture_;
    std::string toastTextureText_;
    std::vector<int> children_;  // browser processes not yet reaped
    std::function<void(int32_t, int32_t)> online_;
    HostGameService service_;
};
