// An ordinary archive made fit for the stub: ZIP64 fields dropped where every value fits
// 32 bits, entries in other compression methods recompressed with Deflate.
#pragma once
#include <string>
#include "tools/io/byte_stream.h"
#include "tools/zip/zip_reader.h"

struct ArchiveChanges {
    bool Zip64Dropped;
    unsigned Recompressed;  // entries
};

// Writes the archive made fit to normalized, emptied first, entry by entry, its data copied or
// recompressed in chunks, and makes archive, which ReadZipArchive read from zip, the model of
// what it wrote, as reading it back would make it. Leaves normalized empty, and archive as it
// was, when zip needs no change or on failure. Returns "" or why the archive cannot be made fit,
// or the read or write that failed; what the stub cannot extract otherwise is left to
// CheckZipArchive.
std::string NormalizeArchive(ZipArchive& archive, const ByteSource& zip, ByteSink normalized, ArchiveChanges& changes);
