// Little-endian fields in byte vectors: every number in a PE file and in a ZIP archive.
#pragma once
#include <cstdint>
#include <vector>

using Bytes = std::vector<unsigned char>;

// The low byte comes first, so {0x34, 0x12} gives 0x1234.
inline uint16_t GetU16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

inline uint32_t GetU32(const unsigned char* p) {
    // The top byte is cast before the shift by 24. An unsigned char is promoted to int, and 0x80
    // or above shifted that far would not fit.
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// The low half is read from the first four bytes.
inline uint64_t GetU64(const unsigned char* p) { return GetU32(p) | static_cast<uint64_t>(GetU32(p + 4)) << 32; }

inline void PutU16(unsigned char* p, uint16_t value) {
    p[0] = static_cast<unsigned char>(value);
    p[1] = static_cast<unsigned char>(value >> 8);
}

inline void PutU32(unsigned char* p, uint32_t value) {
    // Byte i takes bits 8i to 8i+7, so the low byte is first.
    for (int i = 0; i < 4; i++) p[i] = static_cast<unsigned char>(value >> (8 * i));
}

inline void AppendU16(Bytes& out, uint16_t value) {
    // The vector grows by two zero bytes, which are then overwritten in place.
    out.push_back(0);
    out.push_back(0);
    PutU16(&out[out.size() - 2], value);
}

inline void AppendU32(Bytes& out, uint32_t value) {
    out.insert(out.end(), 4, 0);
    PutU32(&out[out.size() - 4], value);
}

inline uint64_t AlignUp(uint64_t value, uint32_t alignment) {
    // Rounds up to a multiple of alignment, which must not be zero. For example, 5 with 4 gives 8,
    // and 8 stays 8.
    return (value + alignment - 1) / alignment * alignment;
}
