// Times the decoder as the stub builds it against zlib, on the files of deflated streams the host benchmark wrote.
#include <windows.h>
#include <zlib.h>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>
#include "bench/stream_file.h"
#include "codec/inflate.h"
#include "engine/entry_input.h"
#include "tests/support/codec_doubles.h"

namespace {

constexpr int Runs = 5;
constexpr double MinRunSeconds = 0.5;

std::vector<unsigned char> Output;  // zlib's whole-buffer target
z_stream Zlib;

// Decodes one stream and returns its bytes, or null when it does not give RawSize bytes.
// Ours is fed as the reader feeds it: InputBlockSize bytes at a time, output in windows.
const unsigned char* DecodeOurs(const StreamRecord& s) {
    DecodeOptions options;
    options.ExactBlocks = false;
    const int result = RunInflate(s.Deflated.data(), s.Deflated.size(), InputBlockSize, options);
    return result == InflateOk && Log.Output.size() == s.RawSize ? Log.Output.data() : nullptr;
}

// All input and an output buffer of the whole size in one call.
const unsigned char* DecodeZlib(const StreamRecord& s) {
    inflateReset(&Zlib);
    Zlib.next_in = const_cast<Bytef*>(s.Deflated.data());
    Zlib.avail_in = static_cast<uInt>(s.Deflated.size());
    Zlib.next_out = Output.data();
    Zlib.avail_out = s.RawSize;
    return inflate(&Zlib, Z_FINISH) == Z_STREAM_END && Zlib.total_out == s.RawSize ? Output.data() : nullptr;
}

using Decoder = const unsigned char* (*)(const StreamRecord&);

bool DecodesExactly(Decoder decode, const std::vector<StreamRecord>& streams) {
    for (const StreamRecord& s : streams) {
        const unsigned char* out = decode(s);
        if (!out || crc32(0, out, s.RawSize) != s.Crc) return false;
    }
    return true;
}

// The thread's processor time: others' work on a shared machine does not count. Wine counts it
// in 10 ms ticks, hence runs of half a second at least.
double ThreadSeconds() {
    FILETIME created, exited, kernel, user;
    GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
    const auto ticks = [](const FILETIME& t) {
        return static_cast<uint64_t>(t.dwHighDateTime) << 32 | t.dwLowDateTime;
    };
    return static_cast<double>(ticks(kernel) + ticks(user)) / 1e7;
}

// Bytes per second over whole decodes of every stream, repeated until MinRunSeconds have
// passed; 0 when one fails.
double RateOfRun(Decoder decode, const std::vector<StreamRecord>& streams, double rawSize) {
    const double start = ThreadSeconds();
    double seconds = 0, bytes = 0;
    while (seconds < MinRunSeconds) {
        for (const StreamRecord& s : streams)
            if (!decode(s)) return 0;
        bytes += rawSize;
        seconds = ThreadSeconds() - start;
    }
    return bytes / seconds;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The input's name: the file name without its folder and extension.
std::string InputName(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return name.substr(0, name.find('.'));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: decode_timing FILE.streams...\n");
        return 2;
    }
    inflateInit2(&Zlib, -15);
    std::printf("%d-bit build, thread time, median of %d runs each, interleaved\n", static_cast<int>(sizeof(void*) * 8),
                Runs);
    std::printf("%-15s %9s %12s %12s %10s\n", "input", "size", "ours", "zlib", "ours/zlib");
    for (int i = 1; i < argc; i++) {
        std::vector<StreamRecord> streams;
        if (!ReadStreams(argv[i], streams)) {
            std::fprintf(stderr, "decode_timing: cannot read %s\n", argv[i]);
            return 1;
        }
        double rawSize = 0;
        size_t largest = 0;
        for (const StreamRecord& s : streams) {
            rawSize += s.RawSize;
            largest = std::max<size_t>(largest, s.RawSize);
        }
        Output.resize(largest);
        Log.Output.reserve(largest);
        if (!DecodesExactly(DecodeOurs, streams) || !DecodesExactly(DecodeZlib, streams)) {
            std::fprintf(stderr, "decode_timing: %s does not decode to its bytes\n", argv[i]);
            return 1;
        }
        std::vector<double> ours, zlib;
        for (int run = 0; run < Runs; run++) {
            ours.push_back(RateOfRun(DecodeOurs, streams, rawSize));
            zlib.push_back(RateOfRun(DecodeZlib, streams, rawSize));
            if (ours.back() == 0 || zlib.back() == 0) {
                std::fprintf(stderr, "decode_timing: a decode of %s failed\n", argv[i]);
                return 1;
            }
        }
        const double oursRate = Median(ours) / 1e6, zlibRate = Median(zlib) / 1e6;
        std::printf("%-15s %6.1f MB %7.0f MB/s %7.0f MB/s %10.2f\n", InputName(argv[i]).c_str(), rawSize / 1e6,
                    oursRate, zlibRate, oursRate / zlibRate);
    }
    inflateEnd(&Zlib);
    return 0;
}
