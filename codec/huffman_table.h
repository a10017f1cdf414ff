// Lookup tables for canonical Huffman codes: a root table with linked sub-tables.
#pragma once
#include <cstdint>

// Op values of a slot; 0 to 13 are a length or distance base with that many extra bits.
enum : uint8_t {
    OpEndOfBlock = 15,
    OpLiteral = 16,  // also a code-length symbol; above 16 is a link, 16 + index width
    OpInvalid = 99,
};

struct HuffmanEntry {
    uint8_t Op;
    uint8_t Bits;  // bits the slot consumes; for a link, the parent's index width
    union {
        uint16_t Value;      // symbol, or base of a length or distance
        HuffmanEntry* Link;  // first slot of the sub-table; in a header slot, the next table
    };
};

// Results of a build; 1 and 2 are also the decoder's results for bad data.
enum : int { TableComplete = 0, TableIncomplete = 1, TableOverSubscribed = 2 };

// Builds the tables for n code lengths. Symbols below simple carry themselves as value;
// the others take base and extra bits from the tables at symbol - simple. primaryBits is
// bounded by the shortest and longest code and given back; a set without codes gives a
// null root and 0 primary bits. Calls FatalError when a table cannot be allocated, after
// releasing this set's tables and the decoder's other live tables.
int BuildHuffmanTable(const uint8_t* lengths, unsigned n, unsigned simple, const uint16_t* bases,
                      const uint8_t* extraBits, HuffmanEntry** root, unsigned* primaryBits);

// Releases a chain of tables from its root; a null root releases nothing.
void FreeHuffmanTables(HuffmanEntry* root);
