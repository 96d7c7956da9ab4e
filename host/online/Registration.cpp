/*
 * Obtains an id and credentials for a new player through a guest connection, one step per event.
 * Starting makes the key and a private answer subject, subscribes and connects; polling then
 * publishes the public key once connected and waits for the answer. Success and failure both close
 * the guest connection, and later polls do nothing.
 */
#include "host/online/Registration.h"

#include "host/online/PlayerIdentity.h"
#include "host/online/Protocol.h"

namespace online {

Registration::Registration(Transport& guest, std::string dir, KeyMaker& keys, double timeout)
    : guest_(guest), dir_(std::move(dir)), keys_(keys), timeout_(timeout) {}

void Registration::fail(const std::string& why) {
    state_ = State::FAILED;
    error_ = why;
    guest_.close();
}

void Registration::start(double now) {
    state_ = State::ASKING;
    until_ = now + timeout_;
    key_ = keys_.newUser();
    // An answer subject nobody can guess; what comes there is only a public key's JWT anyway.
    const std::string token = keys_.randomToken(16);
    if (!key_ || token.empty()) return fail("no key source");
    inbox_ = "_INBOX." + token;
    // Subscribed before the request that names this inbox can go out from poll().
    guest_.subscribe(inbox_);
    if (!guest_.connect()) fail("cannot connect as the guest");
}

void Registration::poll(double now) {
    if (state_ != State::ASKING) return;
    for (const TransportEvent& e : guest_.drain()) {
        switch (e.kind) {
            case TransportEvent::Kind::CONNECTED: {
                const std::string& key = key_->publicKey;
                guest_.publishRequest(kRegisterSubject, inbox_, std::vector<uint8_t>(key.begin(), key.end()));
                break;
            }
            case TransportEvent::Kind::CONNECT_FAILED:
                return fail("the broker refused the guest: " + e.subject);
            case TransportEvent::Kind::MESSAGE: {
                if (e.subject != inbox_) break;
                // "ok <id> <jwt>"
                const std::string text(e.data.begin(), e.data.end());
                // "ok " takes 3 characters and the id 16, so the second space must be at index 19
                // and the JWT starts at 20. A shorter or differently shaped answer is a refusal.
                const size_t space = text.find(' ', 3);
                const auto id = text.rfind("ok ", 0) == 0 && space == 19 ? parsePlayerId(text.substr(3, 16))
                                                                         : std::nullopt;
                if (!id || *id == 0) return fail("the service said \"" + text.substr(0, 16) + "\"");
                // The files are written before the state changes, so DONE means the credentials
                // are already kept.
                if (!PlayerIdentity::saveRegistration(dir_, *id, text.substr(space + 1), key_->seed))
                    return fail("cannot keep the credentials in " + dir_);
                player_ = *id;
                state_ = State::DONE;
                guest_.close();
                return;
            }
            default:
                break;
        }
    }
    // Tested after the events, so an answer drained in a late poll still counts. Started at 100
    // with a timeout of 15, it fails at the first poll past 115.
    if (now > until_) fail("no answer from the service");
}

}  // namespace online
