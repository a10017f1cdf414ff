// DEFLATE decoder (RFC 1951): pulls bytes through GetByte, hands its window to FlushWindow.
#pragma once
#include <cstdint>
#include "codec/huffman_table.h"

constexpr unsigned WindowSize = 0x8000;

struct InflateDecoderRecord {
    unsigned char* Window;  // WindowSize bytes, zero-filled once by the program's owner
    uint32_t BitBuffer;     // bits are consumed from the bottom
    uint16_t BitCount;
    uint16_t WindowPos;     // next byte to write, never left at WindowSize
    uint16_t ByteCell;      // last byte pulled; kept between streams
    uint16_t BytesPastEnd;  // pulls after the input ran out: a few are lookahead, more a bad stream
    // The current block's tables, so that an unwind through the decoder can release them.
    HuffmanEntry* CodeLengthRoot;
    HuffmanEntry* LiteralRoot;
    HuffmanEntry* DistanceRoot;
};
extern InflateDecoderRecord InflateDecoder;

// Results of Inflate.
enum : int { InflateOk = 0, InflateBadData = 1, InflateBadBlock = 2 };

int Inflate();

// Releases whatever tables the current block holds. The decoder calls it on every way out
// of a block; a recovery point that unwinds through the decoder calls it too.
void FreeBlockTables();
