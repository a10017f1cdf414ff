// ZIP64 fields dropped and other compression methods recompressed, every other byte of the
// entries kept: names, flags, times and other extra fields.
#include "tools/archive_normalize.h"
#include "tools/end_record.h"
#include "tools/entry_recompress.h"
#include "tools/progress_line.h"
#include "tools/zip_format.h"
#include "tools/zip_reader.h"

namespace {

// The extra field without its ZIP64 block.
Bytes WithoutZip64(const unsigned char* extra, size_t length) {
    Bytes kept;
    size_t p = 0;
    // Each extra block starts with a 4-byte head, a 16-bit id and a 16-bit data length. A block
    // whose length runs past the field ends the walk. For example, a ZIP64 block with 16 data
    // bytes spans 20 bytes and is skipped, while a 9-byte block after it is kept.
    while (p + 4 <= length) {
        const size_t next = p + 4 + GetU16(extra + p + 2);
        if (next > length) break;
        if (GetU16(extra + p) != Zip64ExtraId) kept.insert(kept.end(), extra + p, extra + next);
        p = next;
    }
    // A tail shorter than a block head, or a block that overruns the field, is copied unchanged
    // rather than dropped.
    kept.insert(kept.end(), extra + p, extra + length);
    return kept;
}

// Sets the fields local and central headers share, at their offsets in each.
void PutCommonFields(unsigned char* header, bool central, uint16_t version, uint16_t flags, uint16_t method,
                     uint32_t compressed, uint16_t extraLength) {
    // The central header holds a 2-byte version-made-by field before version needed, so each
    // shared field sits 2 bytes further in than in the local header.
    const int shift = central ? 2 : 0;
    PutU16(header + LocalVersionNeededAt + shift, version);
    PutU16(header + LocalFlagsAt + shift, flags);
    PutU16(header + LocalMethodAt + shift, method);
    PutU32(header + LocalCompressedAt + shift, compressed);
    PutU16(header + LocalExtraLengthAt + shift, extraLength);
}

// One entry's local header, data and descriptor written to out, and its central header appended
// to directory; data in another method recompressed. A recompressed entry's local header is
// written again once its compressed size is known.
std::string RewriteEntry(const ByteSource& zip, const ZipEntry& entry, ByteSink out, Bytes& directory,
                         ArchiveChanges& changes) {
    const unsigned char* local = entry.LocalHeader.data();
    const unsigned char* central = entry.CentralHeader.data();
    uint16_t flags = entry.LocalFlags, method = entry.Method;
    uint16_t centralFlags = GetU16(central + CentralFlagsAt);
    uint16_t localVersion = GetU16(local + LocalVersionNeededAt);
    uint16_t centralVersion = GetU16(central + CentralVersionNeededAt);
    // Only stored and deflated data is copied as it is; every other method is decompressed and
    // deflated again.
    const bool recompress = method != MethodStored && method != MethodDeflated;
    const std::string how = "compression method " + std::to_string(method) + " (" + MethodName(method) + ")";
    if (recompress && (flags & FlagEncrypted))
        return QuotedEntry(entry.Name) + "encrypted, in " + how + "; the builder cannot recompress it without the password";
    if (recompress) {
        // Bits 1 and 2 belong to the method; bit 3 is of no use once the sizes are known.
        flags &= ~0xE;
        centralFlags &= ~0xE;
        // Version needed 2.0 is the version the ZIP format gives for Deflate.
        localVersion = centralVersion = 20;
    }

    // The local header is taken as the fixed part, then the name as entry.Name holds it, then the
    // extra field to the header's end; a 7-byte name ends 7 bytes past the fixed part.
    const size_t nameEnd = LocalHeaderSize + entry.Name.size();
    const Bytes localExtra = WithoutZip64(local + nameEnd, entry.LocalHeader.size() - nameEnd);
    Bytes header(local, local + nameEnd);
    header.insert(header.end(), localExtra.begin(), localExtra.end());
    // The entry's CRC and uncompressed size replace whatever the original local header held there,
    // which matters once the ZIP64 block that may have carried the sizes is gone.
    PutU32(&header[LocalCrcAt], entry.Crc);
    PutU32(&header[LocalUncompressedAt], entry.UncompressedSize);
    // The offset is taken before the header goes out: the central header's local offset and the
    // rewrite of a recompressed header both need it.
    const uint64_t localAt = out.Size();
    uint32_t compressed = entry.CompressedSize;
    // For a recompressed entry, the original compressed size written here is provisional until its
    // new data has been written.
    PutCommonFields(header.data(), false, localVersion, flags, method, compressed,
                    static_cast<uint16_t>(localExtra.size()));
    out.Write(header);
    if (recompress) {
        const uint64_t dataAt = out.Size();
        const std::string problem = RecompressEntry(entry, zip, method, out);
        // A failed write to out is reported before any problem of the recompression itself.
        if (!out.Problem().empty()) return out.Problem();
        if (!problem.empty()) return QuotedEntry(entry.Name) + how + ": " + problem;
        // The new size is what the sink grew by: data starting at 1000 with the sink now at 1450
        // gives 450.
        compressed = static_cast<uint32_t>(out.Size() - dataAt);
        PutCommonFields(header.data(), false, localVersion, flags, method, compressed,
                        static_cast<uint16_t>(localExtra.size()));
        // The header keeps its length, so writing it over the first copy shifts none of the data
        // after it.
        out.WriteAt(localAt, header);
        changes.Recompressed++;
    } else {
        // Copied entries, encrypted ones too, keep their data byte for byte.
        const std::string problem = CopyBytes(zip, entry.DataOffset, entry.CompressedSize, out);
        if (!problem.empty()) return problem;
    }
    // While the flags still carry the descriptor bit, the descriptor is written anew. It holds the
    // entry's CRC and the final compressed size, in the 32-bit form with no ZIP64 sizes.
    if (flags & FlagDescriptor) {
        Bytes descriptor;
        AppendU32(descriptor, DataDescriptorSignature);
        AppendU32(descriptor, entry.Crc);
        AppendU32(descriptor, compressed);
        AppendU32(descriptor, entry.UncompressedSize);
        out.Write(descriptor);
    }

    const size_t centralNameEnd = CentralHeaderSize + entry.Name.size();
    // The central header is rebuilt from three parts: its fixed part and name, then the extra
    // field without ZIP64, then the rest of the original header unchanged.
    const size_t centralExtraLength = GetU16(central + CentralExtraLengthAt);
    const Bytes centralExtra = WithoutZip64(central + centralNameEnd, centralExtraLength);
    const size_t centralAt = directory.size();
    directory.insert(directory.end(), central, central + centralNameEnd);
    directory.insert(directory.end(), centralExtra.begin(), centralExtra.end());
    directory.insert(directory.end(), central + centralNameEnd + centralExtraLength,
                     central + entry.CentralHeader.size());
    PutCommonFields(&directory[centralAt], true, centralVersion, centralFlags, method, compressed,
                    static_cast<uint16_t>(centralExtra.size()));
    PutU32(&directory[centralAt + CentralUncompressedAt], entry.UncompressedSize);
    // The output is a single volume, so every entry starts on disk 0.
    PutU16(&directory[centralAt + CentralDiskAt], 0);
    // This cast keeps every bit once the archive passes the 4 GiB check in NormalizeArchive,
    // because each local offset lies below the central directory's offset.
    PutU32(&directory[centralAt + CentralLocalOffsetAt], static_cast<uint32_t>(localAt));
    return out.Problem();
}

}  // namespace

std::string NormalizeArchive(const ByteSource& zip, ByteSink normalized, ArchiveChanges& changes) {
    // The sink is emptied first, so a return with no changes, and any failure, both leave it
    // empty.
    normalized.Truncate(0);
    changes = {};
    ZipArchive archive;
    std::string problem = ReadZipArchive(zip, ZipSource::WholeArchive, archive);
    if (!problem.empty()) return problem;
    // One pass decides whether anything needs rewriting and totals the compressed sizes for the
    // progress line.
    bool zip64 = archive.End.Zip64, otherMethods = false;
    uint64_t total = 0;
    for (const ZipEntry& entry : archive.Entries) {
        zip64 = zip64 || entry.LocalZip64 || entry.CentralZip64;
        otherMethods = otherMethods || (entry.Method != MethodStored && entry.Method != MethodDeflated);
        total += entry.CompressedSize;
    }
    // An archive with neither ZIP64 nor other methods needs no change: the result is empty and
    // every field of changes is zero.
    if (!zip64 && !otherMethods) return "";

    StartProgress(otherMethods ? "recompressing" : "normalizing", total);
    Bytes centralDirectory;
    for (const ZipEntry& entry : archive.Entries) {
        // Entries are written in the order archive.Entries holds them, each local header at the
        // sink's current end.
        problem = RewriteEntry(zip, entry, normalized, centralDirectory, changes);
        if (!problem.empty()) {
            // A failed entry leaves no partial archive behind.
            normalized.Truncate(0);
            return problem;
        }
    }
    const uint64_t centralOffset = normalized.Size();
    // The end record holds the directory's offset and size in 32 bits, and a sum of 0xFFFFFFFF or
    // more is refused. An offset of 0xFFFFFF00 with a 0x100-byte directory is already refused.
    if (centralOffset + centralDirectory.size() >= 0xFFFFFFFF) {
        normalized.Truncate(0);
        return "the rewritten archive would be 4 GiB or more";
    }
    const auto count = static_cast<uint16_t>(archive.Entries.size());
    // The end record, with the original archive comment, is appended to the directory, and both go
    // out in one write. Both disk numbers are 0 and the two entry counts are equal.
    AppendEndRecord({0, 0, count, count, static_cast<uint32_t>(centralDirectory.size()),
                     static_cast<uint32_t>(centralOffset)},
                    archive.Comment, centralDirectory);
    normalized.Write(centralDirectory);
    changes.Zip64Dropped = zip64;
    return normalized.Problem();
}
