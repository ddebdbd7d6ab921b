#pragma once
// Extensions and the debugger link as the rest of the engine calls them.
// Neither is built yet: there is no extension library and no debugger
// connected.

#include <cstdint>

class CInstance;

// Extensions' init and final functions at game start and end; false when
// one of them failed and the start or end stops there.
bool Extension_CallInitFunctions();
bool Extension_CallFinalFunctions();
void Extension_DeleteLibraries();
// The debugger link: its tick once per frame, the breakpoints, and the
// message it gets when the room changes.
void Debug_Tick();
void Debug_ResumeBreakpoints();
void Debug_AddRoomSwitchMessage(const char* from, const char* to);
// Breakpoints are suspended (the debugger holds the game).
bool Debug_BreakpointsSuspended();
// Queues an event message (kind, text) for the connected debugger.
void Debug_AddEventMessage(int32_t kind, const char* text);
// The index of the extension function named `name`; negative for none.
int32_t Extension_FindFunction(const char* name);
// The debugger link: whether a debugger is connected, and the loop that
// hands it an error text and waits until the debugger lets the game go on.
bool Debug_IsConnected();
void Debug_PausedLoop(const char* errorText);
// Services the debugger link while it holds the game paused.
void Debug_WaitWhilePaused();
// At load: every extension package's libraries loaded and initialised
// (false on failure), and the global object handed to the packages that
// ask for it.
bool Extension_Prepare();
void Extension_GlobalObjectCallback(CInstance* globalObject);
