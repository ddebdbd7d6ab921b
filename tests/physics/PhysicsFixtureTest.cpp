// Fixture definitions: which points and shapes they take, and the checks
// that keep values the physics library would refuse by ending the process
// away from it.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "runner/core/Error.h"
#include "runner/physics/PhysicsFixture.h"
#include "runner/physics/PhysicsValidate.h"

namespace {

// Raised errors only set the failed flag here.
class PhysicsFixtureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both flags are cleared before and after each test, so one test's failure flag never
        // carries into the next.
        Error_Suppressed = true;
        Error_CodeFailed = false;
    }
    void TearDown() override
    {
        Error_Suppressed = false;
        Error_CodeFailed = false;
    }
    CPhysicsFixture fixture_{1};
};

TEST_F(PhysicsFixtureTest, APolygonTakesClockwisePointsAndRefusesAntiClockwiseOnes)
{
    fixture_.SetPolygonShape();
    // On a y-down screen, (0,0), (1,0), (1,1) turn clockwise and are accepted.
    EXPECT_TRUE(fixture_.AddPoint(0, 0));
    EXPECT_TRUE(fixture_.AddPoint(1, 0));
    EXPECT_TRUE(fixture_.AddPoint(1, 1));
    EXPECT_FALSE(Error_CodeFailed);
    CPhysicsFixture other(2);
    other.SetPolygonShape();
    EXPECT_TRUE(other.AddPoint(0, 0));
    EXPECT_TRUE(other.AddPoint(0, 1));
    // (0,0), (0,1), (1,1) turn the other way, so the third point is refused and the failure flag
    // is set.
    EXPECT_FALSE(other.AddPoint(1, 1));
    EXPECT_TRUE(Error_CodeFailed);
    // A new polygon shape starts an empty list.
    other.SetPolygonShape();
    EXPECT_TRUE(other.points.empty());
}

TEST_F(PhysicsFixtureTest, APolygonHoldsEightPointsAndAChainAnyNumber)
{
    fixture_.SetPolygonShape();
    for (int i = 0; i < 8; ++i) {
        // Clockwise on a screen whose y points down: increasing angle.
        const float a = float(i) * 3.1415927f / 4.0f;
        EXPECT_TRUE(fixture_.AddPoint(std::cos(a), std::sin(a))) << i;
    }
    // A ninth point is refused, and the list stays at eight.
    EXPECT_FALSE(fixture_.AddPoint(0.5f, 0.5f));
    EXPECT_EQ(fixture_.points.size(), 8u);
    CPhysicsFixture chain(2);
    chain.SetChainShape(false);
    // An open chain takes 20 zigzag points, well past the polygon's limit.
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(chain.AddPoint(float(i), float(i % 2))) << i;
    EXPECT_EQ(chain.points.size(), 20u);
    EXPECT_TRUE(chain.ApplyPoints(nullptr));
    // A second bind makes the chain again from the same points.
    EXPECT_TRUE(chain.ApplyPoints(nullptr));
    EXPECT_NE(chain.Shape(), nullptr);
}

TEST_F(PhysicsFixtureTest, OnlyPolygonsAndChainsTakePoints)
{
    // The fixture's starting kind refuses points and raises an error. Once the flag is cleared,
    // box, circle and edge shapes refuse points without raising one.
    EXPECT_FALSE(fixture_.AddPoint(0, 0));
    EXPECT_TRUE(Error_CodeFailed);
    Error_CodeFailed = false;
    ASSERT_TRUE(fixture_.SetBoxShape(1, 1));
    EXPECT_FALSE(fixture_.AddPoint(0, 0));
    ASSERT_TRUE(fixture_.SetCircleShape(1));
    EXPECT_FALSE(fixture_.AddPoint(0, 0));
    ASSERT_TRUE(fixture_.SetEdgeShape(0, 0, 1, 0));
    EXPECT_FALSE(fixture_.AddPoint(0, 0));
    EXPECT_FALSE(Error_CodeFailed);
}

TEST_F(PhysicsFixtureTest, ShapesTheLibraryCannotHoldAreRefusedAndLeaveTheShape)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    // A radius of 2 is valid. The refusals that follow are a zero, negative or NaN radius, a box
    // with a zero or infinite side, and an edge whose ends are equal or contain NaN; the kind
    // stays a circle throughout.
    ASSERT_TRUE(fixture_.SetCircleShape(2));
    EXPECT_FALSE(fixture_.SetCircleShape(0));
    EXPECT_FALSE(fixture_.SetCircleShape(-1));
    EXPECT_FALSE(fixture_.SetCircleShape(nan));
    EXPECT_FALSE(fixture_.SetBoxShape(0, 1));
    EXPECT_FALSE(fixture_.SetBoxShape(1, inf));
    EXPECT_FALSE(fixture_.SetEdgeShape(1, 1, 1, 1));
    EXPECT_FALSE(fixture_.SetEdgeShape(nan, 1, 1, 1));
    EXPECT_EQ(fixture_.kind, PhysicsShapeKind::Circle);
    fixture_.SetPolygonShape();
    // A NaN point is refused and never added to the list.
    EXPECT_FALSE(fixture_.AddPoint(nan, 0));
    EXPECT_TRUE(fixture_.points.empty());
}

TEST(PhysicsValidate, PolygonsMustBeConvexWithAreaAfterWelding)
{
    struct Case {
        const char* what;
        std::vector<b2Vec2> points;
        bool usable;
    };
    // Points 0.001 apart are welded into one, leaving too few. Nine points pass the limit of
    // eight. Both windings are usable here, so the winding check belongs to AddPoint.
    const Case cases[] = {
        {"square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, true},
        {"either winding", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, true},
        {"in a line", {{0, 0}, {1, 0}, {2, 0}}, false},
        {"two points welded", {{0, 0}, {1, 0}, {1, 0.001f}}, false},
        {"no area", {{0, 0}, {1e-4f, 0}, {0, 1e-4f}}, false},
        {"two points", {{0, 0}, {1, 0}}, false},
        {"nine points", {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {3, 2}, {2, 3}, {1, 3}, {0, 2}, {-1, 1}}, false},
        {"not finite", {{0, 0}, {1, 0}, {1, std::numeric_limits<float>::infinity()}}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Physics_PolygonUsable(c.points.data(), int32_t(c.points.size())), c.usable) << c.what;
}

TEST(PhysicsValidate, ChainsNeedEnoughPointsEachApartFromTheNext)
{
    const b2Vec2 two[] = {{0, 0}, {1, 0}};
    const b2Vec2 three[] = {{0, 0}, {1, 0}, {1, 1}};
    const b2Vec2 close[] = {{0, 0}, {1, 0}, {1, 0.001f}};
    const b2Vec2 closedOnItself[] = {{0, 0}, {1, 0}, {1, 1}, {0, 0.001f}};
    // An open chain needs two points. A closed chain needs three, and a closed one fails when its
    // last point is only 0.001 from its first, since the closing edge would join them.
    EXPECT_TRUE(Physics_ChainUsable(two, 2, false));
    EXPECT_FALSE(Physics_ChainUsable(two, 1, false));
    EXPECT_FALSE(Physics_ChainUsable(two, 2, true));
    EXPECT_TRUE(Physics_ChainUsable(three, 3, true));
    EXPECT_FALSE(Physics_ChainUsable(close, 3, false));
    EXPECT_TRUE(Physics_ChainUsable(closedOnItself, 4, false));
    EXPECT_FALSE(Physics_ChainUsable(closedOnItself, 4, true));
}

}  // namespace
