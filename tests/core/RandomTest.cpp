#include <gtest/gtest.h>

#include <vector>

#include "runner/core/Random.h"

namespace {

std::vector<uint32_t> Draw(int n)
{
    std::vector<uint32_t> out;
    for (int i = 0; i < n; ++i)
        out.push_back(Random_Next());
    return out;
}

// Expected numbers come from a separate transcription of the generator's
// description (seeding recurrence and the WELL512a step, written in Python
// with unbounded integers masked to 32 bits), not from this implementation.
// Seed 0 gives the state 38, 162, 567, 1890, 6210, ...; seed 10100 makes the
// first product 2,164,062,311, negative as a signed 32-bit value, so its
// first state word is 0x7FFF80FC (the shift extends the sign into bits
// 16 to 30) and so is not reachable without sign extension.
TEST(Random, FirstNumbersAfterSeeding)
{
    const struct {
        int32_t seed;
        std::vector<uint32_t> expected;
    } cases[] = {
        {0, {0xCDC05DCFu, 0xF6780AEFu, 0x41457DF1u, 0xA5BC7F31u, 0xE07406E7u, 0x89D19EA2u}},
        {10100, {0xB5140501u, 0x7069B282u, 0x87DD25C3u}},
        {-1, {0x9720E69Du, 0x97B8085Du, 0xEDA9CDE8u}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Random_Seed(c.seed), c.seed);
        EXPECT_EQ(Random_GetSeed(), c.seed);
        EXPECT_EQ(Draw(static_cast<int>(c.expected.size())), c.expected) << c.seed;
    }
}

TEST(Random, SameSeedSameSequenceAndOldVersionChangesNothing)
{
    Random_Seed(77);
    const std::vector<uint32_t> first = Draw(100);
    Random_SetOldVersion(true);
    Random_Seed(77);
    EXPECT_EQ(Draw(100), first);
    Random_SetOldVersion(false);
}

TEST(Random, IntIsTheNextNumberModuloTheMagnitude)
{
    const int32_t ranges[] = {6, -6, 1, 1000, INT32_MIN, INT32_MAX};
    for (int32_t n : ranges) {
        Random_Seed(5);
        const std::vector<uint32_t> raw = Draw(20);
        Random_Seed(5);
        const uint32_t magnitude = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
        for (uint32_t r : raw)
            EXPECT_EQ(Random_Int(n), r % magnitude) << n;
    }
}

TEST(Random, IntOfZeroAnswersZeroWithoutDrawing)
{
    Random_Seed(3);
    const uint32_t expected = Random_Next();
    Random_Seed(3);
    EXPECT_EQ(Random_Int(0), 0u);
    EXPECT_EQ(Random_Next(), expected);
}

TEST(Random, RealScalesTheNextNumber)
{
    Random_Seed(9);
    const std::vector<uint32_t> raw = Draw(3);
    Random_Seed(9);
    EXPECT_EQ(Random_Real(1.0), raw[0] / 4294967296.0);
    EXPECT_EQ(Random_Real(10.0), raw[1] / 4294967296.0 * 10.0);
    EXPECT_EQ(Random_Real(-2.5), raw[2] / 4294967296.0 * -2.5);
}

// Clock 0x12345678ABC: low 0x45678ABC, high 0x123; by hand
// (0x45678ABC + 0x123) ^ 0x4567 ^ 0x8ABC0000 = 0xCFDBCEB8.
TEST(Random, RandomizeSeedsFromTheClockReading)
{
    const int32_t seed = Random_Randomize(0x12345678ABCll);
    EXPECT_EQ(static_cast<uint32_t>(seed), 0xCFDBCEB8u);
    EXPECT_EQ(Random_GetSeed(), seed);
}

}  // namespace
