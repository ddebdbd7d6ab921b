#pragma once
// The connections between subsystems that no single subsystem can make on
// its own: the command layer's answers about rooms, layers, the room order
// and the game-end code; the room drawer's answers about the window and the
// run; the instance targets' pending lists. `Runner_InitSubsystems` calls
// these once per pass, after every subsystem has installed its own hooks.
// Main thread only.

#include <cstdint>

void Startup_ConnectCommands();
void Startup_ConnectDrawing();
void Startup_ConnectInstanceTargets();
// The variable tables' sizing also sizes every object made afterwards.
void Startup_ConnectVariables();

// The current frame (the application surface) as 4-byte pixels, blue
// first, in a new memory-manager block the caller frees; null when there
// is no frame to read.
uint8_t* Startup_GrabScreen(int32_t* width, int32_t* height);
