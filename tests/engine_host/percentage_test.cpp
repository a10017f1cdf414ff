// The meter's percentage: what a 64-bit division gives, over the whole range of both values.
#include <gtest/gtest.h>
#include <cstdint>
#include "engine/percentage.h"

namespace {

TEST(Percentage, IsTheProductDividedRoundedDownInSixteenBits) {
    const struct {
        uint32_t Part, Total;
        unsigned Expected;
    } cases[] = {
        {0, 1, 0},
        {1, 3, 33},
        {2, 3, 66},
        {99, 100, 99},
        {100, 100, 100},
        {7, 0, 100},  // no total: done
        {0, 0, 100},
        {0xFFFFFFFF, 0xFFFFFFFF, 100},
        {0xFFFFFFFE, 0xFFFFFFFF, 99},
        {0x7FFFFFFF, 0xFFFFFFFF, 49},
        {1000000000, 3000000000u, 33},
        {0x55555555, 0x80000000u, 66},
        {300, 100, 300},  // more than the total, as a damaged record may say
        {0xFFFFFFFF, 1, 0xFF9C},  // 429496729500, kept to its low 16 bits
        {0xFFFFFFFF, 7, 0x923A},  // 61356675642: a quotient past 32 bits
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Part << " of " << c.Total);
        const unsigned wide = c.Total ? static_cast<uint16_t>(static_cast<uint64_t>(c.Part) * 100 / c.Total) : 100;
        EXPECT_EQ(Percentage(c.Part, c.Total), c.Expected);
        EXPECT_EQ(Percentage(c.Part, c.Total), wide);
    }
}

}  // namespace
