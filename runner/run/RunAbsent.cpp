#include "runner/run/RunAbsent.h"

// Each answers for gamepads, virtual keys, recording, gestures, the
// profiler, the caption or the temporary folder until it is built: nothing
// is connected, recorded, measured or set.
void Gamepad_CreateSlots() {}
void Gamepad_EnumerateDevices() {}
void Gamepad_DeviceChange() {}
void Gamepad_Poll() {}
void Gamepad_Stop() {}
void Gamepad_RediscoverAll() {}
void Joystick_Events() {}
void VirtualKeys_Allocate() {}
void VirtualKeys_Update() {}
void VirtualKeys_Draw() {}
void IO_ClearVirtualKeys() {}
void VirtualKeys_Free() {}
void Recording_Open() {}
void Recording_Close() {}
bool Playback_ReadStep() { return false; }
void Recording_WriteStep() {}
void Gestures_Free() {}
void Profiler_Init() {}
void Profiler_BeginFrame() {}
void Profiler_EndFrame() {}
void Profiler_Dump() {}
void Profiler_Free() {}
void Window_SetGameCaption() {}
void Runner_InitTempDir() {}
