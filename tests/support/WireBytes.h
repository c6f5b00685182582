// WireBytes.h - expected request and reply records, written byte by byte
// (little-endian, unnamed bytes 0) independently of the wire structs.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

class WireBytes {
public:
    explicit WireBytes(size_t size) : bytes_(size, 0) {}

    WireBytes &u8(size_t at, uint8_t v) { return put(at, &v, 1); }
    WireBytes &u16(size_t at, uint16_t v) { return put(at, &v, 2); }
    WireBytes &u32(size_t at, uint32_t v) { return put(at, &v, 4); }
    WireBytes &u64(size_t at, uint64_t v) { return put(at, &v, 8); }
    WireBytes &text(size_t at, const std::string &s) { return put(at, s.data(), s.size()); }
    WireBytes &raw(size_t at, const std::vector<uint8_t> &v) { return put(at, v.data(), v.size()); }

    const std::vector<uint8_t> &bytes() const { return bytes_; }
    const uint8_t *data() const { return bytes_.data(); }
    uint8_t *data() { return bytes_.data(); }
    size_t size() const { return bytes_.size(); }

private:
    WireBytes &put(size_t at, const void *v, size_t n)
    {
        if (at + n > bytes_.size())
            bytes_.resize(at + n, 0);
        std::memcpy(bytes_.data() + at, v, n);
        return *this;
    }
    std::vector<uint8_t> bytes_;
};
