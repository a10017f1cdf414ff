// Host operator new that counts its calls while CountingHeap is set: the decoder's own
// allocations, for the test that it makes none.
#include <cstdlib>
#include <new>
#include "tests/support/codec_doubles.h"

namespace {

void* Allocate(std::size_t size) {
    if (CountingHeap) Allocator.Calls++;
    if (void* block = std::malloc(size ? size : 1)) return block;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
