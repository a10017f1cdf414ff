// Reading an archive's records into the model: end records, central and local headers, ZIP64 values.
#include "tools/zip/zip_reader.h"
#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include "engine/utf8_name.h"
#include "tools/zip/zip_format.h"

// Returned when no end record is found, and when one is found but its archive stops before the
// file's last byte.
const char* const NoEndRecord = "no end of central directory record: not a ZIP archive, or cut short";

// Walks the extra field's records, each a 2-byte ID and 2-byte size before its data, returning the
// first ZIP64 record's data; it stops once fewer than 4 bytes remain.
const unsigned char* FindZip64Field(const unsigned char* extra, size_t length, size_t& size) {
    for (size_t p = 0; p + 4 <= length; p += 4 + GetU16(extra + p + 2)) {
        if (GetU16(extra + p) != Zip64ExtraId) continue;
        // The declared size is clipped to the bytes left: a 24-byte record starting 20 bytes
        // before the field's end reports size 16.
        size = std::min<size_t>(GetU16(extra + p + 2), length - p - 4);
        return extra + p + 4;
    }
    size = 0;
    return nullptr;
}

// Control bytes below 0x20 and 0x7F become \xNN, so "a\tb" shows as "a\x09b"; bytes from 0x80 up
// pass through unchanged.
std::string ShownName(const std::string& name) {
    std::string shown;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7F) {
            shown += c;
            continue;
        }
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
        shown += escaped;
    }
    return shown;
}

std::string QuotedEntry(const std::string& name) { return "entry \"" + ShownName(name) + "\": "; }

namespace {

const char* const Damaged = " (damaged archive)";
const char* const NeedsZip64 = ", which needs ZIP64; the stub reads only archives and entries below 4 GiB";

// A header field that, at its largest value, leaves the value to the ZIP64 extra field.
struct Zip64Field {
    uint64_t* Value;
    // The sentinel that sends the value to the extra field: 0xFFFFFFFF for sizes and offsets,
    // 0xFFFF for a disk.
    uint64_t Largest;
    unsigned Size;  // of the value in the extra field
};

// Takes the ZIP64 extra field's values, which it holds only for the fields at their largest, in
// the order given. Sets found when there is such a field; false when a value is missing.
bool TakeZip64Values(const unsigned char* extra, size_t length, std::initializer_list<Zip64Field> fields,
                     bool& found) {
    size_t size = 0;
    const unsigned char* values = FindZip64Field(extra, length, size);
    // found tells only that the field exists, even if no value is taken from it.
    found = values != nullptr;
    size_t used = 0;
    for (const Zip64Field& field : fields) {
        // A field below its largest keeps the header's value and uses no bytes, so the next value
        // moves up.
        if (*field.Value != field.Largest) continue;
        if (!found || used + field.Size > size) return false;
        *field.Value = field.Size == 8 ? GetU64(values + used) : GetU32(values + used);
        used += field.Size;
    }
    return true;
}

// What the flags and methods of the two headers disagree on, as the stub compares them; "" when
// they agree.
std::string HeadersDisagreement(uint16_t localFlags, uint16_t centralFlags, uint16_t localMethod,
                                uint16_t centralMethod) {
    const uint16_t differ = localFlags ^ centralFlags;
    // Checked in this order, so an entry differing in both method and descriptor bit is reported
    // as a method or encryption disagreement.
    if (localMethod != centralMethod || (differ & FlagEncrypted))
        return "local and central headers disagree on method or encryption";
    if (differ & FlagDescriptor) return "local and central headers disagree on whether a data descriptor follows";
    if (differ & FlagUtf8Name) return "local and central headers disagree on whether the name is UTF-8";
    return "";
}

// Where the central directory lies, from the end record or the ZIP64 end record before it.
struct Directory {
    // Offset is where the directory starts, End where it must stop (the end record's start, or the
    // ZIP64 end record's when there is one), Entries its header count.
    uint64_t Offset, End, Entries;
};

std::string ReadEnd(const ByteSource& zip, ZipSource source, ZipEnd& end, Directory& directory) {
    // The archive must end the file: bytes after it are left out before it is read.
    bool located = false;
    EndRecordPlace place{};
    // FindEndRecord's own problem is returned as it is; otherwise an unlocated record, or one
    // whose archive ends before the file does, becomes NoEndRecord.
    std::string problem = FindEndRecord(zip, located, place);
    if (problem.empty() && (!located || place.ArchiveEnd != zip.Size())) problem = NoEndRecord;
    end.At = place.At;
    Bytes bytes;
    if (problem.empty()) problem = zip.ReadAt(end.At, EndRecordSize, bytes);
    if (!problem.empty()) return problem;
    const unsigned char* record = bytes.data();
    EndRecord& found = end.Record;
    found = {GetU16(record + EndDiskAt),       GetU16(record + EndCentralDiskAt),  GetU16(record + EndDiskEntriesAt),
             GetU16(record + EndEntriesAt),    GetU32(record + EndCentralSizeAt), GetU32(record + EndCentralOffsetAt)};
    uint64_t disk = found.Disk, centralDisk = found.CentralDisk, diskEntries = found.DiskEntries;
    uint64_t centralSize = found.CentralSize;
    directory = {found.CentralOffset, end.At, found.Entries};
    // Used only after a locator was read, which needs end.At of at least 20.
    const uint64_t locatorAt = end.At - Zip64LocatorSize;
    Bytes locator;
    if (end.At >= Zip64LocatorSize) {
        problem = zip.ReadAt(locatorAt, Zip64LocatorSize, locator);
        if (!problem.empty()) return problem;
    }
    end.Zip64 = !locator.empty() && GetU32(locator.data()) == Zip64LocatorSignature;
    if (end.Zip64) {
        const uint64_t at = GetU64(&locator[Zip64LocatorEndAt]);
        Bytes zip64End;
        // The ZIP64 end record must lie wholly before the locator: with the locator at 1000, a
        // record at 944 is read, one at 950 is not and is refused below.
        if (at <= locatorAt && locatorAt - at >= Zip64EndSize) {
            problem = zip.ReadAt(at, Zip64EndSize, zip64End);
            if (!problem.empty()) return problem;
        }
        if (zip64End.empty() || GetU32(zip64End.data()) != Zip64EndSignature)
            return std::string("ZIP64 archive whose locator points at no ZIP64 end record") + Damaged;
        const unsigned char* zip64 = zip64End.data();
        disk = GetU32(zip64 + Zip64EndDiskAt);
        centralDisk = GetU32(zip64 + Zip64EndCentralDiskAt);
        diskEntries = GetU64(zip64 + Zip64EndDiskEntriesAt);
        centralSize = GetU64(zip64 + Zip64EndCentralSizeAt);
        // From here the directory must end where the ZIP64 end record begins, with that record's
        // count and offset.
        directory = {GetU64(zip64 + Zip64EndCentralOffsetAt), at, GetU64(zip64 + Zip64EndEntriesAt)};
    } else if (found.Disk == 0xFFFF || found.CentralDisk == 0xFFFF || found.DiskEntries == 0xFFFF ||
               found.Entries == 0xFFFF || found.CentralSize == 0xFFFFFFFF || found.CentralOffset == 0xFFFFFFFF) {
        // Values left to a ZIP64 end record that is not there.
        return "ZIP64 archive, which the stub cannot read";
    }

    // A whole archive must be one disk, numbered 0, whose directory lists every entry.
    if (source == ZipSource::WholeArchive && (disk != 0 || centralDisk != 0 || diskEntries != directory.Entries))
        return "multi-disk archive, which the builder cannot append";
    if (source == ZipSource::LastVolume && disk == 0)
        return "a single-volume archive, not the last volume of a split set";
    if (source == ZipSource::LastVolume && (centralDisk != disk || diskEntries != directory.Entries))
        return "the central directory starts on an earlier volume; only one wholly in the last volume is read";
    // Only ZIP64 values can pass these limits: the plain record's largest count and offset were
    // refused above as values left to ZIP64.
    if (directory.Entries > 0xFFFF)
        return std::to_string(directory.Entries) + " entries, which needs ZIP64; the stub reads at most 65,535";
    if (directory.Offset >= 0xFFFFFFFF)
        return "the central directory starts at offset " + std::to_string(directory.Offset) + NeedsZip64;
    // The directory must fill exactly the bytes up to End: with End at 5000 and a 600-byte
    // directory it must start at 4400; the first test keeps the subtraction from wrapping.
    if (centralSize > directory.End || directory.Offset != directory.End - centralSize)
        return std::string("the central directory does not end where the end record begins") + Damaged;
    return "";
}

// The local header at the entry's offset, which must say what the central one says: the stub
// reads only the local one.
std::string ReadLocalHeader(const ByteSource& zip, const Directory& directory, ZipEntry& entry) {
    const std::string at = QuotedEntry(entry.Name);
    const uint64_t offset = entry.LocalOffset;
    Bytes& header = entry.LocalHeader;
    std::string problem;
    // Read only when the fixed header fits before the directory; otherwise header stays empty and
    // the entry is refused as having no local header.
    if (offset + LocalHeaderSize <= directory.Offset) problem = zip.ReadAt(offset, LocalHeaderSize, header);
    if (!problem.empty()) return problem;
    if (header.empty() || GetU32(header.data()) != LocalHeaderSignature)
        return at + "no local header at offset " + std::to_string(offset) + Damaged;
    const size_t nameLength = GetU16(&header[LocalNameLengthAt]);
    const size_t extraLength = GetU16(&header[LocalExtraLengthAt]);
    const uint64_t dataOffset = offset + LocalHeaderSize + nameLength + extraLength;
    // The central compressed size decides this, so the data must end by the directory's start.
    if (dataOffset + entry.CompressedSize > directory.Offset)
        return at + "data runs into the central directory" + Damaged;
    // entry.LocalHeader grows to the whole local header; its being non-empty is what the later
    // checks take as a local header having been read.
    header.resize(LocalHeaderSize + nameLength + extraLength);
    problem = zip.ReadAt(offset + LocalHeaderSize, &header[LocalHeaderSize], nameLength + extraLength);
    if (!problem.empty()) return problem;
    const unsigned char* local = header.data();
    if (std::string(reinterpret_cast<const char*>(local) + LocalHeaderSize, nameLength) != entry.Name)
        return at + "the local header holds another name" + Damaged;
    entry.LocalFlags = GetU16(local + LocalFlagsAt);
    const std::string disagreement =
        HeadersDisagreement(entry.LocalFlags, GetU16(&entry.CentralHeader[CentralFlagsAt]),
                            GetU16(local + LocalMethodAt), entry.Method);
    if (!disagreement.empty()) return at + disagreement + Damaged;
    uint64_t compressed = GetU32(local + LocalCompressedAt), uncompressed = GetU32(local + LocalUncompressedAt);
    // A local ZIP64 field holds only the two sizes, uncompressed first; LocalZip64 records that
    // the field is there.
    if (!TakeZip64Values(local + LocalHeaderSize + nameLength, extraLength,
                         {{&uncompressed, 0xFFFFFFFF, 8}, {&compressed, 0xFFFFFFFF, 8}}, entry.LocalZip64))
        return at + "ZIP64 sizes missing from its local header's extra field" + Damaged;
    // With bit 3 a writer may leave any of these 0 and put them in the descriptor instead.
    const uint64_t pairs[3][2] = {{GetU32(local + LocalCrcAt), entry.Crc},
                                  {compressed, entry.CompressedSize},
                                  {uncompressed, entry.UncompressedSize}};
    for (const auto& pair : pairs) {
        // With the descriptor bit a local 0 is excused: a local compressed size of 0 against a
        // central 500 passes, while 600 against 500 fails with or without the bit.
        const bool left = (entry.LocalFlags & FlagDescriptor) && pair[0] == 0;
        if (pair[0] != pair[1] && !left) return at + "local and central headers disagree on CRC or sizes" + Damaged;
    }
    entry.DataOffset = dataOffset;
    return "";
}

// One central header at p in the directory's bytes, and in a whole archive its local header; sets
// length to the header's.
std::string ReadEntry(const ByteSource& zip, ZipSource source, const Directory& directory, const Bytes& headers,
                      size_t p, unsigned index, ZipEntry& entry, size_t& length) {
    const std::string number = "central directory entry " + std::to_string(index) + ": ";
    if (p + CentralHeaderSize > headers.size() || GetU32(&headers[p]) != CentralHeaderSignature)
        return number + "no central header where one should be" + Damaged;
    const unsigned char* central = &headers[p];
    const size_t nameLength = GetU16(central + CentralNameLengthAt);
    const size_t extraLength = GetU16(central + CentralExtraLengthAt);
    // The full length covers name, extra field and comment; ReadZipArchive steps to the next
    // header by it.
    length = CentralHeaderSize + nameLength + extraLength + GetU16(central + CentralCommentLengthAt);
    if (p + length > headers.size()) return number + "runs past the central directory" + Damaged;
    if (nameLength == 0) return number + "empty name";

    entry.Name.assign(reinterpret_cast<const char*>(central) + CentralHeaderSize, nameLength);
    // The whole header, comment included, is kept; later checks read its flags and extra field
    // from it.
    entry.CentralHeader.assign(central, central + length);
    entry.Method = GetU16(central + CentralMethodAt);
    entry.Crc = GetU32(central + CentralCrcAt);
    uint64_t compressed = GetU32(central + CentralCompressedAt), uncompressed = GetU32(central + CentralUncompressedAt);
    uint64_t offset = GetU32(central + CentralLocalOffsetAt), disk = GetU16(central + CentralDiskAt);
    const std::string at = QuotedEntry(entry.Name);
    // Central ZIP64 values come in this order: uncompressed size, compressed size, local offset,
    // disk number, each only when its header field is at its largest.
    if (!TakeZip64Values(central + CentralHeaderSize + nameLength, extraLength,
                         {{&uncompressed, 0xFFFFFFFF, 8}, {&compressed, 0xFFFFFFFF, 8}, {&offset, 0xFFFFFFFF, 8},
                          {&disk, 0xFFFF, 4}},
                         entry.CentralZip64))
        return at + "ZIP64 sizes or offset missing from its extra field" + Damaged;
    // The model keeps 32-bit sizes, so 0xFFFFFFFF or more is refused even when ZIP64 gave it;
    // 5,000,000,000 bytes is reported as "5000000000 bytes" with NeedsZip64.
    if (uncompressed >= 0xFFFFFFFF || compressed >= 0xFFFFFFFF)
        return at + std::to_string(std::max(uncompressed, compressed)) + " bytes" + NeedsZip64;
    if (offset >= 0xFFFFFFFF) return at + "local header at offset " + std::to_string(offset) + NeedsZip64;
    entry.CompressedSize = static_cast<uint32_t>(compressed);
    entry.UncompressedSize = static_cast<uint32_t>(uncompressed);
    entry.LocalOffset = static_cast<uint32_t>(offset);
    // A last volume's local headers lie on earlier volumes and are not read: LocalHeader stays
    // empty and LocalFlags copies the central flags, which later checks read instead.
    if (source == ZipSource::LastVolume) {
        entry.LocalFlags = GetU16(central + CentralFlagsAt);
        return "";
    }
    // Only a whole archive's entries are tied to disk 0, where their local headers are read.
    if (disk != 0) return at + "lies on another disk of a multi-disk archive";
    return ReadLocalHeader(zip, directory, entry);
}

}  // namespace

std::string ReadZipArchive(const ByteSource& zip, ZipSource source, ZipArchive& archive) {
    // Each call starts from an empty model; on failure, entries read before the fault stay in it.
    archive = ZipArchive{};
    archive.Source = source;
    Directory directory{};
    std::string problem = ReadEnd(zip, source, archive.End, directory);
    const uint64_t commentAt = archive.End.At + EndRecordSize;
    // Every byte after the fixed end record, up to the file's end, is taken as the comment.
    if (problem.empty()) problem = zip.ReadAt(commentAt, static_cast<size_t>(zip.Size() - commentAt), archive.Comment);
    Bytes headers;
    if (problem.empty())
        problem = zip.ReadAt(directory.Offset, static_cast<size_t>(directory.End - directory.Offset), headers);
    if (!problem.empty()) return problem;
    size_t p = 0;
    // Numbered from 1 for messages; ReadEnd caps Entries at 65,535, so index keeps up with it.
    for (unsigned index = 1; index <= directory.Entries; index++) {
        ZipEntry entry{};
        size_t length = 0;
        problem = ReadEntry(zip, source, directory, headers, p, index, entry, length);
        if (!problem.empty()) return problem;
        archive.Entries.push_back(std::move(entry));
        p += length;
    }
    // Bytes left after the counted headers are refused: a directory counted as 3 entries that
    // holds a fourth header fails here.
    if (p != headers.size())
        return "the central directory holds more than the " + std::to_string(directory.Entries) +
               " entries the end record counts" + Damaged;
    return "";
}
