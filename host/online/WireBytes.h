#pragma once
// Reading and writing the fixed-size fields of a payload, big-endian, with bounds checks: what
// frames, ServiceRequest and PlayerNotice are made of. A reader only looks at the bytes it is
// given, which outlive it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace online {

class WireBytes {
public:
    explicit WireBytes(const std::vector<uint8_t>& bytes) : WireBytes(bytes.data(), bytes.size()) {}
    WireBytes(const uint8_t* bytes, size_t length) : bytes_(bytes), size_(length) {}

    std::optional<uint8_t> u8();
    std::optional<uint32_t> u32();
    std::optional<uint64_t> u64();
    /// Exactly n bytes as text.
    std::optional<std::string> fixed(size_t n);
    /// Everything left.
    std::string rest();

    static void putU8(std::vector<uint8_t>& out, uint8_t v) { out.push_back(v); }
    static void putU32(std::vector<uint8_t>& out, uint32_t v);
    static void putU64(std::vector<uint8_t>& out, uint64_t v);
    /// `text` padded with zero bytes or cut to n bytes.
    static void putFixed(std::vector<uint8_t>& out, const std::string& text, size_t n);
    /// `text` cut at a character boundary to at most n bytes.
    static void putText(std::vector<uint8_t>& out, const std::string& text, size_t n);

private:
    const uint8_t* bytes_;
    size_t size_;
    size_t at_ = 0;
};

}  // namespace online
