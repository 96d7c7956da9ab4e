/*
 * Writes player ids as text, reads them back and builds the broker subjects that contain them. The
 * subjects use the fixed-width form, so one id always gives the same subject.
 */
#include "host/online/Protocol.h"

#include <cstdio>

namespace online {

std::string playerIdText(uint64_t player) {
    // Sixteen digits and the terminating zero.
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(player));
    return buf;
}

std::optional<uint64_t> parsePlayerId(const std::string& text) {
    if (text.empty() || text.size() > 16) return std::nullopt;
    uint64_t v = 0;
    for (char c : text) {
        int d = 0;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return std::nullopt;
        // Each digit moves the value up four bits: "1f" gives 1, then 31. Sixteen digits fill the
        // 64 bits exactly, so the length limit keeps any from being shifted out.
        v = (v << 4) | uint64_t(d);
    }
    return v;
}

std::string playerInbox(uint64_t player) {
    return "tv.p." + playerIdText(player);
}

std::string matchSubject(uint32_t shard, uint32_t match, uint64_t player) {
    return "tv.m." + std::to_string(shard) + "." + std::to_string(match) + "." + playerIdText(player);
}

}  // namespace online
