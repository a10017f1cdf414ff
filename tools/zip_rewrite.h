// The archive written afresh at the end of an image, every offset absolute in the image.
#pragma once
#include "tools/zip_archive.h"

struct ArchivePlacement {
    uint32_t CentralOffset;
    uint32_t EndRecordOffset;
    unsigned SizesFilled;  // local headers that gained the CRC and sizes of their descriptors
};

// Appends the entries, the central directory and the end record to image, whose current end is
// the archive's first byte. The image must stay below 4 GiB; the caller checks.
ArchivePlacement AppendArchive(const ZipArchive& archive, const Bytes& source, Bytes& image);
