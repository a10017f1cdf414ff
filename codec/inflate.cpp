// DEFLATE block decoding: stored, fixed and dynamic blocks into the 32 KB window.
#include "codec/inflate.h"
#include <cstddef>
#include <cstring>
#include "codec/huffman_table.h"
#include "engine/archive_reader.h"
#include "engine/output_sink.h"

InflateDecoderRecord InflateDecoder;

namespace {

// RFC 1951, 3.2.5. Length symbols 286 and 287 get the invalid marker in place of extra bits.
constexpr uint16_t LengthBase[31] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27, 31,
                                     35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258, 0,  0};
constexpr uint8_t LengthExtra[31] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2,
                                     3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0, OpInvalid, OpInvalid};
constexpr uint16_t DistanceBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                       193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t DistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// RFC 1951, 3.2.7: the order in which code-length code lengths are sent.
constexpr uint8_t CodeLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
constexpr uint16_t Mask[17] = {0,     1,     3,     7,      15,    31,    63,    127,  255,
                               511, 1023, 2047, 4095, 8191, 16383, 32767, 65535};

constexpr unsigned LiteralCount = 257;  // literals and end of block carry themselves
constexpr unsigned MaxLiteralLengths = 286;
constexpr unsigned MaxDistanceLengths = 30;
constexpr unsigned MaxMatch = 258;

// Lookahead may pull up to 16 bits that a valid stream's last code does not use; a stream
// that wants more than this past its input would decode its last byte over and over.
constexpr unsigned MaxBytesPastEnd = 4;

constexpr unsigned LiteralBits = 9, DistanceBits = 6, FixedLiteralBits = 7, FixedDistanceBits = 5, CodeLengthBits = 7;

// Word the fast loop holds its bits in: 64 bits where the machine has them.
using BitWord = size_t;
constexpr unsigned FastBits = sizeof(BitWord) == 8 ? 48 : 15;
// Input the fast loop may pull per symbol, with room to spare: it never needs a refill.
constexpr uint32_t FastInputMargin = 16;

InflateDecoderRecord& D = InflateDecoder;

void NeedBits(unsigned n) {
    while (D.BitCount < n) {
        if (!GetByte(&D.ByteCell) && D.BytesPastEnd <= MaxBytesPastEnd) D.BytesPastEnd++;
        D.BitBuffer |= static_cast<uint32_t>(D.ByteCell) << D.BitCount;
        D.BitCount += 8;
    }
}

unsigned TakeBits(unsigned n) {
    NeedBits(n);
    unsigned value = D.BitBuffer & Mask[n];
    D.BitBuffer >>= n;
    D.BitCount -= n;
    return value;
}

void PutByte(unsigned char byte) {
    D.Window[D.WindowPos++] = byte;
    if (D.WindowPos == WindowSize) {
        FlushWindow(WindowSize);
        D.WindowPos = 0;
    }
}

// Finds the slot of the next code, following links; null when the set has no codes, the
// code is invalid or the input ran out. The slot's bits are consumed.
const HuffmanEntry* DecodeSlot(const HuffmanEntry* table, unsigned bits) {
    if (!table || D.BytesPastEnd > MaxBytesPastEnd) return nullptr;
    NeedBits(bits);
    const HuffmanEntry* e = &table[D.BitBuffer & Mask[bits]];
    while (e->Op > OpLiteral) {
        if (e->Op == OpInvalid) return nullptr;
        D.BitBuffer >>= e->Bits;
        D.BitCount -= e->Bits;
        bits = e->Op - OpLiteral;
        NeedBits(bits);
        e = &e->Link[D.BitBuffer & Mask[bits]];
    }
    D.BitBuffer >>= e->Bits;
    D.BitCount -= e->Bits;
    return e;
}

// Copies length bytes from distance back, a byte at a time, across the window's ends.
void CopyMatch(unsigned length, unsigned distance) {
    unsigned char* window = D.Window;
    unsigned pos = D.WindowPos;
    unsigned source = (pos - distance) & (WindowSize - 1);
    while (length--) {
        window[pos++] = window[source++];
        source &= WindowSize - 1;
        if (pos == WindowSize) {
            D.WindowPos = 0;
            FlushWindow(WindowSize);
            pos = 0;
        }
    }
    D.WindowPos = static_cast<uint16_t>(pos);
}

// Forward copy for matches that neither wrap nor overlap closer than 8 bytes; equal to a
// byte-at-a-time copy in both cases.
inline void CopyChunks(unsigned char* to, const unsigned char* from, unsigned length) {
    for (; length >= 8; length -= 8, to += 8, from += 8) {
        uint64_t chunk;
        std::memcpy(&chunk, from, 8);
        std::memcpy(to, &chunk, 8);
    }
    while (length--) *to++ = *from++;
}

enum FastExit { FastContinue, FastEndOfBlock, FastInvalid };

// From a root slot through any links to the code's slot, consuming the bits of each; null
// for an invalid code. The caller has made sure the longest code's bits are at hand.
inline const HuffmanEntry* FastDecode(const HuffmanEntry* e, BitWord& bits, unsigned& count) {
    while (e->Op > OpLiteral) {
        if (e->Op == OpInvalid) return nullptr;
        bits >>= e->Bits;
        count -= e->Bits;
        e = &e->Link[bits & Mask[e->Op - OpLiteral]];
    }
    bits >>= e->Bits;
    count -= e->Bits;
    return e;
}

// Decodes while the input block and the window leave room for a whole symbol, taking bytes
// straight from the reader's buffer. Whole bytes it did not use go back to the reader, so
// the reader sees the same reads as the careful path would make.
FastExit InflateFast(const HuffmanEntry* lit, unsigned litBits, const HuffmanEntry* dist, unsigned distBits) {
    const unsigned char* const start = ArchiveReader.InputCursor;
    const unsigned char* in = start;
    const unsigned char* const inLast = start + ArchiveReader.BytesLeft - FastInputMargin;
    unsigned char* const window = D.Window;
    unsigned pos = D.WindowPos;
    BitWord bits = D.BitBuffer;
    unsigned count = D.BitCount;
    const BitWord litMask = Mask[litBits], distMask = Mask[distBits];
    FastExit exit = FastContinue;

    // 64-bit words fill once per symbol, a byte at a time; 32-bit words two bytes at a
    // time before each part of it, never holding more than 31 bits.
#define KELVOR_NEED(n)                                                                  \
    while (count < (n)) {                                                               \
        if (sizeof(BitWord) == 8) {                                                     \
            bits |= static_cast<BitWord>(*in++) << count;                               \
            count += 8;                                                                 \
        } else {                                                                        \
            bits |= static_cast<BitWord>(in[0] | static_cast<unsigned>(in[1]) << 8) << count; \
            in += 2;                                                                    \
            count += 16;                                                                \
        }                                                                               \
    }

    while (in < inLast && pos < WindowSize - MaxMatch) {
        KELVOR_NEED(FastBits);
        const HuffmanEntry* e = FastDecode(&lit[bits & litMask], bits, count);
        if (!e) {
            exit = FastInvalid;
            break;
        }
        if (e->Op == OpLiteral) {
            window[pos++] = static_cast<unsigned char>(e->Value);
            continue;
        }
        if (e->Op == OpEndOfBlock) {
            exit = FastEndOfBlock;
            break;
        }
        if (sizeof(BitWord) < 8) KELVOR_NEED(e->Op);
        unsigned length = e->Value + (static_cast<unsigned>(bits) & Mask[e->Op]);
        bits >>= e->Op;
        count -= e->Op;

        if (!dist) {
            exit = FastInvalid;
            break;
        }
        if (sizeof(BitWord) < 8) KELVOR_NEED(15);
        e = FastDecode(&dist[bits & distMask], bits, count);
        if (!e) {
            exit = FastInvalid;
            break;
        }
        if (sizeof(BitWord) < 8) KELVOR_NEED(e->Op);
        unsigned distance = e->Value + (static_cast<unsigned>(bits) & Mask[e->Op]);
        bits >>= e->Op;
        count -= e->Op;

        unsigned source = (pos - distance) & (WindowSize - 1);
        if (source + length <= WindowSize && (source >= pos || pos - source >= 8)) {
            CopyChunks(window + pos, window + source, length);
            pos += length;
        } else {
            while (length--) {
                window[pos++] = window[source++];
                source &= WindowSize - 1;
            }
        }
    }
#undef KELVOR_NEED
    while (count >= 8 && in > start) {
        in--;
        count -= 8;
    }
    if (in > start) D.ByteCell = in[-1];
    D.BitBuffer = static_cast<uint32_t>(bits & ((static_cast<BitWord>(1) << count) - 1));
    D.BitCount = static_cast<uint16_t>(count);
    D.WindowPos = static_cast<uint16_t>(pos);
    ArchiveReader.BytesLeft -= static_cast<uint32_t>(in - start);
    ArchiveReader.InputCursor = in;
    return exit;
}

// Decodes literals and matches until the end-of-block code: 0, or 1 on an invalid code.
int InflateCodes(const HuffmanEntry* lit, unsigned litBits, const HuffmanEntry* dist, unsigned distBits) {
    if (!lit) return InflateBadData;
    for (;;) {
        if (ArchiveReader.BytesLeft > FastInputMargin && D.WindowPos < WindowSize - MaxMatch) {
            FastExit exit = InflateFast(lit, litBits, dist, distBits);
            if (exit == FastEndOfBlock) return InflateOk;
            if (exit == FastInvalid) return InflateBadData;
        }
        const HuffmanEntry* e = DecodeSlot(lit, litBits);
        if (!e) return InflateBadData;
        if (e->Op == OpLiteral) {
            PutByte(static_cast<unsigned char>(e->Value));
            continue;
        }
        if (e->Op == OpEndOfBlock) return InflateOk;
        unsigned length = e->Value + TakeBits(e->Op);
        e = DecodeSlot(dist, distBits);
        if (!e) return InflateBadData;
        unsigned distance = e->Value + TakeBits(e->Op);
        CopyMatch(length, distance);
    }
}

int InflateStored() {
    TakeBits(D.BitCount & 7);
    unsigned length = TakeBits(16);
    if (TakeBits(16) != (~length & 0xFFFF)) return InflateBadData;
    while (length > 0) {
        // Bytes already in the bit buffer first, then straight from the reader's block.
        if (D.BitCount >= 8 || ArchiveReader.BytesLeft == 0) {
            PutByte(static_cast<unsigned char>(TakeBits(8)));
            length--;
            continue;
        }
        unsigned piece = length;
        if (piece > ArchiveReader.BytesLeft) piece = ArchiveReader.BytesLeft;
        if (piece > WindowSize - D.WindowPos) piece = WindowSize - D.WindowPos;
        std::memcpy(D.Window + D.WindowPos, ArchiveReader.InputCursor, piece);
        ArchiveReader.InputCursor += piece;
        ArchiveReader.BytesLeft -= piece;
        D.ByteCell = ArchiveReader.InputCursor[-1];
        length -= piece;
        D.WindowPos = static_cast<uint16_t>(D.WindowPos + piece);
        if (D.WindowPos == WindowSize) {
            FlushWindow(WindowSize);
            D.WindowPos = 0;
        }
    }
    return InflateOk;
}

int InflateFixed() {
    uint8_t lengths[288];
    unsigned symbol = 0;
    for (; symbol < 144; symbol++) lengths[symbol] = 8;
    for (; symbol < 256; symbol++) lengths[symbol] = 9;
    for (; symbol < 280; symbol++) lengths[symbol] = 7;
    for (; symbol < 288; symbol++) lengths[symbol] = 8;
    unsigned litBits = FixedLiteralBits;
    BuildHuffmanTable(lengths, 288, LiteralCount, LengthBase, LengthExtra, &D.LiteralRoot, &litBits);

    for (symbol = 0; symbol < 30; symbol++) lengths[symbol] = 5;
    unsigned distBits = FixedDistanceBits;
    // Incomplete (30 of 32 codes); the two free codes decode as invalid.
    BuildHuffmanTable(lengths, 30, 0, DistanceBase, DistanceExtra, &D.DistanceRoot, &distBits);

    int result = InflateCodes(D.LiteralRoot, litBits, D.DistanceRoot, distBits);
    FreeBlockTables();
    return result;
}

int InflateDynamic() {
    unsigned nl = 257 + TakeBits(5);
    unsigned nd = 1 + TakeBits(5);
    unsigned nb = 4 + TakeBits(4);
    if (nl > MaxLiteralLengths || nd > MaxDistanceLengths) return InflateBadData;

    uint8_t lengths[MaxLiteralLengths + MaxDistanceLengths];
    uint8_t codeLengths[19] = {};
    for (unsigned i = 0; i < nb; i++) codeLengths[CodeLengthOrder[i]] = static_cast<uint8_t>(TakeBits(3));
    unsigned clBits = CodeLengthBits;
    int result = BuildHuffmanTable(codeLengths, 19, 19, nullptr, nullptr, &D.CodeLengthRoot, &clBits);
    if (result != TableComplete) {
        FreeBlockTables();
        return result;
    }

    const unsigned total = nl + nd;
    unsigned previous = 0;
    for (unsigned i = 0; i < total;) {
        const HuffmanEntry* e = DecodeSlot(D.CodeLengthRoot, clBits);
        if (!e) {
            FreeBlockTables();
            return InflateBadData;
        }
        unsigned symbol = e->Value;
        unsigned repeat;
        unsigned value;
        if (symbol < 16) {
            lengths[i++] = static_cast<uint8_t>(symbol);
            previous = symbol;
            continue;
        } else if (symbol == 16) {
            repeat = 3 + TakeBits(2);
            value = previous;
        } else if (symbol == 17) {
            repeat = 3 + TakeBits(3);
            value = previous = 0;
        } else {
            repeat = 11 + TakeBits(7);
            value = previous = 0;
        }
        if (i + repeat > total) {
            FreeBlockTables();
            return InflateBadData;
        }
        while (repeat--) lengths[i++] = static_cast<uint8_t>(value);
    }
    FreeBlockTables();

    unsigned litBits = LiteralBits;
    result = BuildHuffmanTable(lengths, nl, LiteralCount, LengthBase, LengthExtra, &D.LiteralRoot, &litBits);
    if (result == TableComplete) {
        unsigned distBits = DistanceBits;
        result = BuildHuffmanTable(lengths + nl, nd, 0, DistanceBase, DistanceExtra, &D.DistanceRoot, &distBits);
        if (result == TableComplete) result = InflateCodes(D.LiteralRoot, litBits, D.DistanceRoot, distBits);
    }
    FreeBlockTables();
    return result;
}

// Decodes one block; *final gets its final-block bit.
int InflateBlock(unsigned* final) {
    *final = TakeBits(1);
    if (D.BytesPastEnd > MaxBytesPastEnd) return InflateBadData;
    switch (TakeBits(2)) {
        case 0: return InflateStored();
        case 1: return InflateFixed();
        case 2: return InflateDynamic();
        default: return InflateBadBlock;
    }
}

}  // namespace

int Inflate() {
    D.BitBuffer = 0;
    D.BitCount = 0;
    D.WindowPos = 0;
    D.BytesPastEnd = 0;
    unsigned final;
    do {
        int result = InflateBlock(&final);
        if (result != InflateOk) return result;
    } while (!final);
    FlushWindow(D.WindowPos);
    return InflateOk;
}

void FreeBlockTables() {
    FreeHuffmanTables(D.CodeLengthRoot);
    FreeHuffmanTables(D.LiteralRoot);
    FreeHuffmanTables(D.DistanceRoot);
    D.CodeLengthRoot = D.LiteralRoot = D.DistanceRoot = nullptr;
}
