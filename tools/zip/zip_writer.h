// Every ZIP record the builder writes, but the end record (tools/zip/end_record.h): the fields
// both headers share, data descriptors, central headers placed anew, and the records of entries
// the builder writes itself.
#pragma once
#include <string>
#include <vector>
#include "tools/io/byte_order.h"

// The fields local and central headers share, from "version needed" to the extra field's length.
struct HeaderFields {
    uint16_t Version, Flags, Method, DosTime, DosDate;
    uint32_t Crc, CompressedSize, UncompressedSize;
    uint16_t NameLength, ExtraLength;
};

enum class HeaderKind { Local, Central };

// The shared fields of a header from its signature on; a central header holds them 2 bytes later.
HeaderFields GetHeaderFields(const unsigned char* header, HeaderKind kind);
void PutHeaderFields(unsigned char* header, HeaderKind kind, const HeaderFields& fields);

// The 16 bytes the stub skips after the data of an entry with bit 3: signature, CRC and sizes.
void AppendDataDescriptor(uint32_t crc, uint32_t compressedSize, uint32_t uncompressedSize, Bytes& out);

// A central header as found or rewritten, placed anew: its disk and local header offset set.
void AppendCentralHeader(const Bytes& header, uint16_t disk, uint32_t localOffset, Bytes& out);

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
