#pragma once
// The colour quantiser of recorded GIF frames: a neural-network quantiser
// (NeuQuant) in floating point that trains 256 palette entries on a sample
// of the frame's pixels. Entries 0, 1 and 2 are reserved: black, white and
// the background (the first pixel sampled); a pixel of exactly one of
// those colours trains nothing. After training the entries are sorted by
// green and a green index makes `Lookup` a short outward search.
//
// Pixels are 32-bit words with red in the low byte, green in the next and
// blue in the third. Main thread only.

#include <cstdint>
#include <vector>

class GifQuantizer {
public:
    // A sampling factor outside 1..30 raises the fatal "Sample must be
    // 1..30"; the quantiser then uses 30.
    explicit GifQuantizer(int32_t samplingFactor);

    // Takes a copy of the pixels and sets the network up. Fewer than 503
    // pixels raise the fatal "Gif too small" and answer false.
    bool SetPixels(const uint32_t* pixels, int32_t width, int32_t height);
    // Trains, rounds the entries and sorts them into the palette.
    void Process();
    // The palette index (sorted position) nearest to the colour.
    int32_t Lookup(int32_t blue, int32_t green, int32_t red) const;
    // Entry `i` of the sorted palette.
    void Colour(int32_t i, uint8_t* red, uint8_t* green, uint8_t* blue) const;

    static constexpr int32_t kNetworkSize = 256;
    static constexpr int32_t kLeastPixels = 503;

private:
    void InitNetwork();
    void Learn();
    int32_t Contest(double b, double g, double r);
    void AlterNeighbours(double alpha, int32_t radius, int32_t i, double b, double g, double r);
    void Unbias();
    void BuildIndex();

    int32_t samplingFactor_;
    std::vector<uint32_t> pixels_;
    double network_[kNetworkSize][3] = {};  // blue, green, red
    double frequency_[kNetworkSize] = {};
    double bias_[kNetworkSize] = {};
    int32_t sorted_[kNetworkSize][4] = {};  // blue, green, red, entry before sorting
    int32_t greenIndex_[256] = {};
};
