// CRC-32 table and the process-wide register.
#include "codec/crc32.h"

Crc32Record Crc32;

// Computed at start-up by the bitwise rule rather than stored in the image.
void BuildCrcTable() {
    for (uint32_t i = 0; i < 256; i++) {
        uint32_t r = i;
        for (int bit = 0; bit < 8; bit++) r = (r & 1) ? (r >> 1) ^ 0xEDB88320u : r >> 1;
        Crc32.Table[i] = r;
    }
}

void UpdateCrc(const unsigned char* bytes, uint32_t count) {
    // A local copy lets the compiler keep the register in a machine register.
    uint32_t r = Crc32.Register;
    const uint32_t* table = Crc32.Table;
    for (; count >= 4; count -= 4, bytes += 4) {
        r = table[(r ^ bytes[0]) & 0xFF] ^ (r >> 8);
        r = table[(r ^ bytes[1]) & 0xFF] ^ (r >> 8);
        r = table[(r ^ bytes[2]) & 0xFF] ^ (r >> 8);
        r = table[(r ^ bytes[3]) & 0xFF] ^ (r >> 8);
    }
    while (count--) r = table[(r ^ *bytes++) & 0xFF] ^ (r >> 8);
    Crc32.Register = r;
}
