// The decoder against zlib: every level and strategy over varied inputs, in varied refills.
#include <gtest/gtest.h>
#include <zlib.h>
#include "codec/crc32.h"
#include "tests/support/codec_doubles.h"
#include "tests/support/test_data.h"

namespace {

struct Input {
    const char* Name;
    Bytes Data;
};

const std::vector<Input>& Inputs() {
    static const std::vector<Input> inputs = [] {
        Bytes mixed = MakeText(1 << 20);
        for (const Bytes& part : {MakeBinary(1 << 20), MakeRandom(512 << 10), MakeRuns(1 << 20), MakeText(300000, 9)})
            mixed.insert(mixed.end(), part.begin(), part.end());
        return std::vector<Input>{{"empty", {}},
                                  {"one byte", {'K'}},
                                  {"32768 bytes", MakeText(32768)},
                                  {"65535 bytes", MakeBinary(65535)},
                                  {"text", MakeText(200000)},
                                  {"binary", MakeBinary(200000)},
                                  {"random", MakeRandom(100000)},
                                  {"runs", MakeRuns(200000)},
                                  {"several MB", mixed}};
    }();
    return inputs;
}

// Decodes and checks output, CRC and the window hand-overs: full windows, then one last.
void ExpectRoundTrip(const Input& in, const Bytes& stream, size_t chunk, const std::string& what) {
    SCOPED_TRACE(what + ", " + in.Name + ", refills of " + std::to_string(chunk));
    ASSERT_EQ(RunInflate(stream.data(), stream.size(), chunk), 0);
    ASSERT_EQ(Log.Output.size(), in.Data.size());
    ASSERT_TRUE(Log.Output == in.Data);
    ASSERT_EQ(Log.Flushes.size(), in.Data.size() / 32768 + 1);
    for (size_t i = 0; i + 1 < Log.Flushes.size(); i++) ASSERT_EQ(Log.Flushes[i], 32768u);
    ASSERT_EQ(Log.Flushes.back(), in.Data.size() % 32768);

    BuildCrcTable();
    Crc32.Register = 0xFFFFFFFF;
    UpdateCrc(Log.Output.data(), static_cast<uint32_t>(Log.Output.size()));
    EXPECT_EQ(~Crc32.Register, static_cast<uint32_t>(crc32(0, in.Data.data(), static_cast<uInt>(in.Data.size()))));
}

TEST(InflateZlib, EveryLevel) {
    for (const Input& in : Inputs())
        for (int level = 0; level <= 9; level++)
            ExpectRoundTrip(in, ZlibDeflate(in.Data, level, Z_DEFAULT_STRATEGY), 2048, "level " + std::to_string(level));
}

TEST(InflateZlib, EveryStrategy) {
    const std::pair<int, const char*> strategies[] = {
        {Z_FILTERED, "filtered"}, {Z_HUFFMAN_ONLY, "Huffman only"}, {Z_RLE, "RLE"}, {Z_FIXED, "fixed"}};
    for (const Input& in : Inputs())
        for (auto [strategy, name] : strategies)
            for (int level : {1, 6, 9}) ExpectRoundTrip(in, ZlibDeflate(in.Data, level, strategy), 2048, name);
}

// Refills of every size move the boundaries between the fast and careful paths.
TEST(InflateZlib, AnyRefillSize) {
    for (const Input& in : Inputs()) {
        if (in.Data.size() > 300000) continue;
        for (int level : {0, 1, 9}) {
            Bytes stream = ZlibDeflate(in.Data, level, Z_DEFAULT_STRATEGY);
            for (size_t chunk : {size_t{1}, size_t{3}, size_t{17}, size_t{4099}, stream.size() + 1})
                ExpectRoundTrip(in, stream, chunk, "level " + std::to_string(level));
        }
    }
}

// Bytes after the stream are neither pulled into a new refill nor needed.
TEST(InflateZlib, StopsInsideTrailingBytes) {
    const Bytes data = MakeText(5000);
    Bytes stream = ZlibDeflate(data, 6, Z_DEFAULT_STRATEGY);
    const size_t size = stream.size();
    stream.resize(size + 4096, 0xAB);
    ASSERT_EQ(RunInflate(stream.data(), stream.size(), size), 0);
    EXPECT_TRUE(Log.Output == data);
    EXPECT_LE(Log.Refills, 2u);  // at most the one look-ahead byte comes from the second block
}

}  // namespace
