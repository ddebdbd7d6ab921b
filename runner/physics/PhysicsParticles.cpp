// The particle layer: storage, groups, the solver and the data written to
// buffers.
#include "runner/physics/PhysicsParticles.h"

#include <box2d/b2_body.h>
#include <box2d/b2_collision.h>
#include <box2d/b2_distance.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_shape.h>
#include <box2d/b2_world.h>

#include <algorithm>
#include <cmath>

#include "runner/support/IBuffer.h"

namespace {

// A shape filled with more grid points than this makes no group: the
// count a script can ask for stays within what memory holds.
constexpr double kMostGridPoints = 4.0e6;

// Solver strengths: the pressure per unit of neighbour weight above one
// neighbour, and its cap, as fractions of the pressure that would move a
// particle a diameter in one step.
constexpr float kPressureStrength = 0.05f;
constexpr float kMaxPressure = 0.25f;
constexpr float kMaxWeight = 5.0f;

uint64_t CellKey(int32_t cx, int32_t cy)
{
    // The sign bit is flipped on each half so that signed cell coordinates sort in order as
    // unsigned keys. Cell -1 maps to 0x7FFFFFFF, just below cell 0 at 0x80000000. Keys then sort
    // by cx first, then cy.
    return (uint64_t(uint32_t(cx) ^ 0x80000000u) << 32) | (uint32_t(cy) ^ 0x80000000u);
}

// Collects the fixtures whose boxes a query box touches.
class FixtureGather : public b2QueryCallback {
public:
    explicit FixtureGather(std::vector<b2Fixture*>* out) : m_out(out) {}
    // Sensors are left out so particles only collide with solid fixtures. Returning true keeps the
    // query going over every overlapping fixture.
    bool ReportFixture(b2Fixture* fixture) override
    {
        if (!fixture->IsSensor())
            m_out->push_back(fixture);
        return true;
    }

private:
    std::vector<b2Fixture*>* m_out;
};

// Wraps a number in the value type that the buffer writes take.
RValue NumberValue(double x)
{
    RValue v;
    v.val = x;
    v.flags = 0;
    v.kind = VALUE_NUMBER;
    return v;
}

}  // namespace

PhysicsParticleSystem::~PhysicsParticleSystem()
{
    // Deleting a null slot does nothing, so empty slots need no check.
    for (PhysicsParticleGroup* group : m_groups)
        delete group;
}

float PhysicsParticleSystem::Mass() const
{
    // Particles sit 0.75 of a diameter apart, and each particle is given the mass of one grid
    // square. With radius 1, the stride is 1.5 and the mass is density × 2.25.
    const float stride = 0.75f * 2.0f * radius;
    return density * stride * stride;
}

int32_t PhysicsParticleSystem::Create(const b2Vec2& position, const PhysicsParticleStart& start)
{
    // Deleted particles still count towards the limit until Compact removes them.
    if (maxCount > 0 && Count() >= maxCount)
        return -1;
    // The zombie bit is cleared, so a new particle never starts out deleted.
    m_flags.push_back(start.flags & ~PHYSICS_PARTICLE_ZOMBIE);
    m_position.push_back(position);
    m_velocity.push_back(start.velocity);
    m_colour.push_back(start.colour);
    m_category.push_back(start.category);
    return Count() - 1;
}

void PhysicsParticleSystem::Destroy(int32_t index)
{
    if (index >= 0 && index < Count()) {
        // The particle keeps its index and data; only Compact removes it.
        m_flags[size_t(index)] |= PHYSICS_PARTICLE_ZOMBIE;
        m_anyDead = true;
    }
}

void PhysicsParticleSystem::SetFlags(int32_t index, uint32_t flags)
{
    if (index >= 0 && index < Count()) {
        // A deleted particle stays deleted until it is removed.
        const uint32_t zombie = m_flags[size_t(index)] & PHYSICS_PARTICLE_ZOMBIE;
        m_flags[size_t(index)] = flags | zombie;
        if ((flags & PHYSICS_PARTICLE_ZOMBIE) != 0)
            m_anyDead = true;
    }
}

void PhysicsParticleSystem::SetCategoryFlags(int32_t category, uint32_t flags)
{
    // SetFlags keeps any existing zombie bit, so a category-wide change cannot bring deleted
    // particles back.
    for (int32_t i = 0; i < Count(); ++i)
        if (category == 0 || m_category[size_t(i)] == category)
            SetFlags(i, flags);
}

void PhysicsParticleSystem::DestroyInShape(const b2Shape& shape, const b2Transform& transform)
{
    // Particles that are already deleted are simply marked again.
    for (int32_t i = 0; i < Count(); ++i)
        if (shape.TestPoint(transform, m_position[size_t(i)]))
            Destroy(i);
}

int32_t PhysicsParticleSystem::CreateGroup(const b2Shape& shape, const b2Transform& transform, float angularVelocity,
                                           uint32_t groupFlags, const PhysicsParticleStart& start)
{
    const float stride = 0.75f * 2.0f * radius;
    b2Transform identity;
    identity.SetIdentity();
    b2AABB box;
    shape.ComputeAABB(&box, identity, 0);
    // Counting grid points first rejects huge shapes before any particle is made. A 3 × 3 m box
    // with stride 1.5 gives ceil(2)+1 = 3 columns and 3 rows, which is 9 points.
    const double columns = std::ceil(double(box.upperBound.x - box.lowerBound.x) / stride) + 1.0;
    const double rows = std::ceil(double(box.upperBound.y - box.lowerBound.y) / stride) + 1.0;
    // The comparisons are written negated, so a NaN stride or count also fails.
    if (!(stride > 0.0f) || !(columns * rows <= kMostGridPoints))
        return -1;
    const int32_t first = Count();
    // Grid rows start at a multiple of the stride, so points line up on a fixed grid whatever the
    // shape's bounds. Points are tested in the shape's own space, then moved by the transform.
    for (float y = std::floor(box.lowerBound.y / stride) * stride; y < box.upperBound.y; y += stride)
        for (float x = std::floor(box.lowerBound.x / stride) * stride; x < box.upperBound.x; x += stride) {
            const b2Vec2 local(x, y);
            if (!shape.TestPoint(identity, local))
                continue;
            const b2Vec2 at = b2Mul(transform, local);
            PhysicsParticleStart particle = start;
            // Each particle gets the group velocity plus the spin about the transform's position,
            // which is angularVelocity × its offset rotated a quarter turn.
            particle.velocity = start.velocity + b2Cross(angularVelocity, at - transform.p);
            if (Create(at, particle) < 0)
                break;
        }
    // A group is made even if no point fell inside the shape. It then has first equal to end.
    auto* group = new PhysicsParticleGroup;
    group->first = first;
    group->end = Count();
    group->groupFlags = groupFlags;
    group->position = transform.p;
    group->angle = transform.q.GetAngle();
    // The first empty slot is reused, so slot numbers given out earlier stay valid.
    for (size_t i = 0; i < m_groups.size(); ++i)
        if (m_groups[i] == nullptr) {
            m_groups[i] = group;
            return int32_t(i);
        }
    const size_t slot = m_groups.size();
    // Otherwise the slot list grows by about half. Sizes go 0 to 1, 1 to 3, then 3 to 6.
    m_groups.resize((m_groups.size() * 3 + 3) / 2, nullptr);
    m_groups[slot] = group;
    return int32_t(slot);
}

const PhysicsParticleGroup* PhysicsParticleSystem::Group(int32_t slot) const
{
    // An out-of-range slot and an empty slot both give null.
    return slot >= 0 && slot < int32_t(m_groups.size()) ? m_groups[size_t(slot)] : nullptr;
}

PhysicsParticleGroup* PhysicsParticleSystem::Group(int32_t slot)
{
    return slot >= 0 && slot < int32_t(m_groups.size()) ? m_groups[size_t(slot)] : nullptr;
}

void PhysicsParticleSystem::JoinGroups(int32_t a, int32_t b)
{
    PhysicsParticleGroup* into = Group(a);
    PhysicsParticleGroup* from = Group(b);
    if (into == nullptr || from == nullptr || into == from)
        return;
    // B's particles move to just after A's so the joined group stays one
    // range; everything else keeps its order.
    const int32_t n = Count();
    const int32_t countA = into->end - into->first;
    const int32_t countB = from->end - from->first;
    std::vector<int32_t> order;
    order.reserve(size_t(n));
    // The loop also runs at i == n, so B can be inserted when A ends at the last index. With A =
    // [0,2), B = [4,6) and n = 6, the order is 0,1,4,5,2,3.
    for (int32_t i = 0; i <= n; ++i) {
        if (i == into->end)
            for (int32_t j = from->first; j < from->end; ++j)
                order.push_back(j);
        if (i == n)
            break;
        if (i < from->first || i >= from->end)
            order.push_back(i);
    }
    // m_remap maps each old index to its new one.
    m_remap.assign(size_t(n), 0);
    for (int32_t i = 0; i < n; ++i)
        m_remap[size_t(order[size_t(i)])] = i;
    auto permute = [&order](auto& values) {
        // Each array is permuted through a full copy, because order reads from positions that have
        // already been overwritten.
        auto copy = values;
        for (size_t i = 0; i < order.size(); ++i)
            values[i] = copy[size_t(order[i])];
    };
    permute(m_flags);
    permute(m_position);
    permute(m_velocity);
    permute(m_colour);
    permute(m_category);
    // If A is empty, the joined range begins where B's first particle landed. If both are empty,
    // A's range is kept.
    const int32_t intoFirst = countA > 0 ? m_remap[size_t(into->first)]
                              : countB > 0 ? m_remap[size_t(from->first)]
                                           : into->first;
    for (PhysicsParticleGroup* group : m_groups) {
        if (group == nullptr || group == from || group == into)
            continue;
        const int32_t count = group->end - group->first;
        // Empty groups are left as they are; m_remap has no entry for index n, which their first
        // may equal.
        if (count > 0) {
            group->first = m_remap[size_t(group->first)];
            group->end = group->first + count;
        }
    }
    into->first = intoFirst;
    into->end = intoFirst + countA + countB;
    delete from;
    // Slot b is emptied for reuse by CreateGroup.
    m_groups[size_t(b)] = nullptr;
}

void PhysicsParticleSystem::DeleteGroup(int32_t slot)
{
    PhysicsParticleGroup* group = Group(slot);
    if (group == nullptr)
        return;
    // The group's particles are only marked. They stay in their places until Compact, even though
    // the group itself is freed now.
    for (int32_t i = group->first; i < group->end; ++i)
        Destroy(i);
    delete group;
    m_groups[size_t(slot)] = nullptr;
}

int32_t PhysicsParticleSystem::GroupCount(int32_t slot) const
{
    const PhysicsParticleGroup* group = Group(slot);
    // The count includes particles deleted since the last Compact.
    return group != nullptr ? group->end - group->first : 0;
}

float PhysicsParticleSystem::GroupMass(int32_t slot) const { return float(GroupCount(slot)) * Mass(); }

b2Vec2 PhysicsParticleSystem::GroupCentre(int32_t slot) const
{
    const PhysicsParticleGroup* group = Group(slot);
    b2Vec2 sum(0.0f, 0.0f);
    if (group == nullptr || group->end == group->first)
        return sum;
    for (int32_t i = group->first; i < group->end; ++i)
        sum += m_position[size_t(i)];
    // The centre is an unweighted mean, since every particle has the same mass.
    return (1.0f / float(group->end - group->first)) * sum;
}

b2Vec2 PhysicsParticleSystem::GroupVelocity(int32_t slot) const
{
    const PhysicsParticleGroup* group = Group(slot);
    b2Vec2 sum(0.0f, 0.0f);
    if (group == nullptr || group->end == group->first)
        return sum;
    for (int32_t i = group->first; i < group->end; ++i)
        sum += m_velocity[size_t(i)];
    return (1.0f / float(group->end - group->first)) * sum;
}

float PhysicsParticleSystem::GroupInertia(int32_t slot) const
{
    const PhysicsParticleGroup* group = Group(slot);
    if (group == nullptr)
        return 0.0f;
    const b2Vec2 centre = GroupCentre(slot);
    float sum = 0.0f;
    for (int32_t i = group->first; i < group->end; ++i)
        sum += (m_position[size_t(i)] - centre).LengthSquared();
    // The moment of inertia about the centre is the particle mass times the summed squared
    // distances.
    return Mass() * sum;
}

float PhysicsParticleSystem::GroupAngularVelocity(int32_t slot) const
{
    const PhysicsParticleGroup* group = Group(slot);
    const float inertia = GroupInertia(slot);
    if (group == nullptr || !(inertia > 0.0f))
        return 0.0f;
    const b2Vec2 centre = GroupCentre(slot);
    const b2Vec2 velocity = GroupVelocity(slot);
    float sum = 0.0f;
    for (int32_t i = group->first; i < group->end; ++i)
        sum += b2Cross(m_position[size_t(i)] - centre, m_velocity[size_t(i)] - velocity);
    // The angular velocity is angular momentum relative to the mean motion, divided by the
    // inertia. An empty group, or one whose particles all sit on the centre, gives 0.
    return Mass() * sum / inertia;
}

void PhysicsParticleSystem::Compact()
{
    if (!m_anyDead)
        return;
    m_anyDead = false;
    const int32_t n = Count();
    // m_remap[i]: the new index of particle i, or of the next one kept.
    m_remap.assign(size_t(n) + 1, 0);
    int32_t kept = 0;
    for (int32_t i = 0; i < n; ++i) {
        m_remap[size_t(i)] = kept;
        if ((m_flags[size_t(i)] & PHYSICS_PARTICLE_ZOMBIE) != 0)
            continue;
        const size_t from = size_t(i);
        const size_t to = size_t(kept++);
        // Kept particles only ever move to lower or equal indices, so copying forward in place
        // never overwrites one that is still to be read.
        m_flags[to] = m_flags[from];
        m_position[to] = m_position[from];
        m_velocity[to] = m_velocity[from];
        m_colour[to] = m_colour[from];
        m_category[to] = m_category[from];
    }
    m_remap[size_t(n)] = kept;
    m_flags.resize(size_t(kept));
    m_position.resize(size_t(kept));
    m_velocity.resize(size_t(kept));
    m_colour.resize(size_t(kept));
    m_category.resize(size_t(kept));
    for (PhysicsParticleGroup*& group : m_groups) {
        if (group == nullptr)
            continue;
        const bool hadParticles = group->end > group->first;
        // In that example, a group [2,4) becomes [1,3), and a group [1,2) becomes [1,1).
        group->first = m_remap[size_t(group->first)];
        group->end = m_remap[size_t(group->end)];
        // A group whose particles are all gone goes with them.
        if (hadParticles && group->end == group->first) {
            delete group;
            group = nullptr;
        }
    }
}

void PhysicsParticleSystem::FindPairs()
{
    m_pairs.clear();
    const int32_t n = Count();
    const float diameter = 2.0f * radius;
    const float inverse = 1.0f / diameter;
    m_cells.clear();
    for (int32_t i = 0; i < n; ++i) {
        if ((m_flags[size_t(i)] & PHYSICS_PARTICLE_ZOMBIE) != 0)
            continue;
        const b2Vec2& p = m_position[size_t(i)];
        // Cells are a diameter wide, so any neighbour closer than a diameter lies in the same cell
        // or one of the eight around it.
        m_cells.emplace_back(CellKey(int32_t(std::floor(p.x * inverse)), int32_t(std::floor(p.y * inverse))), i);
    }
    // Sorting by key then index lets lower_bound with index -1 find the first entry of a cell.
    std::sort(m_cells.begin(), m_cells.end());
    for (const auto& [key, a] : m_cells) {
        const int32_t cx = int32_t(uint32_t(key >> 32) ^ 0x80000000u);
        const int32_t cy = int32_t(uint32_t(key) ^ 0x80000000u);
        for (int32_t dx = -1; dx <= 1; ++dx)
            for (int32_t dy = -1; dy <= 1; ++dy) {
                const uint64_t neighbour = CellKey(cx + dx, cy + dy);
                auto it = std::lower_bound(m_cells.begin(), m_cells.end(), std::make_pair(neighbour, int32_t(-1)));
                for (; it != m_cells.end() && it->first == neighbour; ++it) {
                    const int32_t b = it->second;
                    // Each pair is kept once, with a the lower index.
                    if (b <= a)
                        continue;
                    const b2Vec2 d = m_position[size_t(b)] - m_position[size_t(a)];
                    const float distance = d.Length();
                    if (distance >= diameter || !(distance > 0.0f))
                        continue;
                    // The weight rises from 0 at a diameter to 1 at contact. With a diameter of 2
                    // and a distance of 0.5, it is 0.75. The normal points from a to b. Particles
                    // at the very same spot give no pair.
                    m_pairs.push_back(Pair{a, b, 1.0f - distance * inverse, (1.0f / distance) * d});
                }
            }
    }
}

void PhysicsParticleSystem::SolveGravity(const b2Vec2& gravity, float dt)
{
    const b2Vec2 change = (dt * gravityScale) * gravity;
    for (int32_t i = 0; i < Count(); ++i)
        if ((m_flags[size_t(i)] & (PHYSICS_PARTICLE_WALL | PHYSICS_PARTICLE_ZOMBIE)) == 0)
            m_velocity[size_t(i)] += change;
}

void PhysicsParticleSystem::SolvePairs(float dt)
{
    const float diameter = 2.0f * radius;
    // This is the pressure that would move a particle one diameter in dt. The push and its cap are
    // fractions of it.
    const float criticalPressure = density * (diameter / dt) * (diameter / dt);
    const float pressurePerWeight = kPressureStrength * criticalPressure;
    const float maxPressure = kMaxPressure * criticalPressure;
    const float velocityPerPressure = dt / (density * diameter);
    const float inverseMass = 1.0f / Mass();
    // Each particle's weight is the sum of its pair weights, which measures how crowded it is.
    m_weight.assign(size_t(Count()), 0.0f);
    for (const Pair& pair : m_pairs) {
        m_weight[size_t(pair.a)] += pair.weight;
        m_weight[size_t(pair.b)] += pair.weight;
    }
    auto moves = [this](int32_t i) { return (m_flags[size_t(i)] & PHYSICS_PARTICLE_WALL) == 0; };
    for (const Pair& pair : m_pairs) {
        // Pressure grows with the weight above 1, and the weight is counted only up to 5. A weight
        // of 3 gives 0.05 × 2 = 0.1 of the critical pressure.
        const float ha = std::min(pressurePerWeight * std::max(0.0f, std::min(m_weight[size_t(pair.a)], kMaxWeight) - 1.0f),
                                  maxPressure);
        const float hb = std::min(pressurePerWeight * std::max(0.0f, std::min(m_weight[size_t(pair.b)], kMaxWeight) - 1.0f),
                                  maxPressure);
        // The push goes along the normal, so subtracting it from a and adding it to b drives the
        // pair apart.
        const b2Vec2 push = (velocityPerPressure * pair.weight * (ha + hb) * inverseMass) * pair.normal;
        if (moves(pair.a))
            m_velocity[size_t(pair.a)] -= push;
        if (moves(pair.b))
            m_velocity[size_t(pair.b)] += push;
        // Damping takes part of the closing speed along the normal.
        const float closing = b2Dot(m_velocity[size_t(pair.b)] - m_velocity[size_t(pair.a)], pair.normal);
        if (closing < 0.0f) {
            // closing is negative, so adding to a and taking from b cuts their approach. The share
            // removed rises with damping × weight but never exceeds half.
            const b2Vec2 damp = (0.5f * std::min(damping * pair.weight, 1.0f) * closing) * pair.normal;
            if (moves(pair.a))
                m_velocity[size_t(pair.a)] += damp;
            if (moves(pair.b))
                m_velocity[size_t(pair.b)] -= damp;
        }
    }
}

void PhysicsParticleSystem::SolveCollisions(b2World* world, float)
{
    std::vector<b2Fixture*>& fixtures = m_fixtures;
    FixtureGather gather(&fixtures);
    const float mass = Mass();
    for (int32_t i = 0; i < Count(); ++i) {
        if ((m_flags[size_t(i)] & (PHYSICS_PARTICLE_WALL | PHYSICS_PARTICLE_ZOMBIE)) != 0)
            continue;
        b2Vec2& p = m_position[size_t(i)];
        b2Vec2& v = m_velocity[size_t(i)];
        fixtures.clear();
        b2AABB box;
        // Only fixtures whose boxes reach within a radius of the particle are tested.
        box.lowerBound = p - b2Vec2(radius, radius);
        box.upperBound = p + b2Vec2(radius, radius);
        world->QueryAABB(&gather, box);
        for (b2Fixture* fixture : fixtures) {
            const b2Shape* shape = fixture->GetShape();
            b2Body* body = fixture->GetBody();
            for (int32 child = 0; child < shape->GetChildCount(); ++child) {
                b2DistanceInput input;
                input.proxyA.Set(shape, child);
                // The proxy points at p itself, so the position corrected by one fixture is the
                // one tested against the next.
                input.proxyB.Set(&p, 1, 0.0f);
                input.transformA = body->GetTransform();
                input.transformB.SetIdentity();
                input.useRadii = true;
                b2SimplexCache cache;
                cache.count = 0;
                b2DistanceOutput output;
                b2Distance(&output, &cache, &input);
                b2Vec2 normal;
                // Here the particle is outside the shape. The library distance already includes
                // the shape's own skin radius. Contact only counts when the particle lies within
                // its radius of the surface.
                if (output.distance > b2_epsilon) {
                    if (output.distance >= radius)
                        continue;
                    normal = (1.0f / output.distance) * (output.pointB - output.pointA);
                } else {
                    // Inside the shape: out through the side it entered by,
                    // against its own motion.
                    const float speed = v.Length();
                    if (!(speed > b2_epsilon))
                        continue;
                    normal = (-1.0f / speed) * v;
                }
                // The particle is placed exactly one radius out from the nearest surface point.
                p = output.pointA + radius * normal;
                const b2Vec2 surface = body->GetLinearVelocityFromWorldPoint(p);
                const float approach = b2Dot(v - surface, normal);
                // Only motion into the surface, relative to the body's velocity at that point, is
                // removed. Sliding along it is kept.
                if (approach < 0.0f) {
                    const b2Vec2 change = -approach * normal;
                    v += change;
                    if (body->GetType() == b2_dynamicBody)
                        body->ApplyLinearImpulse(-mass * change, p, true);
                }
            }
        }
    }
}

void PhysicsParticleSystem::Solve(b2World* world, float dt)
{
    // A non-positive or NaN step does nothing.
    if (Count() == 0 || !(dt > 0.0f))
        return;
    // The order matters: velocities get gravity, then pair pressure and damping, then collision
    // corrections, and only then are positions moved.
    SolveGravity(world->GetGravity(), dt);
    FindPairs();
    SolvePairs(dt);
    SolveCollisions(world, dt);
    for (int32_t i = 0; i < Count(); ++i) {
        if ((m_flags[size_t(i)] & (PHYSICS_PARTICLE_WALL | PHYSICS_PARTICLE_ZOMBIE)) != 0)
            continue;
        b2Vec2& p = m_position[size_t(i)];
        // This is an explicit Euler step using the velocity after all corrections.
        p += dt * m_velocity[size_t(i)];
        // A particle the solver threw beyond numbers is removed.
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            Destroy(i);
    }
}

void PhysicsParticleSystem::WriteData(IBuffer* buffer, uint32_t dataFlags, int32_t first, int32_t end,
                                      float inverseScale) const
{
    const int32_t n = Count();
    // first must be a valid index, so an empty system or a range starting at Count() writes
    // nothing.
    if (!(first >= 0 && first < n && first <= end && end <= n))
        return;
    const int64_t start = buffer->cursor;
    for (int32_t i = first; i < end; ++i) {
        const size_t at = size_t(i);
        // Fields are written per particle in this order, and only the selected ones. Data flags 3
        // write a u32 and two f32 values, 12 bytes per particle.
        if ((dataFlags & 1) != 0)
            buffer->Write(BUFFER_U32, NumberValue(m_flags[at]));
        if ((dataFlags & 2) != 0) {
            buffer->Write(BUFFER_F32, NumberValue(m_position[at].x * inverseScale));
            buffer->Write(BUFFER_F32, NumberValue(m_position[at].y * inverseScale));
        }
        if ((dataFlags & 4) != 0) {
            buffer->Write(BUFFER_F32, NumberValue(m_velocity[at].x * inverseScale));
            buffer->Write(BUFFER_F32, NumberValue(m_velocity[at].y * inverseScale));
        }
        if ((dataFlags & 8) != 0) {
            const uint32_t c = m_colour[at];
            const uint32_t r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF, a = c >> 24;
            // Colour is stored with r in the low byte and written with a at the top, then r, g, b.
            // Stored 0x80332211 is written as 0x80112233.
            buffer->Write(BUFFER_U32, NumberValue(double(a << 24 | r << 16 | g << 8 | b)));
        }
        if ((dataFlags & 16) != 0)
            buffer->Write(BUFFER_S32, NumberValue(m_category[at]));
    }
    buffer->Seek(0, start);
}
