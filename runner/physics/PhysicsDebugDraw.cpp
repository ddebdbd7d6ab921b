// Debug drawing of a world and the outline of one body.
#include "runner/physics/PhysicsDebugDraw.h"

#include <box2d/b2_body.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_joint.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_pulley_joint.h>

#include "runner/graphics/Colour.h"
#include "runner/graphics/DrawState.h"
#include "runner/graphics/Primitive.h"
#include "runner/physics/PhysicsObject.h"
#include "runner/physics/PhysicsWorld.h"
#include "runner/physics/PhysicsWorldClass.h"

namespace {

void SetLibraryColour(const b2Color& colour)
{
    // Each channel of the library's colour is scaled to a byte and masked to eight bits before it
    // is packed for the engine.
    Draw_SetColour(Colour_FromBytes(int32_t(colour.r * 256.0f) & 0xFF, int32_t(colour.g * 256.0f) & 0xFF,
                                    int32_t(colour.b * 256.0f) & 0xFF));
}

}  // namespace

void PhysicsDebugRender::DrawPolygon(const b2Vec2* vertices, int32 count, const b2Color& colour)
{
    SetLibraryColour(colour);
    for (int32 i = 0; i < count; ++i) {
        const b2Vec2& a = vertices[i];
        const b2Vec2& b = vertices[(i + 1) % count];
        // The last vertex is joined back to the first through the modulo, which closes the
        // outline. With a count of zero nothing is drawn.
        Draw_Line(Pixels(a.x), Pixels(a.y), Pixels(b.x), Pixels(b.y));
    }
}

void PhysicsDebugRender::DrawSolidPolygon(const b2Vec2* vertices, int32 count, const b2Color& colour)
{
    SetLibraryColour(colour);
    // The polygon is drawn as a fan of triangles from vertex 0. This gives count − 2 triangles:
    // one for 3 vertices, none for fewer. The final false matches the filled drawing that
    // DrawPoint's comment describes.
    for (int32 i = 1; i + 1 < count; ++i)
        Draw_Triangle(Pixels(vertices[0].x), Pixels(vertices[0].y), Pixels(vertices[i].x), Pixels(vertices[i].y),
                      Pixels(vertices[i + 1].x), Pixels(vertices[i + 1].y), false);
}

void PhysicsDebugRender::DrawCircle(const b2Vec2& centre, float radius, const b2Color& colour)
{
    SetLibraryColour(colour);
    // This is the same ellipse call as DrawSolidCircle except that the last flag is true, which is
    // the only thing telling the outline apart from the filled form.
    Draw_Ellipse(Pixels(centre.x - radius), Pixels(centre.y - radius), Pixels(centre.x + radius),
                 Pixels(centre.y + radius), true);
}

// The axis argument is ignored, so solid circles show no orientation line.
void PhysicsDebugRender::DrawSolidCircle(const b2Vec2& centre, float radius, const b2Vec2&, const b2Color& colour)
{
    SetLibraryColour(colour);
    Draw_Ellipse(Pixels(centre.x - radius), Pixels(centre.y - radius), Pixels(centre.x + radius),
                 Pixels(centre.y + radius), false);
}

void PhysicsDebugRender::DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& colour)
{
    SetLibraryColour(colour);
    Draw_Line(Pixels(p1.x), Pixels(p1.y), Pixels(p2.x), Pixels(p2.y));
}

void PhysicsDebugRender::DrawTransform(const b2Transform& transform)
{
    // Two axis lines, each 0.4 metres long, are drawn from the body's origin. The first follows
    // the rotation's x axis (c, s) and the second its y axis (−s, c), each in its own colour.
    const b2Vec2 p = transform.p;
    const float c = transform.q.c;
    const float s = transform.q.s;
    Draw_SetColour(255);
    Draw_Line(Pixels(p.x), Pixels(p.y), Pixels(p.x + 0.4f * c), Pixels(p.y + 0.4f * s));
    Draw_SetColour(255u << 16);
    Draw_Line(Pixels(p.x), Pixels(p.y), Pixels(p.x - 0.4f * s), Pixels(p.y + 0.4f * c));
}

void PhysicsDebugRender::DrawPoint(const b2Vec2& p, float size, const b2Color& colour)
{
    // Points (centres of mass of particles) as a small filled circle.
    SetLibraryColour(colour);
    const float half = size * 0.5f;
    // The size is applied in pixels around the converted centre and is not scaled, so points keep
    // the same on-screen size at any scale.
    Draw_Ellipse(Pixels(p.x) - half, Pixels(p.y) - half, Pixels(p.x) + half, Pixels(p.y) + half, false);
}

uint32_t PhysicsDebug_LibraryFlags(uint32_t scriptFlags)
{
    // Script bits 1, 2, 4, 8 and 64 each map to one library flag, and all other bits are ignored.
    // For example, script flags 5 give the shape and centre-of-mass bits.
    uint32_t flags = 0;
    if ((scriptFlags & 1) != 0)
        flags |= b2Draw::e_shapeBit;
    if ((scriptFlags & 2) != 0)
        flags |= b2Draw::e_jointBit;
    if ((scriptFlags & 4) != 0)
        flags |= b2Draw::e_centerOfMassBit;
    if ((scriptFlags & 8) != 0)
        flags |= b2Draw::e_aabbBit;
    if ((scriptFlags & 64) != 0)
        flags |= b2Draw::e_pairBit;
    return flags;
}

void PhysicsWorld_DrawDebug(CPhysicsWorld* world, uint32_t flags)
{
    if (world != nullptr)
        world->DrawDebug(flags);
}

// Unlike the library view, this draws one body directly, with the caller's factor in place of
// 1/scale, in whatever colour is current. Only circle and polygon fixtures are drawn.
void PhysicsObject_DrawDebug(CPhysicsObject* object, float factor)
{
    const b2Body* body = object != nullptr ? object->body : nullptr;
    if (body == nullptr)
        return;
    const b2Vec2 p = body->GetPosition();
    const b2Rot rotation(body->GetAngle());
    for (const b2Fixture* fixture = body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext()) {
        const b2Shape* shape = fixture->GetShape();
        if (shape->GetType() == b2Shape::e_circle) {
            const float r = shape->m_radius;
            // The circle is placed at the body's position, with the current colour and the outline
            // flag set.
            Draw_Ellipse((p.x - r) * factor, (p.y - r) * factor, (p.x + r) * factor, (p.y + r) * factor, true);
        } else if (shape->GetType() == b2Shape::e_polygon) {
            const auto* polygon = static_cast<const b2PolygonShape*>(shape);
            for (int32 i = 0; i < polygon->m_count; ++i) {
                // Polygon vertices are in body space, so each is rotated by the body's angle and
                // moved to its position before scaling.
                const b2Vec2 a = p + b2Mul(rotation, polygon->m_vertices[i]);
                const b2Vec2 b = p + b2Mul(rotation, polygon->m_vertices[(i + 1) % polygon->m_count]);
                Draw_Line(a.x * factor, a.y * factor, b.x * factor, b.y * factor);
            }
        }
    }
    for (const b2JointEdge* edge = body->GetJointList(); edge != nullptr; edge = edge->next) {
        b2Joint* joint = edge->joint;
        const b2Vec2 a = joint->GetAnchorA();
        const b2Vec2 b = joint->GetAnchorB();
        switch (joint->GetType()) {
        case e_revoluteJoint: {
            const float x = a.x * factor;
            const float y = a.y * factor;
            // The revolute anchor is marked with a cross 4 pixels wide, of fixed size whatever the
            // factor.
            Draw_Line(x - 2.0f, y - 2.0f, x + 2.0f, y + 2.0f);
            Draw_Line(x - 2.0f, y + 2.0f, x + 2.0f, y - 2.0f);
            break;
        }
        case e_prismaticJoint:
            // A prismatic joint is drawn from anchor A to this body's position.
            Draw_Line(a.x * factor, a.y * factor, p.x * factor, p.y * factor);
            break;
        case e_distanceJoint:
            Draw_Line(a.x * factor, a.y * factor, b.x * factor, b.y * factor);
            break;
        case e_pulleyJoint: {
            const auto* pulley = static_cast<const b2PulleyJoint*>(joint);
            const b2Vec2 groundA = pulley->GetGroundAnchorA();
            const b2Vec2 groundB = pulley->GetGroundAnchorB();
            // Each body draws only its own rope, from its anchor to its ground anchor. The line
            // between the two ground anchors is drawn from both bodies' calls.
            if (joint->GetBodyA() == body)
                Draw_Line(a.x * factor, a.y * factor, groundA.x * factor, groundA.y * factor);
            else
                Draw_Line(b.x * factor, b.y * factor, groundB.x * factor, groundB.y * factor);
            Draw_Line(groundA.x * factor, groundA.y * factor, groundB.x * factor, groundB.y * factor);
            break;
        }
        default:
            break;
        }
    }
}
