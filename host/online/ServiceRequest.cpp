/*
 * Turns a request into payload bytes and back, with one switch for each direction. The two
 * switches must read and write the same fields in the same order, since nothing in the payload
 * names them. A text goes last and without a length, because decode() takes whatever is left as
 * the name.
 */
#include "host/online/ServiceRequest.h"

#include "host/online/Frame.h"
#include "host/online/WireBytes.h"

namespace online {

std::vector<uint8_t> ServiceRequest::encode() const {
    std::vector<uint8_t> out;
    WireBytes::putU8(out, static_cast<uint8_t>(kind));
    switch (kind) {
        case ToService::HELLO:
            WireBytes::putU32(out, nonce);
            // The fixed width keeps the name at offset 7 (1 + 4 + 2). With the longest name a
            // hello is 24 bytes, as is the longest invite (1 + 23).
            WireBytes::putFixed(out, nation, 2);
            WireBytes::putText(out, name, kMaxHelloName);
            break;
        case ToService::HEARTBEAT:
            WireBytes::putU8(out, background ? 1 : 0);
            break;
        case ToService::READY:
            WireBytes::putU32(out, static_cast<uint32_t>(points));
            break;
        case ToService::INVITE:
            WireBytes::putText(out, name, kMaxInviteName);
            break;
        default:
            break;
    }
    return out;
}

std::optional<ServiceRequest> ServiceRequest::decode(const std::vector<uint8_t>& payload) {
    WireBytes in(payload);
    const auto kind = in.u8();
    if (!kind || *kind < uint8_t(ToService::HELLO) || *kind > uint8_t(ToService::RANKING))
        return std::nullopt;
    ServiceRequest r;
    r.kind = static_cast<ToService>(*kind);
    switch (r.kind) {
        case ToService::HELLO: {
            const auto nonce = in.u32();
            const auto nation = in.fixed(2);
            if (!nonce || !nation) return std::nullopt;
            r.nonce = *nonce;
            r.nation = *nation;
            r.name = in.rest();
            break;
        }
        case ToService::HEARTBEAT: {
            const auto flag = in.u8();
            if (!flag) return std::nullopt;
            r.background = *flag != 0;
            break;
        }
        case ToService::READY: {
            const auto points = in.u32();
            if (!points) return std::nullopt;
            // Undoes the cast in encode(): -1 travels as 0xFFFFFFFF and comes back as -1.
            r.points = static_cast<int32_t>(*points);
            break;
        }
        case ToService::INVITE:
            r.name = in.rest();
            break;
        default:
            break;
    }
    return r;
}

}  // namespace online
