/*
 * Builds the broker subjects for a player and reads a sender's subject back into its parts. The
 * builders share one id text of fixed width, and the reader relies on that width to recognise the
 * player token. Number parsing is strict: a stray character or a value too large gives nullopt,
 * not a partial result.
 */
#include "host/online/Protocol.h"

#include <cstdio>
#include <string_view>
#include <vector>

#include "host/online/Transport.h"

namespace online {

std::string playerIdText(uint64_t player) {
    // Sixteen digits and the terminator. Leading zeros are kept, so 255 becomes
    // "00000000000000ff".
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(player));
    return buf;
}

std::optional<uint64_t> parsePlayerId(const std::string& text) {
    // Sixteen digits of 4 bits fill the 64 exactly; one more would shift the first digit out.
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
        v = (v << 4) | uint64_t(d);
    }
    return v;
}

std::string playerInbox(uint64_t player) {
    return "tv.p." + playerIdText(player) + ".s";
}

std::string serviceSubject(uint64_t player) {
    return "tv.in." + playerIdText(player) + ".c";
}

std::string matchSubject(uint32_t shard, uint32_t match, uint64_t player) {
    return "tv.in." + playerIdText(player) + ".g." + std::to_string(shard) + "." + std::to_string(match);
}

std::string playerPublishes(uint64_t player) {
    return "tv.in." + playerIdText(player) + ".>";
}

std::string playerReads(uint64_t player) {
    return "tv.p." + playerIdText(player) + ".>";
}

namespace {

std::optional<uint32_t> parseU32(std::string_view s) {
    // Ten digits at most reach 9999999999, which cannot overflow the 64-bit sum, so the range test
    // below is reliable: 4294967295 passes and 4294967296 does not.
    if (s.empty() || s.size() > 10 || s.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    uint64_t v = 0;
    for (char c : s) v = v * 10 + uint64_t(c - '0');
    if (v > 0xffffffffull) return std::nullopt;
    return static_cast<uint32_t>(v);
}

}  // namespace

std::optional<SenderSubject> SenderSubject::parse(const std::string& subject) {
    const std::vector<std::string_view> t = subjectTokens(subject);
    // The exact length is needed here because parsePlayerId also takes shorter ids.
    if (t.size() < 4 || t[0] != "tv" || t[1] != "in" || t[2].size() != 16) return std::nullopt;
    const auto player = parsePlayerId(std::string(t[2]));
    if (!player) return std::nullopt;
    SenderSubject s;
    s.player = *player;
    // A control subject leaves game false and shard and match at 0. With "g.2.17" as its tail, a
    // subject gives shard 2 and match 17.
    if (t.size() == 4 && t[3] == "c") return s;
    if (t.size() != 6 || t[3] != "g") return std::nullopt;
    const auto shard = parseU32(t[4]);
    const auto match = parseU32(t[5]);
    if (!shard || !match) return std::nullopt;
    s.game = true;
    s.shard = *shard;
    s.match = *match;
    return s;
}

}  // namespace online
