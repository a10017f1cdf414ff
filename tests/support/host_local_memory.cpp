// Host stand-in for the Windows local heap, counting its calls.
#include <cstdlib>
#include "tests/support/codec_doubles.h"
#include "tests/support/local_memory.h"

AllocatorDouble Allocator;

extern "C" void* LocalAlloc(unsigned int flags, unsigned long bytes) {
    Allocator.Calls++;
    return (flags & LMEM_ZEROINIT) ? std::calloc(1, bytes) : std::malloc(bytes);
}

extern "C" void* LocalFree(void* block) {
    std::free(block);
    return nullptr;
}
