// ZIP parsing: end record, central directory and local headers, with every refusal the stub needs.
#include "tools/zip_archive.h"
#include <zlib.h>
#include <algorithm>
#include <cstdio>
#include <unordered_map>
#include "engine/double_byte.h"
#include "engine/entry_name.h"
#include "engine/utf8_name.h"
#include "tools/entry_file_key.h"
#include "tools/unicode_path.h"
#include "tools/zip_format.h"

// The end record carries its comment's length: the match whose comment reaches the file's
// end exactly is the record, not bytes inside a comment that look like one.
bool FindEndRecord(const Bytes& zip, size_t& at) {
    if (zip.size() < EndRecordSize) return false;
    const size_t last = zip.size() - EndRecordSize;
    const size_t first = last > 0xFFFF ? last - 0xFFFF : 0;
    for (size_t p = last + 1; p-- > first;) {
        if (GetU32(&zip[p]) == EndRecordSignature &&
            p + EndRecordSize + GetU16(&zip[p + EndCommentLengthAt]) == zip.size()) {
            at = p;
            return true;
        }
    }
    return false;
}

namespace {

const char* const Damaged = " (damaged archive)";

bool HasZip64Extra(const unsigned char* extra, size_t length) {
    for (size_t p = 0; p + 4 <= length; p += 4 + GetU16(extra + p + 2))
        if (GetU16(extra + p) == Zip64ExtraId) return true;
    return false;
}

// The name fit for one line of text: a NUL or other control byte would cut or break it.
std::string Shown(const std::string& name) {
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

}  // namespace

std::string QuotedEntry(const std::string& name) { return "entry \"" + Shown(name) + "\": "; }

std::string HeadersDisagreement(uint16_t localFlags, uint16_t centralFlags, uint16_t localMethod,
                                uint16_t centralMethod) {
    const uint16_t differ = localFlags ^ centralFlags;
    if (localMethod != centralMethod || (differ & FlagEncrypted))
        return "local and central headers disagree on method or encryption";
    if (differ & FlagDescriptor) return "local and central headers disagree on whether a data descriptor follows";
    if (differ & FlagUtf8Name) return "local and central headers disagree on whether the name is UTF-8";
    return "";
}

namespace {

// Decodes an entry's deflated data and sets crc to that of what it holds. The stub goes on after
// the whole compressed size, but a stream that ends before it leaves bytes that ZIP tools never
// look at: they could pose as entries. A stream that ends after it, or damaged data, would stop
// the stub halfway.
std::string CheckDeflateStream(const unsigned char* data, uint32_t size, uint32_t& crc) {
    z_stream stream{};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return "zlib could not start inflating";
    stream.next_in = const_cast<unsigned char*>(data);
    stream.avail_in = size;
    unsigned char out[65536];
    int result;
    do {
        stream.next_out = out;
        stream.avail_out = sizeof out;
        result = inflate(&stream, Z_NO_FLUSH);
        crc = static_cast<uint32_t>(crc32(crc, out, static_cast<uInt>(sizeof out - stream.avail_out)));
    } while (result == Z_OK);
    const uInt left = stream.avail_in;
    inflateEnd(&stream);
    if (result == Z_STREAM_END)
        return left == 0 ? "" : "its deflate stream ends " + std::to_string(left) + " bytes before the end of its data";
    if (result == Z_BUF_ERROR) return "its deflate stream does not end within its data";
    return "damaged deflate data";
}

// What in a central header alone keeps the stub from extracting the entry.
std::string CheckCentralHeader(const unsigned char* header, const std::string& name) {
    const uint16_t flags = GetU16(header + CentralFlagsAt);
    const uint16_t method = GetU16(header + CentralMethodAt);
    const uint16_t nameLength = GetU16(header + CentralNameLengthAt);
    if (nameLength > MaxEntryNameLength)
        return QuotedEntry(name) + "name is " + std::to_string(nameLength) + " bytes long; the stub takes at most " +
               std::to_string(MaxEntryNameLength);
    if (IsUnsafeEntryName(name.data(), name.size()))
        return QuotedEntry(name) + "unsafe name: outside the target folder, a device, or cut at a NUL byte";
    // The stub unzips a name marked as UTF-8 under its UTF-16 form, and where its CRC matches,
    // under the Unicode Path field's name.
    std::string unicodeName;
    const bool unicodePath = UnicodePathName(header + CentralHeaderSize + nameLength,
                                             GetU16(header + CentralExtraLengthAt), name, unicodeName);
    if (unicodePath && unicodeName.size() > MaxUnicodePathLength)
        return QuotedEntry(name) + "its Unicode Path field's name is " + std::to_string(unicodeName.size()) +
               " bytes long; the stub takes at most " + std::to_string(MaxUnicodePathLength);
    const std::string& utf8 = unicodePath ? unicodeName : name;
    switch (unicodePath || (flags & FlagUtf8Name) ? CheckUtf8Name(utf8) : Utf8Name::Fine) {
        case Utf8Name::Fine: break;
        case Utf8Name::NotUtf8:
            return QuotedEntry(name) + (unicodePath ? "its Unicode Path field is not valid UTF-8"
                                                    : "marked as UTF-8, but its name is not valid UTF-8");
        case Utf8Name::TooLong:
            return QuotedEntry(name) + (unicodePath ? "its Unicode Path field's name" : "its UTF-8 name") +
                   " is more than " + std::to_string(MaxEntryNameLength) + " characters long";
        case Utf8Name::Unsafe:
            return QuotedEntry(name) + "unsafe name " +
                   (unicodePath ? "in its Unicode Path field" : "marked as UTF-8") + ": \"" + Shown(utf8) + "\"";
    }
    if (GetU32(header + CentralCompressedAt) == 0xFFFFFFFF || GetU32(header + CentralUncompressedAt) == 0xFFFFFFFF ||
        GetU32(header + CentralLocalOffsetAt) == 0xFFFFFFFF ||
        HasZip64Extra(header + CentralHeaderSize + nameLength, GetU16(header + CentralExtraLengthAt)))
        return QuotedEntry(name) + "ZIP64 sizes or offset, which the stub cannot read";
    if (flags & (FlagStrongEncryption | FlagMaskedHeaders))
        return QuotedEntry(name) + "strong encryption; only the traditional ZIP encryption is supported";
    if (method != MethodStored && method != MethodDeflated)
        return QuotedEntry(name) + "compression method " + std::to_string(method) +
               "; only stored (0) and deflated (8) are supported";
    // The stub passes over a folder's data, which ZIP tools do not list. Some writers give a
    // folder a deflate stream of nothing, checked below like any stream; other data, even an
    // encryption header alone, is refused.
    const uint32_t compressed = GetU32(header + CentralCompressedAt);
    const bool emptyStream = method == MethodDeflated && !(flags & FlagEncrypted) &&
                             GetU32(header + CentralUncompressedAt) == 0;
    if (IsFolderName(name.data(), static_cast<unsigned>(name.size()), AnyHighByteMayLead) && compressed != 0 &&
        !emptyStream)
        return QuotedEntry(name) + "a folder entry with " + std::to_string(compressed) +
               " bytes of data; a folder holds none";
    return "";
}

uint32_t NameCrc(const std::string& name) {
    return static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(name.data()), static_cast<uInt>(name.size())));
}

// The name the entry is unzipped under as one header, with its flags and extra field, gives it.
EntryNameChoice NameOutcome(const std::string& name, uint16_t flags, const unsigned char* extra, size_t extraLength) {
    return ChooseEntryName(name.data(), static_cast<unsigned>(name.size()), NameCrc(name), flags, extra,
                           static_cast<unsigned>(extraLength));
}

bool SameOutcome(const EntryNameChoice& a, const EntryNameChoice& b) {
    return a.Utf8 == b.Utf8 && std::string(a.Text, a.Length) == std::string(b.Text, b.Length);
}

// The local header must say what the central one says: the stub reads only the local one.
std::string ReadLocalHeader(const Bytes& zip, uint64_t centralOffset, const unsigned char* central, ZipEntry& entry) {
    const std::string at = QuotedEntry(entry.Name);
    const uint64_t offset = GetU32(central + CentralLocalOffsetAt);
    if (offset + LocalHeaderSize > centralOffset || GetU32(&zip[offset]) != LocalHeaderSignature)
        return at + "no local header at offset " + std::to_string(offset) + Damaged;
    const unsigned char* local = &zip[offset];
    const size_t nameLength = GetU16(local + LocalNameLengthAt);
    const size_t extraLength = GetU16(local + LocalExtraLengthAt);
    const uint64_t dataOffset = offset + LocalHeaderSize + nameLength + extraLength;
    if (dataOffset + entry.CompressedSize > centralOffset)
        return at + "data runs into the central directory" + Damaged;
    if (std::string(reinterpret_cast<const char*>(local) + LocalHeaderSize, nameLength) != entry.Name)
        return at + "the local header holds another name" + Damaged;
    entry.LocalFlags = GetU16(local + LocalFlagsAt);
    const std::string disagreement = HeadersDisagreement(entry.LocalFlags, GetU16(central + CentralFlagsAt),
                                                         GetU16(local + LocalMethodAt), GetU16(central + CentralMethodAt));
    if (!disagreement.empty()) return at + disagreement + Damaged;
    // The names' bytes are alike, so each header's name CRC is the same.
    const EntryNameChoice localName =
        NameOutcome(entry.Name, entry.LocalFlags, local + LocalHeaderSize + nameLength, extraLength);
    const EntryNameChoice centralName = NameOutcome(entry.Name, GetU16(central + CentralFlagsAt),
                                                    central + CentralHeaderSize + nameLength,
                                                    GetU16(central + CentralExtraLengthAt));
    if (!SameOutcome(localName, centralName))
        return at + "local and central headers disagree on the name to unzip it under" + Damaged;
    if (HasZip64Extra(local + LocalHeaderSize + nameLength, extraLength))
        return at + "ZIP64 sizes or offset, which the stub cannot read";
    // With bit 3 a writer may leave any of these 0 and put them in the descriptor instead.
    const uint32_t pairs[3][2] = {{GetU32(local + LocalCrcAt), entry.Crc},
                                  {GetU32(local + LocalCompressedAt), entry.CompressedSize},
                                  {GetU32(local + LocalUncompressedAt), entry.UncompressedSize}};
    for (const auto& pair : pairs) {
        const bool left = (entry.LocalFlags & FlagDescriptor) && pair[0] == 0;
        if (pair[0] != pair[1] && !left) return at + "local and central headers disagree on CRC or sizes" + Damaged;
    }
    entry.DataOffset = static_cast<size_t>(dataOffset);
    entry.LocalHeader.assign(local, &zip[entry.DataOffset]);
    // Encrypted data cannot be decoded without the password.
    if (entry.LocalFlags & FlagEncrypted) return "";
    const unsigned char* data = &zip[entry.DataOffset];
    uint32_t crc = 0;
    if (GetU16(local + LocalMethodAt) == MethodStored) {
        crc = static_cast<uint32_t>(crc32(0, data, static_cast<uInt>(entry.CompressedSize)));
    } else if (entry.CompressedSize != 0) {
        const std::string problem = CheckDeflateStream(data, entry.CompressedSize, crc);
        if (!problem.empty()) return at + problem;
    }
    if (crc != entry.Crc) return at + "its data does not match the CRC-32 in its central header" + Damaged;
    return "";
}

// Windows stores names that differ only in letter case, separators or trailing dots and blanks
// as one file: the later entry would overwrite the earlier, or fail beside a folder of its name.
// Two folders merge harmlessly.
std::string CheckSharedFiles(const std::vector<ZipEntry>& entries) {
    struct First {
        size_t Index;
        bool Folder;
    };
    std::unordered_map<std::wstring, First> firsts;
    for (size_t i = 0; i < entries.size(); i++) {
        const ZipEntry& entry = entries[i];
        const unsigned char* central = entry.CentralHeader.data();
        const EntryFile file =
            EntryFileOf(NameOutcome(entry.Name, GetU16(central + CentralFlagsAt),
                                    central + CentralHeaderSize + entry.Name.size(), GetU16(central + CentralExtraLengthAt)));
        const auto found = firsts.emplace(file.Key, First{i, file.Folder});
        const First& first = found.first->second;
        if (!found.second && !(file.Folder && first.Folder))
            return QuotedEntry(entry.Name) + "lands on the same file on Windows as entry \"" +
                   Shown(entries[first.Index].Name) + "\"";
    }
    return "";
}

struct EndRecord {
    size_t At;
    uint16_t Disk, CentralDisk, DiskEntries, Entries;
    uint32_t CentralSize, CentralOffset;
};

std::string ReadEndRecord(const Bytes& zip, EndRecord& end) {
    if (!FindEndRecord(zip, end.At)) return "no end of central directory record: not a ZIP archive, or cut short";
    const unsigned char* record = &zip[end.At];
    if (end.At >= Zip64LocatorSize && GetU32(&zip[end.At - Zip64LocatorSize]) == Zip64LocatorSignature)
        return "ZIP64 archive, which the stub cannot read";
    end.Disk = GetU16(record + EndDiskAt);
    end.CentralDisk = GetU16(record + EndCentralDiskAt);
    end.DiskEntries = GetU16(record + EndDiskEntriesAt);
    end.Entries = GetU16(record + EndEntriesAt);
    end.CentralSize = GetU32(record + EndCentralSizeAt);
    end.CentralOffset = GetU32(record + EndCentralOffsetAt);
    if (end.Disk == 0xFFFF || end.CentralDisk == 0xFFFF || end.Entries == 0xFFFF || end.DiskEntries == 0xFFFF ||
        end.CentralSize == 0xFFFFFFFF || end.CentralOffset == 0xFFFFFFFF)
        return "ZIP64 archive, which the stub cannot read";
    return "";
}

// The central directory that ends at the end record. With local headers, every entry's is
// read from the same file; without, they lie on the other volumes of a split set.
std::string ReadCentralDirectory(const Bytes& zip, const EndRecord& end, bool withLocalHeaders, ZipArchive& archive) {
    if (static_cast<uint64_t>(end.CentralOffset) + end.CentralSize != end.At)
        return std::string("the central directory does not end where the end record begins") + Damaged;
    archive.Entries.clear();
    archive.Comment.assign(zip.begin() + static_cast<long>(end.At + EndRecordSize), zip.end());
    // ZIP tools, and the stub, take the end record nearest the end of the file: one inside the
    // comment would be taken for the archive's.
    for (size_t p = 0; p + 4 <= archive.Comment.size(); p++)
        if (GetU32(&archive.Comment[p]) == EndRecordSignature)
            return "the archive's comment holds an end record's signature, which ZIP tools would take for the "
                   "archive's end";
    size_t p = end.CentralOffset;
    for (unsigned index = 1; index <= end.Entries; index++) {
        const std::string number = "central directory entry " + std::to_string(index) + ": ";
        if (p + CentralHeaderSize > end.At || GetU32(&zip[p]) != CentralHeaderSignature)
            return number + "no central header where one should be" + Damaged;
        const unsigned char* central = &zip[p];
        const size_t nameLength = GetU16(central + CentralNameLengthAt);
        const uint64_t length = CentralHeaderSize + nameLength + GetU16(central + CentralExtraLengthAt) +
                              GetU16(central + CentralCommentLengthAt);
        if (p + length > end.At) return number + "runs past the central directory" + Damaged;
        if (nameLength == 0) return number + "empty name";

        ZipEntry entry{};
        entry.Name.assign(reinterpret_cast<const char*>(central) + CentralHeaderSize, nameLength);
        entry.Crc = GetU32(central + CentralCrcAt);
        entry.CompressedSize = GetU32(central + CentralCompressedAt);
        entry.UncompressedSize = GetU32(central + CentralUncompressedAt);
        std::string problem = CheckCentralHeader(central, entry.Name);
        if (problem.empty() && withLocalHeaders) {
            if (GetU16(central + CentralDiskAt) != 0)
                return QuotedEntry(entry.Name) + "lies on another disk of a multi-disk archive";
            problem = ReadLocalHeader(zip, end.CentralOffset, central, entry);
        }
        if (!problem.empty()) return problem;
        if (!withLocalHeaders) entry.LocalFlags = GetU16(central + CentralFlagsAt);
        entry.CentralHeader.assign(central, central + static_cast<size_t>(length));
        archive.Entries.push_back(std::move(entry));
        p += static_cast<size_t>(length);
    }
    if (p != end.At)
        return "the central directory holds more than the " + std::to_string(end.Entries) +
               " entries the end record counts" + Damaged;
    return CheckSharedFiles(archive.Entries);
}

}  // namespace

std::string ParseZipArchive(const Bytes& zip, ZipArchive& archive) {
    EndRecord end{};
    std::string problem = ReadEndRecord(zip, end);
    if (!problem.empty()) return problem;
    if (end.Disk != 0 || end.CentralDisk != 0 || end.DiskEntries != end.Entries)
        return "multi-disk archive, which the builder cannot append";
    return ReadCentralDirectory(zip, end, true, archive);
}

std::string ParseSetDirectory(const Bytes& lastVolume, ZipArchive& archive, uint16_t& disks) {
    EndRecord end{};
    std::string problem = ReadEndRecord(lastVolume, end);
    if (!problem.empty()) return problem;
    if (end.Disk == 0) return "a single-volume archive, not the last volume of a split set";
    if (end.CentralDisk != end.Disk || end.DiskEntries != end.Entries)
        return "the central directory starts on an earlier volume; only one wholly in the last volume is read";
    problem = ReadCentralDirectory(lastVolume, end, false, archive);
    disks = static_cast<uint16_t>(end.Disk + 1);
    return problem;
}
