// A ZIP archive read through its central directory and checked against what the stub can extract.
#pragma once
#include <string>
#include <vector>
#include "tools/byte_order.h"

struct ZipEntry {
    std::string Name;
    uint16_t LocalFlags;  // the stub reads these: bit 3 means a descriptor follows the data
    uint32_t Crc, CompressedSize, UncompressedSize;  // from the central directory
    Bytes LocalHeader;    // signature to the end of the extra field, as found
    Bytes CentralHeader;  // signature to the end of the comment, as found
    size_t DataOffset;    // of the entry's data in the source archive
};

struct ZipArchive {
    std::vector<ZipEntry> Entries;  // in central directory order
    Bytes Comment;
};

// The end record's offset in zip; false when there is none.
bool FindEndRecord(const Bytes& zip, size_t& at);

// "entry "NAME": ", the start of every refusal that names an entry; control bytes escaped.
std::string QuotedEntry(const std::string& name);

// What a local header's flags and method disagree on with its central header's, as the stub
// compares them: method, encryption, a data descriptor after the data, a UTF-8 name; "" when
// they agree.
std::string HeadersDisagreement(uint16_t localFlags, uint16_t centralFlags, uint16_t localMethod,
                                uint16_t centralMethod);

// Fills archive, or returns why the stub could not extract it, naming the entry at fault.
std::string ParseZipArchive(const Bytes& zip, ZipArchive& archive);

// Fills archive from the central directory of a set split by another tool, given its last
// volume, which must hold the whole directory; sets disks to the set's number of volumes.
// The local headers lie on the other volumes: LocalHeader stays empty, DataOffset 0, and
// LocalFlags holds the central directory's flags.
std::string ParseSetDirectory(const Bytes& lastVolume, ZipArchive& archive, uint16_t& disks);
