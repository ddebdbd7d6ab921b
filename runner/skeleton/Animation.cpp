#include "runner/skeleton/Animation.h"

#include <algorithm>
#include <cmath>

#include "runner/skeleton/SkeletonData.h"
#include "runner/skeleton/SkeletonPose.h"

namespace skel {

namespace {

// One coordinate of the cubic bezier from 0 to 1 with control values a, b.
double Bezier(double a, double b, double s)
{
    const double u = 1 - s;
    return 3 * u * u * s * a + 3 * u * s * s * b + s * s * s;
}

// The share of the change at the share `x` of the time along a key's
// curve: the curve parameter whose x is `x` (found by halving; x rises with
// it since both control x lie in [0, 1]), then its y.
float CurveShare(const float curve[4], float x)
{
    if (x <= 0 || x >= 1)
        return x <= 0 ? 0.0f : 1.0f;
    double low = 0, high = 1;
    for (int i = 0; i < 48; ++i) {
        const double mid = (low + high) / 2;
        (Bezier(curve[0], curve[2], mid) < x ? low : high) = mid;
    }
    return float(Bezier(curve[1], curve[3], (low + high) / 2));
}

// The key in force at `time` and the share of the way to the next key
// along its curve (0 on the last key and for a held one); false before the
// first key.
bool Locate(const std::vector<Key>& keys, float time, size_t* at, float* share)
{
    if (keys.empty() || time < keys.front().time)
        return false;
    size_t i = 0;
    while (i + 1 < keys.size() && keys[i + 1].time <= time)
        ++i;
    *at = i;
    *share = 0;
    const Key& k = keys[i];
    if (i + 1 == keys.size() || k.stepped)
        return true;
    const float span = keys[i + 1].time - k.time;
    const float t = span > 0 ? (time - k.time) / span : 0.0f;
    *share = k.bezier ? CurveShare(k.curve, t) : t;
    return true;
}

// The values of the keys at `time` (before the first key: none).
bool Sample(const Timeline& timeline, float time, float* out, const Key** at)
{
    size_t i = 0;
    float t = 0;
    if (!Locate(timeline.keys, time, &i, &t))
        return false;
    const Key& k = timeline.keys[i];
    *at = &k;
    const Key& next = timeline.keys[std::min(i + 1, timeline.keys.size() - 1)];
    for (int c = 0; c < 4; ++c) {
        float delta = next.value[c] - k.value[c];
        if (timeline.kind == TimelineKind::Rotate && c == 0)
            delta -= 360.0f * std::round(delta / 360.0f);
        out[c] = k.value[c] + delta * t;
    }
    return true;
}

// The slot's vertex numbers moved `alpha` of the way toward the keys' at
// `time`, from the setup vertices when the slot has no deform yet. Only
// while the slot shows the timeline's attachment.
void ApplyDeform(const Timeline& timeline, Skeleton* skeleton, float time, float alpha)
{
    size_t i = 0;
    float t = 0;
    if (size_t(timeline.target) >= skeleton->Slots().size() || !Locate(timeline.keys, time, &i, &t))
        return;
    Slot& slot = skeleton->Slots()[size_t(timeline.target)];
    const Attachment& attachment = *timeline.attachment;
    if (slot.attachment != &attachment)
        return;
    const size_t length = attachment.DeformLength();
    const std::vector<float>& from = timeline.keys[i].vertices;
    const std::vector<float>& to = timeline.keys[std::min(i + 1, timeline.keys.size() - 1)].vertices;
    if (from.size() != length || to.size() != length)
        return;
    if (slot.deformed != &attachment || slot.deform.size() != length) {
        // The setup vertices: positions when unweighted, no offsets else.
        if (attachment.bones.empty())
            slot.deform = attachment.vertices;
        else
            slot.deform.assign(length, 0.0f);
        slot.deformed = &attachment;
    }
    for (size_t v = 0; v < length; ++v) {
        const float target = from[v] + (to[v] - from[v]) * t;
        slot.deform[v] = alpha >= 1.0f ? target : slot.deform[v] + (target - slot.deform[v]) * alpha;
    }
}

// The draw order of the last key at or before `time`, taken whole like
// the other slot keys.
void ApplyDrawOrder(const Animation& animation, Skeleton* skeleton, float time, float alpha)
{
    const std::vector<DrawOrderKey>& keys = animation.drawOrder;
    if (keys.empty() || time < keys.front().time || alpha < 0.5f)
        return;
    size_t i = 0;
    while (i + 1 < keys.size() && keys[i + 1].time <= time)
        ++i;
    std::vector<int32_t>& order = skeleton->DrawOrder();
    if (keys[i].order.empty() || keys[i].order.size() != order.size()) {
        for (size_t s = 0; s < order.size(); ++s)
            order[s] = int32_t(s);
        return;
    }
    order = keys[i].order;
}

float Toward(float current, float target, float alpha)
{
    return alpha >= 1.0f ? target : current + (target - current) * alpha;
}

// The shorter way round, unless the value is taken whole.
float TowardAngle(float current, float target, float alpha)
{
    if (alpha >= 1.0f)
        return target;
    float delta = target - current;
    delta -= 360.0f * std::round(delta / 360.0f);
    return current + delta * alpha;
}

}  // namespace

void Animation_Apply(const Animation& animation, Skeleton* skeleton, float time, float alpha)
{
    ApplyDrawOrder(animation, skeleton, time, alpha);
    for (const Timeline& timeline : animation.timelines) {
        if (timeline.kind == TimelineKind::Deform) {
            ApplyDeform(timeline, skeleton, time, alpha);
            continue;
        }
        float v[4] = {};
        const Key* key = nullptr;
        if (!Sample(timeline, time, v, &key))
            continue;
        if (timeline.kind == TimelineKind::Attachment || timeline.kind == TimelineKind::Colour) {
            if (alpha < 0.5f || size_t(timeline.target) >= skeleton->Slots().size())
                continue;
            Slot& slot = skeleton->Slots()[size_t(timeline.target)];
            if (timeline.kind == TimelineKind::Colour) {
                for (int c = 0; c < 4; ++c)
                    slot.colour[c] = v[c];
            } else {
                slot.attachment = key->name.empty() ? nullptr : skeleton->FindAttachment(timeline.target, key->name);
            }
            continue;
        }
        if (size_t(timeline.target) >= skeleton->Bones().size())
            continue;
        Bone& bone = skeleton->Bones()[size_t(timeline.target)];
        const BoneData& setup = *bone.data;
        switch (timeline.kind) {
        case TimelineKind::Rotate:
            bone.rotation = TowardAngle(bone.rotation, setup.rotation + v[0], alpha);
            break;
        case TimelineKind::Translate:
            bone.x = Toward(bone.x, setup.x + v[0], alpha);
            bone.y = Toward(bone.y, setup.y + v[1], alpha);
            break;
        case TimelineKind::Scale:
            bone.scaleX = Toward(bone.scaleX, setup.scaleX * v[0], alpha);
            bone.scaleY = Toward(bone.scaleY, setup.scaleY * v[1], alpha);
            break;
        case TimelineKind::Shear:
            bone.shearX = Toward(bone.shearX, setup.shearX + v[0], alpha);
            bone.shearY = Toward(bone.shearY, setup.shearY + v[1], alpha);
            break;
        default:
            break;
        }
    }
}

void Animation_PassedEvents(const Animation& animation, bool loop, float from, float to, bool inclusive,
                            std::vector<const EventKey*>* out)
{
    if (animation.events.empty() || to < from || (to == from && !inclusive))
        return;
    const float duration = animation.duration;
    if (!loop || duration <= 0) {
        for (const EventKey& key : animation.events)
            if ((key.time > from || (inclusive && key.time == from)) && key.time <= to)
                out->push_back(&key);
        return;
    }
    // Each lap of the loop passes its keys once; a step longer than a lap
    // raises them once, not once per lap.
    double lap = std::floor(double(from) / duration);
    const double lastLap = std::floor(double(to) / duration);
    if (lastLap - lap > 1)
        lap = lastLap - 1;
    for (; lap <= lastLap; lap += 1) {
        for (const EventKey& key : animation.events) {
            const double t = lap * duration + key.time;
            if ((t > from || (inclusive && t == from)) && t <= to)
                out->push_back(&key);
        }
    }
}

}  // namespace skel
