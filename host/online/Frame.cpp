/*
 * Turns a frame into wire bytes and back. encode cuts a payload that is too long, while decode
 * refuses whatever does not fit, so a decoded frame has a known type and a payload within the
 * limit.
 */
#include "host/online/Frame.h"

#include <algorithm>

#include "host/online/WireBytes.h"

namespace online {

std::vector<uint8_t> Frame::encode() const {
    const size_t n = std::min(payload.size(), kMaxPayload);
    std::vector<uint8_t> out;
    out.reserve(kHeaderSize + n);
    out.push_back('T');
    out.push_back('V');
    out.push_back(kVersion);
    out.push_back(static_cast<uint8_t>(type));
    WireBytes::putU32(out, matchId);
    WireBytes::putU32(out, sequence);
    WireBytes::putU32(out, ack);
    out.push_back(static_cast<uint8_t>(n));
    out.insert(out.end(), payload.begin(), payload.begin() + static_cast<std::ptrdiff_t>(n));
    return out;
}

std::optional<Frame> Frame::decode(const uint8_t* bytes, size_t length) {
    // The whole header must be there before bytes[16], its last byte, is read below.
    if (!bytes || length < kHeaderSize) return std::nullopt;
    if (bytes[0] != 'T' || bytes[1] != 'V' || bytes[2] != kVersion) return std::nullopt;
    const uint8_t type = bytes[3];
    if (type != uint8_t(FrameType::GAME) && type != uint8_t(FrameType::ACK) &&
        type != uint8_t(FrameType::CONTROL))
        return std::nullopt;
    const size_t n = bytes[16];
    // The match is exact: a payload length of 5 needs 22 bytes in all, so 21 or 23 are refused.
    if (n > kMaxPayload || length != kHeaderSize + n) return std::nullopt;
    // The checks above leave every number of the header there to read.
    WireBytes numbers(bytes + 4, 3 * sizeof(uint32_t));
    Frame f;
    f.type = static_cast<FrameType>(type);
    // These reads must keep the order of the putU32 calls in encode.
    f.matchId = numbers.u32().value_or(0);
    f.sequence = numbers.u32().value_or(0);
    f.ack = numbers.u32().value_or(0);
    f.payload.assign(bytes + kHeaderSize, bytes + length);
    return f;
}

}  // namespace online
