#pragma once
// Byte code as the core's code entries and scripts run it
// (runner/core/Code.h): the interpreter, with the profiler's marker
// around every code entry.

// Registers the byte-code runner with the core (runner/EngineHosts.cpp
// does, before every program's entry).
void CodeRunning_Register();
