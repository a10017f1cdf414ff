// Archive rewriting: contiguous entries, sizes in every local header, absolute offsets.
#include "tools/zip_rewrite.h"
#include "tools/end_record.h"
#include "tools/progress_line.h"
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

std::string AppendArchive(const ZipArchive& archive, const ByteSource& source, ByteSink image,
                          ArchivePlacement& placement) {
    placement = ArchivePlacement{};
    uint64_t total = 0;
    for (const ZipEntry& entry : archive.Entries) total += entry.CompressedSize;
    StartProgress("appending", total);
    std::vector<uint32_t> localOffsets;
    for (const ZipEntry& entry : archive.Entries) {
        localOffsets.push_back(static_cast<uint32_t>(image.Size()));
        image.Write(LocalHeaderWithSizes(entry, placement.SizesFilled));
        const std::string problem = CopyBytes(source, entry.DataOffset, entry.CompressedSize, image);
        if (!problem.empty()) return problem;
        if (entry.LocalFlags & FlagDescriptor) {
            Bytes descriptor;
            AppendDataDescriptor(entry, descriptor);
            image.Write(descriptor);
        }
    }

    Bytes directory;
    placement.CentralOffset = static_cast<uint32_t>(image.Size());
    for (size_t i = 0; i < archive.Entries.size(); i++) {
        const Bytes& central = archive.Entries[i].CentralHeader;
        directory.insert(directory.end(), central.begin(), central.end());
        PutU32(&directory[directory.size() - central.size() + CentralLocalOffsetAt], localOffsets[i]);
    }
    placement.EndRecordOffset = placement.CentralOffset + static_cast<uint32_t>(directory.size());
    const auto count = static_cast<uint16_t>(archive.Entries.size());
    AppendEndRecord({0, 0, count, count, placement.EndRecordOffset - placement.CentralOffset, placement.CentralOffset},
                    archive.Comment, directory);
    image.Write(directory);
    return image.Problem();
}
