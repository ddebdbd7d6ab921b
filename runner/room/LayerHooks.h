#pragma once
// What the layer manager needs of subsystems that come later (instance
// destruction, tile sets, the script runner of layer scripts). Each entry
// may be null until its owner installs it; the layer code then does what
// is described beside the entry.
//
// `Layer_InstallHooks` stores the layer manager's own operations into the
// room and instance hook tables. Main thread only.

#include <cstdint>

class CInstance;

struct LayerHookTable {
    // Destroys an instance with its destroy event (instance_destroy). Null:
    // the destroy routine runs here: the destroy-done mark, the destroy
    // event, the clean-up event, then the destroyed mark.
    void (*Instance_Destroy)(CInstance* instance);
    // The animation data of a tile set: frames per tile and microseconds per
    // frame. False (or null) when the tile set does not exist.
    bool (*Tileset_GetAnimation)(int32_t background, int32_t* framesPerTile, int64_t* frameTime);
};

extern LayerHookTable LayerHooks;

void LayerHooks_Reset();

// Fills the layer entries of `RoomHooks` and `InstanceHooks`.
void Layer_InstallHooks();
