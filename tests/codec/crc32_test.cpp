// CRC-32: the published check value, the table rule, and both paths against zlib.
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

std::vector<unsigned char> Noise(size_t size) {
    std::vector<unsigned char> data(size);
    uint32_t seed = 7;
    for (auto& b : data) b = static_cast<unsigned char>((seed = seed * 1103515245 + 12345) >> 16);
    return data;
}

uint32_t ZlibCrc(const unsigned char* data, size_t size) {
    return static_cast<uint32_t>(crc32(0, data, static_cast<uInt>(size)));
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

// Each test runs once through the tables alone and once folding long runs.
class Crc32Path : public testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        BuildCrcTable();
        if (GetParam() && !Crc32.Folding) GTEST_SKIP() << "this processor has no PCLMULQDQ: folding not tried";
        Crc32.Folding = GetParam();
    }
    void TearDown() override { BuildCrcTable(); }
};

TEST_P(Crc32Path, EveryLengthAndStartMatchesZlib) {
    const std::vector<unsigned char> data = Noise((1 << 20) + 64);
    std::vector<size_t> lengths;
    for (size_t n = 0; n <= 300; n++) lengths.push_back(n);
    for (size_t n : {1023, 2048, 4096 + 7, 65536 + 13, 1 << 20}) lengths.push_back(n);
    for (size_t n : lengths)
        for (size_t start = 0; start < 16; start++)
            ASSERT_EQ(CrcOf({n}, data.data() + start), ZlibCrc(data.data() + start, n))
                << n << " bytes from offset " << start;
}

TEST_P(Crc32Path, PiecesOfAnySizeMatchZlib) {
    const std::vector<unsigned char> data = Noise(10007);
    const uint32_t expected = ZlibCrc(data.data(), data.size());
    const std::vector<std::vector<size_t>> splits = {
        {10007}, {0, 10007, 0}, {1, 2, 3, 4, 5, 9992}, {2048, 2048, 2048, 2048, 1815}, {4999, 0, 5008},
        {63, 64, 65, 127, 128, 129, 9431}, {15, 17, 31, 33, 47, 49, 9815}};
    for (const auto& pieces : splits) EXPECT_EQ(CrcOf(pieces, data.data()), expected);
}

INSTANTIATE_TEST_SUITE_P(Paths, Crc32Path, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Folding" : "Tables"; });

}  // namespace
