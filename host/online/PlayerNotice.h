#pragma once
// The payload of a control frame from the service to a player: [kind] and what the kind carries
// (host/online/Protocol.h).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/online/Protocol.h"

namespace online {

class PlayerNotice {
public:
    PlayerNotice() = default;
    explicit PlayerNotice(ToPlayer k) : kind(k) {}

    ToPlayer kind = ToPlayer::RESET;
    uint32_t session = 0;  // WELCOME
    uint32_t match = 0;    // PAIRED, START, LEFT, FAILURE
    uint8_t shard = 0;     // PAIRED
    uint8_t side = 0;      // START: 0 opens
    int32_t points = 0;    // START: the opponent's points; RANKED, OWN_RANK: the ranked total
    uint32_t rank = 0;     // RANKED, OWN_RANK: 1 is the best; players of equal points share one
    uint8_t count = 0;     // OWN_RANK: how many RANKED came before it
    bool during = false;   // LEFT: during a game
    std::string nation;    // PAIRED: the opponent's, "" for none
    std::string name;      // PAIRED: the opponent's; INVITED: the inviter's; RANKED: the player's

    std::vector<uint8_t> encode() const;
    static std::optional<PlayerNotice> decode(const std::vector<uint8_t>& payload);
};

}  // namespace online
