// CRC-32 folding with PCLMULQDQ: 64 bytes a step in four lanes, then 16, down to one block.
#include "codec/crc32_fold.h"
#include <cpuid.h>
#include <immintrin.h>

namespace {

// x^n mod P in the register's reflected form, where bit 31 - k holds the coefficient of x^k;
// each step multiplies by x the way the bitwise table rule does.
constexpr uint32_t PowerOfX(uint32_t n) {
    uint32_t r = 0x80000000u;
    for (; n; n--) r = (r & 1) ? (r >> 1) ^ 0xEDB88320u : r >> 1;
    return r;
}

// Sixteen message bytes in an XMM register are the polynomial A = A_hi * x^64 + A_lo, the
// first byte's lowest bit its highest power, so A_hi sits in the low lane. Moving A up by d bits
// is A_hi * x^(d+64) + A_lo * x^d, taken mod P. Carry-less multiplying a lane by the register
// form of x^e gives lane * x^(e+33): 32 for the constant sitting in the low half of its 64-bit
// lane, 1 because the 127-bit product of two reflected lanes comes out one place short of 128.
constexpr uint32_t LowLaneShift(uint32_t d) { return PowerOfX(d + 64 - 33); }
constexpr uint32_t HighLaneShift(uint32_t d) { return PowerOfX(d - 33); }

#define FOLDING __attribute__((target("sse2,pclmul")))

FOLDING __m128i Load(const unsigned char* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }

// a moved up by the shift's distance, added to b.
FOLDING __m128i Fold(__m128i a, __m128i shift, __m128i b) {
    return _mm_xor_si128(b, _mm_xor_si128(_mm_clmulepi64_si128(a, shift, 0x00), _mm_clmulepi64_si128(a, shift, 0x11)));
}

template <uint32_t Distance>
FOLDING __m128i Shift() {
    constexpr uint32_t low = LowLaneShift(Distance), high = HighLaneShift(Distance);
    return _mm_set_epi32(0, static_cast<int>(high), 0, static_cast<int>(low));
}

}  // namespace

bool ProcessorCanFold() {
    unsigned eax, ebx, ecx, edx;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return false;
    const bool pclmul = ecx & (1u << 1), sse2 = edx & (1u << 26);
#if defined(__i386__)
    // A 32-bit Windows may not save XMM registers across task switches (Windows 95 on a new
    // processor): take the OS's XSAVE support, with SSE state in XCR0, as the sign that it does.
    if (!(ecx & (1u << 27))) return false;
    unsigned xcr0, high;
    __asm__("xgetbv" : "=a"(xcr0), "=d"(high) : "c"(0));
    if (!(xcr0 & 2)) return false;
#endif
    return pclmul && sse2;
}

// 32-bit Windows promises only a 4-byte aligned stack, where spilled XMM registers need 16.
FOLDING __attribute__((force_align_arg_pointer)) void FoldCrc(uint32_t reg, const unsigned char* bytes, uint32_t count, unsigned char folded[16]) {
    const __m128i by64 = Shift<512>(), by16 = Shift<128>();
    // The register joins the message in its first four bytes.
    __m128i x0 = _mm_xor_si128(Load(bytes), _mm_cvtsi32_si128(static_cast<int>(reg)));
    __m128i x1 = Load(bytes + 16), x2 = Load(bytes + 32), x3 = Load(bytes + 48);
    for (bytes += 64, count -= 64; count >= 64; bytes += 64, count -= 64) {
        x0 = Fold(x0, by64, Load(bytes));
        x1 = Fold(x1, by64, Load(bytes + 16));
        x2 = Fold(x2, by64, Load(bytes + 32));
        x3 = Fold(x3, by64, Load(bytes + 48));
    }
    x3 = Fold(Fold(Fold(x0, by16, x1), by16, x2), by16, x3);
    for (; count; bytes += 16, count -= 16) x3 = Fold(x3, by16, Load(bytes));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(folded), x3);
}
