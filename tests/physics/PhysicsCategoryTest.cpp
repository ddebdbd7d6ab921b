// Collision categories of a world: each object with collision partners
// gets one of 32 bits, and the masks of partners hold each other's bits.

#include <gtest/gtest.h>

#include <vector>

#include "runner/core/Error.h"
#include "runner/object/EventTable.h"
#include "runner/physics/PhysicsWorldClass.h"

namespace {

// The collision pairs of the objects stand in for a loaded game's.
class PhysicsCategoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedPairs_ = CollisionPairs;
        savedCount_ = CollisionPairCount;
        savedDialogs_ = Error_DialogsAllowed;
        Error_DialogsAllowed = false;
    }
    void TearDown() override
    {
        CollisionPairs = savedPairs_;
        CollisionPairCount = savedCount_;
        Error_DialogsAllowed = savedDialogs_;
    }
    void Pairs(const std::vector<std::pair<int32_t, int32_t>>& pairs)
    {
        pairs_.clear();
        for (const auto& [a, b] : pairs)
            pairs_.push_back(CollisionPair{a, b, nullptr, nullptr, true});
        CollisionPairs = pairs_.data();
        CollisionPairCount = int32_t(pairs_.size());
    }

    CPhysicsWorld world_{0.1f, 60};
    std::vector<CollisionPair> pairs_;
    CollisionPair* savedPairs_ = nullptr;
    int32_t savedCount_ = 0;
    bool savedDialogs_ = true;
};

TEST_F(PhysicsCategoryTest, PartnersMasksHoldEachOthersBitsOnceBothHaveSlots)
{
    Pairs({{0, 1}, {0, 2}});
    const int32_t a = world_.GetCollisionCategory(0);
    const int32_t b = world_.GetCollisionCategory(1);
    ASSERT_EQ(a, 0);
    ASSERT_EQ(b, 1);
    EXPECT_EQ(world_.categories[a].category, 1u);
    EXPECT_EQ(world_.categories[a].mask, 2u);
    EXPECT_EQ(world_.categories[b].mask, 1u);
    // Asking again keeps the slot; object 2 joins object 0's mask.
    EXPECT_EQ(world_.GetCollisionCategory(0), 0);
    EXPECT_EQ(world_.GetCollisionCategory(2), 2);
    EXPECT_EQ(world_.categories[a].mask, 2u | 4u);
    // An object without partners gets no slot.
    EXPECT_EQ(world_.GetCollisionCategory(7), -1);
}

TEST_F(PhysicsCategoryTest, ThirtyTwoSlotsAndThenNone)
{
    std::vector<std::pair<int32_t, int32_t>> pairs;
    for (int32_t i = 1; i <= 33; ++i)
        pairs.emplace_back(0, i);
    Pairs(pairs);
    for (int32_t i = 0; i < 32; ++i)
        EXPECT_EQ(world_.GetCollisionCategory(i), i) << i;
    Error_Occurred = false;
    EXPECT_EQ(world_.GetCollisionCategory(32), -1);
    EXPECT_TRUE(Error_Occurred);
    // Slot 31's bit is the top bit of the 32-bit word.
    EXPECT_EQ(world_.categories[31].category, 0x80000000u);
    EXPECT_NE(world_.categories[0].mask & 0x80000000u, 0u);
}

}  // namespace
