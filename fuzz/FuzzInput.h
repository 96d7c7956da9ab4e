#pragma once
// The input of a fuzz program read as a stream of steps: a byte at a time, and a missing byte
// reads 0, so that every input plays to its end.
#include <cstddef>
#include <cstdint>

namespace fuzz {

class Bytes {
public:
    Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool done() const { return at_ >= size_; }
    uint8_t next() { return at_ < size_ ? data_[at_++] : 0; }
    uint32_t next16() { return uint32_t{next()} << 8 | next(); }
    uint32_t next32() { return next16() << 16 | next16(); }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

}  // namespace fuzz
