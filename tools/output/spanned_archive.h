// A ZIP archive spread over volumes as the stub reads it back: marker first, no header cut.
#pragma once
#include <string>
#include <vector>
#include "tools/output/build_result.h"
#include "tools/output/volume_splitter.h"
#include "tools/zip/zip_reader.h"

// An entry's data as the stub reads it, in blocks, after any 12-byte encryption header.
struct EntrySpan {
    std::string Name;
    uint16_t Disk;        // from 1: the disk that holds the entry's local header
    uint32_t DataOffset;  // in that disk's volume file, right after the header
    uint32_t DataSize;
    // For each volume end inside the data, how many data bytes come before it: 0 when the
    // volume ends where the data begins.
    std::vector<uint32_t> Cuts;
};

// Writes the marker, the entries with their data read in chunks from source, the central
// directory and the end record through splitter, one EntrySpan per entry; every disk number and
// offset counts within its own volume file. Refuses, as a settings error, what fits in no volume;
// a read that failed is an output error.
BuildError SpreadArchive(const ZipArchive& archive, const ByteSource& source, VolumeSplitter& splitter,
                          std::vector<EntrySpan>& spans, unsigned& sizesFilled);
