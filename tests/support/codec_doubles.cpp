// Doubles for the decoder's byte source, output and fatal-error path, used by tests and tools.
#include "tests/support/codec_doubles.h"
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <memory>
#include "codec/inflate.h"
#include "codec/inflate_io.h"

DecodeLog Log;
bool CountingHeap;

namespace {

const unsigned char* Source;
size_t SourceSize, SourceAt, Chunk;
DecodeOptions Options;
std::unique_ptr<unsigned char[]> Block;
std::jmp_buf Recovery;

[[noreturn]] void Unwind() {
    CountingHeap = false;  // the doubles that would put it back are left
    std::longjmp(Recovery, 1);
}

// The frame that arms the recovery point holds nothing with a destructor.
int InflateWithRecovery() {
    if (setjmp(Recovery)) return Unwound;
    return Inflate();
}

uint32_t RefillFromSource() {
    if (SourceAt == SourceSize) {
        if (++Log.RefillsPastEnd > Options.MaxRefillsPastEnd) Unwind();
        return 0;
    }
    size_t n = SourceSize - SourceAt < Chunk ? SourceSize - SourceAt : Chunk;
    if (Options.ExactBlocks) {
        Block.reset(new unsigned char[n]);
        std::memcpy(Block.get(), Source + SourceAt, n);
        InflateInput.Cursor = Block.get();
    } else {
        InflateInput.Cursor = Source + SourceAt;
    }
    SourceAt += n;
    Log.Refills++;
    InflateInput.Left = static_cast<uint32_t>(n);
    return static_cast<uint32_t>(n);
}

void CollectWindow(unsigned count) {
    Log.Flushes.push_back(count);
    if (Log.Output.size() + count > Options.MaxOutput) Unwind();
    Log.Output.insert(Log.Output.end(), InflateDecoder.Window, InflateDecoder.Window + count);
}

}  // namespace

// What the doubles allocate is not the decoder's; they unwind with nothing to put back.
uint32_t RefillInput() {
    const bool counting = CountingHeap;
    CountingHeap = false;
    const uint32_t delivered = RefillFromSource();
    CountingHeap = counting;
    return delivered;
}

void FlushWindow(unsigned count) {
    const bool counting = CountingHeap;
    CountingHeap = false;
    CollectWindow(count);
    CountingHeap = counting;
}

void EnsureWindow() {
    static unsigned char* buffer = static_cast<unsigned char*>(std::calloc(WindowBufferSize, 1));
    if (InflateDecoder.WindowBuffer != buffer) SetWindowBuffer(buffer);
}

void ResetWindow() {
    EnsureWindow();
    std::memset(InflateDecoder.WindowBuffer, 0, WindowBufferSize);
    SetWindowBuffer(InflateDecoder.WindowBuffer);
    InflateDecoder.ByteCell = 0;
}

int RunInflate(const unsigned char* data, size_t size, size_t chunk, DecodeOptions options) {
    EnsureWindow();
    Log.Output.clear();  // keeps its capacity from one run to the next
    Log.Flushes.clear();
    Log.Refills = Log.RefillsPastEnd = 0;
    Source = data;
    SourceSize = size;
    SourceAt = 0;
    Chunk = chunk;
    Options = options;
    InflateInput = {nullptr, 0};
    int result = InflateWithRecovery();
    Block.reset();
    InflateInput = {nullptr, 0};
    return result;
}
