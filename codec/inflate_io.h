// What the decoder needs of whoever feeds and drains it: an input block with its refill, and a
// taker of each window. The engine provides them in the program, test doubles elsewhere, so the
// codec depends on neither.
#pragma once
#include <cstdint>

struct ArchiveReaderState {
    const unsigned char* InputCursor;  // next byte to deliver; null when reading the file
    uint32_t BytesLeft;                // bytes at InputCursor not yet delivered
    unsigned char* InputBlock;         // the block a refill reads into
};
extern ArchiveReaderState ArchiveReader;

// Loads the next block at InputCursor and returns its size; 0 at the end of the input.
uint32_t RefillInput();

// Stores the next byte in cell and returns 8, or returns 0 at the end of the input and
// leaves cell as it was. Inline: the decoder calls it once per input byte.
inline unsigned GetByte(uint16_t* cell) {
    if (ArchiveReader.BytesLeft == 0 && RefillInput() == 0) return 0;
    *cell = *ArchiveReader.InputCursor++;
    ArchiveReader.BytesLeft--;
    return 8;
}

// Hands over the first count bytes (at most 32,768) of the decoder's window; 0 does nothing.
void FlushWindow(unsigned count);
