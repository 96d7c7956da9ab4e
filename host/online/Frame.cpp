#include "host/online/Frame.h"

#include <algorithm>

namespace online {

namespace {

void putU32(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v >> 24));
    out.push_back(static_cast<uint8_t>(v >> 16));
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

uint32_t getU32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

}  // namespace

std::vector<uint8_t> Frame::encode() const {
    const size_t n = std::min(payload.size(), kMaxPayload);
    std::vector<uint8_t> out;
    out.reserve(kHeaderSize + n);
    out.push_back('T');
    out.push_back('V');
    out.push_back(kVersion);
    out.push_back(static_cast<uint8_t>(type));
    putU32(out, matchId);
    putU32(out, sequence);
    putU32(out, ack);
    out.push_back(static_cast<uint8_t>(n));
    out.insert(out.end(), payload.begin(), payload.begin() + static_cast<std::ptrdiff_t>(n));
    return out;
}

std::optional<Frame> Frame::decode(const uint8_t* bytes, size_t length) {
    if (!bytes || length < kHeaderSize) return std::nullopt;
    if (bytes[0] != 'T' || bytes[1] != 'V' || bytes[2] != kVersion) return std::nullopt;
    const uint8_t type = bytes[3];
    if (type != uint8_t(FrameType::GAME) && type != uint8_t(FrameType::ACK) &&
        type != uint8_t(FrameType::CONTROL))
        return std::nullopt;
    const size_t n = bytes[16];
    if (n > kMaxPayload || length != kHeaderSize + n) return std::nullopt;
    Frame f;
    f.type = static_cast<FrameType>(type);
    f.matchId = getU32(bytes + 4);
    f.sequence = getU32(bytes + 8);
    f.ack = getU32(bytes + 12);
    f.payload.assign(bytes + kHeaderSize, bytes + length);
    return f;
}

}  // namespace online
