#pragma once
// One frame of online play on the broker, the only thing either side ever publishes:
//
//   "TV" | version | type | match id | sequence | cumulative ack | payload length | payload
//    2      1        1       4 (BE)     4 (BE)      4 (BE)           1                0..32
//
// Game and ack frames carry the match id; control frames from the service carry the service's
// epoch there, and control frames to the service the session the service handed out. A sequence
// number of 0 is a frame that is sent once and never acknowledged (heartbeats, hellos). The
// cumulative ack is the highest sequence number of the other direction delivered in order.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace online {

enum class FrameType : uint8_t {
    GAME = 1,     // a throw or a turn over, numbered per match
    ACK = 2,      // only the cumulative ack
    CONTROL = 3,  // the service's business, numbered per player
};

class Frame {
public:
    static constexpr uint8_t kVersion = 1;
    static constexpr size_t kHeaderSize = 17;
    static constexpr size_t kMaxPayload = 32;

    FrameType type = FrameType::GAME;
    uint32_t matchId = 0;
    uint32_t sequence = 0;
    uint32_t ack = 0;
    std::vector<uint8_t> payload;

    /// The bytes on the wire; a payload longer than kMaxPayload is cut to it.
    std::vector<uint8_t> encode() const;
    /// nullopt for anything that is not exactly one frame of this version: a wrong magic, version
    /// or type, a payload over 32 bytes, or a length that disagrees with the bytes there are.
    static std::optional<Frame> decode(const uint8_t* bytes, size_t length);
    static std::optional<Frame> decode(const std::vector<uint8_t>& bytes) {
        return decode(bytes.data(), bytes.size());
    }

    bool operator==(const Frame&) const = default;
};

}  // namespace online
