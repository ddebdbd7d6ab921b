/*
 * Draws particle systems with the batcher. Each particle is drawn with its type's sprite if one
 * exists, otherwise with the data file's own image for the type's shape, otherwise with a built-in
 * 64 x 64 shape texture from Particle_CreateTextures. DrawRange walks a system's particles in draw
 * order and keeps a TypeLook cache, so consecutive particles of one type resolve their look once.
 * It also switches the blend mode only when additive changes. A system can be drawn as a layer
 * element or by depth, and ParticleSystem_MaxDrawDepth finds the next automatic depth below a
 * given one.
 */
#include "runner/particles/ParticleDraw.h"

#include <cmath>

#include "runner/data/Sprite.h"
#include "runner/data/SpriteDraw.h"
#include "runner/data/SpriteTable.h"
#include "runner/graphics/Batcher.h"
#include "runner/graphics/DrawDepth.h"
#include "runner/graphics/EmbeddedImage.h"
#include "runner/graphics/EmbeddedImageData.h"
#include "runner/graphics/RenderState.h"
#include "runner/graphics/TextureObject.h"
#include "runner/graphics/TextureQuads.h"
#include "runner/particles/Particles.h"
#include "runner/particles/ParticleSystem.h"
#include "runner/particles/ParticleType.h"
#include "runner/room/Layer.h"

namespace {

constexpr float kDegreesToRadians = 0.017453292f;
// Primitive and vertex-format codes passed to VertexBatchReserve for the shape quads.
constexpr int kTriangleList = 4;
constexpr int32_t kTexturedFormat = 24;

// One texture per built-in shape. Entries stay null until Particle_CreateTextures runs and become
// null again after Particle_FreeTextures.
GraphicsTexture* g_shapeTextures[PARTICLE_SHAPE_COUNT] = {};

const char* const kShapeNames[PARTICLE_SHAPE_COUNT] = {
    "pt_shape_pixel", "pt_shape_disk",  "pt_shape_square",    "pt_shape_line",  "pt_shape_star",
    "pt_shape_circle", "pt_shape_ring", "pt_shape_sphere",    "pt_shape_flare", "pt_shape_spark",
    "pt_shape_explosion", "pt_shape_cloud", "pt_shape_smoke", "pt_shape_snow",
};

// The data file's own images for the shapes, looked up once per drawn
// system: an entry whose name contains the shape's constant name.
struct NamedShapes {
    // Computed when the NamedShapes is constructed, so an image table with no entries skips every
    // name search.
    bool any = EmbeddedImage_Count() > 0;
    bool looked[PARTICLE_SHAPE_COUNT] = {};
    TexturePageEntry* entries[PARTICLE_SHAPE_COUNT] = {};

    TexturePageEntry* Of(int32_t shape)
    {
        if (!any)
            return nullptr;
        // The looked flag caches misses too. Each shape is searched at most once per DrawRange
        // call, even when nothing is found.
        if (!looked[shape]) {
            entries[shape] = EmbeddedImage_Find(kShapeNames[shape], true);
            looked[shape] = true;
        }
        return entries[shape];
    }
};

// Six vertices of the shape's 64 x 64 square on whole pixels, centred on
// the particle and turned by `radians`.
void EmitShapeQuad(GraphicsTexture* texture, float px, float py, float hx, float hy, float radians, uint32_t colour)
{
    auto* v = static_cast<TexturedVertex*>(VertexBatchReserve(kTriangleList, texture, kTexturedFormat, 6));
    // trunc rounds toward zero, so negative coordinates move right or down rather than left or up.
    const float x = std::trunc(px), y = std::trunc(py);
    // The right and bottom edges work out to +32 * scale, so the square is centred: ±32 hx by ±32
    // hy.
    const float left = -32.0f * hx, right = 64.0f * hx - 32.0f * hx;
    const float top = -32.0f * hy, bottom = 64.0f * hy - 32.0f * hy;
    float cx[4] = {left, right, right, left}, cy[4] = {top, top, bottom, bottom};
    // Angles under 0.0001 radians skip the trig and keep the corners unrotated.
    if (std::fabs(radians) >= 0.0001f) {
        const float c = float(std::cos(double(radians))), s = float(std::sin(double(radians)));
        for (int i = 0; i < 4; ++i) {
            const float dx = cx[i], dy = cy[i];
            // Screen y points down, so a positive angle turns the square counter-clockwise on
            // screen.
            cx[i] = c * dx + s * dy;
            cy[i] = -s * dx + c * dy;
        }
    }
    const float z = Graphics_GetDrawDepth();
    // Two triangles, corners 0-1-2 and 2-3-0, with the whole texture mapped from (0,0) at the top
    // left.
    static constexpr int kCorner[6] = {0, 1, 2, 2, 3, 0};
    static constexpr float kU[4] = {0.0f, 1.0f, 1.0f, 0.0f}, kV[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    for (int i = 0; i < 6; ++i) {
        const int k = kCorner[i];
        v[i] = TexturedVertex{kU[k], kV[k], colour, x + cx[k], y + cy[k], z};
    }
}

// What a particle of one type is drawn with, worked out once for a run of
// particles of that type.
struct TypeLook {
    // The type index this look was built for. known separates a real index from the initial -1.
    int32_t index = -1;
    bool known = false;
    const CParticleType* type = nullptr;  // null: skip the particle
    bool stop = false;                    // the system's drawing ends here
    CSprite* sprite = nullptr;
    TexturePageEntry* entry = nullptr;
    GraphicsTexture* texture = nullptr;

    void For(int32_t typeIndex, NamedShapes& named)
    {
        // Consecutive particles of the same type reuse the look. Any other index resets every
        // field before resolving again.
        if (known && typeIndex == index)
            return;
        *this = TypeLook{};
        known = true;
        index = typeIndex;
        type = ParticleType_Get(typeIndex);
        if (type == nullptr)
            return;
        // A valid sprite takes precedence over the shape. A sprite with no frames ends the
        // system's drawing instead of skipping the particle.
        if (Sprite_Exists(type->sprite)) {
            sprite = Sprite_Get(type->sprite);
            stop = sprite == nullptr || sprite->frameCount <= 0;
        } else if (type->shape < 0 || type->shape >= PARTICLE_SHAPE_COUNT) {
            stop = true;
        } else {
            entry = named.Of(type->shape);
            texture = g_shapeTextures[type->shape];
        }
    }
};

// Draws particles first, first + step, ... up to (not including) end.
void DrawRange(const CParticleSystem& s, int32_t first, int32_t end, int32_t step)
{
    NamedShapes named;
    TypeLook look;
    bool additive = false;
    for (int32_t i = first; i != end; i += step) {
        const CParticle& p = s.particles[size_t(i)];
        // The first particle with life below 1 ends the whole range, not just that particle.
        if (p.life < 1)
            return;
        look.For(p.type, named);
        if (look.type == nullptr)
            continue;
        if (look.stop)
            return;
        const CParticleType& t = *look.type;
        float angle = p.orientation;
        if (t.orientationRelative)
            angle += p.direction;
        if (t.orientationWiggle != 0.0f)
            angle += t.orientationWiggle * Particle_Wave(p.age, p.seed, 16, 2);
        float size = p.size;
        if (t.sizeWiggle != 0.0f)
            size += t.sizeWiggle * Particle_Wave(p.age, p.seed, 16, 1);
        // Blend state changes only when the additive setting differs from the previous particle's.
        if (t.additive != additive) {
            additive = t.additive;
            RenderState_SetBlendMode(additive ? 1 : 0);
        }
        // Particle positions are relative to the system's offset.
        const float x = p.x + s.x, y = p.y + s.y;
        const float hx = t.xscale * size, hy = t.yscale * size;
        if (look.sprite != nullptr) {
            // SpriteDraw takes the angle in degrees. The two shape paths below take radians.
            const float frame = float(Particle_SpriteFrame(p, t, look.sprite->frameCount));
            SpriteDraw(look.sprite, frame, x, y, hx, hy, angle, p.colour, p.alpha);
        } else if (look.entry != nullptr) {
            // The origin (32, 32) is the centre of the 64 x 64 square used for the built-in
            // shapes.
            PageEntry_DrawExt(look.entry, 32.0f, 32.0f, x, y, hx, hy, angle * kDegreesToRadians, p.colour, p.alpha);
        } else {
            EmitShapeQuad(look.texture, x, y, hx, hy, angle * kDegreesToRadians, TextureQuad_PackPlain(p.colour, p.alpha));
        }
    }
    RenderState_SetBlendMode(0);
}

}  // namespace

void Particle_CreateTextures()
{
    // Only empty entries are filled, so a repeated call keeps the existing textures.
    for (int32_t shape = 0; shape < PARTICLE_SHAPE_COUNT; ++shape)
        if (g_shapeTextures[shape] == nullptr)
            g_shapeTextures[shape] = Graphics_CreateEmbeddedTexture(EmbeddedTable_FirstShape + shape);
}

void Particle_FreeTextures()
{
    for (GraphicsTexture*& texture : g_shapeTextures) {
        if (texture != nullptr)
            Graphics_FreeTexture(texture);
        texture = nullptr;
    }
}

int32_t Particle_SpriteFrame(const CParticle& p, const CParticleType& t, int32_t frameCount)
{
    // Stretch spreads the frames over the particle's life, and the 64-bit product avoids overflow.
    // Example: age 5, 4 frames, life 10 gives startFrame + 2. Without stretch, the frame just
    // advances by one per step of age.
    if (!t.animate)
        return p.startFrame;
    if (t.stretch && p.life >= 1)
        return int32_t(int64_t(p.age) * frameCount / p.life) + p.startFrame;
    return p.startFrame + p.age;
}

GraphicsTexture* Particle_ShapeTexture(int32_t shape)
{
    return shape >= 0 && shape < PARTICLE_SHAPE_COUNT ? g_shapeTextures[shape] : nullptr;
}

void ParticleSystem_Draw(int32_t system)
{
    const CParticleSystem* s = ParticleSystem_Get(system);
    if (s == nullptr)
        return;
    // oldToNew draws indexes 0 upward. Otherwise drawing runs from count - 1 down, and an empty
    // system gives the range -1 to -1, which draws nothing.
    if (s->oldToNew)
        DrawRange(*s, 0, s->count, 1);
    else
        DrawRange(*s, s->count - 1, -1, -1);
}

void ParticleSystem_DrawElement(const GraphicsRect&, CLayerElement* element)
{
    // The rectangle is ignored. Only particle-system elements whose system has automaticDraw set
    // are drawn.
    if (element == nullptr || element->kind != LAYER_ELEMENT_PARTICLESYSTEM)
        return;
    const int32_t system = static_cast<CLayerParticleElement*>(element)->systemIndex;
    const CParticleSystem* s = ParticleSystem_Get(system);
    if (s != nullptr && s->automaticDraw)
        ParticleSystem_Draw(system);
}

void ParticleSystem_DrawAtDepth(float depth)
{
    for (int32_t i = 0; i < ParticleSystem_TableLength(); ++i) {
        const CParticleSystem* s = ParticleSystem_Get(i);
        // A system matches the depth when the two differ by under 0.01.
        if (s != nullptr && s->automaticDraw && std::fabs(s->depth - depth) < 0.01f)
            ParticleSystem_Draw(i);
    }
}

float ParticleSystem_MaxDrawDepth(float below)
{
    // The result is the greatest depth strictly below `below` among automatically drawn systems,
    // or -1e9 when none qualifies.
    float best = -1e9f;
    bool found = false;
    for (int32_t i = 0; i < ParticleSystem_TableLength(); ++i) {
        const CParticleSystem* s = ParticleSystem_Get(i);
        if (s != nullptr && s->automaticDraw && s->depth < below && (!found || s->depth > best)) {
            best = s->depth;
            found = true;
        }
    }
    return best;
}
