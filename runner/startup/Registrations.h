#pragma once
// What the lower layers call above themselves, given to them once per
// process by the entry, before anything can fail: the error reporter, the
// walk over the rooms' instances (the collector's roots), the write
// barrier's remembered sets, the script runtime's roots, the value layer's
// calls to script objects, the interpreter's entries, the extension
// functions' lookup, the interpreter's calls to the debugger link, the event pump's dialog handler, the skeleton animations'
// link to their instances and the JSON encoder's link to the script
// objects it meets inside maps and lists. Every pass's start-up
// checks that each was given.

#include <string>

// Gives every lower layer its registration.
void Registrations_Make();
// True when every registration is made; otherwise `missing` names the first
// one left empty.
bool Registrations_Check(std::string* missing);
