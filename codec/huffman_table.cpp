// Builds the decoder's packed lookup tables for one code set.
#include "codec/huffman_table.h"
#include <cstring>

namespace {

constexpr unsigned MaxCodeLength = 15;
constexpr unsigned MaxCodes = 288;
constexpr uint8_t ExtraInvalid = 99;

// Advances a k-bit code kept bit-reversed: the stream sends the most significant bit first.
uint32_t NextReversedCode(uint32_t code, unsigned k) {
    uint32_t bit = 1u << (k - 1);
    while (code & bit) {
        code ^= bit;
        bit >>= 1;
    }
    return code | bit;
}

uint32_t SlotFor(unsigned symbol, unsigned k, unsigned simple, const uint16_t* bases, const uint8_t* extraBits) {
    if (symbol < simple) {
        if (symbol == 256) return SlotEnd | k << 8 | k;
        return SlotLiteral | symbol << 16 | k << 8 | k;
    }
    const unsigned extra = extraBits[symbol - simple];
    if (extra == ExtraInvalid) return SlotInvalid;
    return static_cast<uint32_t>(bases[symbol - simple]) << 16 | k << 8 | (k + extra);
}

void FillInvalid(uint32_t* slots, unsigned count) {
    for (unsigned i = 0; i < count; i++) slots[i] = SlotInvalid;
}

}  // namespace

int BuildHuffmanTable(const uint8_t* lengths, unsigned n, unsigned simple, const uint16_t* bases,
                      const uint8_t* extraBits, HuffmanTable* table) {
    unsigned count[MaxCodeLength + 1] = {};
    for (unsigned i = 0; i < n; i++) count[lengths[i]]++;
    count[0] = 0;
    unsigned longest = MaxCodeLength;
    while (longest > 0 && count[longest] == 0) longest--;

    const unsigned rootBits = table->RootBits;
    const unsigned rootSize = 1u << rootBits;
    uint32_t* const slots = table->Slots;
    if (longest == 0) {
        FillInvalid(slots, rootSize);
        table->Lookahead = 0;
        return TableComplete;
    }

    // Kraft sum, from the shortest length down: what is left are the missing codes.
    int32_t left = 1;
    for (unsigned k = 1; k <= MaxCodeLength; k++) {
        left = 2 * left - static_cast<int32_t>(count[k]);
        if (left < 0) return TableOverSubscribed;
    }
    const int result = left > 0 && longest > 1 ? TableIncomplete : TableComplete;
    // A rejected set's slots are never read; an accepted incomplete one always fits its root.
    if (left > 0 && longest > rootBits) return result;
    if (left > 0) FillInvalid(slots, 2);
    table->Lookahead = longest < rootBits ? longest : rootBits;

    // Symbols in canonical order: by length, then by value.
    uint16_t order[MaxCodes];
    unsigned start[MaxCodeLength + 2];
    start[1] = 0;
    for (unsigned k = 1; k <= MaxCodeLength; k++) start[k + 1] = start[k] + count[k];
    for (unsigned i = 0; i < n; i++)
        if (lengths[i]) order[start[lengths[i]]++] = static_cast<uint16_t>(i);

    uint32_t code = 0;  // the current code, bit-reversed
    unsigned i = 0;
    // Root codes of length k sit at their code below 2^k; doubling the filled part as k
    // grows repeats each shorter code at every index its later bits may take.
    unsigned k = 1;
    for (; k <= longest && k <= rootBits; k++) {
        if (k > 1) std::memcpy(slots + (1u << (k - 1)), slots, (1u << (k - 1)) * sizeof *slots);
        for (; count[k] > 0; count[k]--, i++) {
            slots[code] = SlotFor(order[i], k, simple, bases, extraBits);
            code = NextReversedCode(code, k);
        }
    }
    for (unsigned filled = 1u << (k - 1); filled < rootSize; filled <<= 1)
        std::memcpy(slots + filled, slots, filled * sizeof *slots);

    // Longer codes: a sub-table per root prefix, linked from the root's slot.
    unsigned next = rootSize, subPrefix = rootSize, subStart = 0, subWidth = 0;
    for (; k <= longest; k++) {
        for (; count[k] > 0; count[k]--, i++) {
            const unsigned prefix = code & (rootSize - 1);
            if (prefix != subPrefix) {
                // The fewest bits that the codes still to place under this prefix fill.
                unsigned width = k - rootBits;
                int32_t patterns = (1 << width) - static_cast<int32_t>(count[k]);
                while (patterns > 0 && rootBits + width < MaxCodeLength) {
                    width++;
                    patterns = 2 * patterns - static_cast<int32_t>(count[rootBits + width]);
                }
                subPrefix = prefix;
                subStart = next;
                subWidth = width;
                next += 1u << width;
                slots[prefix] = SlotLink | subStart << 16 | width;
            }
            const uint32_t slot = SlotFor(order[i], k, simple, bases, extraBits);
            for (uint32_t at = code >> rootBits; at < (1u << subWidth); at += 1u << (k - rootBits))
                slots[subStart + at] = slot;
            code = NextReversedCode(code, k);
        }
    }
    return result;
}
