#pragma once
// The online match's events: what the bridge queues for the board scene (MessageStack's
// eventCode) from the messages the host relays. The numbers are the protocol's and never change.
#include <cstdint>

enum class OnlineEvent : int32_t {
    Start = 200,             // 'c': the match starts (again), with the start sides just set
    RematchAsked = 201,      // 'z': the opponent wants a rematch
    Unused = 202,            //
    OpponentThrew = 203,     // 'm': the opponent threw eventValue (1..6)
    OpponentTurnOver = 204,  // 't': the opponent's turn is over
    OpponentLeft = 205,      // 'o', or 'd' during a match
    NetworkError = 206,      // 'e'
    ConnectionLost = 207,    // 'x', or 'd' outside a match
};
