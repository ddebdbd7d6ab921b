#pragma once
// The camera manager: every camera in one array, addressed by slot (the
// camera's id), with a cached slot of the last lookup and a quick table of
// the default camera and the current room's eight view cameras, which
// answer the common lookups without a scan. Main thread only.

#include <cstdint>

class CCamera;
class CInstance;
class IBuffer;
struct RoomView;

constexpr int32_t CAMERA_QUICK_COUNT = 9;

class CCameraManager {
public:
    CCameraManager() = default;
    CCameraManager(const CCameraManager&) = delete;
    CCameraManager& operator=(const CCameraManager&) = delete;

    // A new camera in the first empty slot at or after the search start
    // (the array doubles when none is empty).
    CCamera* CreateCamera();
    // Places the camera at `index` (-1: as `CreateCamera`), destroying a
    // camera already there; its id becomes the index.
    void AddCamera(CCamera* camera, int32_t index);
    int32_t FindIndex(int32_t id);
    CCamera* GetCamera(int32_t id);
    CCamera* SetActiveCamera(int32_t id);
    CCamera* GetActiveCamera() const { return active; }
    void DestroyCamera(int32_t id);
    // A temporary copy for a running room's view; null for an unknown id.
    CCamera* CloneCamera(int32_t id);
    // A camera following the view entry's rules, at its rectangle.
    CCamera* CreateFromView(const RoomView* view);
    // Room start: the camera-script instance and the quick table; room end:
    // the instance deleted, temporary cameras not kept destroyed, the quick
    // table cleared.
    void BeginRoom();
    void EndRoom();
    void BuildQuickTable();
    // Every camera freed (data-file load, program exit).
    void FreeAll();
    // The first free slot is searched from `index` on.
    void SetSearchStart(int32_t index) { searchStart = index; }
    int32_t Capacity() const { return capacity; }

    // The cameras of a saved game state. Reading destroys every camera
    // first; a short or damaged state answers false.
    bool WriteState(IBuffer* buffer) const;
    bool ReadState(IBuffer* buffer);

    CInstance* scriptInstance = nullptr;

private:
    void Grow(int32_t newCapacity);
    void ForgetCamera(const CCamera* camera);

    CCamera* active = nullptr;
    CCamera** cameras = nullptr;
    int32_t capacity = 0;
    int32_t searchStart = 0;
    int32_t cachedSlot = -1;
    CCamera* quick[CAMERA_QUICK_COUNT] = {};
};

extern CCameraManager CameraManager;
// The id of the default camera (-1 none).
extern int32_t Camera_DefaultId;

// At data-file load: makes the default camera and keeps its id.
void Camera_CreateDefault();
// A camera made from a room's view entry; its id, -1 when none was made.
int32_t Camera_CreateForView(const RoomView* view);
// A copy of the camera with the id; -1 when there is none.
int32_t Camera_Copy(int32_t cameraId);
// After the rooms are loaded, new cameras are searched for past every
// camera made so far.
void Camera_SettleFirstFree();
// Frees every camera and makes the default one.
void Camera_ResetAll();

// Points a camera at a rectangle (2-D cameras reuse a cached copy of the
// same rectangle) and applies it; nothing for a null camera.
void Camera_SetViewRect(float x, float y, float width, float height, float angle, CCamera* camera);
// The same on the default camera, which becomes active.
void Camera_SetDefaultViewRect(float x, float y, float width, float height, float angle);
// The active camera's view rectangle and angle and its view and projection
// matrices, kept by the surface stack; false (nothing written) when no
// camera is active. Restoring writes them back into the active camera and
// applies it.
bool Camera_SaveActive(float view[5], float viewMatrix[16], float projection[16]);
void Camera_RestoreActive(const float view[5], const float viewMatrix[16], const float projection[16]);
// Empties the 16-entry camera cache (display reset, tests).
void CameraCache_Clear();
