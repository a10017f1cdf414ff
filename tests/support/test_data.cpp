// Builds the deterministic test inputs and compresses them with zlib.
#include "tests/support/test_data.h"
#include <zlib.h>

namespace {

struct Lcg {
    uint32_t state;
    uint32_t Next() { return (state = state * 1664525u + 1013904223u) >> 8; }
};

}  // namespace

Bytes MakeText(size_t size, uint32_t seed) {
    static const char* const words[] = {"the",    "archive", "folder", "of",     "and",      "extract", "a",
                                        "window", "file",    "to",     "in",     "password", "is",      "disk",
                                        "every",  "entry",   "name",   "volume", "with",     "progress"};
    Lcg rng{seed};
    Bytes out;
    out.reserve(size);
    while (out.size() < size) {
        std::string w = words[rng.Next() % 20];
        uint32_t r = rng.Next() % 16;
        w += r == 0 ? ".\r\n" : r == 1 ? ", " : " ";
        for (char c : w)
            if (out.size() < size) out.push_back(static_cast<unsigned char>(c));
    }
    return out;
}

Bytes MakeBinary(size_t size, uint32_t seed) {
    Lcg rng{seed};
    Bytes out;
    out.reserve(size);
    uint32_t offset = 0x1000;
    while (out.size() < size) {
        offset += rng.Next() % 64;
        const unsigned char record[16] = {static_cast<unsigned char>(offset), static_cast<unsigned char>(offset >> 8),
                                          static_cast<unsigned char>(offset >> 16), 0,
                                          static_cast<unsigned char>(rng.Next() % 8), 0, 0, 0,
                                          0x8B, static_cast<unsigned char>(0x40 + rng.Next() % 8), 0xFF, 0x15,
                                          static_cast<unsigned char>(rng.Next()), 0, 0x40, 0};
        for (unsigned char b : record)
            if (out.size() < size) out.push_back(b);
    }
    return out;
}

Bytes MakeRandom(size_t size, uint32_t seed) {
    Lcg rng{seed};
    Bytes out(size);
    for (auto& b : out) b = static_cast<unsigned char>(rng.Next());
    return out;
}

Bytes MakeRuns(size_t size, uint32_t seed) {
    Lcg rng{seed};
    Bytes out;
    out.reserve(size);
    while (out.size() < size) {
        unsigned char b = static_cast<unsigned char>(rng.Next() % 4 == 0 ? rng.Next() : 0);
        for (uint32_t n = 1 + rng.Next() % 600; n > 0 && out.size() < size; n--) out.push_back(b);
    }
    return out;
}

Bytes ZlibDeflate(const Bytes& data, int level, int strategy) {
    z_stream z{};
    deflateInit2(&z, level, Z_DEFLATED, -15, 8, strategy);
    Bytes out(deflateBound(&z, static_cast<uLong>(data.size())) + 16);
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}
