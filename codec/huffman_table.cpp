// Builds and releases the decoder's lookup tables for one code set.
#include "codec/huffman_table.h"
#include "codec/inflate.h"
#include "codec/local_memory.h"
#include "startup/fatal_error.h"

namespace {

constexpr unsigned MaxCodeLength = 15;
constexpr unsigned MaxCodes = 288;

// Allocates a table of 2^width slots behind its header slot and appends it to the chain.
HuffmanEntry* NewTable(unsigned width, HuffmanEntry** root, HuffmanEntry** last) {
    auto* block = static_cast<HuffmanEntry*>(LocalAlloc(LMEM_ZEROINIT, ((1ul << width) + 1) * sizeof(HuffmanEntry)));
    if (!block) {
        // Nothing of this block's tables may outlive the unwind.
        FreeHuffmanTables(*root);
        *root = nullptr;
        FreeBlockTables();
        FatalError("not enough memory");
    }
    HuffmanEntry* table = block + 1;
    if (*last)
        (*last - 1)->Link = table;
    else
        *root = table;
    *last = table;
    return table;
}

// Advances a k-bit code kept bit-reversed: the stream sends the most significant bit first.
uint32_t NextReversedCode(uint32_t code, unsigned k) {
    uint32_t bit = 1u << (k - 1);
    while (code & bit) {
        code ^= bit;
        bit >>= 1;
    }
    return code | bit;
}

}  // namespace

int BuildHuffmanTable(const uint8_t* lengths, unsigned n, unsigned simple, const uint16_t* bases,
                      const uint8_t* extraBits, HuffmanEntry** root, unsigned* primaryBits) {
    unsigned count[MaxCodeLength + 1] = {};
    for (unsigned i = 0; i < n; i++) count[lengths[i]]++;
    count[0] = 0;

    unsigned shortest = 1, longest = MaxCodeLength;
    while (shortest <= MaxCodeLength && count[shortest] == 0) shortest++;
    *root = nullptr;
    if (shortest > MaxCodeLength) {
        *primaryBits = 0;
        return TableComplete;
    }
    while (count[longest] == 0) longest--;
    unsigned l = *primaryBits;
    if (l < shortest) l = shortest;
    if (l > longest) l = longest;
    *primaryBits = l;

    // Kraft sum: patterns no code uses are filled with invalid dummy codes of the longest length.
    int32_t free = 1 << shortest;
    for (unsigned k = shortest; k < longest; k++) {
        free -= count[k];
        if (free < 0) return TableOverSubscribed;
        free <<= 1;
    }
    free -= count[longest];
    if (free < 0) return TableOverSubscribed;
    const uint32_t dummies = static_cast<uint32_t>(free);
    count[longest] += dummies;

    // Symbols in canonical order: by length, then by value.
    uint16_t order[MaxCodes];
    unsigned start[MaxCodeLength + 2];
    start[1] = 0;
    for (unsigned k = 1; k <= MaxCodeLength; k++) start[k + 1] = start[k] + (k == longest ? count[k] - dummies : count[k]);
    const unsigned real = start[MaxCodeLength + 1];
    for (unsigned i = 0; i < n; i++)
        if (lengths[i]) order[start[lengths[i]]++] = static_cast<uint16_t>(i);

    unsigned remaining[MaxCodeLength + 1];
    for (unsigned k = 0; k <= MaxCodeLength; k++) remaining[k] = count[k];

    HuffmanEntry* last = nullptr;
    HuffmanEntry* tables[MaxCodeLength + 1];  // open table of each level
    unsigned widths[MaxCodeLength + 1];       // its index width
    uint32_t prefix[MaxCodeLength + 1];      // low w bits shared by the codes of each level's table
    int level = -1;
    int w = -static_cast<int>(l);  // bit position of the deepest open table
    uint32_t code = 0;
    unsigned i = 0;
    for (unsigned k = shortest; k <= longest; k++) {
        while (remaining[k] > 0) {
            while (static_cast<int>(k) > w + static_cast<int>(l)) {
                level++;
                w += static_cast<int>(l);
                // The fewest bits that the codes below this prefix fill, never more than l.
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
                HuffmanEntry* table = NewTable(width, root, &last);
                tables[level] = table;
                if (level > 0) {
                    prefix[level] = code & ((1u << w) - 1);
                    HuffmanEntry& link = tables[level - 1][code >> (w - l)];
                    link.Op = static_cast<uint8_t>(OpLiteral + width);
                    link.Bits = static_cast<uint8_t>(l);
                    link.Link = table;
                }
                widths[level] = width;
            }

            HuffmanEntry slot;
            slot.Bits = static_cast<uint8_t>(k - w);
            if (i >= real) {
                slot.Op = OpInvalid;
                slot.Value = 0;
            } else {
                unsigned symbol = order[i];
                if (symbol < simple) {
                    slot.Op = symbol == 256 ? OpEndOfBlock : OpLiteral;
                    slot.Value = static_cast<uint16_t>(symbol);
                } else {
                    slot.Op = extraBits[symbol - simple];
                    slot.Value = bases[symbol - simple];
                }
            }
            HuffmanEntry* table = tables[level];
            for (uint32_t at = code >> w; at < (1u << widths[level]); at += 1u << (k - w)) table[at] = slot;

            i++;
            remaining[k]--;
            code = NextReversedCode(code, k);
            while (level > 0 && (code & ((1u << w) - 1)) != prefix[level]) {
                level--;
                w -= static_cast<int>(l);
            }
        }
    }
    return dummies > 0 && longest > 1 ? TableIncomplete : TableComplete;
}

void FreeHuffmanTables(HuffmanEntry* root) {
    while (root) {
        HuffmanEntry* header = root - 1;
        root = header->Link;
        LocalFree(header);
    }
}
