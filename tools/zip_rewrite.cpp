// Archive rewriting: contiguous entries, sizes in every local header, absolute offsets.
#include "tools/zip_rewrite.h"
#include "tools/zip_format.h"

ArchivePlacement AppendArchive(const ZipArchive& archive, const Bytes& source, Bytes& image) {
    ArchivePlacement placement{};
    std::vector<uint32_t> localOffsets;
    for (const ZipEntry& entry : archive.Entries) {
        localOffsets.push_back(static_cast<uint32_t>(image.size()));
        const size_t header = image.size();
        image.insert(image.end(), entry.LocalHeader.begin(), entry.LocalHeader.end());
        // The stub takes sizes only from local headers. Bit 3 stays: for an encrypted entry it
        // makes the password check byte the high byte of the time rather than of the CRC.
        if (GetU32(&image[header + LocalCrcAt]) != entry.Crc ||
            GetU32(&image[header + LocalCompressedAt]) != entry.CompressedSize ||
            GetU32(&image[header + LocalUncompressedAt]) != entry.UncompressedSize)
            placement.SizesFilled++;
        PutU32(&image[header + LocalCrcAt], entry.Crc);
        PutU32(&image[header + LocalCompressedAt], entry.CompressedSize);
        PutU32(&image[header + LocalUncompressedAt], entry.UncompressedSize);
        const auto data = source.begin() + static_cast<long>(entry.DataOffset);
        image.insert(image.end(), data, data + static_cast<long>(entry.CompressedSize));
        // The stub skips exactly 16 bytes after the data: the descriptor with its signature.
        if (entry.LocalFlags & FlagDescriptor) {
            AppendU32(image, DataDescriptorSignature);
            AppendU32(image, entry.Crc);
            AppendU32(image, entry.CompressedSize);
            AppendU32(image, entry.UncompressedSize);
        }
    }

    placement.CentralOffset = static_cast<uint32_t>(image.size());
    for (size_t i = 0; i < archive.Entries.size(); i++) {
        const Bytes& central = archive.Entries[i].CentralHeader;
        image.insert(image.end(), central.begin(), central.end());
        PutU32(&image[image.size() - central.size() + CentralLocalOffsetAt], localOffsets[i]);
    }

    placement.EndRecordOffset = static_cast<uint32_t>(image.size());
    const auto count = static_cast<uint16_t>(archive.Entries.size());
    AppendU32(image, EndRecordSignature);
    AppendU16(image, 0);  // this disk
    AppendU16(image, 0);  // disk of the central directory
    AppendU16(image, count);
    AppendU16(image, count);
    AppendU32(image, placement.EndRecordOffset - placement.CentralOffset);
    AppendU32(image, placement.CentralOffset);
    AppendU16(image, static_cast<uint16_t>(archive.Comment.size()));
    image.insert(image.end(), archive.Comment.begin(), archive.Comment.end());
    return placement;
}
