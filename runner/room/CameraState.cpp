// Cameras in a saved game state: the manager writes its capacity and, per
// slot, 1 and the camera or 0; a camera writes its id, the six matrices,
// its rectangle, speeds, borders and angle, target and scripts, and its
// 2-D and dirty flags.
#include <vector>

#include "runner/core/Value.h"
#include "runner/room/Camera.h"
#include "runner/room/CameraManager.h"
#include "runner/support/IBuffer.h"

namespace {

constexpr int32_t kCameraValues = 1 + 96 + 9 + 4 + 2;

bool Put(IBuffer* buffer, int32_t type, double value)
{
    RValue item;
    item.val = value;
    item.kind = VALUE_NUMBER;
    return buffer->Write(type, item) == 0;
}

bool Get(IBuffer* buffer, int32_t type, double* out)
{
    RValue item;
    const bool ok = buffer->Read(type, item) == 0;
    *out = ok ? Value_ToReal(&item) : 0.0;
    Value_Release(&item);
    return ok;
}

const Matrix4x4* MatrixField(const CCamera* c, int i)
{
    const Matrix4x4* fields[6] = {&c->projMat, &c->viewMat, &c->viewProjMat, &c->invProjMat, &c->invViewMat,
                                  &c->invViewProjMat};
    return fields[i];
}

}  // namespace

bool CCamera::WriteState(IBuffer* buffer) const
{
    bool ok = Put(buffer, BUFFER_S32, id);
    for (int i = 0; i < 6; ++i)
        for (float v : MatrixField(this, i)->m)
            ok = ok && Put(buffer, BUFFER_F32, v);
    for (float v : {viewX, viewY, viewWidth, viewHeight, speedX, speedY, borderX, borderY, angle})
        ok = ok && Put(buffer, BUFFER_F32, v);
    for (int32_t v : {target, beginScript, endScript, updateScript, int32_t(is2D), int32_t(dirty)})
        ok = ok && Put(buffer, BUFFER_S32, v);
    return ok;
}

bool CCamera::ReadState(IBuffer* buffer)
{
    double values[kCameraValues];
    int n = 0;
    bool ok = Get(buffer, BUFFER_S32, &values[n++]);
    for (int i = 0; i < 96 + 9; ++i)
        ok = ok && Get(buffer, BUFFER_F32, &values[n++]);
    for (int i = 0; i < 6; ++i)
        ok = ok && Get(buffer, BUFFER_S32, &values[n++]);
    if (!ok)
        return false;
    n = 0;
    id = static_cast<int32_t>(values[n++]);
    for (int i = 0; i < 6; ++i)
        for (float& v : const_cast<Matrix4x4*>(MatrixField(this, i))->m)
            v = static_cast<float>(values[n++]);
    for (float* v : {&viewX, &viewY, &viewWidth, &viewHeight, &speedX, &speedY, &borderX, &borderY, &angle})
        *v = static_cast<float>(values[n++]);
    for (int32_t* v : {&target, &beginScript, &endScript, &updateScript})
        *v = static_cast<int32_t>(values[n++]);
    is2D = values[n++] != 0.0;
    dirty = values[n++] != 0.0;
    return true;
}

bool CCameraManager::WriteState(IBuffer* buffer) const
{
    bool ok = Put(buffer, BUFFER_S32, capacity);
    for (int32_t i = 0; i < capacity && ok; ++i) {
        ok = Put(buffer, BUFFER_S32, cameras[i] != nullptr ? 1 : 0);
        if (ok && cameras[i] != nullptr)
            ok = cameras[i]->WriteState(buffer);
    }
    return ok;
}

bool CCameraManager::ReadState(IBuffer* buffer)
{
    double count = 0.0;
    if (!Get(buffer, BUFFER_S32, &count) || count < 0.0 || count * 4.0 > double(buffer->BytesLeft()))
        return false;
    const int32_t slots = static_cast<int32_t>(count);
    // Read in full before anything is replaced, so a damaged state leaves
    // the cameras as they were.
    std::vector<CCamera*> read;
    bool ok = true;
    for (int32_t i = 0; i < slots && ok; ++i) {
        double present = 0.0;
        ok = Get(buffer, BUFFER_S32, &present);
        if (!ok || present == 0.0)
            continue;
        CCamera* camera = new CCamera();
        // A camera stands at its own id, which must be a slot of the state.
        ok = camera->ReadState(buffer) && camera->id >= 0 && camera->id < slots;
        read.push_back(camera);
    }
    if (!ok) {
        for (CCamera* c : read)
            delete c;
        return false;
    }
    for (int32_t i = 0; i < capacity; ++i)
        if (cameras[i] != nullptr)
            DestroyCamera(cameras[i]->id);
    for (CCamera* c : read)
        AddCamera(c, c->id);
    return true;
}
