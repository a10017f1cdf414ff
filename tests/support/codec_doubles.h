// Doubles for the calls the codecs make: a byte source and an output collector.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// What the doubles saw during one decode.
struct DecodeLog {
    std::vector<unsigned char> Output;   // every byte handed to FlushWindow
    std::vector<unsigned> Flushes;       // the count of each FlushWindow call
    size_t Refills = 0;                  // RefillInput calls that delivered bytes
    size_t RefillsPastEnd = 0;           // RefillInput calls after the input was used up
};
extern DecodeLog Log;

// How the doubles serve one decode.
struct DecodeOptions {
    // Limits that end a decode through the recovery point: for inputs that never end.
    size_t MaxOutput = SIZE_MAX;
    size_t MaxRefillsPastEnd = SIZE_MAX;
    // Each block in a buffer of its own exact size, so that reading past it is an address
    // error under the sanitizer; off, blocks point into the input (for benchmarks).
    bool ExactBlocks = true;
};

// Result of RunInflate when the decode unwound instead of returning.
constexpr int Unwound = -1;

// Decodes data delivered in blocks of chunk bytes. Clears Log first. Returns Inflate's
// result, or Unwound after a limit.
int RunInflate(const unsigned char* data, size_t size, size_t chunk = 2048, DecodeOptions options = {});

// The decoder's window, allocated zero-filled once, as the program does at start-up.
void EnsureWindow();

// Zero-fills the decoder's window and forgets the last byte pulled, as at start-up, so that
// a decode depends on its input alone.
void ResetWindow();

// Host allocator double: counts the local heap's allocations. Only the host build links it.
struct AllocatorDouble {
    size_t Calls = 0;
};
extern AllocatorDouble Allocator;

// While set, the host test build's operator new counts its calls in Allocator.Calls. The
// doubles clear it while they run, so that only the decoder's own allocations count.
extern bool CountingHeap;
