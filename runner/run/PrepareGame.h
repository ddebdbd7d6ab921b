#pragma once
// The step that prepares the loaded game before the first room.

// Prepares extensions, constants, scripts (running the global
// initialisation code), timelines, objects, rooms, sounds and then audio
// groups, in that order. Each step writes its name to the debug console
// first; the first one that fails shows its message in a message box and
// the answer is false.
bool PrepareGame();
