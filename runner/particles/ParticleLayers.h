#pragma once
// Particle systems on room layers (newer object model): each system is
// represented on a layer of the current room by an element of the
// particle-system kind, so that the room's layer drawing draws it at that
// layer's depth. These keep the elements in step with the systems across
// creation, clearing, depth changes and room changes.
//
// In rooms without layers (the older object model) none of this applies:
// systems are drawn by the depth interleave of the view drawing, and no
// layer is ever made for them. Main thread only.

#include <cstdint>

struct CLayer;
struct CLayerParticleElement;
struct CParticleSystem;

// Where a new system's element went.
struct ParticleLayerPlacement {
    int32_t elementId = -1;
    CLayerParticleElement* element = nullptr;
    CLayer* layer = nullptr;  // the layer the element went to, when any
};

// Places a new element for a system being made on layer `layerId` (-1: at
// depth 0 of the current room). False when the layer does not exist in
// the layer target room, or cannot take the element: no system is made.
bool ParticleLayer_PlaceNew(int32_t layerId, ParticleLayerPlacement* placement);
// Takes the system's element off the current room's layers (an emptied
// run-time layer goes with it).
void ParticleLayer_Remove(CParticleSystem& system);
// Replaces the system's element by a new one on the layer at its depth.
void ParticleSystem_MoveToDepthLayer(int32_t system);
// Moves the system to layer `layerId` of the layer target room, when that
// room is the current room.
void ParticleSystem_SetLayer(int32_t system, int32_t layerId);
// The id of the layer holding the system's element, -1 when none.
int32_t ParticleSystem_GetLayer(int32_t system);
// Room end: every system leaves its layer; those made to last only one
// room are destroyed; the others remember the name of a layer of the
// room's own design, to join the layer of that name in the next room.
void ParticleSystem_DetachFromRoomLayers();
// Room start: every system without an element joins the remembered layer
// (made at its depth when the room lacks it), else the layer at its depth.
void ParticleSystem_AttachToRoomLayers();
// Forgets the remembered names (start-up and shut-down).
void ParticleLayer_ForgetNames();
