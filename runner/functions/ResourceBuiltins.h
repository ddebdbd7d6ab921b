#pragma once
// The resource built-ins: scripts query, make, change and delete the
// game's assets. `InitResourceFunctions` registers the families in their
// fixed order; each family lives in its own file.

void InitResourceFunctions();

void Resource_RegisterPathBuiltins();
void Resource_RegisterTimeLineBuiltins();
