#pragma once
// Applying an animation's timelines to a pose at a time, blended by an
// alpha over what the pose already holds, and finding the event keys that
// a step of time passed.

#include <vector>

namespace skel {

struct Animation;
struct EventKey;
class Skeleton;

// The pose's bones and slots moved `alpha` of the way toward the
// animation's values at `time` (seconds inside the animation), deformed
// vertices included. Slot keys (attachments, colours) and the draw order
// apply only when `alpha` is at least one half: while a change of animation
// is mixed, the old one's hold until the mix is half done.
void Animation_Apply(const Animation& animation, Skeleton* skeleton, float time, float alpha);

// The event keys passed when the track time went from `from` to `to`
// (seconds since the track began; looping animations repeat every
// duration): those at or after `from` when `inclusive`, else after it, up
// to and with `to`. Nothing for a step backwards.
void Animation_PassedEvents(const Animation& animation, bool loop, float from, float to, bool inclusive,
                            std::vector<const EventKey*>* out);

}  // namespace skel
