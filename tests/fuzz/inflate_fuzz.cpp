// libFuzzer target: any input through the program's decoder and the reference decoder, in
// refills whose size the input picks; any difference between the two is a crash.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>
#include "codec/inflate.h"
#include "tests/support/codec_doubles.h"
#include "tests/support/reference_inflate.h"

namespace {

template <typename T>
bool StartsWith(const std::vector<T>& whole, const std::vector<T>& part) {
    return part.size() <= whole.size() && std::equal(part.begin(), part.end(), whole.begin());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The first byte picks the refill size, so block boundaries move through the stream.
    const size_t chunk = 1 + data[0] * 16u;
    DecodeOptions options;
    options.MaxOutput = 4 << 20;         // the decoder itself sets no bound on its output
    options.MaxRefillsPastEnd = 1 << 16;  // past the end it keeps seeing the last byte
    // Both start from a zeroed window, so that a finding reproduces from its input alone.
    ResetWindow();
    ResetReferenceWindow();
    const int result = RunInflate(data + 1, size - 1, chunk, options);
    const ReferenceDecode reference = ReferenceInflate(data + 1, size - 1, options.MaxOutput);
    if (result == Unwound || reference.Result == ReferenceCut) {
        // Cut by a limit: what was handed over until then must begin what the other handed over.
        if (!StartsWith(reference.Flushes, Log.Flushes) && !StartsWith(Log.Flushes, reference.Flushes)) __builtin_trap();
        if (!StartsWith(reference.Output, Log.Output) && !StartsWith(Log.Output, reference.Output)) __builtin_trap();
    } else if (!CompareWithReference(result, Log.Flushes, Log.Output, reference).empty()) {
        __builtin_trap();
    }
    return 0;
}
