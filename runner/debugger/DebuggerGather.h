#pragma once
// The debugger's read commands: instances by id (7), instances by handle
// (8), the frame state with the stopped code's place, locals and globals
// (11), arrays (12), data structures in pages (13), buffers in 1 KB pages
// (16), the write of one data-structure element (17) and images (18).
// Each reads its request payload and appends its reply payload; each
// answers false when the request ends early (the command is then refused).
// Ids and handles name only what exists: anything else is answered as
// "no such thing". Images are surfaces' textures and texture-table entries
// (texture pages hold the sprite frames, backgrounds and fonts) read back
// whole from the graphics device, on the main thread only and at most
// 256 MB of pixels a reply; the rest answer -1.

#include <cstdint>

class CInstance;
class DebugReader;
class DebugWriter;

bool Debug_ReadInstances(DebugReader& request, DebugWriter& reply);
bool Debug_ReadObjects(DebugReader& request, DebugWriter& reply);
bool Debug_ReadFrameState(DebugReader& request, DebugWriter& reply);
bool Debug_ReadArrays(DebugReader& request, DebugWriter& reply);
bool Debug_ReadDataStructures(DebugReader& request, DebugWriter& reply);
bool Debug_ReadBuffers(DebugReader& request, DebugWriter& reply);
bool Debug_WriteDataStructure(DebugReader& request, DebugWriter& reply);
bool Debug_ReadImages(DebugReader& request, DebugWriter& reply);

// One instance's record (its built-in fields, then its variables).
void Debug_WriteInstance(DebugWriter& reply, CInstance* instance);
// The page rule of lists, maps, stacks, queues and priorities: writes the
// total and the page size (a start beyond the end gives a negative size,
// sent as its bits); answers the page size.
int32_t Debug_WriteRange(DebugWriter& reply, int32_t total, int32_t* start);
// The C heap's bytes in use.
uint32_t Debug_MemoryInUse();
