#pragma once
// The connections between subsystems that no single subsystem can make on
// its own: the command layer's answers about instance destruction and the
// game end; the room drawer's answers about the window and the
// run; the instance targets' pending lists. `Runner_InitSubsystems` calls
// these once per pass, after every subsystem has installed its own hooks.
// Main thread only.

#include <cstdint>

void Startup_ConnectCommands();
void Startup_ConnectDrawing();
void Startup_ConnectInstanceTargets();
// The variable tables' sizing also sizes every object made afterwards.
void Startup_ConnectVariables();
