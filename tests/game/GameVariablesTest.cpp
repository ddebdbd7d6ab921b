// The game's own variables as the load places them: the compiled game gets
// every name of its link at its slot, in both name tables; a byte-code file
// loaded by the same program, which carries that link, gets only the
// variables of its own VARI chunk.
#include <gtest/gtest.h>

#include <string>

#include "game/GameVariables.h"
#include "runner/core/Value.h"
#include "runner/object/VariableNames.h"
#include "tests/common/AsmGame.h"
#include "tests/game/GameTestSupport.h"

namespace {

using game_test::GameRunTest;

constexpr int32_t kGameVariableCount = 598;

TEST_F(GameRunTest, TheCompiledGameHoldsItsVariablesAtTheirSlotsInBothTables)
{
    StartGame();
    EXPECT_EQ(Variable_GlobalNameCount(), kGameVariableCount);
    EXPECT_GE(Variable_InstanceNameCount(), kGameVariableCount);
    // Slots the game's code addresses by number; the references it uses by
    // name carry id 100000 + slot.
    const struct {
        const CodeVariableRef& ref;
        int32_t slot;
    } rows[] = {{gv::__objectDepths, 1}, {gv::h, 57}, {gv::localeIndex, 83}, {gv::mTexts, 462},
                {gv::scrollSpeed, 554}};
    for (const auto& row : rows) {
        EXPECT_EQ(Variable_Slot_FindInstance(row.ref.name), row.slot) << row.ref.name;
        EXPECT_EQ(Variable_FindGlobalName(row.ref.name), row.slot) << row.ref.name;
        EXPECT_EQ(row.ref.id, 100000 + row.slot) << row.ref.name;
    }
}

// A one-room byte-code game whose room creation code writes a global and an
// instance variable of its own.
datafile::DataFileDesc ByteCodeGame()
{
    AsmGame game;
    game.AddRoom("push.i 5\nconv.i.v\npop.v.v global.score\npush.i 7\nconv.i.v\npop.v.v self.lives\n");
    return game.Assemble();
}

TEST_F(GameRunTest, AByteCodeFileGetsOnlyTheVariablesOfItsOwnChunk)
{
    StartGame(ByteCodeGame());
    EXPECT_EQ(CodeLink_Current, nullptr);
    EXPECT_GE(Variable_FindGlobalName("score"), 0);
    EXPECT_GE(Variable_Slot_FindInstance("lives"), 0);
    EXPECT_LT(Variable_GlobalNameCount(), 8);
    EXPECT_LT(Variable_FindGlobalName("scrollSpeed"), 0);
    EXPECT_LT(Variable_Slot_FindInstance("mTexts"), 0);
}

}  // namespace
