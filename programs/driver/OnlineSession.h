#pragma once
// Online play for a program that runs the game on a GameDriver (torvanel-sim, the desktop game):
// the player's identity (the id kept in the writable directory, the name, the nation of the
// locale), the host side over the broker (host/online), and the glue between them: the game's
// online host codes go in through hostMessage(), and once a frame poll() hands what the host
// side received to the game, on the main thread, as the phone's host would.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GameDriver.h"
#include "host/online/NatsTransport.h"
#include "host/online/OnlineHost.h"

class OnlineSession {
public:
    struct Options {
        std::string url;     // "nats://user:password@host:port" or "tls://..."
        std::string caFile;  // for tls://
        std::string name;    // empty: the user's login name
        std::string locale;  // the nation comes from it
        /// Once signed in, invite the player of this name (the phone's game service had a screen
        /// for it; the game has no host code).
        std::string invite;
    };

    struct Made {
        std::unique_ptr<OnlineSession> session;  // null: `error` says why
        std::string error;
    };

    /// For the game in `driver`, keeping the id in the driver's writable directory. Nothing
    /// connects until the game asks to sign in (host code 50).
    static Made create(GameDriver& driver, Options options);
    ~OnlineSession();
    OnlineSession(const OnlineSession&) = delete;
    OnlineSession& operator=(const OnlineSession&) = delete;

    /// A host code the game sent (doJniMessage / doJniMessageInt).
    void hostMessage(int32_t code, int32_t arg) { host_->hostMessage(code, arg); }
    /// Once a frame, on the main thread: the host side's timers and arrivals, then the game's
    /// callbacks.
    void poll();
    /// Asks the service to invite the player of that name.
    void invite(const std::string& name) { host_->invite(name); }
    /// Waits until something arrives for the host side or `seconds` pass (a frame loop's idle).
    void idle(double seconds) { transport_->waitForEvent(seconds); }

    /// What the host side tells the game, just before the game is told, in the script language's
    /// words: "message m 3" (the bytes as `message` reads them), "callback doneGooPlayEnemyPoint 45"
    /// (a control character of the argument shown as '?', so that it stays one line). A program
    /// traces it, so that a game's trace shows both sides of the match.
    void setObserver(std::function<void(const std::string&)> observer) { observer_ = std::move(observer); }

    std::string describe() const;

private:
    OnlineSession(GameDriver& driver, Options options, const online::OnlineHost::Identity& identity);
    void tellGame(const std::vector<uint8_t>& bytes);
    void callGame(const std::string& callback, const std::string& arg);

    GameDriver& driver_;
    Options options_;
    std::unique_ptr<online::NatsTransport> transport_;
    std::unique_ptr<online::OnlineHost> host_;
    bool invited_ = false;
    std::function<void(const std::string&)> observer_;
};
