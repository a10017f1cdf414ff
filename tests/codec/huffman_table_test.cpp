// Packed lookup tables: every code of random complete sets found with its length and symbol,
// within the slots the decoder reserves, and the results for incomplete and over-full sets.
#include <gtest/gtest.h>
#include <vector>
#include "codec/huffman_table.h"
#include "tests/support/deflate_writer.h"

namespace {

struct Lcg {
    uint32_t State;
    uint32_t Next() { return (State = State * 1664525u + 1013904223u) >> 8; }
};

// A complete code of n lengths: leaves split at random, deep ones far more often, so that
// the sets crowd the longest lengths and need many wide sub-tables.
std::vector<uint8_t> RandomCompleteLengths(unsigned n, Lcg& rng) {
    std::vector<uint8_t> leaves = {0};
    while (leaves.size() < n) {
        size_t pick = rng.Next() % leaves.size();
        for (int tries = 0; tries < 3 && leaves[pick] < 9; tries++) pick = rng.Next() % leaves.size();
        if (leaves[pick] == 15) continue;
        leaves[pick]++;
        leaves.push_back(leaves[pick]);
    }
    for (size_t i = leaves.size(); i > 1; i--) std::swap(leaves[i - 1], leaves[rng.Next() % i]);
    return leaves;
}

uint32_t Reversed(uint32_t code, unsigned length) {
    uint32_t r = 0;
    for (unsigned i = 0; i < length; i++) r |= ((code >> i) & 1) << (length - 1 - i);
    return r;
}

TEST(HuffmanTable, EveryCodeFoundWithinTheReservedSlots) {
    constexpr uint32_t Guard = 0x5A5A5A5A;
    const struct {
        unsigned RootBits, Codes;
    } shapes[] = {{10, 286}, {8, 30}, {10, 257}, {8, 2}};
    Lcg rng{3};
    for (const auto& shape : shapes) {
        const unsigned reserved = HuffmanTableSlots(shape.RootBits, shape.Codes);
        for (int round = 0; round < 300; round++) {
            const std::vector<uint8_t> lengths = RandomCompleteLengths(shape.Codes, rng);
            std::vector<uint32_t> slots(reserved + 64, Guard);
            HuffmanTable table = {slots.data(), shape.RootBits, 0};
            // Every symbol simple: each slot names its symbol, 256 as the end of block.
            ASSERT_EQ(BuildHuffmanTable(lengths.data(), shape.Codes, shape.Codes, nullptr, nullptr, &table), TableComplete);
            for (unsigned i = reserved; i < slots.size(); i++) ASSERT_EQ(slots[i], Guard) << "slot " << i << " written";

            const std::vector<uint32_t> codes = CanonicalCodes(lengths);
            for (unsigned symbol = 0; symbol < shape.Codes; symbol++) {
                const unsigned k = lengths[symbol];
                // The stream's bits: the code first, most significant bit first, then anything.
                const uint32_t bits = Reversed(codes[symbol], k) | (rng.Next() << k);
                uint32_t slot = slots[bits & ((1u << shape.RootBits) - 1)];
                if (slot & SlotLink)
                    slot = slots[SlotValue(slot) + ((bits >> shape.RootBits) & ((1u << SlotBits(slot)) - 1))];
                ASSERT_EQ(SlotCodeLength(slot), k) << "symbol " << symbol;
                ASSERT_EQ(SlotBits(slot), k);
                if (symbol == 256) {
                    ASSERT_TRUE(slot & SlotEnd);
                } else {
                    ASSERT_TRUE(slot & SlotLiteral);
                    ASSERT_EQ(SlotValue(slot), symbol);
                }
            }
        }
    }
}

TEST(HuffmanTable, IncompleteAndOverSubscribedSets) {
    const struct {
        const char* Name;
        std::vector<uint8_t> Lengths;
        int Result;
        unsigned InvalidIndex;  // a root index no code reaches, when the set is built
    } cases[] = {
        {"one 1-bit code", {0, 1, 0}, TableComplete, 1},
        {"30 five-bit codes", std::vector<uint8_t>(30, 5), TableIncomplete, 0x1F},
        {"a missing 2-bit code", {1, 2}, TableIncomplete, 3},
        {"a missing 12-bit code, past the root", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, TableIncomplete, 0},
        {"three 1-bit codes", {1, 1, 1}, TableOverSubscribed, 0},
        {"no codes", {0, 0, 0}, TableComplete, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<uint32_t> slots(HuffmanTableSlots(8, 30), 0);
        HuffmanTable table = {slots.data(), 8, 0};
        const unsigned n = static_cast<unsigned>(c.Lengths.size());
        EXPECT_EQ(BuildHuffmanTable(c.Lengths.data(), n, n, nullptr, nullptr, &table), c.Result);
        if (c.Result == TableComplete || c.InvalidIndex) EXPECT_TRUE(slots[c.InvalidIndex] & SlotInvalid);
    }
}

}  // namespace
