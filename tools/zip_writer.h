// A plain ZIP archive's records for entries the builder writes itself: local headers, central
// directory, end record.
#pragma once
#include <string>
#include <vector>
#include "tools/byte_order.h"

struct WrittenEntry {
    std::string Name;  // as stored: '/' separators, a folder's name ends in '/'
    uint16_t Flags = 0;   // bit 0 encrypted, bit 11 a UTF-8 name; never bit 3
    uint16_t Method = 0;  // 0 stored or 8 deflated
    uint16_t DosTime = 0, DosDate = 0;
    uint32_t Crc = 0, CompressedSize = 0, UncompressedSize = 0;  // stored size with any encryption header
    Bytes Extra;  // the same extra field in both headers
    uint32_t ExternalAttributes = 0;  // MS-DOS attributes: 0x10 a folder, 0x20 a file
    uint32_t LocalOffset = 0;
};

// Signature to the end of the extra field.
Bytes LocalHeaderOf(const WrittenEntry& entry);

// The central directory starting at offset, and the end record after it; the caller keeps the
// archive below 4 GiB and 65,535 entries.
Bytes CentralDirectoryOf(const std::vector<WrittenEntry>& entries, uint32_t offset, const Bytes& comment = {});
