// Which of the library's debug views the scripts' flags select.

#include <gtest/gtest.h>

#include "runner/physics/PhysicsDebugDraw.h"

namespace {

TEST(PhysicsDebugFlags, ScriptFlagsSelectTheLibrarysViews)
{
    // Script bits 16 and 32 have no library view and map to 0; in a combination, each bit
    // translates on its own and the results are ORed together.
    const struct {
        uint32_t script;
        uint32_t library;
    } cases[] = {
        {1, b2Draw::e_shapeBit},
        {2, b2Draw::e_jointBit},
        {4, b2Draw::e_centerOfMassBit},
        {8, b2Draw::e_aabbBit},
        {16, 0},
        {32, 0},
        {64, b2Draw::e_pairBit},
        {1 | 4 | 64, b2Draw::e_shapeBit | b2Draw::e_centerOfMassBit | b2Draw::e_pairBit},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PhysicsDebug_LibraryFlags(c.script), c.library) << c.script;
}

}  // namespace
