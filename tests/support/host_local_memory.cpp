// Host stand-in for the Windows local heap, with a switch to make an allocation fail.
#include <cstdlib>
#include "codec/local_memory.h"
#include "tests/support/codec_doubles.h"

AllocatorDouble Allocator;

extern "C" void* LocalAlloc(unsigned int flags, unsigned long bytes) {
    if (++Allocator.Calls == Allocator.FailAt) return nullptr;
    void* block = (flags & LMEM_ZEROINIT) ? std::calloc(1, bytes) : std::malloc(bytes);
    if (block) Allocator.Live++;
    return block;
}

extern "C" void* LocalFree(void* block) {
    if (block) Allocator.Live--;
    std::free(block);
    return nullptr;
}
