// Inflate and UpdateCrc against zlib's raw inflate and crc32, on the same data in one process.
#include <benchmark/benchmark.h>
#include <zlib.h>
#include "codec/crc32.h"
#include "tests/support/codec_doubles.h"
#include "tests/support/test_data.h"

namespace {

constexpr size_t InputSize = 8 << 20;

struct Case {
    const char* Name;
    Bytes Data;
    Bytes Stream;
};

const Case& GetCase(int index) {
    static const std::vector<Case> cases = [] {
        std::vector<Case> all = {{"text", MakeText(InputSize), {}},
                                 {"binary", MakeBinary(InputSize), {}},
                                 {"runs", MakeRuns(InputSize), {}}};
        for (Case& c : all) c.Stream = ZlibDeflate(c.Data, 6, Z_DEFAULT_STRATEGY);
        return all;
    }();
    return cases[static_cast<size_t>(index)];
}

// The decoder as the program runs it: input in 2048-byte blocks, output in 32 KB windows.
void BM_Inflate(benchmark::State& state) {
    const Case& c = GetCase(static_cast<int>(state.range(0)));
    DecodeOptions options;
    options.ExactBlocks = false;
    Log.Output.reserve(c.Data.size());
    for (auto _ : state) {
        if (RunInflate(c.Stream.data(), c.Stream.size(), 2048, options) != 0 || Log.Output.size() != c.Data.size())
            state.SkipWithError("decode failed");
    }
    state.SetLabel(c.Name);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.Data.size()));
}

// zlib's raw inflate, fed the same 2048-byte blocks, writing 32 KB at a time.
void BM_ZlibInflate(benchmark::State& state) {
    const Case& c = GetCase(static_cast<int>(state.range(0)));
    Bytes out(c.Data.size());
    for (auto _ : state) {
        z_stream z{};
        inflateInit2(&z, -15);
        z.next_out = out.data();
        size_t fed = 0;
        int rc = Z_OK;
        while (rc == Z_OK) {
            if (z.avail_in == 0 && fed < c.Stream.size()) {
                size_t n = c.Stream.size() - fed < 2048 ? c.Stream.size() - fed : 2048;
                z.next_in = const_cast<Bytef*>(c.Stream.data() + fed);
                z.avail_in = static_cast<uInt>(n);
                fed += n;
            }
            size_t room = out.size() - z.total_out;
            z.avail_out = static_cast<uInt>(room < 32768 ? room : 32768);
            rc = inflate(&z, Z_NO_FLUSH);
        }
        if (rc != Z_STREAM_END || z.total_out != c.Data.size()) state.SkipWithError("zlib failed");
        inflateEnd(&z);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetLabel(c.Name);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.Data.size()));
}

void BM_UpdateCrc(benchmark::State& state) {
    const Case& c = GetCase(0);
    BuildCrcTable();
    for (auto _ : state) {
        Crc32.Register = 0xFFFFFFFF;
        for (size_t at = 0; at < c.Data.size(); at += 2048) UpdateCrc(c.Data.data() + at, 2048);
        benchmark::DoNotOptimize(Crc32.Register);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.Data.size()));
}

void BM_ZlibCrc32(benchmark::State& state) {
    const Case& c = GetCase(0);
    for (auto _ : state) {
        uLong crc = crc32(0, nullptr, 0);
        for (size_t at = 0; at < c.Data.size(); at += 2048) crc = crc32(crc, c.Data.data() + at, 2048);
        benchmark::DoNotOptimize(crc);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.Data.size()));
}

}  // namespace

BENCHMARK(BM_Inflate)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibInflate)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UpdateCrc)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibCrc32)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
