/*
 * Keeps every camera in a growable pointer array in which each camera's slot is its id, plus a
 * 16-entry cache of 2-D camera copies keyed by view rectangle. Lookups try `cachedSlot` (the last
 * slot found or added) first. `GetCamera` then tries the quick table of the default camera and the
 * current room's view cameras, and only then scans. `BeginRoom` makes the script instance and the
 * quick table; `EndRoom` deletes the instance and destroys temporary cameras not marked `keep`.
 * Before any camera is deleted, `ForgetCamera` clears `active`, the 2-D flag pointer given to the
 * graphics side and the quick table. The free functions wrap the global manager for load, room and
 * surface-stack code.
 */
#include "runner/room/CameraManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "runner/core/FrameClock.h"
#include "runner/core/MemoryManager.h"
#include "runner/graphics/ActiveCamera.h"
#include "runner/graphics/Transform.h"
#include "runner/object/Instance.h"
#include "runner/room/Camera.h"
#include "runner/room/Room.h"

CCameraManager CameraManager;
int32_t Camera_DefaultId = -1;

namespace {

constexpr int kCameraCacheSize = 16;
// Rectangles whose five values all differ by less than 1e-5 share a cache entry.
constexpr float kCacheTolerance = 1e-05f;

struct CameraCacheEntry {
    CCamera copy;
    // Otherwise the frame count of the entry's last use, which orders eviction.
    int64_t stamp = -1;  // -1: free
};
CameraCacheEntry g_cameraCache[kCameraCacheSize];

// The frame-rate display's frame count stamps the camera cache.
int64_t FrameCounter() { return Frame.framesRun; }

bool Near(float a, float b) { return std::fabs(a - b) < kCacheTolerance; }

// Returns the first used entry matching all five values. Example: a cached x of 100 matches a
// query of 100.000001. A hit restamps the entry, so recently used rectangles survive eviction.
CameraCacheEntry* CameraCache_Find(float x, float y, float w, float h, float angle)
{
    for (CameraCacheEntry& e : g_cameraCache) {
        const CCamera& c = e.copy;
        if (e.stamp >= 0 && Near(c.viewX, x) && Near(c.viewY, y) && Near(c.viewWidth, w) && Near(c.viewHeight, h) &&
            Near(c.angle, angle)) {
            e.stamp = FrameCounter();
            return &e;
        }
    }
    return nullptr;
}

// A free entry always wins. When none is free, the entry with the smallest stamp is overwritten,
// and the earliest entry wins a tie.
void CameraCache_Insert(const CCamera* camera)
{
    CameraCacheEntry* slot = nullptr;
    for (CameraCacheEntry& e : g_cameraCache) {
        if (e.stamp < 0) {
            slot = &e;
            break;
        }
        if (slot == nullptr || e.stamp < slot->stamp)
            slot = &e;
    }
    slot->copy.CopyFrom(camera);
    slot->stamp = FrameCounter();
}

// Builds the same matrices as `BuildPerspectiveView`, but from the arguments, and leaves the
// camera's rectangle fields unchanged. `Apply` reports the room size as the rectangle, so the
// global rectangle and the view bounds are then overwritten with the requested values.
void SetPerspectiveViewRect(float x, float y, float w, float h, float angle, CCamera* camera)
{
    const float r = -angle * 3.1415927f / 180.0f;
    const float eye[3] = {x + w / 2, y + h / 2, -w}, target[3] = {x + w / 2, y + h / 2, 0},
                up[3] = {std::sin(r), std::cos(r), 0};
    Matrix4x4 view, projection;
    Matrix_BuildLookAt(view, eye, target, up);
    Matrix_BuildPerspective(projection, 1.0f, -(h / w), 1.0f, 32000.0f);
    camera->SetViewMat(view.m);
    camera->SetProjMat(projection.m);
    camera->Apply();
    Camera_ViewRect = CameraViewRect{x, y, w, h, angle};
    Graphics_SetViewBounds(x, y, w, h, angle);
}

}  // namespace

void CCameraManager::Grow(int32_t newCapacity)
{
    // Never shrinks. The new slots are nulled, so scans see them as empty.
    if (newCapacity <= capacity)
        return;
    MemoryManager_ReallocPtr(cameras, static_cast<uint32_t>(newCapacity) * sizeof(CCamera*), __FILE__, __LINE__);
    for (int32_t i = capacity; i < newCapacity; ++i)
        cameras[i] = nullptr;
    capacity = newCapacity;
}

CCamera* CCameraManager::CreateCamera()
{
    CCamera* camera = new CCamera();
    AddCamera(camera, -1);
    return camera;
}

void CCameraManager::AddCamera(CCamera* camera, int32_t index)
{
    if (camera == nullptr)
        return;
    if (index == -1) {
        // Searching starts at `searchStart`, so slots below it stay free for explicit indices.
        for (int32_t i = std::max(searchStart, 0); i < capacity; ++i)
            if (cameras[i] == nullptr) {
                index = i;
                break;
            }
        if (index == -1) {
            // Example: 4 full slots with `searchStart` 0 give index 4 and a capacity of 8. With
            // `searchStart` 10, the index is 10 and the capacity 11.
            index = std::max(capacity, std::max(searchStart, 0));
            Grow(std::max(std::max(1, capacity * 2), index + 1));
        }
    } else {
        // Any negative index other than -1 returns without storing the camera.
        if (index < 0)
            return;
        if (index >= capacity)
            Grow(std::max(capacity * 2, index + 16));
        // A different camera already in the slot is unlinked and forgotten before it is deleted.
        // Adding the same pointer again only refreshes its id.
        if (cameras[index] != nullptr && cameras[index] != camera) {
            CCamera* old = cameras[index];
            cameras[index] = nullptr;
            ForgetCamera(old);
            delete old;
        }
    }
    cameras[index] = camera;
    // The id always equals the slot, which `FindIndex` and `Camera_SettleFirstFree` rely on.
    camera->id = index;
    cachedSlot = index;
}

int32_t CCameraManager::FindIndex(int32_t id)
{
    if (id == -1)
        return -1;
    // The cached slot is trusted only when the camera stored there still has the id.
    if (cachedSlot >= 0 && cachedSlot < capacity && cameras[cachedSlot] != nullptr && cameras[cachedSlot]->id == id)
        return cachedSlot;
    for (int32_t i = 0; i < capacity; ++i)
        if (cameras[i] != nullptr && cameras[i]->id == id) {
            cachedSlot = i;
            return i;
        }
    return -1;
}

CCamera* CCameraManager::GetCamera(int32_t id)
{
    // A quick-table hit does not update `cachedSlot`. Id -1 is checked only after both fast paths.
    if (cachedSlot >= 0 && cachedSlot < capacity && cameras[cachedSlot] != nullptr && cameras[cachedSlot]->id == id)
        return cameras[cachedSlot];
    for (CCamera* q : quick)
        if (q != nullptr && q->id == id)
            return q;
    if (id == -1)
        return nullptr;
    const int32_t slot = FindIndex(id);
    return slot >= 0 ? cameras[slot] : nullptr;
}

CCamera* CCameraManager::SetActiveCamera(int32_t id)
{
    active = GetCamera(id);
    // Points into the camera itself, which is why `ForgetCamera` clears it before any deletion. An
    // unknown id leaves no camera active.
    ActiveCamera_Is2DFlag = active != nullptr ? &active->is2D : nullptr;
    return active;
}

void CCameraManager::ForgetCamera(const CCamera* camera)
{
    if (active == camera) {
        active = nullptr;
        ActiveCamera_Is2DFlag = nullptr;
    }
    for (CCamera*& q : quick)
        if (q == camera)
            q = nullptr;
}

void CCameraManager::DestroyCamera(int32_t id)
{
    const int32_t slot = FindIndex(id);
    if (slot < 0)
        return;
    CCamera* camera = cameras[slot];
    // The slot is cleared before the delete, so no lookup can return the freed camera.
    cameras[slot] = nullptr;
    ForgetCamera(camera);
    if (cachedSlot == slot)
        cachedSlot = -1;
    delete camera;
}

CCamera* CCameraManager::CloneCamera(int32_t id)
{
    CCamera* source = GetCamera(id);
    if (source == nullptr)
        return nullptr;
    CCamera* camera = CreateCamera();
    camera->viewX = source->viewX;
    camera->viewY = source->viewY;
    camera->viewWidth = source->viewWidth;
    camera->viewHeight = source->viewHeight;
    camera->speedX = source->speedX;
    camera->speedY = source->speedY;
    camera->borderX = source->borderX;
    camera->borderY = source->borderY;
    camera->angle = source->angle;
    camera->target = source->target;
    camera->beginScript = source->beginScript;
    camera->endScript = source->endScript;
    camera->updateScript = source->updateScript;
    // Goes through the setters, so the inverses, products and `is2D` are recomputed for the copy.
    camera->SetViewMat(source->viewMat.m);
    camera->SetProjMat(source->projMat.m);
    camera->keep = source->keep;
    // Always temporary, so `EndRoom` removes it unless `keep` was copied as true.
    camera->temporary = true;
    return camera;
}

CCamera* CCameraManager::CreateFromView(const RoomView* view)
{
    if (view == nullptr)
        return nullptr;
    CCamera* camera = CreateCamera();
    camera->viewX = view->viewX;
    camera->viewY = view->viewY;
    camera->viewWidth = view->viewW;
    camera->viewHeight = view->viewH;
    camera->speedX = static_cast<float>(view->speedX);
    camera->speedY = static_cast<float>(view->speedY);
    camera->borderX = static_cast<float>(view->borderX);
    camera->borderY = static_cast<float>(view->borderY);
    camera->target = view->followObject;
    camera->angle = 0.0f;
    // View entries always start 2-D with angle 0, centred on their rectangle.
    camera->Build2DView(view->viewX + view->viewW / 2.0f, view->viewY + view->viewH / 2.0f);
    return camera;
}

void CCameraManager::BuildQuickTable()
{
    // Slot 0 holds the default camera. Slots 1 and up hold the room's views in order; with no
    // room, or an unknown camera id, an entry is null.
    quick[0] = Camera_DefaultId >= 0 && Camera_DefaultId < capacity ? cameras[Camera_DefaultId] : nullptr;
    const CRoom* room = Room_GetCurrent();
    for (int32_t v = 0; v < ROOM_VIEW_COUNT; ++v) {
        const int32_t slot = room != nullptr ? FindIndex(room->views[v].cameraId) : -1;
        quick[v + 1] = slot >= 0 ? cameras[slot] : nullptr;
    }
}

void CCameraManager::BeginRoom()
{
    // Created once and reused until `EndRoom` deletes it.
    if (scriptInstance == nullptr)
        scriptInstance = new CInstance(0.0f, 0.0f, 0, -1, false);
    BuildQuickTable();
}

void CCameraManager::EndRoom()
{
    delete scriptInstance;
    scriptInstance = nullptr;
    // Destroying a camera only nulls slot `i`, so the index walk stays valid while cameras are
    // removed.
    for (int32_t i = 0; i < capacity; ++i)
        if (cameras[i] != nullptr && cameras[i]->temporary && !cameras[i]->keep)
            DestroyCamera(cameras[i]->id);
    for (CCamera*& q : quick)
        q = nullptr;
}

void CCameraManager::FreeAll()
{
    // Deletes directly, without `ForgetCamera`, and then clears every pointer that `ForgetCamera`
    // would have cleared.
    for (int32_t i = 0; i < capacity; ++i)
        delete cameras[i];
    MemoryManager_Free(cameras);
    cameras = nullptr;
    capacity = 0;
    searchStart = 0;
    active = nullptr;
    ActiveCamera_Is2DFlag = nullptr;
    cachedSlot = -1;
    for (CCamera*& q : quick)
        q = nullptr;
}

void Camera_CreateDefault()
{
    Camera_DefaultId = CameraManager.CreateCamera()->id;
}

int32_t Camera_CreateForView(const RoomView* view)
{
    CCamera* camera = CameraManager.CreateFromView(view);
    return camera != nullptr ? camera->id : -1;
}

int32_t Camera_Copy(int32_t cameraId)
{
    CCamera* camera = CameraManager.CloneCamera(cameraId);
    return camera != nullptr ? camera->id : -1;
}

void Camera_SettleFirstFree()
{
    // Becomes one past the highest occupied slot. Example: cameras at 0, 1 and 5 give 6, so slots
    // 2 to 4 are not filled by `CreateCamera`.
    int32_t next = 0;
    for (int32_t i = 0; i < CameraManager.Capacity(); ++i)
        if (CameraManager.GetCamera(i) != nullptr)
            next = i + 1;
    CameraManager.SetSearchStart(next);
}

// A data file of the newer object model starts with no camera but the
// default one.
void Camera_ResetAll()
{
    CameraManager.FreeAll();
    Camera_CreateDefault();
}

void Camera_SetViewRect(float x, float y, float width, float height, float angle, CCamera* camera)
{
    if (camera == nullptr)
        return;
    // Perspective cameras bypass the cache.
    if (!camera->Is2D()) {
        SetPerspectiveViewRect(x, y, width, height, angle, camera);
        return;
    }
    // The cache is keyed by rectangle only, so any 2-D camera can take a copy made from another
    // camera with the same rectangle.
    if (CameraCacheEntry* cached = CameraCache_Find(x, y, width, height, angle)) {
        camera->CopyFrom(&cached->copy);
        camera->Apply();
        return;
    }
    camera->SetViewX(x);
    camera->SetViewY(y);
    camera->SetViewWidth(width);
    camera->SetViewHeight(height);
    camera->SetViewAngle(angle);
    camera->Build2DView(x + width / 2, y + height / 2);
    camera->Apply();
    // Cached after `Apply`, so the copy holds the finished matrices.
    CameraCache_Insert(camera);
}

void Camera_SetDefaultViewRect(float x, float y, float width, float height, float angle)
{
    Camera_SetViewRect(x, y, width, height, angle, CameraManager.GetCamera(Camera_DefaultId));
    CameraManager.SetActiveCamera(Camera_DefaultId);
}

bool Camera_SaveActive(float view[5], float viewMatrix[16], float projection[16])
{
    const CCamera* c = CameraManager.GetActiveCamera();
    if (c == nullptr)
        return false;
    // The order is x, y, width, height, angle, which `Camera_RestoreActive` reads back in the same
    // order.
    const float rect[5] = {c->GetViewX(), c->GetViewY(), c->GetViewWidth(), c->GetViewHeight(), c->GetViewAngle()};
    std::memcpy(view, rect, sizeof rect);
    c->GetViewMat(viewMatrix);
    c->GetProjMat(projection);
    return true;
}

void Camera_RestoreActive(const float view[5], const float viewMatrix[16], const float projection[16])
{
    CCamera* c = CameraManager.GetActiveCamera();
    if (c == nullptr)
        return;
    c->SetViewX(view[0]);
    c->SetViewY(view[1]);
    c->SetViewWidth(view[2]);
    c->SetViewHeight(view[3]);
    c->SetViewAngle(view[4]);
    // The matrices are restored as saved rather than rebuilt from the rectangle.
    c->SetViewMat(viewMatrix);
    c->SetProjMat(projection);
    c->Apply();
}

void CameraCache_Clear()
{
    // Copies stay in place but can no longer match, because `CameraCache_Find` requires a stamp of
    // 0 or more.
    for (CameraCacheEntry& e : g_cameraCache)
        e.stamp = -1;
}
