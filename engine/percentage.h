// The meter's percentage of a run, in 32-bit steps.
#pragma once
#include <cstdint>

// part * 100 / total, rounded down and kept to 16 bits as the meter takes it; a total of 0
// counts as done. Divided bit by bit: on i686 a 64-bit division links a library routine, and
// its unwind data, into the stub for this one use.
constexpr unsigned Percentage(uint32_t part, uint32_t total) {
    if (total == 0) return 100;
    const uint64_t scaled = static_cast<uint64_t>(part) * 100;  // below 2^39
    uint64_t rest = 0;
    uint32_t quotient = 0;  // only its low 16 bits are kept
    for (int bit = 38; bit >= 0; bit--) {
        rest = rest << 1 | (scaled >> bit & 1);
        quotient <<= 1;
        if (rest >= total) {
            rest -= total;
            quotient |= 1;
        }
    }
    return static_cast<uint16_t>(quotient);
}
