// Writes a plain ZIP archive's records: no data descriptors, no ZIP64, every size known before the
// local header is final.
#include "tools/zip_writer.h"
#include "tools/end_record.h"
#include "tools/zip_format.h"

namespace {

// Made by NTFS, version 2.0: the external attributes are DOS attributes, and every ZIP tool,
// Info-ZIP's unzip too, then reads a name marked as UTF-8 as UTF-8 (made by MS-DOS, unzip takes
// it for the OEM code page).
constexpr uint16_t MadeByNtfs = 11 << 8 | 20;

// 2.0 for deflate and traditional encryption, 1.0 for stored entries and folders.
uint16_t VersionNeeded(const WrittenEntry& entry) {
    return entry.Method == MethodDeflated || (entry.Flags & FlagEncrypted) ? 20 : 10;
}

// The fields local and central headers share, from "version needed" to the extra field's length.
void AppendCommonFields(const WrittenEntry& entry, Bytes& out) {
    AppendU16(out, VersionNeeded(entry));
    AppendU16(out, entry.Flags);
    AppendU16(out, entry.Method);
    AppendU16(out, entry.DosTime);
    AppendU16(out, entry.DosDate);
    AppendU32(out, entry.Crc);
    AppendU32(out, entry.CompressedSize);
    AppendU32(out, entry.UncompressedSize);
    AppendU16(out, static_cast<uint16_t>(entry.Name.size()));
    AppendU16(out, static_cast<uint16_t>(entry.Extra.size()));
}

}  // namespace

Bytes LocalHeaderOf(const WrittenEntry& entry) {
    Bytes out;
    AppendU32(out, LocalHeaderSignature);
    AppendCommonFields(entry, out);
    out.insert(out.end(), entry.Name.begin(), entry.Name.end());
    out.insert(out.end(), entry.Extra.begin(), entry.Extra.end());
    return out;
}

Bytes CentralDirectoryOf(const std::vector<WrittenEntry>& entries, uint32_t offset, const Bytes& comment) {
    Bytes out;
    for (const WrittenEntry& entry : entries) {
        AppendU32(out, CentralHeaderSignature);
        AppendU16(out, MadeByNtfs);
        AppendCommonFields(entry, out);
        AppendU16(out, 0);  // comment length
        AppendU16(out, 0);  // disk
        AppendU16(out, 0);  // internal attributes
        AppendU32(out, entry.ExternalAttributes);
        AppendU32(out, entry.LocalOffset);
        out.insert(out.end(), entry.Name.begin(), entry.Name.end());
        out.insert(out.end(), entry.Extra.begin(), entry.Extra.end());
    }
    const auto count = static_cast<uint16_t>(entries.size());
    AppendEndRecord({0, 0, count, count, static_cast<uint32_t>(out.size()), offset}, comment, out);
    return out;
}
