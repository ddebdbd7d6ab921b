// Depth order: moving a layer within the room's list when its depth
// changes (with the merge of two dynamic layers), how each queued instance
// depth change is carried out, and the per-step update.
#include <algorithm>
#include <cmath>

#include "runner/core/LinkedList.h"
#include "runner/core/MemoryManager.h"
#include "runner/data/Background.h"
#include "runner/data/SpriteTable.h"
#include "runner/object/Instance.h"
#include "runner/object/PendingLists.h"
#include "runner/room/Layer.h"
#include "runner/room/Room.h"

namespace {

// A lone instance drags its dynamic layer along for changes below this.
constexpr double kDragDistance = 20.0;

// Every element of `from` moves to `into` as one run at its end.
void MergeInto(CRoom* room, CLayer* from, CLayer* into)
{
    // Each moved element is pointed at `into`, and a bound instance also takes into's id, before
    // the run is spliced; an unbound instance element only gets the new layer pointer.
    for (CLayerElement* e = from->firstElement; e != nullptr; e = e->next) {
        e->layer = into;
        if (e->kind == LAYER_ELEMENT_INSTANCE) {
            CInstance* i = static_cast<CLayerInstanceElement*>(e)->instance;
            if (i != nullptr)
                i->layerId = into->id;
        }
    }
    // The whole run of `from` goes after into's last element, or becomes into's list when `into`
    // is empty; an empty `from` skips the splice.
    if (from->firstElement != nullptr) {
        from->firstElement->prev = into->lastElement;
        if (into->lastElement != nullptr)
            into->lastElement->next = from->firstElement;
        else
            into->firstElement = from->firstElement;
        into->lastElement = from->lastElement;
        into->elementCount += from->elementCount;
    }
    // `from` is emptied so it no longer points at elements `into` now owns before it is unlinked
    // and returned to its pool.
    from->firstElement = nullptr;
    from->lastElement = nullptr;
    from->elementCount = 0;
    // The appended run can land after into's deactivated instances; re-sorting restores the
    // active, other, deactivated order the per-step update relies on.
    Layer_SortDeactivated(into);
    Layer_UnlinkLayer(room, from);
    Layer_FreeLayer(from);
}

// Wraps by one period: with 5 frames, 5.5 gives 0.5 and -0.5 gives 4.5. With 0 frames the index
// comes back unchanged.
float WrapImageIndex(float index, int32_t frames)
{
    const float n = static_cast<float>(frames);
    if (index >= n)
        return index - n;
    if (index < 0.0f)
        return index + n;
    return index;
}

// A skeleton sprite counts as one frame; a negative count becomes 0, which turns the wrap off.
int32_t SpriteFrames(int32_t sprite)
{
    if (Sprite_IsSkeleton(sprite))
        return 1;
    const int32_t frames = Sprite_GetFrameCount(sprite);
    return frames < 0 ? 0 : frames;
}

// Speed type 1 adds `speed` each step; any other type treats `speed` as frames per second, so
// speed 30 at rate 60 adds 0.5. A rate of 0 adds nothing, but the index is still wrapped.
float Animate(float index, float speed, int32_t speedType, double rate, int32_t sprite)
{
    if (speedType == 1)
        index += speed;
    else if (rate != 0.0)
        index += speed / static_cast<float>(rate);
    return WrapImageIndex(index, SpriteFrames(sprite));
}

void AnimateTilemap(CLayerTilemapElement* t, double rate)
{
    int32_t frames = 0;
    int64_t frameTime = 0;
    if (!Tileset_GetAnimation(t->tileset, &frames, &frameTime))
        return;
    // A frame time of 0 or less and a stopped game speed leave the frame
    // alone instead of making it infinite or NaN; frames per tile of 0 or
    // less count as one.
    if (frameTime <= 0 || rate == 0.0)
        return;
    frames = std::max(frames, 1);
    // Frames per second are 1,000,000 / frameTime, divided by `rate` for one step: frameTime
    // 250000 at rate 60 adds 4/60, about 0.067. fmod keeps the frame below `frames`.
    const double advanced = static_cast<double>(t->frame) + (1000000.0 / static_cast<double>(frameTime)) / rate;
    t->frame = std::fmod(static_cast<float>(advanced), static_cast<float>(frames));
}

}  // namespace

// Keeps the list in ascending depth order and always answers `depth`. With no layer set or a null
// layer, the layer's depth is not changed.
int32_t Layer_SetDepth(CRoom* room, CLayer* layer, int32_t depth, bool merge)
{
    CRoomLayerSet* set = Layer_RoomSetIfAny(room);
    if (set == nullptr || layer == nullptr)
        return depth;
    const int32_t old = layer->depth;
    if (depth == old)
        return depth;
    layer->depth = depth;
    // Moving shallower walks back past every layer at the new depth or deeper, so the layer ends
    // up before layers of equal depth. It goes after the first shallower layer, stays put if it
    // already follows that layer, or goes to the front when there is none.
    if (depth < old) {
        CLayer* at = layer->prev;
        while (at != nullptr && at->depth >= depth)
            at = at->prev;
        if (at != nullptr) {
            if (at->next == layer)
                return depth;
            LinkedList_Unlink(set->first, set->last, layer);
            LinkedList_InsertAfter(set->last, at, layer);
        } else {
            LinkedList_Unlink(set->first, set->last, layer);
            LinkedList_PushFront(set->first, set->last, layer);
        }
        return depth;
    }
    // Moving deeper stops at the first deeper layer and goes just before it, after any layers of
    // equal depth: depths 0, 10, 20 with 0 moved to 15 give 10, 15, 20. With `merge`, meeting an
    // equal-depth layer where both are dynamic merges `layer` into it, and `layer` is freed.
    for (CLayer* at = layer->next; at != nullptr; at = at->next) {
        if (at->depth > depth) {
            if (at->prev == layer)
                return depth;
            LinkedList_Unlink(set->first, set->last, layer);
            LinkedList_InsertBefore(set->first, at, layer);
            return depth;
        }
        if (at->depth == depth && merge && at->dynamic && layer->dynamic) {
            MergeInto(room, layer, at);
            return depth;
        }
    }
    // No deeper layer follows, so the layer goes to the end.
    LinkedList_Unlink(set->first, set->last, layer);
    LinkedList_Append(set->first, set->last, layer);
    return depth;
}

void Layer_ApplyDepthChange(CRoom* room, CInstance* instance)
{
    if (room == nullptr || instance == nullptr || (instance->flags & INSTANCE_ON_LAYER) == 0)
        return;
    CLayer* layer = Layer_FindById(room, instance->layerId);
    if (layer == nullptr)
        return;
    // Compares the truncated depth: an instance at 5.9 on a layer of depth 5 counts as unchanged.
    const int32_t n = static_cast<int32_t>(std::trunc(instance->depth));
    if (n == layer->depth)
        return;
    // The distance uses the untruncated depth. An instance at 112.5 on a dynamic layer of depth
    // 100 that holds only that instance moves the layer itself to 112, and the layer may merge
    // there.
    const double distance = std::fabs(static_cast<double>(instance->depth) - static_cast<double>(layer->depth));
    if (distance < kDragDistance && layer->dynamic && layer->elementCount == 1) {
        CLayerElement* only = layer->firstElement;
        if (only->kind == LAYER_ELEMENT_INSTANCE && static_cast<CLayerInstanceElement*>(only)->instance == instance)
            Layer_SetDepth(room, layer, n, true);
        return;
    }
    // Clearing the layer id lets placement choose a layer by the instance's depth.
    Layer_RemoveInstance(room, instance);
    instance->layerId = -1;
    Layer_PlaceInstance(room, instance);
}

void Layer_ApplyDepthChanges(CRoom* room)
{
    for (int32_t i = 0; i < Layer_DepthQueueCount(); ++i)
        Layer_ApplyDepthChange(room, Layer_DepthQueueEntry(i));
    Layer_DepthQueueClear();
}

// Each call scrolls every layer by its speeds, whatever its elements are.
void Layer_UpdateRoom(CRoom* room, double rate)
{
    CRoomLayerSet* set = Layer_RoomSetIfAny(room);
    if (set == nullptr)
        return;
    for (CLayer* layer = set->first; layer != nullptr; layer = layer->next) {
        layer->x += layer->hspeed;
        layer->y += layer->vspeed;
        for (CLayerElement* e = layer->firstElement; e != nullptr; e = e->next) {
            if (e->kind == LAYER_ELEMENT_BACKGROUND) {
                LayerBackground* b = static_cast<CLayerBackgroundElement*>(e)->background;
                if (b != nullptr)
                    b->imageIndex = Animate(b->imageIndex, b->imageSpeed, b->speedType, rate, b->spriteIndex);
            } else if (e->kind == LAYER_ELEMENT_SPRITE) {
                auto* s = static_cast<CLayerSpriteElement*>(e);
                s->imageIndex = Animate(s->imageIndex, s->imageSpeed, s->speedType, rate, s->sprite);
            } else if (e->kind == LAYER_ELEMENT_TILEMAP) {
                AnimateTilemap(static_cast<CLayerTilemapElement*>(e), rate);
            } else if (e->kind == LAYER_ELEMENT_INSTANCE) {
                const CInstance* i = static_cast<CLayerInstanceElement*>(e)->instance;
                // By the element order, everything after the first deactivated instance is also a
                // deactivated instance, so nothing left on this layer animates.
                if (i != nullptr && (i->flags & INSTANCE_DEACTIVATED) != 0)
                    break;
            }
        }
    }
}
