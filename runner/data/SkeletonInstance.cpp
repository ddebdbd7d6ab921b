/*
 * Holds one game instance's live skeleton: a skel::Skeleton and AnimationState built over the
 * sprite's shared SkeletonData, plus attachments the instance made from sprite frames. Pose turns
 * a game frame number into an animation-time step, applies the animation, sets the root transform,
 * raises the animation events and update event through Skeleton_InstanceLink, then refreshes world
 * transforms and the bounding polygons in bounds_. The collision tests read bounds_ as last
 * refreshed, so they depend on a preceding Pose or UpdateBounds. The remaining methods map
 * script-facing names of animations, skins, slots, attachments and bones to indices in data_, and
 * read or change the skeleton through them.
 */
#include "runner/data/SkeletonInstance.h"

#include <algorithm>
#include <cmath>

#include "runner/core/Console.h"
#include "runner/data/GameHeader.h"
#include "runner/data/SkeletonSprite.h"
#include "runner/data/Sprite.h"
#include "runner/data/SpriteDraw.h"
#include "runner/data/SpriteTable.h"
#include "runner/data/TexturePage.h"
#include "runner/graphics/TextureTable.h"
#include "runner/data/CollisionPlacement.h"
#include "runner/core/GameSpeed.h"
#include "runner/skeleton/Animation.h"
#include "runner/support/DSMap.h"
#include "runner/support/DataStructures.h"

namespace {

constexpr int32_t kAnimationUpdateEvent = 58;
constexpr int32_t kAnimationEvent = 59;
// 180 / π, for the world angles reported from bone matrices.
constexpr float kRadiansToDegrees = 57.295776f;

// The frame rate as a whole number of frames per second.
int32_t IntegerFps()
{
    const double fps = SkeletonInstance_FrameRate();
    // Rejects NaN, infinities, non-positive rates and rates too large for int32, then truncates:
    // 59.94 becomes 59, and 0 tells callers to do nothing.
    return std::isfinite(fps) && fps > 0 && fps < 2.0e9 ? int32_t(fps) : 0;
}

float Clamp01(float v) { return std::min(std::max(v, 0.0f), 1.0f); }

// A number a map holds under `key`; false when it holds none.
bool ReadMapFloat(int32_t map, const char* key, float* out)
{
    CDS_Map* m = DsMap_Get(map);
    if (m == nullptr)
        return false;
    // The key is a temporary string value, released right after the lookup.
    RValue k;
    k.kind = VALUE_UNDEFINED;
    Value_SetString(&k, key);
    const DsMapEntry* entry = m->Find(&k);
    Value_Release(&k);
    if (entry == nullptr)
        return false;
    *out = float(Value_ToReal(&entry->value));
    return true;
}

}  // namespace

// Connects this code to the instance side: the room speed, an instance's sprite index, and raising
// an instance event.
SkeletonInstanceLink Skeleton_InstanceLink;

double SkeletonInstance_FrameRate()
{
    // The new object model takes the game-speed FPS; otherwise the room speed is used.
    if (Game_NewObjectModel())
        return GameSpeed.GetFPS();
    return Skeleton_InstanceLink.roomSpeed();
}

CSkeletonInstance::CSkeletonInstance(const CSkeletonSprite* sprite)
{
    // Without sprite data the instance stays empty: skeleton_ and state_ remain null, which most
    // methods check before acting.
    if (sprite != nullptr && sprite->Data() != nullptr)
        SetData(sprite->SharedData());
}

CSkeletonInstance::~CSkeletonInstance() = default;

void CSkeletonInstance::SetData(std::shared_ptr<const skel::SkeletonData> shared)
{
    data_ = std::move(shared);
    const skel::SkeletonData* data = data_.get();
    skeleton_ = std::make_unique<skel::Skeleton>(data);
    // The first bone is taken as the root; its setup scale becomes the base that Pose multiplies
    // by the game's scale.
    const skel::Bone& root = skeleton_->Bones().front();
    baseScaleX_ = root.scaleX;
    baseScaleY_ = root.scaleY;
    state_ = std::make_unique<skel::AnimationState>();
    if (!data->animations.empty()) {
        current_ = data->animations.front().get();
        // The first animation loops on track 0 from frame 0, so a new instance animates without
        // any script call.
        state_->SetAnimation(0, current_, true);
        lastFrame = 0;
    }
    if (data->defaultSkin != nullptr)
        skeleton_->SetSkin(data->defaultSkin);
    skeleton_->SetSlotsToSetupPose();
    // Bounds start empty and stay so until Pose or UpdateBounds refreshes them.
    bounds_ = skel::SkeletonBounds();
}

void CSkeletonInstance::CopyFrom(const CSkeletonInstance& source)
{
    if (source.data_ == nullptr)
        return;
    SetData(source.data_);
    // Only each track's animation is carried over, set to loop; the track's time restarts.
    for (int32_t t = 0; t < source.state_->TrackCount(); ++t)
        if (const skel::TrackEntry* entry = source.state_->GetCurrent(t)) {
            state_->SetAnimation(t, entry->animation, true);
            if (t == 0)
                current_ = entry->animation;
        }
    if (source.skeleton_ != nullptr)
        skeleton_->SetSkin(source.skeleton_->GetSkin() != nullptr ? source.skeleton_->GetSkin()
                                                                  : data_->defaultSkin);
    skeleton_->SetSlotsToSetupPose();
    // Each own attachment gets a fresh one-region atlas, and its region pointer is aimed into that
    // new atlas, so the copy shares no atlas with the source.
    for (const OwnAttachment& own : source.own_) {
        OwnAttachment copy;
        const skel::AtlasPage& page = own.atlas->Pages().front();
        const skel::AtlasRegion& region = own.atlas->Regions().front();
        copy.atlas = skel::Atlas::Single(region.name, page.textureId, page.width, page.height, region.x, region.y,
                                         region.width, region.height);
        copy.attachment = std::make_unique<skel::Attachment>(*own.attachment);
        copy.attachment->region = &copy.atlas->Regions().front();
        copy.attachment->UpdateRegion();
        own_.push_back(std::move(copy));
    }
    // Slot attachments are copied by name and found again in this instance's skins and own
    // attachments; a slot the source left empty becomes empty here too.
    for (size_t i = 0; i < source.skeleton_->Slots().size(); ++i) {
        const skel::Attachment* shown = source.skeleton_->Slots()[i].attachment;
        SetAttachment(data_->slots[i].name.c_str(), shown != nullptr ? shown->name.c_str() : nullptr, false);
    }
    for (const auto& [pair, duration] : source.state_->Mixes())
        state_->SetMix(pair.first, pair.second, duration);
    drawCollision = source.drawCollision;
    const skel::Bone& root = source.skeleton_->Bones().front();
    skeleton_->x = -source.skeleton_->x;
    // The angle is negated because Pose stores -angle in the root rotation, which gives back the
    // source's game angle.
    Pose(source.lastFrame, source.skeleton_->x, source.skeleton_->y, root.scaleX, root.scaleY, -root.rotation,
         nullptr, nullptr);
    // The direction history and the pending-frame-change flag are cleared, so the next Pose
    // compares against a clean state.
    direction_ = 0;
    dirty_ = false;
}

void CSkeletonInstance::Pose(float frame, float x, float y, float xscale, float yscale, float angle,
                             CInstance* instance, CSprite* sprite)
{
    if (skeleton_ == nullptr)
        return;
    const float rootX = baseScaleX_ * xscale, rootY = baseScaleY_ * yscale;
    // The skeleton's own scale keeps only the sign of each axis, and the root bone keeps the
    // magnitude, as set further down.
    const float signX = rootX < 0 ? -1.0f : 1.0f, signY = rootY < 0 ? -1.0f : 1.0f;
    skel::Bone& root = skeleton_->Bones().front();
    // Each field is compared with the form in which it is stored below, so an unchanged call with
    // no frame change set by SetAnimationFrame skips the animation update.
    const bool same = !dirty_ && frame == lastFrame && x == skeleton_->x && y == skeleton_->y &&
                      std::fabs(rootX) == root.scaleX && std::fabs(rootY) == root.scaleY &&
                      signX == skeleton_->scaleX && signY == skeleton_->scaleY && -angle == root.rotation;
    if (!same) {
        CSprite* counted = sprite;
        if (counted == nullptr && instance != nullptr)
            counted = Sprite_Get(Skeleton_InstanceLink.spriteOf(instance));
        // The frame count uses the given sprite, or the instance's sprite when none is given, so
        // its playback speed can apply.
        const float n = GetAnimationFrameCount(counted, 0);
        if (n > 0 && current_ != nullptr) {
            float c = Sprite_WrapTime(frame, n);
            const float b = Sprite_WrapTime(lastFrame, n);
            // Gives the direction of travel, 1, -1 or 0, but reports 0 when the two frames lie
            // half a span or more apart, treating that as a wrap.
            const int32_t direction = std::fabs(c - b) < n / 2 ? (c > b) - (c < b) : 0;
            // Moving forward across the wrap: with n = 30, last frame 28 and new frame 2, c
            // becomes 32, a step of 4 frames rather than -26.
            if (direction_ > 0 && c < b)
                c += n;
            // A drop of n - 1 or more counts as a one-frame forward wrap: with n = 30, last 29 and
            // new 0, c becomes 30.
            if (b - c >= n - 1)
                c += n;
            // The frame step is converted to seconds of the current animation: 4 of 30 frames of a
            // 2 s animation is about 0.27 s. A negative step runs the animation back.
            state_->Update((c - b) / n * current_->duration);
            direction_ = direction;
        }
        std::vector<skel::FiredEvent> events;
        // Events fired by the step are collected and posted only after the new transform is
        // stored, so event scripts see the updated pose.
        state_->Apply(skeleton_.get(), &events);
        lastFrame = frame;
        skeleton_->x = x;
        skeleton_->y = y;
        skeleton_->scaleX = signX;
        skeleton_->scaleY = signY;
        root.scaleX = std::fabs(rootX);
        root.scaleY = std::fabs(rootY);
        root.rotation = -angle;
        dirty_ = false;
        PostEvents(events);
    } else if (instance == nullptr) {
        return;
    }
    // The update event may pose this skeleton again (a collision or slot
    // query); that pose must not raise the event once more.
    if (instance != nullptr && !updating_) {
        updating_ = true;
        Skeleton_InstanceLink.otherEvent(instance, kAnimationUpdateEvent);
        updating_ = false;
    }
    // The world transform and bounds are refreshed after the update event, so changes made by its
    // script are included.
    skeleton_->UpdateWorldTransform();
    bounds_.Update(*skeleton_);
}

void CSkeletonInstance::PostEvents(const std::vector<skel::FiredEvent>& events) const
{
    CInstance* target = Draw_CurrentInstance;
    // Events go to the instance currently being drawn; with none set, they are dropped.
    if (target == nullptr)
        return;
    for (const skel::FiredEvent& fired : events) {
        const skel::EventKey& key = *fired.key;
        const skel::EventData& data = data_->events[size_t(key.event)];
        // A key's own string overrides the event's default string.
        const std::string& text = key.hasString ? key.stringValue : data.stringValue;
        const int32_t map = DsMap_CreateWithEntries(5, "name", 0.0, data.name.c_str(), "track", double(fired.track),
                                                    nullptr, "integer", double(key.intValue), nullptr, "float",
                                                    double(key.floatValue), nullptr, "string", 0.0, text.c_str());
        const int32_t saved = AsyncLoadMap.eventData;
        AsyncLoadMap.eventData = map;
        Skeleton_InstanceLink.otherEvent(target, kAnimationEvent);
        DsMap_Destroy(map);
        // The previous event map is restored unless it was unset (negative) or carried the same id
        // as the map just destroyed, in which case it is cleared to -1.
        AsyncLoadMap.eventData = saved >= 0 && saved != map ? saved : -1;
    }
}

void CSkeletonInstance::PoseAtTime(float time, float x, float y, float xscale, float yscale, float angle)
{
    const skel::TrackEntry* entry = state_ != nullptr ? state_->GetCurrent(0) : nullptr;
    // Frames come from track 0's animation and the frame rate. With a 2 s animation at 30 fps
    // there are 60 frames, so time 0.5 gives 0.5 / 2 * 60 = 15.
    const float frames = entry != nullptr ? entry->animation->duration * float(SkeletonInstance_FrameRate()) : 0.0f;
    const float duration = current_ != nullptr ? current_->duration : 0.0f;
    // Rounds half up by adding 0.5 and truncating; a zero-length animation poses at frame 0.
    const float frame = duration > 0 ? std::trunc(time / duration * frames + 0.5f) : 0.0f;
    Pose(frame, x, y, xscale, yscale, angle, nullptr, nullptr);
}

void CSkeletonInstance::UpdateBounds()
{
    if (skeleton_ == nullptr)
        return;
    skeleton_->UpdateWorldTransform();
    bounds_.Update(*skeleton_);
}

const skel::Animation* CSkeletonInstance::FindAnimation(const char* name) const
{
    if (data_ == nullptr)
        return nullptr;
    // A null name selects the first animation, or null when the data has none.
    if (name == nullptr)
        return data_->animations.empty() ? nullptr : data_->animations.front().get();
    return data_->FindAnimation(name);
}

void CSkeletonInstance::SetAnimation(const char* name)
{
    const skel::Animation* animation = FindAnimation(name);
    // An unknown name leaves the current animation playing.
    if (animation == nullptr || state_ == nullptr)
        return;
    state_->SetAnimation(0, animation, true);
    current_ = animation;
    lastFrame = 0;
}

skel::TrackEntry* CSkeletonInstance::SetAnimationOnTrack(const char* name, int32_t track)
{
    if (state_ == nullptr)
        return nullptr;
    // A null name on a track other than 0 passes a null animation to the state; on track 0 it
    // selects the first animation. Only track 0 updates current_ and resets lastFrame.
    const skel::Animation* animation = track == 0 || name != nullptr ? FindAnimation(name) : nullptr;
    skel::TrackEntry* entry = state_->SetAnimation(track, animation, true);
    if (entry != nullptr && track == 0) {
        current_ = animation;
        lastFrame = 0;
    }
    return entry;
}

void CSkeletonInstance::ClearTrack(int32_t track)
{
    // Out-of-range tracks are ignored.
    if (state_ != nullptr && track >= 0 && track < state_->TrackCount())
        state_->ClearTrack(track);
}

void CSkeletonInstance::SetMix(const char* from, const char* to, float duration)
{
    const skel::Animation* a = data_ != nullptr && from != nullptr ? data_->FindAnimation(from) : nullptr;
    const skel::Animation* b = data_ != nullptr && to != nullptr ? data_->FindAnimation(to) : nullptr;
    // Nothing is set unless both names resolve.
    if (a != nullptr && b != nullptr && state_ != nullptr)
        state_->SetMix(a, b, duration);
}

std::string CSkeletonInstance::GetAnimationName(int32_t track) const
{
    const skel::TrackEntry* entry = state_ != nullptr ? state_->GetCurrent(track) : nullptr;
    return entry != nullptr ? entry->animation->name : std::string();
}

float CSkeletonInstance::GetAnimationFrameCount(const CSprite* sprite, int32_t track) const
{
    const skel::TrackEntry* entry = state_ != nullptr ? state_->GetCurrent(track) : nullptr;
    if (entry == nullptr)
        return 0;
    double rate = SkeletonInstance_FrameRate();
    // Under the new object model a sprite whose speed type is not 1 supplies its own rate. A 1.5 s
    // animation at 60 gives 90 frames.
    if (Game_NewObjectModel() && sprite != nullptr && sprite->playbackSpeedType != 1)
        rate = sprite->playbackSpeed;
    return float(double(entry->animation->duration) * rate);
}

float CSkeletonInstance::GetAnimationFrame(int32_t track) const
{
    const skel::TrackEntry* entry = state_ != nullptr ? state_->GetCurrent(track) : nullptr;
    const int32_t fps = IntegerFps();
    if (entry == nullptr || fps <= 0)
        return 0;
    // The track time in frames, trackTime * fps, is wrapped by the animation's span of frames: at
    // 30 fps a 2 s animation spans 60 frames, and 2.5 s of track time is frame 75 before wrapping.
    const float period = entry->animation->duration * float(fps);
    return period > 0 ? Sprite_WrapTime(entry->trackTime * float(fps), period) : 0.0f;
}

void CSkeletonInstance::SetAnimationFrame(int32_t track, float frame)
{
    skel::TrackEntry* entry = state_ != nullptr ? state_->GetCurrent(track) : nullptr;
    const int32_t fps = IntegerFps();
    if (entry == nullptr || fps <= 0)
        return;
    const float period = entry->animation->duration * float(fps);
    // The inverse of GetAnimationFrame; the applied time is set as well, so the next apply starts
    // from the new time.
    entry->trackTime = Sprite_WrapTime(frame, period) / float(fps);
    entry->appliedTime = entry->trackTime;
    // Forces the next Pose to update even when its arguments match the last call.
    dirty_ = true;
}

const skel::Animation* CSkeletonInstance::NamedAnimation(const char* name) const
{
    const skel::Animation* animation = data_ != nullptr && name != nullptr ? data_->FindAnimation(name) : nullptr;
    // A missing animation is reported on the debug console, and the callers below answer 0.
    if (animation == nullptr)
        DebugConsole->Output("WARNING: Could not find animation \"%s\"\n", name != nullptr ? name : "");
    return animation;
}

float CSkeletonInstance::GetAnimationDuration(const char* name) const
{
    const skel::Animation* animation = NamedAnimation(name);
    return animation != nullptr ? animation->duration : 0.0f;
}

int32_t CSkeletonInstance::GetAnimationFrames(const char* name) const
{
    const skel::Animation* animation = NamedAnimation(name);
    if (animation == nullptr)
        return 0;
    // Rounds to the nearest whole frame: 1.25 s at 30 fps is 37.5, giving 38.
    return int32_t(std::trunc(double(IntegerFps()) * animation->duration + 0.5));
}

void CSkeletonInstance::SetSkin(const char* name)
{
    if (skeleton_ == nullptr)
        return;
    // A null name selects the default skin; an unknown name keeps the current skin, but the slots
    // are still reset to the setup pose.
    const skel::Skin* skin = name != nullptr ? data_->FindSkin(name) : data_->defaultSkin;
    if (skin != nullptr)
        skeleton_->SetSkin(skin);
    skeleton_->SetSlotsToSetupPose();
}

std::string CSkeletonInstance::GetSkinName() const
{
    return skeleton_ != nullptr && skeleton_->GetSkin() != nullptr ? skeleton_->GetSkin()->name : std::string();
}

int32_t CSkeletonInstance::FindSlotIndex(const char* slot) const
{
    // -1 for an unknown slot, a null name, or an instance with no data.
    return data_ != nullptr && slot != nullptr ? data_->FindSlot(slot) : -1;
}

std::string CSkeletonInstance::GetAttachment(const char* slot) const
{
    const int32_t index = FindSlotIndex(slot);
    if (index < 0 || skeleton_ == nullptr)
        return std::string();
    const skel::Attachment* shown = skeleton_->Slots()[size_t(index)].attachment;
    return shown != nullptr ? shown->name : std::string();
}

void CSkeletonInstance::SetAttachment(const char* slot, const char* name, bool ownOnly)
{
    const int32_t index = FindSlotIndex(slot);
    if (index < 0 || skeleton_ == nullptr)
        return;
    skel::Slot& target = skeleton_->Slots()[size_t(index)];
    // A null name empties the slot.
    if (name == nullptr) {
        target.attachment = nullptr;
        return;
    }
    const skel::Attachment* found = nullptr;
    // Search order is the current skin, then every other skin, then the instance's own
    // attachments; `ownOnly` skips the skins. When nothing matches, the slot keeps its attachment.
    if (!ownOnly) {
        const skel::Skin* current = skeleton_->GetSkin();
        if (current != nullptr)
            found = current->Find(index, name);
        for (size_t s = 0; found == nullptr && s < data_->skins.size(); ++s)
            if (data_->skins[s].get() != current)
                found = data_->skins[s]->Find(index, name);
    }
    for (size_t i = 0; found == nullptr && i < own_.size(); ++i)
        if (own_[i].attachment->name == name)
            found = own_[i].attachment.get();
    if (found != nullptr)
        target.attachment = found;
}

bool CSkeletonInstance::FindAttachment(const char* slot, const char* name) const
{
    const int32_t index = FindSlotIndex(slot);
    if (index < 0 || name == nullptr)
        return false;
    // True when any skin has the name for that slot, whichever skin is current, or when an own
    // attachment has the name.
    for (const auto& skin : data_->skins)
        if (skin->Find(index, name) != nullptr)
            return true;
    for (const OwnAttachment& own : own_)
        if (own.attachment->name == name)
            return true;
    return false;
}

bool CSkeletonInstance::CreateAttachment(const char* name, int32_t sprite, int32_t frame, float xOrigin,
                                         float yOrigin, float xscale, float yscale, float rotation, uint32_t colour,
                                         float alpha)
{
    CSprite* s = Sprite_Get(sprite);
    if (s == nullptr || !s->HasPageEntries() || name == nullptr) {
        MainConsole->Output("ERROR: Sprite '%s' is not valid for use as an attachment\n",
                            s != nullptr && s->name != nullptr ? s->name : "");
        return false;
    }
    const int32_t count = int32_t(s->pageEntries.size());
    // The frame wraps into range, negatives included: frame -1 of 4 gives ((-1 % 4) + 4) % 4 = 3.
    const TexturePageEntry* entry = s->pageEntries[size_t(((frame % count) + count) % count)];
    if (entry == nullptr) {
        MainConsole->Output("ERROR: Sprite '%s' is not valid for use as an attachment\n", s->name);
        return false;
    }
    if (entry->sourceWidth != entry->boundingWidth || entry->sourceHeight != entry->boundingHeight)
        DebugConsole->Output("WARNING: Sprite '%s' is cropped, sprites used by Spine must be uncropped\n", s->name);
    const int32_t texture = entry->texturePage;
    const TextureEntry* t = Texture_GetEntry(texture);
    // A missing texture entry gives a 1 x 1 page, keeping the region's page size nonzero.
    const int32_t pageWidth = t != nullptr ? t->width : 1, pageHeight = t != nullptr ? t->height : 1;
    OwnAttachment own;
    own.atlas = skel::Atlas::Single(name, texture, pageWidth, pageHeight, entry->sourceX, entry->sourceY,
                                    entry->sourceWidth, entry->sourceHeight);
    own.attachment = std::make_unique<skel::Attachment>();
    skel::Attachment& a = *own.attachment;
    a.kind = skel::AttachmentKind::Region;
    a.name = a.path = name;
    a.region = &own.atlas->Regions().front();
    a.pageTexture = texture;
    a.width = entry->sourceWidth;
    a.height = entry->sourceHeight;
    // The origin is taken relative to the frame's trimmed placement on its bounding box.
    a.x = xOrigin - float(entry->targetX);
    a.y = yOrigin - float(entry->targetY);
    a.scaleX = xscale;
    a.scaleY = yscale;
    a.rotation = rotation;
    // The colour packs red in the low byte, then green and blue: 0x0000FF is pure red.
    a.colour[0] = float(colour & 0xFF) / 255.0f;
    a.colour[1] = float((colour >> 8) & 0xFF) / 255.0f;
    a.colour[2] = float((colour >> 16) & 0xFF) / 255.0f;
    a.colour[3] = alpha;
    a.UpdateRegion();
    // The attachment is only stored here; SetAttachment can later put it in a slot by name.
    own_.push_back(std::move(own));
    return true;
}

bool CSkeletonInstance::GetBoneData(const char* bone, int32_t map) const
{
    const int32_t index = data_ != nullptr && bone != nullptr ? data_->FindBone(bone) : -1;
    if (index < 0 || DsMap_Get(map) == nullptr)
        return false;
    const skel::BoneData& b = data_->bones[size_t(index)];
    // The map is cleared first, so it holds only this bone's setup values. The root bone reports
    // an empty parent.
    DsMap_Clear(map);
    DsMap_AddReal(map, "length", b.length);
    DsMap_AddReal(map, "x", b.x);
    DsMap_AddReal(map, "y", b.y);
    DsMap_AddReal(map, "angle", b.rotation);
    DsMap_AddReal(map, "xscale", b.scaleX);
    DsMap_AddReal(map, "yscale", b.scaleY);
    DsMap_AddString(map, "parent", b.parent >= 0 ? data_->bones[size_t(b.parent)].name.c_str() : "");
    return true;
}

bool CSkeletonInstance::SetBoneData(const char* bone, int32_t map)
{
    const int32_t index = data_ != nullptr && bone != nullptr ? data_->FindBone(bone) : -1;
    if (index < 0 || DsMap_Get(map) == nullptr)
        return false;
    // The setup data is shared by every instance of the sprite.
    auto& b = const_cast<skel::BoneData&>(data_->bones[size_t(index)]);
    // Only keys present in the map change; the rest keep their setup values.
    ReadMapFloat(map, "length", &b.length);
    ReadMapFloat(map, "x", &b.x);
    ReadMapFloat(map, "y", &b.y);
    ReadMapFloat(map, "angle", &b.rotation);
    ReadMapFloat(map, "xscale", &b.scaleX);
    ReadMapFloat(map, "yscale", &b.scaleY);
    return true;
}

bool CSkeletonInstance::GetBoneState(const char* bone, int32_t map) const
{
    const int32_t index = data_ != nullptr && bone != nullptr ? data_->FindBone(bone) : -1;
    if (index < 0 || DsMap_Get(map) == nullptr || skeleton_ == nullptr)
        return false;
    const skel::Bone& b = skeleton_->Bones()[size_t(index)];
    DsMap_Clear(map);
    DsMap_AddReal(map, "x", b.x);
    DsMap_AddReal(map, "y", b.y);
    DsMap_AddReal(map, "angle", b.rotation);
    DsMap_AddReal(map, "xscale", b.scaleX);
    DsMap_AddReal(map, "yscale", b.scaleY);
    // World positions add the skeleton's placement to the bone's world coordinates.
    DsMap_AddReal(map, "worldX", b.worldX + skeleton_->x);
    DsMap_AddReal(map, "worldY", b.worldY + skeleton_->y);
    // Angles come from the columns of the bone's world matrix: a = 0, c = 1 gives atan2(1, 0) = 90
    // degrees.
    DsMap_AddReal(map, "worldAngleX", std::atan2(b.c, b.a) * kRadiansToDegrees);
    DsMap_AddReal(map, "worldAngleY", std::atan2(b.d, b.b) * kRadiansToDegrees);
    // Scales are the lengths of the same columns.
    DsMap_AddReal(map, "worldScaleX", std::sqrt(b.a * b.a + b.c * b.c));
    DsMap_AddReal(map, "worldScaleY", std::sqrt(b.b * b.b + b.d * b.d));
    DsMap_AddReal(map, "appliedAngle", b.rotation);
    // The root bone gets no "parent" key.
    if (b.data->parent >= 0)
        DsMap_AddString(map, "parent", data_->bones[size_t(b.data->parent)].name.c_str());
    return true;
}

bool CSkeletonInstance::SetBoneState(const char* bone, int32_t map)
{
    const int32_t index = data_ != nullptr && bone != nullptr ? data_->FindBone(bone) : -1;
    if (index < 0 || DsMap_Get(map) == nullptr || skeleton_ == nullptr)
        return false;
    skel::Bone& b = skeleton_->Bones()[size_t(index)];
    // Only the local values change; world values follow at the next world-transform update, as in
    // Pose or UpdateBounds.
    ReadMapFloat(map, "x", &b.x);
    ReadMapFloat(map, "y", &b.y);
    ReadMapFloat(map, "angle", &b.rotation);
    ReadMapFloat(map, "xscale", &b.scaleX);
    ReadMapFloat(map, "yscale", &b.scaleY);
    return true;
}

float CSkeletonInstance::GetSlotAlpha(const char* slot) const
{
    const int32_t index = FindSlotIndex(slot);
    // An unknown slot reads as fully opaque.
    return index >= 0 && skeleton_ != nullptr ? skeleton_->Slots()[size_t(index)].colour[3] : 1.0f;
}

void CSkeletonInstance::SetSlotAlpha(const char* slot, float alpha)
{
    const int32_t index = FindSlotIndex(slot);
    if (index < 0 || skeleton_ == nullptr)
        return;
    float* c = skeleton_->Slots()[size_t(index)].colour;
    // The colour channels are clamped to 0..1, and alpha is stored as given.
    for (int i = 0; i < 3; ++i)
        c[i] = Clamp01(c[i]);
    c[3] = alpha;
}

int64_t CSkeletonInstance::GetSlotColour(const char* slot) const
{
    const int32_t index = FindSlotIndex(slot);
    // -1 for an unknown slot, which the int64 return keeps apart from every packed colour.
    if (index < 0 || skeleton_ == nullptr)
        return -1;
    const float* c = skeleton_->Slots()[size_t(index)].colour;
    // Channels truncate after clamping: red 1, green 0.5 and blue 0 give 255, 127 and 0, packed as
    // 0xFF007FFF.
    const uint32_t r = uint32_t(Clamp01(c[0]) * 255.0f), g = uint32_t(Clamp01(c[1]) * 255.0f),
                   b = uint32_t(Clamp01(c[2]) * 255.0f);
    return int64_t(0xFF000000u | b << 16 | g << 8 | r);
}

void CSkeletonInstance::SetSlotColour(const char* slot, uint32_t colour)
{
    const int32_t index = FindSlotIndex(slot);
    if (index < 0 || skeleton_ == nullptr)
        return;
    // Alpha is left as it was.
    float* c = skeleton_->Slots()[size_t(index)].colour;
    c[0] = float(colour & 0xFF) / 255.0f;
    c[1] = float((colour >> 8) & 0xFF) / 255.0f;
    c[2] = float((colour >> 16) & 0xFF) / 255.0f;
}

void CSkeletonInstance::ListSlotData(int32_t list) const
{
    if (skeleton_ == nullptr)
        return;
    // Adds one map per slot, in slot order, with the attachment it shows or null.
    for (const skel::Slot& slot : skeleton_->Slots())
        CSkeletonSprite::AddSlotMap(list, *data_, *slot.data,
                                    slot.attachment != nullptr ? slot.attachment->name.c_str() : nullptr);
}

bool CSkeletonInstance::GetBounds(CollisionRect* out, float frame, float x, float y, float xscale, float yscale,
                                  float angle)
{
    // Answers false from the last refreshed bounds, before any posing; only when polygons exist is
    // the skeleton posed for the current drawn instance, which may run its update event.
    if (bounds_.Polygons().empty())
        return false;
    Pose(frame, x, y, xscale, yscale, angle, Draw_CurrentInstance, nullptr);
    // Rounded half up by adding 0.5 and truncating: 10.5 becomes 11.
    out->left = int32_t(std::trunc(bounds_.minX + 0.5f));
    out->top = int32_t(std::trunc(bounds_.minY + 0.5f));
    out->right = int32_t(std::trunc(bounds_.maxX + 0.5f));
    out->bottom = int32_t(std::trunc(bounds_.maxY + 0.5f));
    return true;
}

bool CSkeletonInstance::GetMinMax(float out[4])
{
    if (bounds_.Polygons().empty())
        return false;
    // Returns the unrounded box after refreshing bounds at the current pose.
    UpdateBounds();
    out[0] = bounds_.minX;
    out[1] = bounds_.minY;
    out[2] = bounds_.maxX;
    out[3] = bounds_.maxY;
    return true;
}

int32_t CSkeletonInstance::GetBoundsCount()
{
    UpdateBounds();
    return int32_t(bounds_.Polygons().size());
}

bool CSkeletonInstance::GetBoundsPolygon(int32_t index, std::string* name, std::vector<float>* points)
{
    if (index < 0 || size_t(index) >= bounds_.Polygons().size())
        return false;
    *name = bounds_.Polygons()[size_t(index)].name;
    // The polygon name is read before the refresh and the points after it, and the index is
    // checked again because the refresh can change the polygon count.
    UpdateBounds();
    if (size_t(index) >= bounds_.Polygons().size())
        return false;
    *points = bounds_.Polygons()[size_t(index)].points;
    return true;
}

// The collision tests use bounds_ as last refreshed; Skeleton.cpp poses the skeleton before
// calling them.
bool CSkeletonInstance::CollisionPoint(float px, float py) const { return bounds_.ContainsPoint(px, py); }

bool CSkeletonInstance::CollisionLine(float x1, float y1, float x2, float y2) const
{
    return bounds_.IntersectsSegment(x1, y1, x2, y2);
}

bool CSkeletonInstance::CollisionRectangle(float x1, float y1, float x2, float y2) const
{
    // Tests the rectangle's diagonal and its four edges against the polygons.
    return bounds_.IntersectsSegment(x1, y1, x2, y2) || bounds_.IntersectsSegment(x1, y1, x2, y1) ||
           bounds_.IntersectsSegment(x2, y1, x2, y2) || bounds_.IntersectsSegment(x2, y2, x1, y2) ||
           bounds_.IntersectsSegment(x1, y2, x1, y1);
}

bool CSkeletonInstance::CollisionEllipse(int32_t left, int32_t top, int32_t right, int32_t bottom) const
{
    // Only whole pixels inside both the ellipse's box and the bounds box are scanned.
    const int32_t x0 = std::max(left, int32_t(std::floor(bounds_.minX)));
    const int32_t x1 = std::min(right, int32_t(std::ceil(bounds_.maxX)));
    const int32_t y0 = std::max(top, int32_t(std::floor(bounds_.minY)));
    const int32_t y1 = std::min(bottom, int32_t(std::ceil(bounds_.maxY)));
    // Centre and radii use integer division: left 0 and right 9 give centre 4 and radius 4.
    const int32_t cx = (left + right) / 2, cy = (top + bottom) / 2;
    const float rx = float((right - left) / 2), ry = float((bottom - top) / 2);
    for (int32_t py = y0; py <= y1; ++py)
        for (int32_t px = x0; px <= x1; ++px) {
            // A zero radius counts every pixel as centred on that axis, so a flat ellipse tests
            // the pixels along its line.
            const float dx = rx > 0 ? float(px - cx) / rx : 0.0f, dy = ry > 0 ? float(py - cy) / ry : 0.0f;
            // A pixel counts when it lies inside the unit ellipse and inside a skeleton polygon.
            if (dx * dx + dy * dy <= 1.0f && bounds_.ContainsPoint(float(px), float(py)))
                return true;
        }
    return false;
}

bool CSkeletonInstance::CollisionSkeleton(const CSkeletonInstance& other) const
{
    for (const skel::BoundsPolygon& polygon : other.bounds_.Polygons()) {
        const std::vector<float>& p = polygon.points;
        const size_t n = p.size() / 2;
        for (size_t i = 0; i < n; ++i) {
            // j wraps to 0 to close each polygon; an empty polygon gives n = 0, so the loop never
            // divides.
            const size_t j = (i + 1) % n;
            if (bounds_.IntersectsSegment(p[2 * i], p[2 * i + 1], p[2 * j], p[2 * j + 1]))
                return true;
        }
    }
    return false;
}

bool CSkeletonInstance::CollisionSprite(int32_t sprite, const CollisionPlacement& placed) const
{
    CSprite* s = Sprite_Get(sprite);
    if (s == nullptr || bounds_.Polygons().empty())
        return false;
    // Packed masks are expanded before any mask is read.
    if (!s->masks.empty() || s->packedMaskCount > 0)
        s->ExpandMasks();
    // Only pixels inside both the placed sprite's box and the skeleton's bounds box are scanned.
    const int32_t x0 = std::max(placed.box.left, int32_t(std::floor(bounds_.minX)));
    const int32_t x1 = std::min(placed.box.right, int32_t(std::ceil(bounds_.maxX)));
    const int32_t y0 = std::max(placed.box.top, int32_t(std::floor(bounds_.minY)));
    const int32_t y1 = std::min(placed.box.bottom, int32_t(std::ceil(bounds_.maxY)));
    // Degrees to radians (π / 180), negated to undo the sprite's rotation.
    const float radians = -placed.angle * 0.017453292f;
    const float sine = std::sin(radians), cosine = std::cos(radians);
    const SpriteMask* mask = s->MaskForFrame(placed.frame);
    for (int32_t py = y0; py <= y1; ++py)
        for (int32_t px = x0; px <= x1; ++px) {
            const float dx = float(px - placed.x), dy = float(py - placed.y);
            // Each pixel is rotated back and divided by the scale into the sprite's local space,
            // then shifted by its origin; a zero scale maps that axis to 0.
            const float lx = placed.xscale != 0 ? (dy * sine + dx * cosine) / placed.xscale : 0.0f;
            const float ly = placed.yscale != 0 ? (dy * cosine - dx * sine) / placed.yscale : 0.0f;
            const int32_t mx = int32_t(lx + float(s->xOrigin)), my = int32_t(ly + float(s->yOrigin));
            // Pixels that fall outside the sprite's image are skipped.
            if (mx < 0 || my < 0 || mx >= s->width || my >= s->height)
                continue;
            // With precise collision, only pixels set in this frame's mask count; otherwise every
            // pixel in the image counts.
            if (mask != nullptr && s->precise) {
                const size_t at = size_t(my) * size_t(s->width) + size_t(mx);
                if (at >= mask->pixels.size() || mask->pixels[at] == 0)
                    continue;
            }
            // The first pixel also inside a skeleton polygon counts as a hit.
            if (bounds_.ContainsPoint(float(px), float(py)))
                return true;
        }
    return false;
}
