#pragma once
// The payload of a control frame from a player to the service: [kind] and what the kind carries
// (host/online/Protocol.h); the sender is the subject's, never the payload's. Texts are cut at a character
// boundary to what fits in a frame.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/online/Protocol.h"

namespace online {

class ServiceRequest {
public:
    /// Longest name a hello carries, in bytes.
    static constexpr size_t kMaxHelloName = 17;
    static constexpr size_t kMaxInviteName = 23;

    ToService kind = ToService::HEARTBEAT;
    uint32_t nonce = 0;       // HELLO: one per process, so a repeated hello is told from a new one
    std::string nation;       // HELLO: two letters, "" for none
    std::string name;         // HELLO, INVITE
    int32_t points = 0;       // READY
    bool background = false;  // HEARTBEAT

    std::vector<uint8_t> encode() const;
    /// nullopt for an unknown kind or a payload too short for its kind.
    static std::optional<ServiceRequest> decode(const std::vector<uint8_t>& payload);
};

}  // namespace online
