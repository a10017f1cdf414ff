// ZIP64 fields dropped and other compression methods recompressed, every other byte of the
// entries kept: names, flags, times and other extra fields.
#include "tools/zip/archive_normalize.h"
#include "tools/io/progress_line.h"
#include "tools/zip/end_record.h"
#include "tools/zip/entry_recompress.h"
#include "tools/zip/zip_format.h"
#include "tools/zip/zip_writer.h"

namespace {

// The extra field without its ZIP64 block.
Bytes WithoutZip64(const unsigned char* extra, size_t length) {
    Bytes kept;
    size_t p = 0;
    while (p + 4 <= length) {
        const size_t next = p + 4 + GetU16(extra + p + 2);
        if (next > length) break;
        if (GetU16(extra + p) != Zip64ExtraId) kept.insert(kept.end(), extra + p, extra + next);
        p = next;
    }
    kept.insert(kept.end(), extra + p, extra + length);
    return kept;
}

// Whether the extra bytes of a header, from its name's end to its extra field's, still hold what
// the reader takes for a ZIP64 field (a sub-field cut short may).
bool HoldsZip64(const Bytes& header, size_t extraAt, size_t extraLength) {
    size_t size = 0;
    return FindZip64Field(header.data() + extraAt, extraLength, size) != nullptr;
}

// One entry's local header, data and descriptor written to out, and its central header appended
// to directory; data in another method recompressed. A recompressed entry's local header is
// written again once its compressed size is known. The entry becomes the model of what was
// written.
std::string RewriteEntry(const ByteSource& zip, ZipEntry& entry, ByteSink out, Bytes& directory,
                         ArchiveChanges& changes) {
    const unsigned char* local = entry.LocalHeader.data();
    const unsigned char* central = entry.CentralHeader.data();
    HeaderFields localFields = GetHeaderFields(local, HeaderKind::Local);
    HeaderFields centralFields = GetHeaderFields(central, HeaderKind::Central);
    const bool recompress = entry.Method != MethodStored && entry.Method != MethodDeflated;
    const std::string how =
        "compression method " + std::to_string(entry.Method) + " (" + MethodName(entry.Method) + ")";
    if (recompress && (entry.LocalFlags & FlagEncrypted))
        return QuotedEntry(entry.Name) + "encrypted, in " + how + "; the builder cannot recompress it without the password";
    if (recompress) {
        // Bits 1 and 2 belong to the method; bit 3 is of no use once the sizes are known.
        localFields.Flags &= ~0xE;
        centralFields.Flags &= ~0xE;
        localFields.Version = centralFields.Version = 20;
    }

    const size_t nameEnd = LocalHeaderSize + entry.Name.size();
    const Bytes localExtra = WithoutZip64(local + nameEnd, entry.LocalHeader.size() - nameEnd);
    Bytes header(local, local + nameEnd);
    header.insert(header.end(), localExtra.begin(), localExtra.end());
    localFields.Method = entry.Method;
    localFields.Crc = entry.Crc;
    localFields.CompressedSize = entry.CompressedSize;
    localFields.UncompressedSize = entry.UncompressedSize;
    localFields.ExtraLength = static_cast<uint16_t>(localExtra.size());
    const uint64_t localAt = out.Size();
    PutHeaderFields(header.data(), HeaderKind::Local, localFields);
    out.Write(header);
    if (recompress) {
        const uint64_t dataAt = out.Size();
        uint16_t method = entry.Method;
        const std::string problem = RecompressEntry(entry, zip, method, out);
        if (!out.Problem().empty()) return out.Problem();
        if (!problem.empty()) return QuotedEntry(entry.Name) + how + ": " + problem;
        entry.Method = method;
        entry.CompressedSize = static_cast<uint32_t>(out.Size() - dataAt);
        localFields.Method = entry.Method;
        localFields.CompressedSize = entry.CompressedSize;
        PutHeaderFields(header.data(), HeaderKind::Local, localFields);
        out.WriteAt(localAt, header);
        changes.Recompressed++;
    } else {
        const std::string problem = CopyBytes(zip, entry.DataOffset, entry.CompressedSize, out);
        if (!problem.empty()) return problem;
    }
    entry.LocalFlags = localFields.Flags;
    if (entry.LocalFlags & FlagDescriptor) {
        Bytes descriptor;
        AppendDataDescriptor(entry.Crc, entry.CompressedSize, entry.UncompressedSize, descriptor);
        out.Write(descriptor);
    }

    const size_t centralNameEnd = CentralHeaderSize + entry.Name.size();
    const Bytes centralExtra = WithoutZip64(central + centralNameEnd, centralFields.ExtraLength);
    Bytes newCentral(central, central + centralNameEnd);
    newCentral.insert(newCentral.end(), centralExtra.begin(), centralExtra.end());
    newCentral.insert(newCentral.end(), central + centralNameEnd + centralFields.ExtraLength,
                      central + entry.CentralHeader.size());
    centralFields.Method = entry.Method;
    centralFields.CompressedSize = entry.CompressedSize;
    centralFields.UncompressedSize = entry.UncompressedSize;
    centralFields.ExtraLength = static_cast<uint16_t>(centralExtra.size());
    PutHeaderFields(newCentral.data(), HeaderKind::Central, centralFields);
    const size_t centralAt = directory.size();
    AppendCentralHeader(newCentral, 0, static_cast<uint32_t>(localAt), directory);

    entry.LocalHeader = std::move(header);
    entry.CentralHeader.assign(directory.begin() + static_cast<long>(centralAt), directory.end());
    entry.LocalOffset = static_cast<uint32_t>(localAt);
    entry.DataOffset = localAt + entry.LocalHeader.size();
    entry.LocalZip64 = HoldsZip64(entry.LocalHeader, nameEnd, localExtra.size());
    entry.CentralZip64 = HoldsZip64(entry.CentralHeader, centralNameEnd, centralExtra.size());
    return out.Problem();
}

}  // namespace

std::string NormalizeArchive(ZipArchive& archive, const ByteSource& zip, ByteSink normalized, ArchiveChanges& changes) {
    normalized.Truncate(0);
    changes = {};
    bool zip64 = archive.End.Zip64, otherMethods = false;
    uint64_t total = 0;
    for (const ZipEntry& entry : archive.Entries) {
        zip64 = zip64 || entry.LocalZip64 || entry.CentralZip64;
        otherMethods = otherMethods || (entry.Method != MethodStored && entry.Method != MethodDeflated);
        total += entry.CompressedSize;
    }
    if (!zip64 && !otherMethods) return "";

    StartProgress(otherMethods ? "recompressing" : "normalizing", total);
    std::vector<ZipEntry> written = archive.Entries;
    Bytes centralDirectory;
    for (ZipEntry& entry : written) {
        const std::string problem = RewriteEntry(zip, entry, normalized, centralDirectory, changes);
        if (!problem.empty()) {
            normalized.Truncate(0);
            return problem;
        }
    }
    const uint64_t centralOffset = normalized.Size();
    if (centralOffset + centralDirectory.size() >= 0xFFFFFFFF) {
        normalized.Truncate(0);
        return "the rewritten archive would be 4 GiB or more";
    }
    const auto count = static_cast<uint16_t>(written.size());
    const EndRecord end = {0, 0, count, count, static_cast<uint32_t>(centralDirectory.size()),
                           static_cast<uint32_t>(centralOffset)};
    const uint64_t endAt = centralOffset + centralDirectory.size();
    AppendEndRecord(end, archive.Comment, centralDirectory);
    normalized.Write(centralDirectory);
    changes.Zip64Dropped = zip64;
    if (!normalized.Problem().empty()) return normalized.Problem();
    archive.Entries = std::move(written);
    archive.End = {endAt, end, false};
    return "";
}
