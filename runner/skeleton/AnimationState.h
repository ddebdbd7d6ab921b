#pragma once
// The animations playing on a pose: numbered tracks, each with its entry
// (animation, loop, time) and, while a change of animation is being mixed,
// the entry it is mixing from. Mix durations between two animations are
// kept per pair. Events passed by an update are collected when the state
// is applied.

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace skel {

struct Animation;
struct EventKey;
class Skeleton;

struct TrackEntry {
    const Animation* animation = nullptr;
    bool loop = true;
    float trackTime = 0;      // seconds since the entry began
    float appliedTime = 0;    // the track time of the last apply
    bool applied = false;     // false until the first apply (events at 0 fire then)
    float mixTime = 0, mixDuration = 0;
    std::unique_ptr<TrackEntry> mixingFrom;

    // The time inside the animation: wrapped for a loop, held at the end
    // otherwise.
    float AnimationTime() const;
};

struct FiredEvent {
    int32_t track;
    const EventKey* key;
};

class AnimationState {
public:
    // Mix durations (seconds) between animations of the same data.
    void SetMix(const Animation* from, const Animation* to, float duration);
    float GetMix(const Animation* from, const Animation* to) const;
    const std::map<std::pair<const Animation*, const Animation*>, float>& Mixes() const { return mixes_; }

    // Starts the animation on the track, mixing from what was playing
    // there; the new entry.
    TrackEntry* SetAnimation(int32_t track, const Animation* animation, bool loop);
    void ClearTrack(int32_t track);
    TrackEntry* GetCurrent(int32_t track);
    const TrackEntry* GetCurrent(int32_t track) const;
    int32_t TrackCount() const { return int32_t(tracks_.size()); }

    void Update(float delta);
    // Sets the pose's bones, draw order and deforms to the setup pose (the
    // slots' attachments and colours stay), then lays every track over
    // it in order; the events that the tracks passed since their last apply
    // are appended to `events`.
    void Apply(Skeleton* skeleton, std::vector<FiredEvent>* events);

private:
    std::vector<std::unique_ptr<TrackEntry>> tracks_;
    std::map<std::pair<const Animation*, const Animation*>, float> mixes_;
};

}  // namespace skel
