// The stub's limits checked on the model: names, methods, ZIP64, data against its CRC, entries sharing a file.
#include "tools/zip/zip_archive.h"
#include <zlib.h>
#include <unordered_map>
#include "codec/zip_crypt.h"
#include "engine/double_byte.h"
#include "engine/entry_name.h"
#include "engine/utf8_name.h"
#include "tools/zip/entry_file_key.h"
#include "tools/zip/name_agreement.h"
#include "tools/zip/name_length.h"
#include "tools/io/progress_line.h"
#include "tools/zip/unicode_path.h"
#include "tools/zip/zip_format.h"

namespace {

// Decodes an entry's deflated data, read in chunks, and sets crc to that of what it holds. The
// stub goes on after the whole compressed size, but a stream that ends before it leaves bytes
// that ZIP tools never look at: they could pose as entries. A stream that ends after it, or
// damaged data (a match reaching before the stream's first byte among it), would stop the stub
// halfway, and so would data that makes other than the listed size, where ZIP tools write the
// listed bytes alone; decoding stops once it is past that size. A stream's faults are told
// after at; a failed read names the file.
std::string CheckDeflateStream(const ByteSource& zip, const ZipEntry& entry, const std::string& at, uint32_t& crc) {
    const uint64_t offset = entry.DataOffset;
    const uint32_t size = entry.CompressedSize;
    z_stream stream{};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return at + "zlib could not start inflating";
    unsigned char out[65536];
    int result = Z_OK;
    uint64_t taken = 0, made = 0;
    const std::string readProblem = zip.ForEachChunk(offset, size, [&](const unsigned char* data, size_t n) {
        stream.next_in = const_cast<unsigned char*>(data);
        stream.avail_in = static_cast<uInt>(n);
        taken += n;
        do {
            stream.next_out = out;
            stream.avail_out = sizeof out;
            result = inflate(&stream, Z_NO_FLUSH);
            const uInt produced = static_cast<uInt>(sizeof out - stream.avail_out);
            made += produced;
            crc = static_cast<uint32_t>(crc32(crc, out, produced));
        } while (result == Z_OK && made <= entry.UncompressedSize && (stream.avail_in > 0 || stream.avail_out == 0));
        // Without input left, a buffer error only asks for more.
        return made <= entry.UncompressedSize && (result == Z_OK || (result == Z_BUF_ERROR && stream.avail_in == 0));
    });
    const uint64_t left = size - taken + stream.avail_in;
    inflateEnd(&stream);
    if (!readProblem.empty()) return readProblem;
    if (made > entry.UncompressedSize || (result == Z_STREAM_END && made != entry.UncompressedSize))
        return at + "its data makes " + (made > entry.UncompressedSize ? "more" : "fewer") + " bytes than the " +
               std::to_string(entry.UncompressedSize) + " listed for it (damaged archive)";
    if (result == Z_STREAM_END)
        return left == 0 ? "" : at + "its deflate stream ends " + std::to_string(left) + " bytes before the end of its data";
    if (result == Z_OK || result == Z_BUF_ERROR) return at + "its deflate stream does not end within its data";
    return at + "damaged deflate data";
}

// What in a central header alone keeps the stub from extracting the entry.
std::string CheckCentralHeader(const ZipEntry& entry) {
    const std::string& name = entry.Name;
    const unsigned char* header = entry.CentralHeader.data();
    const uint16_t flags = GetU16(header + CentralFlagsAt);
    std::string tooLong = NameLengthProblem("name", name, NameMeasure::HeaderBytes);
    if (!tooLong.empty()) return QuotedEntry(name) + tooLong;
    if (IsUnsafeEntryName(name.data(), name.size()))
        return QuotedEntry(name) + "unsafe name: outside the target folder, a device, or cut at a NUL byte";
    // The stub unzips a name marked as UTF-8 under its UTF-16 form, and another, where its CRC
    // matches, under the Unicode Path field's name.
    std::string unicodeName;
    const bool unicodePath = !(flags & FlagUtf8Name) && UnicodePathName(header + CentralHeaderSize + name.size(),
                                                                        GetU16(header + CentralExtraLengthAt), name,
                                                                        unicodeName);
    const char* const fieldName = "its Unicode Path field's name";
    if (unicodePath) tooLong = NameLengthProblem(fieldName, unicodeName, NameMeasure::UnicodePathBytes);
    if (!tooLong.empty()) return QuotedEntry(name) + tooLong;
    const std::string& utf8 = unicodePath ? unicodeName : name;
    switch (unicodePath || (flags & FlagUtf8Name) ? CheckUtf8Name(utf8) : Utf8Name::Fine) {
        case Utf8Name::Fine: break;
        case Utf8Name::NotUtf8:
            return QuotedEntry(name) + (unicodePath ? "its Unicode Path field is not valid UTF-8"
                                                    : "marked as UTF-8, but its name is not valid UTF-8");
        case Utf8Name::TooLong:
            return QuotedEntry(name) +
                   NameLengthProblem(unicodePath ? fieldName : "its UTF-8 name", utf8, NameMeasure::Utf16Units);
        case Utf8Name::Unsafe:
            return QuotedEntry(name) + "unsafe name " +
                   (unicodePath ? "in its Unicode Path field" : "marked as UTF-8") + ": \"" + ShownName(utf8) + "\"";
    }
    if (entry.CentralZip64) return QuotedEntry(name) + "ZIP64 sizes or offset, which the stub cannot read";
    if (flags & (FlagStrongEncryption | FlagMaskedHeaders))
        return QuotedEntry(name) + "strong encryption; only the traditional ZIP encryption is supported";
    if (entry.Method != MethodStored && entry.Method != MethodDeflated)
        return QuotedEntry(name) + "compression method " + std::to_string(entry.Method) +
               "; only stored (0) and deflated (8) are supported";
    // The stub passes over a folder's data, which ZIP tools do not list. Some writers give a
    // folder a deflate stream of nothing, checked below like any stream; other data, even an
    // encryption header alone, is refused.
    const bool emptyStream =
        entry.Method == MethodDeflated && !(flags & FlagEncrypted) && entry.UncompressedSize == 0;
    const bool folder = IsFolderName(name.data(), static_cast<unsigned>(name.size()), AnyHighByteMayLead);
    if (folder && entry.CompressedSize != 0 && !emptyStream)
        return QuotedEntry(name) + "a folder entry with " + std::to_string(entry.CompressedSize) +
               " bytes of data; a folder holds none";
    // A file's stored data is the file, after the encryption header of an encrypted entry.
    const uint64_t encryptionHeader = flags & FlagEncrypted ? EncryptionHeaderSize : 0;
    if (!folder && entry.Method == MethodStored && entry.CompressedSize != entry.UncompressedSize + encryptionHeader)
        return QuotedEntry(name) + "stored with " + std::to_string(entry.CompressedSize) + " bytes of data for the " +
               std::to_string(entry.UncompressedSize) + " listed" + (encryptionHeader ? " and its encryption header" : "") +
               " (damaged archive)";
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

EntryNameChoice CentralNameOutcome(const ZipEntry& entry) {
    const unsigned char* central = entry.CentralHeader.data();
    return NameOutcome(entry.Name, GetU16(central + CentralFlagsAt), central + CentralHeaderSize + entry.Name.size(),
                       GetU16(central + CentralExtraLengthAt));
}

bool SameOutcome(const EntryNameChoice& a, const EntryNameChoice& b) {
    return a.Utf8 == b.Utf8 && std::string(a.Text, a.Length) == std::string(b.Text, b.Length);
}

// What in the local header and data keeps the stub from extracting the entry as the central
// directory lists it.
std::string CheckLocalHeader(const ByteSource& zip, const ZipEntry& entry) {
    const std::string at = QuotedEntry(entry.Name);
    const unsigned char* local = entry.LocalHeader.data();
    // The names' bytes are alike, so each header's name CRC is the same.
    const size_t extraAt = LocalHeaderSize + entry.Name.size();
    const EntryNameChoice localName =
        NameOutcome(entry.Name, entry.LocalFlags, local + extraAt, entry.LocalHeader.size() - extraAt);
    if (!SameOutcome(localName, CentralNameOutcome(entry)))
        return at + "local and central headers disagree on the name to unzip it under (damaged archive)";
    if (entry.LocalZip64) return at + "ZIP64 sizes or offset, which the stub cannot read";
    // Encrypted data cannot be decoded without the password.
    if (entry.LocalFlags & FlagEncrypted) return "";
    uint32_t crc = 0;
    if (entry.Method == MethodStored) {
        const std::string problem =
            zip.ForEachChunk(entry.DataOffset, entry.CompressedSize, [&crc](const unsigned char* data, size_t n) {
                crc = static_cast<uint32_t>(crc32(crc, data, static_cast<uInt>(n)));
                return true;
            });
        if (!problem.empty()) return problem;
    } else if (entry.CompressedSize != 0) {
        const std::string problem = CheckDeflateStream(zip, entry, at, crc);
        if (!problem.empty()) return problem;
    } else if (entry.UncompressedSize != 0) {
        return at + "no data for the " + std::to_string(entry.UncompressedSize) + " bytes listed for it (damaged archive)";
    }
    if (crc != entry.Crc) return at + "its data does not match the CRC-32 in its central header (damaged archive)";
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
        const EntryFile file = EntryFileOf(CentralNameOutcome(entries[i]));
        const auto found = firsts.emplace(file.Key, First{i, file.Folder});
        const First& first = found.first->second;
        if (!found.second && !(file.Folder && first.Folder))
            return QuotedEntry(entries[i].Name) + "lands on the same file on Windows as entry \"" +
                   ShownName(entries[first.Index].Name) + "\"";
    }
    return "";
}

std::string CheckArchive(const ByteSource& zip, const ZipArchive& archive) {
    if (archive.End.Zip64) return "ZIP64 archive, which the stub cannot read";
    // ZIP tools, and the stub, take the end record nearest the end of the file: one inside the
    // comment would be taken for the archive's.
    const Bytes& comment = archive.Comment;
    for (size_t p = 0; p + 4 <= comment.size(); p++)
        if (GetU32(&comment[p]) == EndRecordSignature)
            return "the archive's comment holds an end record's signature, which ZIP tools would take for the "
                   "archive's end";
    uint64_t checked = 0;
    for (const ZipEntry& entry : archive.Entries)
        if (!entry.LocalHeader.empty() && !(entry.LocalFlags & FlagEncrypted)) checked += entry.CompressedSize;
    if (checked) StartProgress("checking", checked);
    for (const ZipEntry& entry : archive.Entries) {
        std::string problem = CheckCentralHeader(entry);
        if (problem.empty() && !entry.LocalHeader.empty()) problem = CheckLocalHeader(zip, entry);
        if (!problem.empty()) return problem;
    }
    return CheckSharedFiles(archive.Entries);
}

}  // namespace

std::string CheckZipArchive(ZipArchive& archive, const ByteSource& zip) {
    const std::string problem = CheckArchive(zip, archive);
    if (!problem.empty()) return problem;
    if (archive.Source == ZipSource::LastVolume) return CheckNamesAgree(archive);
    return AgreeOnNames(archive, archive.NamesRewritten);
}

std::string ParseZipArchive(const ByteSource& zip, ZipArchive& archive) {
    const std::string problem = ReadZipArchive(zip, ZipSource::WholeArchive, archive);
    return problem.empty() ? CheckZipArchive(archive, zip) : problem;
}

std::string UnzippedName(const ZipEntry& entry) {
    const EntryNameChoice name = CentralNameOutcome(entry);
    return std::string(name.Text, name.Length);
}
