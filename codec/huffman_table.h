// Lookup tables for canonical Huffman codes: one array of packed slots, a root and its sub-tables.
#pragma once
#include <cstdint>

// A slot is 32 bits, so that one load and one shift serve a code and its extra bits:
//   bits 0-4    bits to consume: code length plus extra bits; in a link, the sub-table's width
//   bit 5/6/7   link to a sub-table / end of block / invalid (no code, or a symbol that may not occur)
//   bits 8-11   code length, where the extra bits start
//   bits 16-30  symbol, length or distance base; in a link, the sub-table's first slot
//   bit 31      literal (or code-length symbol): tested as the sign
constexpr uint32_t SlotLink = 0x20, SlotEnd = 0x40, SlotInvalid = 0x80, SlotLiteral = 0x80000000u;
inline unsigned SlotBits(uint32_t slot) { return slot & 0x1F; }
inline unsigned SlotCodeLength(uint32_t slot) { return (slot >> 8) & 0xF; }
inline unsigned SlotValue(uint32_t slot) { return (slot >> 16) & 0x7FFF; }
// The value of a slot known not to be a literal's, whose top bit is clear.
inline unsigned SlotBase(uint32_t slot) { return slot >> 16; }

struct HuffmanTable {
    uint32_t* Slots;  // the root's 2^RootBits slots, then the sub-tables
    unsigned RootBits;
    // Bits a careful look-up makes sure of before it reads the root: the root's width, or
    // the longest code when that is shorter (0 for a set without codes).
    unsigned Lookahead;
};

// Slots a table needs at most for a complete set of up to `codes` codes of at most 15 bits: a
// sub-table of width j holds a complete code of depth j, so it takes at least j + 1 codes,
// and the widest sub-tables give the most slots per code.
constexpr unsigned HuffmanTableSlots(unsigned rootBits, unsigned codes) {
    return (1u << rootBits) + (codes + 15 - rootBits) / (16 - rootBits) * (1u << (15 - rootBits));
}

// Results of a build; 1 and 2 are also the decoder's results for bad data.
enum : int { TableComplete = 0, TableIncomplete = 1, TableOverSubscribed = 2 };

// Builds the table of n code lengths into table->Slots at table->RootBits. Symbols below
// simple carry themselves (256 is the end of block); the others take base and extra bits
// from the tables at symbol - simple, where extra bits of 99 mark a symbol that may not
// occur. A set without codes gives a table whose every slot is invalid. An incomplete set is
// 1 unless its longest code is 1 bit, and is built only when it fits the root: its slots
// without a code are invalid. An over-subscribed set is 2 and is not built.
int BuildHuffmanTable(const uint8_t* lengths, unsigned n, unsigned simple, const uint16_t* bases,
                      const uint8_t* extraBits, HuffmanTable* table);
