// Archive rewriting: contiguous entries, sizes in every local header, absolute offsets.
#include "tools/zip_rewrite.h"
#include "tools/end_record.h"
#include "tools/zip_format.h"

Bytes LocalHeaderWithSizes(const ZipEntry& entry, unsigned& sizesFilled) {
    Bytes header = entry.LocalHeader;
    if (GetU32(&header[LocalCrcAt]) != entry.Crc || GetU32(&header[LocalCompressedAt]) != entry.CompressedSize ||
        GetU32(&header[LocalUncompressedAt]) != entry.UncompressedSize)
        sizesFilled++;
    PutU32(&header[LocalCrcAt], entry.Crc);
    PutU32(&header[LocalCompressedAt], entry.CompressedSize);
    PutU32(&header[LocalUncompressedAt], entry.UncompressedSize);
    return header;
}

void AppendDataDescriptor(const ZipEntry& entry, Bytes& out) {
    AppendU32(out, DataDescriptorSignature);
    AppendU32(out, entry.Crc);
    AppendU32(out, entry.CompressedSize);
    AppendU32(out, entry.UncompressedSize);
}

ArchivePlacement AppendArchive(const ZipArchive& archive, const Bytes& source, Bytes& image) {
    ArchivePlacement placement{};
    std::vector<uint32_t> localOffsets;
    for (const ZipEntry& entry : archive.Entries) {
        localOffsets.push_back(static_cast<uint32_t>(image.size()));
        const Bytes header = LocalHeaderWithSizes(entry, placement.SizesFilled);
        image.insert(image.end(), header.begin(), header.end());
        const auto data = source.begin() + static_cast<long>(entry.DataOffset);
        image.insert(image.end(), data, data + static_cast<long>(entry.CompressedSize));
        if (entry.LocalFlags & FlagDescriptor) AppendDataDescriptor(entry, image);
    }

    placement.CentralOffset = static_cast<uint32_t>(image.size());
    for (size_t i = 0; i < archive.Entries.size(); i++) {
        const Bytes& central = archive.Entries[i].CentralHeader;
        image.insert(image.end(), central.begin(), central.end());
        PutU32(&image[image.size() - central.size() + CentralLocalOffsetAt], localOffsets[i]);
    }

    placement.EndRecordOffset = static_cast<uint32_t>(image.size());
    const auto count = static_cast<uint16_t>(archive.Entries.size());
    AppendEndRecord({0, 0, count, count, placement.EndRecordOffset - placement.CentralOffset, placement.CentralOffset},
                    archive.Comment, image);
    return placement;
}
