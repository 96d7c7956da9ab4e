#pragma once
// The message codes the game sends the host: through "doJniMessage" as (code, argument, 0), or
// through "doJniMessageInt" as (code, value, 0) where the second column says "value". The numbers
// are the host's protocol and never change.
#include <cstdint>

enum class HostMessage : int32_t {
    // The phone's game service: sign-in, matchmaking and the online match.
    SignIn = 50,              // sign-in wanted
    SignOut = 51,             //
    QuickMatch = 52,          // a quick match is requested (the waiting scene replaced the menu)
    BoardBuilt = 53,          // the online board is built, right after OwnPoints
    OwnPoints = 54,           // value: the local player's online points, as the online board is built
    OwnThrow = 55,            // argument: the local player's throw, 1..6
    OwnTurnOver = 56,         // the local move is over; the turn passes to the opponent
    GiveUp = 57,              // the local player gives up, or loses by the turn time limit
    Rematch = 58,             // the board is reset for a rematch
    LeaveFinishedMatch = 59,  // the result screen's menu button after a normal online end
    AcceptInvitation = 64,    //
    WaitWatchdog = 66,        // the online wait watchdog fired
    ShowLeaderboards = 70,    //
    ShowAchievements = 71,    //
    // Records (value): leaderboards, counters and achievements.
    WinCount = 73,          // value: total wins against the computer
    SurvivalTopScore = 74,  // value: the survival top score
    OnlineTotal = 75,       // value: the online points total
    Achievement = 76,       // argument: the achievement index 0..11
    EnemyDestroyed = 77,    // value: 1, a survival enemy destroyed
    OnlineGained = 78,      // value: online points just gained
    // Screens.
    PopupOpened = 80,     // a popup covers the screen
    PopupClosed = 81,     // a popup closes, and at the screen changes that uncover it
    IntroFinished = 82,   // just before PopupClosed
    CatalogueShown = 83,  // the cross-promotion catalogue scene is built
    BackToMenu = 84,      // the player leaves a match (or the player count selection) for the menu
    VideoChannel = 85,    //
    Share = 92,           //
    StorePage = 101,      // the maker's store page
    RateInStore = 102,    //
    SocialPage = 109,     //
    IntroBuilt = 122,     //
    SearchGivenUp = 123,  // the match search is given up
};
