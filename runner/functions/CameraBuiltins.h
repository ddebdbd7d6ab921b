#pragma once
// The script face of cameras and views: the camera built-ins over the camera
// manager and the view getters and setters over the current room's eight
// views. Camera built-ins answer -1 for an id that names no camera and
// report a wrong argument count (not fatal) without doing anything else.

// Registers the camera rows, then the view getters, then the view setters.
void Camera_RegisterBuiltins();
