#pragma once
// The online match's incoming side: every message the host relays from the other phone or from
// the game service (hNetworkMessage::RiceiveGooglePlayMsg hands each one here, once the game has
// installed this as the bridge's online message handler). The first byte is the kind; the message
// table says how many bytes each kind needs and what it does at once: set one of the bridge's
// flags, queue an event for the board scene's network update (OnlineMatch), or change the
// screen. Main thread only; it keeps no state of its own.
#include <cstddef>
#include <cstdint>
#include <span>

class OnlineProtocol {
public:
    /// One message. A message shorter than its kind needs, a kind without a row and a throw
    /// outside 1..6 are ignored; bytes beyond what the kind reads are ignored too. While a
    /// screen before the main menu runs (the terms agreement, the privacy consent, the intro), a
    /// message that would lead away from it waits for the menu (the latest one, for a minute at
    /// most).
    static void RiceiveGooglePlayMsg(const uint8_t* bytes, size_t length);

    /// What a message does while a screen before the main menu runs.
    enum class Held : uint8_t {
        Acts,     // what it always does: it leaves the screen as it is
        ForMenu,  // it would lead away from the screen: kept, and handled once the menu is reached
        Ends,     // what it always does; it also ends what a kept message led to
    };
    /// One row of the message table.
    struct Message {
        uint8_t kind;
        /// Bytes the message must have, the kind included.
        size_t length;
        /// What it does; `value` is the second byte (0 for one-byte kinds).
        void (*act)(uint8_t value);
        Held held;
    };
    /// The message table, one row a kind.
    static std::span<const Message> table();
    /// The row of `kind`, or nullptr.
    static const Message* find(uint8_t kind);
};
