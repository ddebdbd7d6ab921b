#pragma once
// How the engine's error reports reach the user and end a run: the core
// builds them (runner/core/Error.h) and this gives it, as its `ErrorHost`,
// where the engine stands, the error dialog, and the end of the run. It
// stands here, above the main loop, because a connected debugger takes a
// report in the dialog's place.

// Registers the host with the core. Every program that runs the engine has
// it registered before its entry (runner/EngineHosts.cpp).
void ErrorReporting_Register();

// Lays the text out for the error dialog, stores it in `ErrorForm` and shows
// the dialog (or hands it to a connected debugger). True when the user chose
// Abort.
bool Error_PrepareDialog(const char* text, bool nonFatal);
