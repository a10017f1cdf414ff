// The archive written afresh at the end of an image, every offset absolute in the image.
#pragma once
#include "tools/io/byte_stream.h"
#include "tools/zip/zip_reader.h"

struct ArchivePlacement {
    uint32_t CentralOffset;
    uint32_t EndRecordOffset;
    unsigned SizesFilled;  // local headers that gained the CRC and sizes of their descriptors
};

// Appends the entries, their data copied in chunks from source, the central directory and the
// end record to image, whose current end is the archive's first byte. Returns "" or the failed
// read or write. The image must stay below 4 GiB; the caller checks.
std::string AppendArchive(const ZipArchive& archive, const ByteSource& source, ByteSink image,
                          ArchivePlacement& placement);

// The entry's local header with the central directory's CRC and sizes, which the stub takes
// from there alone. Bit 3 stays: for an encrypted entry it makes the password check byte the
// high byte of the time rather than of the CRC. Counts into sizesFilled when that changed it.
Bytes LocalHeaderWithSizes(const ZipEntry& entry, unsigned& sizesFilled);

// The descriptor the builder writes after the data of an entry with bit 3 (AppendDataDescriptor),
// with the central directory's CRC and sizes.
void AppendEntryDescriptor(const ZipEntry& entry, Bytes& out);
