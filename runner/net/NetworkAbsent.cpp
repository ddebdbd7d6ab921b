// The debugger link and the global-object hook as they are until they
// are built: nothing is connected or asks.
#include "runner/net/NetworkAbsent.h"

// Answers for the debugger link, which comes later: no debugger connected.
void Debug_Tick() {}
// Answers for the debugger link, which comes later: no breakpoints.
void Debug_ResumeBreakpoints() {}
// Answers for the debugger link, which comes later: no debugger to tell.
void Debug_AddRoomSwitchMessage(const char*, const char*) {}
// Answers for the debugger link, which comes later: no debugger holds the game.
bool Debug_BreakpointsSuspended() { return false; }
// Answers for the debugger link, which comes later: no debugger to tell.
void Debug_AddEventMessage(int32_t, const char*) {}

// Answers for the debugger link, still to be built: no debugger is connected.
bool Debug_IsConnected() { return false; }

// Answers for the debugger link, still to be built: no debugger holds the game.
void Debug_PausedLoop(const char*) {}

// Answers for the debugger link, still to be built: nothing holds the game.
void Debug_WaitWhilePaused() {}

// Answers for extensions, which come later: no package asked for the global object.
void Extension_GlobalObjectCallback(CInstance*) {}
