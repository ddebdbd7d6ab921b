/*
 * Turns a JSON skeleton description into SkeletonData, resolving every name to an index and
 * checking each count, range and reference as it goes. Small helpers read typed fields and throw
 * BadDescription on a wrong type or an out-of-range number. Reader walks the sections in the order
 * their references need them: bones, slots, skins, events, animations. ReadSkeletonJson parses the
 * text with json-c, runs the reader, and turns a thrown reason into a null result with `error`
 * set, so a half-built SkeletonData is never handed out.
 */
#include "runner/skeleton/SkeletonJson.h"

#include <json-c/json.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "runner/skeleton/Atlas.h"
#include "runner/skeleton/SkeletonData.h"

namespace skel {

namespace {

// Counts past these are not a description any game would ship, and keep
// every index inside the 16-bit triangle lists and the scratch sizes.
constexpr size_t kMaxItems = 65535;
// This is the limit on bones per weighted vertex; a vertex naming more bones fails the
// description.
constexpr int32_t kMaxBonesPerVertex = 64;

// A reason the description cannot be used; caught at the top.
struct BadDescription : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Every check below ends here, and the exception unwinds the whole reader up to ReadSkeletonJson.
[[noreturn]] void Fail(const std::string& why) { throw BadDescription(why); }

json_object* Field(json_object* object, const char* key)
{
    json_object* value = nullptr;
    // A missing key and a parent that is not an object both return null, so callers fall back to
    // their defaults.
    if (object == nullptr || !json_object_is_type(object, json_type_object) ||
        !json_object_object_get_ex(object, key, &value))
        return nullptr;
    return value;
}

float Float(json_object* object, const char* key, float fallback)
{
    json_object* value = Field(object, key);
    if (value == nullptr)
        return fallback;
    // Integers are accepted as numbers, but anything else fails, including a number written as
    // text.
    if (!json_object_is_type(value, json_type_double) && !json_object_is_type(value, json_type_int))
        Fail(std::string("\"") + key + "\" is not a number");
    const double number = json_object_get_double(value);
    // Infinity, NaN and magnitudes past 1e30 are refused, so later float arithmetic stays finite.
    if (!std::isfinite(number) || std::fabs(number) > 1e30)
        Fail(std::string("\"") + key + "\" is out of range");
    return float(number);
}

int32_t Int(json_object* object, const char* key, int32_t fallback)
{
    const float value = Float(object, key, float(fallback));
    // The range is checked in float, and the cast then truncates toward zero, so 2.9 becomes 2 and
    // -2.9 becomes -2.
    if (value < -2147483648.0f || value >= 2147483648.0f)
        Fail(std::string("\"") + key + "\" is out of range");
    return int32_t(value);
}

std::string String(json_object* object, const char* key, const std::string& fallback)
{
    json_object* value = Field(object, key);
    // An explicit JSON null reads the same as a missing key.
    if (value == nullptr || json_object_is_type(value, json_type_null))
        return fallback;
    if (!json_object_is_type(value, json_type_string))
        Fail(std::string("\"") + key + "\" is not a text");
    // The length is passed, so a text holding a zero character is kept whole.
    return std::string(json_object_get_string(value), size_t(json_object_get_string_len(value)));
}

json_object* Array(json_object* object, const char* key)
{
    json_object* value = Field(object, key);
    if (value == nullptr)
        return nullptr;
    if (!json_object_is_type(value, json_type_array))
        Fail(std::string("\"") + key + "\" is not a list");
    // Caps any list at 64 times kMaxItems before its items are read, which bounds what Floats
    // reserves.
    if (json_object_array_length(value) > kMaxItems * 64)
        Fail(std::string("\"") + key + "\" is too long");
    return value;
}

json_object* Object(json_object* object, const char* key)
{
    json_object* value = Field(object, key);
    if (value != nullptr && !json_object_is_type(value, json_type_object))
        Fail(std::string("\"") + key + "\" is not an object");
    return value;
}

size_t Length(json_object* array) { return array != nullptr ? json_object_array_length(array) : 0; }

json_object* At(json_object* array, size_t i)
{
    json_object* item = json_object_array_get_idx(array, i);
    // Every item read through At must be an object; a number or a null in its place fails.
    if (item == nullptr || !json_object_is_type(item, json_type_object))
        Fail("a list item is not an object");
    return item;
}

std::vector<float> Floats(json_object* array)
{
    std::vector<float> out;
    out.reserve(Length(array));
    for (size_t i = 0; i < Length(array); ++i) {
        json_object* item = json_object_array_get_idx(array, i);
        // Each number passes the same type and range checks as Float.
        if (item == nullptr || (!json_object_is_type(item, json_type_double) && !json_object_is_type(item, json_type_int)))
            Fail("a number list holds something else");
        const double number = json_object_get_double(item);
        if (!std::isfinite(number) || std::fabs(number) > 1e30)
            Fail("a number list holds a number out of range");
        out.push_back(float(number));
    }
    return out;
}

// "rrggbbaa" (or "rrggbb") as four channels 0..1.
void Colour(json_object* object, const char* key, float* out, int channels)
{
    const std::string text = String(object, key, "");
    if (text.empty())
        return;
    // Eight digits fill four channels. Six digits fill only the first three, so a four-channel
    // colour keeps its existing alpha. Three-channel colours accept only six digits.
    if (text.size() != size_t(channels) * 2 && text.size() != 6)
        Fail(std::string("\"") + key + "\" is not a colour");
    // i counts digit pairs, so "ff8000" gives 1, about 0.502, and 0.
    for (size_t i = 0; i * 2 < text.size(); ++i) {
        char digits[3] = {text[i * 2], text[i * 2 + 1], 0};
        char* end = nullptr;
        const long byte = std::strtol(digits, &end, 16);
        // strtol alone would accept a leading sign or space. Requiring the first digit to be hex
        // and the second to end the parse makes both "-1" and "a-" fail.
        if (*end != '\0' || !std::isxdigit(static_cast<unsigned char>(digits[0])))
            Fail(std::string("\"") + key + "\" is not a colour");
        out[i] = float(byte) / 255.0f;
    }
}

class Reader {
public:
    // The reader fills `data` in place and stores pointers to the atlas's regions in attachments,
    // so the atlas must outlive the data.
    Reader(const Atlas* atlas, SkeletonData* data) : atlas_(atlas), data_(data) {}

    // Sections are read in dependency order. Slots look up bones, skins look up slots, deform
    // timelines look up skins, and event keys look up events. Reordering these calls would leave
    // valid names unresolvable.
    void Read(json_object* root)
    {
        if (root == nullptr || !json_object_is_type(root, json_type_object))
            Fail("the description is not an object");
        ReadBones(Array(root, "bones"));
        ReadSlots(Array(root, "slots"));
        ReadSkins(Field(root, "skins"));
        ReadEvents(Object(root, "events"));
        ReadAnimations(Object(root, "animations"));
        // This runs last, once the skins are known. A slot that shows a setup attachment needs a
        // skin named default to find it in.
        for (const SlotData& slot : data_->slots)
            if (!slot.attachment.empty() && data_->defaultSkin == nullptr)
                Fail("slot \"" + slot.name + "\" shows an attachment but there is no default skin");
    }

private:
    void ReadBones(json_object* bones)
    {
        // At least one bone is required, and the first one is the root.
        if (Length(bones) == 0)
            Fail("there are no bones");
        if (Length(bones) > kMaxItems)
            Fail("too many bones");
        for (size_t i = 0; i < Length(bones); ++i) {
            json_object* b = At(bones, i);
            BoneData bone;
            bone.name = String(b, "name", "");
            if (bone.name.empty())
                Fail("a bone has no name");
            const std::string parent = String(b, "parent", "");
            if (!parent.empty()) {
                // FindBone searches only bones already added, so a parent must be listed earlier,
                // which keeps every parent index below its child's. Because an empty list finds
                // nothing, the first bone cannot name a parent.
                bone.parent = data_->FindBone(parent);
                if (bone.parent < 0)
                    Fail("bone \"" + bone.name + "\" names a parent that comes later or not at all");
            } else if (i != 0) {
                // Only the first bone may omit a parent, so the skeleton has a single root.
                Fail("bone \"" + bone.name + "\" is a second root");
            }
            bone.length = Float(b, "length", 0);
            bone.x = Float(b, "x", 0);
            bone.y = Float(b, "y", 0);
            bone.rotation = Float(b, "rotation", 0);
            bone.scaleX = Float(b, "scaleX", 1);
            bone.scaleY = Float(b, "scaleY", 1);
            bone.shearX = Float(b, "shearX", 0);
            bone.shearY = Float(b, "shearY", 0);
            data_->bones.push_back(bone);
        }
    }

    void ReadSlots(json_object* slots)
    {
        if (Length(slots) > kMaxItems)
            Fail("too many slots");
        for (size_t i = 0; i < Length(slots); ++i) {
            json_object* s = At(slots, i);
            SlotData slot;
            slot.name = String(s, "name", "");
            // Bone names are never empty, so a slot without "bone" always fails here.
            slot.bone = data_->FindBone(String(s, "bone", ""));
            if (slot.bone < 0)
                Fail("slot \"" + slot.name + "\" names no bone");
            Colour(s, "color", slot.colour, 4);
            // The presence of "dark" alone marks the slot, even when its text is empty and the
            // channels stay 0.
            if (Field(s, "dark") != nullptr) {
                slot.hasDark = true;
                Colour(s, "dark", slot.dark, 3);
            }
            slot.attachment = String(s, "attachment", "");
            const std::string blend = String(s, "blend", "normal");
            // Unknown blend names fall back to Normal instead of failing.
            slot.blend = blend == "additive"   ? BlendMode::Additive
                         : blend == "multiply" ? BlendMode::Multiply
                         : blend == "screen"   ? BlendMode::Screen
                                               : BlendMode::Normal;
            data_->slots.push_back(slot);
        }
    }

    // Both forms: a list of {"name", "attachments"} and an object of skin
    // name to attachments.
    void ReadSkins(json_object* skins)
    {
        if (skins == nullptr)
            return;
        if (json_object_is_type(skins, json_type_array)) {
            for (size_t i = 0; i < Length(skins) && i < kMaxItems; ++i) {
                json_object* s = At(skins, i);
                ReadSkin(String(s, "name", ""), Object(s, "attachments"));
            }
        } else if (json_object_is_type(skins, json_type_object)) {
            // In the object form, each key is the skin's name.
            json_object_object_foreach(skins, name, attachments)
            {
                if (!json_object_is_type(attachments, json_type_object))
                    Fail("skin \"" + std::string(name) + "\" is not an object");
                ReadSkin(name, attachments);
            }
        } else {
            Fail("\"skins\" is neither a list nor an object");
        }
    }

    void ReadSkin(const std::string& name, json_object* slots)
    {
        if (name.empty())
            Fail("a skin has no name");
        if (data_->skins.size() >= kMaxItems)
            Fail("too many skins");
        auto skin = std::make_unique<Skin>();
        skin->name = name;
        if (slots != nullptr) {
            json_object_object_foreach(slots, slotName, attachments)
            {
                // Slot names resolve against the slots already read.
                const int32_t slot = data_->FindSlot(slotName);
                if (slot < 0)
                    Fail("skin \"" + name + "\" names no slot \"" + slotName + "\"");
                if (!json_object_is_type(attachments, json_type_object))
                    Fail("the attachments of a slot are not an object");
                json_object_object_foreach(attachments, attachmentName, a)
                {
                    if (!json_object_is_type(a, json_type_object))
                        Fail("attachment \"" + std::string(attachmentName) + "\" is not an object");
                    if (skin->attachments.size() >= kMaxItems)
                        Fail("too many attachments");
                    // A repeated slot and name pair replaces the earlier attachment in the map.
                    skin->attachments[{slot, attachmentName}] = ReadAttachment(attachmentName, a);
                }
            }
        }
        // A skin named default becomes the default skin. If several skins share that name, the
        // last one read wins.
        if (name == "default")
            data_->defaultSkin = skin.get();
        data_->skins.push_back(std::move(skin));
    }

    std::unique_ptr<Attachment> ReadAttachment(const std::string& key, json_object* a)
    {
        auto attachment = std::make_unique<Attachment>();
        // The name defaults to the key under the slot, and the path defaults to the name. So an
        // attachment with neither field takes its region from the key.
        attachment->name = String(a, "name", key);
        attachment->path = String(a, "path", attachment->name);
        const std::string type = String(a, "type", "region");
        // The colour is read for every kind, before the type is checked.
        Colour(a, "color", attachment->colour, 4);
        if (type == "region") {
            attachment->kind = AttachmentKind::Region;
            attachment->x = Float(a, "x", 0);
            attachment->y = Float(a, "y", 0);
            attachment->rotation = Float(a, "rotation", 0);
            attachment->scaleX = Float(a, "scaleX", 1);
            attachment->scaleY = Float(a, "scaleY", 1);
            // Width and height default to 32 when absent.
            attachment->width = Float(a, "width", 32);
            attachment->height = Float(a, "height", 32);
            // The region must be set before UpdateRegion, which reads it for the texture
            // coordinates.
            SetRegion(*attachment);
            attachment->UpdateRegion();
        } else if (type == "boundingbox" || type == "clipping") {
            attachment->kind = type == "clipping" ? AttachmentKind::Clipping : AttachmentKind::BoundingBox;
            const int32_t count = Int(a, "vertexCount", 0);
            // A polygon needs at least three vertices and at most kMaxItems.
            if (count < 3 || size_t(count) > kMaxItems)
                Fail("polygon \"" + key + "\" has a vertex count out of range");
            ReadVertices(*attachment, Array(a, "vertices"), count);
            if (type == "clipping")
                attachment->endSlot = data_->FindSlot(String(a, "end", ""));
        } else if (type == "mesh") {
            attachment->kind = AttachmentKind::Mesh;
            SetRegion(*attachment);
            attachment->regionUVs = Floats(Array(a, "uvs"));
            if (attachment->regionUVs.size() % 2 != 0 || attachment->regionUVs.size() < 6 ||
                attachment->regionUVs.size() / 2 > kMaxItems)
                Fail("mesh \"" + key + "\" has an odd or short uv list");
            // One uv pair per vertex gives the count. The count is capped at kMaxItems, so every
            // corner fits the 16-bit triangle indexes below.
            const int32_t count = int32_t(attachment->regionUVs.size() / 2);
            ReadVertices(*attachment, Array(a, "vertices"), count);
            json_object* triangles = Array(a, "triangles");
            if (Length(triangles) == 0 || Length(triangles) % 3 != 0)
                Fail("mesh \"" + key + "\" has no whole triangles");
            for (float index : Floats(triangles)) {
                // Corners must be whole numbers inside the vertex range; 2.5, a negative value, or
                // the count itself fails.
                if (index < 0 || index >= float(count) || index != std::floor(index))
                    Fail("mesh \"" + key + "\" has a triangle corner past its vertices");
                attachment->triangles.push_back(uint16_t(index));
            }
            // This runs after SetRegion, because it maps the uvs onto that region.
            attachment->UpdateMeshUVs();
        } else {
            // An unknown type is kept as Other, carrying only its name, path and colour.
            attachment->kind = AttachmentKind::Other;
        }
        return attachment;
    }

    void SetRegion(Attachment& attachment)
    {
        // With no atlas every lookup fails, so region and mesh attachments cannot be read without
        // one.
        const AtlasRegion* region = atlas_ != nullptr ? atlas_->FindRegion(attachment.path) : nullptr;
        if (region == nullptr)
            Fail("region not found in atlas: " + attachment.path);
        attachment.region = region;
        // The page's texture is -1 when its image did not load.
        attachment.pageTexture = atlas_->Pages()[size_t(region->page)].textureId;
    }

    // Unweighted: 2 x count numbers. Weighted: per vertex a bone count and
    // that many (bone, x, y, weight) groups.
    void ReadVertices(Attachment& attachment, json_object* array, int32_t count)
    {
        const std::vector<float> values = Floats(array);
        attachment.vertexCount = count;
        // A list of exactly twice the count is always taken as unweighted, whatever its numbers
        // are.
        if (values.size() == size_t(count) * 2) {
            attachment.vertices = values;
            return;
        }
        // Weighted example with count 1: [2, 0, 1, 2, 0.5, 3, 4, 5, 0.5] gives bones [2, 0, 3] and
        // vertices [1, 2, 0.5, 4, 5, 0.5]. bones holds each vertex's bone count followed by its
        // indexes, and vertices holds each bone's x, y and weight.
        size_t at = 0;
        for (int32_t v = 0; v < count; ++v) {
            if (at >= values.size())
                Fail("attachment \"" + attachment.name + "\" has fewer vertices than it says");
            const float bones = values[at++];
            if (bones < 1 || bones > float(kMaxBonesPerVertex) || bones != std::floor(bones))
                Fail("attachment \"" + attachment.name + "\" has a vertex with a bad bone count");
            attachment.bones.push_back(int32_t(bones));
            for (int32_t b = 0; b < int32_t(bones); ++b) {
                // at never passes the size, so this subtraction cannot wrap. Fewer than four
                // numbers left means the group is cut short.
                if (values.size() - at < 4)
                    Fail("attachment \"" + attachment.name + "\" ends inside a weighted vertex");
                const float bone = values[at];
                // Bone indexes must be whole and below the number of bones, which ReadBones has
                // already fixed.
                if (bone < 0 || bone >= float(data_->bones.size()) || bone != std::floor(bone))
                    Fail("attachment \"" + attachment.name + "\" names a bone that does not exist");
                attachment.bones.push_back(int32_t(bone));
                attachment.vertices.insert(attachment.vertices.end(), values.begin() + long(at) + 1,
                                           values.begin() + long(at) + 4);
                at += 4;
            }
        }
        // Leftover numbers fail as well, so the list must match the count exactly.
        if (at != values.size())
            Fail("attachment \"" + attachment.name + "\" has more vertex numbers than vertices");
    }

    void ReadEvents(json_object* events)
    {
        if (events == nullptr)
            return;
        json_object_object_foreach(events, name, e)
        {
            if (!json_object_is_type(e, json_type_object))
                Fail("event \"" + std::string(name) + "\" is not an object");
            if (data_->events.size() >= kMaxItems)
                Fail("too many events");
            EventData event;
            event.name = name;
            event.intValue = Int(e, "int", 0);
            event.floatValue = Float(e, "float", 0);
            // hasString tells a text that is present but empty apart from a missing one.
            event.hasString = Field(e, "string") != nullptr;
            event.stringValue = String(e, "string", "");
            data_->events.push_back(event);
        }
    }

    void ReadAnimations(json_object* animations)
    {
        if (animations == nullptr)
            return;
        json_object_object_foreach(animations, name, a)
        {
            if (!json_object_is_type(a, json_type_object))
                Fail("animation \"" + std::string(name) + "\" is not an object");
            if (data_->animations.size() >= kMaxItems)
                Fail("too many animations");
            auto animation = std::make_unique<Animation>();
            animation->name = name;
            // Within one animation, timelines keep this order: bone timelines, then slot
            // timelines, then deform timelines.
            ReadBoneTimelines(*animation, Object(a, "bones"));
            ReadSlotTimelines(*animation, Object(a, "slots"));
            // Older descriptions name these "ffd" and "draworder".
            json_object* deform = Object(a, "deform");
            // When both the newer and the older key are present, the newer one wins.
            ReadDeformTimelines(*animation, deform != nullptr ? deform : Object(a, "ffd"));
            json_object* order = Array(a, "drawOrder");
            ReadDrawOrder(*animation, order != nullptr ? order : Array(a, "draworder"));
            ReadEventKeys(*animation, Array(a, "events"));
            data_->animations.push_back(std::move(animation));
        }
    }

    // "curve": "stepped", four numbers [cx1, cy1, cx2, cy2], or the first
    // number with the others in "c2", "c3" and "c4". The x of each control
    // point is a share of the time between the keys, so it stays in [0, 1]
    // and the curve's time keeps moving forward.
    void ReadCurve(json_object* k, Key* key)
    {
        json_object* curve = Field(k, "curve");
        if (curve == nullptr || json_object_is_type(curve, json_type_null))
            return;
        if (json_object_is_type(curve, json_type_string)) {
            // Any text other than "stepped" leaves the key linear.
            key->stepped = std::strcmp(json_object_get_string(curve), "stepped") == 0;
            return;
        }
        if (json_object_is_type(curve, json_type_array)) {
            if (Length(curve) != 4)
                Fail("a key's curve is not four numbers");
            for (size_t c = 0; c < 4; ++c) {
                json_object* number = json_object_array_get_idx(curve, c);
                if (number == nullptr ||
                    (!json_object_is_type(number, json_type_double) && !json_object_is_type(number, json_type_int)))
                    Fail("a key's curve is not four numbers");
                const double value = json_object_get_double(number);
                if (!std::isfinite(value) || std::fabs(value) > 1e30)
                    Fail("a key's curve is out of range");
                key->curve[c] = float(value);
            }
        } else {
            // In the split form, "curve" holds cx1, and cy1, cx2 and cy2 come from c2, c3 and c4.
            // Missing values default to a straight line.
            key->curve[0] = Float(k, "curve", 0);
            key->curve[1] = Float(k, "c2", 0);
            key->curve[2] = Float(k, "c3", 1);
            key->curve[3] = Float(k, "c4", 1);
        }
        // Only the x of each control point is clamped, so the y values may leave [0, 1] and
        // overshoot.
        key->curve[0] = std::clamp(key->curve[0], 0.0f, 1.0f);
        key->curve[2] = std::clamp(key->curve[2], 0.0f, 1.0f);
        key->bezier = true;
    }

    // Keys of one timeline; "value" is the newer name of a rotation's angle.
    std::vector<Key> ReadKeys(Animation& animation, json_object* keys, TimelineKind kind,
                              const Attachment* deformed = nullptr)
    {
        std::vector<Key> out;
        // Starting at -1 lets the first key sit at time 0. Equal times are allowed, but an earlier
        // time fails.
        float last = -1;
        // Scale keys default to 1, so a missing axis leaves the size unchanged. Translate and
        // shear keys default to 0.
        const float fallback = kind == TimelineKind::Scale ? 1.0f : 0.0f;
        for (size_t i = 0; i < Length(keys); ++i) {
            json_object* k = At(keys, i);
            Key key;
            key.time = Float(k, "time", 0);
            if (key.time < 0 || key.time < last)
                Fail("animation \"" + animation.name + "\" has keys out of time order");
            last = key.time;
            ReadCurve(k, &key);
            switch (kind) {
            case TimelineKind::Rotate:
                // "angle" wins over "value", and "value" wins over 0.
                key.value[0] = Float(k, "angle", Float(k, "value", 0));
                break;
            case TimelineKind::Attachment:
                key.hasName = Field(k, "name") != nullptr;
                key.name = String(k, "name", "");
                break;
            case TimelineKind::Colour:
                Colour(k, "color", key.value, 4);
                break;
            case TimelineKind::Deform:
                // Deform keys need the attachment, which only ReadDeformTimelines passes in.
                key.vertices = DeformVertices(animation, k, *deformed);
                break;
            default:
                key.value[0] = Float(k, "x", fallback);
                key.value[1] = Float(k, "y", fallback);
                break;
            }
            out.push_back(key);
        }
        // The animation lasts until its latest key across timelines, draw-order keys and events.
        animation.duration = std::max(animation.duration, last);
        return out;
    }

    void ReadBoneTimelines(Animation& animation, json_object* bones)
    {
        if (bones == nullptr)
            return;
        json_object_object_foreach(bones, boneName, timelines)
        {
            const int32_t bone = data_->FindBone(boneName);
            if (bone < 0)
                Fail("animation \"" + animation.name + "\" names no bone \"" + boneName + "\"");
            // Each bone may carry any of these four lists; a missing or empty list adds no
            // timeline.
            static const std::pair<const char*, TimelineKind> kKinds[] = {{"rotate", TimelineKind::Rotate},
                                                                          {"translate", TimelineKind::Translate},
                                                                          {"scale", TimelineKind::Scale},
                                                                          {"shear", TimelineKind::Shear}};
            for (const auto& [key, kind] : kKinds)
                AddTimeline(animation, kind, bone, Array(timelines, key));
        }
    }

    void ReadSlotTimelines(Animation& animation, json_object* slots)
    {
        if (slots == nullptr)
            return;
        json_object_object_foreach(slots, slotName, timelines)
        {
            const int32_t slot = data_->FindSlot(slotName);
            if (slot < 0)
                Fail("animation \"" + animation.name + "\" names no slot \"" + slotName + "\"");
            AddTimeline(animation, TimelineKind::Attachment, slot, Array(timelines, "attachment"));
            AddTimeline(animation, TimelineKind::Colour, slot, Array(timelines, "color"));
        }
    }

    void AddTimeline(Animation& animation, TimelineKind kind, int32_t target, json_object* keys,
                     const Attachment* deformed = nullptr)
    {
        // Empty or missing key lists add nothing, so every stored timeline has at least one key.
        if (Length(keys) == 0)
            return;
        if (animation.timelines.size() >= kMaxItems)
            Fail("animation \"" + animation.name + "\" has too many timelines");
        Timeline timeline;
        timeline.kind = kind;
        timeline.target = target;
        timeline.attachment = deformed;
        timeline.keys = ReadKeys(animation, keys, kind, deformed);
        animation.timelines.push_back(std::move(timeline));
    }

    // skin -> slot -> attachment -> keys; each names an attachment with
    // vertices that the skin holds for the slot.
    void ReadDeformTimelines(Animation& animation, json_object* skins)
    {
        if (skins == nullptr)
            return;
        const std::string where = "animation \"" + animation.name + "\" deforms ";
        json_object_object_foreach(skins, skinName, slots)
        {
            const Skin* skin = data_->FindSkin(skinName);
            if (skin == nullptr)
                Fail(where + "in a skin that does not exist: " + skinName);
            if (!json_object_is_type(slots, json_type_object))
                Fail(where + "in skin \"" + skinName + "\" with something other than an object");
            json_object_object_foreach(slots, slotName, attachments)
            {
                const int32_t slot = data_->FindSlot(slotName);
                if (slot < 0)
                    Fail(where + "a slot that does not exist: " + slotName);
                if (!json_object_is_type(attachments, json_type_object))
                    Fail(where + "slot \"" + slotName + "\" with something other than an object");
                json_object_object_foreach(attachments, attachmentName, keys)
                {
                    // The attachment is looked up in the named skin only, not in the default skin.
                    const Attachment* attachment = skin->Find(slot, attachmentName);
                    if (attachment == nullptr)
                        Fail(where + "an attachment the skin does not hold: " + attachmentName);
                    // Only kinds with vertices can be deformed, so region and Other attachments
                    // fail here.
                    if (attachment->kind != AttachmentKind::Mesh && attachment->kind != AttachmentKind::BoundingBox &&
                        attachment->kind != AttachmentKind::Clipping)
                        Fail(where + "\"" + attachmentName + "\", which has no vertices");
                    if (!json_object_is_type(keys, json_type_array))
                        Fail(where + "\"" + attachmentName + "\" with something other than a list");
                    AddTimeline(animation, TimelineKind::Deform, slot, keys, attachment);
                }
            }
        }
    }

    // A deform key's numbers: "vertices" from "offset" on, the rest 0; an
    // unweighted attachment's setup positions added, so the key holds the
    // positions themselves.
    std::vector<float> DeformVertices(const Animation& animation, json_object* k, const Attachment& attachment)
    {
        // Example for an unweighted triangle: the length is 6, and offset 2 with vertices [1, 1]
        // gives [0, 0, 1, 1, 0, 0] before the setup positions are added.
        const size_t length = attachment.DeformLength();
        std::vector<float> out(length, 0.0f);
        json_object* vertices = Array(k, "vertices");
        if (vertices != nullptr) {
            const int32_t offset = Int(k, "offset", 0);
            const std::vector<float> values = Floats(vertices);
            // The offset is checked against the length before length - offset is taken, so that
            // subtraction cannot wrap.
            if (offset < 0 || size_t(offset) > length || values.size() > length - size_t(offset))
                Fail("animation \"" + animation.name + "\" deforms \"" + attachment.name +
                     "\" past its vertices");
            std::copy(values.begin(), values.end(), out.begin() + offset);
        }
        // Weighted attachments keep the key as offsets, with nothing added.
        if (attachment.bones.empty())
            for (size_t v = 0; v < length; ++v)
                out[v] += attachment.vertices[v];
        return out;
    }

    // Each key moves the named slots by their offsets in the setup order;
    // the slots it does not name keep their order in the places left. The
    // slots must be named in setup order, each once, and land inside the
    // order on places of their own.
    void ReadDrawOrder(Animation& animation, json_object* keys)
    {
        // Example with four slots and one entry {slot 2, offset -2}. Slots 0 and 1 go to
        // unchanged, slot 2 lands on place 0, and slot 3 joins unchanged. Filling places 3, 2 and
        // 1 from the back then gives the order [2, 0, 1, 3].
        const size_t count = data_->slots.size();
        const std::string where = "animation \"" + animation.name + "\" has a draw-order key ";
        float last = -1;
        for (size_t i = 0; i < Length(keys); ++i) {
            json_object* k = At(keys, i);
            DrawOrderKey key;
            key.time = Float(k, "time", 0);
            if (key.time < 0 || key.time < last)
                Fail(where + "out of time order");
            last = key.time;
            json_object* offsets = Array(k, "offsets");
            if (offsets != nullptr) {
                if (Length(offsets) > count)
                    Fail(where + "that moves more slots than there are");
                // -1 marks a place that is still free.
                key.order.assign(count, -1);
                std::vector<int32_t> unchanged;
                size_t original = 0;
                for (size_t o = 0; o < Length(offsets); ++o) {
                    json_object* entry = At(offsets, o);
                    const std::string name = String(entry, "slot", "");
                    const int32_t slot = data_->FindSlot(name);
                    if (slot < 0)
                        Fail(where + "naming a slot that does not exist: " + name);
                    // original has already passed every slot named so far, so a repeated or
                    // earlier slot falls below it.
                    if (size_t(slot) < original)
                        Fail(where + "naming slot \"" + name + "\" twice or out of setup order");
                    while (original != size_t(slot))
                        unchanged.push_back(int32_t(original++));
                    // Computed in 64 bits, so a large offset cannot wrap before the range check.
                    const int64_t place = int64_t(original) + Int(entry, "offset", 0);
                    // A place already taken by another moved slot fails.
                    if (place < 0 || place >= int64_t(count) || key.order[size_t(place)] != -1)
                        Fail(where + "moving slot \"" + name + "\" outside the order or onto another");
                    key.order[size_t(place)] = int32_t(original++);
                }
                while (original < count)
                    unchanged.push_back(int32_t(original++));
                // The free places, filled from the back, take the unmoved
                // slots; as many of each by construction.
                for (size_t place = count; place-- > 0;)
                    if (key.order[place] == -1) {
                        key.order[place] = unchanged.back();
                        unchanged.pop_back();
                    }
            }
            // A key without "offsets" keeps an empty order, which means the setup order.
            animation.drawOrder.push_back(std::move(key));
        }
        animation.duration = std::max(animation.duration, last);
    }

    void ReadEventKeys(Animation& animation, json_object* events)
    {
        float last = -1;
        for (size_t i = 0; i < Length(events); ++i) {
            json_object* e = At(events, i);
            EventKey key;
            key.time = Float(e, "time", 0);
            if (key.time < 0 || key.time < last)
                Fail("animation \"" + animation.name + "\" has events out of time order");
            last = key.time;
            const std::string name = String(e, "name", "");
            key.event = data_->FindEvent(name);
            if (key.event < 0)
                Fail("animation \"" + animation.name + "\" raises an event that is not declared: " + name);
            const EventData& data = data_->events[size_t(key.event)];
            // Int and float fall back to the event's declared values. The text does not, and reads
            // empty when the key omits it.
            key.intValue = Int(e, "int", data.intValue);
            key.floatValue = Float(e, "float", data.floatValue);
            key.hasString = Field(e, "string") != nullptr;
            key.stringValue = String(e, "string", "");
            animation.events.push_back(key);
        }
        animation.duration = std::max(animation.duration, last);
    }

    const Atlas* atlas_;
    SkeletonData* data_;
};

}  // namespace

std::unique_ptr<SkeletonData> ReadSkeletonJson(const char* text, size_t length, const Atlas* atlas,
                                               std::string* error)
{
    // json_tokener_parse_ex takes an int length, so longer text is refused before the cast.
    if (length > 0x7FFFFFFF) {
        *error = "the description is too long";
        return nullptr;
    }
    json_tokener* tokener = json_tokener_new();
    if (tokener == nullptr) {
        *error = "out of memory";
        return nullptr;
    }
    // The whole text is parsed in one call, so text that stops before the JSON value ends leaves
    // an error other than success and is refused.
    json_object* root = json_tokener_parse_ex(tokener, text, int(length));
    const json_tokener_error parseError = json_tokener_get_error(tokener);
    json_tokener_free(tokener);
    if (root == nullptr || parseError != json_tokener_success) {
        *error = std::string("the description is not JSON: ") + json_tokener_error_desc(parseError);
        // Releases whatever the parser returned on this failure path.
        json_object_put(root);
        return nullptr;
    }
    auto data = std::make_unique<SkeletonData>();
    // Reader copies every text it keeps into std::string, so the JSON tree can be released below
    // without leaving pointers into it.
    try {
        Reader(atlas, data.get()).Read(root);
    } catch (const BadDescription& bad) {
        *error = bad.what();
        // The partly filled data is dropped, so a failure always returns null with `error` set.
        data.reset();
    }
    // The tree is released on both paths, once the reader is done with it.
    json_object_put(root);
    return data;
}

}  // namespace skel
