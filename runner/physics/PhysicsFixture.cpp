// Fixture definitions: their table, shapes, points and material.
#include "runner/physics/PhysicsFixture.h"

#include <cmath>
#include <map>
#include <memory>

#include "runner/core/Error.h"
#include "runner/object/Instance.h"
#include "runner/object/Object.h"
#include "runner/physics/PhysicsValidate.h"
#include "runner/physics/PhysicsWorld.h"

namespace {

// Definitions by id; ids count on across rooms and are never reused.
struct FixtureTable {
    std::map<int32_t, std::unique_ptr<CPhysicsFixture>> byId;
    int32_t nextId = 1;
};

FixtureTable& Fixtures()
{
    // The table is built on first use and lives until the program ends, so definitions outlive any
    // room.
    static FixtureTable table;
    return table;
}

const char* InstanceObjectName(const CInstance* instance)
{
    if (instance == nullptr || instance->object == nullptr || instance->object->name == nullptr)
        return "<undefined>";
    return instance->object->name;
}

// A material value from a script or the data file the library can hold.
float NonNegative(float value) { return std::isfinite(value) && value > 0.0f ? value : 0.0f; }
// Unlike NonNegative, this keeps negative values and only replaces NaN and infinities with zero.
float FiniteOrZero(float value) { return std::isfinite(value) ? value : 0.0f; }

}  // namespace

// A new definition is a solid fixture with zero density, in category 1, with every one of the 16
// mask bits set and group 0. It has no shape until one of the Set…Shape methods is called.
CPhysicsFixture::CPhysicsFixture(int32_t fixtureId) : id(fixtureId)
{
    definition.friction = 0.2f;
    definition.restitution = 0.0f;
    definition.density = 0.0f;
    definition.isSensor = false;
    definition.filter.categoryBits = 1;
    definition.filter.maskBits = 0xFFFF;
    definition.filter.groupIndex = 0;
}

bool CPhysicsFixture::SetCircleShape(float radius)
{
    // Writing the check as a negated greater-than also rejects NaN, as well as zero and negative
    // radii.
    if (!Physics_Finite(radius) || !(radius > 0.0f))
        return false;
    kind = PhysicsShapeKind::Circle;
    m_circle.m_p.SetZero();
    m_circle.m_radius = radius;
    points.clear();
    pointCapacity = 0;
    return true;
}

bool CPhysicsFixture::SetBoxShape(float halfWidth, float halfHeight)
{
    // A box without area has no mass the library can compute.
    if (!Physics_Finite(halfWidth) || !Physics_Finite(halfHeight))
        return false;
    const b2Vec2 corners[4] = {{-halfWidth, -halfHeight}, {halfWidth, -halfHeight}, {halfWidth, halfHeight},
                               {-halfWidth, halfHeight}};
    if (!Physics_PolygonUsable(corners, 4))
        return false;
    kind = PhysicsShapeKind::Box;
    // The corners are tested with their signs as given, but the box is built from absolute half
    // sizes, so it is centred on the origin either way.
    m_polygon.SetAsBox(std::fabs(halfWidth), std::fabs(halfHeight));
    points.clear();
    pointCapacity = 0;
    return true;
}

bool CPhysicsFixture::SetEdgeShape(float x1, float y1, float x2, float y2)
{
    const b2Vec2 ends[2] = {{x1, y1}, {x2, y2}};
    if (!Physics_ChainUsable(ends, 2, false))
        return false;
    kind = PhysicsShapeKind::Edge;
    m_edge.SetTwoSided(ends[0], ends[1]);
    points.assign(ends, ends + 2);
    // An edge keeps its two ends in points, unlike a circle or a box, which clear them.
    pointCapacity = 2;
    return true;
}

void CPhysicsFixture::SetPolygonShape()
{
    kind = PhysicsShapeKind::Polygon;
    points.clear();
    pointCapacity = 8;
    // A polygon is not usable until points are added and ApplyPoints succeeds; until then Shape
    // returns null.
    m_shapeReady = false;
}

void CPhysicsFixture::SetChainShape(bool loop)
{
    kind = PhysicsShapeKind::Chain;
    closedLoop = loop;
    points.clear();
    pointCapacity = 8;
    m_chain.Clear();
    m_shapeReady = false;
}

bool CPhysicsFixture::AddPoint(float x, float y)
{
    if (kind == PhysicsShapeKind::None) {
        Error_Raise("physics_fixture_add_point called without shape having been set");
        return false;
    }
    if (!Physics_Finite(x) || !Physics_Finite(y))
        return false;
    if (kind == PhysicsShapeKind::Polygon) {
        // A polygon holds at most 8 points, and each addition is checked for convexity at once.
        // The point stays in the list even when the check fails.
        if (points.size() >= 8)
            return false;
        points.emplace_back(x, y);
        return CheckConvex();
    }
    if (kind == PhysicsShapeKind::Chain) {
        if (int32_t(points.size()) >= pointCapacity)
            pointCapacity = int32_t(points.size()) * 3 / 2;
        points.emplace_back(x, y);
        return true;
    }
    // Circle, box and edge shapes take no points.
    return false;
}

bool CPhysicsFixture::CheckConvex()
{
    const size_t n = points.size();
    if (n <= 2)
        return true;
    for (size_t i = 0; i < n; ++i) {
        const size_t j = (i + 1) % n;
        const b2Vec2 e = points[j] - points[i];
        for (size_t k = 0; k < n; ++k) {
            if (k == i || k == j)
                continue;
            const b2Vec2 d = points[k] - points[i];
            // Every other point must lie on the side of each edge where this cross product is
            // positive, with a small tolerance for points that are almost in a line. For example,
            // with edge (0,0)→(1,0) and point (1,1): d = (1,1) and e = (1,0), so 1·1 − 1·0 = 1,
            // which passes.
            if (!(d.y * e.x - d.x * e.y > -0.00001f)) {
                Error_Raise("ERROR: The polygon shape for fixture %d is concave or ordered anti-clockwise", id);
                return false;
            }
        }
    }
    return true;
}

bool CPhysicsFixture::ApplyPoints(const CInstance* instance)
{
    if (kind == PhysicsShapeKind::Polygon) {
        // A polygon needs at least three points before the library can build it.
        if (points.size() <= 2) {
            Error_Raise("Too few vertices in polygon shape fixture for %s", InstanceObjectName(instance));
            return false;
        }
        // Points closer than the library welds, or in a line, make no
        // polygon it can hold.
        if (!Physics_PolygonUsable(points.data(), int32_t(points.size()))) {
            Error_Raise("The polygon shape of fixture %d for %s has points in a line or too close together", id,
                        InstanceObjectName(instance));
            return false;
        }
        m_polygon.Set(points.data(), int32_t(points.size()));
        m_shapeReady = true;
        return true;
    }
    if (kind == PhysicsShapeKind::Chain) {
        if (!Physics_ChainUsable(points.data(), int32_t(points.size()), closedLoop)) {
            Error_Raise("The chain shape of fixture %d for %s needs %d or more points, each apart from the next", id,
                        InstanceObjectName(instance), closedLoop ? 3 : 2);
            return false;
        }
        // The library makes a chain only once; it is cleared before each
        // bind makes it again.
        m_chain.Clear();
        // The chain needs at least two points here, so the ghost vertices below can read points[n
        // − 2].
        const int32_t n = int32_t(points.size());
        if (closedLoop) {
            m_chain.CreateLoop(points.data(), n);
        } else {
            // Ghost vertices continue the end segments straight on.
            const b2Vec2 before = points[0] + (points[0] - points[1]);
            // For example, an open chain (0,0), (1,0), (3,0) gets ghost vertices at (−1,0) before
            // and (5,0) after.
            const b2Vec2 after = points[size_t(n - 1)] + (points[size_t(n - 1)] - points[size_t(n - 2)]);
            m_chain.CreateChain(points.data(), n, before, after);
        }
        m_shapeReady = true;
        return true;
    }
    // Circles, boxes and edges are complete when set, so there is nothing to apply.
    return true;
}

const b2Shape* CPhysicsFixture::Shape() const
{
    switch (kind) {
    case PhysicsShapeKind::Circle:
        return &m_circle;
    case PhysicsShapeKind::Box:
        // A box is held as a library polygon, so it shares m_polygon with the polygon kind.
        return &m_polygon;
    case PhysicsShapeKind::Edge:
        return &m_edge;
    case PhysicsShapeKind::Polygon:
        return m_shapeReady ? &m_polygon : nullptr;
    case PhysicsShapeKind::Chain:
        return m_shapeReady ? &m_chain : nullptr;
    case PhysicsShapeKind::None:
        break;
    }
    return nullptr;
}

CPhysicsFixture* PhysicsFixture_Find(int32_t id)
{
    auto it = Fixtures().byId.find(id);
    return it != Fixtures().byId.end() ? it->second.get() : nullptr;
}

// Erasing destroys the definition. Any pointer that Create or Find returned for it no longer
// refers to a live object. An unknown id returns false.
bool PhysicsFixture_DeleteId(int32_t id) { return Fixtures().byId.erase(id) != 0; }

// The calls of the instance code, which builds an object's own fixture.

CPhysicsFixture* PhysicsFixture_Create()
{
    FixtureTable& table = Fixtures();
    // Ids start at 1 and only increase, so a deleted id is never handed out again.
    const int32_t id = table.nextId++;
    auto fixture = std::make_unique<CPhysicsFixture>(id);
    CPhysicsFixture* made = fixture.get();
    table.byId.emplace(id, std::move(fixture));
    // The table keeps ownership; the caller gets a borrowed pointer that is valid until the
    // definition is deleted.
    return made;
}

void PhysicsFixture_SetPolygonShape(CPhysicsFixture* fixture)
{
    if (fixture != nullptr)
        fixture->SetPolygonShape();
}

void PhysicsFixture_AddPoint(CPhysicsFixture* fixture, float x, float y)
{
    if (fixture != nullptr)
        fixture->AddPoint(x, y);
}

void PhysicsFixture_SetCircleShape(CPhysicsFixture* fixture, float radius)
{
    if (fixture != nullptr)
        fixture->SetCircleShape(radius);
}

void PhysicsFixture_CopyMaterial(CPhysicsFixture* fixture, const CObject* object)
{
    if (fixture == nullptr || object == nullptr)
        return;
    // The data file's values are outside input: each is made one the
    // library can hold.
    fixture->linearDamping = NonNegative(object->linearDamping);
    fixture->angularDamping = NonNegative(object->angularDamping);
    fixture->definition.isSensor = object->sensor;
    fixture->definition.filter.groupIndex = int16_t(object->collisionGroup);
    fixture->definition.density = NonNegative(object->density);
    fixture->definition.restitution = FiniteOrZero(object->restitution);
    fixture->SetFriction(FiniteOrZero(object->friction));
    fixture->awake = object->awake;
    // Kinematic is only ever switched on here, never cleared, so a definition that was already
    // kinematic stays kinematic.
    if (object->kinematic)
        fixture->kinematic = true;
}

void PhysicsFixture_Delete(CPhysicsFixture* fixture)
{
    // A null fixture is ignored. Otherwise the definition is destroyed through its id, and the
    // pointer passed in must not be used afterwards.
    if (fixture != nullptr)
        PhysicsFixture_DeleteId(fixture->id);
}
