// CRC-32 of the ZIP format: reflected, polynomial 0xEDB88320, computed through tables.
#pragma once
#include <cstdint>

struct Crc32Record {
    // Table[0] is the byte-at-a-time table; Table[k] advances a byte that has k more zero
    // bytes after it, so that sixteen bytes take sixteen independent look-ups.
    uint32_t Table[16][256];
    uint32_t Register;  // callers preset 0xFFFFFFFF and complement after the last update
    bool Folding;       // long runs go through carry-less multiplication; set where the processor has it
};
extern Crc32Record Crc32;

void BuildCrcTable();

inline uint32_t CrcStep(uint32_t value, unsigned char byte) {
    return Crc32.Table[0][(value ^ byte) & 0xFF] ^ (value >> 8);
}

// The CRC-32 of a short text such as a name, leaving the register alone.
inline uint32_t CrcOfText(const char* text, unsigned length) {
    uint32_t crc = 0xFFFFFFFF;
    for (unsigned i = 0; i < length; i++) crc = CrcStep(crc, static_cast<unsigned char>(text[i]));
    return ~crc;
}

// Runs count bytes through the register; no pre- or post-conditioning.
void UpdateCrc(const unsigned char* bytes, uint32_t count);
