// Folding Unicode Path fields into the headers, so that ZIP tools list each entry alike.
#include "tools/zip/name_agreement.h"
#include "engine/entry_name.h"
#include "engine/utf8_name.h"
#include "tools/zip/name_length.h"
#include "tools/zip/unicode_path.h"
#include "tools/zip/zip_format.h"

namespace {

bool IsAscii(const std::string& name) {
    for (char c : name)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// Whether one header's Unicode Path field, if it matches the name, can make tools differ: a
// field names the entry alike for all of them only when it holds the header's own bytes, and
// those read alike as UTF-8 and in every code page (bit 11, or plain ASCII).
bool FieldMakesToolsDiffer(const std::string& name, uint16_t flags, const unsigned char* extra, size_t length) {
    std::string fieldName;
    if (!UnicodePathName(extra, length, name, fieldName)) return false;
    return fieldName != name || !((flags & FlagUtf8Name) || IsAscii(name));
}

bool EntryNeedsOneName(const ZipEntry& entry) {
    const unsigned char* central = entry.CentralHeader.data();
    const size_t nameLength = entry.Name.size();
    if (FieldMakesToolsDiffer(entry.Name, GetU16(central + CentralFlagsAt), central + CentralHeaderSize + nameLength,
                              GetU16(central + CentralExtraLengthAt)))
        return true;
    const Bytes& local = entry.LocalHeader;
    return !local.empty() && FieldMakesToolsDiffer(entry.Name, entry.LocalFlags, local.data() + LocalHeaderSize + nameLength,
                                                   local.size() - LocalHeaderSize - nameLength);
}

// The extra bytes without their Unicode Path fields; a sub-field cut short stays as it is.
Bytes WithoutUnicodePath(const unsigned char* extra, size_t length) {
    Bytes kept;
    size_t at = 0;
    while (at + 4 <= length) {
        const size_t size = GetU16(extra + at + 2);
        if (size > length - at - 4) break;
        if (GetU16(extra + at) != UnicodePathExtraId) kept.insert(kept.end(), extra + at, extra + at + 4 + size);
        at += 4 + size;
    }
    kept.insert(kept.end(), extra + at, extra + length);
    return kept;
}

// A header with a new name and extra field; fixed is the header's fixed part, tail follows the
// extra field (a central header's comment).
Bytes Rewritten(const unsigned char* fixed, uint32_t fixedSize, uint32_t flagsAt, uint32_t nameLengthAt,
                const std::string& name, const Bytes& extra, const unsigned char* tail, size_t tailLength) {
    Bytes header(fixed, fixed + fixedSize);
    PutU16(&header[flagsAt], static_cast<uint16_t>(GetU16(&header[flagsAt]) | FlagUtf8Name));
    PutU16(&header[nameLengthAt], static_cast<uint16_t>(name.size()));
    PutU16(&header[nameLengthAt + 2], static_cast<uint16_t>(extra.size()));
    header.insert(header.end(), name.begin(), name.end());
    header.insert(header.end(), extra.begin(), extra.end());
    header.insert(header.end(), tail, tail + tailLength);
    return header;
}

// The name the stub unzips the entry under, as the central header gives it.
std::string UnzippedUtf8Name(const ZipEntry& entry) {
    const unsigned char* central = entry.CentralHeader.data();
    if (GetU16(central + CentralFlagsAt) & FlagUtf8Name) return entry.Name;
    std::string fieldName;
    UnicodePathName(central + CentralHeaderSize + entry.Name.size(), GetU16(central + CentralExtraLengthAt), entry.Name,
                    fieldName);
    return fieldName;
}

}  // namespace

std::string AgreeOnNames(ZipArchive& archive, unsigned& rewritten) {
    rewritten = 0;
    for (ZipEntry& entry : archive.Entries) {
        if (!EntryNeedsOneName(entry)) continue;
        const std::string name = UnzippedUtf8Name(entry);
        const std::string tooLong = NameLengthProblem(
            "its Unicode Path field's name, which ZIP tools do not all list, written as its header's UTF-8 name, "
            "which they all list,",
            name, NameMeasure::HeaderBytes);
        if (!tooLong.empty()) return QuotedEntry(entry.Name) + tooLong;
        if (IsUnsafeEntryName(name.data(), name.size()))
            return QuotedEntry(entry.Name) + "unsafe name in its Unicode Path field: \"" + ShownName(name) + "\"";
        const size_t oldLength = entry.Name.size();
        const unsigned char* central = entry.CentralHeader.data();
        const size_t centralExtra = GetU16(central + CentralExtraLengthAt);
        const size_t commentAt = CentralHeaderSize + oldLength + centralExtra;
        Bytes newCentral = Rewritten(central, CentralHeaderSize, CentralFlagsAt, CentralNameLengthAt, name,
                                     WithoutUnicodePath(central + CentralHeaderSize + oldLength, centralExtra),
                                     central + commentAt, entry.CentralHeader.size() - commentAt);
        if (!entry.LocalHeader.empty()) {
            const unsigned char* local = entry.LocalHeader.data();
            const size_t extraAt = LocalHeaderSize + oldLength;
            entry.LocalHeader = Rewritten(local, LocalHeaderSize, LocalFlagsAt, LocalNameLengthAt, name,
                                          WithoutUnicodePath(local + extraAt, entry.LocalHeader.size() - extraAt),
                                          nullptr, 0);
        }
        entry.CentralHeader = std::move(newCentral);
        entry.LocalFlags |= FlagUtf8Name;
        entry.Name = name;
        rewritten++;
    }
    return "";
}

std::string CheckNamesAgree(const ZipArchive& archive) {
    for (const ZipEntry& entry : archive.Entries)
        if (EntryNeedsOneName(entry))
            return QuotedEntry(entry.Name) + "its Unicode Path field names it \"" + ShownName(UnzippedUtf8Name(entry)) +
                   "\", which not every ZIP tool lists; in a set split by another tool the builder cannot write one "
                   "name for all of them";
    return "";
}
