#pragma once
// Surfaces: off-screen pictures that scripts and the engine draw into and
// then draw, copy or read back. A surface is a render-target texture of the
// texture table plus a record addressed by a surface id. Setting a surface
// as target 0 pushes the current targets, viewport and view onto a stack of
// 17 entries; resetting pops them back.

#include <cstdint>

class CBitmap32;

struct CSurface {
    int32_t id;
    int32_t textureId;  // -1 when it has no texture
    int32_t width, height;
};

inline constexpr int Surface_StackSize = 17;

// With the newer object model the view a stack entry keeps is the active
// camera's, and a surface is drawn through the default camera: cameras
// belong to rooms (runner/room/, above), and a pop can come from below
// them too (a display reset frees every surface), so start-up gives their
// calls here once and checks that it did.
struct SurfaceCameraCalls {
    // The active camera's view rectangle and angle and its view and
    // projection matrices; false (nothing written) when none is active.
    bool (*save)(float view[5], float viewMatrix[16], float projection[16]);
    // Writes them back into the active camera and applies it.
    void (*restore)(const float view[5], const float viewMatrix[16], const float projection[16]);
    // Points the default camera, made active, at the rectangle.
    void (*setDefaultView)(float x, float y, float width, float height, float angle);
};
void Surface_SetCameraCalls(const SurfaceCameraCalls& calls);
bool Surface_CameraCallsGiven();

// The off-view culling switch saved with each stack entry.
extern bool Surface_CullingBypass;

int32_t Surface_Create(int32_t width, int32_t height, int32_t id);
int32_t Surface_CreateSpecial(int32_t width, int32_t height, int32_t id, int32_t formatKind);
bool Surface_Exists(int32_t id);
// The number of surfaces that exist, the application surface included.
int32_t Surface_CountUsed();
CSurface* Surface_Get(int32_t id);
int32_t Surface_GetTexture(int32_t id);
int32_t Surface_GetWidth(int32_t id);
int32_t Surface_GetHeight(int32_t id);
void Surface_Free(int32_t id, bool force);
CSurface* Surface_DropTexture(int32_t id);
bool Surface_ReleaseTexture(int32_t id);
bool Surface_Resize(int32_t id, int32_t width, int32_t height);
bool Surface_IsOnStack(int32_t id);
void Surface_FreeAll();
// Deletes every record without touching textures (the table is gone).
void Surface_DeleteAllRecords();

// The application surface: the surface every view draws into. Its size,
// as the size queries answer it, follows its texture: 1 x 1 while it has
// none.
void Surface_SetApplicationSurface(int32_t id);
int32_t Surface_GetApplicationSurface();

int32_t Surface_GetTarget();
int32_t Surface_GetTargetExt(int slot);
bool Surface_SetTargetExt(int slot, int32_t id);
inline bool Surface_SetTarget(int32_t id) { return Surface_SetTargetExt(0, id); }
bool Surface_ResetTarget();
int Surface_StackDepth();

bool Surface_DrawExt(int32_t id, float x, float y, float xscale, float yscale, float angle, uint32_t colour,
                     float alpha);
bool Surface_DrawGeneral(int32_t id, float left, float top, float width, float height, float x, float y,
                         float xscale, float yscale, float angle, uint32_t colour1, uint32_t colour2,
                         uint32_t colour3, uint32_t colour4, float alpha);
bool Surface_DrawSimple(int32_t id, float x, float y);
bool Surface_DrawStretched(int32_t id, float x, float y, float width, float height, uint32_t colour, float alpha);
bool Surface_DrawTiled(int32_t id, float xOrigin, float yOrigin, float x, float y, float xscale, float yscale,
                       bool htiled, bool vtiled, float viewLeft, float viewTop, float viewWidth, float viewHeight,
                       uint32_t colour, float alpha);
bool Surface_DrawPart(int32_t id, float left, float top, float width, float height, float x, float y, float xscale,
                      float yscale, uint32_t colour, float alpha);

// Copies the source rectangle (left, top, width × height) to (x, y) of the
// destination, replacing its pixels (no blending, no depth test); the
// render state, matrices, viewport and target are as before afterwards.
// False when either surface is missing or the destination cannot be drawn
// into.
bool Surface_Copy(int32_t destination, int32_t x, int32_t y, int32_t source, int32_t left, int32_t top,
                  int32_t width, int32_t height);

// A rectangle of the surface as a new bitmap (the caller deletes it), or
// null. Outside the surface the pixels are 0.
CBitmap32* Surface_GetPixels(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
// The same as RGBA bytes, rows top first, into `out` (width x height x 4).
bool Surface_ReadPixels(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* out);
