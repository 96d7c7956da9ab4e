/*
 * Reads and writes payload fields byte by byte, so the result does not depend on the machine's
 * byte order. A reader moves at_ forward through the bytes, and a read that finds too few left
 * returns nullopt and leaves at_ where it was. The put functions append to the end of out.
 */
#include "host/online/WireBytes.h"

#include "host/Host.h"

namespace online {

std::optional<uint8_t> WireBytes::u8() {
    // at_ never passes size_, so the subtraction cannot wrap around.
    if (size_ - at_ < 1) return std::nullopt;
    return bytes_[at_++];
}

std::optional<uint32_t> WireBytes::u32() {
    if (size_ - at_ < 4) return std::nullopt;
    uint32_t v = 0;
    // The first byte ends up highest: 00 00 01 02 reads as 258.
    for (int i = 0; i < 4; ++i) v = (v << 8) | bytes_[at_++];
    return v;
}

std::optional<uint64_t> WireBytes::u64() {
    if (size_ - at_ < 8) return std::nullopt;
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v = (v << 8) | bytes_[at_++];
    return v;
}

std::optional<std::string> WireBytes::fixed(size_t n) {
    if (size_ - at_ < n) return std::nullopt;
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        const uint8_t c = bytes_[at_++];
        // Leaving out zero bytes undoes the padding of putFixed: "k" written in two bytes reads
        // back as "k".
        if (c != 0) s += static_cast<char>(c);
    }
    return s;
}

std::string WireBytes::rest() {
    std::string s(bytes_ + at_, bytes_ + size_);
    at_ = size_;
    return s;
}

void WireBytes::putU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void WireBytes::putU64(std::vector<uint8_t>& out, uint64_t v) {
    for (int shift = 56; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void WireBytes::putFixed(std::vector<uint8_t>& out, const std::string& text, size_t n) {
    for (size_t i = 0; i < n; ++i) out.push_back(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
}

// Writes neither a length nor an end mark, so a text can only be the last field, where rest()
// picks it up.
void WireBytes::putText(std::vector<uint8_t>& out, const std::string& text, size_t n) {
    const std::string cut = host::truncateUtf8(text, n);
    out.insert(out.end(), cut.begin(), cut.end());
}

}  // namespace online
