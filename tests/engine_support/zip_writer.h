// Writes ZIP archives in memory for engine tests, including ones no tool would write.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<unsigned char>;

struct CraftedEntry {
    std::string Name;
    Bytes Data;                 // uncompressed content
    uint16_t Method = 8;        // 8 deflates with zlib; any other value stores Data as it is
    uint16_t Flags = 0;         // bit 3 writes a descriptor after the data
    uint16_t DosTime = 0x6A48;  // 13:18:16
    uint16_t DosDate = 0x5A8C;  // 2025-04-12
    const char* Password = nullptr;  // encrypts with the traditional cipher
    bool WrongCrc = false;           // stores a CRC that does not match Data
    uint32_t UncompressedSize = UINT32_MAX;  // overrides the stored size when set
    uint32_t CompressedSize = UINT32_MAX;    // overrides the stored compressed size when set
    Bytes Compressed;            // when not empty, written as the entry's data as it is
    bool ZeroLocalSizes = false;  // with bit 3: the local header's CRC and sizes are 0, as streamed
    Bytes Extra;                  // the extra field, in the local and the central header
};

// Local entries in order, then the central directory and the end record.
Bytes MakeZip(const std::vector<CraftedEntry>& entries);

uint32_t CrcOf(const Bytes& data);

// Little-endian fields of archives, read and written in place.
uint32_t GetLe32(const Bytes& bytes, size_t at);
void PutLe16(Bytes& bytes, size_t at, unsigned value);
void PutLe32(Bytes& bytes, size_t at, uint32_t value);

// Makes a MakeZip archive's offsets count from the start of a file in which it begins at base,
// as in an image.
Bytes PlacedAt(const Bytes& zip, uint32_t base);
