#pragma once
// A connection to the broker as online play needs it: publish bytes on a subject, subscribe to
// subjects, and take what arrived. Whatever the connection's own threads receive waits in an
// inbox until drain() hands it over, in arrival order, on the thread that polls (the main
// thread), so nothing that a transport delivers ever runs anywhere else.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace online {

struct TransportEvent {
    enum class Kind {
        MESSAGE,         // `data` arrived on `subject`
        CONNECTED,       // connect() came through; the subscriptions asked for are in place
        CONNECT_FAILED,  // connect() did not (why: `subject`); nothing more is tried
        DISCONNECTED,    // the link to the broker is down (the transport keeps trying)
        RECONNECTED,     // it is back; subscriptions are in place again
        CLOSED,          // it is gone for good
    };
    Kind kind = Kind::MESSAGE;
    std::string subject;
    std::vector<uint8_t> data;
    std::string reply;  // MESSAGE: where the sender waits for an answer ("" for none)
};

class Transport {
public:
    virtual ~Transport() = default;
    /// Starts opening the connection and returns at once: the transport connects on its own, and
    /// CONNECTED or CONNECT_FAILED follows in the inbox. False when it cannot even start (or is
    /// already connecting or connected).
    virtual bool connect() = 0;
    /// Blocks until the connection that connect() started is up (true) or has failed (false),
    /// `seconds` at most; for services and tools, never called by the game's frame loop. The
    /// CONNECTED or CONNECT_FAILED event stays in the inbox.
    virtual bool waitUntilConnected(double seconds) = 0;
    virtual void close() = 0;
    virtual bool connected() const = 0;
    /// False when it could not even be queued (not connected and no buffer).
    virtual bool publish(const std::string& subject, const std::vector<uint8_t>& data) = 0;
    /// The same, asking for an answer on `reply` (a subject this side reads).
    virtual bool publishRequest(const std::string& subject, const std::string& reply,
                                const std::vector<uint8_t>& data) = 0;
    /// Subjects may end with ">" (anything below) or hold "*" (one token). A subscription is kept
    /// for every later connection; made before connect(), it is in place before CONNECTED.
    virtual bool subscribe(const std::string& subject) = 0;
    /// Everything that arrived since the last drain, oldest first.
    virtual std::vector<TransportEvent> drain() = 0;
    /// Blocks until something arrives or `seconds` pass (0: returns at once); for loops that have
    /// nothing else to do. Never called by the game's frame loop.
    virtual void waitForEvent(double seconds) = 0;
    /// Why the last connect() failed, for the user ("" when it did not, or cannot say).
    virtual std::string lastError() const { return {}; }
};

/// The tokens of a subject, split at every '.' ("a..b" has three, the middle one empty).
std::vector<std::string_view> subjectTokens(std::string_view subject);
/// True when `subject` matches `pattern` in the broker's way ("a.*.c", "a.>").
bool subjectMatches(const std::string& pattern, const std::string& subject);

}  // namespace online
