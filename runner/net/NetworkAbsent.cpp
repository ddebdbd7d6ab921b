#include "runner/net/NetworkAbsent.h"

// Each answers for networking, HTTP, Steam, extensions or the debugger link
// until they are built: nothing is open, pending, loaded or connected.
void Network_Poll() {}
void Steam_Tick() {}
void Http_ReapThreads() {}
void Async_ProcessRequests() {}
bool Extension_CallInitFunctions() { return true; }
bool Extension_CallFinalFunctions() { return true; }
void Extension_DeleteLibraries() {}
void Network_Shutdown() {}
void Steam_Shutdown() {}
void Debug_Tick() {}
void Debug_ClearBreakpoints() {}
void Debug_ResumeBreakpoints() {}
void Debug_AddRoomSwitchMessage(const char*, const char*) {}
