// The reference decoder: the program's decoding rules written out plainly, with no fast loop,
// no reader buffers and tables that live until the next block.
#include "tests/support/reference_inflate.h"
#include <algorithm>
#include <memory>
#include <utility>

namespace {

constexpr unsigned WindowSize = 0x8000;
constexpr unsigned MaxBytesPastEnd = 4;
constexpr unsigned MaxCodeLength = 15;

enum : uint8_t { OpEndOfBlock = 15, OpLiteral = 16, OpInvalid = 99 };
enum : int { Ok = 0, BadData = 1, BadBlock = 2 };

constexpr uint16_t LengthBase[31] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27, 31,
                                     35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258, 0,  0};
constexpr uint8_t LengthExtra[31] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2,
                                     3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0, OpInvalid, OpInvalid};
constexpr uint16_t DistanceBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                       193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t DistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr uint8_t CodeLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

struct Entry {
    uint8_t Op;  // as in the program: extra bits, end of block, literal, 16 + link width, invalid
    uint8_t Bits;
    uint16_t Value;
    Entry* Link;
};

struct OutputBound {};  // thrown from a hand-over past the caller's bound

// Carried from stream to stream.
unsigned char Window[WindowSize];
uint16_t ByteCell;

// One stream.
const unsigned char* In;
size_t InLeft;
uint32_t BitBuffer;
unsigned BitCount, WindowPos, BytesPastEnd;
size_t StreamBytes;  // written so far: no match reaches before the stream's first byte
size_t MaxOutput;
ReferenceDecode Decode;
std::vector<std::unique_ptr<Entry[]>> Tables;  // the current block's

uint32_t Low(uint32_t value, unsigned n) { return value & ((1u << n) - 1); }

void NeedBits(unsigned n) {
    while (BitCount < n) {
        if (InLeft > 0) {
            ByteCell = *In++;
            InLeft--;
        } else if (BytesPastEnd <= MaxBytesPastEnd) {
            BytesPastEnd++;
        }
        BitBuffer |= static_cast<uint32_t>(ByteCell) << BitCount;
        BitCount += 8;
    }
}

unsigned TakeBits(unsigned n) {
    NeedBits(n);
    unsigned value = Low(BitBuffer, n);
    BitBuffer >>= n;
    BitCount -= n;
    return value;
}

void Flush(unsigned count) {
    Decode.Flushes.push_back(count);
    if (Decode.Output.size() + count > MaxOutput) throw OutputBound{};
    Decode.Output.insert(Decode.Output.end(), Window, Window + count);
}

void PutByte(unsigned byte) {
    StreamBytes++;
    Window[WindowPos++] = static_cast<unsigned char>(byte);
    if (WindowPos == WindowSize) {
        Flush(WindowSize);
        WindowPos = 0;
    }
}

Entry* NewTable(unsigned width, Entry** root) {
    Tables.emplace_back(new Entry[1u << width]());
    if (!*root) *root = Tables.back().get();
    return Tables.back().get();
}

uint32_t NextReversedCode(uint32_t code, unsigned k) {
    uint32_t bit = 1u << (k - 1);
    while (code & bit) {
        code ^= bit;
        bit >>= 1;
    }
    return code | bit;
}

// Root table with linked sub-tables, each sized to the fewest bits its codes fill; unused
// patterns get invalid dummy codes of the longest length. 0 complete, 1 incomplete, 2 over-subscribed.
int BuildTable(const uint8_t* lengths, unsigned n, unsigned simple, const uint16_t* bases, const uint8_t* extraBits,
               Entry** root, unsigned* primaryBits) {
    unsigned count[MaxCodeLength + 1] = {};
    for (unsigned i = 0; i < n; i++) count[lengths[i]]++;
    count[0] = 0;
    unsigned shortest = 1, longest = MaxCodeLength;
    while (shortest <= MaxCodeLength && count[shortest] == 0) shortest++;
    *root = nullptr;
    if (shortest > MaxCodeLength) {
        *primaryBits = 0;
        return Ok;
    }
    while (count[longest] == 0) longest--;
    unsigned l = *primaryBits;
    if (l < shortest) l = shortest;
    if (l > longest) l = longest;
    *primaryBits = l;

    int32_t free = 1 << shortest;
    for (unsigned k = shortest; k < longest; k++) {
        free -= count[k];
        if (free < 0) return BadBlock;
        free <<= 1;
    }
    free -= count[longest];
    if (free < 0) return BadBlock;
    const uint32_t dummies = static_cast<uint32_t>(free);
    count[longest] += dummies;

    uint16_t order[288];
    unsigned start[MaxCodeLength + 2];
    start[1] = 0;
    for (unsigned k = 1; k <= MaxCodeLength; k++) start[k + 1] = start[k] + (k == longest ? count[k] - dummies : count[k]);
    const unsigned real = start[MaxCodeLength + 1];
    for (unsigned i = 0; i < n; i++)
        if (lengths[i]) order[start[lengths[i]]++] = static_cast<uint16_t>(i);
    unsigned remaining[MaxCodeLength + 1];
    for (unsigned k = 0; k <= MaxCodeLength; k++) remaining[k] = count[k];

    Entry* tables[MaxCodeLength + 1];
    unsigned widths[MaxCodeLength + 1];
    uint32_t prefix[MaxCodeLength + 1];
    int level = -1;
    int w = -static_cast<int>(l);
    uint32_t code = 0;
    unsigned i = 0;
    for (unsigned k = shortest; k <= longest; k++) {
        while (remaining[k] > 0) {
            while (static_cast<int>(k) > w + static_cast<int>(l)) {
                level++;
                w += static_cast<int>(l);
                unsigned limit = longest - static_cast<unsigned>(w) < l ? longest - static_cast<unsigned>(w) : l;
                unsigned width = k - w;
                if (width >= limit) {
                    width = limit;
                } else if ((1u << width) > remaining[k]) {
                    uint32_t left = (1u << width) - remaining[k];
                    unsigned length = k;
                    while (width < limit) {
                        width++;
                        left <<= 1;
                        length++;
                        if (left <= remaining[length]) break;
                        left -= remaining[length];
                    }
                }
                Entry* table = NewTable(width, root);
                tables[level] = table;
                if (level > 0) {
                    prefix[level] = Low(code, w);
                    Entry& link = tables[level - 1][code >> (w - l)];
                    link.Op = static_cast<uint8_t>(OpLiteral + width);
                    link.Bits = static_cast<uint8_t>(l);
                    link.Link = table;
                }
                widths[level] = width;
            }
            Entry slot{};
            slot.Bits = static_cast<uint8_t>(k - w);
            if (i >= real) {
                slot.Op = OpInvalid;
            } else if (order[i] < simple) {
                slot.Op = order[i] == 256 ? OpEndOfBlock : OpLiteral;
                slot.Value = order[i];
            } else {
                slot.Op = extraBits[order[i] - simple];
                slot.Value = bases[order[i] - simple];
            }
            for (uint32_t at = code >> w; at < (1u << widths[level]); at += 1u << (k - w)) tables[level][at] = slot;
            i++;
            remaining[k]--;
            code = NextReversedCode(code, k);
            while (level > 0 && Low(code, w) != prefix[level]) {
                level--;
                w -= static_cast<int>(l);
            }
        }
    }
    return dummies > 0 && longest > 1 ? BadData : Ok;
}

// The slot of the next code, its bits consumed; null for no codes, an invalid code or input
// run out. Looks ahead by the table's full index width.
const Entry* DecodeSlot(const Entry* table, unsigned bits) {
    if (!table || BytesPastEnd > MaxBytesPastEnd) return nullptr;
    NeedBits(bits);
    const Entry* e = &table[Low(BitBuffer, bits)];
    while (e->Op > OpLiteral) {
        if (e->Op == OpInvalid) return nullptr;
        BitBuffer >>= e->Bits;
        BitCount -= e->Bits;
        bits = e->Op - OpLiteral;
        NeedBits(bits);
        e = &e->Link[Low(BitBuffer, bits)];
    }
    BitBuffer >>= e->Bits;
    BitCount -= e->Bits;
    return e;
}

bool CopyMatch(unsigned length, unsigned distance) {
    if (distance > StreamBytes) return false;
    unsigned source = (WindowPos - distance) & (WindowSize - 1);
    while (length--) {
        PutByte(Window[source++]);
        source &= WindowSize - 1;
    }
    return true;
}

int InflateCodes(const Entry* lit, unsigned litBits, const Entry* dist, unsigned distBits) {
    if (!lit) return BadData;
    for (;;) {
        const Entry* e = DecodeSlot(lit, litBits);
        if (!e) return BadData;
        if (e->Op == OpLiteral) {
            PutByte(e->Value);
            continue;
        }
        if (e->Op == OpEndOfBlock) return Ok;
        unsigned length = e->Value + TakeBits(e->Op);
        e = DecodeSlot(dist, distBits);
        if (!e) return BadData;
        if (!CopyMatch(length, e->Value + TakeBits(e->Op))) return BadData;
    }
}

int InflateStored() {
    TakeBits(BitCount & 7);
    unsigned length = TakeBits(16);
    if (TakeBits(16) != (~length & 0xFFFF)) return BadData;
    while (length--) PutByte(TakeBits(8));
    return Ok;
}

int InflateFixed() {
    uint8_t lengths[288];
    unsigned symbol = 0;
    for (; symbol < 144; symbol++) lengths[symbol] = 8;
    for (; symbol < 256; symbol++) lengths[symbol] = 9;
    for (; symbol < 280; symbol++) lengths[symbol] = 7;
    for (; symbol < 288; symbol++) lengths[symbol] = 8;
    Entry *lit, *dist;
    unsigned litBits = 7, distBits = 5;
    BuildTable(lengths, 288, 257, LengthBase, LengthExtra, &lit, &litBits);
    for (symbol = 0; symbol < 30; symbol++) lengths[symbol] = 5;
    BuildTable(lengths, 30, 0, DistanceBase, DistanceExtra, &dist, &distBits);  // incomplete, accepted
    return InflateCodes(lit, litBits, dist, distBits);
}

int InflateDynamic() {
    unsigned nl = 257 + TakeBits(5);
    unsigned nd = 1 + TakeBits(5);
    unsigned nb = 4 + TakeBits(4);
    if (nl > 286 || nd > 30) return BadData;

    uint8_t lengths[286 + 30];
    uint8_t codeLengths[19] = {};
    for (unsigned i = 0; i < nb; i++) codeLengths[CodeLengthOrder[i]] = static_cast<uint8_t>(TakeBits(3));
    Entry* cl;
    unsigned clBits = 7;
    int result = BuildTable(codeLengths, 19, 19, nullptr, nullptr, &cl, &clBits);
    if (result != Ok) return result;

    unsigned previous = 0;
    for (unsigned i = 0; i < nl + nd;) {
        const Entry* e = DecodeSlot(cl, clBits);
        if (!e) return BadData;
        unsigned repeat, value = 0;
        if (e->Value < 16) {
            lengths[i++] = static_cast<uint8_t>(previous = e->Value);
            continue;
        } else if (e->Value == 16) {
            repeat = 3 + TakeBits(2);
            value = previous;
        } else if (e->Value == 17) {
            repeat = 3 + TakeBits(3);
        } else {
            repeat = 11 + TakeBits(7);
        }
        previous = value;
        if (i + repeat > nl + nd) return BadData;
        while (repeat--) lengths[i++] = static_cast<uint8_t>(value);
    }

    Entry *lit, *dist;
    unsigned litBits = 9, distBits = 6;
    result = BuildTable(lengths, nl, 257, LengthBase, LengthExtra, &lit, &litBits);
    if (result == Ok) result = BuildTable(lengths + nl, nd, 0, DistanceBase, DistanceExtra, &dist, &distBits);
    return result == Ok ? InflateCodes(lit, litBits, dist, distBits) : result;
}

int InflateBlock(unsigned* final) {
    Tables.clear();
    *final = TakeBits(1);
    if (BytesPastEnd > MaxBytesPastEnd) return BadData;
    switch (TakeBits(2)) {
        case 0: return InflateStored();
        case 1: return InflateFixed();
        case 2: return InflateDynamic();
        default: return BadBlock;
    }
}

int Inflate() {
    unsigned final;
    do {
        int result = InflateBlock(&final);
        if (result != Ok) return result;
    } while (!final);
    Flush(WindowPos);
    return Ok;
}

}  // namespace

ReferenceDecode ReferenceInflate(const unsigned char* data, size_t size, size_t maxOutput) {
    In = data;
    InLeft = size;
    BitBuffer = BitCount = WindowPos = BytesPastEnd = 0;
    StreamBytes = 0;
    MaxOutput = maxOutput;
    Decode = {};
    try {
        Decode.Result = Inflate();
    } catch (OutputBound) {
        Decode.Result = ReferenceCut;
    }
    Tables.clear();
    Decode.BytesPastEnd = BytesPastEnd;
    return std::move(Decode);
}

void ResetReferenceWindow() {
    std::fill(Window, Window + WindowSize, 0);
    ByteCell = 0;
}

std::string CompareWithReference(int result, const std::vector<unsigned>& flushes,
                                 const std::vector<unsigned char>& output, const ReferenceDecode& reference) {
    auto firstDifference = [](const auto& a, const auto& b) {
        const auto at = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
        return "first difference at " + std::to_string(at.first - a.begin()) + " of " + std::to_string(a.size()) +
               " and " + std::to_string(b.size());
    };
    auto startsWith = [](const auto& whole, const auto& part) {
        return part.size() <= whole.size() && std::equal(part.begin(), part.end(), whole.begin());
    };
    // Only a decode that kept to its input, or one both finished, must match to the byte.
    if (reference.BytesPastEnd == 0 || (result == 0 && reference.Result == 0)) {
        if (result != reference.Result)
            return "result " + std::to_string(result) + ", reference " + std::to_string(reference.Result);
        if (flushes != reference.Flushes) return "hand-overs, " + firstDifference(flushes, reference.Flushes);
        if (output != reference.Output) return "bytes, " + firstDifference(output, reference.Output);
        return "";
    }
    // The input ran out: the two look ahead by different widths, so one may give up on the
    // repeated last byte before the other; until then they agree.
    if (!startsWith(flushes, reference.Flushes) && !startsWith(reference.Flushes, flushes))
        return "hand-overs past the end, " + firstDifference(flushes, reference.Flushes);
    if (!startsWith(output, reference.Output) && !startsWith(reference.Output, output))
        return "bytes past the end, " + firstDifference(output, reference.Output);
    return "";
}
