#include "runner/graphics/EmbeddedImageData.h"

#include "runner/core/MemoryManager.h"
#include "runner/graphics/EmbeddedImage.h"
#include "runner/graphics/Image.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

constexpr float kPi = 3.14159265f;
constexpr int kRawHeaderSize = 16;
constexpr int kSide = EmbeddedTable_ShapeSide;
// Radial shapes are centred between the two middle pixels, so that they are
// symmetric on the pixel grid.
constexpr float kCentre = 31.5f;

void PutU32(Bytes& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + size_t(i)] = uint8_t(value >> (8 * i));
}

// A "RAW " block of 32-bit texels, all (0, 0, 0, 0).
Bytes RawImage(int width, int height)
{
    Bytes image(kRawHeaderSize + size_t(width) * size_t(height) * 4, 0);
    image[0] = 'R';
    image[1] = 'A';
    image[2] = 'W';
    image[3] = ' ';
    PutU32(image, 4, uint32_t(width));
    PutU32(image, 8, uint32_t(height));
    PutU32(image, 12, 0);  // 32-bit texels
    return image;
}

// White with the given alpha: tinting by the vertex colour then gives any
// colour, and filtering across a shape's edge never darkens it.
void PutWhite(Bytes& image, int width, int x, int y, uint8_t alpha)
{
    uint8_t* texel = image.data() + kRawHeaderSize + (size_t(y) * size_t(width) + size_t(x)) * 4;
    texel[0] = texel[1] = texel[2] = 0xFF;
    texel[3] = alpha;
}

uint8_t AlphaByte(float alpha) { return uint8_t(std::clamp(std::lround(alpha), 0L, 255L)); }

float Clamp01(float value) { return std::clamp(value, 0.0f, 1.0f); }

// ---- Shape helpers. Every shape is a function from a pixel to its alpha.

struct Polar {
    float r;
    float angle;  // radians, 0 along +x, growing toward +y (down)
    float dx, dy;
};

Polar PolarOf(int x, int y)
{
    const float dx = float(x) - kCentre, dy = float(y) - kCentre;
    return {std::hypot(dx, dy), std::atan2(dy, dx), dx, dy};
}

struct RampPoint {
    float r;
    float alpha;
};

// Piecewise linear through the points (increasing r); 0 past the last one.
template <size_t N>
float Ramp(const RampPoint (&points)[N], float r)
{
    if (r <= points[0].r)
        return points[0].alpha;
    for (size_t i = 1; i < N; ++i) {
        if (r <= points[i].r) {
            const float t = (r - points[i - 1].r) / (points[i].r - points[i - 1].r);
            return points[i - 1].alpha + t * (points[i].alpha - points[i - 1].alpha);
        }
    }
    return 0.0f;
}

// A fixed pseudo-random value in [0, 1] per lattice point, so that the
// images are the same on every run.
float LatticeValue(int x, int y, uint32_t seed)
{
    uint32_t h = uint32_t(x) * 0x8DA6B343u ^ uint32_t(y) * 0xD8163841u ^ seed * 0xCB1AB31Fu;
    h ^= h >> 13;
    h *= 0x5BD1E995u;
    h ^= h >> 15;
    return float(h & 0xFFFFu) / 65535.0f;
}

float ValueNoise(float x, float y, uint32_t seed)
{
    const float fx = std::floor(x), fy = std::floor(y);
    const int ix = int(fx), iy = int(fy);
    const float tx = x - fx, ty = y - fy;
    const float sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
    const float top = LatticeValue(ix, iy, seed) + sx * (LatticeValue(ix + 1, iy, seed) - LatticeValue(ix, iy, seed));
    const float bottom =
        LatticeValue(ix, iy + 1, seed) + sx * (LatticeValue(ix + 1, iy + 1, seed) - LatticeValue(ix, iy + 1, seed));
    return top + sy * (bottom - top);
}

// Three octaves of value noise, in [0, 1]: the billowing of clouds and smoke.
float Billow(int x, int y, uint32_t seed)
{
    const float n = ValueNoise(float(x) / 16, float(y) / 16, seed) +
                    0.5f * ValueNoise(float(x) / 8, float(y) / 8, seed + 1) +
                    0.25f * ValueNoise(float(x) / 4, float(y) / 4, seed + 2);
    return n / 1.75f;
}

// Distance from the centre to the edge of a regular star with `points`
// tips of radius `outer` and notches of radius `inner`, along `angle`
// (a tip lies along angle 0).
float StarRadius(float angle, int points, float outer, float inner)
{
    const float sector = 2 * kPi / float(points);
    float a = std::fmod(angle, sector);
    if (a < 0)
        a += sector;
    const float phi = std::min(a, sector - a);
    // The ray at phi meets the edge from the tip (outer, 0) to the notch.
    const float ax = outer, ay = 0;
    const float ex = inner * std::cos(sector / 2) - ax, ey = inner * std::sin(sector / 2) - ay;
    const float ux = std::cos(phi), uy = std::sin(phi);
    return (ax * ey - ay * ex) / (ux * ey - uy * ex);
}

// Soft edge: 1 well inside, 0 well outside, 1/2 on the edge.
float Inside(float distanceInside, float softness) { return Clamp01(distanceInside / softness + 0.5f); }

// ---- The particle shapes, in shape order.

float ShapePixel(int x, int y)
{
    const int dx = std::abs(x - 32), dy = std::abs(y - 32);
    if (dx == 0 && dy == 0)
        return 255;
    if (dx + dy == 1)
        return 118;
    if (dx == 1 && dy == 1)
        return 45;
    if (dx + dy == 2 && (dx == 0 || dy == 0))
        return 26;
    return 0;
}

float ShapeDisk(int x, int y) { return 255 * Inside(27.8f - PolarOf(x, y).r, 2.0f); }

float ShapeSquare(int x, int y) { return x >= 3 && x <= 60 && y >= 3 && y <= 60 ? 255.0f : 0.0f; }

float ShapeLine(int x, int y)
{
    if (x < 4 || x > 59)
        return 0;
    // Full in the middle rows, fading over the outer rows and toward both ends.
    static const RampPoint kAcross[] = {{2.5f, 255}, {3.5f, 190}, {4.5f, 110}, {5.5f, 40}, {5.51f, 0}};
    static const RampPoint kAlong[] = {{23.5f, 1}, {27.5f, 0.1f}};
    return Ramp(kAcross, std::fabs(float(y) - 32)) * Ramp(kAlong, std::fabs(float(x) - kCentre));
}

float ShapeStar(int x, int y)
{
    const Polar p = PolarOf(x, y);
    // One tip points straight up.
    const float turned = p.angle + kPi / 2;
    const float edge = StarRadius(turned, 5, 26.0f, 10.5f);
    // A body of 175, brighter along the middle of each arm.
    const float sector = 2 * kPi / 5;
    float a = std::fmod(turned, sector);
    if (a < 0)
        a += sector;
    const float offSpine = p.r * std::sin(std::min(a, sector - a));
    const float spine = std::exp(-(offSpine / 1.5f) * (offSpine / 1.5f)) * Clamp01((p.r - 3) / 4);
    return (175 + 47 * spine) * Inside(edge - p.r, 2.0f);
}

float ShapeCircle(int x, int y)
{
    // A thin line at radius 25, sharper inside than out.
    const float d = PolarOf(x, y).r - 25.0f;
    const float width = d < 0 ? 0.95f : 1.7f;
    return 255 * std::exp(-(d / width) * (d / width));
}

float ShapeRing(int x, int y)
{
    static const RampPoint kRing[] = {{12, 0},   {16, 41},     {20, 115}, {24, 195},
                                      {25.5f, 235}, {26.6f, 110}, {28, 5},   {29, 0}};
    return Ramp(kRing, PolarOf(x, y).r);
}

float ShapeSphere(int x, int y)
{
    static const RampPoint kSphere[] = {{0, 255}, {2, 232}, {8, 172}, {16, 102}, {24, 44}, {28, 18}, {31, 0}};
    return Ramp(kSphere, PolarOf(x, y).r);
}

float ShapeFlare(int x, int y)
{
    static const RampPoint kGlow[] = {{0, 255},  {2, 250},  {4, 215}, {8, 135}, {16, 38},
                                      {24, 14},  {28, 8},   {32, 5},  {45, 0}};
    const Polar p = PolarOf(x, y);
    // Faint streaks along both axes.
    const float streakX = std::exp(-p.dy * p.dy) * std::max(0.0f, 1 - std::fabs(p.dx) / 32);
    const float streakY = std::exp(-p.dx * p.dx) * std::max(0.0f, 1 - std::fabs(p.dy) / 32);
    return Ramp(kGlow, p.r) + 90 * std::max(streakX, streakY);
}

float ShapeSpark(int x, int y)
{
    static const RampPoint kCore[] = {{0, 255}, {2, 250}, {4, 185}, {6, 110}, {9, 40}, {14, 0}};
    constexpr int kRays = 16;
    const Polar p = PolarOf(x, y);
    float alpha = Ramp(kCore, p.r);
    for (int i = 0; i < kRays; ++i) {
        const float angle = 2 * kPi * (float(i) + 0.35f * (LatticeValue(i, 0, 7) - 0.5f)) / kRays;
        const float length = 20 + 10 * LatticeValue(i, 1, 7);
        const float along = p.dx * std::cos(angle) + p.dy * std::sin(angle);
        if (along <= 0)
            continue;
        const float off = -p.dx * std::sin(angle) + p.dy * std::cos(angle);
        const float ray = 255 * std::exp(-(off / 0.9f) * (off / 0.9f)) * std::max(0.0f, 1 - along / length);
        alpha = std::max(alpha, ray);
    }
    return alpha;
}

float ShapeExplosion(int x, int y)
{
    static const RampPoint kBlob[] = {{0, 160}, {2, 168}, {8, 185}, {16, 178}, {24, 130}, {28, 72}, {31, 25}, {34, 0}};
    const Polar p = PolarOf(x, y);
    // A ragged rim and a lumpy inside.
    const float rim = 1 + 0.22f * (Billow(x, y, 11) - 0.5f);
    return Ramp(kBlob, p.r / rim) * (0.7f + 0.6f * Billow(x, y, 23));
}

float ShapeCloud(int x, int y)
{
    static const RampPoint kBlob[] = {{0, 23}, {2, 24}, {8, 28}, {16, 29}, {24, 21}, {28, 15}, {32, 6}, {38, 0}};
    const float puffs = Clamp01((Billow(x, y, 23) - 0.5f) * 2.0f + 0.5f);
    return std::min(92.0f, Ramp(kBlob, PolarOf(x, y).r) * (0.3f + 1.6f * puffs));
}

float ShapeSmoke(int x, int y)
{
    static const RampPoint kBlob[] = {{0, 205}, {2, 203}, {8, 190}, {16, 143}, {24, 90}, {28, 51}, {32, 20}, {38, 0}};
    return Ramp(kBlob, PolarOf(x, y).r) * (0.85f + 0.3f * Billow(x, y, 59));
}

// How far inside a stroke of half-width `halfWidth` along the segment
// (ax, ay)-(bx, by) the point (px, py) lies (negative outside).
float InsideSegment(float px, float py, float ax, float ay, float bx, float by, float halfWidth)
{
    const float ex = bx - ax, ey = by - ay;
    const float t = Clamp01(((px - ax) * ex + (py - ay) * ey) / (ex * ex + ey * ey));
    return halfWidth - std::hypot(px - ax - t * ex, py - ay - t * ey);
}

float ShapeSnow(int x, int y)
{
    const Polar p = PolarOf(x, y);
    // A solid hexagonal middle and six arms, one straight up, each with a
    // pair of branches pointing outward.
    float inside = -1e9f;
    float hexagon = 0;
    for (int arm = 0; arm < 6; ++arm) {
        const float angle = -kPi / 2 + float(arm) * kPi / 3;
        const float ux = std::cos(angle), uy = std::sin(angle);
        hexagon = std::max(hexagon, p.dx * std::cos(angle + kPi / 6) + p.dy * std::sin(angle + kPi / 6));
        inside = std::max(inside, InsideSegment(p.dx, p.dy, 0, 0, 25 * ux, 25 * uy, 2.6f));
        for (float side : {-1.0f, 1.0f}) {
            const float branch = angle + side * 0.9f;
            const float sx = 17 * ux, sy = 17 * uy;
            inside = std::max(inside, InsideSegment(p.dx, p.dy, sx, sy, sx + 8 * std::cos(branch),
                                                    sy + 8 * std::sin(branch), 1.8f));
        }
    }
    inside = std::max(inside, 16.0f - hexagon);
    return 255 * Inside(inside, 1.5f);
}

using ShapeAlpha = float (*)(int x, int y);

struct ShapeRecord {
    const char* name;
    ShapeAlpha alpha;
};

const ShapeRecord kShapes[EmbeddedTable_ShapeCount] = {
    {"pt_shape_pixel", ShapePixel},         {"pt_shape_disk", ShapeDisk},
    {"pt_shape_square", ShapeSquare},       {"pt_shape_line", ShapeLine},
    {"pt_shape_star", ShapeStar},           {"pt_shape_circle", ShapeCircle},
    {"pt_shape_ring", ShapeRing},           {"pt_shape_sphere", ShapeSphere},
    {"pt_shape_flare", ShapeFlare},         {"pt_shape_spark", ShapeSpark},
    {"pt_shape_explosion", ShapeExplosion}, {"pt_shape_cloud", ShapeCloud},
    {"pt_shape_smoke", ShapeSmoke},         {"pt_shape_snow", ShapeSnow},
};

Bytes ShapeImage(ShapeAlpha alpha)
{
    Bytes image = RawImage(kSide, kSide);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            PutWhite(image, kSide, x, y, AlphaByte(alpha(x, y)));
    return image;
}

// ---- The debug font: 5 x 7 glyphs, drawn twice their size into 16 x 16
// cells, cell n holding character code n (16 cells a row).

constexpr int kCell = 16;
constexpr int kGlyphColumns = 5;
constexpr int kGlyphRows = 7;
constexpr int kGlyphScale = 2;
constexpr int kGlyphInset = 1;  // keeps a transparent gutter at the cell's top and left
constexpr uint8_t kAdvance = 12;
constexpr uint8_t kLineHeight = 15;
constexpr uint8_t kFirstGlyph = '!';
constexpr uint8_t kLastGlyph = '~';

// Rows top to bottom; bit 4 is the leftmost column.
const uint8_t kGlyphBits[kLastGlyph - kFirstGlyph + 1][kGlyphRows] = {
    {0x04, 0x04, 0x04, 0x04, 0x04, 0x00, 0x04},  // !
    {0x0A, 0x0A, 0x0A, 0x00, 0x00, 0x00, 0x00},  // "
    {0x0A, 0x0A, 0x1F, 0x0A, 0x1F, 0x0A, 0x0A},  // #
    {0x04, 0x0F, 0x14, 0x0E, 0x05, 0x1E, 0x04},  // $
    {0x18, 0x19, 0x02, 0x04, 0x08, 0x13, 0x03},  // %
    {0x0C, 0x12, 0x14, 0x08, 0x15, 0x12, 0x0D},  // &
    {0x0C, 0x04, 0x08, 0x00, 0x00, 0x00, 0x00},  // '
    {0x02, 0x04, 0x08, 0x08, 0x08, 0x04, 0x02},  // (
    {0x08, 0x04, 0x02, 0x02, 0x02, 0x04, 0x08},  // )
    {0x00, 0x04, 0x15, 0x0E, 0x15, 0x04, 0x00},  // *
    {0x00, 0x04, 0x04, 0x1F, 0x04, 0x04, 0x00},  // +
    {0x00, 0x00, 0x00, 0x00, 0x0C, 0x04, 0x08},  // ,
    {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00},  // -
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C},  // .
    {0x00, 0x01, 0x02, 0x04, 0x08, 0x10, 0x00},  // /
    {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E},  // 0
    {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},  // 1
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F},  // 2
    {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E},  // 3
    {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02},  // 4
    {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},  // 5
    {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E},  // 6
    {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},  // 7
    {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E},  // 8
    {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C},  // 9
    {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00},  // :
    {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x04, 0x08},  // ;
    {0x02, 0x04, 0x08, 0x10, 0x08, 0x04, 0x02},  // <
    {0x00, 0x00, 0x1F, 0x00, 0x1F, 0x00, 0x00},  // =
    {0x08, 0x04, 0x02, 0x01, 0x02, 0x04, 0x08},  // >
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x00, 0x04},  // ?
    {0x0E, 0x11, 0x01, 0x0D, 0x15, 0x15, 0x0E},  // @
    {0x0E, 0x11, 0x11, 0x11, 0x1F, 0x11, 0x11},  // A
    {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E},  // B
    {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E},  // C
    {0x1C, 0x12, 0x11, 0x11, 0x11, 0x12, 0x1C},  // D
    {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F},  // E
    {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10},  // F
    {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F},  // G
    {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11},  // H
    {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E},  // I
    {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C},  // J
    {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11},  // K
    {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F},  // L
    {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11},  // M
    {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11},  // N
    {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E},  // O
    {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10},  // P
    {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D},  // Q
    {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11},  // R
    {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E},  // S
    {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04},  // T
    {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E},  // U
    {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04},  // V
    {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A},  // W
    {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11},  // X
    {0x11, 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04},  // Y
    {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F},  // Z
    {0x0E, 0x08, 0x08, 0x08, 0x08, 0x08, 0x0E},  // [
    {0x00, 0x10, 0x08, 0x04, 0x02, 0x01, 0x00},  // backslash
    {0x0E, 0x02, 0x02, 0x02, 0x02, 0x02, 0x0E},  // ]
    {0x04, 0x0A, 0x11, 0x00, 0x00, 0x00, 0x00},  // ^
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1F},  // _
    {0x08, 0x04, 0x02, 0x00, 0x00, 0x00, 0x00},  // `
    {0x00, 0x00, 0x0E, 0x01, 0x0F, 0x11, 0x0F},  // a
    {0x10, 0x10, 0x16, 0x19, 0x11, 0x11, 0x1E},  // b
    {0x00, 0x00, 0x0E, 0x10, 0x10, 0x11, 0x0E},  // c
    {0x01, 0x01, 0x0D, 0x13, 0x11, 0x11, 0x0F},  // d
    {0x00, 0x00, 0x0E, 0x11, 0x1F, 0x10, 0x0E},  // e
    {0x06, 0x09, 0x08, 0x1C, 0x08, 0x08, 0x08},  // f
    {0x00, 0x0F, 0x11, 0x11, 0x0F, 0x01, 0x0E},  // g
    {0x10, 0x10, 0x16, 0x19, 0x11, 0x11, 0x11},  // h
    {0x04, 0x00, 0x0C, 0x04, 0x04, 0x04, 0x0E},  // i
    {0x02, 0x00, 0x06, 0x02, 0x02, 0x12, 0x0C},  // j
    {0x10, 0x10, 0x12, 0x14, 0x18, 0x14, 0x12},  // k
    {0x0C, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E},  // l
    {0x00, 0x00, 0x1A, 0x15, 0x15, 0x11, 0x11},  // m
    {0x00, 0x00, 0x16, 0x19, 0x11, 0x11, 0x11},  // n
    {0x00, 0x00, 0x0E, 0x11, 0x11, 0x11, 0x0E},  // o
    {0x00, 0x00, 0x1E, 0x11, 0x1E, 0x10, 0x10},  // p
    {0x00, 0x00, 0x0D, 0x13, 0x0F, 0x01, 0x01},  // q
    {0x00, 0x00, 0x16, 0x19, 0x10, 0x10, 0x10},  // r
    {0x00, 0x00, 0x0E, 0x10, 0x0E, 0x01, 0x1E},  // s
    {0x08, 0x08, 0x1C, 0x08, 0x08, 0x09, 0x06},  // t
    {0x00, 0x00, 0x11, 0x11, 0x11, 0x13, 0x0D},  // u
    {0x00, 0x00, 0x11, 0x11, 0x11, 0x0A, 0x04},  // v
    {0x00, 0x00, 0x11, 0x11, 0x15, 0x15, 0x0A},  // w
    {0x00, 0x00, 0x11, 0x0A, 0x04, 0x0A, 0x11},  // x
    {0x00, 0x00, 0x11, 0x11, 0x0F, 0x01, 0x0E},  // y
    {0x00, 0x00, 0x1F, 0x02, 0x04, 0x08, 0x1F},  // z
    {0x02, 0x04, 0x04, 0x08, 0x04, 0x04, 0x02},  // {
    {0x04, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04},  // |
    {0x08, 0x04, 0x04, 0x02, 0x04, 0x04, 0x08},  // }
    {0x00, 0x00, 0x08, 0x15, 0x02, 0x00, 0x00},  // ~
};

Bytes FontImage()
{
    Bytes image = RawImage(DebugFont_ImageWidth, DebugFont_ImageHeight);
    // The ground is white too, so that filtering at a glyph's edge fades
    // its alpha without darkening it.
    for (int y = 0; y < DebugFont_ImageHeight; ++y)
        for (int x = 0; x < DebugFont_ImageWidth; ++x)
            PutWhite(image, DebugFont_ImageWidth, x, y, 0);
    for (int code = kFirstGlyph; code <= kLastGlyph; ++code) {
        const DebugFontGlyph cell = DebugFont_GlyphOf(uint8_t(code));
        const uint8_t* bits = kGlyphBits[code - kFirstGlyph];
        for (int row = 0; row < kGlyphRows * kGlyphScale; ++row)
            for (int column = 0; column < kGlyphColumns * kGlyphScale; ++column) {
                const bool on = (bits[row / kGlyphScale] >> (kGlyphColumns - 1 - column / kGlyphScale)) & 1;
                if (on)
                    PutWhite(image, DebugFont_ImageWidth, cell.u + kGlyphInset + column,
                             cell.v + kGlyphInset + row, 0xFF);
            }
    }
    return image;
}

// ---- The two PNG images: a grey checkerboard and a colour gradient.

Bytes EncodePng(const std::vector<uint8_t>& rgba, int width, int height)
{
    uint8_t* data = nullptr;
    uint32_t size = 0;
    if (!Image_EncodePNG(rgba.data(), width, height, &data, &size))
        return {};
    Bytes png(data, data + size);
    MemoryManager_Free(data);
    return png;
}

Bytes CheckerPng()
{
    constexpr int kSize = 16;
    std::vector<uint8_t> rgba(size_t(kSize) * kSize * 4);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            uint8_t* p = &rgba[(size_t(y) * kSize + size_t(x)) * 4];
            p[0] = p[1] = p[2] = ((x / 4 + y / 4) % 2) != 0 ? 0xC0 : 0x40;
            p[3] = 0xFF;
        }
    return EncodePng(rgba, kSize, kSize);
}

Bytes GradientPng()
{
    constexpr int kSize = 32;
    std::vector<uint8_t> rgba(size_t(kSize) * kSize * 4);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            uint8_t* p = &rgba[(size_t(y) * kSize + size_t(x)) * 4];
            p[0] = uint8_t(x * 8);
            p[1] = uint8_t(y * 8);
            p[2] = 0x80;
            p[3] = 0xFF;
        }
    return EncodePng(rgba, kSize, kSize);
}

Bytes PlainImage()
{
    Bytes image = RawImage(kSide, kSide);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            PutWhite(image, kSide, x, y, 0xFF);
    return image;
}

// ---- The table.

Bytes BuildTable()
{
    std::vector<Bytes> images;
    images.reserve(EmbeddedTable_ImageCount);
    images.push_back(PlainImage());
    for (const ShapeRecord& shape : kShapes)
        images.push_back(ShapeImage(shape.alpha));
    images.push_back(FontImage());
    images.push_back(CheckerPng());
    images.push_back(GradientPng());

    const size_t count = images.size();
    Bytes table(4 + 8 * count, 0);
    PutU32(table, 0, uint32_t(count));
    // The images follow the header back to back: the texture reader takes
    // the table's extent to be the header plus the sum of the sizes. The
    // "RAW " images come first and are whole words long, so each of them
    // still starts on a 4-byte boundary.
    for (size_t i = 0; i < count; ++i) {
        const size_t offset = table.size();
        PutU32(table, 4 + 8 * i, uint32_t(images[i].size()));
        PutU32(table, 8 + 8 * i, uint32_t(offset));
        table.insert(table.end(), images[i].begin(), images[i].end());
    }
    return table;
}

const Bytes& Table()
{
    static const Bytes table = BuildTable();
    return table;
}

}  // namespace

const uint8_t* EmbeddedImages_Table(uint32_t* size)
{
    const Bytes& table = Table();
    if (size != nullptr)
        *size = uint32_t(table.size());
    return table.data();
}

bool EmbeddedImages_Install()
{
    uint32_t size = 0;
    const uint8_t* table = EmbeddedImages_Table(&size);
    return EmbeddedTextures_Init(table, size);
}

DebugFontGlyph DebugFont_GlyphOf(uint8_t code)
{
    if (code < ' ' || code > kLastGlyph)
        return {0, 0, 0, 0};
    return {uint8_t(code % kCell * kCell), uint8_t(code / kCell * kCell), kAdvance, kLineHeight};
}
