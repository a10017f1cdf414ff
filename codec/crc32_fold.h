// Folding long runs of CRC-32 by carry-less multiplication, on processors that have it.
#pragma once
#include <cstdint>

bool ProcessorCanFold();

// Folds the register and count bytes (a multiple of 16, at least 64) into 16 bytes
// whose CRC from a zero register is the register after the count bytes.
void FoldCrc(uint32_t reg, const unsigned char* bytes, uint32_t count, unsigned char folded[16]);
