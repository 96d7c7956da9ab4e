#pragma once
// What the desktop program itself tells the player in a note over the game, where the phone's
// host would do something the desktop cannot (or does it another way): one table, a row a note,
// a text per language in the game's order (0 English, 1 Korean, ... 15 Turkish). A new note is a
// row here and, when a host message asks for it, a row of the desktop host's noted messages.

#include <optional>

#include "host/HostMessage.h"

enum class DesktopNote {
    SignIn,        // sign-in, quick match, invitations: online play needs the phone's game service
    LinkOpened,    // a page handed to the desktop's browser
    LinkPrinted,   // a page that no browser opens: its address went to the terminal
    Share,         // sharing a result
    VideoChannel,  // the maker's video channel
    MoreGames,     // the store's page of the maker's games, without a catalogue to show
    Rate,          // rating the game in the store
    Community,     // the community page
    COUNT
};

namespace desktopnote {

constexpr int kLanguageCount = 16;

/// The note in `language`; a language outside 0..15, or a note outside the table, reads as English
/// (or as the first note).
const char* text(DesktopNote note, int language);

/// The note a host message of what only the phone does asks for (the game service's sign-in and
/// matches, sharing, the video channel, the store's pages, the community page); none for others.
/// The browser's page shows the same notes.
std::optional<DesktopNote> forMessage(HostMessage message);

}  // namespace desktopnote
