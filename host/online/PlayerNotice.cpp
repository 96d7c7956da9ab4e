/*
 * Turns a notice from the service into the payload bytes of a control frame and back. The first
 * byte is the kind, and it alone decides which fields follow. Nothing in the payload labels a
 * field, so encoding and decoding must list the same fields, in the same order and widths, for
 * each kind. A name has no field after it, because decoding takes it as the rest of the payload. A
 * payload with an unknown kind or a missing fixed field gives no notice at all.
 */
#include "host/online/PlayerNotice.h"

#include "host/online/Frame.h"
#include "host/online/WireBytes.h"

namespace online {

namespace {
// What is left of a frame for a name after the fields before it.
constexpr size_t kPairedName = Frame::kMaxPayload - 8;
// Only the kind byte comes before this name.
constexpr size_t kInvitedName = Frame::kMaxPayload - 1;
// Kind 1, rank 4 and points 4 make the 9 bytes before this name.
constexpr size_t kRankedName = Frame::kMaxPayload - 9;
}  // namespace

std::vector<uint8_t> PlayerNotice::encode() const {
    std::vector<uint8_t> out;
    WireBytes::putU8(out, static_cast<uint8_t>(kind));
    switch (kind) {
        case ToPlayer::WELCOME:
            WireBytes::putU32(out, session);
            break;
        case ToPlayer::PAIRED:
            WireBytes::putU32(out, match);
            WireBytes::putU8(out, shard);
            // The nation has a fixed width of two bytes, which puts the name at offset 8: kind 1,
            // match 4, shard 1, nation 2.
            WireBytes::putFixed(out, nation, 2);
            WireBytes::putText(out, name, kPairedName);
            break;
        case ToPlayer::START:
            WireBytes::putU32(out, match);
            WireBytes::putU8(out, side);
            // Signed points travel as their 32-bit pattern: -1 goes out as 0xffffffff, and the
            // cast in decode() makes it -1 again.
            WireBytes::putU32(out, static_cast<uint32_t>(points));
            break;
        case ToPlayer::LEFT:
            WireBytes::putU32(out, match);
            WireBytes::putU8(out, during ? 1 : 0);
            break;
        case ToPlayer::FAILURE:
            WireBytes::putU32(out, match);
            break;
        case ToPlayer::INVITED:
            WireBytes::putText(out, name, kInvitedName);
            break;
        case ToPlayer::RANKED:
            WireBytes::putU32(out, rank);
            WireBytes::putU32(out, static_cast<uint32_t>(points));
            WireBytes::putText(out, name, kRankedName);
            break;
        case ToPlayer::OWN_RANK:
            WireBytes::putU32(out, rank);
            WireBytes::putU32(out, static_cast<uint32_t>(points));
            WireBytes::putU8(out, count);
            break;
        // RESET, LOBBY and SEARCH_ENDED are complete with the kind byte alone.
        default:
            break;
    }
    return out;
}

std::optional<PlayerNotice> PlayerNotice::decode(const std::vector<uint8_t>& payload) {
    WireBytes in(payload);
    const auto kind = in.u8();
    // Checked before the cast, so the switch sees only declared kinds, 1 to 11; 0 and 12 are
    // turned down. A kind added after OWN_RANK needs this upper bound moved.
    if (!kind || *kind < uint8_t(ToPlayer::WELCOME) || *kind > uint8_t(ToPlayer::OWN_RANK))
        return std::nullopt;
    PlayerNotice n;
    n.kind = static_cast<ToPlayer>(*kind);
    switch (n.kind) {
        case ToPlayer::WELCOME: {
            const auto session = in.u32();
            if (!session) return std::nullopt;
            n.session = *session;
            break;
        }
        case ToPlayer::PAIRED: {
            // Each read moves on through the payload, so these lines keep encode()'s order. The
            // results are tested together before one of them is used.
            const auto match = in.u32();
            const auto shard = in.u8();
            const auto nation = in.fixed(2);
            if (!match || !shard || !nation) return std::nullopt;
            n.match = *match;
            n.shard = *shard;
            n.nation = *nation;
            n.name = in.rest();
            break;
        }
        case ToPlayer::START: {
            const auto match = in.u32();
            const auto side = in.u8();
            const auto points = in.u32();
            if (!match || !side || !points) return std::nullopt;
            n.match = *match;
            n.side = *side;
            n.points = static_cast<int32_t>(*points);
            break;
        }
        case ToPlayer::LEFT: {
            const auto match = in.u32();
            const auto during = in.u8();
            if (!match || !during) return std::nullopt;
            n.match = *match;
            // Any value but 0 counts as true, though encode() writes only 0 or 1.
            n.during = *during != 0;
            break;
        }
        case ToPlayer::FAILURE: {
            const auto match = in.u32();
            if (!match) return std::nullopt;
            n.match = *match;
            break;
        }
        case ToPlayer::INVITED:
            n.name = in.rest();
            break;
        case ToPlayer::RANKED:
        // Both ranking kinds begin with rank and points and differ only in the tail: a name for
        // RANKED, a count byte for OWN_RANK.
        case ToPlayer::OWN_RANK: {
            const auto rank = in.u32();
            const auto points = in.u32();
            if (!rank || !points) return std::nullopt;
            n.rank = *rank;
            n.points = static_cast<int32_t>(*points);
            if (n.kind == ToPlayer::RANKED) {
                n.name = in.rest();
            } else {
                const auto count = in.u8();
                if (!count) return std::nullopt;
                n.count = *count;
            }
            break;
        }
        default:
            break;
    }
    return n;
}

}  // namespace online
