// Archive rewriting: contiguous entries, sizes in every local header, absolute offsets.
#include "tools/zip/zip_rewrite.h"
#include "tools/io/progress_line.h"
#include "tools/zip/end_record.h"
#include "tools/zip/zip_format.h"
#include "tools/zip/zip_writer.h"

Bytes LocalHeaderWithSizes(const ZipEntry& entry, unsigned& sizesFilled) {
    Bytes header = entry.LocalHeader;
    HeaderFields fields = GetHeaderFields(header.data(), HeaderKind::Local);
    if (fields.Crc != entry.Crc || fields.CompressedSize != entry.CompressedSize ||
        fields.UncompressedSize != entry.UncompressedSize)
        sizesFilled++;
    fields.Crc = entry.Crc;
    fields.CompressedSize = entry.CompressedSize;
    fields.UncompressedSize = entry.UncompressedSize;
    PutHeaderFields(header.data(), HeaderKind::Local, fields);
    return header;
}

void AppendEntryDescriptor(const ZipEntry& entry, Bytes& out) {
    AppendDataDescriptor(entry.Crc, entry.CompressedSize, entry.UncompressedSize, out);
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
            AppendEntryDescriptor(entry, descriptor);
            image.Write(descriptor);
        }
    }

    Bytes directory;
    placement.CentralOffset = static_cast<uint32_t>(image.Size());
    for (size_t i = 0; i < archive.Entries.size(); i++)
        AppendCentralHeader(archive.Entries[i].CentralHeader, 0, localOffsets[i], directory);
    placement.EndRecordOffset = placement.CentralOffset + static_cast<uint32_t>(directory.size());
    const auto count = static_cast<uint16_t>(archive.Entries.size());
    AppendEndRecord({0, 0, count, count, placement.EndRecordOffset - placement.CentralOffset, placement.CentralOffset},
                    archive.Comment, directory);
    image.Write(directory);
    return image.Problem();
}
