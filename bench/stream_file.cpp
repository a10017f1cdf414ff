// Writes and reads the files of deflated streams that the benchmarks share.
#include "bench/stream_file.h"
#include <cstdio>

namespace {

bool PutWord(std::FILE* f, uint32_t value) {
    // Little-endian: the least significant byte comes first, whatever the host's byte order.
    const unsigned char bytes[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                                    static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
    return std::fwrite(bytes, 1, 4, f) == 4;
}

bool GetWord(std::FILE* f, uint32_t& value) {
    unsigned char bytes[4];
    if (std::fread(bytes, 1, 4, f) != 4) return false;
    // The top byte is widened before its shift, because an int shifted left by 24 could reach its
    // sign bit.
    value = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    return true;
}

}  // namespace

bool WriteStreams(const std::string& path, const std::vector<StreamRecord>& streams) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = true;
    // Once a write fails, && skips the remaining writes, but the file is still closed.
    for (const StreamRecord& s : streams)
        ok = ok && PutWord(f, s.RawSize) && PutWord(f, static_cast<uint32_t>(s.Deflated.size())) && PutWord(f, s.Crc) &&
             std::fwrite(s.Deflated.data(), 1, s.Deflated.size(), f) == s.Deflated.size();
    return std::fclose(f) == 0 && ok;
}

bool ReadStreams(const std::string& path, std::vector<StreamRecord>& streams) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    streams.clear();
    bool ok = true;
    uint32_t rawSize, deflatedSize, crc;
    // A missing RawSize word ends the file cleanly, while a partial header or short data sets ok
    // to false.
    while (ok && GetWord(f, rawSize)) {
        ok = GetWord(f, deflatedSize) && GetWord(f, crc);
        if (!ok) break;
        streams.push_back({rawSize, crc, std::vector<unsigned char>(deflatedSize)});
        ok = std::fread(streams.back().Deflated.data(), 1, deflatedSize, f) == deflatedSize;
    }
    std::fclose(f);
    // A file with no records counts as a failure.
    return ok && !streams.empty();
}
