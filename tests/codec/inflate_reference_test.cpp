// The decoder against the reference decoder: zlib streams whole, cut short and with flipped
// bits, and garbage; results, window hand-overs and bytes must all agree.
#include <gtest/gtest.h>
#include <zlib.h>
#include <algorithm>
#include <string>
#include "tests/support/codec_doubles.h"
#include "tests/support/deflate_writer.h"
#include "tests/support/reference_inflate.h"
#include "tests/support/test_data.h"

namespace {

constexpr size_t RefillSizes[] = {1, 7, 2048, 32768};
constexpr unsigned FullWindow = 32768;

struct Lcg {
    uint32_t State;
    uint32_t Next() { return (State = State * 1664525u + 1013904223u) >> 8; }
};

::testing::AssertionResult SameDecode(const Bytes& stream, size_t chunk) {
    const int result = RunInflate(stream.data(), stream.size(), chunk);
    const std::string difference =
        CompareWithReference(result, Log.Flushes, Log.Output, ReferenceInflate(stream.data(), stream.size()));
    if (difference.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "refills of " << chunk << ": " << difference;
}

std::vector<std::pair<std::string, Bytes>> ZlibStreams() {
    const std::pair<const char*, Bytes> inputs[] = {{"text", MakeText(40000)},     {"binary", MakeBinary(40000)},
                                                    {"runs", MakeRuns(40000)},     {"short text", MakeText(3000, 7)},
                                                    {"short binary", MakeBinary(1500, 8)}};
    const struct {
        const char* Name;
        int Level, Strategy;
    } modes[] = {{"stored", 0, Z_DEFAULT_STRATEGY},  {"level 1", 1, Z_DEFAULT_STRATEGY},
                 {"level 6", 6, Z_DEFAULT_STRATEGY}, {"level 9", 9, Z_DEFAULT_STRATEGY},
                 {"fixed", 6, Z_FIXED},              {"Huffman only", 6, Z_HUFFMAN_ONLY},
                 {"RLE", 6, Z_RLE}};
    std::vector<std::pair<std::string, Bytes>> streams;
    for (const auto& [name, data] : inputs)
        for (const auto& mode : modes)
            streams.emplace_back(std::string(name) + ", " + mode.Name, ZlibDeflate(data, mode.Level, mode.Strategy));
    return streams;
}

// Each case from a zeroed window, so that a failure reproduces from its stream alone.
TEST(InflateReference, ZlibStreamsWholeCutAndFlipped) {
    Lcg rng{11};
    size_t turn = 0;
    auto check = [&](const Bytes& stream, size_t chunk, const std::string& what) {
        ResetWindow();
        ResetReferenceWindow();
        const ::testing::AssertionResult same = SameDecode(stream, chunk);
        EXPECT_TRUE(same) << what;
        return static_cast<bool>(same);
    };
    for (const auto& [name, stream] : ZlibStreams()) {
        for (size_t chunk : RefillSizes)
            if (!check(stream, chunk, name + ", whole")) return;
        for (size_t cut : {stream.size() / 8, stream.size() / 3, stream.size() / 2, stream.size() * 7 / 8,
                           stream.size() - 3, stream.size() - 1, size_t{0}}) {
            const Bytes shorter(stream.begin(), stream.begin() + cut);
            if (!check(shorter, RefillSizes[turn++ % 4], name + ", cut at " + std::to_string(cut))) return;
        }
        for (int flip = 0; flip < 24; flip++) {
            Bytes damaged = stream;
            const size_t bit = rng.Next() % (damaged.size() * 8);
            damaged[bit / 8] ^= static_cast<unsigned char>(1u << bit % 8);
            if (!check(damaged, RefillSizes[turn++ % 4], name + ", bit " + std::to_string(bit) + " flipped")) return;
        }
    }
}

// One window through the whole sequence: matches reaching back before their stream are bad
// data in both, and an empty stream reads the last byte of the one before.
TEST(InflateReference, GarbageInSequence) {
    ResetWindow();
    ResetReferenceWindow();
    // Every block type, 1 and 2 most of all; final or not in turn.
    constexpr unsigned BlockTypes[] = {1, 2, 0, 2, 1, 3};
    Lcg rng{5};
    for (unsigned n = 0; n < 2000; n++) {
        Bytes garbage(rng.Next() % 400);
        for (unsigned char& byte : garbage) byte = static_cast<unsigned char>(rng.Next());
        if (!garbage.empty())
            garbage[0] = static_cast<unsigned char>((garbage[0] & ~7u) | BlockTypes[n % 6] << 1 | n / 6 % 2);
        ASSERT_TRUE(SameDecode(garbage, RefillSizes[n % 4])) << "garbage stream " << n;
    }
}

// A fixed block that fills the window to a few bytes short of full, cut there and ended with
// a spread of byte values: how far each decoder goes on the repeated last byte shows in
// whether the full window is handed over and in how the stream ends.
TEST(InflateReference, CutJustShortOfAFullWindow) {
    for (unsigned shortBy = 1; shortBy <= 12; shortBy++) {
        DeflateWriter w;
        w.Header(false, 1);
        FixedLiteral(w, 'a');
        unsigned written = 1;
        for (; written + 258 <= FullWindow - shortBy; written += 258) {
            FixedLiteral(w, 285);  // length 258
            w.Code(0, 5);          // distance 1
        }
        for (; written < FullWindow - shortBy; written++) FixedLiteral(w, 'a');
        Bytes stream = w.Finish();
        stream.push_back(0);
        for (unsigned last = 0; last < 256; last += 7) {
            stream.back() = static_cast<unsigned char>(last);
            ResetWindow();
            ResetReferenceWindow();
            ASSERT_TRUE(SameDecode(stream, RefillSizes[last % 4])) << shortBy << " bytes short, last byte " << last;
        }
    }
}

}  // namespace
