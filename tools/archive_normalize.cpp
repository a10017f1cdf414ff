// ZIP64 fields dropped and other compression methods recompressed, every other byte of the
// entries kept: names, flags, times and other extra fields.
#include "tools/archive_normalize.h"
#include <algorithm>
#include <vector>
#include "tools/entry_recompress.h"
#include "tools/zip_archive.h"
#include "tools/zip_format.h"

namespace {

const char* const Damaged = " (damaged archive)";
const char* const NeedsZip64 = ", which needs ZIP64; the stub reads only archives and entries below 4 GiB";

struct DirectoryEntry {
    std::string Name;
    size_t CentralAt, CentralLength;
    uint64_t Compressed, Uncompressed, LocalOffset;
};

// The extra field without its ZIP64 block; sets found when it had one.
Bytes WithoutZip64(const unsigned char* extra, size_t length, bool& found) {
    Bytes kept;
    size_t p = 0;
    while (p + 4 <= length) {
        const size_t next = p + 4 + GetU16(extra + p + 2);
        if (next > length) break;
        if (GetU16(extra + p) == Zip64ExtraId)
            found = true;
        else
            kept.insert(kept.end(), extra + p, extra + next);
        p = next;
    }
    kept.insert(kept.end(), extra + p, extra + length);
    return kept;
}

// The ZIP64 block holds a 64-bit value for each of these fields set to 0xFFFFFFFF, in this order.
bool ReadZip64Values(const unsigned char* extra, size_t length, uint64_t* values[3]) {
    for (size_t p = 0; p + 4 <= length; p += 4 + GetU16(extra + p + 2)) {
        if (GetU16(extra + p) != Zip64ExtraId) continue;
        const size_t size = GetU16(extra + p + 2);
        size_t used = 0;
        for (int i = 0; i < 3; i++) {
            if (*values[i] != 0xFFFFFFFF) continue;
            if (used + 8 > size || p + 4 + used + 8 > length) return false;
            *values[i] = GetU64(extra + p + 4 + used);
            used += 8;
        }
        return true;
    }
    for (int i = 0; i < 3; i++)
        if (*values[i] == 0xFFFFFFFF) return false;
    return true;
}

struct Directory {
    uint64_t Entries, CentralOffset, CentralEnd;
    size_t EndAt;
    bool Zip64End;
};

std::string ReadEnd(const Bytes& zip, Directory& directory) {
    const unsigned char* end = &zip[directory.EndAt];
    directory.Entries = GetU16(end + EndEntriesAt);
    directory.CentralOffset = GetU32(end + EndCentralOffsetAt);
    uint64_t centralSize = GetU32(end + EndCentralSizeAt);
    directory.CentralEnd = directory.EndAt;
    const size_t locatorAt = directory.EndAt - Zip64LocatorSize;
    directory.Zip64End = directory.EndAt >= Zip64LocatorSize && GetU32(&zip[locatorAt]) == Zip64LocatorSignature;
    if (directory.Zip64End) {
        const uint64_t at = GetU64(&zip[locatorAt + Zip64LocatorEndAt]);
        if (at > locatorAt || locatorAt - at < Zip64EndSize || GetU32(&zip[at]) != Zip64EndSignature)
            return std::string("no ZIP64 end record where its locator points") + Damaged;
        const unsigned char* record = &zip[at];
        if (GetU32(record + Zip64EndDiskAt) != 0 || GetU32(record + Zip64EndCentralDiskAt) != 0 ||
            GetU64(record + Zip64EndDiskEntriesAt) != GetU64(record + Zip64EndEntriesAt))
            return "multi-disk archive, which the builder cannot append";
        directory.Entries = GetU64(record + Zip64EndEntriesAt);
        directory.CentralOffset = GetU64(record + Zip64EndCentralOffsetAt);
        centralSize = GetU64(record + Zip64EndCentralSizeAt);
        directory.CentralEnd = at;
    }
    if (directory.Entries > 0xFFFF)
        return std::to_string(directory.Entries) + " entries, which needs ZIP64; the stub reads at most 65,535";
    if (directory.CentralOffset >= 0xFFFFFFFF)
        return "the central directory starts at offset " + std::to_string(directory.CentralOffset) + NeedsZip64;
    if (centralSize > directory.CentralEnd || directory.CentralOffset != directory.CentralEnd - centralSize)
        return std::string("the central directory does not end where the end records begin") + Damaged;
    return "";
}

// Reads the central headers with their ZIP64 values, and sets zip64 when any header uses them.
std::string ReadEntries(const Bytes& zip, const Directory& directory, std::vector<DirectoryEntry>& entries,
                        bool& zip64, bool& otherMethods) {
    size_t p = static_cast<size_t>(directory.CentralOffset);
    for (uint64_t index = 1; index <= directory.Entries; index++) {
        const std::string number = "central directory entry " + std::to_string(index) + ": ";
        if (p + CentralHeaderSize > directory.CentralEnd || GetU32(&zip[p]) != CentralHeaderSignature)
            return number + "no central header where one should be" + Damaged;
        const unsigned char* central = &zip[p];
        const size_t nameLength = GetU16(central + CentralNameLengthAt);
        const size_t extraLength = GetU16(central + CentralExtraLengthAt);
        DirectoryEntry entry{};
        entry.CentralAt = p;
        entry.CentralLength = CentralHeaderSize + nameLength + extraLength + GetU16(central + CentralCommentLengthAt);
        if (p + entry.CentralLength > directory.CentralEnd) return number + "runs past the central directory" + Damaged;
        entry.Name.assign(reinterpret_cast<const char*>(central) + CentralHeaderSize, nameLength);
        entry.Compressed = GetU32(central + CentralCompressedAt);
        entry.Uncompressed = GetU32(central + CentralUncompressedAt);
        entry.LocalOffset = GetU32(central + CentralLocalOffsetAt);
        const unsigned char* extra = central + CentralHeaderSize + nameLength;
        uint64_t* values[3] = {&entry.Uncompressed, &entry.Compressed, &entry.LocalOffset};
        if (!ReadZip64Values(extra, extraLength, values))
            return QuotedEntry(entry.Name) + "a size or offset missing from its ZIP64 extra field" + Damaged;
        bool found = false;
        WithoutZip64(extra, extraLength, found);
        zip64 = zip64 || found || GetU16(central + CentralDiskAt) == 0xFFFF;
        if (entry.Uncompressed >= 0xFFFFFFFF || entry.Compressed >= 0xFFFFFFFF)
            return QuotedEntry(entry.Name) + std::to_string(std::max(entry.Uncompressed, entry.Compressed)) +
                   " bytes" + NeedsZip64;
        if (entry.LocalOffset >= 0xFFFFFFFF)
            return QuotedEntry(entry.Name) + "local header at offset " + std::to_string(entry.LocalOffset) + NeedsZip64;
        const uint16_t method = GetU16(central + CentralMethodAt);
        otherMethods = otherMethods || (method != MethodStored && method != MethodDeflated);
        entries.push_back(std::move(entry));
        p += entries.back().CentralLength;
    }
    return "";
}

// Sets the fields local and central headers share, at their offsets in each.
void PutCommonFields(unsigned char* header, bool central, uint16_t version, uint16_t flags, uint16_t method,
                     uint32_t compressed, uint16_t extraLength) {
    const int shift = central ? 2 : 0;
    PutU16(header + LocalVersionNeededAt + shift, version);
    PutU16(header + LocalFlagsAt + shift, flags);
    PutU16(header + LocalMethodAt + shift, method);
    PutU32(header + LocalCompressedAt + shift, compressed);
    PutU16(header + LocalExtraLengthAt + shift, extraLength);
}

// One entry's local header, data and descriptor appended to out, and its central header to
// directory; data in another method recompressed.
std::string RewriteEntry(const Bytes& zip, const Directory& source, const DirectoryEntry& entry, Bytes& out,
                         Bytes& directory, ArchiveChanges& changes) {
    const std::string at = QuotedEntry(entry.Name);
    const uint64_t offset = entry.LocalOffset;
    if (offset + LocalHeaderSize > source.CentralOffset || GetU32(&zip[offset]) != LocalHeaderSignature)
        return at + "no local header at offset " + std::to_string(offset) + Damaged;
    const unsigned char* local = &zip[offset];
    const size_t nameLength = GetU16(local + LocalNameLengthAt), extraLength = GetU16(local + LocalExtraLengthAt);
    const uint64_t dataOffset = offset + LocalHeaderSize + nameLength + extraLength;
    if (dataOffset + entry.Compressed > source.CentralOffset)
        return at + "data runs into the central directory" + Damaged;

    const unsigned char* central = &zip[entry.CentralAt];
    uint16_t flags = GetU16(local + LocalFlagsAt), method = GetU16(local + LocalMethodAt);
    uint16_t centralFlags = GetU16(central + CentralFlagsAt);
    uint16_t localVersion = GetU16(local + LocalVersionNeededAt), centralVersion = GetU16(central + CentralVersionNeededAt);
    // Both headers get one method, and after recompression one descriptor bit: a disagreement the
    // archive's usual checks refuse would be hidden.
    const std::string disagreement =
        HeadersDisagreement(flags, centralFlags, method, GetU16(central + CentralMethodAt));
    if (!disagreement.empty()) return at + disagreement + Damaged;
    const uint32_t crc = GetU32(central + CentralCrcAt), size = static_cast<uint32_t>(entry.Uncompressed);
    Bytes data(zip.begin() + static_cast<long>(dataOffset), zip.begin() + static_cast<long>(dataOffset + entry.Compressed));
    if (method != MethodStored && method != MethodDeflated) {
        const std::string how = "compression method " + std::to_string(method) + " (" + MethodName(method) + ")";
        if ((flags | centralFlags) & FlagEncrypted)
            return at + "encrypted, in " + how + "; the builder cannot recompress it without the password";
        const std::string problem = RecompressEntry(method, flags, crc, size, data);
        if (!problem.empty()) return at + how + ": " + problem;
        // Bits 1 and 2 belong to the method; bit 3 is of no use once the sizes are known.
        flags &= ~0xE;
        centralFlags &= ~0xE;
        localVersion = centralVersion = 20;
        changes.Recompressed++;
    }

    bool found = false;
    const Bytes localExtra = WithoutZip64(local + LocalHeaderSize + nameLength, extraLength, found);
    const size_t localAt = out.size();
    out.insert(out.end(), local, local + LocalHeaderSize + nameLength);
    out.insert(out.end(), localExtra.begin(), localExtra.end());
    PutCommonFields(&out[localAt], false, localVersion, flags, method, static_cast<uint32_t>(data.size()),
                    static_cast<uint16_t>(localExtra.size()));
    PutU32(&out[localAt + LocalCrcAt], crc);
    PutU32(&out[localAt + LocalUncompressedAt], size);
    out.insert(out.end(), data.begin(), data.end());
    if (flags & FlagDescriptor) {
        AppendU32(out, DataDescriptorSignature);
        AppendU32(out, crc);
        AppendU32(out, static_cast<uint32_t>(data.size()));
        AppendU32(out, size);
    }

    const size_t centralNameLength = GetU16(central + CentralNameLengthAt);
    const size_t centralExtraLength = GetU16(central + CentralExtraLengthAt);
    const Bytes centralExtra = WithoutZip64(central + CentralHeaderSize + centralNameLength, centralExtraLength, found);
    const size_t centralAt = directory.size();
    directory.insert(directory.end(), central, central + CentralHeaderSize + centralNameLength);
    directory.insert(directory.end(), centralExtra.begin(), centralExtra.end());
    const unsigned char* comment = central + CentralHeaderSize + centralNameLength + centralExtraLength;
    directory.insert(directory.end(), comment, central + entry.CentralLength);
    PutCommonFields(&directory[centralAt], true, centralVersion, centralFlags, method,
                    static_cast<uint32_t>(data.size()), static_cast<uint16_t>(centralExtra.size()));
    PutU32(&directory[centralAt + CentralUncompressedAt], size);
    PutU16(&directory[centralAt + CentralDiskAt], 0);
    PutU32(&directory[centralAt + CentralLocalOffsetAt], static_cast<uint32_t>(localAt));
    return "";
}

// Whether any local header uses ZIP64: a ZIP64 extra field, or sizes set to 0xFFFFFFFF.
bool LocalHeadersUseZip64(const Bytes& zip, const Directory& directory, const std::vector<DirectoryEntry>& entries) {
    for (const DirectoryEntry& entry : entries) {
        const uint64_t offset = entry.LocalOffset;
        if (offset + LocalHeaderSize > directory.CentralOffset) continue;
        const unsigned char* local = &zip[offset];
        const size_t nameLength = GetU16(local + LocalNameLengthAt), extraLength = GetU16(local + LocalExtraLengthAt);
        if (offset + LocalHeaderSize + nameLength + extraLength > directory.CentralOffset) continue;
        bool found = false;
        WithoutZip64(local + LocalHeaderSize + nameLength, extraLength, found);
        if (found || GetU32(local + LocalCompressedAt) == 0xFFFFFFFF || GetU32(local + LocalUncompressedAt) == 0xFFFFFFFF)
            return true;
    }
    return false;
}

}  // namespace

std::string NormalizeArchive(const Bytes& zip, Bytes& normalized, ArchiveChanges& changes) {
    normalized.clear();
    changes = {};
    Directory directory{};
    if (!FindEndRecord(zip, directory.EndAt)) return "";
    std::string problem = ReadEnd(zip, directory);
    if (!problem.empty()) return directory.Zip64End ? problem : "";
    std::vector<DirectoryEntry> entries;
    bool zip64 = directory.Zip64End, otherMethods = false;
    problem = ReadEntries(zip, directory, entries, zip64, otherMethods);
    // Without ZIP64 records the archive's usual checks say what is wrong, as they always have.
    if (!problem.empty()) return zip64 ? problem : "";
    zip64 = zip64 || LocalHeadersUseZip64(zip, directory, entries);
    if (!zip64 && !otherMethods) return "";

    Bytes centralDirectory;
    for (const DirectoryEntry& entry : entries) {
        problem = RewriteEntry(zip, directory, entry, normalized, centralDirectory, changes);
        if (!problem.empty()) {
            normalized.clear();
            return problem;
        }
    }
    const uint64_t centralOffset = normalized.size();
    normalized.insert(normalized.end(), centralDirectory.begin(), centralDirectory.end());
    if (normalized.size() >= 0xFFFFFFFF) {
        normalized.clear();
        return "the rewritten archive would be 4 GiB or more";
    }
    const auto count = static_cast<uint16_t>(entries.size());
    AppendU32(normalized, EndRecordSignature);
    AppendU16(normalized, 0);
    AppendU16(normalized, 0);
    AppendU16(normalized, count);
    AppendU16(normalized, count);
    AppendU32(normalized, static_cast<uint32_t>(centralDirectory.size()));
    AppendU32(normalized, static_cast<uint32_t>(centralOffset));
    normalized.insert(normalized.end(), zip.begin() + static_cast<long>(directory.EndAt) + EndCommentLengthAt, zip.end());
    changes.Zip64Dropped = zip64;
    return "";
}
