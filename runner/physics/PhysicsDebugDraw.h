#pragma once
// The library's debug view of a world drawn with the engine's primitives in
// room pixels (library coordinates times 1/scale), in colours the library
// chooses; used only while a script asks for it from a draw event.

#include <box2d/b2_draw.h>

#include <cstdint>

class PhysicsDebugRender : public b2Draw {
public:
    explicit PhysicsDebugRender(const float* scale) : m_scale(scale) {}
    void DrawPolygon(const b2Vec2* vertices, int32 count, const b2Color& colour) override;
    void DrawSolidPolygon(const b2Vec2* vertices, int32 count, const b2Color& colour) override;
    void DrawCircle(const b2Vec2& centre, float radius, const b2Color& colour) override;
    void DrawSolidCircle(const b2Vec2& centre, float radius, const b2Vec2& axis, const b2Color& colour) override;
    void DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& colour) override;
    void DrawTransform(const b2Transform& transform) override;
    void DrawPoint(const b2Vec2& p, float size, const b2Color& colour) override;

private:
    float Pixels(float metres) const { return metres / *m_scale; }
    const float* m_scale;
};

// The library's draw flags for the scripts' phy_debug_render_ flags.
uint32_t PhysicsDebug_LibraryFlags(uint32_t scriptFlags);
