// CRC-32 tables, the process-wide register and the choice between tables and folding.
#include "codec/crc32.h"
#include <cstring>
#include "codec/crc32_fold.h"

Crc32Record Crc32;

// Computed at start-up by the bitwise rule rather than stored in the image.
void BuildCrcTable() {
    for (uint32_t i = 0; i < 256; i++) {
        uint32_t r = i;
        for (int bit = 0; bit < 8; bit++) r = (r & 1) ? (r >> 1) ^ 0xEDB88320u : r >> 1;
        Crc32.Table[0][i] = r;
    }
    for (int k = 1; k < 16; k++)
        for (uint32_t i = 0; i < 256; i++) {
            const uint32_t r = Crc32.Table[k - 1][i];
            Crc32.Table[k][i] = Crc32.Table[0][r & 0xFF] ^ (r >> 8);
        }
    Crc32.Folding = ProcessorCanFold();
}

namespace {

// Measured: below about this many bytes the tables are quicker than folding and its finish.
constexpr uint32_t FoldFrom = 128;

uint32_t LoadWord(const unsigned char* bytes) {
    uint32_t word;
    std::memcpy(&word, bytes, 4);  // both targets are little-endian
    return word;
}

// Sixteen bytes at a time with sixteen independent look-ups: a chain where each look-up
// waits for the last was as slow as decoding.
uint32_t SliceCrc(uint32_t r, const unsigned char* bytes, uint32_t count) {
    const auto& t = Crc32.Table;
    for (; count >= 16; count -= 16, bytes += 16) {
        const uint32_t a = LoadWord(bytes) ^ r, b = LoadWord(bytes + 4), c = LoadWord(bytes + 8),
                       d = LoadWord(bytes + 12);
        // The look-ups that do not wait for the register are combined first.
        const uint32_t later = (t[11][b & 0xFF] ^ t[10][(b >> 8) & 0xFF] ^ t[9][(b >> 16) & 0xFF] ^ t[8][b >> 24]) ^
                               (t[7][c & 0xFF] ^ t[6][(c >> 8) & 0xFF] ^ t[5][(c >> 16) & 0xFF] ^ t[4][c >> 24]) ^
                               (t[3][d & 0xFF] ^ t[2][(d >> 8) & 0xFF] ^ t[1][(d >> 16) & 0xFF] ^ t[0][d >> 24]);
        r = later ^ (t[15][a & 0xFF] ^ t[14][(a >> 8) & 0xFF]) ^ (t[13][(a >> 16) & 0xFF] ^ t[12][a >> 24]);
    }
    while (count--) r = t[0][(r ^ *bytes++) & 0xFF] ^ (r >> 8);
    return r;
}

}  // namespace

void UpdateCrc(const unsigned char* bytes, uint32_t count) {
    uint32_t r = Crc32.Register;
    if (Crc32.Folding && count >= FoldFrom) {
        // The folded block's CRC from a zero register is the register after the whole blocks.
        unsigned char folded[16];
        const uint32_t whole = count & ~15u;
        FoldCrc(r, bytes, whole, folded);
        r = SliceCrc(0, folded, 16);
        bytes += whole;
        count -= whole;
    }
    Crc32.Register = SliceCrc(r, bytes, count);
}
