// A plain, slow DEFLATE decoder that tests compare the program's decoder with.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Result of ReferenceInflate when a hand-over would take the output past its bound.
constexpr int ReferenceCut = -1;

struct ReferenceDecode {
    int Result = 0;                     // 0, 1 or 2 as the program's decoder gives them, or ReferenceCut
    std::vector<unsigned> Flushes;      // the count of each window hand-over
    std::vector<unsigned char> Output;  // every byte handed over
    unsigned BytesPastEnd = 0;          // bytes pulled after the input ran out
};

// Decodes one stream the way the program's decoder does, one byte of input at a time.
// The last byte pulled carries over from the previous call, as in the program; a match that
// reaches before the stream's first byte is bad data.
// Stops with ReferenceCut at a hand-over that would take the output past maxOutput; that
// hand-over's count is listed, its bytes are not.
ReferenceDecode ReferenceInflate(const unsigned char* data, size_t size, size_t maxOutput = SIZE_MAX);

// Zero-fills the window and forgets the last byte pulled, as at start-up.
void ResetReferenceWindow();

// Empty when a decode agrees with the reference's; otherwise what differs. Where the input ran
// out, the two may give up on the repeated last byte at different points, as their lookahead
// differs: each one's hand-overs and bytes must then begin the other's.
std::string CompareWithReference(int result, const std::vector<unsigned>& flushes,
                                 const std::vector<unsigned char>& output, const ReferenceDecode& reference);
