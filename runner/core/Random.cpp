/*
 * Keeps one file-local WELL512a state of sixteen words and a rotating index. Seeding fills the
 * words by a linear congruential step and rewinds the index. Each Random_Next call rewrites two
 * words and answers the second one. Random_Int and Random_Real scale that one draw.
 */
#include "runner/core/Random.h"

namespace {

struct RandomState {
    uint32_t words[16];
    uint32_t index;
    int32_t lastSeed;
    bool oldVersion;
};

constexpr uint32_t kTemperMask = 0xDA442D24u;

constexpr void Random_FillState(RandomState& state, int32_t seed)
{
    state.lastSeed = seed;
    uint32_t v = static_cast<uint32_t>(seed);
    for (uint32_t& word : state.words) {
        // The product is taken as signed before the shift, so when its bit 31 is set the shift
        // brings in ones; the mask then clears only bit 31, leaving bits 16 to 30 set.
        const auto product = static_cast<int32_t>(v * 214013u + 2531011u);
        v = static_cast<uint32_t>(product >> 16) & 0x7FFFFFFFu;
        word = v;
    }
    state.index = 0;
}

constexpr RandomState Random_SeededState(int32_t seed)
{
    RandomState state{};
    Random_FillState(state, seed);
    return state;
}

// Seeded with 0 before anything runs, static constructors of other files
// included.
constinit RandomState Generator = Random_SeededState(0);

}  // namespace

int32_t Random_Seed(int32_t seed)
{
    Random_FillState(Generator, seed);
    return seed;
}

int32_t Random_GetSeed()
{
    return Generator.lastSeed;
}

uint32_t Random_Next()
{
    uint32_t* s = Generator.words;
    uint32_t i = Generator.index;
    uint32_t a = s[i];
    uint32_t c = s[(i + 13) & 15];
    const uint32_t b = a ^ c ^ (a << 16) ^ (c << 15);
    c = s[(i + 9) & 15];
    c ^= c >> 11;
    const uint32_t d = b ^ c;
    s[i] = d;
    // Adding 15 modulo 16 steps the index back by one (0 wraps to 15), so the word written next is
    // where the following call starts.
    i = (i + 15) & 15;
    a = s[i];
    s[i] = a ^ b ^ d ^ ((d << 5) & kTemperMask) ^ (a << 2) ^ (b << 18) ^ (c << 28);
    Generator.index = i;
    return s[i];
}

uint32_t Random_Int(int32_t n)
{
    if (n == 0)
        return 0;
    // Negating in unsigned arithmetic gives |n| even for INT32_MIN: 0u - 0x80000000 is 2147483648.
    const uint32_t range = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
    return Random_Next() % range;
}

double Random_Real(double x)
{
    // Scaling by 2^-32 keeps r below 1: the largest draw, 4294967295, gives just under 1.
    const double r = Random_Next() * (1.0 / 4294967296.0);
    return x == 1.0 ? r : r * x;
}

void Random_SetOldVersion(bool oldVersion)
{
    Generator.oldVersion = oldVersion;
}

int32_t Random_Randomize(int64_t clockReading)
{
    const auto t = static_cast<uint64_t>(clockReading);
    const auto low = static_cast<uint32_t>(t);
    const auto high = static_cast<uint32_t>(t >> 32);
    // The low and high halves are added with wraparound, then the middle sixteen bits and the low
    // half shifted up are XORed in, so low-order clock changes also reach the seed's top bits.
    const uint32_t seed = (low + high) ^ static_cast<uint32_t>((t >> 16) & 0xFFFF) ^ (low << 16);
    return Random_Seed(static_cast<int32_t>(seed));
}
