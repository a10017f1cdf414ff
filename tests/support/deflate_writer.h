// A small DEFLATE writer for crafting valid and invalid streams bit by bit.
#pragma once
#include <cstdint>
#include <vector>

class DeflateWriter {
public:
    // Data elements go least significant bit first.
    void Bits(uint32_t value, unsigned count) {
        for (unsigned i = 0; i < count; i++) Bit((value >> i) & 1);
    }
    // Huffman codes go most significant bit first.
    void Code(uint32_t code, unsigned length) {
        for (unsigned i = length; i-- > 0;) Bit((code >> i) & 1);
    }
    void Header(bool final, unsigned type) {
        Bits(final, 1);
        Bits(type, 2);
    }
    void AlignToByte() {
        while (used_ % 8) Bit(0);
    }
    void Byte(uint8_t b) { Bits(b, 8); }
    // A stored block's header up to its data; nlen is normally ~len.
    void StoredHeader(bool final, unsigned len, unsigned nlen) {
        Header(final, 0);
        AlignToByte();
        Bits(len, 16);
        Bits(nlen, 16);
    }
    std::vector<unsigned char> Finish() {
        AlignToByte();
        return bytes_;
    }

private:
    void Bit(unsigned b) {
        if (used_ % 8 == 0) bytes_.push_back(0);
        bytes_.back() |= static_cast<unsigned char>(b << (used_ % 8));
        used_++;
    }
    std::vector<unsigned char> bytes_;
    size_t used_ = 0;
};

// Canonical codes for code lengths, as RFC 1951 3.2.2 assigns them.
inline std::vector<uint32_t> CanonicalCodes(const std::vector<uint8_t>& lengths) {
    unsigned count[16] = {}, next[16] = {};
    for (uint8_t l : lengths) count[l]++;
    count[0] = 0;
    for (unsigned bits = 1, code = 0; bits < 16; bits++) next[bits] = code = (code + count[bits - 1]) << 1;
    std::vector<uint32_t> codes(lengths.size());
    for (size_t i = 0; i < lengths.size(); i++)
        if (lengths[i]) codes[i] = next[lengths[i]]++;
    return codes;
}

// The fixed literal/length code of a symbol and its length.
inline void FixedLiteral(DeflateWriter& w, unsigned symbol) {
    if (symbol < 144) w.Code(0x30 + symbol, 8);
    else if (symbol < 256) w.Code(0x190 + symbol - 144, 9);
    else if (symbol < 280) w.Code(symbol - 256, 7);
    else w.Code(0xC0 + symbol - 280, 8);
}

// A fixed distance code with its extra bits, for a distance of 1 to 32,768.
inline void FixedDistance(DeflateWriter& w, unsigned distance) {
    unsigned symbol = 0, base = 1;
    for (;; symbol++) {
        const unsigned extra = symbol < 4 ? 0 : symbol / 2 - 1;
        if (distance < base + (1u << extra)) {
            w.Code(symbol, 5);
            w.Bits(distance - base, extra);
            return;
        }
        base += 1u << extra;
    }
}

// A dynamic block header: the code-length code gives symbols 0 to 12 four bits and 13 to
// 18 five (complete); lengthSymbols are code-length symbols with their extra bits, as
// pairs (symbol, extra), sent as they are so that tests can write malformed sequences.
inline void DynamicHeader(DeflateWriter& w, bool final, unsigned hlit, unsigned hdist,
                          const std::vector<std::pair<unsigned, unsigned>>& lengthSymbols) {
    static const uint8_t order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    std::vector<uint8_t> clLengths(19);
    for (unsigned s = 0; s < 19; s++) clLengths[s] = s <= 12 ? 4 : 5;
    std::vector<uint32_t> clCodes = CanonicalCodes(clLengths);
    w.Header(final, 2);
    w.Bits(hlit, 5);
    w.Bits(hdist, 5);
    w.Bits(15, 4);  // all 19 code-length code lengths follow
    for (unsigned i = 0; i < 19; i++) w.Bits(clLengths[order[i]], 3);
    for (auto [symbol, extra] : lengthSymbols) {
        w.Code(clCodes[symbol], clLengths[symbol]);
        if (symbol == 16) w.Bits(extra, 2);
        if (symbol == 17) w.Bits(extra, 3);
        if (symbol == 18) w.Bits(extra, 7);
    }
}

// Code-length symbols that send the given lengths plainly, one symbol each.
inline std::vector<std::pair<unsigned, unsigned>> Plain(const std::vector<uint8_t>& lengths) {
    std::vector<std::pair<unsigned, unsigned>> out;
    for (uint8_t l : lengths) out.push_back({l, 0});
    return out;
}
