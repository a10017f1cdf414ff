// libFuzzer target: any input through Inflate, in refills whose size the input picks.
#include <cstddef>
#include <cstdint>
#include "codec/inflate.h"
#include "tests/support/codec_doubles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The first byte picks the refill size, so block boundaries move through the stream.
    const size_t chunk = 1 + data[0] * 16u;
    DecodeOptions options;
    options.MaxOutput = 4 << 20;         // the decoder itself sets no bound on its output
    options.MaxRefillsPastEnd = 1 << 16;  // past the end it keeps seeing the last byte
    RunInflate(data + 1, size - 1, chunk, options);
    return 0;
}
