// Binding fixture definitions to instances, and the collision categories
// that decide which bodies touch.
#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "runner/core/Error.h"
#include "runner/data/SpriteTable.h"
#include "runner/object/EventTable.h"
#include "runner/object/Instance.h"
#include "runner/object/InstanceTargets.h"
#include "runner/object/Object.h"
#include "runner/physics/PhysicsFixture.h"
#include "runner/physics/PhysicsObject.h"
#include "runner/physics/PhysicsWorld.h"
#include "runner/physics/PhysicsWorldClass.h"
#include "runner/object/RoomInstances.h"

namespace {

// The objects that have a collision event with the object, or it with
// them (each pair once).
std::vector<int32_t> CollisionPartners(int32_t objectIndex)
{
    // Partners are collected in the order of the pair table, with no removal of repeats. An object
    // paired with itself counts itself once as a partner, because the objectA test matches first
    // and takes objectB.
    std::vector<int32_t> partners;
    // The whole pair table is scanned on every call. CategoryKey makes one call per step up the
    // parent chain, so a deep chain rescans the table once for each level.
    for (int32_t i = 0; i < CollisionPairCount; ++i) {
        const CollisionPair& pair = CollisionPairs[i];
        int32_t other = -1;
        if (pair.objectA == objectIndex)
            other = pair.objectB;
        else if (pair.objectB == objectIndex)
            other = pair.objectA;
        else
            continue;
        // A pair whose other side is -1 matches the object but adds no partner, so it does not
        // raise the count that CategoryKey compares.
        if (other != -1)
            partners.push_back(other);
    }
    return partners;
}

// Gives a printable object name for error messages. An index with no object, or an object with no
// name, reads as "<undefined>".
const char* ObjectNameOf(int32_t objectIndex)
{
    const CObject* object = Object_FindByIndex(objectIndex);
    return object != nullptr && object->name != nullptr ? object->name : "<undefined>";
}

}  // namespace

// Climbs from the object through its parents while each parent exists and has as many collision
// partners as the object itself, and returns the highest object reached. Children that share such
// a parent therefore share one key, and so one category slot. Example: object 5 has 2 partners,
// its parent 3 has 2 partners, and 3's parent 1 has 4 partners; the climb stops at 3, so the key
// is 3. Only the counts are compared, not which objects the partners are.
int32_t CPhysicsWorld::CategoryKey(int32_t objectIndex, int32_t partners) const
{
    int32_t key = objectIndex;
    // The fixed bound ends the climb after 100000 steps, even if the parent links lead back on
    // themselves.
    for (int32_t guard = 0; guard < 100000; ++guard) {
        const CObject* object = Object_FindByIndex(key);
        // The climb stops at an object that cannot be found, that has a negative parent index, or
        // whose parent index names no object.
        if (object == nullptr || object->parentIndex < 0 || Object_FindByIndex(object->parentIndex) == nullptr)
            break;
        // A parent with a different partner count keeps the current key, so it is never merged
        // with this object's category.
        if (int32_t(CollisionPartners(object->parentIndex).size()) != partners)
            break;
        key = object->parentIndex;
    }
    return key;
}

// Returns the slot already keyed to `key`. Otherwise it claims the first free slot, one whose key
// is -1, and returns it. When every one of the PHYSICS_CATEGORY_SLOTS slots is taken, it shows an
// error naming the object and returns -1. Example: slots 0 and 1 are in use and a new key arrives;
// it gets slot 2 with category bit 4.
int32_t CPhysicsWorld::CategorySlot(int32_t key)
{
    for (int32_t i = 0; i < PHYSICS_CATEGORY_SLOTS; ++i)
        if (categories[i].key == key)
            return i;
    for (int32_t i = 0; i < PHYSICS_CATEGORY_SLOTS; ++i)
        if (categories[i].key == -1) {
            // Each slot owns the single bit 1 << i, so categories never overlap. The mask starts
            // empty, and GetCollisionCategory fills it in as partners gain slots.
            categories[i] = PhysicsCategorySlot{key, 1u << i, 0};
            return i;
        }
    char message[512];
    std::snprintf(message, sizeof message,
                  "Unable to assign a collision category for object %s.\nConsider using parenting to reduce "
                  "collision overheads where possible.",
                  ObjectNameOf(key));
    Error_Show(message, false);
    return -1;
}

// Objects with no collision events get -1, and binding then gives their fixtures category 0 and
// mask 0. Otherwise the object's slot is found or claimed. The slot is then linked both ways with
// each partner that already has a slot, matching slot keys against the partner's own object index.
// A partner without a slot yet is linked later, when it binds and finds this slot in turn.
int32_t CPhysicsWorld::GetCollisionCategory(int32_t objectIndex)
{
    const std::vector<int32_t> partners = CollisionPartners(objectIndex);
    if (partners.empty())
        return -1;
    const int32_t slot = CategorySlot(CategoryKey(objectIndex, int32_t(partners.size())));
    if (slot < 0)
        return -1;
    for (int32_t partner : partners)
        for (PhysicsCategorySlot& other : categories)
            if (other.key == partner) {
                // Example: this slot has category 1 and the partner's slot has category 4. This
                // slot's mask gains 4 and the partner's mask gains 1, so each side lets the other
                // collide.
                categories[slot].mask |= other.category;
                other.mask |= categories[slot].category;
            }
    return slot;
}

// Compares every slot's category and mask with the words last recorded in m_appliedWords, and
// records the new words as it goes. It returns true if any slot differed. A second call with no
// slot change in between returns false.
bool CPhysicsWorld::CategoryWordsChanged()
{
    bool changed = false;
    for (int32_t i = 0; i < PHYSICS_CATEGORY_SLOTS; ++i)
        if (categories[i].category != m_appliedWords[i][0] || categories[i].mask != m_appliedWords[i][1]) {
            m_appliedWords[i][0] = categories[i].category;
            m_appliedWords[i][1] = categories[i].mask;
            changed = true;
        }
    return changed;
}

// Visits every body in the world. For a body owned by an instance with a category slot, it packs
// that slot's category and mask. Each fixture whose user data differs from the packed words is
// rewritten, so only fixtures with stale words are touched. Bodies with no instance, no physics
// object or slot -1 are skipped.
void CPhysicsWorld::RefreshFilters()
{
    for (b2Body* body = m_world->GetBodyList(); body != nullptr; body = body->GetNext()) {
        // The body's user data holds its owning instance, as stored when PhysicsWorld_Bind created
        // the body.
        auto* instance = reinterpret_cast<CInstance*>(body->GetUserData().pointer);
        if (instance == nullptr || instance->physicsObject == nullptr || instance->physicsObject->categorySlot < 0)
            continue;
        const PhysicsCategorySlot& slot = categories[instance->physicsObject->categorySlot];
        const uintptr_t words = PhysicsFixture_PackCategoryWords(slot.category, slot.mask);
        for (b2Fixture* fixture = body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
            if (fixture->GetUserData().pointer != words)
                PhysicsFixture_SetCategoryWords(fixture, slot.category, slot.mask);
    }
}

// Does nothing when any pointer is null, and drops the fixture id that the bind returns.
void PhysicsWorld_BindFixture(CPhysicsWorld* world, CPhysicsFixture* fixture, CInstance* instance, float offsetX,
                              float offsetY)
{
    if (world != nullptr && fixture != nullptr && instance != nullptr)
        PhysicsWorld_Bind(world, fixture, instance, offsetX, offsetY);
}

// Checks the definition against the instance, then gets the instance's collision category. The
// fixture goes onto the instance's existing body, or onto a new body placed from the instance's
// position, angle and offset. Returns the id from AddFixture, or -1 when the points, the shape or
// the numbers are rejected.
int32_t PhysicsWorld_Bind(CPhysicsWorld* world, CPhysicsFixture* fixture, CInstance* instance, float offsetX,
                          float offsetY)
{
    // Nothing is created when the definition's points cannot be applied for this instance.
    if (!fixture->ApplyPoints(instance))
        return -1;
    const b2Shape* shape = fixture->Shape();
    if (shape == nullptr) {
        char message[512];
        const char* name =
            instance->object != nullptr && instance->object->name != nullptr ? instance->object->name : "<undefined>";
        std::snprintf(message, sizeof message, "No fixture shape data present for %s\n", name);
        Error_ShowMessage(message, true);
        return -1;
    }
    // Every number that feeds the body's position and angle must be finite before anything is
    // created in the world.
    if (!std::isfinite(offsetX) || !std::isfinite(offsetY) || !std::isfinite(instance->x) ||
        !std::isfinite(instance->y) || !std::isfinite(instance->image_angle)) {
        Error_Show("A physics body needs a finite position, angle and offset", false);
        return -1;
    }
    // The category is taken before the fixture is made. Getting it can add bits to other slots'
    // masks, which is what the refresh at the end of the new-body path picks up.
    const int32_t slot = world->GetCollisionCategory(instance->object_index);
    const uint32_t category = slot >= 0 ? world->categories[slot].category : 0;
    const uint32_t mask = slot >= 0 ? world->categories[slot].mask : 0;
    b2FixtureDef definition = fixture->definition;
    definition.shape = shape;
    // The fixture's user data carries the packed category words. RefreshFilters compares against
    // them later to find fixtures whose words are out of date.
    definition.userData.pointer = PhysicsFixture_PackCategoryWords(category, mask);
    // The body type comes from the definition. Any density above 0 makes a dynamic body; otherwise
    // the kinematic flag picks kinematic, and static is left. Example: density 0 with kinematic
    // unset gives a static body.
    const b2BodyType kind = definition.density > 0.0f ? b2_dynamicBody
                            : fixture->kinematic      ? b2_kinematicBody
                                                      : b2_staticBody;
    // When the instance already has a body, the type is set only while the body has no fixtures,
    // so the first fixture decides it. The offset arguments play no part on this path.
    if (CPhysicsObject* object = instance->physicsObject) {
        if (object->body->GetFixtureList() == nullptr)
            object->body->SetType(kind);
        return object->AddFixture(object->body->CreateFixture(&definition));
    }
    // The angle in degrees is negated and turned into radians. Example: an image_angle of 90 gives
    // about -1.5708.
    const float a = instance->image_angle * (-3.1415927f / 180.0f);
    float rx = offsetX;
    float ry = offsetY;
    // The offset is rotated by the body angle. A zero offset skips the trigonometry. Example:
    // offset (10, 0) at angle 90 gives a = -pi/2, so rx = 0 and ry = -10, and the body sits at (x,
    // y + 10) times the scale.
    if (offsetX != 0.0f || offsetY != 0.0f) {
        rx = offsetX * std::cos(a) - offsetY * std::sin(a);
        ry = offsetX * std::sin(a) + offsetY * std::cos(a);
    }
    b2BodyDef body;
    body.type = kind;
    body.angle = a;
    // Pixel coordinates minus the rotated offset, multiplied by the world's scale to give world
    // units.
    body.position.Set((instance->x - rx) * world->scale, (instance->y - ry) * world->scale);
    body.linearDamping = fixture->linearDamping;
    body.angularDamping = fixture->angularDamping;
    body.awake = fixture->awake;
    body.userData.pointer = reinterpret_cast<uintptr_t>(instance);
    b2Body* made = world->World()->CreateBody(&body);
    // The new body is recorded on the instance together with its category slot. RefreshFilters
    // reads that slot through the instance.
    auto* object = new CPhysicsObject(world, made, slot, offsetX, offsetY);
    instance->physicsObject = object;
    const int32_t id = object->AddFixture(made->CreateFixture(&definition));
    // Bodies change their words only when a slot gained bits; a room of
    // many instances binds without walking every body each time.
    if (world->CategoryWordsChanged())
        world->RefreshFilters();
    return id;
}

// Finds the fixture definition and the current room's world, reporting and returning -1 when
// either is missing. It then binds the definition to every target instance that is neither
// destroyed nor deactivated. The result is the fixture id from the last instance visited, or -1
// when none qualified.
int32_t PhysicsFixture_BindToTarget(CInstance* self, int32_t fixtureId, int32_t target, float offsetX, float offsetY)
{
    CPhysicsFixture* fixture = PhysicsFixture_Find(fixtureId);
    if (fixture == nullptr) {
        Error_Show("The physics fixture does not exist", false);
        return -1;
    }
    CPhysicsWorld* world = RoomInstances_CurrentWorld();
    if (world == nullptr) {
        Error_Show("Cannot bind a fixture if no physics world exists for the current room", false);
        return -1;
    }
    int32_t result = -1;
    CInstanceIterator it;
    it.Begin(target, self, self, false);
    for (CInstance* instance = it.Current(); instance != nullptr; it.Next(), instance = it.Current())
        if ((instance->flags & (INSTANCE_DESTROYED | INSTANCE_DEACTIVATED)) == 0)
            result = PhysicsWorld_Bind(world, fixture, instance, offsetX, offsetY);
    return result;
}

// Builds the body an object's own shape data describes. It returns quietly when there is no
// object, when the object does not use physics, when the sprite frame count is negative, or when
// the room has no world. Shape kind 0 is treated as a circle and any other kind as a polygon. A
// temporary definition is filled, bound, then deleted.
void PhysicsWorld_BuildInstanceBody(CInstance* instance, CRoomInstances* room)
{
    const CObject* object = instance->object;
    if (object == nullptr)
        return;
    if (!object->usesPhysics || Sprite_GetFrameCount(instance->sprite_index) < 0)
        return;
    CPhysicsWorld* world = room != nullptr ? room->physicsWorld : nullptr;
    if (world == nullptr)
        return;
    const char* name = object->name != nullptr ? object->name : "<undefined>";
    const float* points = object->shapePoints;
    // The number of points, or 0 when the object has no point array or a count of 0 or less.
    const int32_t count = points != nullptr && object->shapePointCount > 0 ? object->shapePointCount : 0;
    char message[512];
    if (object->shapeKind == 0 && count < 2) {
        // A circle needs its centre and a point on its rim; without them
        // no body is built.
        std::snprintf(message, sizeof message, "Corrupt shape data for %s\n", name);
        Error_Show(message, false);
        return;
    }
    CPhysicsFixture* fixture = PhysicsFixture_Create();
    if (fixture == nullptr)
        return;
    const float s = PhysicsWorld_GetScale(world);
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    if (object->shapeKind == 0) {
        float scale = instance->image_xscale;
        // A circle with x and y scales that differ by 1e-4 or more is reported and built at scale
        // 1. Example: scales 2 and 2.00005 differ by 5e-5, so scale 2 is used.
        if (std::fabs(instance->image_xscale - instance->image_yscale) >= 1e-4f) {
            std::snprintf(message, sizeof message,
                          "Image scale for physics object using circle collision should not vary across "
                          "axes: %s\n",
                          name);
            Error_Show(message, false);
            scale = 1.0f;
        }
        // The radius is points[2] times the world scale and the image scale. The offset is the
        // negated first point in pixels; the bind converts it to world units. Example: at angle 0,
        // a first point (16, 16) at scale 1 puts the body at (x + 16, y + 16).
        PhysicsFixture_SetCircleShape(fixture, points[2] * s * scale);
        offsetX = -(points[0] * scale);
        offsetY = -(points[1] * scale);
    } else {
        // Each polygon point is taken in world units and scaled on its own axis by the instance's
        // image scale.
        PhysicsFixture_SetPolygonShape(fixture);
        // A mirrored instance lists its points the other way round, so the
        // polygon keeps its winding.
        const bool reversed = instance->image_xscale * instance->image_yscale < 0.0f;
        for (int32_t i = 0; i < count; ++i) {
            // With four points reversed, the points are added in the order 3, 2, 1, 0.
            const int32_t at = reversed ? count - 1 - i : i;
            PhysicsFixture_AddPoint(fixture, points[2 * at] * s * instance->image_xscale,
                                                  points[2 * at + 1] * s * instance->image_yscale);
        }
    }
    // The material is copied before binding, so the created fixture carries it. The temporary
    // definition is deleted afterwards.
    PhysicsFixture_CopyMaterial(fixture, object);
    PhysicsWorld_BindFixture(world, fixture, instance, offsetX, offsetY);
    PhysicsFixture_Delete(fixture);
}

void PhysicsWorld_RebuildInstanceBody(CInstance* instance, CRoomInstances* room)
{
    // The body leaves the world it was made in, whichever room is current.
    if (instance->physicsObject != nullptr) {
        // The pointer is cleared so that the build below makes a new body. The bind only adds
        // fixtures to an existing body while the instance still holds one.
        PhysicsWorld_DestroyBody(room != nullptr ? room->physicsWorld : nullptr, instance->physicsObject);
        instance->physicsObject = nullptr;
    }
    if (instance->object != nullptr && instance->object->usesPhysics)
        PhysicsWorld_BuildInstanceBody(instance, room);
}
