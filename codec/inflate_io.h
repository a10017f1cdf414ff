// What the decoder needs of whoever feeds and drains it: its view of the input, a refill of it,
// and a taker of each window. The engine provides the refill and the taker in the program, test
// doubles elsewhere, so the codec depends on neither.
#pragma once
#include <cstdint>

// The decoder's view of its input: the bytes of the current block not yet taken. Only a feeder
// points it at a block (RefillInput, or a caller that hands the decoder bytes already in memory);
// GetByte and the decoder take bytes from it. Zero Left means nothing is there to take, whatever
// Cursor holds.
struct InflateInputRecord {
    const unsigned char* Cursor;  // next byte to take
    uint32_t Left;                // bytes at Cursor not yet taken
};
extern InflateInputRecord InflateInput;

// Points InflateInput at the next block of input and returns its size; 0 at the end of the input.
// Called only when InflateInput.Left is 0.
uint32_t RefillInput();

// Stores the next byte in cell and returns 8, or returns 0 at the end of the input and
// leaves cell as it was. Inline: the decoder calls it once per input byte.
inline unsigned GetByte(uint16_t* cell) {
    if (InflateInput.Left == 0 && RefillInput() == 0) return 0;
    *cell = *InflateInput.Cursor++;
    InflateInput.Left--;
    return 8;
}

// Hands over the first count bytes (at most 32,768) of the decoder's window; 0 does nothing.
void FlushWindow(unsigned count);
