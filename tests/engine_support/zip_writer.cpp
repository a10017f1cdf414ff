// The test archive writer: local headers, data, descriptors, central directory, end record.
#include "tests/engine_support/zip_writer.h"
#include <zlib.h>
#include "codec/zip_crypt.h"
#include "tests/support/test_data.h"

namespace {

void Put16(Bytes& out, uint32_t v) {
    out.push_back(static_cast<unsigned char>(v));
    out.push_back(static_cast<unsigned char>(v >> 8));
}
void Put32(Bytes& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// Encrypts as the traditional cipher does: keys advance with each plain byte.
Bytes Encrypt(const Bytes& plain, const char* password, unsigned char check) {
    Bytes header(12);
    for (size_t i = 0; i < 11; i++) header[i] = static_cast<unsigned char>(i * 37 + 5);
    header[11] = check;
    Bytes all = header;
    all.insert(all.end(), plain.begin(), plain.end());
    InitKeys(password);
    for (auto& b : all) {
        unsigned char p = b;
        b = p ^ DecryptByte();
        UpdateKeys(p);
    }
    return all;
}

}  // namespace

uint32_t CrcOf(const Bytes& data) { return static_cast<uint32_t>(crc32(0, data.data(), static_cast<uInt>(data.size()))); }

Bytes MakeZip(const std::vector<CraftedEntry>& entries) {
    Bytes out, central;
    for (const CraftedEntry& e : entries) {
        const uint32_t offset = static_cast<uint32_t>(out.size());
        const uint32_t crc = CrcOf(e.Data) ^ (e.WrongCrc ? 0x10000u : 0);
        Bytes data = !e.Compressed.empty() ? e.Compressed : e.Method == 8 ? ZlibDeflate(e.Data, 6, Z_DEFAULT_STRATEGY) : e.Data;
        uint16_t flags = e.Flags;
        if (e.Password) {
            flags |= 1;
            const unsigned char check = (flags & 8) ? static_cast<unsigned char>(e.DosTime >> 8) : static_cast<unsigned char>(crc >> 24);
            data = Encrypt(data, e.Password, check);
        }
        const uint32_t size = e.UncompressedSize != UINT32_MAX ? e.UncompressedSize : static_cast<uint32_t>(e.Data.size());
        const uint32_t compressedSize =
            e.CompressedSize != UINT32_MAX ? e.CompressedSize : static_cast<uint32_t>(data.size());
        auto header = [&](Bytes& b, bool sizesKnown) {
            Put16(b, 20);
            Put16(b, flags);
            Put16(b, e.Method);
            Put16(b, e.DosTime);
            Put16(b, e.DosDate);
            Put32(b, sizesKnown ? crc : 0);
            Put32(b, sizesKnown ? compressedSize : 0);
            Put32(b, sizesKnown ? size : 0);
            Put16(b, static_cast<uint32_t>(e.Name.size()));
            Put16(b, static_cast<uint32_t>(e.Extra.size()));
        };
        Put32(out, 0x04034b50);
        header(out, !e.ZeroLocalSizes);
        out.insert(out.end(), e.Name.begin(), e.Name.end());
        out.insert(out.end(), e.Extra.begin(), e.Extra.end());
        out.insert(out.end(), data.begin(), data.end());
        if (flags & 8) {
            Put32(out, 0x08074b50);
            Put32(out, crc);
            Put32(out, compressedSize);
            Put32(out, size);
        }
        Put32(central, 0x02014b50);
        Put16(central, 20);
        header(central, true);
        Put16(central, 0);  // comment
        Put16(central, 0);  // disk
        Put16(central, 0);
        Put32(central, 0);
        Put32(central, offset);
        central.insert(central.end(), e.Name.begin(), e.Name.end());
        central.insert(central.end(), e.Extra.begin(), e.Extra.end());
    }
    const uint32_t centralOffset = static_cast<uint32_t>(out.size());
    out.insert(out.end(), central.begin(), central.end());
    Put32(out, 0x06054b50);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, static_cast<uint32_t>(entries.size()));
    Put16(out, static_cast<uint32_t>(entries.size()));
    Put32(out, static_cast<uint32_t>(central.size()));
    Put32(out, centralOffset);
    Put16(out, 0);
    return out;
}

uint32_t GetLe32(const Bytes& bytes, size_t at) {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

void PutLe16(Bytes& bytes, size_t at, unsigned value) {
    bytes[at] = static_cast<unsigned char>(value);
    bytes[at + 1] = static_cast<unsigned char>(value >> 8);
}

void PutLe32(Bytes& bytes, size_t at, uint32_t value) {
    PutLe16(bytes, at, value & 0xFFFF);
    PutLe16(bytes, at + 2, value >> 16);
}

Bytes PlacedAt(const Bytes& zip, uint32_t base) {
    Bytes placed = zip;
    // MakeZip writes no comment: the end record is the last 22 bytes.
    const size_t end = placed.size() - 22;
    const uint32_t centralOffset = GetLe32(placed, end + 16);
    for (size_t p = centralOffset; p < end;) {
        PutLe32(placed, p + 42, GetLe32(placed, p + 42) + base);
        p += 46 + (placed[p + 28] | placed[p + 29] << 8) + (placed[p + 30] | placed[p + 31] << 8) +
             (placed[p + 32] | placed[p + 33] << 8);
    }
    PutLe32(placed, end + 16, centralOffset + base);
    return placed;
}
