// CRC-32 of the ZIP format: reflected, polynomial 0xEDB88320, a byte at a time through a table.
#pragma once
#include <cstdint>

struct Crc32Record {
    uint32_t Table[256];
    uint32_t Register;  // callers preset 0xFFFFFFFF and complement after the last update
};
extern Crc32Record Crc32;

void BuildCrcTable();

inline uint32_t CrcStep(uint32_t value, unsigned char byte) {
    return Crc32.Table[(value ^ byte) & 0xFF] ^ (value >> 8);
}

// Runs count bytes through the register; no pre- or post-conditioning.
void UpdateCrc(const unsigned char* bytes, uint32_t count);
