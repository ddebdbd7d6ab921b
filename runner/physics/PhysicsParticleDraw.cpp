// Physics particles drawn as quads of a sprite frame, straight into the
// vertex batch in pieces that fit it.
#include <cmath>

#include "runner/data/Sprite.h"
#include "runner/data/SpriteTable.h"
#include "runner/data/TexturePage.h"
#include "runner/graphics/Batcher.h"
#include "runner/graphics/Device.h"
#include "runner/graphics/DrawDepth.h"
#include "runner/graphics/TextureQuads.h"
#include "runner/graphics/TextureTable.h"
#include "runner/physics/PhysicsWorld.h"
#include "runner/physics/PhysicsWorldClass.h"

namespace {

// A deleted (zombie) particle is never drawn. A particle whose flags are all zero passes any type
// mask. Otherwise it needs at least one flag in common with the mask. Category 0 matches every
// category.
bool Selected(const PhysicsParticleSystem& particles, int32_t i, uint32_t typeMask, int32_t category)
{
    const uint32_t flags = particles.FlagsOf(i);
    if ((flags & PHYSICS_PARTICLE_ZOMBIE) != 0)
        return false;
    return (flags == 0 || (flags & typeMask) != 0) && (category == 0 || particles.CategoryOf(i) == category);
}

}  // namespace

void PhysicsWorld_DrawParticles(CPhysicsWorld* world, uint32_t typeMask, int32_t category, int32_t spriteIndex,
                                int32_t subImage, const PhysicsParticleLook* look)
{
    const CSprite* sprite = Sprite_Get(spriteIndex);
    // Nothing is drawn for a missing world or sprite. The same holds when the sprite has fewer
    // page entries than frames, since the frame index below must land inside the list.
    if (world == nullptr || sprite == nullptr || sprite->frameCount <= 0 ||
        int32_t(sprite->pageEntries.size()) < sprite->frameCount)
        return;
    // The remainder is negative for a negative sub-image. For example, subImage -1 with 4 frames
    // gives -1, and the next step turns it into frame 3.
    int32_t frame = subImage % sprite->frameCount;
    if (frame < 0)
        frame += sprite->frameCount;
    const TexturePageEntry* entry = sprite->pageEntries[size_t(frame)];
    if (entry == nullptr || !Texture_Exists(entry->texturePage))
        return;
    const TextureEntry* texture = Texture_GetEntry(entry->texturePage);
    const PhysicsParticleSystem& particles = world->particles;
    // Selected particles are counted first. The count sets how many vertices each reservation asks
    // for and ends the piece loop without running past the array.
    int32_t selected = 0;
    for (int32_t i = 0; i < particles.Count(); ++i)
        if (Selected(particles, i, typeMask, category))
            ++selected;
    if (selected == 0)
        return;
    // A crop size of 0 draws as 1; the entry itself is left as it is.
    const float cropWidth = entry->targetWidth != 0 ? float(entry->targetWidth) : 1.0f;
    const float cropHeight = entry->targetHeight != 0 ? float(entry->targetHeight) : 1.0f;
    // Texture coordinates come from the entry's source rectangle times the size of one texel.
    const float u0 = float(entry->sourceX) * texture->texelWidth;
    const float u1 = float(entry->sourceX + entry->sourceWidth) * texture->texelWidth;
    const float v0 = float(entry->sourceY) * texture->texelHeight;
    const float v1 = float(entry->sourceY + entry->sourceHeight) * texture->texelHeight;
    const float xs = look != nullptr ? look->xscale : 1.0f;
    const float ys = look != nullptr ? look->yscale : 1.0f;
    // Corner offsets are measured from the particle's centre: the entry's target offset less the
    // sprite origin, then scaled. With targetX 0, xOrigin 16, width 32 and xscale 1, left is -16
    // and right is 16.
    const float left = (float(entry->targetX) - float(sprite->xOrigin)) * xs;
    const float top = (float(entry->targetY) - float(sprite->yOrigin)) * ys;
    const float right = left + cropWidth * xs;
    const float bottom = top + cropHeight * ys;
    // Angles under 0.001 count as no turn, so cos and sin are skipped for the plain case.
    const bool turned = look != nullptr && std::fabs(look->angle) >= 0.001f;
    const float c = turned ? std::cos(look->angle) : 1.0f;
    const float s = turned ? std::sin(look->angle) : 0.0f;
    // Particle positions are in metres; dividing by the world scale turns them back into drawing
    // units.
    const float inverse = 1.0f / world->scale;
    const float z = Graphics_GetDrawDepth();
    // Whole particles per piece: the batch takes at most its capacity.
    const int32_t perPiece = int32_t(VertexBatch_GetMaxVertices() / 6);
    // next is not reset between pieces, so each piece carries on from the particle after the last
    // one drawn.
    int32_t next = 0;
    while (selected > 0) {
        // With room for 166 particles and 400 selected, the pieces hold 166, 166 and 68.
        const int32_t piece = selected < perPiece ? selected : perPiece;
        auto* v = static_cast<TexturedVertex*>(
            VertexBatchReserve(Primitive_TriangleList, texture->texture, 24, uint32_t(piece) * 6));
        // If the batch cannot give the space, the rest of the particles are not drawn.
        if (v == nullptr)
            return;
        // next moves past every particle, but done only counts selected ones. Because selected was
        // counted beforehand, next never passes the end of the arrays.
        for (int32_t done = 0; done < piece; ++next) {
            if (!Selected(particles, next, typeMask, category))
                continue;
            const b2Vec2& p = particles.PositionOf(next);
            const float px = p.x * inverse;
            const float py = p.y * inverse;
            // A look's colour replaces each particle's own colour.
            const uint32_t colour = look != nullptr ? look->colour : particles.ColourOf(next);
            // Each corner offset is rotated by the angle about the particle's position and placed
            // at the current draw depth.
            auto corner = [&](float ox, float oy, float u, float tv) {
                if (turned)
                    return TexturedVertex{u, tv, colour, px + ox * c + oy * s, py - ox * s + oy * c, z};
                return TexturedVertex{u, tv, colour, px + ox, py + oy, z};
            };
            TexturedVertex* q = v + size_t(done) * 6;
            q[0] = corner(left, top, u0, v0);
            q[1] = corner(right, top, u1, v0);
            q[2] = corner(right, bottom, u1, v1);
            // Two triangles make each quad and share corners 0 and 2, so those vertices are copied
            // rather than computed again.
            q[3] = q[2];
            q[4] = corner(left, bottom, u0, v1);
            q[5] = q[0];
            ++done;
        }
        selected -= piece;
    }
}
