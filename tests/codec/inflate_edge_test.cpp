// The decoder on crafted streams: block kinds, invalid codes, code sets, matches, memory.
#include <gtest/gtest.h>
#include <zlib.h>
#include <string>
#include "codec/inflate.h"
#include "tests/support/codec_doubles.h"
#include "tests/support/deflate_writer.h"
#include "tests/support/test_data.h"

namespace {

using Symbols = std::vector<std::pair<unsigned, unsigned>>;

std::string Text(const std::vector<unsigned char>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Literal/length code of the dynamic test blocks: 'A' 1 bit, end of block and length 3
// (symbol 257) 2 bits each; nl = 258.
Symbols LiteralLengths() { return {{18, 54}, {1, 0}, {18, 127}, {18, 41}, {2, 0}, {2, 0}}; }
void WriteA(DeflateWriter& w) { w.Code(0, 1); }
void WriteEnd(DeflateWriter& w) { w.Code(2, 2); }
void WriteLength3(DeflateWriter& w) { w.Code(3, 2); }

Symbols Join(Symbols a, const Symbols& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct StreamCase {
    const char* Name;
    std::vector<unsigned char> Stream;
    int Result;
    std::string Output;  // checked when Result is 0
};

std::vector<StreamCase> Cases() {
    std::vector<StreamCase> cases;
    auto add = [&](const char* name, DeflateWriter& w, int result, std::string output = "") {
        cases.push_back({name, w.Finish(), result, std::move(output)});
    };
    {
        DeflateWriter w;
        w.StoredHeader(true, 0, 0xFFFF);
        add("empty stored block", w, 0);
    }
    {
        DeflateWriter w;
        w.StoredHeader(true, 3, 0xFFFF);
        add("NLEN not the complement of LEN", w, 1);
    }
    {
        DeflateWriter w;
        w.Header(true, 3);
        add("block type 3", w, 2);
    }
    {
        DeflateWriter w;
        w.Header(false, 1);
        FixedLiteral(w, 'K');
        FixedLiteral(w, 256);
        w.StoredHeader(false, 2, 0xFFFD);
        w.Byte('e');
        w.Byte('l');
        w.Header(true, 1);
        FixedLiteral(w, 'v');
        FixedLiteral(w, 256);
        add("fixed, stored and fixed blocks", w, 0, "Kelv");
    }
    for (unsigned symbol : {286u, 287u}) {
        DeflateWriter w;
        w.Header(true, 1);
        FixedLiteral(w, 'x');
        FixedLiteral(w, symbol);
        add("fixed literal/length symbol 286 or 287", w, 1);
    }
    for (unsigned code : {30u, 31u}) {
        DeflateWriter w;
        w.Header(true, 1);
        FixedLiteral(w, 'x');
        FixedLiteral(w, 257);
        w.Code(code, 5);
        add("fixed distance code 30 or 31", w, 1);
    }
    {
        DeflateWriter w;
        w.Header(true, 1);
        FixedLiteral(w, 'B');
        FixedLiteral(w, 285);  // length 258
        w.Code(0, 5);          // distance 1
        FixedLiteral(w, 256);
        add("distance 1 with length 258", w, 0, std::string(259, 'B'));
    }
    for (unsigned hlit : {30u, 31u}) {
        DeflateWriter w;
        DynamicHeader(w, true, hlit, 0, {});
        add("HLIT 30 or 31", w, 1);
    }
    for (unsigned hdist : {30u, 31u}) {
        DeflateWriter w;
        DynamicHeader(w, true, 1, hdist, {});
        add("HDIST 30 or 31", w, 1);
    }
    {
        // A single 1-bit distance code is accepted.
        DeflateWriter w;
        DynamicHeader(w, true, 1, 0, Join(LiteralLengths(), {{1, 0}}));
        WriteA(w);
        WriteLength3(w);
        w.Code(0, 1);
        WriteEnd(w);
        add("one 1-bit distance code", w, 0, "AAAA");
    }
    {
        DeflateWriter w;
        DynamicHeader(w, true, 1, 0, Join(LiteralLengths(), {{1, 0}}));
        WriteA(w);
        WriteLength3(w);
        w.Code(1, 1);
        add("the unused pattern of a 1-bit distance code", w, 1);
    }
    {
        // 16 first repeats length 0: three zeros, then 62 more before 'A'.
        DeflateWriter w;
        Symbols lengths = {{16, 0}, {18, 51}, {1, 0}, {18, 127}, {18, 41}, {2, 0}, {2, 0}, {1, 0}};
        DynamicHeader(w, true, 1, 0, lengths);
        WriteA(w);
        WriteEnd(w);
        add("code length 16 first", w, 0, "A");
    }
    {
        // nl = 259, nd = 3: three zeros run from the last literal/length into the distances.
        DeflateWriter w;
        DynamicHeader(w, true, 2, 2, Join(LiteralLengths(), {{17, 0}, {1, 0}}));
        WriteA(w);
        WriteA(w);
        WriteA(w);
        WriteLength3(w);
        w.Code(0, 1);  // distance 3
        WriteEnd(w);
        add("a repeat across into the distance lengths", w, 0, "AAAAAA");
    }
    {
        DeflateWriter w;
        DynamicHeader(w, true, 1, 0, Join(LiteralLengths(), {{17, 1}}));
        add("a repeat past the last length", w, 1);
    }
    {
        DeflateWriter w;
        DynamicHeader(w, true, 1, 0, Join(LiteralLengths(), {{0, 0}}));
        WriteA(w);
        WriteA(w);
        WriteEnd(w);
        add("no distance codes, literals only", w, 0, "AA");
    }
    {
        DeflateWriter w;
        DynamicHeader(w, true, 1, 0, Join(LiteralLengths(), {{0, 0}}));
        WriteA(w);
        WriteLength3(w);
        add("no distance codes, a length code", w, 1);
    }
    {
        // 'A' and end of block with 2 bits each leave two patterns unused.
        DeflateWriter w;
        DynamicHeader(w, true, 1, 0, {{18, 54}, {2, 0}, {18, 127}, {18, 41}, {2, 0}, {0, 0}, {1, 0}});
        add("an incomplete literal/length set", w, 1);
    }
    {
        DeflateWriter w;
        DynamicHeader(w, true, 1, 0, {{18, 54}, {1, 0}, {1, 0}, {18, 127}, {18, 40}, {1, 0}, {0, 0}, {1, 0}});
        add("an over-subscribed literal/length set", w, 2);
    }
    {
        DeflateWriter w;
        DynamicHeader(w, true, 1, 0, {{18, 127}, {18, 127}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}});
        add("no literal/length codes", w, 1);
    }
    return cases;
}

TEST(InflateEdges, CraftedStreams) {
    for (const StreamCase& c : Cases()) {
        SCOPED_TRACE(c.Name);
        for (size_t chunk : {size_t{1}, size_t{2048}}) {
            EXPECT_EQ(RunInflate(c.Stream.data(), c.Stream.size(), chunk), c.Result);
            if (c.Result == 0) {
                EXPECT_EQ(Text(Log.Output), c.Output);
                ASSERT_EQ(Log.Flushes.size(), 1u);
            } else {
                EXPECT_TRUE(Log.Flushes.empty());  // nothing handed over after a failure
            }
        }
    }
}

TEST(InflateEdges, StoredBlockOf65535Bytes) {
    const Bytes data = MakeRandom(65535);
    DeflateWriter w;
    w.StoredHeader(true, 65535, 0);
    for (unsigned char b : data) w.Byte(b);
    const Bytes stream = w.Finish();
    ASSERT_EQ(RunInflate(stream.data(), stream.size()), 0);
    EXPECT_EQ(Log.Flushes, (std::vector<unsigned>{32768, 32767}));
    EXPECT_TRUE(Log.Output == data);
}

// A stream of one match of length 4 from a distance of 24577 or more: it reaches before the
// stream's first byte.
Bytes FarMatchStream(unsigned distance) {
    DeflateWriter w;
    w.Header(true, 1);
    FixedLiteral(w, 258);  // length 4
    w.Code(29, 5);         // distances 24577 and up
    w.Bits(distance - 24577, 13);
    FixedLiteral(w, 256);
    return w.Finish();
}

// Matches read what the window holds across its end.
TEST(InflateEdges, MatchesAcrossTheWindow) {
    DeflateWriter first;
    first.StoredHeader(false, 32766, ~32766u & 0xFFFF);
    for (unsigned i = 0; i < 32766; i++) first.Byte(static_cast<uint8_t>('a' + i % 26));
    first.Header(true, 1);
    FixedLiteral(first, 257);  // length 3 from distance 4: crosses the window's end
    first.Code(3, 5);
    FixedLiteral(first, 256);
    const Bytes one = first.Finish();
    ASSERT_EQ(RunInflate(one.data(), one.size()), 0);
    EXPECT_EQ(Log.Flushes, (std::vector<unsigned>{32768, 1}));
    // Bytes 32762..32765 are "...", the copy writes 32766, 32767 and then 0.
    const std::string tail = Text(Log.Output).substr(32762);
    const std::string head = tail.substr(0, 4);
    EXPECT_EQ(tail, head + head.substr(0, 3));
}

// What zlib makes of a raw stream: whether it ends, and what it wrote.
int ZlibResult(const Bytes& stream, Bytes& output) {
    z_stream z{};
    inflateInit2(&z, -MAX_WBITS);
    output.assign(200000, 0);
    z.next_in = const_cast<unsigned char*>(stream.data());
    z.avail_in = static_cast<uInt>(stream.size());
    z.next_out = output.data();
    z.avail_out = static_cast<uInt>(output.size());
    const int result = inflate(&z, Z_FINISH);
    output.resize(output.size() - z.avail_out);
    inflateEnd(&z);
    return result;
}

// A match may reach back as far as its own stream has written, never before the stream's first
// byte into what the window holds of the stream before it: zlib's "invalid distance too far
// back". Each stream follows one of 40,000 other bytes, through the fast loop (input to spare)
// and the byte-at-a-time path (none).
TEST(InflateEdges, MatchesReachNoFurtherThanTheirStream) {
    const struct {
        unsigned Before;  // bytes the stream writes before its match
        unsigned Distance;
        bool Valid;
    } cases[] = {
        {0, 1, false},         {2, 2, true},         {2, 3, false},     {300, 300, true},      {300, 301, false},
        {32767, 32767, true},  {32767, 32768, false}, {32768, 32768, true}, {40000, 32768, true},
    };
    const Bytes previous = MakeBinary(40000);
    const Bytes previousStream = ZlibDeflate(previous, 6, Z_DEFAULT_STRATEGY);
    for (const auto& c : cases) {
        for (bool spare : {true, false}) {
            SCOPED_TRACE(std::to_string(c.Before) + " bytes, then distance " + std::to_string(c.Distance) +
                         (spare ? ", input to spare" : ", no input to spare"));
            DeflateWriter w;
            Bytes expected;
            if (c.Before) {
                w.StoredHeader(false, c.Before, ~c.Before & 0xFFFF);
                for (unsigned i = 0; i < c.Before; i++) expected.push_back(static_cast<uint8_t>('a' + i % 26));
                for (unsigned char byte : expected) w.Byte(byte);
            }
            w.Header(true, 1);
            FixedLiteral(w, 257);  // length 3
            FixedDistance(w, c.Distance);
            FixedLiteral(w, 256);
            Bytes stream = w.Finish();
            Bytes fromZlib;
            ASSERT_EQ(ZlibResult(stream, fromZlib), c.Valid ? Z_STREAM_END : Z_DATA_ERROR);
            if (spare) stream.resize(stream.size() + 64, 0);

            ASSERT_EQ(RunInflate(previousStream.data(), previousStream.size()), 0);
            const int result = RunInflate(stream.data(), stream.size());
            if (!c.Valid) {
                EXPECT_EQ(result, InflateBadData);
                continue;
            }
            ASSERT_EQ(result, 0);
            for (unsigned i = 0; i < 3; i++) expected.push_back(expected[expected.size() - c.Distance]);
            EXPECT_TRUE(Log.Output == expected);
            EXPECT_TRUE(Log.Output == fromZlib);
        }
    }
}

// Past the end of its input the decoder keeps the last byte; it must stop on its own as a bad
// stream after a few bytes of lookahead, not decode that byte for ever.
TEST(InflateEdges, InputCutShort) {
    const Bytes data = MakeText(100000);
    for (int strategy : {Z_DEFAULT_STRATEGY, Z_FIXED}) {
        const Bytes stream = ZlibDeflate(data, 6, strategy);
        for (size_t cut : {size_t{1}, size_t{100}, stream.size() / 2}) {
            DecodeOptions options;
            options.MaxOutput = 1 << 20;
            options.MaxRefillsPastEnd = 1 << 20;
            const int result = RunInflate(stream.data(), cut, 2048, options);
            EXPECT_TRUE(result == InflateBadData || result == InflateBadBlock) << "cut at " << cut << ": " << result;
            EXPECT_GT(Log.RefillsPastEnd, 0u);
            EXPECT_LE(Log.RefillsPastEnd, 8u);
        }
    }
}

#ifndef _WIN32
// Tables are built into the decoder's own storage: decoding allocates nothing, so it cannot
// run out of memory halfway through an entry.
TEST(InflateEdges, DecodingAllocatesNothing) {
    Allocator = AllocatorDouble{};
    const Bytes data = MakeText(300000);
    for (int strategy : {Z_DEFAULT_STRATEGY, Z_FIXED}) {
        const Bytes stream = ZlibDeflate(data, 9, strategy);
        CountingHeap = true;
        const int result = RunInflate(stream.data(), stream.size());
        CountingHeap = false;
        ASSERT_EQ(result, 0);
        EXPECT_TRUE(Log.Output == data);
    }
    EXPECT_EQ(Allocator.Calls, 0u);  // neither LocalAlloc nor new
}
#endif

// A stream cut off by an unwind out of FlushWindow leaves the window it was handing over; the
// next stream reads none of it and decodes as if nothing came before.
TEST(InflateEdges, UnwindThroughFlushWindow) {
    const Bytes data = MakeBinary(200000);
    const Bytes stream = ZlibDeflate(data, 6, Z_DEFAULT_STRATEGY);
    DecodeOptions options;
    options.MaxOutput = 40000;
    EXPECT_EQ(RunInflate(stream.data(), stream.size(), 2048, options), Unwound);
    ASSERT_EQ(Log.Flushes, (std::vector<unsigned>{32768, 32768}));

    const Bytes two = FarMatchStream(32768);
    EXPECT_EQ(RunInflate(two.data(), two.size()), InflateBadData);
    ASSERT_EQ(RunInflate(stream.data(), stream.size()), 0);
    EXPECT_TRUE(Log.Output == data);
}

}  // namespace
