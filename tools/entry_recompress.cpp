// Recompression with Deflate of entries decompressed through libarchive, where the build has it.
#include "tools/entry_recompress.h"
#include <zlib.h>
#include "tools/deflate_data.h"
#include "tools/zip_format.h"
#ifdef SFXBUILD_RECOMPRESS
#include <archive.h>
#include <archive_entry.h>
#include "tools/zip_writer.h"
#endif

namespace {

#ifdef SFXBUILD_RECOMPRESS
// libarchive reads a whole archive, so the entry goes alone into one of its own.
std::string Decompress(const ZipEntry& entry, const Bytes& data, Bytes& out) {
    // The entry goes into a fresh archive as its only member, keeping its method, CRC and size.
    // Its descriptor flag is cleared, so that archive does not claim a descriptor after the data.
    WrittenEntry alone;
    alone.Name = "entry";
    alone.Flags = entry.LocalFlags & ~FlagDescriptor;
    alone.Method = entry.Method;
    alone.Crc = entry.Crc;
    alone.UncompressedSize = entry.UncompressedSize;
    alone.Data = data;
    const Bytes zip = WriteZip({alone});

    archive* reader = archive_read_new();
    archive_read_support_format_zip(reader);
    archive_entry* header;
    std::string problem;
    if (archive_read_open_memory(reader, zip.data(), zip.size()) != ARCHIVE_OK ||
        archive_read_next_header(reader, &header) != ARCHIVE_OK) {
        problem = archive_error_string(reader);
    } else {
        // The loop checks the size before each insert, so out can overrun UncompressedSize by at
        // most one 65536-byte buffer before reading stops. RecompressEntry's size check then
        // reports the mismatch.
        unsigned char buffer[65536];
        la_ssize_t n;
        while ((n = archive_read_data(reader, buffer, sizeof buffer)) > 0 && out.size() <= entry.UncompressedSize)
            out.insert(out.end(), buffer, buffer + n);
        // n is 0 at the end of the data and negative on a failure. When the size bound stops the
        // loop, n is still positive, so no error is recorded.
        if (n < 0) problem = archive_error_string(reader);
    }
    archive_read_free(reader);
    // An empty problem means success; otherwise libarchive's reason is wrapped for the caller.
    return problem.empty() ? "" : "the builder cannot decompress it (libarchive: " + problem + ")";
}
#else
// Without libarchive, every entry that reaches here fails with this message.
std::string Decompress(const ZipEntry&, const Bytes&, Bytes&) {
    return "this build of sfxbuild cannot recompress it; only stored (0) and deflated (8) are supported";
}
#endif

}  // namespace

// The name is used only in messages; each case returns a string literal, never null.
const char* MethodName(uint16_t method) {
    switch (method) {
        case 1: return "Shrink";
        case 6: return "Implode";
        case 9: return "Deflate64";
        case 12: return "BZip2";
        case 14: return "LZMA";
        case 93: return "Zstandard";
        case 95: return "XZ";
        case 98: return "PPMd";
        case 99: return "AES";
        default: return "unknown";
    }
}

// DataOffset and CompressedSize locate the raw entry bytes inside zip; the caller must keep that
// range within zip.
std::string RecompressEntry(const ZipEntry& entry, const Bytes& zip, uint16_t& method, Bytes& data) {
    const auto start = zip.begin() + static_cast<long>(entry.DataOffset);
    Bytes plain;
    std::string problem = Decompress(entry, Bytes(start, start + static_cast<long>(entry.CompressedSize)), plain);
    if (!problem.empty()) return problem;
    // Size is checked before the CRC, so a truncated stream gets the clearer message.
    if (plain.size() != entry.UncompressedSize)
        return "decompressed to " + std::to_string(plain.size()) + " bytes, not the " +
               std::to_string(entry.UncompressedSize) + " the archive gives";
    const uint32_t actual = static_cast<uint32_t>(crc32(0, plain.data(), static_cast<uInt>(plain.size())));
    if (actual != entry.Crc) return "decompressed data fails its CRC check (damaged archive)";
    // For example, 100 plain bytes that deflate to 105 are stored as they are, with method 0. An
    // empty entry is always stored, since even an empty deflate stream takes a byte.
    data = DeflateRaw(plain.data(), plain.size(), 6);
    method = MethodDeflated;
    if (data.size() >= plain.size()) {
        data = std::move(plain);
        method = MethodStored;
    }
    return "";
}
