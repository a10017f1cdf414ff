// An ordinary archive made fit for the stub: ZIP64 fields dropped where every value fits
// 32 bits, entries in other compression methods recompressed with Deflate.
#pragma once
#include <string>
#include "tools/byte_stream.h"

struct ArchiveChanges {
    bool Zip64Dropped;
    unsigned Recompressed;  // entries
};

// Writes the archive made fit to normalized, emptied first, entry by entry, its data copied or
// recompressed in chunks; leaves it empty when zip needs no change or on failure. Returns "" or why the archive
// is damaged or cannot be made fit, or the read or write that failed; what the stub cannot
// extract otherwise is left to ParseZipArchive.
std::string NormalizeArchive(const ByteSource& zip, ByteSink normalized, ArchiveChanges& changes);
