/*
 * Keeps one entry per numbered track, advances the entries' times on Update, and lays them over a
 * pose on Apply. Apply resets the bones, draw order and deforms to setup. Then, track by track in
 * index order, it applies the entry being mixed from at full weight, followed by the current entry
 * at the mix share. Events are collected only for current entries, from the track time of their
 * last apply up to now. So Update must run before Apply for a frame's events to be seen.
 */
#include "runner/skeleton/AnimationState.h"

#include <cmath>

#include "runner/skeleton/Animation.h"
#include "runner/skeleton/SkeletonData.h"
#include "runner/skeleton/SkeletonPose.h"

namespace skel {

namespace {

// More tracks than any use names; a script cannot make the list huge.
constexpr int32_t kMaxTracks = 1024;

// The first apply is inclusive, so keys at exactly time 0 fire once. Later applies count from the
// recorded time, so no key fires twice.
void Collect(TrackEntry& entry, int32_t track, std::vector<FiredEvent>* events)
{
    std::vector<const EventKey*> passed;
    Animation_PassedEvents(*entry.animation, entry.loop, entry.appliedTime, entry.trackTime, !entry.applied,
                           &passed);
    for (const EventKey* key : passed)
        events->push_back(FiredEvent{track, key});
    entry.appliedTime = entry.trackTime;
    entry.applied = true;
}

}  // namespace

float TrackEntry::AnimationTime() const
{
    const float duration = animation != nullptr ? animation->duration : 0.0f;
    if (duration <= 0)
        return 0;
    // A non-looping entry is clamped to [0, duration]. With a loop, fmod keeps the sign of
    // trackTime, so a negative remainder is shifted up: -0.5 in a 2-second loop gives 1.5.
    if (!loop)
        return std::fmin(std::fmax(trackTime, 0.0f), duration);
    const float wrapped = std::fmod(trackTime, duration);
    return wrapped < 0 ? wrapped + duration : wrapped;
}

void AnimationState::SetMix(const Animation* from, const Animation* to, float duration)
{
    mixes_[{from, to}] = duration;
}

float AnimationState::GetMix(const Animation* from, const Animation* to) const
{
    auto it = mixes_.find({from, to});
    return it != mixes_.end() ? it->second : 0.0f;
}

TrackEntry* AnimationState::SetAnimation(int32_t track, const Animation* animation, bool loop)
{
    if (track < 0 || track >= kMaxTracks || animation == nullptr)
        return nullptr;
    if (size_t(track) >= tracks_.size())
        tracks_.resize(size_t(track) + 1);
    auto entry = std::make_unique<TrackEntry>();
    entry->animation = animation;
    entry->loop = loop;
    // The old entry becomes mixingFrom only when a positive mix is registered for the pair. Its
    // own mixingFrom is dropped, so the chain is never more than one deep. With no mix, the old
    // entry is destroyed by the assignment below.
    if (std::unique_ptr<TrackEntry>& old = tracks_[size_t(track)]) {
        const float mix = GetMix(old->animation, animation);
        if (mix > 0) {
            // A change during a mix mixes from the newer of the two only.
            old->mixingFrom.reset();
            entry->mixDuration = mix;
            entry->mixingFrom = std::move(old);
        }
    }
    tracks_[size_t(track)] = std::move(entry);
    return tracks_[size_t(track)].get();
}

void AnimationState::ClearTrack(int32_t track)
{
    if (track >= 0 && size_t(track) < tracks_.size())
        tracks_[size_t(track)].reset();
}

TrackEntry* AnimationState::GetCurrent(int32_t track)
{
    return track >= 0 && size_t(track) < tracks_.size() ? tracks_[size_t(track)].get() : nullptr;
}

const TrackEntry* AnimationState::GetCurrent(int32_t track) const
{
    return track >= 0 && size_t(track) < tracks_.size() ? tracks_[size_t(track)].get() : nullptr;
}

void AnimationState::Update(float delta)
{
    // A NaN or infinite step is ignored, so track times never become non-finite.
    if (!std::isfinite(delta))
        return;
    for (auto& entry : tracks_) {
        if (!entry)
            continue;
        entry->trackTime += delta;
        if (entry->mixingFrom) {
            entry->mixingFrom->trackTime += delta;
            entry->mixTime += delta;
            // Once the mix time reaches its duration the old entry is freed, and later applies use
            // alpha 1.
            if (entry->mixTime >= entry->mixDuration)
                entry->mixingFrom.reset();
        }
    }
}

void AnimationState::Apply(Skeleton* skeleton, std::vector<FiredEvent>* events)
{
    skeleton->SetBonesToSetupPose();
    skeleton->SetOrderAndDeformsToSetupPose();
    for (size_t t = 0; t < tracks_.size(); ++t) {
        TrackEntry* entry = tracks_[t].get();
        if (entry == nullptr)
            continue;
        float alpha = 1.0f;
        if (TrackEntry* from = entry->mixingFrom.get()) {
            Animation_Apply(*from->animation, skeleton, from->AnimationTime(), 1.0f);
            // Example: mixTime 0.1 of a 0.4 mix gives alpha 0.25, so bones move a quarter of the
            // way from the old animation's values. Slot keys and the draw order keep the old
            // animation's values until alpha reaches 0.5.
            alpha = entry->mixDuration > 0 ? std::fmin(std::fmax(entry->mixTime / entry->mixDuration, 0.0f), 1.0f)
                                           : 1.0f;
            // Events of the entry being mixed from are skipped; only its applied time is advanced.
            from->appliedTime = from->trackTime;
        }
        Animation_Apply(*entry->animation, skeleton, entry->AnimationTime(), alpha);
        Collect(*entry, int32_t(t), events);
    }
}

}  // namespace skel
