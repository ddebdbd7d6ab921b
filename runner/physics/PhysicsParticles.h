#pragma once
// Liquid particles of a physics world, a layer of our own over the library:
// particles in parallel arrays addressed by index, groups on contiguous
// index ranges, and a solver run after every library sub-step (gravity,
// pressure and damping between neighbours, collision with the world's
// fixtures with the reaction given to their bodies). A deleted particle
// keeps its index until the next game step, when the deleted ones are
// removed and the later ones move down (the order is kept). Positions and
// velocities are metres. Only the wall flag (4: does not move) and the
// zombie flag (2: deleted) change the simulation; other flags are kept.
// Main thread only.

#include <box2d/b2_math.h>

#include <cstdint>
#include <vector>

class IBuffer;
class b2Fixture;
class b2Shape;
class b2World;

constexpr uint32_t PHYSICS_PARTICLE_ZOMBIE = 1u << 1;
constexpr uint32_t PHYSICS_PARTICLE_WALL = 1u << 2;

struct PhysicsParticleGroup {
    int32_t first = 0;
    int32_t end = 0;  // one past the last particle
    uint32_t groupFlags = 0;
    b2Vec2 position{0.0f, 0.0f};  // the transform it was made with
    float angle = 0.0f;
};

// What a new particle or group is made with.
struct PhysicsParticleStart {
    uint32_t flags = 0;
    b2Vec2 velocity{0.0f, 0.0f};
    uint32_t colour = 0;  // bytes r, g, b, a from the low byte up
    int32_t category = 0;
};

// The group being described by scripts: kept from one group to the next.
// Metres and radians; the shape is a circle, a box or a polygon of at most
// 8 points (collected until the group is made).
struct PhysicsParticleGroupDef {
    enum class Shape { None, Circle, Box, Polygon };
    uint32_t groupFlags = 0;
    b2Vec2 position{0.0f, 0.0f};
    float angle = 0.0f;
    float angularVelocity = 0.0f;
    float strength = 1.0f;
    PhysicsParticleStart particle;
    Shape shape = Shape::None;
    float circleRadius = 0.0f;
    float halfWidth = 0.0f, halfHeight = 0.0f;
    std::vector<b2Vec2> points;
};

class PhysicsParticleSystem {
public:
    int32_t Count() const { return int32_t(m_position.size()); }
    // The new particle's index; -1 when the maximum count is reached.
    int32_t Create(const b2Vec2& position, const PhysicsParticleStart& start);
    void Destroy(int32_t index);
    void SetFlags(int32_t index, uint32_t flags);
    // Every particle of the category (every particle for 0).
    void SetCategoryFlags(int32_t category, uint32_t flags);
    // Deletes the particles inside the shape placed with the transform.
    void DestroyInShape(const b2Shape& shape, const b2Transform& transform);

    // A group filled with particles on a grid inside the shape (local to the
    // transform); its slot.
    int32_t CreateGroup(const b2Shape& shape, const b2Transform& transform, float angularVelocity,
                        uint32_t groupFlags, const PhysicsParticleStart& start);
    const PhysicsParticleGroup* Group(int32_t slot) const;
    PhysicsParticleGroup* Group(int32_t slot);
    void JoinGroups(int32_t a, int32_t b);
    void DeleteGroup(int32_t slot);
    int32_t GroupCount(int32_t slot) const;
    float GroupMass(int32_t slot) const;
    float GroupInertia(int32_t slot) const;
    b2Vec2 GroupCentre(int32_t slot) const;
    b2Vec2 GroupVelocity(int32_t slot) const;
    float GroupAngularVelocity(int32_t slot) const;
    int32_t GroupSlots() const { return int32_t(m_groups.size()); }

    // One library sub-step of `dt` seconds for the particles.
    void Solve(b2World* world, float dt);
    // Removes the deleted particles; once per game step.
    void Compact();

    // Writes particles [first, end) to the buffer (the fields the data
    // flags select) and puts its position back.
    void WriteData(IBuffer* buffer, uint32_t dataFlags, int32_t first, int32_t end, float inverseScale) const;

    uint32_t FlagsOf(int32_t index) const { return m_flags[size_t(index)]; }
    int32_t CategoryOf(int32_t index) const { return m_category[size_t(index)]; }
    uint32_t ColourOf(int32_t index) const { return m_colour[size_t(index)]; }
    const b2Vec2& PositionOf(int32_t index) const { return m_position[size_t(index)]; }

    float radius = 1.0f;
    float density = 1.0f;
    float damping = 1.0f;
    float gravityScale = 1.0f;
    int32_t maxCount = 0;  // 0: no limit

private:
    float Mass() const;
    void SolveGravity(const b2Vec2& gravity, float dt);
    void SolvePairs(float dt);
    void SolveCollisions(b2World* world, float dt);
    // Gathers the neighbouring pairs (closer than a diameter) into m_pairs.
    void FindPairs();

    std::vector<uint32_t> m_flags;
    std::vector<b2Vec2> m_position;
    std::vector<b2Vec2> m_velocity;
    std::vector<uint32_t> m_colour;
    std::vector<int32_t> m_category;
    std::vector<PhysicsParticleGroup*> m_groups;  // slots; null when empty
    bool m_anyDead = false;
    // Scratch of the solver, kept between steps so stepping does not
    // allocate once the arrays have grown.
    struct Pair {
        int32_t a, b;
        float weight;
        b2Vec2 normal;
    };
    std::vector<Pair> m_pairs;
    std::vector<std::pair<uint64_t, int32_t>> m_cells;
    std::vector<float> m_weight;
    std::vector<int32_t> m_remap;
    std::vector<b2Fixture*> m_fixtures;

public:
    PhysicsParticleSystem() = default;
    PhysicsParticleSystem(const PhysicsParticleSystem&) = delete;
    PhysicsParticleSystem& operator=(const PhysicsParticleSystem&) = delete;
    ~PhysicsParticleSystem();
};
