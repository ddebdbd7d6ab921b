#pragma once
// The connections between subsystems that no single subsystem can make on
// its own: the room drawer's cameras and the variable tables' sizing.
// `Runner_InitSubsystems` calls
// these once per pass, after every subsystem has installed its own hooks.
// Main thread only.

#include <cstdint>

void Startup_ConnectCommands();
void Startup_ConnectDrawing();
// The variable tables' sizing also sizes every object made afterwards.
void Startup_ConnectVariables();
