/*
 * Keeps surface records in a map from id to CSurface, each owning a render-target texture from the
 * texture table, plus a fixed stack that setting target 0 pushes and resetting pops. A push saves
 * the viewport, the view or camera, the culling switch and every target slot, then binds the
 * surface and points the view at its full size; a reset puts them back. The application surface's
 * size is tracked apart from its record, so queries answer 1 x 1 while it has no texture. Draws,
 * copies and read-backs all go through the record's texture id, flushing the vertex batch where
 * pending draws must land first.
 */
#include "runner/graphics/Surface.h"

#include "runner/core/Console.h"
#include "runner/core/Error.h"
#include "runner/core/GameInfo.h"
#include "runner/graphics/Batcher.h"
#include "runner/graphics/Bitmap32.h"
#include "runner/graphics/Matrix.h"
#include "runner/graphics/RenderState.h"
#include "runner/graphics/RenderTarget.h"
#include "runner/graphics/GuiView.h"
#include "runner/graphics/TextureDevice.h"
#include "runner/graphics/TextureObject.h"
#include "runner/graphics/TextureQuads.h"
#include "runner/graphics/TextureTable.h"
#include "runner/graphics/Transform.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

bool Surface_CullingBypass = false;

namespace {

// Surface angles arrive in degrees and the texture draws take radians; 90 becomes about 1.5708.
constexpr float kDegreesToRadians = 3.14159265358979323846f / 180.0f;

// One pushed state. When camera is true, view, viewMatrix and projection hold the active camera's
// values; otherwise only view holds the plain view area. targets is every slot as it was before
// the push.
struct SurfaceStackEntry {
    GraphicsViewport viewport;
    float view[5];
    float viewMatrix[16];
    float projection[16];
    bool camera;
    bool cullingBypass;
    int32_t targets[RenderTarget_Slots];
};

// Owns the records: each is allocated with new and deleted only by RemoveRecord or
// Surface_DeleteAllRecords.
std::unordered_map<int32_t, CSurface*> g_surfaces;
// Next candidate id; CreateWith skips any id already in the map, so ids created by explicit id are
// never handed out twice.
int32_t g_nextId = 0;
int32_t g_applicationSurface = -1;
// The sizes the width and height queries give for the application surface, kept in step with its
// texture by SetApplicationSize.
int32_t g_applicationWidth = 1, g_applicationHeight = 1;
// Current surface per target slot; -1 marks a slot with no surface.
int32_t g_targets[RenderTarget_Slots] = {-1, -1, -1, -1};
SurfaceStackEntry g_stack[Surface_StackSize];
// Entries of g_stack in use; PushTarget0 raises it and Surface_ResetTarget lowers it.
int g_depth = 0;

// Only the application surface's tracked size changes; any other id is ignored.
void SetApplicationSize(int32_t id, int32_t width, int32_t height)
{
    if (id != g_applicationSurface)
        return;
    g_applicationWidth = width;
    g_applicationHeight = height;
}

void RemoveRecord(int32_t id)
{
    auto it = g_surfaces.find(id);
    if (it == g_surfaces.end())
        return;
    delete it->second;
    g_surfaces.erase(it);
}

// A negative id makes a new record; otherwise the record of that id gets a new texture, and -1
// comes back when there is none.
int32_t CreateWith(int32_t width, int32_t height, int32_t id, bool special, int32_t formatKind)
{
    CSurface* s = nullptr;
    if (id < 0) {
        // With ids 0 and 1 taken and g_nextId at 0, the loop stops at 2, the surface gets id 2 and
        // g_nextId becomes 3.
        while (g_surfaces.count(g_nextId) != 0)
            ++g_nextId;
        id = g_nextId++;
        s = new CSurface{id, -1, 0, 0};
        g_surfaces[id] = s;
    } else {
        s = Surface_Get(id);
        if (s == nullptr)
            return -1;
    }
    // Sizes are taken as given: a size below 1 makes an empty texture that
    // never becomes a target and draws nothing.
    const int32_t texture = Texture_CreateEmpty(width, height, true, special, formatKind);
    // A failed texture removes the record even when it was an existing one passed by id, so a
    // failed resize leaves no surface behind.
    if (texture < 0) {
        SetApplicationSize(id, 1, 1);
        RemoveRecord(id);
        return -1;
    }
    s->textureId = texture;
    s->width = width;
    s->height = height;
    SetApplicationSize(id, width, height);
    return id;
}

// Null when the id has no record or its texture id (-1 after a release) names no texture object.
GraphicsTexture* TargetObject(int32_t id)
{
    const CSurface* s = Surface_Get(id);
    return s != nullptr ? Texture_GetObject(s->textureId) : nullptr;
}

SurfaceCameraCalls g_cameraCalls{};

// Without an active camera, the view area is saved instead; RestoreView applies it only under the
// older object model.
void SaveView(SurfaceStackEntry& entry)
{
    entry.camera = g_cameraCalls.save(entry.view, entry.viewMatrix, entry.projection);
    if (!entry.camera) {
        const GraphicsViewArea& area = Graphics_GetViewArea();
        const float view[5] = {area.x, area.y, area.width, area.height, area.angle};
        std::memcpy(entry.view, view, sizeof view);
    }
}

// Points whichever view the object model uses at the whole surface, from its top-left corner,
// unrotated.
void ViewSurface(float width, float height)
{
    if (Game_NewObjectModel())
        g_cameraCalls.setDefaultView(0, 0, width, height, 0);
    else
        Graphics_SetView(0, 0, width, height, 0);
}

// The viewport always returns. Under the newer model the camera returns only when one was saved;
// otherwise the view is left as it is.
void RestoreView(const SurfaceStackEntry& entry)
{
    Graphics_SetViewArea(entry.viewport.x, entry.viewport.y, entry.viewport.width, entry.viewport.height);
    if (Game_NewObjectModel()) {
        if (entry.camera)
            g_cameraCalls.restore(entry.view, entry.viewMatrix, entry.projection);
        return;
    }
    Graphics_SetView(entry.view[0], entry.view[1], entry.view[2], entry.view[3], entry.view[4]);
}

// The caller has checked that g_depth is below Surface_StackSize. The entry is written before
// binding, so each failure below only has to lower g_depth again.
bool PushTarget0(int32_t id, GraphicsTexture* texture, const CSurface& s)
{
    SurfaceStackEntry& entry = g_stack[g_depth++];
    entry.viewport = Graphics_GetViewport();
    SaveView(entry);
    entry.cullingBypass = Surface_CullingBypass;
    std::copy(g_targets, g_targets + RenderTarget_Slots, entry.targets);
    // Setting the surface already in slot 0 still pushes an entry, so each set needs its reset,
    // but pushes no device targets; Surface_ResetTarget then finds equal targets and skips the
    // device pop.
    if (id == g_targets[0])
        return true;
    if (!Graphics_PushTargets()) {
        // The report ends the run; the entry is not left behind meanwhile.
        --g_depth;
        Error_Raise("surface stack is full - ensure surface_reset_target() is called for each surface_set_target().");
        return false;
    }
    // A surface that cannot be bound (no GPU copy) leaves the stack as it
    // was, so that drawing does not go on into another target unnoticed.
    if (!Graphics_SetRenderTarget(0, texture)) {
        Graphics_PopTargets();
        --g_depth;
        return false;
    }
    // A 256 x 128 surface gets viewport and view 0, 0, 256, 128, one unit per surface pixel.
    Graphics_SetViewArea(0, 0, s.width, s.height);
    ViewSurface(float(s.width), float(s.height));
    // Slot 0 is recorded only once the bind has succeeded.
    g_targets[0] = id;
    // Cull bounds worked out for the previous view no longer hold for the surface's view.
    Graphics_InvalidateCullBounds();
    return true;
}

}  // namespace

void Surface_SetCameraCalls(const SurfaceCameraCalls& calls) { g_cameraCalls = calls; }

bool Surface_CameraCallsGiven()
{
    // All three calls must be given, since saving, restoring and pointing the default view each
    // need one.
    return g_cameraCalls.save != nullptr && g_cameraCalls.restore != nullptr && g_cameraCalls.setDefaultView != nullptr;
}

int32_t Surface_Create(int32_t width, int32_t height, int32_t id) { return CreateWith(width, height, id, false, 4); }

int32_t Surface_CreateSpecial(int32_t width, int32_t height, int32_t id, int32_t formatKind)
{
    return CreateWith(width, height, id, true, formatKind);
}

bool Surface_Exists(int32_t id) { return g_surfaces.count(id) != 0; }

int32_t Surface_CountUsed() { return int32_t(g_surfaces.size()); }

CSurface* Surface_Get(int32_t id)
{
    auto it = g_surfaces.find(id);
    return it != g_surfaces.end() ? it->second : nullptr;
}

int32_t Surface_GetTexture(int32_t id)
{
    const CSurface* s = Surface_Get(id);
    return s != nullptr ? s->textureId : -1;
}

int32_t Surface_GetWidth(int32_t id)
{
    // The id check stops -1 from matching while no application surface is set. A released
    // application surface reads 1 x 1; an unknown id gives -1.
    if (id == g_applicationSurface && id >= 0)
        return g_applicationWidth;
    const CSurface* s = Surface_Get(id);
    return s != nullptr ? s->width : -1;
}

int32_t Surface_GetHeight(int32_t id)
{
    if (id == g_applicationSurface && id >= 0)
        return g_applicationHeight;
    const CSurface* s = Surface_Get(id);
    return s != nullptr ? s->height : -1;
}

void Surface_Free(int32_t id, bool force)
{
    // The application surface is freed only when forced.
    if ((id == g_applicationSurface && !force) || !Surface_Exists(id))
        return;
    // Draws batched against this texture must reach the device before it is freed.
    VertexBatchFlush();
    Surface_DropTexture(id);
    const CSurface* s = Surface_Get(id);
    // A texture that could not be freed (still drawn into further down the
    // stack) keeps its record, so that nothing is lost.
    if (s == nullptr || Texture_Exists(s->textureId))
        return;
    if (id == g_applicationSurface)
        g_applicationSurface = -1;
    RemoveRecord(id);
}

// Resets the target when the surface sits in any current slot, popping one stack entry. The record
// stays, and its texture id becomes -1 only if the texture really went.
CSurface* Surface_DropTexture(int32_t id)
{
    CSurface* s = Surface_Get(id);
    if (s == nullptr)
        return nullptr;
    if (std::find(g_targets, g_targets + RenderTarget_Slots, id) != g_targets + RenderTarget_Slots)
        Surface_ResetTarget();
    Texture_Free(s->textureId);
    if (!Texture_Exists(s->textureId))
        s->textureId = -1;
    return s;
}

bool Surface_ReleaseTexture(int32_t id)
{
    VertexBatchFlush();
    CSurface* s = Surface_DropTexture(id);
    if (s == nullptr)
        return false;
    // The record stays at 0 x 0 with no texture, and the application surface reads 1 x 1, so
    // Surface_Resize can re-create it under the same id.
    s->width = s->height = 0;
    SetApplicationSize(id, 1, 1);
    return true;
}

bool Surface_Resize(int32_t id, int32_t width, int32_t height)
{
    // A saved entry or slot would still name the surface while its texture is replaced.
    if (Surface_IsOnStack(id)) {
        Error_Raise("Surface in use via surface_set_target(). It can not be resized until it has been removed from "
                    "the surface stack.");
        return false;
    }
    if (!Surface_ReleaseTexture(id))
        return false;
    // Re-created under the same id; on failure CreateWith removes the record.
    return Surface_Create(width, height, id) >= 0;
}

bool Surface_IsOnStack(int32_t id)
{
    // Saved entries count too, so a surface set and then covered by another target is still on the
    // stack.
    for (int i = 0; i < g_depth; ++i)
        for (int32_t target : g_stack[i].targets)
            if (target == id)
                return true;
    return std::find(g_targets, g_targets + RenderTarget_Slots, id) != g_targets + RenderTarget_Slots;
}

void Surface_FreeAll()
{
    std::vector<int32_t> ids;
    for (const auto& [id, s] : g_surfaces)
        ids.push_back(id);
    // Every texture is dropped through the texture table first; then all records are deleted at
    // once.
    for (int32_t id : ids)
        Surface_DropTexture(id);
    Surface_DeleteAllRecords();
}

void Surface_DeleteAllRecords()
{
    for (auto& [id, s] : g_surfaces)
        delete s;
    g_surfaces.clear();
    g_applicationSurface = -1;
    g_nextId = 0;
    // The stack and slots are cleared without popping device targets or restoring views.
    g_depth = 0;
    std::fill(g_targets, g_targets + RenderTarget_Slots, -1);
}

void Surface_SetApplicationSurface(int32_t id)
{
    g_applicationSurface = id;
    // An id with no record leaves the tracked size as it was.
    if (const CSurface* s = Surface_Get(id)) {
        g_applicationWidth = s->width;
        g_applicationHeight = s->height;
    }
}

int32_t Surface_GetApplicationSurface() { return g_applicationSurface; }

int32_t Surface_GetTarget() { return g_targets[0]; }

int32_t Surface_GetTargetExt(int slot) { return slot >= 0 && slot < RenderTarget_Slots ? g_targets[slot] : -1; }

int Surface_StackDepth() { return g_depth; }

bool Surface_SetTargetExt(int slot, int32_t id)
{
    if (slot < 0 || slot >= RenderTarget_Slots)
        return false;
    // Flushing only when the slot changes lets draws batched for the old target land there; with
    // no texture device, nothing changes.
    if (id != g_targets[slot]) {
        if (!TextureDevice_Available())
            return false;
        VertexBatchFlush();
    }
    const CSurface* s = Surface_Get(id);
    if (s == nullptr) {
        Error_Raise("Trying to set a surface target that does not exist.");
        return false;
    }
    GraphicsTexture* texture = TargetObject(id);
    if (texture == nullptr)
        return false;
    // Checked for every slot, although only slot 0 pushes an entry.
    if (g_depth >= Surface_StackSize) {
        Error_Raise("Surface stack is full - ensure surface_reset_target() is called for each surface_set_target().");
        return false;
    }
    if (slot == 0)
        return PushTarget0(id, texture, *s);
    // Other slots push nothing. Their old value returns when the slot-0 entry that saved it is
    // popped.
    if (id == g_targets[slot])
        return true;
    g_targets[slot] = id;
    return Graphics_SetRenderTarget(slot, texture);
}

bool Surface_ResetTarget()
{
    if (g_depth == 0) {
        Error_Raise("Unbalanced surface stack. you are trying to pop a surface that has not been set.");
        return false;
    }
    const SurfaceStackEntry& entry = g_stack[g_depth - 1];
    // Targets equal to the saved ones mean the push bound nothing on the device (the same surface
    // set again), so there is neither a device pop nor a view restore.
    const bool differ = !std::equal(g_targets, g_targets + RenderTarget_Slots, entry.targets);
    if (differ) {
        if (!TextureDevice_Available())
            return false;
        VertexBatchFlush();
        Graphics_PopTargets();
    }
    --g_depth;
    std::copy(entry.targets, entry.targets + RenderTarget_Slots, g_targets);
    // The culling switch always returns to its saved value, even when the targets did not differ.
    Surface_CullingBypass = entry.cullingBypass;
    // Back at the window while the GUI events run, the GUI's own view
    // returns rather than the one saved with the entry.
    if (g_depth == 0 && GUI.inGUI)
        Graphics_SetDefaultGUIView();
    else if (differ)
        RestoreView(entry);
    if (differ)
        Graphics_InvalidateCullBounds();
    return true;
}

bool Surface_DrawExt(int32_t id, float x, float y, float xscale, float yscale, float angle, uint32_t colour,
                     float alpha)
{
    // Drawn with the texture's origin at 0, 0 and the angle turned into radians.
    return Surface_Exists(id) &&
           Texture_DrawExt(Surface_GetTexture(id), 0, 0, x, y, xscale, yscale, angle * kDegreesToRadians, colour, alpha);
}

bool Surface_DrawGeneral(int32_t id, float left, float top, float width, float height, float x, float y,
                         float xscale, float yscale, float angle, uint32_t colour1, uint32_t colour2,
                         uint32_t colour3, uint32_t colour4, float alpha)
{
    return Surface_Exists(id) && Texture_DrawGeneral(Surface_GetTexture(id), left, top, width, height, x, y, xscale,
                                                     yscale, angle * kDegreesToRadians, colour1, colour2, colour3,
                                                     colour4, alpha);
}

bool Surface_DrawSimple(int32_t id, float x, float y)
{
    return Surface_Exists(id) && Texture_DrawSimple(Surface_GetTexture(id), x, y);
}

bool Surface_DrawStretched(int32_t id, float x, float y, float width, float height, uint32_t colour, float alpha)
{
    const CSurface* s = Surface_Get(id);
    if (s == nullptr)
        return false;
    // A non-positive size draws nothing but still counts as success.
    if (width <= 0 || height <= 0 || s->width <= 0 || s->height <= 0)
        return true;
    // The whole surface fills width x height: a 200 x 100 surface drawn at 400 x 50 gets xscale 2
    // and yscale 0.5.
    return Texture_DrawExt(s->textureId, 0, 0, x, y, width / float(s->width), height / float(s->height), 0, colour,
                           alpha);
}

bool Surface_DrawTiled(int32_t id, float xOrigin, float yOrigin, float x, float y, float xscale, float yscale,
                       bool htiled, bool vtiled, float viewLeft, float viewTop, float viewWidth, float viewHeight,
                       uint32_t colour, float alpha)
{
    return Surface_Exists(id) && Texture_DrawTiled(Surface_GetTexture(id), xOrigin, yOrigin, x, y, xscale, yscale,
                                                   htiled, vtiled, viewLeft, viewTop, viewWidth, viewHeight, colour,
                                                   alpha);
}

bool Surface_DrawPart(int32_t id, float left, float top, float width, float height, float x, float y, float xscale,
                      float yscale, uint32_t colour, float alpha)
{
    // Unlike the other draws, a missing surface here shows an error as well as returning false.
    if (!Surface_Exists(id)) {
        Error_Show("Trying to use non-existing surface.", false);
        return false;
    }
    return Texture_DrawPart(Surface_GetTexture(id), left, top, width, height, x, y, xscale, yscale, 0, colour, alpha);
}

namespace {

// Draws the rectangle through an orthographic view of the whole target, so
// that neither the script's camera nor its world matrix moves the copy.
void DrawCopy(int32_t targetWidth, int32_t targetHeight, int32_t x, int32_t y, int32_t sourceTexture, int32_t left,
              int32_t top, int32_t width, int32_t height)
{
    // The first flush lets earlier batched draws use the script's matrices. The second flush,
    // before the restore, sends the copy out under the copy's own matrices.
    VertexBatchFlush();
    const Matrix4x4 savedWorld = GraphicsMatrices[GraphicsMatrix_World];
    const Matrix4x4 savedView = GraphicsMatrices[GraphicsMatrix_View];
    const Matrix4x4 savedProjection = GraphicsMatrices[GraphicsMatrix_Projection];
    const GraphicsViewport savedViewport = Graphics_GetViewport();
    // The eye is centred over the target: a 640 x 480 target puts it and the look-at point at
    // (320, 240).
    const float cx = float(targetWidth) / 2.0f, cy = float(targetHeight) / 2.0f;
    const float eye[3] = {cx, cy, -16000.0f}, at[3] = {cx, cy, 0.0f}, up[3] = {0.0f, 1.0f, 0.0f};
    Matrix4x4 world, view, projection;
    Matrix_SetIdentity(world);
    Matrix_BuildLookAt(view, eye, at, up);
    Matrix_BuildOrtho(projection, float(targetWidth), -float(targetHeight), 1.0f, 32000.0f);
    Graphics_SetViewport(0, 0, targetWidth, targetHeight);
    Graphics_SetMatrices(&world, &view, &projection);
    Texture_DrawPart(sourceTexture, float(left), float(top), float(width), float(height), float(x), float(y), 1.0f,
                     1.0f, 0.0f, 0xFFFFFF, 1.0f);
    VertexBatchFlush();
    Graphics_SetMatrices(&savedWorld, &savedView, &savedProjection);
    Graphics_SetViewport(savedViewport.x, savedViewport.y, savedViewport.width, savedViewport.height);
}

}  // namespace

bool Surface_Copy(int32_t destination, int32_t x, int32_t y, int32_t source, int32_t left, int32_t top,
                  int32_t width, int32_t height)
{
    const CSurface* to = Surface_Get(destination);
    const CSurface* from = Surface_Get(source);
    // Surface_SetTarget pushes an entry that Surface_ResetTarget below pops, which gives back the
    // caller's target, view and viewport. A full stack or a failed bind draws nothing.
    if (to == nullptr || from == nullptr || !Surface_SetTarget(destination))
        return false;
    // The render state is pushed inside the target push and popped before the reset, so the two
    // nest.
    RenderState_Push();
    RenderState_Set(RS_ZEnable, 0);
    RenderState_Set(RS_BlendEnable, 0);
    DrawCopy(to->width, to->height, x, y, from->textureId, left, top, width, height);
    RenderState_Pop();
    Surface_ResetTarget();
    return true;
}

bool Surface_ReadPixels(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* out)
{
    GraphicsTexture* texture = TargetObject(id);
    if (texture == nullptr || out == nullptr || width <= 0 || height <= 0 || !TextureDevice_Available())
        return false;
    VertexBatchFlush();
    // Makes sure a GPU copy exists; without one there is nothing to read.
    Graphics_PrepareTexture(texture, true, -1);
    if (texture->gpu == nullptr)
        return false;
    // 64-bit sums, so x + width cannot overflow before the bounds test.
    const int64_t right = int64_t(x) + width, bottom = int64_t(y) + height;
    if (x >= 0 && y >= 0 && right <= texture->width && bottom <= texture->height)
        return TextureDevice_ReadRect(texture, x, y, width, height, out);
    MainConsole->Output("Trying to grab data from outside surface bounds: x = %d, y = %d, w = %d, h = %d\n", x, y,
                         width, height);
    // Outside the surface, the output is zero; only the overlap is read, then placed at its
    // offset.
    std::memset(out, 0, size_t(width) * size_t(height) * 4);
    // A 100 x 100 surface read at x -10, y 90, 20 x 20: right 10, bottom 110, so left 0, top 90, w
    // 10, h 10. Overlap row 0 goes to output row 0, column 10.
    const int32_t left = std::max(x, 0), top = std::max(y, 0);
    const int32_t w = int32_t(std::min<int64_t>(right, texture->width) - left);
    const int32_t h = int32_t(std::min<int64_t>(bottom, texture->height) - top);
    if (w <= 0 || h <= 0)
        return true;
    std::vector<uint8_t> part(size_t(w) * size_t(h) * 4);
    if (!TextureDevice_ReadRect(texture, left, top, w, h, part.data()))
        return false;
    for (int32_t row = 0; row < h; ++row)
        std::memcpy(out + ((size_t(row + top - y) * size_t(width)) + size_t(left - x)) * 4,
                    part.data() + size_t(row) * size_t(w) * 4, size_t(w) * 4);
    return true;
}

CBitmap32* Surface_GetPixels(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0)
        return nullptr;
    // Read as RGBA first, then repacked into words.
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
    if (!Surface_ReadPixels(id, x, y, width, height, rgba.data()))
        return nullptr;
    auto* bitmap = new CBitmap32(width, height, 0);
    if (!bitmap->IsValid()) {
        delete bitmap;
        return nullptr;
    }
    uint32_t* words = bitmap->Pixels();
    for (size_t i = 0; i < size_t(width) * size_t(height); ++i)
        words[i] = uint32_t(rgba[i * 4 + 3]) << 24 | uint32_t(rgba[i * 4]) << 16 | uint32_t(rgba[i * 4 + 1]) << 8 |
                   rgba[i * 4 + 2];
    return bitmap;
}
