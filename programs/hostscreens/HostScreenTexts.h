#pragma once
// The words of the desktop host's own screens (HostScreens.h): one table, a row a text, a text per
// language in the game's order (0 English, 1 Korean, ... 15 Turkish). "{}" in a text stands for
// the number or the name that fill() puts there.
#include <string>

enum class HostText {
    Searching,          // the matchmaking screen's title
    Seconds,            // {}: the seconds the search has taken so far
    Cancel,             // gives the search up
    InviteTitle,        // the side bar's entry
    NamePlaceholder,    // the empty name field
    InviteButton,       //
    InvitationSent,     // {}: the friend's name
    Achievements,       // the achievements screen's title
    NotYet,             // an achievement not reached yet, in place of its date
    Rankings,           // the rankings screen's title
    OwnBests,           // the section of the player's own bests
    BoardWins,          // the boards, as the host's records keep them
    BoardSurvival,      //
    BoardOnline,        //
    GlobalRanking,      // the section of the ranking of every online player
    GlobalUnavailable,  // what stands there while the service has no ranking to give
    FirstWin,           // the achievements: the first win against the computer
    Wins,               // {}: that many wins against the computer
    SurvivalScore,      // {}: that score in one survival match
    LocalMatch,         // a match of 2 to 4 players on one device
    OnlinePoints,       // {}: that many online points in all
    ContinueMatch,      // asked at launch when a match was left unfinished (ContinueQuestion.h)
    COUNT
};

namespace hosttext {

constexpr int kLanguageCount = 16;

/// The text in `language`; a language outside 0..15, or a text outside the table, reads as
/// English (or as the first text).
const char* text(HostText which, int language);
/// `format` with its "{}" replaced by `value` (the text itself when it has none).
std::string fill(const std::string& format, const std::string& value);

}  // namespace hosttext
