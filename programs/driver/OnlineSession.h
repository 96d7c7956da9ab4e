#pragma once
// Online play for a program that runs the game on a GameDriver (torvanel-sim, the desktop game):
// the player's identity (the id and credentials kept in the writable directory, the name, the
// nation of the locale), the host side over the broker (host/online), and the glue between them:
// the game's online host codes go in through hostMessage(), and once a frame poll() hands what the
// host side received to the game, on the main thread, as the phone's host would.
//
// A player with no credentials yet registers at its first sign-in, as the guest (`guest`), from
// the frame loop; the sign-in then goes on with its own user.
//
// The broker is reached through a Network: libnats with libsodium's keys for the desktop programs
// (NatsNetwork.h), the page's WebSocket client with the broker's nkeys library in a browser.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GameDriver.h"
#include "host/online/KeyMaker.h"
#include "host/online/OnlineHost.h"
#include "host/online/Registration.h"
#include "host/online/Transport.h"

class OnlineSession {
public:
    /// How the session reaches the broker: a transport for each user it connects as, and the keys
    /// of a new player.
    class Network {
    public:
        virtual ~Network() = default;
        /// A transport named `name` on the broker that signs in with the .creds file
        /// `credentialsFile` ("": none, the broker's address names the user).
        virtual std::unique_ptr<online::Transport> transport(const std::string& name,
                                                             const std::string& credentialsFile) = 0;
        virtual online::KeyMaker& keys() = 0;
        /// The broker's address without its password, for messages.
        virtual std::string where() const = 0;
        /// The player's files in the writable directory changed (its registration was kept).
        virtual void kept() {}
    };

    struct Options {
        std::shared_ptr<Network> network;
        std::string name;    // empty: the user's login name
        std::string locale;  // the nation comes from it
        /// Once signed in, invite the player of this name (the phone's game service had a screen
        /// for it; the game has no host code).
        std::string invite;
        /// The guest's .creds file, with which a new player registers; empty: the URL names
        /// the user, and the id is a random one kept in the writable directory.
        std::string guest;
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
    void hostMessage(int32_t code, int32_t arg);
    /// Once a frame, on the main thread: the host side's timers and arrivals, then the game's
    /// callbacks.
    void poll();
    /// Asks the service to invite the player of that name.
    void invite(const std::string& name) { host_->invite(name); }
    /// Asks the service for the ranking of online points when signed in (else false); `answer`
    /// hears it from a later poll(), with the player's own name.
    bool askRanking(
        std::function<void(const online::OnlineHost::Ranking&, const std::string& ownName)> answer);
    /// Waits until something arrives for the host side or `seconds` pass (a frame loop's idle).
    void idle(double seconds);

    /// What the host side tells the game, just before the game is told, in the script language's
    /// words: "message m 3" (the bytes as `message` reads them), "callback doneGooPlayEnemyPoint 45"
    /// (a control character of the argument shown as '?', so that it stays one line). A program
    /// traces it, so that a game's trace shows both sides of the match.
    void setObserver(std::function<void(const std::string&)> observer) { observer_ = std::move(observer); }

    std::string describe() const;

private:
    OnlineSession(GameDriver& driver, Options options, online::OnlineHost::Identity identity);
    /// The transport and host side for the identity, with its credentials if it has them.
    void makeHost(const std::string& credentials);
    void pollRegistration();
    void tellGame(const std::vector<uint8_t>& bytes);
    void callGame(const std::string& callback, const std::string& arg);

    GameDriver& driver_;
    Options options_;
    online::OnlineHost::Identity identity_;
    std::unique_ptr<online::Transport> transport_;
    std::unique_ptr<online::OnlineHost> host_;  // null while registering
    std::unique_ptr<online::Transport> guest_;
    std::unique_ptr<online::Registration> registration_;
    bool signInAfterRegistration_ = false;
    bool invited_ = false;
    std::function<void(const std::string&)> observer_;
};
