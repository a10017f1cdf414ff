// DEFLATE block decoding: stored, fixed and dynamic blocks into the moving 32 KB window.
#include "codec/inflate.h"
#include <cstring>
#include "codec/huffman_table.h"
#include "codec/inflate_io.h"

InflateDecoderRecord InflateDecoder;

namespace {

// RFC 1951, 3.2.5. Length symbols 286 and 287 get the invalid marker in place of extra bits.
constexpr uint16_t LengthBase[31] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27, 31,
                                     35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258, 0,  0};
constexpr uint8_t LengthExtra[31] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2,
                                     3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0, 99, 99};
constexpr uint16_t DistanceBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                       193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t DistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// RFC 1951, 3.2.7: the order in which code-length code lengths are sent.
constexpr uint8_t CodeLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

constexpr unsigned LiteralCount = 257;  // literals and end of block carry themselves
constexpr unsigned MaxLiteralLengths = 286;
constexpr unsigned MaxDistanceLengths = 30;
constexpr unsigned MaxMatch = 258;

// Lookahead may pull up to 16 bits that a valid stream's last code does not use; a stream
// that wants more than this past its input would decode its last byte over and over.
constexpr unsigned MaxBytesPastEnd = 4;

// Roots wide enough that nearly every code takes one look-up, small enough to fill per block.
constexpr unsigned LiteralBits = 10, DistanceBits = 8, CodeLengthBits = 7;

// Word the fast loop holds its bits in, and how many a refill guarantees.
using BitWord = size_t;
constexpr unsigned RefillBits = sizeof(BitWord) * 8 - 8;
// Input the fast loop may read per symbol, word loads included, with room to spare.
constexpr uint32_t FastInputMargin = 16;
static_assert(WindowSlack >= MaxMatch + 16, "a match begun at the window's last byte, copied in whole 8- and 16-byte steps");

// The block's tables live for the program: built afresh per block, never allocated. The
// fixed codes' tables are built once.
struct DecoderTables {
    uint32_t Literal[HuffmanTableSlots(LiteralBits, MaxLiteralLengths)];
    uint32_t Distance[HuffmanTableSlots(DistanceBits, MaxDistanceLengths)];
    uint32_t CodeLength[1 << CodeLengthBits];
    uint32_t FixedLiteral[1 << LiteralBits];
    uint32_t FixedDistance[1 << DistanceBits];
    bool FixedBuilt;
};
DecoderTables Tables;

InflateDecoderRecord& D = InflateDecoder;

inline BitWord LowBits(unsigned n) { return (static_cast<BitWord>(1) << n) - 1; }

void NeedBits(unsigned n) {
    while (D.BitCount < n) {
        if (!GetByte(&D.ByteCell) && D.BytesPastEnd <= MaxBytesPastEnd) D.BytesPastEnd++;
        D.BitBuffer |= static_cast<BitWord>(D.ByteCell) << D.BitCount;
        D.BitCount += 8;
    }
}

void DropBits(unsigned n) {
    D.BitBuffer >>= n;
    D.BitCount = static_cast<uint16_t>(D.BitCount - n);
}

unsigned TakeBits(unsigned n) {
    NeedBits(n);
    unsigned value = static_cast<unsigned>(D.BitBuffer & LowBits(n));
    DropBits(n);
    return value;
}

// Hands over the full window and moves on to the next. Bytes a match wrote past its end
// start the next window; on the last lap the window just handed over becomes the history.
void NextWindow(unsigned pos) {
    D.WindowPos = WindowSize;
    FlushWindow(WindowSize);
    unsigned char* next = D.Window + WindowSize;
    const unsigned over = pos - WindowSize;
    if (next + WindowSize + WindowSlack > D.WindowBuffer + WindowBufferSize) {
        std::memmove(D.WindowBuffer, D.Window, WindowSize + over);
        next = D.WindowBuffer + WindowSize;
    }
    D.Window = next;
    D.MatchFloor = next - WindowSize;
    D.WindowPos = static_cast<uint16_t>(over);
}

void PutByte(unsigned char byte) {
    D.Window[D.WindowPos++] = byte;
    if (D.WindowPos == WindowSize) NextWindow(WindowSize);
}

// Copies a byte at a time: a source before the window reads the history kept below it. A
// source before the stream's first byte is bad data: a stream refers to its own bytes alone.
bool CopyMatch(unsigned length, unsigned distance) {
    if (distance > static_cast<size_t>(D.Window + D.WindowPos - D.MatchFloor)) return false;
    while (length--) {
        D.Window[D.WindowPos] = D.Window[static_cast<ptrdiff_t>(D.WindowPos) - static_cast<ptrdiff_t>(distance)];
        if (++D.WindowPos == WindowSize) NextWindow(WindowSize);
    }
    return true;
}

// Finds the next code's slot, making sure first of the bits that index the root, then of
// those of a sub-table; the code's own bits are consumed, its extra bits are not. An invalid
// slot when the code is invalid or the input ran out.
uint32_t DecodeSlot(const HuffmanTable& table) {
    if (D.BytesPastEnd > MaxBytesPastEnd) return SlotInvalid;
    NeedBits(table.Lookahead);
    uint32_t slot = table.Slots[D.BitBuffer & LowBits(table.RootBits)];
    if (slot & SlotLink) {
        NeedBits(table.RootBits + SlotBits(slot));
        slot = table.Slots[SlotValue(slot) + ((D.BitBuffer >> table.RootBits) & LowBits(SlotBits(slot)))];
    }
    if (!(slot & SlotInvalid)) DropBits(SlotCodeLength(slot));
    return slot;
}

// Value of a length or distance slot whose code has been consumed: base plus extra bits.
unsigned TakeSlotValue(uint32_t slot) { return SlotValue(slot) + TakeBits(SlotBits(slot) - SlotCodeLength(slot)); }

// For distances 2 to 7: the least multiple of the distance that is 8 or more.
constexpr uint8_t PatternStride[8] = {0, 8, 8, 9, 8, 10, 12, 14};

enum FastExit { FastContinue, FastEndOfBlock, FastInvalid };

inline BitWord LoadWord(const unsigned char* at) {
    BitWord word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

// Copies 8 bytes a word at a time; with the source at least 8 bytes behind, runs of these
// equal a byte-at-a-time copy.
inline void CopyEight(unsigned char* to, const unsigned char* from) {
    for (unsigned i = 0; i < 8; i += sizeof(BitWord)) {
        BitWord word;
        std::memcpy(&word, from + i, sizeof word);
        std::memcpy(to + i, &word, sizeof word);
    }
}

// Through a block, so that a build with 16-byte moves makes it one load and one store.
inline void CopySixteen(unsigned char* to, const unsigned char* from) {
    unsigned char block[16];
    std::memcpy(block, from, sizeof block);
    std::memcpy(to, block, sizeof block);
}

// Decodes while the input block holds a whole symbol's bytes and the window has not filled,
// taking bytes straight from the input block a word at a time. Whole bytes it did not
// use go back to InflateInput. A match may run past the window's end into the next one.
// The tables are the block's, at fixed addresses: a 32-bit build keeps its registers for the rest.
FastExit InflateFast() {
    const uint32_t* const lit = Tables.Literal;
    const uint32_t* const dist = Tables.Distance;
    const unsigned char* const start = InflateInput.Cursor;
    const unsigned char* in = start;
    const unsigned char* const inLast = start + InflateInput.Left - FastInputMargin;
    unsigned char* const window = D.Window;
    unsigned char* out = window + D.WindowPos;
    unsigned char* const windowEnd = window + WindowSize;
    const unsigned char* const floor = D.MatchFloor;
    BitWord bits = D.BitBuffer;
    unsigned count = D.BitCount;
    FastExit exit = FastContinue;

    // Tops the buffer up to RefillBits or more without a branch. The word's bits above the
    // count are the stream's next bits too: loading them again later changes nothing, and a
    // 64-bit look-up may use them as long as 49 bits at most were consumed since the refill.
#define KELVOR_REFILL()                                       \
    do {                                                      \
        bits |= LoadWord(in) << count;                        \
        in += (sizeof(BitWord) * 8 - 1 - count) >> 3;         \
        count |= RefillBits;                                  \
    } while (0)
    // Replaces a link by the sub-table slot that the bits after the root pick.
#define KELVOR_FOLLOW(table, rootBits, slot) slot = table[SlotBase(slot) + ((bits >> rootBits) & LowBits(SlotBits(slot)))]
#define KELVOR_LOOKUP(table, rootBits, slot)                           \
    do {                                                               \
        slot = table[bits & LowBits(rootBits)];                        \
        if (slot & SlotLink) KELVOR_FOLLOW(table, rootBits, slot);     \
    } while (0)
    // Wide builds look a literal or length code up in the root alone and follow a link only
    // once the slot is known not to be a literal, which spares each literal a test.
#define KELVOR_LITERAL(slot)                             \
    do {                                                 \
        if (Wide)                                        \
            slot = lit[bits & LowBits(LiteralBits)];     \
        else                                             \
            KELVOR_LOOKUP(lit, LiteralBits, slot);       \
    } while (0)
#define KELVOR_CONSUME(slot)        \
    do {                            \
        bits >>= SlotBits(slot);    \
        count -= SlotBits(slot);    \
    } while (0)

    constexpr bool Wide = sizeof(BitWord) == 8;
    uint32_t slot;
    KELVOR_REFILL();
    KELVOR_LITERAL(slot);
    while (in < inLast && out < windowEnd) {
        // The slot in hand was looked up before this refill: 64-bit words only.
        KELVOR_REFILL();
        if (!Wide) KELVOR_LITERAL(slot);
        if (slot & SlotLiteral) {
            // Up to three literals from one 64-bit refill, two from a 32-bit one.
            *out++ = static_cast<unsigned char>(slot >> 16);
            KELVOR_CONSUME(slot);
            if (!Wide && count < 15) continue;
            KELVOR_LITERAL(slot);
            if (!(slot & SlotLiteral)) continue;
            *out++ = static_cast<unsigned char>(slot >> 16);
            KELVOR_CONSUME(slot);
            if (!Wide) continue;
            KELVOR_LITERAL(slot);
            if (!(slot & SlotLiteral)) continue;
            *out++ = static_cast<unsigned char>(slot >> 16);
            KELVOR_CONSUME(slot);
            KELVOR_LITERAL(slot);
            continue;
        }
        if (Wide && (slot & SlotLink)) {
            KELVOR_FOLLOW(lit, LiteralBits, slot);
            if (slot & SlotLiteral) {
                *out++ = static_cast<unsigned char>(slot >> 16);
                KELVOR_CONSUME(slot);
                KELVOR_LITERAL(slot);
                continue;
            }
        }
        if (slot & (SlotEnd | SlotInvalid)) {
            if (slot & SlotInvalid) {
                exit = FastInvalid;
                break;
            }
            KELVOR_CONSUME(slot);
            exit = FastEndOfBlock;
            break;
        }
        const unsigned length = SlotBase(slot) + static_cast<unsigned>((bits & LowBits(SlotBits(slot))) >> SlotCodeLength(slot));
        KELVOR_CONSUME(slot);

        if (!Wide) KELVOR_REFILL();
        KELVOR_LOOKUP(dist, DistanceBits, slot);
        if (slot & SlotInvalid) {
            exit = FastInvalid;
            break;
        }
        unsigned distance;
        if (!Wide && SlotBits(slot) > count) {
            // A long code with many extra bits: a 32-bit word takes them in two steps.
            bits >>= SlotCodeLength(slot);
            count -= SlotCodeLength(slot);
            KELVOR_REFILL();
            const unsigned extra = SlotBits(slot) - SlotCodeLength(slot);
            distance = SlotBase(slot) + static_cast<unsigned>(bits & LowBits(extra));
            bits >>= extra;
            count -= extra;
        } else {
            distance = SlotBase(slot) + static_cast<unsigned>((bits & LowBits(SlotBits(slot))) >> SlotCodeLength(slot));
            KELVOR_CONSUME(slot);
        }
        // Reaching before the stream's first byte: one compare, as the floor stays put here.
        if (distance > static_cast<size_t>(out - floor)) {
            exit = FastInvalid;
            break;
        }
        // The next slot is looked up before the copy, so the two overlap.
        if (Wide) KELVOR_LITERAL(slot);

        const unsigned char* from = out - distance;
        unsigned char* const end = out + length;
        if (Wide && distance >= 16) {
            // Wide builds have 16-byte moves, which a source 16 or more behind takes whole.
            // Most matches fit in the first three, made without a test: a loop whose count
            // varies with the length costs more in mispredicted branches than the bytes.
            CopySixteen(out, from);
            CopySixteen(out + 16, from + 16);
            CopySixteen(out + 32, from + 32);
            if (length > 48) {
                out += 48;
                from += 48;
                do {
                    CopySixteen(out, from);
                    out += 16;
                    from += 16;
                } while (out < end);
            }
        } else if (distance >= 8) {
            CopyEight(out, from);
            CopyEight(out + 8, from + 8);
            out += 16;
            from += 16;
            while (out < end) {
                CopyEight(out, from);
                out += 8;
                from += 8;
            }
        } else if (!Wide) {
            // Where registers are few, the short patterns' copies cost the loop more than they save.
            do *out++ = *from++;
            while (out < end);
        } else if (distance == 1) {
            const BitWord run = static_cast<BitWord>(0x0101010101010101ull) * *from;
            do {
                std::memcpy(out, &run, sizeof run);
                out += sizeof run;
            } while (out < end);
        } else {
            // A short distance repeats a pattern: once its first bytes are written one at a
            // time, 8-byte copies from a multiple of the distance 8 or more back repeat it too.
            const unsigned stride = PatternStride[distance];
            unsigned char* const patterned = out + (stride - distance);
            do *out++ = *from++;
            while (out < patterned);
            from = out - stride;
            while (out < end) {
                CopyEight(out, from);
                out += 8;
                from += 8;
            }
        }
        out = end;
    }
#undef KELVOR_CONSUME
#undef KELVOR_LITERAL
#undef KELVOR_LOOKUP
#undef KELVOR_FOLLOW
#undef KELVOR_REFILL
    while (count >= 8 && in > start) {
        in--;
        count -= 8;
    }
    if (in > start) D.ByteCell = in[-1];
    D.BitBuffer = bits & LowBits(count);
    D.BitCount = static_cast<uint16_t>(count);
    D.WindowPos = static_cast<uint16_t>(out - window);
    InflateInput.Left -= static_cast<uint32_t>(in - start);
    InflateInput.Cursor = in;
    return exit;
}

// Decodes literals and matches with the block's tables until the end-of-block code: 0, or 1
// on an invalid code.
int InflateCodes(unsigned literalLookahead, unsigned distanceLookahead) {
    const HuffmanTable lit = {Tables.Literal, LiteralBits, literalLookahead};
    const HuffmanTable dist = {Tables.Distance, DistanceBits, distanceLookahead};
    for (;;) {
        if (D.WindowPos >= WindowSize) NextWindow(D.WindowPos);
        if (InflateInput.Left > FastInputMargin) {
            const FastExit exit = InflateFast();
            if (exit == FastEndOfBlock) return InflateOk;
            if (exit == FastInvalid) return InflateBadData;
            if (D.WindowPos >= WindowSize) continue;
        }
        uint32_t slot = DecodeSlot(lit);
        if (slot & SlotInvalid) return InflateBadData;
        if (slot & SlotLiteral) {
            PutByte(static_cast<unsigned char>(slot >> 16));
            continue;
        }
        if (slot & SlotEnd) return InflateOk;
        const unsigned length = TakeSlotValue(slot);
        slot = DecodeSlot(dist);
        if (slot & SlotInvalid) return InflateBadData;
        if (!CopyMatch(length, TakeSlotValue(slot))) return InflateBadData;
    }
}

int InflateStored() {
    DropBits(D.BitCount & 7);
    unsigned length = TakeBits(16);
    if (TakeBits(16) != (~length & 0xFFFF)) return InflateBadData;
    while (length > 0) {
        // Bytes already in the bit buffer first, then straight from the input block.
        if (D.BitCount >= 8 || InflateInput.Left == 0) {
            PutByte(static_cast<unsigned char>(TakeBits(8)));
            length--;
            continue;
        }
        unsigned piece = length;
        if (piece > InflateInput.Left) piece = InflateInput.Left;
        if (piece > WindowSize - D.WindowPos) piece = WindowSize - D.WindowPos;
        std::memcpy(D.Window + D.WindowPos, InflateInput.Cursor, piece);
        InflateInput.Cursor += piece;
        InflateInput.Left -= piece;
        D.ByteCell = InflateInput.Cursor[-1];
        length -= piece;
        D.WindowPos = static_cast<uint16_t>(D.WindowPos + piece);
        if (D.WindowPos == WindowSize) NextWindow(WindowSize);
    }
    return InflateOk;
}

// The fixed codes' tables are built once, then copied in for each fixed block.
void BuildFixedTables() {
    uint8_t lengths[288];
    unsigned symbol = 0;
    for (; symbol < 144; symbol++) lengths[symbol] = 8;
    for (; symbol < 256; symbol++) lengths[symbol] = 9;
    for (; symbol < 280; symbol++) lengths[symbol] = 7;
    for (; symbol < 288; symbol++) lengths[symbol] = 8;
    HuffmanTable lit = {Tables.FixedLiteral, LiteralBits, 0};
    BuildHuffmanTable(lengths, 288, LiteralCount, LengthBase, LengthExtra, &lit);
    // Incomplete (30 of 32 codes); the two free codes decode as invalid.
    for (symbol = 0; symbol < 30; symbol++) lengths[symbol] = 5;
    HuffmanTable dist = {Tables.FixedDistance, DistanceBits, 0};
    BuildHuffmanTable(lengths, 30, 0, DistanceBase, DistanceExtra, &dist);
    Tables.FixedBuilt = true;
}

int InflateFixed() {
    if (!Tables.FixedBuilt) BuildFixedTables();
    std::memcpy(Tables.Literal, Tables.FixedLiteral, sizeof Tables.FixedLiteral);
    std::memcpy(Tables.Distance, Tables.FixedDistance, sizeof Tables.FixedDistance);
    // The longest fixed codes are 9 and 5 bits.
    return InflateCodes(9, 5);
}

int InflateDynamic() {
    unsigned nl = 257 + TakeBits(5);
    unsigned nd = 1 + TakeBits(5);
    unsigned nb = 4 + TakeBits(4);
    if (nl > MaxLiteralLengths || nd > MaxDistanceLengths) return InflateBadData;

    uint8_t lengths[MaxLiteralLengths + MaxDistanceLengths];
    uint8_t codeLengths[19] = {};
    for (unsigned i = 0; i < nb; i++) codeLengths[CodeLengthOrder[i]] = static_cast<uint8_t>(TakeBits(3));
    HuffmanTable codeLengthTable = {Tables.CodeLength, CodeLengthBits, 0};
    int result = BuildHuffmanTable(codeLengths, 19, 19, nullptr, nullptr, &codeLengthTable);
    if (result != TableComplete) return result;

    const unsigned total = nl + nd;
    unsigned previous = 0;
    for (unsigned i = 0; i < total;) {
        const uint32_t slot = DecodeSlot(codeLengthTable);
        if (slot & SlotInvalid) return InflateBadData;
        const unsigned symbol = SlotValue(slot);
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
        if (i + repeat > total) return InflateBadData;
        while (repeat--) lengths[i++] = static_cast<uint8_t>(value);
    }

    HuffmanTable lit = {Tables.Literal, LiteralBits, 0};
    result = BuildHuffmanTable(lengths, nl, LiteralCount, LengthBase, LengthExtra, &lit);
    if (result != TableComplete) return result;
    HuffmanTable dist = {Tables.Distance, DistanceBits, 0};
    result = BuildHuffmanTable(lengths + nl, nd, 0, DistanceBase, DistanceExtra, &dist);
    if (result != TableComplete) return result;
    return InflateCodes(lit.Lookahead, dist.Lookahead);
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
    D.MatchFloor = D.Window;
    D.BytesPastEnd = 0;
    unsigned final;
    do {
        int result = InflateBlock(&final);
        if (result != InflateOk) return result;
    } while (!final);
    FlushWindow(D.WindowPos);
    return InflateOk;
}

void SetWindowBuffer(unsigned char* buffer) {
    D.WindowBuffer = buffer;
    D.Window = buffer ? buffer + WindowSize : nullptr;
    D.MatchFloor = D.Window;
    D.WindowPos = 0;
}
