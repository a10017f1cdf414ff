// Folding long runs of CRC-32 by carry-less multiplication, on processors that have it.
#pragma once
#include <cstdint>

// Below this many bytes the tables are as quick as folding.
constexpr uint32_t FoldMinimum = 64;

bool ProcessorCanFold();

// Folds the register and count bytes (a multiple of 16, at least FoldMinimum) into 16 bytes
// whose CRC from a zero register is the register after the count bytes.
void FoldCrc(uint32_t reg, const unsigned char* bytes, uint32_t count, unsigned char folded[16]);
