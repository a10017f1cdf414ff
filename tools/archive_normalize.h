// An ordinary archive made fit for the stub: ZIP64 fields dropped where every value fits
// 32 bits, entries in other compression methods recompressed with Deflate.
#pragma once
#include <string>
#include "tools/byte_order.h"

struct ArchiveChanges {
    bool Zip64Dropped;
    unsigned Recompressed;  // entries
};

// Leaves normalized empty when zip needs no change. Returns "" or why the archive is damaged
// or cannot be made fit; what the stub cannot extract otherwise is left to ParseZipArchive.
std::string NormalizeArchive(const Bytes& zip, Bytes& normalized, ArchiveChanges& changes);
