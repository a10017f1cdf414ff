// CRC-32: the published check value, the table rule, piecewise updates against zlib.
#include <gtest/gtest.h>
#include <zlib.h>
#include <vector>
#include "codec/crc32.h"

namespace {

uint32_t CrcOf(const std::vector<size_t>& pieces, const unsigned char* data) {
    Crc32.Register = 0xFFFFFFFF;
    for (size_t n : pieces) {
        UpdateCrc(data, static_cast<uint32_t>(n));
        data += n;
    }
    return ~Crc32.Register;
}

TEST(Crc32, CheckValueAndTableEntries) {
    BuildCrcTable();
    const unsigned char digits[] = "123456789";
    EXPECT_EQ(CrcOf({9}, digits), 0xCBF43926u);
    EXPECT_EQ(CrcOf({0}, digits), 0u);  // no bytes: 0xFFFFFFFF complemented
    EXPECT_EQ(Crc32.Table[0][0], 0u);
    EXPECT_EQ(Crc32.Table[0][128], 0xEDB88320u);
    EXPECT_EQ(CrcStep(0, 1), Crc32.Table[0][1]);
}

TEST(Crc32, PiecesOfAnySizeMatchZlib) {
    BuildCrcTable();
    std::vector<unsigned char> data(10007);
    uint32_t seed = 7;
    for (auto& b : data) b = static_cast<unsigned char>((seed = seed * 1103515245 + 12345) >> 16);
    const uint32_t expected = static_cast<uint32_t>(crc32(0, data.data(), static_cast<uInt>(data.size())));
    const std::vector<std::vector<size_t>> splits = {
        {10007}, {0, 10007, 0}, {1, 2, 3, 4, 5, 9992}, {2048, 2048, 2048, 2048, 1815}, {4999, 0, 5008}};
    for (const auto& pieces : splits) EXPECT_EQ(CrcOf(pieces, data.data()), expected);
}

}  // namespace
