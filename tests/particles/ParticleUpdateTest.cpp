// The per-step update of a system: ageing, deaths and spawns in pass 1
// (which visits what it appends), the stable removal of the dead, motion
// with gravity and wiggles, the change of look, and the streams last.
#include "ParticleFixture.h"

#include "runner/particles/ParticleEmitter.h"
#include "runner/particles/ParticleUpdate.h"

namespace {

// Each test works on the one system made after the base setup.
class ParticleUpdateTest : public ParticleTest {
protected:
    void SetUp() override
    {
        ParticleTest::SetUp();
        system_ = ParticleSystem_Create(-1, true);
    }

    // A type that lives `life` steps.
    static int32_t TypeLiving(int32_t life)
    {
        const int32_t t = ParticleType_Create();
        // Equal ends make every particle of the type live exactly `life` steps.
        ParticleType_Life(t, life, life);
        return t;
    }

    int32_t Count() const { return ParticleSystem_CountParticles(system_); }

    int32_t system_ = -1;
};

TEST_F(ParticleUpdateTest, GravityRederivesDirectionAndSpeedBeforeTheMove)
{
    const int32_t t = TypeLiving(100);
    // The particle starts at speed 2 with no change per step, under gravity 1 at 270 degrees.
    ParticleType_Speed(t, 2, 2, 0, 0);
    ParticleType_Gravity(t, 1, 270);
    ParticleSystem_CreateParticles(system_, 10, 10, t, 1);
    // Velocity (2, 0) plus one unit of gravity down the screen gives (2, 1). That is speed sqrt(5)
    // = 2.2361 at 360 - 26.57 = 333.43 degrees, and the move takes (10, 10) to (12, 11).
    ParticleSystem_Update(system_);
    const CParticle& p = At(system_, 0);
    EXPECT_NEAR(p.direction, 333.43f, 0.01f);
    EXPECT_NEAR(p.speed, 2.2361f, 0.0001f);
    EXPECT_NEAR(p.x, 12.0f, 1e-4f);
    EXPECT_NEAR(p.y, 11.0f, 1e-4f) << "down the screen";
    EXPECT_EQ(p.xprevious, 10.0f);
    EXPECT_EQ(p.age, 1);
}

TEST_F(ParticleUpdateTest, VectorToMotionCoversEveryQuadrantAndTheAxes)
{
    struct Case {
        float vx, vy, direction;
    };
    // Angles run anticlockwise on a screen whose y points down, so a negative vy is 90 degrees.
    const Case cases[] = {{1, 0, 0}, {0, -1, 90}, {-1, 0, 180}, {0, 1, 270}, {1, -1, 45}, {1, 1, 315}};
    for (const Case& c : cases) {
        float direction = 77, speed = 0;
        Particle_VectorToMotion(c.vx, c.vy, &direction, &speed);
        EXPECT_NEAR(direction, c.direction, 1e-3f) << c.vx << ", " << c.vy;
    }
    // 725 degrees brought into one turn is 725 - 720 = 5.
    float direction = 725, speed = 5;
    Particle_VectorToMotion(0, 0, &direction, &speed);
    EXPECT_EQ(speed, 0.0f);
    EXPECT_EQ(direction, 5.0f) << "a zero vector keeps its direction, brought into one turn";
}

TEST_F(ParticleUpdateTest, ALifeOneParticleDiesUnmovedAndItsDeathSpawnsAreAgedAndMovedInTheSamePass)
{
    const int32_t child = TypeLiving(5);
    ParticleType_Speed(child, 3, 3, 0, 0);
    const int32_t parent = TypeLiving(1);
    ParticleType_Speed(parent, 4, 4, 0, 0);
    // The parent lives one step and leaves two children when it dies, at its own spot, which is
    // still (20, 30) because it dies before moving.
    ParticleType_Death(parent, 2, child);
    ParticleSystem_CreateParticles(system_, 20, 30, parent, 1);
    ParticleSystem_Update(system_);
    ASSERT_EQ(Count(), 2) << "the parent is gone, its two children stay";
    for (int32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(At(system_, i).type, child);
        // Pass 1 reaches the appended children, so each ages to 1 and moves by its speed: 20 + 3 =
        // 23.
        EXPECT_EQ(At(system_, i).age, 1) << "visited by the pass that made it";
        EXPECT_EQ(At(system_, i).xprevious, 20.0f) << "born where the parent was born";
        EXPECT_EQ(At(system_, i).x, 23.0f) << "and moved once";
    }
}

TEST_F(ParticleUpdateTest, StepSpawnsThatLiveOneStepNeverOutliveTheirUpdate)
{
    const int32_t spark = TypeLiving(1);
    const int32_t trail = TypeLiving(100);
    // Each trail makes one spark per step, and a spark of life 1 dies in the update that made it,
    // so only the three trails are ever counted.
    ParticleType_Step(trail, 1, spark);
    ParticleSystem_CreateParticles(system_, 0, 0, trail, 3);
    for (int step = 0; step < 3; ++step) {
        ParticleSystem_Update(system_);
        EXPECT_EQ(Count(), 3);
    }
}

TEST_F(ParticleUpdateTest, TheDeadAreRemovedKeepingTheOrderOfTheLiving)
{
    const int32_t brief = TypeLiving(1), lasting = TypeLiving(5);
    // The brief particles at x 0, 2 and 5 die, and the survivors keep their order, at x 1, 3 and
    // 4.
    const int32_t kinds[] = {brief, lasting, brief, lasting, lasting, brief};
    for (int i = 0; i < 6; ++i)
        ParticleSystem_CreateParticles(system_, float(i), 0, kinds[i], 1);
    ParticleSystem_Update(system_);
    ASSERT_EQ(Count(), 3);
    EXPECT_EQ(At(system_, 0).x, 1.0f);
    EXPECT_EQ(At(system_, 1).x, 3.0f);
    EXPECT_EQ(At(system_, 2).x, 4.0f);
}

TEST_F(ParticleUpdateTest, ATypeStepSpawningItselfIsReportedForEachParticleAndSpawnsNothing)
{
    const int32_t t = TypeLiving(10);
    // A type cannot step-spawn itself; each of the three particles reports the error once and
    // nothing is added.
    ParticleType_Step(t, 2, t);
    ParticleSystem_CreateParticles(system_, 0, 0, t, 3);
    ParticleSystem_Update(system_);
    EXPECT_EQ(Count(), 3);
    EXPECT_EQ(Lines("Error: a particle cannot spawn another of the same type"), 3);
}

// A type that lives one step and makes one of itself when it dies would
// keep its update's first pass appending forever.
TEST_F(ParticleUpdateTest, AnOwnDeathTypeOfLifeOneEndsItsUpdate)
{
    const int32_t t = TypeLiving(1);
    // Each death makes one more life-1 particle of the same type. PARTICLE_PASS_SPAWN_MAX caps
    // what one update appends, and the message is printed once; the assertion below leaves 200
    // slots of slack over that cap.
    ParticleType_Death(t, 1, t);
    ParticleSystem_CreateParticles(system_, 0, 0, t, 10);
    ParticleSystem_Update(system_);
    EXPECT_EQ(Count(), 0);
    EXPECT_EQ(Lines("one update makes at most"), 1);
    EXPECT_LE(ParticleSystem_Get(system_)->particles.size(), size_t(PARTICLE_PASS_SPAWN_MAX) + 200);
    // Nothing is left to spawn, so a second update stays empty.
    ParticleSystem_Update(system_);
    EXPECT_EQ(Count(), 0);
}

TEST_F(ParticleUpdateTest, ANegativeDeathNumberSpawnsOneWithItsChance)
{
    const int32_t child = TypeLiving(50);
    const int32_t always = TypeLiving(1), half = TypeLiving(1);
    // A death number of -n spawns one child with a chance of 1 in n: -1 always does, and -2 about
    // half the time, so 1000 parents give roughly 500 children, with room for random spread.
    ParticleType_Death(always, -1, child);
    ParticleType_Death(half, -2, child);
    ParticleSystem_CreateParticles(system_, 0, 0, always, 100);
    ParticleSystem_Update(system_);
    EXPECT_EQ(Count(), 100);
    ParticleSystem_ClearParticles(system_);
    ParticleSystem_CreateParticles(system_, 0, 0, half, 1000);
    ParticleSystem_Update(system_);
    EXPECT_GT(Count(), 420);
    EXPECT_LT(Count(), 580);
}

TEST_F(ParticleUpdateTest, StreamsEmitAfterThePassesSoTheirParticlesStartUnmoved)
{
    const int32_t t = TypeLiving(10);
    ParticleType_Speed(t, 2, 2, 0, 0);
    const int32_t e = ParticleEmitter_Create(system_);
    ParticleEmitter_Region(system_, e, 5, 5, 6, 6, PARTICLE_REGION_RECTANGLE, PARTICLE_DISTR_LINEAR);
    // The stream makes 3 particles each update, after both passes.
    ParticleEmitter_Stream(system_, e, t, 3);
    ParticleSystem_Update(system_);
    ASSERT_EQ(Count(), 3);
    EXPECT_EQ(At(system_, 0).age, 0);
    EXPECT_EQ(At(system_, 0).x, 5.0f);
    // The first three age to 1 and move 5 + 2 = 7, while the next three are appended at age 0.
    ParticleSystem_Update(system_);
    ASSERT_EQ(Count(), 6);
    EXPECT_EQ(At(system_, 0).age, 1);
    EXPECT_EQ(At(system_, 0).x, 7.0f);
    EXPECT_EQ(At(system_, 5).age, 0);
}

TEST_F(ParticleUpdateTest, SpeedStopsAtZeroButItsWiggleStillMovesTheParticle)
{
    const int32_t t = TypeLiving(100);
    // A change of -3 per step drives the speed below zero, where it is held at 0, so the particle
    // stays at x 0.
    ParticleType_Speed(t, 1, 1, -3, 0);
    ParticleSystem_CreateParticles(system_, 0, 0, t, 1);
    ParticleSystem_Update(system_);
    EXPECT_EQ(At(system_, 0).speed, 0.0f);
    EXPECT_EQ(At(system_, 0).x, 0.0f);
    ParticleType_Speed(t, 1, 1, -3, 2);
    // Seed 0 fixes the wave's phase. The move uses the stored speed plus wiggle times wave: 0 + 2
    // * -0.6 = -1.2.
    ParticleSystem_Get(system_)->particles[0].seed = 0;
    ParticleSystem_Update(system_);  // age 2: speed wave (2 + 0) / 5 - 1 = -0.6
    EXPECT_EQ(At(system_, 0).speed, 0.0f);
    EXPECT_NEAR(At(system_, 0).x, -1.2f, 1e-5f) << "a negative wiggled speed moves it backwards";
}

TEST_F(ParticleUpdateTest, WigglesPhaseTheDirectionOfEachMoveButNotTheStoredDirection)
{
    const int32_t t = TypeLiving(100);
    ParticleType_Speed(t, 1, 1, 0, 0);
    // A wiggle of 90 degrees turns each move, while the stored direction stays 0.
    ParticleType_Direction(t, 0, 0, 0, 90);
    ParticleSystem_CreateParticles(system_, 0, 0, t, 1);
    ParticleSystem_Get(system_)->particles[0].seed = 0;
    for (int i = 0; i < 6; ++i)
        ParticleSystem_Update(system_);  // age 6: the wave is 0
    EXPECT_EQ(At(system_, 0).direction, 0.0f);
    const float x = At(system_, 0).x;
    // At age 7 the wave is 1/6, so the move heads 15 degrees above the x axis.
    ParticleSystem_Update(system_);  // age 7: wave 1/6 - 0 ... moving up and right
    EXPECT_LT(At(system_, 0).y, At(system_, 0).yprevious);
    EXPECT_GT(At(system_, 0).x, x);
}

TEST_F(ParticleUpdateTest, UpdateAllAdvancesOnlyTheAutomaticallyUpdatedSystems)
{
    const int32_t t = TypeLiving(100);
    const int32_t manual = ParticleSystem_Create(-1, true);
    // UpdateAll skips the system whose automatic update is turned off, so its particle stays at
    // age 0.
    ParticleSystem_AutomaticUpdate(manual, false);
    ParticleSystem_CreateParticles(system_, 0, 0, t, 1);
    ParticleSystem_CreateParticles(manual, 0, 0, t, 1);
    ParticleSystem_UpdateAll();
    EXPECT_EQ(At(system_, 0).age, 1);
    EXPECT_EQ(At(manual, 0).age, 0);
}

TEST_F(ParticleUpdateTest, AParticleOfADestroyedTypeAgesAndDiesButNeitherMovesNorChanges)
{
    const int32_t t = TypeLiving(3);
    ParticleType_Speed(t, 2, 2, 0, 0);
    ParticleType_Size(t, 1, 1, 0.5f, 0);
    ParticleSystem_CreateParticles(system_, 0, 0, t, 1);
    // With its type gone, the particle still ages and dies after its 3 steps, but speed and size
    // changes no longer apply.
    ParticleType_Destroy(t);
    ParticleSystem_Update(system_);
    EXPECT_EQ(At(system_, 0).x, 0.0f);
    EXPECT_EQ(At(system_, 0).size, 1.0f);
    ParticleSystem_Update(system_);
    ParticleSystem_Update(system_);
    EXPECT_EQ(Count(), 0);
}

}  // namespace
