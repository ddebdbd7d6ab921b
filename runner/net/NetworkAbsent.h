#pragma once
// The debugger link as the rest of the engine calls it, and the one
// extension hook for the global object. Neither is built yet: no debugger
// is connected and no package asks for the global object.

#include <cstdint>

class CInstance;

// The debugger link: its tick once per frame, the breakpoints, and the
// message it gets when the room changes.
void Debug_Tick();
void Debug_ResumeBreakpoints();
void Debug_AddRoomSwitchMessage(const char* from, const char* to);
// Breakpoints are suspended (the debugger holds the game).
bool Debug_BreakpointsSuspended();
// Queues an event message (kind, text) for the connected debugger.
void Debug_AddEventMessage(int32_t kind, const char* text);
// The debugger link: whether a debugger is connected, and the loop that
// hands it an error text and waits until the debugger lets the game go on.
bool Debug_IsConnected();
void Debug_PausedLoop(const char* errorText);
// Services the debugger link while it holds the game paused.
void Debug_WaitWhilePaused();
// At load: the global object handed to the packages that ask for it.
void Extension_GlobalObjectCallback(CInstance* globalObject);
