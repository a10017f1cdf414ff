// A plain ZIP writer for test archives: every field set from MadeEntry, nothing inferred.
#include "tests/tools/zip_maker.h"
#include <zlib.h>

MadeZip MakeZip(const std::vector<MadeEntry>& entries) {
    MadeZip zip{};
    Bytes& out = zip.Data;
    std::vector<uint32_t> crcs, sizes;
    for (const MadeEntry& e : entries) {
        const std::string& plain = e.Method == 8 ? e.Text : e.Data;
        const auto* data = reinterpret_cast<const Bytef*>(plain.data());
        const auto crc = static_cast<uint32_t>(crc32(0, data, static_cast<uInt>(plain.size())));
        const auto size = static_cast<uint32_t>(plain.size()), packed = static_cast<uint32_t>(e.Data.size());
        const bool descriptor = e.Flags & 8;
        crcs.push_back(crc);
        sizes.push_back(size);
        zip.Local.push_back(out.size());
        AppendU32(out, 0x04034b50);
        AppendU16(out, 20);
        AppendU16(out, e.Flags);
        AppendU16(out, e.Method);
        AppendU16(out, 0x6000);  // 12:00:00
        AppendU16(out, 0x58A1);  // 2024-05-01
        AppendU32(out, descriptor ? 0 : crc);
        AppendU32(out, descriptor ? 0 : packed);
        AppendU32(out, descriptor ? 0 : size);
        AppendU16(out, static_cast<uint16_t>(e.Name.size()));
        AppendU16(out, static_cast<uint16_t>(e.LocalExtra.size()));
        out.insert(out.end(), e.Name.begin(), e.Name.end());
        out.insert(out.end(), e.LocalExtra.begin(), e.LocalExtra.end());
        out.insert(out.end(), e.Data.begin(), e.Data.end());
        if (descriptor) {
            AppendU32(out, 0x08074b50);
            AppendU32(out, crc);
            AppendU32(out, packed);
            AppendU32(out, size);
        }
    }
    const auto centralOffset = static_cast<uint32_t>(out.size());
    for (size_t i = 0; i < entries.size(); i++) {
        const MadeEntry& e = entries[i];
        zip.Central.push_back(out.size());
        AppendU32(out, 0x02014b50);
        AppendU16(out, 20);
        AppendU16(out, 20);
        AppendU16(out, e.Flags);
        AppendU16(out, e.Method);
        AppendU16(out, 0x6000);
        AppendU16(out, 0x58A1);
        AppendU32(out, crcs[i]);
        AppendU32(out, static_cast<uint32_t>(e.Data.size()));
        AppendU32(out, sizes[i]);
        AppendU16(out, static_cast<uint16_t>(e.Name.size()));
        AppendU16(out, static_cast<uint16_t>(e.CentralExtra.size()));
        AppendU16(out, 0);  // comment
        AppendU16(out, 0);  // disk
        AppendU16(out, 0);  // internal attributes
        AppendU32(out, 0);  // external attributes
        AppendU32(out, static_cast<uint32_t>(zip.Local[i]));
        out.insert(out.end(), e.Name.begin(), e.Name.end());
        out.insert(out.end(), e.CentralExtra.begin(), e.CentralExtra.end());
    }
    zip.End = out.size();
    AppendU32(out, 0x06054b50);
    AppendU16(out, 0);
    AppendU16(out, 0);
    AppendU16(out, static_cast<uint16_t>(entries.size()));
    AppendU16(out, static_cast<uint16_t>(entries.size()));
    AppendU32(out, static_cast<uint32_t>(zip.End - centralOffset));
    AppendU32(out, centralOffset);
    AppendU16(out, 0);
    return zip;
}

Bytes ExtraField(uint16_t id, uint16_t size) {
    Bytes extra;
    AppendU16(extra, id);
    AppendU16(extra, size);
    extra.insert(extra.end(), size, 0);
    return extra;
}

Bytes UnicodePathField(const std::string& headerName, const std::string& utf8, bool wrongCrc) {
    Bytes field;
    AppendU16(field, 0x7075);
    AppendU16(field, static_cast<uint16_t>(5 + utf8.size()));
    field.push_back(1);
    AppendU32(field, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(headerName.data()),
                                                 static_cast<uInt>(headerName.size()))) ^
                         (wrongCrc ? 1u : 0u));
    field.insert(field.end(), utf8.begin(), utf8.end());
    return field;
}

std::string RawDeflate(const std::string& text) {
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&stream, static_cast<uLong>(text.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

MadeEntry Deflated(const std::string& name, const std::string& text) {
    return {name, RawDeflate(text), 8, 0, {}, {}, text};
}

std::string DeflatedNothing() {
    std::string stream;
    for (int i = 0; i < 8; i++) stream += std::string("\0\0\0\xff\xff", 5);
    return stream + std::string("\x03\0", 2);
}
