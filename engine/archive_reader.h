// The byte source of entry data and of the program's compressed blocks.
#pragma once
#include <cstdint>

struct ArchiveReaderState {
    const unsigned char* InputCursor;  // next byte to deliver
    uint32_t BytesLeft;                // bytes at InputCursor not yet delivered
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
