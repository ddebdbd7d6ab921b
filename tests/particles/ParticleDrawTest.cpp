// Drawing systems into the vertex batch (through a recording device): the
// shape quad on whole pixels, its colour and clamped alpha, turning, the
// draw order, the additive blend switched only where the type changes and
// normal again after every system, the early end of a system's drawing,
// and the depth queries of the room drawing without layers.
#include "ParticleFixture.h"

#include <cstring>

#include "graphics/DeviceTestSupport.h"
#include "runner/graphics/DrawDepth.h"
#include "runner/graphics/EmbeddedImage.h"
#include "runner/graphics/EmbeddedImageData.h"
#include "runner/graphics/TextureObject.h"
#include "runner/graphics/TextureQuads.h"

namespace {

// Each test gets one system and one type, made after the base fixture has emptied the tables, so
// they are the only ones until the test makes more; scope_ records every draw the vertex batch
// sends to the device.
class ParticleDrawTest : public ParticleTest {
protected:
    void SetUp() override
    {
        // The base SetUp must run first: it resets the particle tables, which would otherwise wipe
        // the system and type made below.
        ParticleTest::SetUp();
        // -1 names no layer and true makes the system one that lasts, the same arguments the layer
        // tests use for a system not tied to a named layer.
        system_ = ParticleSystem_Create(-1, true);
        type_ = ParticleType_Create();
    }

    // A particle of `type` at (x, y), its values then set as given.
    CParticle& Add(float x, float y, int32_t type = -1)
    {
        // A negative type argument stands for the fixture's own type_, so most calls need only the
        // position.
        ParticleSystem_CreateParticles(system_, x, y, type < 0 ? type_ : type, 1);
        CParticleSystem* s = ParticleSystem_Get(system_);
        // The particle just made is the last living record, at index count - 1, so the caller can
        // set its fields before the system draws.
        return s->particles[size_t(s->count - 1)];
    }

    // Every vertex drawn so far.
    std::vector<TexturedVertex> Drawn()
    {
        // Vertices still waiting in the batch reach the device only on a flush; without it the
        // last batch of a draw would be missing here.
        VertexBatchFlush();
        std::vector<TexturedVertex> vertices;
        for (const RecordingDevice::Draw& draw : scope_.device.draws) {
            // Each recorded draw holds raw vertex bytes; n is how many whole TexturedVertex
            // records they make.
            const size_t n = draw.bytes.size() / sizeof(TexturedVertex);
            const size_t at = vertices.size();
            vertices.resize(at + n);
            // Draws are appended in the order they reached the device, so index 6 is the first
            // vertex of the second quad when each particle adds 6.
            std::memcpy(vertices.data() + at, draw.bytes.data(), n * sizeof(TexturedVertex));
        }
        return vertices;
    }

    int32_t DrawCalls()
    {
        // Flushing first counts the batch still open as a draw, so a single particle gives 1
        // rather than 0.
        VertexBatchFlush();
        return int32_t(scope_.device.draws.size());
    }

    // The additive blend is seen through the destination blend state being 2; any other value
    // counts as normal here.
    static bool Additive() { return RenderState_Get(RS_DestBlend) == 2; }

    RecordingDeviceScope scope_;
    int32_t system_ = -1, type_ = -1;
};

// A particle at (10.7, 20.2) is drawn around (10, 20): -22 + 32 = 10 and -12 + 32 = 20, so the
// fractions are dropped and the quad spans 32 pixels each way.
TEST_F(ParticleDrawTest, AShapeIsASixtyFourPixelSquareOnWholePixelsAroundTheParticle)
{
    // The depth written here becomes every vertex's z.
    Graphics_WriteDrawDepth(7.0f);
    CParticle& p = Add(10.7f, 20.2f);
    p.colour = 0x123456;
    ParticleSystem_Draw(system_);
    const std::vector<TexturedVertex> v = Drawn();
    ASSERT_EQ(v.size(), 6u);
    // Two triangles, top-left, top-right, bottom-right and then bottom-right, bottom-left,
    // top-left, with u and v running 0 to 1 across the image.
    const float expected[6][4] = {{-22, -12, 0, 0}, {42, -12, 1, 0}, {42, 52, 1, 1},
                                  {42, 52, 1, 1},   {-22, 52, 0, 1}, {-22, -12, 0, 0}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(v[i].x, expected[i][0]) << i;
        EXPECT_EQ(v[i].y, expected[i][1]) << i;
        EXPECT_EQ(v[i].u, expected[i][2]) << i;
        EXPECT_EQ(v[i].v, expected[i][3]) << i;
        EXPECT_EQ(v[i].z, 7.0f);
        // The stored colour keeps its byte order and full alpha adds 0xFF as the top byte.
        EXPECT_EQ(v[i].colour, 0xFF123456u);
    }
}

TEST_F(ParticleDrawTest, EachShapeDrawsWithItsOwnBuiltInImage)
{
    ASSERT_TRUE(EmbeddedImages_Install());
    Particle_CreateTextures();
    for (int32_t shape : {0, 6, 13}) {
        // Forgetting the earlier cases' draws makes draws[0] this shape's only draw.
        scope_.device.Forget();
        ParticleType_Shape(type_, shape);
        ParticleSystem_ClearParticles(system_);
        Add(0, 0);
        ParticleSystem_Draw(system_);
        ASSERT_EQ(DrawCalls(), 1);
        GraphicsTexture* texture = scope_.device.draws[0].texture;
        ASSERT_NE(texture, nullptr) << shape;
        EXPECT_EQ(texture, Particle_ShapeTexture(shape));
        EXPECT_EQ(texture->width, 64);
    }
    // Different shapes get different textures, not one shared image.
    EXPECT_NE(Particle_ShapeTexture(0), Particle_ShapeTexture(13));
    Particle_FreeTextures();
    // After the textures are freed, a shape's lookup answers null.
    EXPECT_EQ(Particle_ShapeTexture(0), nullptr);
}

TEST_F(ParticleDrawTest, AnEmbeddedImageNamedForAShapeReplacesItsBuiltInImage)
{
    ASSERT_TRUE(EmbeddedImages_Install());
    Particle_CreateTextures();
    // A data image whose embedded-image list holds one entry, named with
    // the ring's constant inside a longer name; its page is not loaded, so
    // it draws nothing.
    std::vector<uint8_t> image(96, 0);
    // The four words fill bytes 8 to 23, the span given to EmbeddedImage_Read as 8 and 16; the
    // name at 40 matches the name offset, and the entry at 64 stays all zero.
    const uint32_t words[] = {1, 1, 40, 64};  // version, count, name offset, entry offset
    std::memcpy(image.data() + 8, words, sizeof words);
    // 19 bytes copy the 18 characters and their terminating zero.
    std::memcpy(image.data() + 40, "my_pt_shape_ring_2", 19);
    std::string error;
    ASSERT_TRUE(EmbeddedImage_Read(image.data(), uint32_t(image.size()), 8, 16, &error)) << error;
    const int32_t disk = ParticleType_Create();
    ParticleType_Shape(disk, 1);
    ParticleType_Shape(type_, 6);
    Add(0, 0);
    Add(0, 0, disk);
    ParticleSystem_Draw(system_);
    // One draw call with 6 vertices: the ring particle draws nothing from its replacement and the
    // disk uses its built-in texture.
    ASSERT_EQ(DrawCalls(), 1);
    EXPECT_EQ(scope_.device.draws[0].count, 6u) << "only the disk drew from its built-in image";
    EXPECT_EQ(scope_.device.draws[0].texture, Particle_ShapeTexture(1));
    // Both resets keep the replacement image and textures from reaching later tests.
    EmbeddedImage_Reset();
    Particle_FreeTextures();
}

TEST_F(ParticleDrawTest, SizeScaleOffsetTurnAndAlphaShapeTheQuad)
{
    ParticleType_Scale(type_, 2.0f, 0.5f);
    // With minimum and maximum both 90 the turn is exactly a quarter, whatever a random draw
    // gives.
    ParticleType_Orientation(type_, 90, 90, 0, 0, false);
    // The system's position is added to every particle's vertices, so the particle at (0, 0) is
    // drawn around (100, 200).
    ParticleSystem_Position(system_, 100, 200);
    CParticle& p = Add(0, 0);
    p.size = 0.5f;  // half-extents 32 x 1 by 32 x 0.25: 32 by 8
    p.alpha = 1.5f;
    CParticle& q = Add(0, 0);
    q.alpha = -0.2f;
    ParticleSystem_Draw(system_);
    const std::vector<TexturedVertex> v = Drawn();
    ASSERT_EQ(v.size(), 12u);
    // Turned a quarter counter-clockwise on the y-down screen: the top-left
    // corner offset (-32, -8) goes to (-8, 32).
    EXPECT_NEAR(v[0].x, 100 - 8, 1e-4f);
    EXPECT_NEAR(v[0].y, 200 + 32, 1e-4f);
    EXPECT_EQ(v[0].colour >> 24, 255u) << "alpha above 1 is held at 255";
    // v[6] is the first vertex of q, the second particle.
    EXPECT_EQ(v[6].colour >> 24, 0u) << "alpha below 0 is held at 0";
}

TEST_F(ParticleDrawTest, DrawOrderNewToOldReversesTheParticles)
{
    Add(100, 0);
    Add(300, 0);
    ParticleSystem_DrawOrder(system_, false);
    ParticleSystem_Draw(system_);
    const std::vector<TexturedVertex> v = Drawn();
    ASSERT_EQ(v.size(), 12u);
    // Half the 64-pixel side is 32, so the later particle's left edge at 268 comes first when
    // drawing new to old.
    EXPECT_EQ(v[0].x, 300 - 32.0f);
    EXPECT_EQ(v[6].x, 100 - 32.0f);
}

TEST_F(ParticleDrawTest, BlendSwitchesOnlyWhereTheTypeChangesAndIsNormalAfterTheSystem)
{
    const int32_t glow = ParticleType_Create();
    ParticleType_Blend(glow, true);
    for (int i = 0; i < 4; ++i)
        Add(float(i), 0, i % 2 == 0 ? glow : type_);
    ParticleSystem_Draw(system_);
    // Glow, plain, glow, plain: the first batch plus three switches make 4 draws.
    EXPECT_EQ(DrawCalls(), 4) << "each switch of the blend starts a new draw";
    EXPECT_FALSE(Additive());

    scope_.device.Forget();
    ParticleSystem_ClearParticles(system_);
    for (int i = 0; i < 4; ++i)
        Add(float(i), 0, glow);
    // A blend set before drawing does not survive the system's draw; it ends normal.
    RenderState_SetBlendMode(1);  // a script's own blend is replaced too
    ParticleSystem_Draw(system_);
    // All particles share one type, so the blend is set once and nothing splits the batch.
    EXPECT_EQ(DrawCalls(), 1);
    EXPECT_FALSE(Additive());

    // A system without particles still leaves the blend normal.
    ParticleSystem_ClearParticles(system_);
    RenderState_SetBlendMode(1);
    ParticleSystem_Draw(system_);
    EXPECT_FALSE(Additive());
}

TEST_F(ParticleDrawTest, AParticleWithoutLifeOrWithABadShapeEndsItsSystemsDrawingThere)
{
    ParticleType_Blend(type_, true);
    const int32_t odd = ParticleType_Create();
    ParticleType_Shape(odd, 14);
    struct Case {
        int32_t type;
        int32_t life;
    };
    for (const Case& stop : {Case{type_, 0}, Case{odd, 100}}) {
        scope_.device.Forget();
        ParticleSystem_ClearParticles(system_);
        Add(0, 0);
        // The middle particle stops the drawing, so the third is never reached.
        Add(1, 0, stop.type).life = stop.life;
        Add(2, 0);
        ParticleSystem_Draw(system_);
        // 6 vertices: only the first particle was drawn.
        EXPECT_EQ(Drawn().size(), 6u) << "type " << stop.type;
        // The early end skips the restore a finished system does, so type_'s additive blend is
        // left set.
        EXPECT_TRUE(Additive()) << "the blend stays as the last drawn particle left it";
        // Each case must start from the normal blend, or the next check could pass only because of
        // the previous case.
        RenderState_SetBlendMode(0);
    }
    // A particle of a destroyed type is only skipped.
    scope_.device.Forget();
    ParticleSystem_ClearParticles(system_);
    Add(0, 0);
    Add(1, 0, odd);
    Add(2, 0);
    // Destroying the type after its particle exists leaves the particle with a type that no longer
    // exists.
    ParticleType_Destroy(odd);
    ParticleSystem_Draw(system_);
    // 12 vertices, the first and third particles; the middle one neither draws nor stops the rest.
    EXPECT_EQ(Drawn().size(), 12u);
}

TEST_F(ParticleDrawTest, ASpriteParticlesFrameFollowsItsAgeByTheTypesAnimation)
{
    struct Case {
        bool animate, stretch;
        int32_t age, startFrame, frame;
    };
    // With 10 passed as the third argument, stretching maps age over life onto 10 frames: age 15
    // of 30 gives 15 * 10 / 30 = 5, age 29 gives 9.67 truncated to 9, and a start of 3 makes 8;
    // without stretch the frame is start plus age, 3 + 15 = 18, with no wrap; without animation it
    // is the start frame.
    const Case cases[] = {
        {true, true, 0, 0, 0}, {true, true, 15, 0, 5}, {true, true, 29, 0, 9}, {true, true, 15, 3, 8},
        {true, false, 15, 3, 18}, {false, true, 15, 3, 3}, {false, false, 29, 0, 0},
    };
    for (const Case& c : cases) {
        ParticleType_Sprite(type_, 0, c.animate, c.stretch, false);
        CParticle p;
        p.age = c.age;
        p.life = 30;
        p.startFrame = c.startFrame;
        EXPECT_EQ(Particle_SpriteFrame(p, *ParticleType_Get(type_), 10), c.frame)
            << "animate " << c.animate << " stretch " << c.stretch << " age " << c.age;
    }
}

TEST_F(ParticleDrawTest, DepthQueriesSeeOnlyAutomaticallyDrawnSystems)
{
    // Only system_ exists and its depth was never set, so 0 is its starting depth; the answer when
    // nothing qualifies is -1e9, as shown below.
    EXPECT_EQ(ParticleSystem_MaxDrawDepth(1e30f), 0.0f);
    ParticleSystem_Depth(system_, 100);
    const int32_t middle = ParticleSystem_Create(-1, true), low = ParticleSystem_Create(-1, true);
    ParticleSystem_Depth(middle, 50);
    ParticleSystem_Depth(low, 10);
    EXPECT_EQ(ParticleSystem_MaxDrawDepth(1e30f), 100.0f);
    // The limit is excluded: below 50 the deepest remaining system is at 10, not the one at 50.
    EXPECT_EQ(ParticleSystem_MaxDrawDepth(50), 10.0f);
    // Nothing lies below 10, so the answer is -1e9.
    EXPECT_EQ(ParticleSystem_MaxDrawDepth(10), -1e9f);

    ParticleSystem_CreateParticles(middle, 0, 0, type_, 1);
    ParticleSystem_AutomaticDraw(middle, false);
    // A system that is not drawn automatically is left out of the query, so 50 is skipped and 10
    // is found.
    EXPECT_EQ(ParticleSystem_MaxDrawDepth(100), 10.0f);
    ParticleSystem_DrawAtDepth(50.0f);
    // The system at 50 has the only particles, and it is not drawn automatically, so drawing that
    // depth draws nothing.
    EXPECT_EQ(DrawCalls(), 0);
    ParticleSystem_Draw(middle);
    EXPECT_EQ(DrawCalls(), 1) << "a script draws it whatever its flag";
    ParticleSystem_AutomaticDraw(middle, true);
    scope_.device.Forget();
    // A depth 0.005 off still matches the system at 50, now that it is drawn automatically.
    ParticleSystem_DrawAtDepth(50.005f);
    EXPECT_EQ(DrawCalls(), 1);
}

}  // namespace
