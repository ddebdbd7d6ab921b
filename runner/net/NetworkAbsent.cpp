// Extensions and the debugger link as they are until they are
// built: nothing is loaded or connected.
#include "runner/net/NetworkAbsent.h"

// Answers for extensions, which come later: none to initialise, so none failed.
bool Extension_CallInitFunctions() { return true; }
// Answers for extensions, which come later: none to finalise, so none failed.
bool Extension_CallFinalFunctions() { return true; }
// Answers for extensions, which come later: no library is loaded.
void Extension_DeleteLibraries() {}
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

// Answers for extensions, still to be built: no extension function has the name.
int32_t Extension_FindFunction(const char*) { return -1; }

// Answers for the debugger link, still to be built: no debugger is connected.
bool Debug_IsConnected() { return false; }

// Answers for the debugger link, still to be built: no debugger holds the game.
void Debug_PausedLoop(const char*) {}

// Answers for the debugger link, still to be built: nothing holds the game.
void Debug_WaitWhilePaused() {}

// Answers for extensions, which come later: no package to load.
bool Extension_Prepare() { return true; }

// Answers for extensions, which come later: no package asked for the global object.
void Extension_GlobalObjectCallback(CInstance*) {}
