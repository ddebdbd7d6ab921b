/*
 * Implements the script built-ins for skeletal animation. The per-instance built-ins act on the
 * calling instance's skeleton instance, found through SkeletonOf. Without one they return their
 * preset -1, 0 or empty text. The sprite-level list built-ins take a sprite index and fill a list
 * id. The drawing built-ins draw a skeleton sprite by its sprite index, either with explicit
 * values or from an instance's own state. Results are written with Builtin_SetNumber, SetText or
 * SetArray. The bounds, slot-search and drawing calls each hold a SkeletonCallScope for their
 * whole body. Skeleton_RegisterBuiltins maps the script names, including colour/color aliases,
 * onto these functions.
 */
#include "runner/functions/SkeletonBuiltins.h"

#include <string>
#include <vector>

#include "runner/core/Arguments.h"
#include "runner/core/BuiltinTable.h"
#include "runner/core/Console.h"
#include "runner/core/Error.h"
#include "runner/core/RefArray.h"
#include "runner/core/Value.h"
#include "runner/data/Skeleton.h"
#include "runner/data/SkeletonInstance.h"
#include "runner/data/SkeletonSprite.h"
#include "runner/data/Sprite.h"
#include "runner/data/SpriteTable.h"
#include "runner/core/BuiltinResult.h"
#include "runner/object/Instance.h"
#include "runner/object/InstanceList.h"
#include "runner/support/DSList.h"
#include "runner/support/DataStructures.h"

namespace skeleton_builtins {
namespace {

using Args = RValue*;

CSkeletonInstance* SkeletonOf(CInstance* self)
{
    // A missing instance, an instance without a skeleton instance, and one whose skeleton instance
    // fails HasSkeleton() all give null, which every per-instance built-in treats as its failure
    // case.
    CSkeletonInstance* skeleton = self != nullptr ? self->GetSkeletonInstance() : nullptr;
    return skeleton != nullptr && skeleton->HasSkeleton() ? skeleton : nullptr;
}

void SetText(RValue& result, const std::string& text)
{
    // The previous value is released first, and kind is set to undefined before Value_SetString;
    // SetArray uses the same pattern for text items.
    Value_Release(&result);
    result.kind = VALUE_UNDEFINED;
    Value_SetString(&result, text.c_str());
}

// The result as an array of the given values, numbers or texts.
struct Item {
    // Used only when text is null.
    double number;
    // When non-null, the element becomes this string and number is ignored.
    const char* text;
};

void SetArray(RValue& result, const std::vector<Item>& items)
{
    Value_Release(&result);
    result.kind = VALUE_ARRAY;
    // The new array is created against result itself, after its old value was released.
    result.pArray = RefArray_Create(&result);
    for (int32_t i = int32_t(items.size()) - 1; i >= 0; --i) {
        RValue v;
        v.kind = VALUE_NUMBER;
        v.flags = 0;
        v.val = items[size_t(i)].number;
        // Each element starts as a number; a text item turns it into a string instead.
        if (items[size_t(i)].text != nullptr) {
            v.kind = VALUE_UNDEFINED;
            Value_SetString(&v, items[size_t(i)].text);
        }
        Value_ArraySetElement(&result, &v, i);
        Value_Release(&v);
    }
}

// A text argument as a string; empty for one without text.
std::string TextArg(Args args, int i)
{
    // A null text becomes the empty string, so callers always have a valid c_str().
    const char* text = VXGS(args, i);
    return text != nullptr ? text : "";
}

// A text argument, or null for one that is not a string (the "none" of
// the operations that take an optional name).
const char* NameArg(Args args, int i) { return args[i].kind == VALUE_STRING ? VXGS(args, i) : nullptr; }

void F_AnimationSet(RValue& result, CInstance* self, CInstance*, int, Args args)
{
    // The result is 0 without a skeleton. It is 1 after the animation is set and both image_index
    // and the track-0 frame are reset to 0.
    Builtin_SetNumber(result, 0);
    CSkeletonInstance* skeleton = SkeletonOf(self);
    if (skeleton == nullptr)
        return;
    skeleton->SetAnimation(VXGS(args, 0));
    self->image_index = 0;
    skeleton->SetAnimationFrame(0, 0);
    Builtin_SetNumber(result, 1);
}

void F_AnimationSetExt(RValue& result, CInstance* self, CInstance*, int, Args args)
{
    Builtin_SetNumber(result, -1);
    CSkeletonInstance* skeleton = SkeletonOf(self);
    if (skeleton == nullptr)
        return;
    const int32_t track = VXGI32(args, 1);
    skeleton->SetAnimationOnTrack(VXGS(args, 0), track);
    // Only track 0 drives image_index, so setting another track leaves the instance's frame alone.
    if (track == 0) {
        self->image_index = 0;
        skeleton->SetAnimationFrame(0, 0);
    }
    Builtin_SetNumber(result, 1);
}

void F_AnimationGet(RValue& result, CInstance* self, CInstance*, int argc, Args args)
{
    CSkeletonInstance* skeleton = SkeletonOf(self);
    // argc decides the track. skeleton_animation_get is registered with 0 arguments and reads
    // track 0; the _ext form passes the track in argument 0.
    SetText(result, skeleton != nullptr ? skeleton->GetAnimationName(argc >= 1 ? VXGI32(args, 0) : 0) : "");
}

void F_AnimationClear(RValue& result, CInstance* self, CInstance*, int, Args args)
{
    if (CSkeletonInstance* skeleton = SkeletonOf(self))
        skeleton->ClearTrack(VXGI32(args, 0));
    // 0 is returned whether or not a skeleton was there.
    Builtin_SetNumber(result, 0);
}

void F_AnimationMix(RValue& result, CInstance* self, CInstance*, int, Args args)
{
    Builtin_SetNumber(result, -1);
    if (CSkeletonInstance* skeleton = SkeletonOf(self)) {
        // The first name goes through TextArg, so an argument without text becomes ""; the second
        // is passed as VXGS gives it.
        const std::string from = TextArg(args, 0);
        skeleton->SetMix(from.c_str(), VXGS(args, 1), VXGF(args, 2));
        Builtin_SetNumber(result, 1);
    }
}

void F_AnimationGetFrame(RValue& result, CInstance* self, CInstance*, int, Args args)
{
    CSkeletonInstance* skeleton = SkeletonOf(self);
    // -1 marks a missing skeleton, since a real frame can be 0.
    Builtin_SetNumber(result, skeleton != nullptr ? skeleton->GetAnimationFrame(VXGI32(args, 0)) : -1.0);
}

void F_AnimationSetFrame(RValue& result, CInstance* self, CInstance*, int, Args args)
{
    if (CSkeletonInstance* skeleton = SkeletonOf(self))
        skeleton->SetAnimationFrame(VXGI32(args, 0), VXGF(args, 1));
    Builtin_SetNumber(result, 0);
}

void F_AnimationGetDuration(RValue& result, CInstance* self, CInstance*, int, Args args)
{
    CSkeletonInstance* skeleton = SkeletonOf(self);
    // 0 when there is no skeleton.
    Builtin_SetNumber(result, skeleton != nullptr ? skeleton->GetAnimationDuration(VXGS(args, 0)) : 0.0);
}

void F_AnimationGetFrames(RValue& result, CInstance* self, CInstance*, int, Args args)
{
    CSkeletonInstance* skeleton = SkeletonOf(self);
    Builtin_SetNumber(result, skeleton != nullptr ? skeleton->GetAnimationFrames(VXGS(args, 0)) : 0.0);
}

void F_SkinSet(RValue& result, CInstance* self, CInstance*, int, Args args)
{
    Builtin_SetNumber(result, -1);
    if (CSkeletonInstance* skeleton = SkeletonOf(self)) {
        skeleton->SetSkin(VXGS(args, 0));
        Builtin_SetNumber(result, 1);
    }
}

void F_SkinGet(RValue& result, CInstance* self, CInstance*, int, Args)
{
    CSkeletonInstance* skeleton = SkeletonOf(self);
    SetText(result, skeleton != nullptr ? skeleton->GetSkinName() : "");
}

void F_AttachmentSet(RValue& result, CInstance* self, CInstance*, int, Args args)
{
    Builtin_SetNumber(result, -1);
    CSkeletonInstance* skeleton = SkeletonOf(self);
    if (skeleton == nullptr)
        return;
    const std::string slot = TextArg(args, 0);
    std::string name;
    bool named = false;
    // Argument 1 is either an attachment name (a string) or a sprite index.
    if (args[1].kind == VALUE_STRING) {
        const char* text = VXGS(args, 1);
        name = text != nullptr ? text : "";
        // named stays false only for a string argument without text, which clears the slot by
        // passing null.
        named = text != nullptr;
    } else {
        const int32_t sprite = VXGI32(args, 1);
        CSprite* s = Sprite_Get(sprite);
        // A sprite is used by its name. If the slot has no attachment of that name, one is created
        // from frame 0 with the sprite's origin, the values 1, 1, 0, colour 0xFFFFFFFF and alpha
        // 1.
        if (s != nullptr && s->name != nullptr) {
            name = s->name;
            named = true;
            if (!skeleton->FindAttachment(slot.c_str(), name.c_str()))
                skeleton->CreateAttachment(name.c_str(), sprite, 0, float(s->xOrigin), float(s->yOrigin), 1, 1, 0,
                                           0xFFFFFFFFu, 1);
        }
    }
    // A sprite index with no sprite, or with a sprite that has no name, leaves named false, so the
    // slot's attachment is cleared with null.
    skeleton->SetAttachment(slot.c_str(), named ? name.c_str() : nullptr, false);
    Builtin_SetNumber(result, 1);
}

void F_AttachmentGet(RValue& result, CInstance* self, CInstance*, int, Args args)
{
    CSkeletonInstance* skeleton = SkeletonOf(self);
    SetText(result, skeleton != nullptr ? skeleton->GetAttachment(VXGS(args, 0)) : "");
}

void CreateAttachment(RValue& result, CInstance* self, Args args, uint32_t colour, float alpha)
{
    Builtin_SetNumber(result, -1);
    CSkeletonInstance* skeleton = SkeletonOf(self);
    if (skeleton == nullptr)
        return;
    const int32_t sprite = VXGI32(args, 1);
    const int32_t frame = VXGI32(args, 2);
    CSprite* s = Sprite_Get(sprite);
    // Unknown sprites and negative frames return -1 silently; only a non-bitmap sprite prints a
    // console error.
    if (s == nullptr || frame < 0)
        return;
    if (s->kind != SpriteKind_Bitmap) {
        MainConsole->Output("ERROR: Sprite '%s' is not valid for use as an attachment (must be a bitmap)\n",
                            s->name != nullptr ? s->name : "");
        return;
    }
    const std::string name = TextArg(args, 0);
    // Arguments 3 to 7 pass straight through. Colour and alpha come from the wrapper: 0xFFFFFFFF
    // and 1 for attachment_create, or arguments 8 and 9 for the colour form.
    skeleton->CreateAttachment(name.c_str(), sprite, frame, VXGF(args, 3), VXGF(args, 4), VXGF(args, 5),
                               VXGF(args, 6), VXGF(args, 7), colour, alpha);
    Builtin_SetNumber(result, 1);
}

void F_AttachmentCreate(RValue& result, CInstance* self, CInstance*, int, Args args)
{
    CreateAttachment(result, self, args, 0xFFFFFFFFu, 1.0f);
}

void F_AttachmentCreateColour(RValue& result, CInstance* self, CInstance*, int, Args args)
{
    CreateAttachment(result, self, args, VXGU32(args, 8), VXGF(args, 9));
}

void F_SlotColourSet(RValue& result, CInstance* self, CInstance*, int, Args args)
{
    Builtin_SetNumber(result, -1);
    if (CSkeletonInstance* skeleton = SkeletonOf(self)) {
        const std::string slot = TextArg(args, 0);
        // Colour and alpha are set by two separate calls on the same slot name.
        skeleton->SetSlotColour(slot.c_str(), VXGU32(args, 1));
        skeleton->SetSlotAlpha(slot.c_str(), VXGF(args, 2));
        Builtin_SetNumber(result, 1);
    }
}

void F_SlotColourGet(RValue& result, CInstance* self, CInstance*, int, Args args)
{
    CSkeletonInstance* skeleton = SkeletonOf(self);
    // A negative value from GetSlotColour (or no skeleton) gives -1. Otherwise only the low 32
    // bits are kept, so 0xFF0000FF reports 4278190335.
    const int64_t colour = skeleton != nullptr ? skeleton->GetSlotColour(VXGS(args, 0)) : -1;
    Builtin_SetNumber(result, colour < 0 ? -1.0 : double(uint32_t(colour)));
}

void F_SlotAlphaGet(RValue& result, CInstance* self, CInstance*, int, Args args)
{
    CSkeletonInstance* skeleton = SkeletonOf(self);
    Builtin_SetNumber(result, skeleton != nullptr ? skeleton->GetSlotAlpha(VXGS(args, 0)) : -1.0);
}

void F_SlotDataInstance(RValue& result, CInstance* self, CInstance*, int, Args args)
{
    Builtin_SetNumber(result, -1);
    CSkeletonInstance* skeleton = SkeletonOf(self);
    // The list id is checked before the skeleton fills it; an unknown list returns -1 with no
    // report.
    if (skeleton == nullptr || DsList_GetChecked(VXGI32(args, 0)) == nullptr)
        return;
    skeleton->ListSlotData(VXGI32(args, 0));
    Builtin_SetNumber(result, 1);
}

// The four bone built-ins: 1 when the bone and map exist, else 0; -1
// without a skeleton.
template <bool Data, bool Set>
void F_Bone(RValue& result, CInstance* self, CInstance*, int, Args args)
{
    Builtin_SetNumber(result, -1);
    CSkeletonInstance* skeleton = SkeletonOf(self);
    if (skeleton == nullptr)
        return;
    const std::string bone = TextArg(args, 0);
    const int32_t map = VXGI32(args, 1);
    bool done = false;
    // The two template flags pick one of the four calls at compile time; all four take the same
    // bone name and map id.
    if (Data)
        done = Set ? skeleton->SetBoneData(bone.c_str(), map) : skeleton->GetBoneData(bone.c_str(), map);
    else
        done = Set ? skeleton->SetBoneState(bone.c_str(), map) : skeleton->GetBoneState(bone.c_str(), map);
    Builtin_SetNumber(result, done ? 1 : 0);
}

void F_CollisionDrawSet(RValue& result, CInstance* self, CInstance*, int, Args args)
{
    Builtin_SetNumber(result, -1);
    if (CSkeletonInstance* skeleton = SkeletonOf(self)) {
        skeleton->drawCollision = VXGB(args, 0);
        Builtin_SetNumber(result, 1);
    }
}

void F_GetMinMax(RValue& result, CInstance* self, CInstance*, int, Args)
{
    // The scope is held for the whole call, as in every bounds, slot-search and drawing built-in
    // here.
    SkeletonCallScope scope;
    float box[4] = {0, 0, 0, 0};
    CSkeletonInstance* skeleton = SkeletonOf(self);
    // A failed GetMinMax may have written into box, so box is zeroed again; the result is always a
    // four-number array.
    if (skeleton == nullptr || !skeleton->GetMinMax(box))
        box[0] = box[1] = box[2] = box[3] = 0;
    SetArray(result, {{box[0], nullptr}, {box[1], nullptr}, {box[2], nullptr}, {box[3], nullptr}});
}

void F_GetNumBounds(RValue& result, CInstance* self, CInstance*, int, Args)
{
    SkeletonCallScope scope;
    CSkeletonInstance* skeleton = SkeletonOf(self);
    // 0 without a skeleton.
    Builtin_SetNumber(result, skeleton != nullptr ? skeleton->GetBoundsCount() : 0);
}

void F_GetBounds(RValue& result, CInstance* self, CInstance*, int, Args args)
{
    SkeletonCallScope scope;
    CSkeletonInstance* skeleton = SkeletonOf(self);
    std::string name;
    std::vector<float> points;
    if (skeleton == nullptr || !skeleton->GetBoundsPolygon(VXGI32(args, 0), &name, &points)) {
        // The failure shape is [0, ""]: a zero count followed by an empty name.
        SetArray(result, {{0, nullptr}, {0, ""}});
        return;
    }
    // The success shape is [point count, name, x0, y0, x1, y1, ...]. Six floats give [3, name,
    // then the six values], eight elements in all.
    std::vector<Item> items = {{double(points.size() / 2), nullptr}, {0, name.c_str()}};
    for (float p : points)
        items.push_back({p, nullptr});
    SetArray(result, items);
}

// Adds the skeleton slots of the instance's sprite hit at (qx, qy) to a
// list (skeleton sprites only).
bool FindSkeletonSlots(CSprite* sprite, CInstance* instance, float qx, float qy, int32_t list)
{
    // Only a skeleton sprite with a present instance and a non-negative list id is searched.
    if (instance == nullptr || list < 0 || sprite->kind != SpriteKind_Skeleton)
        return false;
    float time = instance->GetImageIndex();
    CSkeletonInstance* animation = instance->GetSkeletonInstance();
    if (animation != nullptr) {
        // When the animation has frames, the image index is passed through Sprite_WrapTime with
        // that count; otherwise it is used as is.
        int32_t n = Skeleton_AnimationFrameCount(animation, sprite);
        if (n > 0)
            time = Sprite_WrapTime(time, float(n));
    }
    // A skeleton sprite without skeleton data still returns true but adds nothing to the list.
    if (sprite->skeleton != nullptr)
        Skeleton_FindSlots(sprite->skeleton, instance, time, instance->x, instance->y, instance->image_xscale,
                           instance->image_yscale, instance->image_angle, qx, qy, list);
    return true;
}

void F_FindSlot(RValue& result, CInstance* self, CInstance*, int, Args args)
{
    SkeletonCallScope scope;
    const int32_t list = VXGI32(args, 2);
    // The instance's own sprite is searched. With no instance, an unknown sprite or a list that
    // fails DsList_GetChecked, nothing is added.
    CSprite* sprite = self != nullptr ? Sprite_Get(self->sprite_index) : nullptr;
    if (DsList_GetChecked(list) != nullptr && sprite != nullptr)
        FindSkeletonSlots(sprite, self, VXGF(args, 0), VXGF(args, 1), list);
    // Callers read the slots from the list; the result is an empty array.
    SetArray(result, {});
}

// The skeleton of a sprite argument for the list built-ins, or null after
// the report `message`.
CSkeletonSprite* SpriteSkeleton(Args args, const char* message)
{
    CSprite* sprite = Sprite_Get(VXGI32(args, 0));
    // All three failures give the same report, which carries the calling built-in's name.
    if (sprite == nullptr || sprite->kind != SpriteKind_Skeleton || sprite->skeleton == nullptr) {
        Error_Show(message, false);
        return nullptr;
    }
    return sprite->skeleton;
}

void F_AnimationList(RValue& result, CInstance*, CInstance*, int, Args args)
{
    Builtin_SetNumber(result, -1);
    // The result stays -1 even when the list is filled.
    if (CSkeletonSprite* s = SpriteSkeleton(args, "skeleton_animation_list: Sprite is not a Skeleton"))
        s->ListAnimations(VXGI32(args, 1));
}

void F_SkinList(RValue& result, CInstance*, CInstance*, int, Args args)
{
    Builtin_SetNumber(result, -1);
    if (CSkeletonSprite* s = SpriteSkeleton(args, "skeleton_skin_list: Sprite is not a Skeleton"))
        s->ListSkins(VXGI32(args, 1));
}

void F_BoneList(RValue& result, CInstance*, CInstance*, int, Args args)
{
    Builtin_SetNumber(result, -1);
    if (CSkeletonSprite* s = SpriteSkeleton(args, "skeleton_bone_list: Sprite is not a Skeleton"))
        s->ListBones(VXGI32(args, 1));
}

void F_SlotList(RValue& result, CInstance*, CInstance*, int, Args args)
{
    Builtin_SetNumber(result, -1);
    if (CSkeletonSprite* s = SpriteSkeleton(args, "skeleton_slot_list: Sprite is not a Skeleton"))
        s->ListSlots(VXGI32(args, 1));
}

void F_SlotData(RValue& result, CInstance*, CInstance*, int, Args args)
{
    Builtin_SetNumber(result, -1);
    CSkeletonSprite* s = SpriteSkeleton(args, "skeleton_slot_map: Sprite is not a Skeleton");
    // Unlike the other list built-ins, this one checks the list id first and returns 1 on success.
    if (s == nullptr || DsList_GetChecked(VXGI32(args, 1)) == nullptr)
        return;
    s->ListSlotData(VXGI32(args, 1));
    Builtin_SetNumber(result, 1);
}

// The skeleton of a drawing call's sprite; null (drawing nothing) when the
// sprite is missing or not a skeleton sprite.
CSkeletonSprite* DrawnSkeleton(Args args)
{
    CSprite* sprite = Sprite_Get(VXGI32(args, 0));
    // Unlike SpriteSkeleton, this makes no report.
    return sprite != nullptr && sprite->kind == SpriteKind_Skeleton ? sprite->skeleton : nullptr;
}

void F_DrawSkeleton(RValue& result, CInstance* self, CInstance*, int, Args args)
{
    SkeletonCallScope scope;
    Builtin_SetNumber(result, -1);
    CSkeletonSprite* s = DrawnSkeleton(args);
    if (s == nullptr)
        return;
    // The calling instance is passed only when its own sprite is the one being drawn; otherwise
    // null.
    CInstance* instance = self != nullptr && self->sprite_index == VXGI32(args, 0) ? self : nullptr;
    // An animation or skin argument that is not a string is passed as null.
    s->DrawAnimation(NameArg(args, 1), NameArg(args, 2), VXGF(args, 3), VXGF(args, 4), VXGF(args, 5),
                     VXGF(args, 6), VXGF(args, 7), VXGF(args, 8), VXGU32(args, 9), VXGF(args, 10), instance);
}

void F_DrawSkeletonTime(RValue& result, CInstance*, CInstance*, int, Args args)
{
    SkeletonCallScope scope;
    Builtin_SetNumber(result, -1);
    // Drawn with explicit values and no instance; the result stays -1.
    if (CSkeletonSprite* s = DrawnSkeleton(args))
        s->DrawTime(NameArg(args, 1), NameArg(args, 2), VXGF(args, 3), VXGF(args, 4), VXGF(args, 5), VXGF(args, 6),
                    VXGF(args, 7), VXGF(args, 8), VXGU32(args, 9), VXGF(args, 10));
}

void F_DrawSkeletonCollision(RValue& result, CInstance*, CInstance*, int, Args args)
{
    SkeletonCallScope scope;
    Builtin_SetNumber(result, -1);
    // The sprite is looked up a second time so it can be passed to DrawCollision.
    if (CSkeletonSprite* s = DrawnSkeleton(args))
        s->DrawCollision(NameArg(args, 1), VXGF(args, 2), VXGF(args, 3), VXGF(args, 4), VXGF(args, 5),
                         VXGF(args, 6), VXGF(args, 7), Sprite_Get(VXGI32(args, 0)));
}

// Registered with any number of arguments: the instance id is needed, the
// rest default to the instance's own animation, skin, frame and placement.
void F_DrawSkeletonInstance(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    SkeletonCallScope scope;
    Builtin_SetNumber(result, -1);
    if (argc < 1)
        return;
    const int32_t id = VXGI32(args, 0);
    CInstance* instance = Instance_FindById(id);
    if (instance == nullptr) {
        MainConsole->Output("skeleton_draw_instance: could not find specified instance %d\n", id);
        return;
    }
    CSkeletonInstance* skeleton = SkeletonOf(instance);
    if (skeleton == nullptr) {
        MainConsole->Output("skeleton_draw_instance: specified instance %d does not have skeleton data\n", id);
        return;
    }
    CSprite* sprite = Sprite_Get(instance->sprite_index);
    if (sprite == nullptr || sprite->kind != SpriteKind_Skeleton || sprite->skeleton == nullptr)
        return;
    // Each missing trailing argument falls back to the instance's own field. With argc 5, the
    // frame and x come from arguments 3 and 4, while y, the scales, angle, blend and alpha come
    // from the instance.
    auto number = [&](int i, float fallback) { return argc > i ? VXGF(args, i) : fallback; };
    // The track-0 animation and skin names are copied into locals whose c_str() stays valid
    // through DrawInstance.
    const std::string animation = skeleton->GetAnimationName(0), skin = skeleton->GetSkinName();
    const char* animationArg = argc > 1 ? NameArg(args, 1) : animation.c_str();
    // An empty skin name becomes null. An explicit skin argument that is not a string also passes
    // null.
    const char* skinArg = argc > 2 ? NameArg(args, 2) : (skin.empty() ? nullptr : skin.c_str());
    sprite->skeleton->DrawInstance(skeleton, animationArg, skinArg, number(3, instance->image_index),
                                   number(4, instance->x), number(5, instance->y), number(6, instance->image_xscale),
                                   number(7, instance->image_yscale), number(8, instance->image_angle),
                                   argc > 9 ? VXGU32(args, 9) : instance->image_blend,
                                   number(10, instance->image_alpha));
}

}  // namespace
}  // namespace skeleton_builtins

void Skeleton_RegisterBuiltins()
{
    using namespace skeleton_builtins;
    // Several names share one function: _get and _get_ext differ only in argument count, and the
    // colour and color spellings map to the same handlers.
    Function_Register("skeleton_animation_set", F_AnimationSet, 1);
    Function_Register("skeleton_animation_set_ext", F_AnimationSetExt, 2);
    Function_Register("skeleton_animation_get", F_AnimationGet, 0);
    Function_Register("skeleton_animation_get_ext", F_AnimationGet, 1);
    Function_Register("skeleton_animation_clear", F_AnimationClear, 1);
    Function_Register("skeleton_animation_mix", F_AnimationMix, 3);
    Function_Register("skeleton_animation_get_frame", F_AnimationGetFrame, 1);
    Function_Register("skeleton_animation_set_frame", F_AnimationSetFrame, 2);
    Function_Register("skeleton_animation_get_duration", F_AnimationGetDuration, 1);
    Function_Register("skeleton_animation_get_frames", F_AnimationGetFrames, 1);
    Function_Register("skeleton_skin_set", F_SkinSet, 2);
    Function_Register("skeleton_skin_get", F_SkinGet, 2);
    Function_Register("skeleton_attachment_set", F_AttachmentSet, 2);
    Function_Register("skeleton_attachment_get", F_AttachmentGet, 2);
    Function_Register("skeleton_attachment_create", F_AttachmentCreate, 8);
    Function_Register("skeleton_attachment_create_colour", F_AttachmentCreateColour, 10);
    Function_Register("skeleton_attachment_create_color", F_AttachmentCreateColour, 10);
    Function_Register("skeleton_slot_colour_set", F_SlotColourSet, 3);
    Function_Register("skeleton_slot_color_set", F_SlotColourSet, 3);
    Function_Register("skeleton_slot_colour_get", F_SlotColourGet, 1);
    Function_Register("skeleton_slot_color_get", F_SlotColourGet, 1);
    Function_Register("skeleton_slot_alpha_get", F_SlotAlphaGet, 1);
    Function_Register("skeleton_slot_data_instance", F_SlotDataInstance, 1);
    Function_Register("skeleton_bone_data_get", F_Bone<true, false>, 2);
    Function_Register("skeleton_bone_data_set", F_Bone<true, true>, 2);
    Function_Register("skeleton_bone_state_get", F_Bone<false, false>, 2);
    Function_Register("skeleton_bone_state_set", F_Bone<false, true>, 2);
    Function_Register("skeleton_collision_draw_set", F_CollisionDrawSet, 1);
    Function_Register("skeleton_get_minmax", F_GetMinMax, 0);
    Function_Register("skeleton_get_num_bounds", F_GetNumBounds, 0);
    Function_Register("skeleton_get_bounds", F_GetBounds, 1);
    Function_Register("skeleton_find_slot", F_FindSlot, 3);
    Function_Register("skeleton_animation_list", F_AnimationList, 2);
    Function_Register("skeleton_skin_list", F_SkinList, 2);
    Function_Register("skeleton_bone_list", F_BoneList, 2);
    Function_Register("skeleton_slot_list", F_SlotList, 2);
    Function_Register("skeleton_slot_data", F_SlotData, 2);
    Function_Register("draw_skeleton", F_DrawSkeleton, 11);
    Function_Register("draw_skeleton_time", F_DrawSkeletonTime, 11);
    Function_Register("draw_skeleton_collision", F_DrawSkeletonCollision, 9);
    // -1 lets the call take a variable argument count, which F_DrawSkeletonInstance reads from
    // argc.
    Function_Register("draw_skeleton_instance", F_DrawSkeletonInstance, -1);
}
