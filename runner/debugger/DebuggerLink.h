#pragma once
// The debugger link's service side: the debug server (opened only by the
// automation option `--debugger-port PORT`, on 127.0.0.1, behind a session
// token), the connected and paused states, the per-frame service, the
// paused loop that holds the game while the debugger has it stopped, the
// "Debugger Thread" that keeps the link alive while a modal dialog blocks
// the main thread, and the stores whose contents go out with status
// replies. Without the option no server exists and every entry point
// returns at once; only the event-message queue works.
//
// Main thread, except the "Debugger Thread", which polls the server only
// while the main thread sits in a dialog.

#include <cstdint>
#include <string>
#include <vector>

class vxServer;
class vxSocket;

// Opens the debug server on 127.0.0.1:`port` and writes a fresh session
// token, mode 0600, to "debugger-token" in the save area. False (with a
// line on the main console) when either fails; the link then stays off.
bool Debug_OpenServer(int32_t port);
// Closes the server and its client (shut-down).
void Debug_CloseServer();
// Removes the session token file without any other step: for a process
// that ends from a signal handler (a crash, a machine-stack overflow),
// where only async-signal-safe calls may be made.
void Debug_RemoveTokenFileAtCrash();
// The port the server listens on; -1 without a server.
int32_t Debug_ServerPort();

// The per-frame service: disarms the breakpoints, polls the server (which
// handles every waiting debugger frame), arms them again, and records the
// frame's rate for the next status reply.
void Debug_Tick();
// The interpreter's service from long-running byte code: `Debug_Tick` when
// more than 500,000 microseconds have passed since the last service.
void Debug_ServiceFromInterpreter();

bool Debug_IsConnected();
// The game is held for the debugger (the main loop runs no frame work).
bool Debug_IsPaused();
// Pauses or resumes; resuming brings the window to the front. Both clear
// the step reference.
void Debug_SetPaused(bool paused);
// Holds the game until the debugger resumes it (false) or asks for a step
// (true); false at once when no debugger is connected.
bool Debug_HoldForDebugger();
// An error report while a debugger is connected: the text waits for the
// debugger's next frame-state read and the game is held.
void Debug_PausedLoop(const char* errorText);

// Bracket a modal dialog shown while connected: a "Debugger Thread" keeps
// polling the server meanwhile.
void Debug_StartThread();
void Debug_StopThread();
// True on the "Debugger Thread": what only the main thread may do (the
// graphics device) answers as unavailable there.
bool Debug_OnLinkThread();

// Stores whose contents the status and frame-state replies carry.
std::string Debug_TakeConsoleText();
std::string Debug_TakePendingError();
int32_t Debug_PickedInstance();
// Frame rates recorded since the last status reply (new data format) and
// the old format's mean over them (0 when none was recorded).
std::vector<float> Debug_TakeFrameHistory();
int32_t Debug_TakeFrameMean();
// Quit command: the server goes at the next service without a debugger.
void Debug_RequestQuit();

// Sends a reply to the debugger's client.
void Debug_Send(const std::vector<uint8_t>& bytes);

// Hooks of the debug server for its client: every chunk of data once the
// engine handshake is done (the session token, then debugger frames), and
// the client's departure.
void Debug_ClientData(vxServer* server, vxSocket* client, const uint8_t* data, uint32_t length);
void Debug_ClientGone(vxSocket* client);
