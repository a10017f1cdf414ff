// Decoding and CRC-32 on real and generated data: ours against zlib and libdeflate in one process.
#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <zlib.h>
#include <cstdio>
#include <cstring>
#include <string>
#include "bench/bench_inputs.h"
#include "codec/crc32.h"
#include "codec/inflate.h"
#include "engine/entry_input.h"
#include "tests/support/codec_doubles.h"

namespace {

// The order of Impl indexes both ImplNames and the checked table, and ImplCount is the number of
// decoders.
enum Impl { Ours, Zlib, Libdeflate, ImplCount };
const char* const ImplNames[ImplCount] = {"ours", "zlib", "libdeflate"};

// What the whole-buffer decoders keep from one stream to the next.
struct WholeBufferState {
    z_stream Zlib;
    libdeflate_decompressor* Libdeflate;
    std::vector<unsigned char> Output;
};
// As a global it starts zeroed, so a null Libdeflate means that neither whole-buffer decoder has
// been set up yet.
WholeBufferState Whole;

void PrepareWholeBuffer(const BenchInput& input) {
    if (!Whole.Libdeflate) {
        // Window bits of -15 make zlib read raw deflate data with no zlib header or trailer, the
        // same form libdeflate_deflate_decompress expects.
        inflateInit2(&Whole.Zlib, -15);
        Whole.Libdeflate = libdeflate_alloc_decompressor();
    }
    // Output only grows, to the largest RawSize of any input benchmarked so far, so the
    // whole-buffer decoders always have room.
    for (const StreamRecord& s : input.Streams)
        if (s.RawSize > Whole.Output.size()) Whole.Output.resize(s.RawSize);
}

// Decodes one stream and returns its bytes, or null when it does not give RawSize bytes.
// Ours is fed as the reader feeds it: InputBlockSize bytes at a time, output in windows.
const unsigned char* DecodeStream(Impl impl, const StreamRecord& s) {
    switch (impl) {
        case Ours: {
            DecodeOptions options;
            options.ExactBlocks = false;
            const int result = RunInflate(s.Deflated.data(), s.Deflated.size(), InputBlockSize, options);
            // The run's output is read back from Log.Output; a failed run, or one that gives the
            // wrong length, returns null.
            return result == InflateOk && Log.Output.size() == s.RawSize ? Log.Output.data() : nullptr;
        }
        case Zlib: {
            // inflateReset reuses the state from inflateInit2 and clears total_out for this
            // stream.
            inflateReset(&Whole.Zlib);
            Whole.Zlib.next_in = const_cast<Bytef*>(s.Deflated.data());
            Whole.Zlib.avail_in = static_cast<uInt>(s.Deflated.size());
            Whole.Zlib.next_out = Whole.Output.data();
            // The output space is exactly RawSize bytes, so with Z_FINISH zlib returns
            // Z_STREAM_END only when the whole stream fits in this one call.
            Whole.Zlib.avail_out = s.RawSize;
            const int rc = inflate(&Whole.Zlib, Z_FINISH);
            return rc == Z_STREAM_END && Whole.Zlib.total_out == s.RawSize ? Whole.Output.data() : nullptr;
        }
        default: {
            size_t got = 0;
            const libdeflate_result rc = libdeflate_deflate_decompress(Whole.Libdeflate, s.Deflated.data(),
                                                                       s.Deflated.size(), Whole.Output.data(),
                                                                       s.RawSize, &got);
            // Passing &got lets libdeflate succeed on a stream that ends early, which is why got
            // is also compared with RawSize.
            return rc == LIBDEFLATE_SUCCESS && got == s.RawSize ? Whole.Output.data() : nullptr;
        }
    }
}

// Once per decoder and input, before timing: every stream must give back its raw bytes.
bool DecodesExactly(Impl impl, const BenchInput& input, int index) {
    // Google Benchmark may call BM_Decode several times for one benchmark, so the check runs only
    // on the first call for each decoder and input.
    static bool checked[ImplCount][BenchInputCount];
    if (checked[impl][index]) return true;
    for (size_t i = 0; i < input.Streams.size(); i++) {
        const unsigned char* out = DecodeStream(impl, input.Streams[i]);
        // Only Raw[i].size() bytes are compared, because DecodeStream has already returned null
        // unless the length is RawSize.
        if (!out || std::memcmp(out, input.Raw[i].data(), input.Raw[i].size()) != 0) return false;
    }
    // A failure leaves the flag unset, so the check runs again on the next call.
    return checked[impl][index] = true;
}

void BM_Decode(benchmark::State& state, Impl impl, int index) {
    const BenchInput& input = GetBenchInput(index);
    PrepareWholeBuffer(input);
    if (!DecodesExactly(impl, input, index)) {
        state.SkipWithError("the decoded bytes differ from the input");
        return;
    }
    for (auto _ : state) {
        bool ok = true;
        // The && skips the remaining streams of this iteration once one has failed.
        for (const StreamRecord& s : input.Streams) ok = ok && DecodeStream(impl, s);
        if (!ok) {
            state.SkipWithError("decode failed");
            break;
        }
    }
    // Throughput is counted in raw bytes, so every decoder's rate refers to the same amount of
    // output.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.RawSize));
}

// Ours in window-sized pieces, as the sink hands them over; the others a whole file at a time.
uint32_t Crc(Impl impl, const std::vector<unsigned char>& bytes) {
    const auto size = static_cast<uint32_t>(bytes.size());
    switch (impl) {
        case Ours:
            // The register is preset to all ones and complemented at the end, the conditioning of
            // standard CRC-32, so the result matches zlib's crc32 started from 0.
            Crc32.Register = 0xFFFFFFFF;
            // Example: 2.5 windows of bytes give three calls, the last with half a window.
            for (uint32_t at = 0; at < size; at += WindowSize)
                UpdateCrc(bytes.data() + at, size - at < WindowSize ? size - at : WindowSize);
            return ~Crc32.Register;
        case Zlib: return static_cast<uint32_t>(crc32(0, bytes.data(), size));
        default: return libdeflate_crc32(0, bytes.data(), size);
    }
}

void BM_Crc(benchmark::State& state, Impl impl) {
    const BenchInput& input = GetBenchInput(0);
    BuildCrcTable();
    for (size_t i = 0; i < input.Raw.size(); i++)
        if (Crc(impl, input.Raw[i]) != input.Streams[i].Crc) {
            state.SkipWithError("wrong CRC");
            return;
        }
    for (auto _ : state)
        for (const auto& bytes : input.Raw) benchmark::DoNotOptimize(Crc(impl, bytes));
    // Only the mixed corpus is used, so RawSize here is the total size of the corpus.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.RawSize));
}

// --write_inputs=DIR writes each input's streams to DIR/NAME.streams for the Windows timing program.
bool WriteInputs(const std::string& folder) {
    for (int i = 0; i < BenchInputCount; i++) {
        const std::string path = folder + "/" + BenchInputNames[i] + ".streams";
        const BenchInput& input = GetBenchInput(i);
        // The first write failure stops the loop, leaving the later inputs unwritten.
        if (!WriteStreams(path, input.Streams)) {
            std::fprintf(stderr, "codec_bench: cannot write %s\n", path.c_str());
            return false;
        }
        size_t deflated = 0;
        for (const StreamRecord& s : input.Streams) deflated += s.Deflated.size();
        std::printf("%-15s %5zu streams, %6.1f MB deflated to %5.1f MB\n", input.Name, input.Streams.size(),
                    input.RawSize / 1e6, deflated / 1e6);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const std::string writeFlag = "--write_inputs=";
    for (int i = 1; i < argc; i++) {
        // benchmark::Initialize has already removed the flags it recognizes from argv, so every
        // argument left must be --write_inputs=; each one writes all inputs into its folder, and
        // the benchmarks still run afterwards.
        if (std::strncmp(argv[i], writeFlag.c_str(), writeFlag.size()) != 0) {
            std::fprintf(stderr, "codec_bench: unknown argument %s\n", argv[i]);
            return 2;
        }
        if (!WriteInputs(argv[i] + writeFlag.size())) return 1;
    }
    // Benchmarks are named decoder/input, such as zlib/logs, and the CRC benchmarks crc/decoder.
    for (int input = 0; input < BenchInputCount; input++)
        for (int impl = 0; impl < ImplCount; impl++)
            benchmark::RegisterBenchmark((std::string(ImplNames[impl]) + "/" + BenchInputNames[input]).c_str(),
                                         BM_Decode, static_cast<Impl>(impl), input)
                ->Unit(benchmark::kMillisecond);
    for (int impl = 0; impl < ImplCount; impl++)
        benchmark::RegisterBenchmark((std::string("crc/") + ImplNames[impl]).c_str(), BM_Crc, static_cast<Impl>(impl))
            ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
