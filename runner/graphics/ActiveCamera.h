#pragma once
// Whether the active camera of the newer object model looks through a flat
// view. Tiling and culling of sprites only make sense through one, and they
// ask for every sprite drawn, so the answer is a plain read: the camera
// manager points `ActiveCamera_Is2DFlag` at its active camera's flag
// whenever the active camera changes (null while none is active).

inline const bool* ActiveCamera_Is2DFlag = nullptr;

// True while no camera is active or the active camera is 2-D.
inline bool Camera_ActiveIs2D() { return ActiveCamera_Is2DFlag == nullptr || *ActiveCamera_Is2DFlag; }
