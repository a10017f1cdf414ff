// CRC-32 tables and the process-wide register.
#include "codec/crc32.h"

Crc32Record Crc32;

// Computed at start-up by the bitwise rule rather than stored in the image.
void BuildCrcTable() {
    for (uint32_t i = 0; i < 256; i++) {
        uint32_t r = i;
        for (int bit = 0; bit < 8; bit++) r = (r & 1) ? (r >> 1) ^ 0xEDB88320u : r >> 1;
        Crc32.Table[0][i] = r;
    }
    for (int k = 1; k < 4; k++)
        for (uint32_t i = 0; i < 256; i++) {
            const uint32_t r = Crc32.Table[k - 1][i];
            Crc32.Table[k][i] = Crc32.Table[0][r & 0xFF] ^ (r >> 8);
        }
}

// Four bytes at a time with four independent look-ups: the byte-at-a-time chain, where
// each look-up waits for the last, was as slow as decoding.
void UpdateCrc(const unsigned char* bytes, uint32_t count) {
    uint32_t r = Crc32.Register;
    const auto& t = Crc32.Table;
    for (; count >= 4; count -= 4, bytes += 4) {
        r ^= static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
             static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
        r = t[3][r & 0xFF] ^ t[2][(r >> 8) & 0xFF] ^ t[1][(r >> 16) & 0xFF] ^ t[0][r >> 24];
    }
    while (count--) r = t[0][(r ^ *bytes++) & 0xFF] ^ (r >> 8);
    Crc32.Register = r;
}
