// The pixel tests of `CSprite` that the instance collision code calls
// once bounding boxes overlap. Each works in the sprite's frame pixels: a
// room pixel is carried into the frame by undoing the instance's position,
// rotation and scale, and the origin is added. The mapping is chosen once
// per test, never per pixel.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "runner/data/Sprite.h"

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kNoAngle = 0.0001f;

SpriteRect Overlap(const SpriteRect& a, const SpriteRect& b)
{
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

// Scans the rectangle, columns outermost, both ends inclusive; true at the
// first pixel `hit` accepts.
template <class Hit>
bool Scan(const SpriteRect& r, Hit hit)
{
    for (int64_t X = r.left; X <= r.right; ++X)
        for (int64_t Y = r.top; Y <= r.bottom; ++Y)
            if (hit(int32_t(X), int32_t(Y)))
                return true;
    return false;
}

// The mask byte at a frame pixel already known to lie in the frame; 0 for
// a mask that does not cover it (one built before the frame size changed).
uint8_t MaskByte(const CSprite& s, const SpriteMask* mask, int32_t px, int32_t py)
{
    const size_t at = size_t(py) * size_t(s.width) + size_t(px);
    return mask != nullptr && at < mask->pixels.size() ? mask->pixels[at] : 0;
}

// One sprite as placed in the room, for `PreciseCollision`.
struct Placed {
    const CSprite* sprite;
    const SpriteMask* mask;  // null: masks not built, every pixel in the frame counts
    int32_t x, y;
    float invX, invY;        // 1 / scale
    float cosA, sinA;

    Placed(const CSprite* s, int32_t frame, int32_t px, int32_t py, float xs, float ys, float angle, bool lower)
        : sprite(s), mask(s->MaskForFrame(frame)), x(px), y(py), invX(1.0f / xs), invY(1.0f / ys)
    {
        // A mirrored frame covers the columns (rows) before the position.
        if (lower && xs < 0.0f)
            --x;
        if (lower && ys < 0.0f)
            --y;
        const float a = -angle * kPi / 180.0f;
        cosA = std::cos(a);
        sinA = std::sin(a);
    }

    bool Solid(int32_t px, int32_t py) const
    {
        return mask == nullptr || MaskByte(*sprite, mask, px, py) != 0;
    }

    bool SolidUnit(int32_t X, int32_t Y) const
    {
        const int64_t px = int64_t(sprite->xOrigin) + X - x;
        const int64_t py = int64_t(sprite->yOrigin) + Y - y;
        return px >= 0 && px < sprite->width && py >= 0 && py < sprite->height && Solid(int32_t(px), int32_t(py));
    }

    // Truncation toward zero: values in (-1, 0) read column (row) 0.
    bool SolidScaled(int32_t X, int32_t Y) const
    {
        const float fx = float(int64_t(X) - x) * invX + float(sprite->xOrigin);
        const float fy = float(int64_t(Y) - y) * invY + float(sprite->yOrigin);
        if (!(fx > -1.0f && fx < float(sprite->width) && fy > -1.0f && fy < float(sprite->height)))
            return false;
        return Solid(int32_t(fx), int32_t(fy));
    }

    bool SolidRotated(int32_t X, int32_t Y) const
    {
        const float dx = float(int64_t(X) - x), dy = float(int64_t(Y) - y);
        const float fx = (dx * cosA + dy * sinA) * invX + float(sprite->xOrigin);
        const float fy = (dy * cosA - dx * sinA) * invY + float(sprite->yOrigin);
        if (!(fx >= 0.0f && fx < float(sprite->width) && fy >= 0.0f && fy < float(sprite->height)))
            return false;
        return Solid(int32_t(fx), int32_t(fy));
    }
};

// The general mapping of the shape tests, about the pixel centre of the
// instance's position, with floor.
struct ShapeMapping {
    const CSprite* sprite;
    const SpriteMask* mask;
    float x, y;  // the position less half a pixel
    float xscale, yscale;
    float cosA, sinA;

    ShapeMapping(const CSprite* s, int32_t frame, int32_t px, int32_t py, float xs, float ys, float angle)
        : sprite(s), mask(s->MaskForFrame(frame)), x(float(px) - 0.5f), y(float(py) - 0.5f), xscale(xs), yscale(ys)
    {
        const float a = -angle * kPi / 180.0f;
        cosA = std::cos(a);
        sinA = std::sin(a);
    }

    // True when the frame pixel is in the frame and solid (byte 1).
    bool At(float fx, float fy) const
    {
        if (!(fx >= 0.0f && fx < float(sprite->width) && fy >= 0.0f && fy < float(sprite->height)))
            return false;
        return MaskByte(*sprite, mask, int32_t(fx), int32_t(fy)) == 1;
    }

    bool General(float X, float Y) const
    {
        const float dx = X - x, dy = Y - y;
        return At(std::floor((dx * cosA + dy * sinA) / xscale + float(sprite->xOrigin)),
                  std::floor((dy * cosA - dx * sinA) / yscale + float(sprite->yOrigin)));
    }

    bool Truncated(float fx, float fy) const
    {
        if (!(fx > -1.0f && fy > -1.0f))
            return false;
        return At(std::max(fx, 0.0f), std::max(fy, 0.0f));
    }

    bool Integer(int32_t X, int32_t Y, int32_t ix, int32_t iy) const
    {
        const int64_t px = int64_t(sprite->xOrigin) + X - ix;
        const int64_t py = int64_t(sprite->yOrigin) + Y - iy;
        if (px < 0 || px >= sprite->width || py < 0 || py >= sprite->height)
            return false;
        return MaskByte(*sprite, mask, int32_t(px), int32_t(py)) == 1;
    }
};

bool Unrotated(float xscale, float yscale, float angle)
{
    return xscale == 1.0f && yscale == 1.0f && std::fabs(angle) < kNoAngle;
}

// What a shape test answers before it looks at a pixel: a sprite whose masks
// could not be built collides everywhere, one without frames nowhere; none
// when the masks decide.
std::optional<bool> AnswerBeforePixels(CSprite* sprite)
{
    sprite->ExpandMasks();
    if (!sprite->masksBuilt)
        return true;
    if (sprite->frameCount <= 0)
        return false;
    return std::nullopt;
}

}  // namespace

bool CSprite::PreciseCollision(int32_t frame1, const SpriteRect& box1, int32_t x1, int32_t y1, float xscale1,
                               float yscale1, float angle1, CSprite* sprite2, int32_t frame2,
                               const SpriteRect& box2, int32_t x2, int32_t y2, float xscale2, float yscale2,
                               float angle2)
{
    if (sprite2 == nullptr || frameCount <= 0 || sprite2->frameCount <= 0 || xscale1 == 0.0f || yscale1 == 0.0f ||
        xscale2 == 0.0f || yscale2 == 0.0f)
        return false;
    ExpandMasks();
    sprite2->ExpandMasks();
    const SpriteRect overlap = Overlap(box1, box2);
    const bool unscaled = xscale1 == 1.0f && yscale1 == 1.0f && xscale2 == 1.0f && yscale2 == 1.0f;
    const bool unrotated = angle1 == 0.0f && angle2 == 0.0f;
    const bool lower = !(unscaled && unrotated);
    const Placed a(this, frame1, x1, y1, xscale1, yscale1, angle1, lower);
    const Placed b(sprite2, frame2, x2, y2, xscale2, yscale2, angle2, lower);
    if (unscaled && unrotated)
        return Scan(overlap, [&](int32_t X, int32_t Y) { return a.SolidUnit(X, Y) && b.SolidUnit(X, Y); });
    if (unrotated)
        return Scan(overlap, [&](int32_t X, int32_t Y) { return a.SolidScaled(X, Y) && b.SolidScaled(X, Y); });
    return Scan(overlap, [&](int32_t X, int32_t Y) { return a.SolidRotated(X, Y) && b.SolidRotated(X, Y); });
}

bool CSprite::CollisionPoint(int32_t frame, const SpriteRect&, int32_t x, int32_t y, float xscale, float yscale,
                             float angle, float qx, float qy)
{
    if (const std::optional<bool> answer = AnswerBeforePixels(this))
        return *answer;
    const ShapeMapping m(this, frame, x, y, xscale, yscale, angle);
    if (std::fabs(angle) < kNoAngle)
        return m.At(std::floor((qx - m.x) / xscale + float(xOrigin)), std::floor((qy - m.y) / yscale + float(yOrigin)));
    return m.General(qx, qy);
}

bool CSprite::CollisionRectangle(int32_t frame, const SpriteRect& box, int32_t x, int32_t y, float xscale,
                                 float yscale, float angle, const SpriteRect& rectangle)
{
    if (const std::optional<bool> answer = AnswerBeforePixels(this))
        return *answer;
    const ShapeMapping m(this, frame, x, y, xscale, yscale, angle);
    const SpriteRect scan = Overlap(box, rectangle);
    if (Unrotated(xscale, yscale, angle))
        return Scan(scan, [&](int32_t X, int32_t Y) {
            return m.Truncated(float(X) - m.x + float(xOrigin), float(Y) - m.y + float(yOrigin));
        });
    return Scan(scan, [&](int32_t X, int32_t Y) { return m.General(float(X), float(Y)); });
}

bool CSprite::CollisionEllipse(int32_t frame, const SpriteRect& box, int32_t x, int32_t y, float xscale,
                               float yscale, float angle, const SpriteRect& rectangle)
{
    if (const std::optional<bool> answer = AnswerBeforePixels(this))
        return *answer;
    const ShapeMapping m(this, frame, x, y, xscale, yscale, angle);
    const int32_t cx = (rectangle.left + rectangle.right) / 2, rx = (rectangle.right - rectangle.left) / 2;
    const int32_t cy = (rectangle.top + rectangle.bottom) / 2, ry = (rectangle.bottom - rectangle.top) / 2;
    // A sum that is not a number (0 / 0 on a zero radius) is not skipped.
    auto outside = [&](int32_t X, int32_t Y) {
        const float u = float(X - cx) / float(rx), v = float(Y - cy) / float(ry);
        return u * u + v * v > 1.0f;
    };
    const bool unit = Unrotated(xscale, yscale, angle);
    return Scan(Overlap(box, rectangle), [&](int32_t X, int32_t Y) {
        if (outside(X, Y))
            return false;
        return unit ? m.Integer(X, Y, x, y) : m.General(float(X), float(Y));
    });
}

bool CSprite::CollisionLine(int32_t frame, const SpriteRect& box, int32_t x, int32_t y, float xscale, float yscale,
                            float angle, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    if (x1 == x2 || y1 == y2)
        return CollisionRectangle(frame, box, x, y, xscale, yscale, angle,
                                  {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)});
    if (const std::optional<bool> answer = AnswerBeforePixels(this))
        return *answer;
    const ShapeMapping m(this, frame, x, y, xscale, yscale, angle);
    if (std::llabs(int64_t(y2) - y1) <= std::llabs(int64_t(x2) - x1)) {
        if (x1 > x2) {
            std::swap(x1, x2);
            std::swap(y1, y2);
        }
        const float slope = float(int64_t(y2) - y1) / float(int64_t(x2) - x1);
        for (int64_t X = std::max(x1, box.left); X <= std::min(x2, box.right); ++X)
            if (m.General(float(X), float(X - x1) * slope + float(y1)))
                return true;
        return false;
    }
    if (y1 > y2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const float slope = float(int64_t(x2) - x1) / float(int64_t(y2) - y1);
    for (int64_t Y = std::max(y1, box.top); Y <= std::min(y2, box.bottom); ++Y)
        if (m.General(float(Y - y1) * slope + float(x1), float(Y)))
            return true;
    return false;
}
