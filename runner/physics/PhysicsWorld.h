#pragma once
// The physics world of a room and the bodies of its instances: a world is
// made when a room that asks for physics is loaded, copied with the room,
// stepped by the main loop and deleted with the room; an instance of an
// object that uses physics gets a body built from the object's shape (one
// fixture bound to the room's world) and loses it when it dies or changes
// object. Main thread only.

#include <cstdint>

class CInstance;
class CObject;
class CPhysicsFixture;
class CPhysicsObject;
class CPhysicsWorld;
class CRoomInstances;

// A world at `pixelsToMetres` stepped `updateSpeed` times a second; null
// when none can be made.
CPhysicsWorld* PhysicsWorld_Create(float pixelsToMetres, int32_t updateSpeed);
CPhysicsWorld* PhysicsWorld_Copy(const CPhysicsWorld* source);
void PhysicsWorld_SetGravity(CPhysicsWorld* world, float x, float y);
void PhysicsWorld_Delete(CPhysicsWorld* world);
// Steps the room's world at `rate` frames per second.
void PhysicsWorld_Update(CPhysicsWorld* world, int32_t rate, bool physicsFlag);
// A body's previous state takes its current one; true when the instance's
// record is bound to a body.
bool PhysicsObject_StepBegin(CPhysicsObject* record);
// Makes the physics library's failed checks run-time errors (debug mode).
void Physics_SetAssertHandler();

// Metres per pixel of the world.
float PhysicsWorld_GetScale(CPhysicsWorld* world);
void PhysicsWorld_DestroyBody(CPhysicsWorld* world, CPhysicsObject* body);
// Makes the instance's body from the fixture, its centre moved by the
// offset (pixels).
void PhysicsWorld_BindFixture(CPhysicsWorld* world, CPhysicsFixture* fixture, CInstance* instance, float offsetX,
                              float offsetY);
void PhysicsObject_Free(CPhysicsObject* body);
// The instance's body in the room's world, built from its object's shape
// when the object uses physics (nothing without a world or a sprite).
void PhysicsWorld_BuildInstanceBody(CInstance* instance, CRoomInstances* room);
// After the instance changed object: the old body freed, a new one built
// when the new object uses physics.
void PhysicsWorld_RebuildInstanceBody(CInstance* instance, CRoomInstances* room);

// A fixture being described; null when none can be made.
CPhysicsFixture* PhysicsFixture_Create();
void PhysicsFixture_SetPolygonShape(CPhysicsFixture* fixture);
void PhysicsFixture_AddPoint(CPhysicsFixture* fixture, float x, float y);
void PhysicsFixture_SetCircleShape(CPhysicsFixture* fixture, float radius);
// Density, restitution, friction, damping and the other material settings
// of the object.
void PhysicsFixture_CopyMaterial(CPhysicsFixture* fixture, const CObject* object);
void PhysicsFixture_Delete(CPhysicsFixture* fixture);

// The binding id the fixture got on the instance's body, or -1.
int32_t PhysicsWorld_Bind(CPhysicsWorld* world, CPhysicsFixture* fixture, CInstance* instance, float offsetX,
                          float offsetY);

// Debug drawing of the world's bodies and joints (the `phy_debug_render_`
// flags), and of one body with `inverseScale` pixels per metre.
void PhysicsWorld_DrawDebug(CPhysicsWorld* world, uint32_t flags);
void PhysicsObject_DrawDebug(CPhysicsObject* body, float inverseScale);

// How physics_particle_draw_ext draws every particle: scales, angle
// (radians) and one colour word (0xAABBGGRR).
struct PhysicsParticleLook {
    float xscale, yscale, angle;
    uint32_t colour;
};
// Draws the selected particles (flags 0 or sharing a bit with the type
// mask; category 0 or equal) as quads of the sprite's frame, in their own
// colours, or as `look` says when it is given.
void PhysicsWorld_DrawParticles(CPhysicsWorld* world, uint32_t typeMask, int32_t category, int32_t sprite,
                                int32_t subImage, const PhysicsParticleLook* look);
