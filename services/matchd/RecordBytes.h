#pragma once
// The pieces the service's records in the shared store are made of, beside WireBytes' fixed
// fields: a text of at most 255 bytes after its length.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/online/WireBytes.h"

namespace matchd::record {

inline constexpr size_t kMaxText = 255;

inline void putText(std::vector<uint8_t>& out, const std::string& text) {
    const std::string cut = text.substr(0, kMaxText);
    online::WireBytes::putU8(out, static_cast<uint8_t>(cut.size()));
    out.insert(out.end(), cut.begin(), cut.end());
}

inline std::optional<std::string> text(online::WireBytes& in) {
    const auto n = in.u8();
    if (!n) return std::nullopt;
    return in.fixed(*n);
}

}  // namespace matchd::record
