// DEFLATE decoder (RFC 1951): pulls bytes through GetByte, hands its window to FlushWindow.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr unsigned WindowSize = 0x8000;
// The window moves through a buffer that keeps the 32 KB before it, so a match reads its source
// through one pointer wherever it lies. The buffer holds WindowLaps windows before the last is
// moved back to its start; the slack takes a match begun at a window's last byte and the whole
// words a copy writes past its end.
constexpr unsigned WindowLaps = 16;
constexpr unsigned WindowSlack = 512;
constexpr unsigned WindowBufferSize = WindowSize * (1 + WindowLaps) + WindowSlack;

struct InflateDecoderRecord {
    unsigned char* Window;        // the current window: FlushWindow hands over its first bytes
    unsigned char* WindowBuffer;  // WindowBufferSize bytes, zero-filled once by the program's owner
    size_t BitBuffer;             // bits are consumed from the bottom; none held above BitCount
    uint16_t BitCount;
    // The first byte a match may read: the stream's own first byte until a whole window of it
    // lies behind the window, and from then on the start of that history.
    const unsigned char* MatchFloor;
    // Next byte to write. WindowSize only while a full window is being handed over.
    uint16_t WindowPos;
    uint16_t ByteCell;      // last byte pulled; kept between streams
    uint16_t BytesPastEnd;  // pulls after the input ran out: a few are lookahead, more a bad stream
};
extern InflateDecoderRecord InflateDecoder;

// Results of Inflate.
enum : int { InflateOk = 0, InflateBadData = 1, InflateBadBlock = 2 };

int Inflate();

// Gives the decoder its window buffer; null leaves it without one.
void SetWindowBuffer(unsigned char* buffer);
