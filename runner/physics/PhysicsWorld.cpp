// A room's physics world: its making, copying and end, and the step the
// main loop runs once per game step.
#include "runner/physics/PhysicsWorld.h"

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>

#include <cmath>

#include "runner/object/Collision.h"
#include "runner/object/EventDispatch.h"
#include "runner/object/EventTable.h"
#include "runner/object/Instance.h"
#include "runner/object/ProfilerMarker.h"
#include "runner/physics/PhysicsJoint.h"
#include "runner/physics/PhysicsObject.h"
#include "runner/physics/PhysicsWorldClass.h"
#include "runner/object/RoomInstances.h"

// The world starts with gravity (0, 10) until SetGravity changes it, and m_listener is built over
// this world's own contact stack.
CPhysicsWorld::CPhysicsWorld(float worldScale, int32_t speed)
    : scale(worldScale),
      updateSpeed(speed),
      m_world(std::make_unique<b2World>(b2Vec2(0.0f, 10.0f))),
      m_listener(&contacts)
{
    Init();
}

// Only settings are copied. Bodies, joints, contacts, particles and category slots start empty,
// and the listener writes to the new world's own stack.
CPhysicsWorld::CPhysicsWorld(const CPhysicsWorld& source)
    : scale(source.scale),
      updateSpeed(source.updateSpeed),
      iterations(source.iterations),
      m_world(std::make_unique<b2World>(source.m_world->GetGravity())),
      m_listener(&contacts)
{
    Init();
}

// Both constructors use this. It clears the pause, the current contact and every category slot
// back to free (key -1), then hooks the listener, filter and debug renderer into the library
// world.
void CPhysicsWorld::Init()
{
    paused = false;
    currentContact = nullptr;
    for (int32_t i = 0; i < PHYSICS_CATEGORY_SLOTS; ++i)
        categories[i] = PhysicsCategorySlot{};
    m_world->SetContactListener(&m_listener);
    m_world->SetContactFilter(&m_filter);
    m_world->SetDebugDraw(&m_debugRender);
}

void CPhysicsWorld::DrawDebug(uint32_t scriptFlags)
{
    // The script's flags hold only for this one draw and are set back to 0 after it.
    m_debugRender.SetFlags(PhysicsDebug_LibraryFlags(scriptFlags));
    m_world->DebugDraw();
    m_debugRender.SetFlags(0);
}

CPhysicsWorld::~CPhysicsWorld()
{
    // Members are destroyed in reverse order, so m_listener ends before m_world; the world stops
    // pointing at it first.
    m_world->SetContactListener(nullptr);
    // Instances keep their records past the world only as long as it
    // lives: each one with a body here forgets it, whatever room holds it.
    for (b2Body* body = m_world->GetBodyList(); body != nullptr; body = body->GetNext()) {
        auto* instance = reinterpret_cast<CInstance*>(body->GetUserData().pointer);
        // Only the object whose body is this one is deleted, so a record already bound to another
        // body is left alone.
        if (instance != nullptr && instance->physicsObject != nullptr && instance->physicsObject->body == body) {
            delete instance->physicsObject;
            instance->physicsObject = nullptr;
        }
    }
    PhysicsJoint_ForgetWorld(this);
}

void CPhysicsWorld::SetGravity(float x, float y)
{
    m_world->SetGravity(b2Vec2(x, y));
    // Zero gravity leaves sleeping bodies asleep. Any other value wakes each sleeping dynamic body
    // so that it responds to the new gravity.
    if (x == 0.0f && y == 0.0f)
        return;
    for (b2Body* body = m_world->GetBodyList(); body != nullptr; body = body->GetNext())
        if (body->GetType() == b2_dynamicBody && !body->IsAwake())
            body->SetAwake(true);
}

void CPhysicsWorld::Update(int32_t speed, bool followPaths)
{
    ProfilerMarker marker(6);
    // A rate of 0 or less would divide by zero below, so nothing happens, not even path following.
    if (speed <= 0)
        return;
    if (followPaths)
        FollowPaths();
    // A paused world still places path-following bodies, but it does not step, sync or dispatch
    // events.
    if (paused)
        return;
    PrepareStep();
    // The steps cover 1/speed seconds in pieces of at most 1/updateSpeed. With updateSpeed 60 and
    // speed 40, r is 1.5, giving one step of 1/60 and one of 1/120, which is 1/40 in all. At speed
    // 30 it gives two steps of 1/60.
    const float t = 1.0f / float(updateSpeed);
    float r = float(updateSpeed) / float(speed);
    lastStepCount = 0;
    while (r > 0.0f) {
        const float dt = r > 1.0f ? t : r * t;
        // The same count serves as both velocity and position iterations, and particles are solved
        // after each library step using that step's time.
        m_world->Step(dt, iterations, iterations);
        particles.Solve(m_world.get(), dt);
        if (lastStepCount == 0)
            firstStepTime = dt;
        lastStepTime = dt;
        ++lastStepCount;
        r -= 1.0f;
    }
    m_world->ClearForces();
    // Instances take the bodies' final positions before collision events run, so event code sees
    // them where the last step left them.
    SyncInstances();
    DispatchCollisionEvents();
}

void CPhysicsWorld::FollowPaths()
{
    CRoomInstances* room = RoomInstances_Current();
    if (room == nullptr)
        return;
    for (CInstance* i = room->active.first; i != nullptr;) {
        // The next instance is read before this one's path and event code run, so the walk
        // continues from the neighbour it had when it was reached.
        CInstance* next = i->next;
        if (i->pathTimeline != nullptr) {
            if (i->AdvancePath())
                PerformEventInstance(i, i, EVENT_OTHER, 8);
            // Only non-dynamic bodies are put on the path. The pixel position is turned into
            // metres by multiplying it by the scale.
            CPhysicsObject* object = i->physicsObject;
            // A position the library cannot hold leaves the body where it is.
            if (object != nullptr && object->body->GetType() != b2_dynamicBody && std::isfinite(i->x * scale) &&
                std::isfinite(i->y * scale))
                object->SetPosition(i->x * scale, i->y * scale);
        }
        i = next;
    }
}

void CPhysicsWorld::PrepareStep()
{
    particles.Compact();
    for (b2Body* body = m_world->GetBodyList(); body != nullptr;) {
        // The next body is read first, so the walk never depends on a body that freeing its object
        // may take out of the list.
        b2Body* next = body->GetNext();
        auto* instance = reinterpret_cast<CInstance*>(body->GetUserData().pointer);
        if (instance != nullptr && instance->physicsObject != nullptr) {
            CPhysicsObject* object = instance->physicsObject;
            // Instances marked destroyed lose both their body and their record here, before the
            // step, so their bodies take no part in it.
            if ((instance->flags & INSTANCE_DESTROYED) != 0) {
                object->Free();
                delete object;
                instance->physicsObject = nullptr;
            } else {
                object->previousX = body->GetPosition().x;
                object->previousY = body->GetPosition().y;
            }
        }
        body = next;
    }
}

void CPhysicsWorld::SyncInstances()
{
    // This converts metres back to pixels. With scale 0.1, a body at (3, 4) metres puts the
    // instance at (30, 40) before its offset is added.
    const float inverse = 1.0f / scale;
    for (b2Body* body = m_world->GetBodyList(); body != nullptr; body = body->GetNext()) {
        auto* instance = reinterpret_cast<CInstance*>(body->GetUserData().pointer);
        if (instance == nullptr || instance->physicsObject == nullptr)
            continue;
        const CPhysicsObject* object = instance->physicsObject;
        const float a = body->GetAngle();
        float ox = object->offsetX;
        float oy = object->offsetY;
        // The offset is in pixels and turns with the body: an offset of (10, 0) at an angle of π/2
        // becomes (0, 10).
        if (ox != 0.0f || oy != 0.0f) {
            const float c = std::cos(a);
            const float s = std::sin(a);
            const float rx = ox * c - oy * s;
            oy = ox * s + oy * c;
            ox = rx;
        }
        instance->SetPosition(body->GetPosition().x * inverse + ox, body->GetPosition().y * inverse + oy);
        // Radians become degrees with the sign flipped, so a body angle of π/2 gives an image
        // angle of -90.
        instance->SetImageAngle(a * (-180.0f / 3.1415927f));
        // The bounding box and collision data are marked stale, so later queries use the new
        // position and angle.
        instance->flags |= INSTANCE_BBOX_DIRTY;
        Collision_MarkDirty(instance);
    }
}

void CPhysicsWorld::DispatchCollisionEvents()
{
    // Records are popped until the stack is empty. A record whose fixture has no instance is
    // dropped without any events.
    while (PhysicsContact* record = contacts.Pop()) {
        CInstance* a = PhysicsFixture_Instance(record->fixtureA);
        CInstance* b = PhysicsFixture_Instance(record->fixtureB);
        if (a == nullptr || b == nullptr)
            continue;
        // The record is set only while the two events run, so contact queries made from their code
        // find it, and later queries find nothing.
        currentContact = record;
        if ((a->flags & INSTANCE_DESTROYED) == 0 && (b->flags & INSTANCE_DESTROYED) == 0) {
            // Both events are of the pair as it touched: an object change
            // in the first does not change which event the second is.
            const int32_t objectA = a->object_index;
            const int32_t objectB = b->object_index;
            PerformEventInstance(a, b, EVENT_COLLISION, objectB);
            PerformEventInstance(b, a, EVENT_COLLISION, objectA);
        }
        currentContact = nullptr;
    }
}

void CPhysicsWorld::DestroyBody(CPhysicsObject* object)
{
    b2Body* body = object->body;
    if (body == nullptr)
        return;
    // Joints go first, then every contact record that names one of the body's fixtures. This way
    // no record left for dispatch refers to a fixture the library frees along with the body.
    PhysicsJoint_DeleteAttached(body);
    for (b2Fixture* fixture = body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
        contacts.ForgetFixture(fixture);
    m_world->DestroyBody(body);
    object->body = nullptr;
    // Afterwards the object has no body and no bindings, so a second call returns at the null
    // check.
    object->bindings.clear();
}

void CPhysicsWorld::ForgetFixtureContacts(const b2Fixture* fixture) { contacts.ForgetFixture(fixture); }

const PhysicsWorldManifold* CPhysicsWorld::ContactManifold(const CInstance* instance, int32_t index,
                                                           int32_t* point) const
{
    const PhysicsContact* record = currentContact;
    // Answers come only while a collision event runs, only for one of the pair's two instances,
    // and only for a non-negative index.
    if (record == nullptr || instance == nullptr || index < 0)
        return nullptr;
    if (PhysicsFixture_Instance(record->fixtureA) != instance && PhysicsFixture_Instance(record->fixtureB) != instance)
        return nullptr;
    // The index counts points across all manifolds. With point counts {2, 1}, index 1 is point 1
    // of manifold 0, index 2 is point 0 of manifold 1, and index 3 finds nothing.
    int32_t before = 0;
    for (int32_t m = 0; m < record->manifoldCount; ++m) {
        const int32_t points = record->pointCounts[m];
        if (before + points > index) {
            *point = index - before;
            return &record->worldManifolds[m];
        }
        before += points;
    }
    return nullptr;
}

int32_t CPhysicsWorld::GetContactPointCount(const CInstance* instance) const
{
    const PhysicsContact* record = currentContact;
    if (record == nullptr || instance == nullptr)
        return 0;
    if (PhysicsFixture_Instance(record->fixtureA) != instance && PhysicsFixture_Instance(record->fixtureB) != instance)
        return 0;
    // This is the number of indices ContactManifold accepts: the sum of the point counts of every
    // manifold.
    int32_t total = 0;
    for (int32_t m = 0; m < record->manifoldCount; ++m)
        total += record->pointCounts[m];
    return total;
}

bool CPhysicsWorld::GetContactPoint(const CInstance* instance, int32_t index, float* x, float* y) const
{
    int32_t point = 0;
    const PhysicsWorldManifold* manifold = ContactManifold(instance, index, &point);
    if (manifold == nullptr)
        return false;
    // The library gives the point in metres, and dividing by the scale turns it into pixels.
    const float inverse = 1.0f / scale;
    *x = (point == 0 ? manifold->point0X : manifold->point1X) * inverse;
    *y = (point == 0 ? manifold->point0Y : manifold->point1Y) * inverse;
    return true;
}

bool CPhysicsWorld::GetContactNormal(const CInstance* instance, int32_t index, float* x, float* y) const
{
    int32_t point = 0;
    // The normal is a unit direction shared by the manifold's points, so it is neither scaled nor
    // chosen by `point`.
    const PhysicsWorldManifold* manifold = ContactManifold(instance, index, &point);
    if (manifold == nullptr)
        return false;
    *x = manifold->normalX;
    *y = manifold->normalY;
    return true;
}

// The calls of the room, step and instance code.

CPhysicsWorld* PhysicsWorld_Create(float pixelsToMetres, int32_t updateSpeed)
{
    // A scale the library cannot work in gives the room no world.
    if (!(pixelsToMetres > 0.0f) || !std::isfinite(pixelsToMetres))
        return nullptr;
    return new CPhysicsWorld(pixelsToMetres, updateSpeed);
}

CPhysicsWorld* PhysicsWorld_Copy(const CPhysicsWorld* source)
{
    // A null source gives no world.
    return source != nullptr ? new CPhysicsWorld(*source) : nullptr;
}

void PhysicsWorld_SetGravity(CPhysicsWorld* world, float x, float y)
{
    // Non-finite gravity is ignored, and the world keeps its old value.
    if (world != nullptr && std::isfinite(x) && std::isfinite(y))
        world->SetGravity(x, y);
}

void PhysicsWorld_Delete(CPhysicsWorld* world) { delete world; }

void PhysicsWorld_Update(CPhysicsWorld* world, int32_t rate, bool physicsFlag)
{
    if (world != nullptr)
        world->Update(rate, physicsFlag);
}

// This only reports whether the record has a body; it changes nothing.
bool PhysicsObject_StepBegin(CPhysicsObject* record) { return record != nullptr && record->body != nullptr; }

// The library's checks cannot be redirected (they end the process); every
// value is checked before it reaches the library instead.
void Physics_SetAssertHandler() {}

// Without a world the scale is 1, so conversions leave values unchanged.
float PhysicsWorld_GetScale(CPhysicsWorld* world) { return world != nullptr ? world->scale : 1.0f; }

void PhysicsWorld_DestroyBody(CPhysicsWorld*, CPhysicsObject* body)
{
    // The body leaves the world it was made in, which is not always the
    // world of the room the caller has at hand.
    if (body != nullptr) {
        body->Free();
        delete body;
    }
}

void PhysicsObject_Free(CPhysicsObject* body)
{
    if (body != nullptr) {
        // A null body is accepted and does nothing.
        body->Free();
        delete body;
    }
}
