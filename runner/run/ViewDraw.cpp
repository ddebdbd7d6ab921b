/*
 * Draws the current room and dispatches its draw-type events. `DrawTheRoom` clears the view and
 * runs the begin draw events. It then draws either the room's layers, last to first and each
 * element by its kind, or, for a room without layers, the back background slots, the merged
 * instances, particles and tiles, and the foreground slots. `Dispatch` is the shared event walk
 * for both layouts: it runs each visible layer's begin and end scripts around the instance events,
 * or walks the active list from greatest depth to least. `Layer_RunScript` makes the layer the
 * current event's object while a layer script runs.
 */
#include "runner/run/ViewDraw.h"

#include "runner/core/Script.h"
#include "runner/core/Value.h"
#include "runner/data/Background.h"
#include "runner/data/DataFile.h"
#include "runner/core/GameInfo.h"
#include "runner/data/Sprite.h"
#include "runner/data/SpriteDraw.h"
#include "runner/data/SpriteTable.h"
#include "runner/graphics/Batcher.h"
#include "runner/graphics/Device.h"
#include "runner/graphics/DrawDepth.h"
#include "runner/graphics/RenderState.h"
#include "runner/graphics/GuiView.h"
#include "runner/run/RoomDraw.h"
#include "runner/graphics/Shader.h"
#include "runner/graphics/TextureQuads.h"
#include "runner/graphics/TextureTable.h"
#include "runner/graphics/Transform.h"
#include "runner/object/EventDispatch.h"
#include "runner/object/Instance.h"
#include "runner/object/InstanceDraw.h"
#include "runner/object/Object.h"
#include "runner/room/Layer.h"
#include "runner/particles/Particles.h"
#include "runner/room/Room.h"
#include "runner/room/Tilemap.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

// A bit of the game header's info flags. When it is set, layer scripts run with the global object
// as self instead of the layer's script instance.
constexpr uint32_t kScriptObjectsFlag = 0x8000;
// An instance is drawable only when, of these three bits, the visible bit alone is set.
constexpr uint32_t kDrawableMask = INSTANCE_DESTROYED | INSTANCE_DEACTIVATED | INSTANCE_VISIBLE;

void SetLayerDepth(const CLayer* layer)
{
    // The forced depth was limited when it was stored; it is written as is.
    if (Layer_DrawDepthForced)
        Graphics_WriteDrawDepth(Layer_ForcedDrawDepth);
    else
        Graphics_SetDrawDepth(float(layer->depth));
}

// Most games have no object with a handler for most draw kinds: asking
// each object once spares a look-up for every instance of a busy room.
bool AnyObjectHas(int32_t type, int32_t number)
{
    // Returns at the first object with the handler, so the cost is at most one check per object.
    for (int32_t i = 0; i < Object_Count; ++i)
        if (const CObject* object = Object_FindByIndex(i); object != nullptr && object->HasEvent(type, number))
            return true;
    return false;
}

bool HasEvent(const CInstance* instance, int32_t type, int32_t number)
{
    // Falls back to looking the object up by index when the instance holds no object pointer. No
    // object means no event.
    const CObject* object = instance->object != nullptr ? instance->object : Object_FindByIndex(instance->object_index);
    return object != nullptr && object->HasEvent(type, number);
}

int32_t FrameOf(float imageIndex)
{
    // Floors toward minus infinity and clamps to the 32-bit range. 2.7 gives 2, -0.5 gives -1, and
    // NaN or an infinity gives 0.
    const double whole = std::floor(double(imageIndex));
    return std::isfinite(whole) ? int32_t(std::clamp(whole, -2147483647.0, 2147483647.0)) : 0;
}

// Fills the whole target: clip space through identity matrices.
void FillTarget(uint32_t blend, float alpha)
{
    // The three matrices are saved and replaced by identity, so the corners below are clip-space
    // coordinates.
    Matrix4x4 saved[3];
    for (int i = 0; i < 3; ++i)
        Graphics_GetMatrix(i, saved[i].m);
    Matrix4x4 identity;
    Matrix_SetIdentity(identity);
    Graphics_SetMatrices(&identity, &identity, &identity);
    RenderState_Push();
    // Culling is off so that the quad's winding cannot hide it.
    RenderState_Set(RS_CullMode, 0);
    // Only the low 24 bits of `blend` are used as the colour, and `alpha` is packed with it.
    const uint32_t colour = TextureQuad_PackPlain(blend & 0xFFFFFF, alpha);
    // With a user shader active, the fill goes through a textured quad on the white texture.
    // Otherwise plain coloured vertices go straight into the batch.
    GraphicsTexture* texture = Shader_IsUserShaderActive() ? Texture_GetObject(Graphics_GetWhiteTexture()) : nullptr;
    if (texture != nullptr) {
        // The quad covers clip space at z 1 whatever the layer's depth.
        const float depth = Graphics_GetDrawDepth();
        Graphics_WriteDrawDepth(1.0f);
        Texture_DrawQuad(texture, -1, 1, 1, 1, 1, -1, -1, -1, 0, 0, 1, 1, colour, colour, colour, colour);
        Graphics_WriteDrawDepth(depth);
    } else {
        struct PlainVertex {
            float x, y, z;
            uint32_t colour;
        };
        const PlainVertex corners[6] = {{-1, 1, 1, colour},  {1, 1, 1, colour},   {1, -1, 1, colour},
                                        {1, -1, 1, colour},  {-1, -1, 1, colour}, {-1, 1, 1, colour}};
        // Two triangles make six 16-byte vertices (three floats and a packed colour). A failed
        // reservation draws nothing.
        auto* out = static_cast<PlainVertex*>(VertexBatchReserve(Primitive_TriangleList, nullptr, 16, 6));
        if (out != nullptr)
            std::copy(corners, corners + 6, out);
    }
    // Flushed while the identity matrices are still set, so the batched quad is drawn with them
    // before the saved matrices return.
    VertexBatchFlush();
    Graphics_SetMatrices(&saved[2], &saved[0], &saved[1]);
    RenderState_Pop();
}

void DrawBackgroundSlots(CRoom* room, const GraphicsRect& view, bool foreground)
{
    for (const RoomBackground& b : room->backgrounds) {
        // Only visible slots on the requested side whose background exists are drawn, each tiled
        // over the view's rectangle.
        if (!b.visible || b.foreground != foreground || !Background_Exists(b.index))
            continue;
        Background_DrawTiled(b.index, b.x, b.y, b.xscale, b.yscale, b.tileH, b.tileV, float(view.left), float(view.top),
                             float(view.right - view.left), float(view.bottom - view.top), uint32_t(b.blend), b.alpha);
    }
}

bool TileOverlaps(const RoomTile& t, const GraphicsRect& view)
{
    // Min and max make a negative scale work: x 100, width 32 and xscale -1 span 68 to 100. Edges
    // that touch the view count as overlapping.
    const float x0 = t.x, x1 = t.x + float(t.width) * t.xscale;
    const float y0 = t.y, y1 = t.y + float(t.height) * t.yscale;
    return std::max(x0, x1) >= float(view.left) && std::min(x0, x1) <= float(view.right) &&
           std::max(y0, y1) >= float(view.top) && std::min(y0, y1) <= float(view.bottom);
}

void DrawLegacyTile(const RoomTile& t, const GraphicsRect& view)
{
    if (!Background_Exists(t.background) || !TileOverlaps(t, view))
        return;
    Background_DrawPart(t.background, float(t.left), float(t.top), float(t.width), float(t.height), t.x, t.y, t.xscale,
                        t.yscale, uint32_t(t.blend), t.alpha);
}

// The room's active list runs from the least depth to the greatest; drawing
// goes the other way, greatest depth first.
CInstance* NextDrawable(CInstance* from)
{
    // The walk goes through `prev`, toward smaller depths, and skips instances that are not
    // drawable.
    while (from != nullptr && !Instance_IsDrawable(from))
        from = from->prev;
    return from;
}

int32_t NextVisibleTile(const CRoom* room, int32_t from)
{
    // Returns `tileCount` when no visible tile is left.
    while (from < room->tileCount && !room->tiles[from].visible)
        ++from;
    return from;
}

// Legacy merge of instances, particle systems and (optionally) tiles, each
// ordered greatest depth first. `depthAlways` sets the draw depth before
// every item; otherwise only while 3-D is on.
void DrawMerged(CRoom* room, const GraphicsRect& view, bool withTiles, bool depthAlways)
{
    // Stands for an exhausted instance or tile source, below any depth an item has.
    constexpr float kNone = -1e30f;
    CInstance* instance = NextDrawable(room->active.last);
    // Each later call passes the depth just drawn to get the next particle depth. A value at or
    // below -1e8 counts as none left.
    float particles = ParticleSystem_MaxDrawDepth(1e30f);
    int32_t tile = withTiles ? NextVisibleTile(room, 0) : room->tileCount;
    auto depthFor = [&](float d) {
        if (depthAlways || Graphics_3DMode)
            Graphics_SetDrawDepth(std::min(d, 11000.0f));
    };
    for (;;) {
        const bool haveParticles = particles > -1e8f;
        const float instanceDepth = instance != nullptr ? instance->depth : kNone;
        const float tileDepth = tile < room->tileCount ? room->tiles[tile].depth : kNone;
        if (!haveParticles && instance == nullptr && tile >= room->tileCount)
            return;
        // On equal depths, an instance goes before particles or a tile, and particles go before a
        // tile.
        if (haveParticles && particles > instanceDepth && particles >= tileDepth) {
            depthFor(particles);
            ParticleSystem_DrawAtDepth(particles);
            particles = ParticleSystem_MaxDrawDepth(particles);
        } else if (instance != nullptr && instanceDepth >= tileDepth) {
            depthFor(instanceDepth);
            // Taken before the draw event runs, so the walk continues from the instance that
            // preceded this one.
            CInstance* next = instance->prev;
            Instance_Draw(instance);
            instance = NextDrawable(next);
        } else {
            depthFor(tileDepth);
            DrawLegacyTile(room->tiles[tile], view);
            tile = NextVisibleTile(room, tile + 1);
        }
    }
}

void DrawSpriteElement(CLayer* layer, CLayerElement* element)
{
    auto* e = static_cast<CLayerSpriteElement*>(element);
    CSprite* sprite = Sprite_Get(e->sprite);
    if (sprite != nullptr)
        SpriteDraw(sprite, e->imageIndex, e->x + layer->x, e->y + layer->y, e->xscale, e->yscale, e->angle, e->blend,
                   e->alpha);
}

void DrawElement(const GraphicsRect& view, CLayer* layer, CLayerElement* element, bool* endWalk)
{
    // An unknown element kind draws nothing. Only instance elements can end the layer's walk.
    switch (element->kind) {
    case LAYER_ELEMENT_BACKGROUND:
        Layer_DrawBackground(view, layer, element);
        break;
    case LAYER_ELEMENT_INSTANCE:
        *endWalk = Layer_DrawInstance(view, layer, element);
        break;
    case LAYER_ELEMENT_SPRITE:
        DrawSpriteElement(layer, element);
        break;
    case LAYER_ELEMENT_TILEMAP:
        Tilemap_Draw(view, layer, element);
        break;
    case LAYER_ELEMENT_PARTICLESYSTEM:
        ParticleSystem_DrawElement(view, element);
        break;
    case LAYER_ELEMENT_TILE:
        Layer_DrawTile(view, layer, element);
        break;
    default:
        break;
    }
}

void ClearView(const CRoom* room)
{
    // A legacy 2-D room that hides its colour is not cleared at all. Otherwise depth and stencil
    // are always cleared, and the colour only when the room shows it.
    const bool depth = Graphics_3DMode || Game_NewObjectModel();
    if (!depth && !room->showColour)
        return;
    const int mask = Clear_Depth | Clear_Stencil | (room->showColour ? Clear_Colour : 0);
    const auto start = std::chrono::steady_clock::now();
    // Alpha is forced to 255 on the room's 24-bit colour.
    Graphics_Clear(0xFF000000u | (uint32_t(room->colour) & 0xFFFFFF), 1.0f, 0, mask);
    // The time spent in the clear is added to the GPU wait total, in microseconds.
    Graphics_GPUWaitTotal +=
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
}

// The instance elements at the start of a layer's list that have the event.
void PerformOnLayer(CLayer* layer, int32_t type, int32_t number, void (*beforeFirst)(), bool* cleared)
{
    // Only the instance elements at the head of the list are visited; the first element of another
    // kind ends the walk.
    for (CLayerElement* e = layer->firstElement; e != nullptr && e->kind == LAYER_ELEMENT_INSTANCE; e = e->next) {
        CInstance* instance = static_cast<CLayerInstanceElement*>(e)->instance;
        if (instance == nullptr)
            continue;
        // A deactivated instance ends this layer's walk, just as `Layer_DrawInstance` ends the
        // drawing walk.
        if ((instance->flags & INSTANCE_DEACTIVATED) != 0)
            return;
        if (!Instance_IsDrawable(instance) || !HasEvent(instance, type, number))
            continue;
        // `beforeFirst` runs once per dispatch, just before the first event, and `cleared` tells
        // the caller that it ran.
        if (beforeFirst != nullptr && !*cleared) {
            beforeFirst();
            *cleared = true;
        }
        PerformEventInstance(instance, instance, type, number);
    }
}

bool Dispatch(const GraphicsRect& view, int32_t type, int32_t number, bool setDepth, void (*beforeFirst)())
{
    View_SetBounds(view);
    bool cleared = false;
    CRoom* room = Room_GetCurrent();
    if (room == nullptr)
        return false;
    // Asked once per dispatch. With no handler anywhere, the layers still run their scripts but no
    // instance is visited.
    const bool anyHandler = AnyObjectHas(type, number);
    CRoomLayerSet* set = Layer_RoomSetIfAny(room);
    if (set != nullptr && set->count > 0) {
        // Layers go from the last in the set to the first, the same order in which
        // `Room_DrawLayers` draws them.
        for (CLayer* layer = set->last; layer != nullptr; layer = layer->prev) {
            if (!layer->visible)
                continue;
            Layer_SetShader(layer->shader);
            Layer_RunScript(layer->id, layer->beginScript, type, number);
            if (setDepth)
                SetLayerDepth(layer);
            if (anyHandler)
                PerformOnLayer(layer, type, number, beforeFirst, &cleared);
            Layer_RunScript(layer->id, layer->endScript, type, number);
            // A layer without a shader leaves the current one set. A layer with a shader resets it
            // after the layer's end script.
            if (layer->shader != -1)
                Shader_Reset();
        }
        return cleared;
    }
    // A room with no layers, or with an empty layer set, walks its active list from greatest depth
    // to least.
    if (!anyHandler)
        return cleared;
    for (CInstance* i = room->active.last; i != nullptr; i = i->prev) {
        if (!Instance_IsDrawable(i) || !HasEvent(i, type, number))
            continue;
        if (beforeFirst != nullptr && !cleared) {
            beforeFirst();
            cleared = true;
        }
        PerformEventInstance(i, i, type, number);
    }
    return cleared;
}

}  // namespace

bool Instance_IsDrawable(const CInstance* instance)
{
    return instance != nullptr && (instance->flags & kDrawableMask) == INSTANCE_VISIBLE;
}

void Instance_Draw(CInstance* instance)
{
    // An object with a draw handler draws itself. `Draw_CurrentInstance` points at the instance
    // during the event and is restored afterwards, so nested draws see their own instance.
    if (HasEvent(instance, DrawEvent_Type, DrawEvent_Draw)) {
        CInstance* saved = Draw_CurrentInstance;
        Draw_CurrentInstance = instance;
        PerformEventInstance(instance, instance, DrawEvent_Type, DrawEvent_Draw);
        Draw_CurrentInstance = saved;
        return;
    }
    CSprite* sprite = Sprite_Get(instance->sprite_index);
    if (sprite == nullptr)
        return;
    // Untransformed instances take the simpler sprite draw.
    if ((instance->flags & INSTANCE_UNTRANSFORMED) != 0)
        Sprite_DrawInstanceSimple(sprite, instance);
    else
        Sprite_DrawInstance(sprite, instance);
}

void DrawTheRoom(const GraphicsRect& view)
{
    View_SetBounds(view);
    CRoom* room = Room_GetCurrent();
    if (room == nullptr)
        return;
    ClearView(room);
    Room_DispatchDrawEvent(view, DrawEvent_Type, DrawEvent_Begin);
    CRoomLayerSet* set = Layer_RoomSetIfAny(room);
    if (set != nullptr && set->count > 0) {
        Room_DrawLayers(room, view);
    } else {
        // The legacy draw depths are 12000 for the back background slots, at most 11000 for items
        // and -12000 for the foreground slots, and -13000 is left set for what is drawn
        // afterwards.
        Graphics_SetDrawDepth(12000.0f);
        DrawBackgroundSlots(room, view, false);
        const bool instances = room->active.first != nullptr;
        const bool particles = ParticleSystem_MaxDrawDepth(1e30f) > -1e9f;
        // Tiles, or a room with no instances, take the full merge with the depth set for every
        // item. Instances with particles are merged without tiles, and instances alone are drawn
        // in list order.
        if (room->tileCount > 0 || !instances)
            Room_DrawByDepth(room, view);
        else if (particles)
            Room_DrawInstancesAndParticles(room, view);
        else
            Room_DrawInstances(room);
        Graphics_SetDrawDepth(-12000.0f);
        DrawBackgroundSlots(room, view, true);
        Graphics_SetDrawDepth(-13000.0f);
    }
    Room_DispatchDrawEvent(view, DrawEvent_Type, DrawEvent_End);
}

void Room_DrawByDepth(CRoom* room, const GraphicsRect& view) { DrawMerged(room, view, true, true); }

void Room_DrawInstancesAndParticles(CRoom* room, const GraphicsRect& view) { DrawMerged(room, view, false, false); }

void Room_DrawInstances(CRoom* room)
{
    for (CInstance* i = room->active.last; i != nullptr;) {
        // Read before drawing, since a draw event may change the list.
        CInstance* next = i->prev;
        if (Instance_IsDrawable(i)) {
            if (Graphics_3DMode)
                Graphics_SetDrawDepth(std::min(i->depth, 11000.0f));
            Instance_Draw(i);
        }
        i = next;
    }
}

void Room_DrawLayers(CRoom* room, const GraphicsRect& view)
{
    CRoomLayerSet* set = Layer_RoomSetIfAny(room);
    if (set == nullptr)
        return;
    for (CLayer* layer = set->last; layer != nullptr; layer = layer->prev) {
        if (!layer->visible)
            continue;
        SetLayerDepth(layer);
        Layer_SetShader(layer->shader);
        Layer_RunScript(layer->id, layer->beginScript, DrawEvent_Type, DrawEvent_Draw);
        bool endWalk = false;
        // `endWalk` stops the walk at the first deactivated instance element, and the next element
        // is read before the current one is drawn.
        for (CLayerElement* e = layer->firstElement; e != nullptr && !endWalk;) {
            CLayerElement* next = e->next;
            DrawElement(view, layer, e, &endWalk);
            e = next;
        }
        Layer_RunScript(layer->id, layer->endScript, DrawEvent_Type, DrawEvent_Draw);
        if (layer->shader != -1)
            Shader_Reset();
    }
    // Flushed once after all layers, so the batched draws of the last layer reach the target.
    VertexBatchFlush();
}

void Layer_DrawBackground(const GraphicsRect& view, CLayer* layer, CLayerElement* element)
{
    const LayerBackground* b = static_cast<CLayerBackgroundElement*>(element)->background;
    if (b == nullptr || !b->visible)
        return;
    CSprite* sprite = Sprite_Get(b->spriteIndex);
    if (sprite == nullptr) {
        // A background with no sprite fills the whole target with its blend colour and alpha.
        FillTarget(uint32_t(b->blend), b->alpha);
        return;
    }
    const CRoom* room = Room_GetCurrent();
    float xscale = b->xscale, yscale = b->yscale;
    // Stretch scales the sprite to the room: a 320-pixel-wide sprite in a 640-wide room gets
    // xscale 2. With no current room or a zero-sized sprite, the background's own scales stay.
    if (b->stretch && room != nullptr && sprite->width > 0 && sprite->height > 0) {
        xscale = float(room->width) / float(sprite->width);
        yscale = float(room->height) / float(sprite->height);
    }
    const int32_t xo = sprite->xOrigin, yo = sprite->yOrigin;
    // The sprite's origin is zeroed for the tiled draw, so the tiles start at the layer's
    // position, and it is restored afterwards.
    sprite->xOrigin = sprite->yOrigin = 0;
    Sprite_DrawTiled(sprite, FrameOf(b->imageIndex), layer->x, layer->y, xscale, yscale, b->htiled, b->vtiled,
                     float(view.left), float(view.top), float(view.right - view.left), float(view.bottom - view.top),
                     uint32_t(b->blend), b->alpha);
    sprite->xOrigin = xo;
    sprite->yOrigin = yo;
}

bool Layer_DrawInstance(const GraphicsRect&, CLayer*, CLayerElement* element)
{
    CInstance* instance = static_cast<CLayerInstanceElement*>(element)->instance;
    if (instance == nullptr)
        return false;
    // Returning true ends the layer's drawing walk at a deactivated instance.
    if ((instance->flags & INSTANCE_DEACTIVATED) != 0)
        return true;
    // An instance is drawn only when it is drawable and its object exists.
    if (Instance_IsDrawable(instance) && (instance->object != nullptr || Object_FindByIndex(instance->object_index)))
        Instance_Draw(instance);
    return false;
}

void Layer_DrawTile(const GraphicsRect& view, CLayer* layer, CLayerElement* element)
{
    auto* t = static_cast<CLayerTileElement*>(element);
    CSprite* sprite = Sprite_Get(t->sprite);
    if (!t->visible || sprite == nullptr)
        return;
    const float x0 = t->x + layer->x, y0 = t->y + layer->y;
    const float x1 = x0 + float(t->width) * t->xscale, y1 = y0 + float(t->height) * t->yscale;
    // The tile is skipped when its box, with min and max for negative scales, lies wholly outside
    // the view. Touching edges still draw.
    if (float(view.right) < std::min(x0, x1) || float(view.bottom) < std::min(y0, y1) ||
        std::max(x0, x1) < float(view.left) || std::max(y0, y1) < float(view.top))
        return;
    // Always frame 0 of the tile's sprite.
    Sprite_DrawPart(sprite, 0, float(t->left), float(t->top), float(t->width), float(t->height), x0, y0, t->xscale,
                    t->yscale, t->blend, t->alpha);
}

void Room_DispatchDrawEvent(const GraphicsRect& view, int32_t type, int32_t number)
{
    // Draw events set each layer's depth and pass no clear callback.
    Dispatch(view, type, number, true, nullptr);
}

bool Room_DispatchPreDraw(const GraphicsRect& view, int32_t type, int32_t number, void (*clear)())
{
    // Pre-draw events leave the depth alone. `clear` runs before the first event, and the result
    // says whether it ran.
    return Dispatch(view, type, number, false, clear);
}

void Layer_RunScript(int32_t layerId, int32_t script, int32_t type, int32_t number)
{
    if (script == -1)
        return;
    // The script sees the layer's id as the current event's object, and the caller's event object,
    // type and number come back afterwards.
    const int32_t savedObject = CurrentEvent_Object, savedType = CurrentEvent_Type, savedNumber = CurrentEvent_Number;
    CurrentEvent_Object = layerId;
    CurrentEvent_Type = type;
    CurrentEvent_Number = number;
    CInstance* self = nullptr;
    CInstance* dummy = nullptr;
    // The header flag selects the global object as self. Otherwise the layer's script instance is
    // made if needed and used as self, with the layer id and the on-layer flag set only while the
    // script runs.
    if ((GameHeader.infoFlags & kScriptObjectsFlag) != 0) {
        self = Wad_GlobalObject;
    } else {
        Layer_EnsureScriptInstance();
        self = dummy = Layer_ScriptInstance;
    }
    if (self != nullptr) {
        const int32_t savedLayer = self->layerId;
        const uint32_t savedFlags = self->flags;
        if (dummy != nullptr) {
            dummy->layerId = layerId;
            dummy->flags |= INSTANCE_ON_LAYER;
        }
        RValue result;
        Script_Perform(script, self, self, 0, &result, nullptr);
        Value_Release(&result);
        // Restored only if the script left the same script instance in place.
        if (dummy != nullptr && dummy == Layer_ScriptInstance) {
            dummy->layerId = savedLayer;
            dummy->flags = savedFlags;
        }
    }
    CurrentEvent_Object = savedObject;
    CurrentEvent_Type = savedType;
    CurrentEvent_Number = savedNumber;
}

void Layer_SetShader(int32_t shader)
{
    // A shader of -1 leaves the current shader set.
    if (shader != -1)
        Shader_Set(shader);
}
