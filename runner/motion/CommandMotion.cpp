// Stepwise motions. Positions and angles stay single precision, as every
// other motion of instances does.

#include "runner/motion/CommandMotion.h"

#include <cmath>

#include "runner/data/Sprite.h"
#include "runner/data/SpriteTable.h"
#include "runner/object/CommandCollision.h"
#include "runner/object/Instance.h"
#include "runner/object/InstanceTargets.h"
#include "runner/room/Room.h"

namespace {

// Each side of the current direction is tried at most 35 times in steps of 10 degrees, so a search
// reaches 350 degrees away before it gives up.
constexpr int32_t kBounceSteps = 35;
constexpr int32_t kDefaultStepLimit = 1000;

bool FreeAt(CInstance* self, float x, float y, bool all)
{
    return all ? Command_PlaceEmpty(self, x, y, TARGET_ALL) : Command_PlaceFree(self, x, y);
}

float Radians(float degrees) { return degrees * INSTANCE_PI / 180.0f; }

// The point at `distance` from self's position in the direction.
bool FreeInDirection(CInstance* self, int32_t degrees, bool all)
{
    const double a = Radians(static_cast<float>(degrees));
    const float x = self->x + static_cast<float>(std::cos(a) * self->speed);
    const float y = self->y - static_cast<float>(std::sin(a) * self->speed);
    return FreeAt(self, x, y, all);
}

// Turns a pixel distance into a step count. The negated test sends 0, negatives and NaN to 1000.
// Values at or past the int32 range are clamped before lrint, which under the default rounding
// mode rounds ties to even, so 2.5 gives 2 and 3.7 gives 4.
int32_t StepLimit(float maxDistance)
{
    if (!(maxDistance > 0.0f))
        return kDefaultStepLimit;
    if (maxDistance >= 2147483647.0f)
        return INT32_MAX;
    return static_cast<int32_t>(std::lrint(maxDistance));
}

// The direction rounded to whole tens (ties to even). Directions are kept
// within a turn, so a value far outside one (or not a number) counts as 0
// rather than overflow the search's angles.
int32_t BounceBase(float direction)
{
    // Example: 47 gives 4.7, rounded to 5, so 50; 45 gives 4.5, rounded to 4, so 40. The 1e6 bound
    // also rejects NaN, since every comparison with it is false.
    const float tens = direction / 10.0f;
    if (!(std::fabs(tens) < 1.0e6f))
        return 0;
    return static_cast<int32_t>(std::lrint(tens)) * 10;
}

// Searches the free directions on both sides of the current one, in steps
// of 10 degrees. When nothing was hit, the first free direction on the far
// side leaves the motion as it is.
void BouncePrecise(CInstance* self, bool all, bool collided)
{
    const int32_t d = BounceBase(self->direction);
    int32_t e = d;
    // When every direction on this side is blocked, e stays at the last one tried, d - 350, and
    // collided is set.
    for (int32_t i = 1; i <= kBounceSteps; ++i) {
        e = d - 10 * i;
        if (FreeInDirection(self, e, all))
            break;
        collided = true;
    }
    int32_t f = d;
    for (int32_t i = 1; i <= kBounceSteps; ++i) {
        f = d + 10 * i;
        if (FreeInDirection(self, f, all)) {
            // Collided is still false here only when self stood free and d - 10 was free at once;
            // the motion is then left alone.
            if (!collided)
                return;
            break;
        }
    }
    // Example: d 0, with -10 blocked and -20 free, gives e -20; f 10 is free, so the new direction
    // is 10 - 20 + 180 - 0 = 170.
    self->SetDirection(static_cast<float>(f + e + 180 - d));
}

void BounceAxes(CInstance* self, bool all)
{
    const float hs = self->hspeed;
    const float vs = self->vspeed;
    // All three probes use the position and speeds from before either setter runs. A component is
    // negated when its own axis is blocked, or when the other axis is free but the combined move
    // is not, so a pure corner hit (both axes free, diagonal blocked) negates both.
    const bool h = FreeAt(self, self->x + hs, self->y, all);
    const bool v = FreeAt(self, self->x, self->y + vs, all);
    const bool b = FreeAt(self, self->x + hs, self->y + vs, all);
    const bool negateH = !h || (v && !b);
    const bool negateV = !v || (h && !b);
    if (negateH)
        self->SetHSpeed(-self->hspeed);
    if (negateV)
        self->SetVSpeed(-self->vspeed);
}

}  // namespace

void Command_MoveBounce(CInstance* self, bool precise, bool all)
{
    if (self == nullptr)
        return;
    bool collided = false;
    // Standing in something sends self back to its previous position and counts as a collision, so
    // the precise search then always sets a direction.
    if (!FreeAt(self, self->x, self->y, all)) {
        self->SetPosition(self->xprevious, self->yprevious);
        collided = true;
    }
    if (precise)
        BouncePrecise(self, all, collided);
    else
        BounceAxes(self, all);
}

void Command_MoveContact(CInstance* self, float direction, float maxDistance, bool all)
{
    if (self == nullptr)
        return;
    const int32_t limit = StepLimit(maxDistance);
    // Example: direction 0 and maxDistance 3 try x + 1, x + 2 and x + 3 in turn, stopping before
    // the first place that is not free.
    if (!FreeAt(self, self->x, self->y, all))
        return;
    const double a = Radians(direction);
    const float dx = static_cast<float>(std::cos(a));
    const float dy = static_cast<float>(-std::sin(a));
    for (int32_t i = 0; i < limit; ++i) {
        const float x = self->x + dx;
        const float y = self->y + dy;
        if (!FreeAt(self, x, y, all))
            return;
        self->SetPosition(x, y);
    }
}

bool Command_MoveOutside(CInstance* self, float direction, float maxDistance, bool all)
{
    if (self == nullptr)
        return false;
    const int32_t limit = StepLimit(maxDistance);
    const double a = Radians(direction);
    const float dx = static_cast<float>(std::cos(a));
    const float dy = static_cast<float>(-std::sin(a));
    // A self that is already free answers true without moving; false means every allowed step was
    // taken and self still overlaps.
    bool free = FreeAt(self, self->x, self->y, all);
    for (int32_t i = 0; !free && i < limit; ++i) {
        self->SetPosition(self->x + dx, self->y + dy);
        free = FreeAt(self, self->x, self->y, all);
    }
    return free;
}

void Command_MoveTowardsPoint(CInstance* self, float x, float y, float speed)
{
    if (self == nullptr)
        return;
    // Through the setters: a component that does not change leaves the
    // direction as it was.
    self->SetHSpeed(x - self->x);
    // The components are the offset to the point, e.g. self at (10, 10) and a point at (13, 14)
    // give hspeed 3 and vspeed 4.
    self->SetVSpeed(y - self->y);
    self->SetSpeed(speed);
}

void Command_MoveSnap(CInstance* self, float hsnap, float vsnap)
{
    if (self == nullptr)
        return;
    float x = self->x;
    float y = self->y;
    // Example: x 17 with hsnap 8 gives 2.125, rounded to 2, so 16; x 20 gives 2.5, which rounds to
    // even 2, so 16 as well. A NaN step fails the test and leaves the axis.
    if (hsnap > 0.0f)
        x = static_cast<float>(std::lrint(x / hsnap)) * hsnap;
    if (vsnap > 0.0f)
        y = static_cast<float>(std::lrint(y / vsnap)) * vsnap;
    self->SetPosition(x, y);
}

void Command_MoveWrap(CInstance* self, bool horizontal, bool vertical)
{
    if (self == nullptr)
        return;
    const CRoom* room = Room_GetCurrent();
    const int32_t roomWidth = room != nullptr ? room->width : 0;
    const int32_t roomHeight = room != nullptr ? room->height : 0;
    const CSprite* sprite = Sprite_Get(self->sprite_index);
    const int32_t spriteWidth = sprite != nullptr ? sprite->width : 0;
    const int32_t spriteHeight = sprite != nullptr ? sprite->height : 0;
    const float w = static_cast<float>(spriteWidth) * self->image_xscale;
    const float h = static_cast<float>(spriteHeight) * self->image_yscale;
    const float rw = static_cast<float>(roomWidth);
    const float rh = static_cast<float>(roomHeight);
    float x = self->x;
    float y = self->y;
    if (horizontal) {
        // Example: room width 640 and scaled sprite width 32 turn x -5 moving left into 667 and x
        // 645 moving right into -27. A speed of 0 on an axis never wraps it.
        if (self->hspeed < 0.0f && x < 0.0f)
            x = rw + x + w;
        else if (self->hspeed > 0.0f && x >= rw)
            x = x - rw - w;
    }
    if (vertical) {
        if (self->vspeed < 0.0f && y < 0.0f)
            y = rh + y + h;
        else if (self->vspeed > 0.0f && y >= rh)
            y = y - rh - h;
    }
    self->SetPosition(x, y);
}
