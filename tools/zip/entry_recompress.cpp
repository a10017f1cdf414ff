// Recompression with Deflate of entries decompressed through libarchive, where the build has it.
#include "tools/zip/entry_recompress.h"
#include <zlib.h>
#include <algorithm>
#include <functional>
#include "tools/zip/deflate_data.h"
#include "tools/zip/zip_format.h"
#ifdef SFXBUILD_RECOMPRESS
#include <archive.h>
#include <archive_entry.h>
#include "tools/io/progress_line.h"
#include "tools/zip/zip_writer.h"
#endif

namespace {

using Take = std::function<void(const unsigned char*, size_t)>;

#ifdef SFXBUILD_RECOMPRESS
// libarchive reads whole archives, so the entry is served to it as one of its own: a local
// header, the data read from the source in chunks, then a central directory and end record.
struct AloneArchive {
    // Head is the local header served first; Tail is the central directory and end record served
    // after the data.
    Bytes Head, Tail;
    const ByteSource* Source;
    // Offset is where the entry's compressed data starts in Source, Size is its compressed length,
    // and Done counts the bytes of it served so far.
    uint64_t Offset, Size, Done;
    int Part;  // 0 the header, 1 the data, 2 the tail, 3 the end
    Bytes Buffer;
    std::string Problem;  // a failed read of the source
};

// Each call serves the next piece: Head once, then the data one chunk per call (at most
// ChunkSize), then Tail once, then 0 to end. It returns -1 when a source read fails, with the
// reason kept in Problem. An entry of size 0 goes straight from Head to Tail.
la_ssize_t ReadAlone(archive*, void* opaque, const void** buffer) {
    auto& alone = *static_cast<AloneArchive*>(opaque);
    if (alone.Part == 1 && alone.Done < alone.Size) {
        const auto n = static_cast<size_t>(std::min<uint64_t>(ChunkSize, alone.Size - alone.Done));
        alone.Problem = alone.Source->ReadAt(alone.Offset + alone.Done, n, alone.Buffer);
        if (!alone.Problem.empty()) return -1;
        alone.Done += n;
        AdvanceProgress(n);
        *buffer = alone.Buffer.data();
        return static_cast<la_ssize_t>(n);
    }
    // Trace: Part 1 with all data served becomes 2, part points at Tail, and Part becomes 3. The
    // next call finds Part 3, so part is null and 0 ends the archive.
    if (alone.Part == 1) alone.Part = 2;
    const Bytes* part = alone.Part == 0 ? &alone.Head : alone.Part == 2 ? &alone.Tail : nullptr;
    alone.Part = alone.Part == 0 ? 1 : 3;
    if (!part) return 0;
    *buffer = part->data();
    return static_cast<la_ssize_t>(part->size());
}

// Hands take the entry's data decompressed, up to one byte past its size; "" or why not.
std::string Decompress(const ZipEntry& entry, const ByteSource& zip, const Take& take) {
    WrittenEntry header;
    header.Name = "entry";
    // The header written here carries the CRC and both sizes itself, so the descriptor bit is
    // cleared and libarchive looks for nothing after the data.
    header.Flags = entry.LocalFlags & ~FlagDescriptor;
    header.Method = entry.Method;
    header.Crc = entry.Crc;
    header.CompressedSize = entry.CompressedSize;
    header.UncompressedSize = entry.UncompressedSize;
    AloneArchive alone{LocalHeaderOf(header), {}, &zip, entry.DataOffset, entry.CompressedSize, 0, 0, {}, ""};
    // The central directory points back to offset 0 and starts right after Head and the data, as
    // ReadAlone serves them.
    alone.Tail = CentralDirectoryOf({header}, static_cast<uint32_t>(alone.Head.size() + entry.CompressedSize));

    archive* reader = archive_read_new();
    archive_read_support_format_zip(reader);
    archive_entry* found;
    std::string problem;
    if (archive_read_open(reader, &alone, nullptr, ReadAlone, nullptr) != ARCHIVE_OK ||
        archive_read_next_header(reader, &found) != ARCHIVE_OK) {
        problem = archive_error_string(reader);
    } else {
        unsigned char buffer[65536];
        uint64_t size = 0;
        la_ssize_t n;
        // A chunk is taken only while the count so far is at most UncompressedSize, so data longer
        // than the archive claims stops early. It still stops late enough for RecompressEntry's
        // size check to fail.
        while ((n = archive_read_data(reader, buffer, sizeof buffer)) > 0 && size <= entry.UncompressedSize) {
            take(buffer, static_cast<size_t>(n));
            size += static_cast<uint64_t>(n);
        }
        if (n < 0) problem = archive_error_string(reader);
    }
    archive_read_free(reader);
    // A failed source read makes ReadAlone return -1, so libarchive fails as well; the read's own
    // reason is reported instead of libarchive's.
    if (!alone.Problem.empty()) return alone.Problem;
    return problem.empty() ? "" : "the builder cannot decompress it (libarchive: " + problem + ")";
}
#else
std::string Decompress(const ZipEntry&, const ByteSource&, const Take&) {
    return "this build of sfxbuild cannot recompress it; only stored (0) and deflated (8) are supported";
}
#endif

}  // namespace

// Any method number not listed here gives "unknown".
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

std::string RecompressEntry(const ZipEntry& entry, const ByteSource& zip, uint16_t& method, ByteSink out) {
    // start marks where this entry's output begins, so a stored copy can replace the deflated one.
    const uint64_t start = out.Size();
    uint64_t size = 0;
    uint32_t crc = 0;
    std::string problem;
    {
        DeflateStream deflater(6, [&out](const unsigned char* data, size_t n) { out.Write(data, n); });
        problem = Decompress(entry, zip, [&](const unsigned char* data, size_t n) {
            // The CRC and size are taken over the decompressed data and checked against the
            // entry's below.
            crc = static_cast<uint32_t>(crc32_z(crc, data, n));
            size += n;
            deflater.Add(data, n);
        });
        if (problem.empty()) deflater.Finish();
    }
    if (!problem.empty()) return problem;
    if (size != entry.UncompressedSize)
        return "decompressed to " + std::to_string(size) + " bytes, not the " + std::to_string(entry.UncompressedSize) +
               " the archive gives";
    if (crc != entry.Crc) return "decompressed data fails its CRC check (damaged archive)";
    method = MethodDeflated;
    // Deflate is kept only when it shrinks the data. For example, 1000 bytes deflated to 1010 are
    // cut off again and the entry is stored; an equal size is stored too.
    if (out.Size() - start < size) return "";
    out.Truncate(start);
    method = MethodStored;
    // This second pass writes the plain bytes, whose CRC and size the first pass already checked.
    // method is already 0 if this pass fails.
    return Decompress(entry, zip, [&out](const unsigned char* data, size_t n) { out.Write(data, n); });
}
