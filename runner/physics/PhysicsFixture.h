#pragma once
// Fixture definitions that scripts describe once and bind to any number of
// instances: a shape (circle, box, edge, polygon or chain), its points in
// metres and the material. Ids start at 1 and are never reused. Every
// value reaches the library only after it was checked here, so a bad shape
// is an error report rather than a failed library check. Main thread only.

#include <box2d/b2_chain_shape.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_edge_shape.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>

#include <cstdint>
#include <vector>

class CInstance;

enum class PhysicsShapeKind : int32_t { None, Circle, Box, Edge, Polygon, Chain };

class CPhysicsFixture {
public:
    explicit CPhysicsFixture(int32_t id);

    // False (shape unchanged) for a value the library cannot take.
    bool SetCircleShape(float radius);
    bool SetBoxShape(float halfWidth, float halfHeight);
    bool SetEdgeShape(float x1, float y1, float x2, float y2);
    void SetPolygonShape();
    void SetChainShape(bool closedLoop);
    // Appends a polygon or chain point; false when refused (no such shape,
    // a full polygon, a concave or anti-clockwise polygon).
    bool AddPoint(float x, float y);
    // Makes the library shape from the point list; false (with a report)
    // when the points do not make one.
    bool ApplyPoints(const CInstance* instance);
    // The shape for the library, null when none.
    const b2Shape* Shape() const;

    void SetFriction(float value) { definition.friction = value < 0.0f ? 0.0f : value; }

    int32_t id;
    PhysicsShapeKind kind = PhysicsShapeKind::None;
    float linearDamping = 0.0f;
    float angularDamping = 0.0f;
    bool awake = true;
    bool kinematic = false;
    bool closedLoop = false;
    std::vector<b2Vec2> points;
    int32_t pointCapacity = 0;
    b2FixtureDef definition;

private:
    bool CheckConvex();
    b2CircleShape m_circle;
    b2PolygonShape m_polygon;
    b2EdgeShape m_edge;
    b2ChainShape m_chain;
    bool m_shapeReady = false;
};

CPhysicsFixture* PhysicsFixture_Find(int32_t id);
bool PhysicsFixture_DeleteId(int32_t id);
// Binds the definition to every live instance the target names (the
// caller standing for self and other); the last binding id, or -1.
int32_t PhysicsFixture_BindToTarget(CInstance* self, int32_t fixtureId, int32_t target, float offsetX,
                                    float offsetY);
