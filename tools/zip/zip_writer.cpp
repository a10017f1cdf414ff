// Writes ZIP records: header fields, descriptors, central headers placed anew, and a plain
// archive's records for entries the builder packs (no data descriptors, no ZIP64, every size known
// before the local header is final).
#include "tools/zip/zip_writer.h"
#include "tools/zip/end_record.h"
#include "tools/zip/zip_format.h"

namespace {

// Made by NTFS, version 2.0: the external attributes are DOS attributes, and every ZIP tool,
// Info-ZIP's unzip too, then reads a name marked as UTF-8 as UTF-8 (made by MS-DOS, unzip takes
// it for the OEM code page).
constexpr uint16_t MadeByNtfs = 11 << 8 | 20;

// 2.0 for deflate and traditional encryption, 1.0 for stored entries and folders.
uint16_t VersionNeeded(const WrittenEntry& entry) {
    return entry.Method == MethodDeflated || (entry.Flags & FlagEncrypted) ? 20 : 10;
}

uint32_t SharedFieldsAt(HeaderKind kind) {
    return kind == HeaderKind::Central ? CentralVersionNeededAt : LocalVersionNeededAt;
}

HeaderFields FieldsOf(const WrittenEntry& entry) {
    return {VersionNeeded(entry), entry.Flags, entry.Method, entry.DosTime, entry.DosDate, entry.Crc,
            entry.CompressedSize, entry.UncompressedSize, static_cast<uint16_t>(entry.Name.size()),
            static_cast<uint16_t>(entry.Extra.size())};
}

}  // namespace

HeaderFields GetHeaderFields(const unsigned char* header, HeaderKind kind) {
    const unsigned char* at = header + SharedFieldsAt(kind);
    return {GetU16(at),      GetU16(at + 2),  GetU16(at + 4),  GetU16(at + 6),  GetU16(at + 8),
            GetU32(at + 10), GetU32(at + 14), GetU32(at + 18), GetU16(at + 22), GetU16(at + 24)};
}

void PutHeaderFields(unsigned char* header, HeaderKind kind, const HeaderFields& fields) {
    unsigned char* at = header + SharedFieldsAt(kind);
    PutU16(at, fields.Version);
    PutU16(at + 2, fields.Flags);
    PutU16(at + 4, fields.Method);
    PutU16(at + 6, fields.DosTime);
    PutU16(at + 8, fields.DosDate);
    PutU32(at + 10, fields.Crc);
    PutU32(at + 14, fields.CompressedSize);
    PutU32(at + 18, fields.UncompressedSize);
    PutU16(at + 22, fields.NameLength);
    PutU16(at + 24, fields.ExtraLength);
}

void AppendDataDescriptor(uint32_t crc, uint32_t compressedSize, uint32_t uncompressedSize, Bytes& out) {
    AppendU32(out, DataDescriptorSignature);
    AppendU32(out, crc);
    AppendU32(out, compressedSize);
    AppendU32(out, uncompressedSize);
}

void AppendCentralHeader(const Bytes& header, uint16_t disk, uint32_t localOffset, Bytes& out) {
    const size_t at = out.size();
    out.insert(out.end(), header.begin(), header.end());
    PutU16(&out[at + CentralDiskAt], disk);
    PutU32(&out[at + CentralLocalOffsetAt], localOffset);
}

Bytes LocalHeaderOf(const WrittenEntry& entry) {
    Bytes out(LocalHeaderSize);
    PutU32(out.data(), LocalHeaderSignature);
    PutHeaderFields(out.data(), HeaderKind::Local, FieldsOf(entry));
    out.insert(out.end(), entry.Name.begin(), entry.Name.end());
    out.insert(out.end(), entry.Extra.begin(), entry.Extra.end());
    return out;
}

Bytes CentralDirectoryOf(const std::vector<WrittenEntry>& entries, uint32_t offset, const Bytes& comment) {
    Bytes out;
    for (const WrittenEntry& entry : entries) {
        // Comment length, disk and internal attributes 0; the disk and offset are placed below.
        Bytes header(CentralHeaderSize, 0);
        PutU32(header.data(), CentralHeaderSignature);
        PutU16(&header[CentralMadeByAt], MadeByNtfs);
        PutHeaderFields(header.data(), HeaderKind::Central, FieldsOf(entry));
        PutU32(&header[CentralExternalAttributesAt], entry.ExternalAttributes);
        header.insert(header.end(), entry.Name.begin(), entry.Name.end());
        header.insert(header.end(), entry.Extra.begin(), entry.Extra.end());
        AppendCentralHeader(header, 0, entry.LocalOffset, out);
    }
    const auto count = static_cast<uint16_t>(entries.size());
    AppendEndRecord({0, 0, count, count, static_cast<uint32_t>(out.size()), offset}, comment, out);
    return out;
}
