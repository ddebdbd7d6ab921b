#pragma once
// The physics world of a room: the library world with the conversion
// between pixels and metres (the scale is metres per pixel), the number of
// library steps per second of game time, the pause switch, the 32
// collision-category slots and the contacts gathered while stepping. Main
// thread only.

#include <box2d/b2_world.h>

#include <cstdint>
#include <memory>

#include "runner/physics/PhysicsContacts.h"
#include "runner/physics/PhysicsDebugDraw.h"
#include "runner/physics/PhysicsParticles.h"

class CInstance;
class CPhysicsObject;

constexpr int32_t PHYSICS_CATEGORY_SLOTS = 32;

struct PhysicsCategorySlot {
    int32_t key = -1;  // object index; -1 while the slot is free
    uint32_t category = 0;
    uint32_t mask = 0;
};

class CPhysicsWorld {
public:
    CPhysicsWorld(float scale, int32_t updateSpeed);
    // A fresh world with the source's scale, update speed, iterations and
    // gravity, and nothing in it.
    explicit CPhysicsWorld(const CPhysicsWorld& source);
    CPhysicsWorld& operator=(const CPhysicsWorld&) = delete;
    // Frees the physics object of every instance with a body here, in any
    // room, and the records of the joints in this world.
    ~CPhysicsWorld();

    // Wakes sleeping dynamic bodies when either value is not zero.
    void SetGravity(float x, float y);
    // One game step at `speed` frames a second.
    void Update(int32_t speed, bool followPaths);

    // Bodies of instances in the world's step.
    void FollowPaths();
    void PrepareStep();
    void SyncInstances();
    void DispatchCollisionEvents();

    // Category slot of an object's collision set (-1 when the object has no
    // partner or no slot is left); `RefreshFilters` gives every body its
    // slot's current words.
    int32_t GetCollisionCategory(int32_t objectIndex);
    void RefreshFilters();
    // Whether any slot's words changed since the last call.
    bool CategoryWordsChanged();

    // Removes a body after its joints and every record of its contacts.
    void DestroyBody(CPhysicsObject* object);
    void ForgetFixtureContacts(const b2Fixture* fixture);

    // The current contact of the instance: its point count, and point or
    // normal `index` (pixels, unit vector); false when it has none.
    int32_t GetContactPointCount(const CInstance* instance) const;
    bool GetContactPoint(const CInstance* instance, int32_t index, float* x, float* y) const;
    bool GetContactNormal(const CInstance* instance, int32_t index, float* x, float* y) const;

    // Draws the world with the library flags of the script flags.
    void DrawDebug(uint32_t scriptFlags);

    b2World* World() { return m_world.get(); }
    float scale;
    int32_t updateSpeed;
    int32_t iterations = 10;
    bool paused = false;
    PhysicsCategorySlot categories[PHYSICS_CATEGORY_SLOTS];
    PhysicsContactStack contacts;
    PhysicsParticleSystem particles;
    PhysicsParticleGroupDef particleGroupDef;
    PhysicsContact* currentContact = nullptr;
    // What the last update stepped: the number of library steps and the
    // time of its first and last one (seconds).
    int32_t lastStepCount = 0;
    float firstStepTime = 0.0f;
    float lastStepTime = 0.0f;

private:
    void Init();
    int32_t CategoryKey(int32_t objectIndex, int32_t partners) const;
    int32_t CategorySlot(int32_t key);
    const PhysicsWorldManifold* ContactManifold(const CInstance* instance, int32_t index, int32_t* point) const;

    std::unique_ptr<b2World> m_world;
    PhysicsContactListener m_listener;
    PhysicsContactFilter m_filter;
    PhysicsDebugRender m_debugRender{&scale};
    uint32_t m_appliedWords[PHYSICS_CATEGORY_SLOTS][2] = {};
};
