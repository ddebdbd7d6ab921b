/*
 * Trains the 256 palette entries on a sample of a frame's pixels and turns them into a palette
 * sorted by green, with an index by green for fast lookups. SetPixels copies the frame and seeds
 * the network. Process must run before Lookup or Colour, because those two read only sorted_ and
 * greenIndex_, which Process fills. Learn visits the pixels with a prime step. For each sample,
 * Contest picks a winner by L1 distance minus a frequency bias, and the winner and its neighbours
 * are pulled toward the sample at a rate and radius that shrink as training goes on.
 */
#include "runner/functions/GifQuantizer.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "runner/core/Error.h"

namespace gif_quantizer {
namespace {

constexpr int32_t kCycles = 100;
// Entries 0..2 are never a Contest winner; only neighbour pulls could reach them, and
// AlterNeighbours stops above entry 2.
constexpr int32_t kReserved = 3;
constexpr int32_t kBackgroundEntry = 2;
// Also the divisor of the starting grey ramp: entry i starts at 255 x (i - 3) / 253, so entry 3 is
// 0 and entry 255 is about 253.99.
constexpr int32_t kTrainable = GifQuantizer::kNetworkSize - kReserved;  // 253
constexpr int32_t kLastPosition = GifQuantizer::kNetworkSize - 1;
constexpr int32_t kInitialRadius = GifQuantizer::kNetworkSize / 8;       // 32
constexpr int32_t kRadiusBiasShift = 6;
// The radius is kept scaled by 64 so that the repeated divisions by 30 keep their fractions; for
// example, 2048 shrinks to 2048 - 68 = 1980.
constexpr int32_t kInitialBiasRadius = kInitialRadius << kRadiusBiasShift;  // 2048
constexpr int32_t kRadiusDecrement = 30;
constexpr int32_t kAlphaBiasShift = 10;
// A fixed-point rate where 1024 means 1.0. Learn divides it back into a factor between 0 and 1.
constexpr int32_t kInitialAlpha = 1 << kAlphaBiasShift;  // 1024
constexpr double kBeta = 1.0 / 1024.0;
constexpr double kBetaGamma = 1.0;  // beta x gamma (1024)
// The largest float; any real distance (0..765) beats it, so Contest always sets both nearest and
// winner.
constexpr double kFarthest = 3.4028234663852886e38;
// The step is the first of these primes that does not divide the pixel count. Such a step shares
// no factor with the count, so the walk reaches every pixel before repeating.
constexpr int32_t kPrimes[] = {499, 491, 487};
constexpr int32_t kLastPrime = 503;

// Removes the scale; a radius of 1 or less counts as 0, which skips AlterNeighbours. Examples:
// 2048 gives 32, and 127 gives 1, which becomes 0.
int32_t RadiusOf(int32_t biasRadius)
{
    const int32_t radius = biasRadius >> kRadiusBiasShift;
    return radius <= 1 ? 0 : radius;
}

}  // namespace
}  // namespace gif_quantizer

using namespace gif_quantizer;

GifQuantizer::GifQuantizer(int32_t samplingFactor) : samplingFactor_(samplingFactor)
{
    if (samplingFactor < 1 || samplingFactor > 30) {
        Error_Raise("Sample must be 1..30");
        samplingFactor_ = 30;
    }
}

bool GifQuantizer::SetPixels(const uint32_t* pixels, int32_t width, int32_t height)
{
    // The product is taken in 64 bits so that large dimensions cannot overflow before the
    // 503-pixel check.
    const int64_t count = int64_t(width) * int64_t(height);
    if (width <= 0 || height <= 0 || count < kLeastPixels) {
        Error_Raise("Gif too small");
        return false;
    }
    pixels_.assign(pixels, pixels + count);
    InitNetwork();
    return true;
}

// Entry 2 stays black until Learn's first sample sets it. Every frequency restarts at 1/256 and
// every bias at 0, so a second SetPixels trains from scratch.
void GifQuantizer::InitNetwork()
{
    for (int32_t c = 0; c < 3; ++c) {
        network_[0][c] = 0.0;
        network_[1][c] = 255.0;
    }
    for (int32_t i = kReserved; i < kNetworkSize; ++i)
        for (int32_t c = 0; c < 3; ++c)
            network_[i][c] = 255.0 * (i - kReserved) / kTrainable;
    for (int32_t i = 0; i < kNetworkSize; ++i) {
        frequency_[i] = 1.0 / kNetworkSize;
        bias_[i] = 0.0;
    }
}

// The order is required: Unbias writes the rounded entries that BuildIndex sorts and indexes.
void GifQuantizer::Process()
{
    Learn();
    Unbias();
    BuildIndex();
}

void GifQuantizer::Learn()
{
    const int32_t length = int32_t(pixels_.size());
    // Example: 10000 pixels at factor 10 give 1000 samples and a shrink every 10 samples.
    const int32_t samples = length / samplingFactor_;
    // Fewer samples than cycles would give no interval at all: the schedule
    // then shrinks after every sample.
    const int32_t delta = std::max(samples / kCycles, 1);
    // Factor 1 gives 30 and factor 30 gives 39. The first shrink takes alpha from 1024 to 1024 -
    // 1024/30 = 990.
    const int32_t alphaDecrement = 30 + (samplingFactor_ - 1) / 3;
    int32_t alpha = kInitialAlpha;
    int32_t biasRadius = kInitialBiasRadius;
    int32_t radius = RadiusOf(biasRadius);
    int32_t step = kLastPrime;
    // Example: 998 pixels divide by 499, so the step is 491 (998 % 491 = 16).
    for (int32_t prime : kPrimes) {
        if (length % prime != 0) {
            step = prime;
            break;
        }
    }
    int64_t position = 0;
    for (int32_t i = 0; i < samples; ++i) {
        const uint32_t v = pixels_[size_t(position)];
        // Channels are read as blue from bits 16..23, green from bits 8..15 and red from the low
        // byte, matching the network's column order.
        const double b = double((v >> 16) & 255), g = double((v >> 8) & 255), r = double(v & 255);
        // Position starts at 0, so pixel 0 becomes the background entry. That sample then matches
        // entry 2 exactly and trains nothing.
        if (i == 0) {
            network_[kBackgroundEntry][0] = b;
            network_[kBackgroundEntry][1] = g;
            network_[kBackgroundEntry][2] = r;
        }
        bool reserved = false;
        for (int32_t k = 0; k < kReserved; ++k)
            reserved = reserved || (network_[k][0] == b && network_[k][1] == g && network_[k][2] == r);
        if (!reserved) {
            const int32_t j = Contest(b, g, r);
            // The rate starts at 1.0, so the first winner lands exactly on its sample's colour.
            const double a = double(alpha) / kInitialAlpha;
            network_[j][0] -= a * (network_[j][0] - b);
            network_[j][1] -= a * (network_[j][1] - g);
            network_[j][2] -= a * (network_[j][2] - r);
            if (radius > 0)
                AlterNeighbours(a, radius, j, b, g, r);
        }
        position += step;
        while (position >= length)
            position -= length;
        // With fewer than 100 samples delta is 1, so alpha and the radius shrink after every
        // sample.
        if ((i + 1) % delta == 0) {
            alpha -= alpha / alphaDecrement;
            biasRadius -= biasRadius / kRadiusDecrement;
            radius = RadiusOf(biasRadius);
        }
    }
}

// Every trainable entry's frequency decays by 1/1024 and its bias grows by that frequency. The
// nearest entry then gains 1/1024 of frequency and loses 1 of bias, so entries that are often
// nearest lose ground to entries that rarely are.
int32_t GifQuantizer::Contest(double b, double g, double r)
{
    double best = kFarthest, bestBiased = kFarthest;
    int32_t nearest = -1, winner = -1;
    for (int32_t i = kReserved; i < kNetworkSize; ++i) {
        const double* n = network_[i];
        const double distance = std::fabs(n[0] - b) + std::fabs(n[1] - g) + std::fabs(n[2] - r);
        if (distance < best) {
            best = distance;
            nearest = i;
        }
        const double biased = distance - bias_[i];
        if (biased < bestBiased) {
            bestBiased = biased;
            winner = i;
        }
        frequency_[i] -= kBeta * frequency_[i];
        bias_[i] += kBetaGamma * frequency_[i];
    }
    frequency_[nearest] += kBeta;
    bias_[nearest] -= kBetaGamma;
    return winner;
}

void GifQuantizer::AlterNeighbours(double alpha, int32_t radius, int32_t i, double b, double g, double r)
{
    // Both bounds are exclusive: down stops above entry 2 and up stops below i + radius, so a
    // neighbour at distance d gets the factor (r² - (d-1)²)/r². With radius 32 and d = 17, that is
    // 0.75.
    const int32_t low = std::max(i - radius, kReserved - 1);
    const int32_t high = std::min(i + radius, kNetworkSize);
    const double square = double(radius) * radius;
    auto pull = [&](int32_t k, double a) {
        network_[k][0] -= a * (network_[k][0] - b);
        network_[k][1] -= a * (network_[k][1] - g);
        network_[k][2] -= a * (network_[k][2] - r);
    };
    int32_t up = i + 1, down = i - 1;
    for (int32_t m = 0; up < high || down > low; ++m) {
        const double a = alpha * (square - double(m) * m) / square;
        if (up < high)
            pull(up++, a);
        if (down > low)
            pull(down--, a);
    }
}

void GifQuantizer::Unbias()
{
    for (int32_t i = 0; i < kNetworkSize; ++i) {
        for (int32_t c = 0; c < 3; ++c)
            sorted_[i][c] = std::clamp(int32_t(network_[i][c] + 0.5), 0, 255);
        sorted_[i][3] = i;
    }
}

// A selection sort by green. Each green present indexes the midpoint between its run's start and
// the next run's start, and greens that are absent index the next run's start. Example: greens 0
// at positions 0..9 and 5 from position 10 give index[0] = 5 and index[1..4] = 10.
void GifQuantizer::BuildIndex()
{
    int32_t previous = 0, start = 0;
    for (int32_t i = 0; i < kNetworkSize; ++i) {
        int32_t smallest = i;
        for (int32_t j = i + 1; j < kNetworkSize; ++j)
            if (sorted_[j][1] < sorted_[smallest][1])
                smallest = j;
        if (smallest != i)
            std::swap(sorted_[i], sorted_[smallest]);
        const int32_t green = sorted_[i][1];
        if (green != previous) {
            greenIndex_[previous] = (start + i) >> 1;
            for (int32_t j = previous + 1; j < green; ++j)
                greenIndex_[j] = i;
            previous = green;
            start = i;
        }
    }
    // The last run's midpoint is taken with position 255, and every higher green indexes 255.
    greenIndex_[previous] = (start + kLastPosition) >> 1;
    for (int32_t j = previous + 1; j < 256; ++j)
        greenIndex_[j] = kLastPosition;
}

int32_t GifQuantizer::Lookup(int32_t blue, int32_t green, int32_t red) const
{
    // Starting best at 1000, above the largest L1 distance of 765, means the first entry visited
    // is always taken, so the result is never -1.
    int32_t best = 1000, found = -1;
    int32_t up = greenIndex_[std::clamp(green, 0, 255)], down = up - 1;
    while (up < kNetworkSize || down >= 0) {
        if (up < kNetworkSize) {
            const int32_t* p = sorted_[up];
            int32_t distance = p[1] - green;
            // Entries are sorted by green, so once the green gap alone reaches best, no entry
            // further in this direction can win, and the direction stops.
            if (distance >= best) {
                up = kNetworkSize;
            } else {
                // The red channel is added only while the partial sum still beats best.
                distance = std::abs(distance) + std::abs(p[0] - blue);
                if (distance < best) {
                    distance += std::abs(p[2] - red);
                    if (distance < best) {
                        best = distance;
                        found = up;
                    }
                }
                ++up;
            }
        }
        if (down >= 0) {
            const int32_t* p = sorted_[down];
            int32_t distance = green - p[1];
            if (distance >= best) {
                down = -1;
            } else {
                distance = std::abs(distance) + std::abs(p[0] - blue);
                if (distance < best) {
                    distance += std::abs(p[2] - red);
                    if (distance < best) {
                        best = distance;
                        found = down;
                    }
                }
                --down;
            }
        }
    }
    return found;
}

// Converts the blue, green, red order of sorted_ to red, green, blue; i is not range-checked.
void GifQuantizer::Colour(int32_t i, uint8_t* red, uint8_t* green, uint8_t* blue) const
{
    *red = uint8_t(sorted_[i][2]);
    *green = uint8_t(sorted_[i][1]);
    *blue = uint8_t(sorted_[i][0]);
}
