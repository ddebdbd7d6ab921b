// mp_grid_add_instances: the cells under the instances of a target become
// forbidden, all cells of each bounding box or only those the mask
// overlaps, as the instance's mask and the precise flag decide.

#include <gtest/gtest.h>

#include <string>

#include "functions/GameRoomSupport.h"
#include "runner/functions/GameGroup.h"
#include "runner/motion/MotionGridTable.h"

namespace grid_instances_test {

using game_room::Num;

// Sprites: 0 a 16 x 16 box, 1 a precise 24 x 8 sprite whose mask is only
// its left 4 columns. Objects: 0 o_Box, 1 o_Slim (the precise sprite).
enum : int32_t { O_BOX, O_SLIM };
enum : int32_t { S_BOX, S_SLIM };

datafile::DataFileDesc GridGame()
{
    datafile::DataFileDesc desc;
    datafile::SpriteDesc slim = game_room::BoxSprite("spr_slim", 24, 8);
    slim.collisionKind = 1;
    slim.masks = {std::vector<std::string>(8, "####" + std::string(20, '.'))};
    desc.sprites = {game_room::BoxSprite("spr_box", 16, 16), slim};
    using Object = datafile::ObjectDesc;
    desc.objects = {Object{.name = "o_Box", .sprite = S_BOX}, Object{.name = "o_Slim", .sprite = S_SLIM}};
    return desc;
}

const CompiledFunctionPair kGridPairs[] = {{"", CompiledCodeFn(nullptr)}};

class GridInstances : public game_room::GameRoom {
protected:
    void SetUp() override { Open(Function_Game_Register, GridGame(), kGridPairs, 0); }
    void TearDown() override
    {
        MPGrid_FreeAll();
        GameRoom::TearDown();
    }

    // The top-left 4 x 2 cells: '#' forbidden, '.' free.
    static std::string Picture(int32_t grid)
    {
        std::string picture;
        for (int32_t j = 0; j < 2; ++j) {
            for (int32_t i = 0; i < 4; ++i)
                picture += MPGrid_GetCell(grid, i, j) == -1 ? '#' : '.';
            picture += '\n';
        }
        return picture;
    }
};

TEST_F(GridInstances, CellsUnderTheBoxOrUnderTheMaskBecomeForbidden)
{
    const struct {
        const char* what;
        int32_t object;
        bool ownSpriteAsMask;  // mask_index set to the sprite itself
        bool precise;
        const char* picture;
    } cases[] = {
        // The slim sprite at (6, 2) spans x 6..29 and y 2..9 (columns 0..3,
        // rows 0..1 of 8-pixel cells); its mask covers x 6..9, columns 0
        // and 1.
        {"precise sprite as its own mask", O_SLIM, false, false, "##..\n##..\n"},
        {"precise sprite named as the mask", O_SLIM, true, false, "####\n####\n"},
        {"named mask, precise flag", O_SLIM, true, true, "##..\n##..\n"},
        // The box at (6, 2) spans x 6..21 and y 2..17: columns 0..2, rows
        // 0..2; its mask is all of it.
        {"plain box", O_BOX, false, false, "###.\n###.\n"},
        {"plain box, precise flag", O_BOX, false, true, "###.\n###.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t grid = MPGrid_Create(0, 0, 8, 8, 8, 8);
        CInstance* instance = Make(c.object, 6, 2);
        if (c.ownSpriteAsMask)
            instance->mask_index = instance->sprite_index;
        Call("mp_grid_add_instances", instance, {Num(grid), Num(c.object), Num(c.precise ? 1 : 0)});
        EXPECT_EQ(Picture(grid), c.picture);
        Command_InstanceDestroy(instance);
        MPGrid_Destroy(grid);
    }
}

TEST_F(GridInstances, EveryLiveInstanceOfTheTargetCountsAndNoOther)
{
    const int32_t grid = MPGrid_Create(0, 0, 8, 8, 8, 8);
    CInstance* first = Make(O_BOX, 0, 0);  // columns 0..1, rows 0..1
    Make(O_BOX, 32, 0);                    // columns 4..5
    CInstance* gone = Make(O_BOX, 0, 32);  // rows 4..5
    Make(O_SLIM, 48, 48);                  // another object
    Command_InstanceDestroy(gone);
    Call("mp_grid_add_instances", first, {Num(grid), Num(O_BOX), Num(0)});
    std::string picture;
    for (int32_t j = 0; j < 8; ++j) {
        for (int32_t i = 0; i < 8; ++i)
            picture += MPGrid_GetCell(grid, i, j) == -1 ? '#' : '.';
        picture += '\n';
    }
    EXPECT_EQ(picture,
              "##..##..\n"
              "##..##..\n"
              "........\n"
              "........\n"
              "........\n"
              "........\n"
              "........\n"
              "........\n");
    // A single instance by id; a missing grid does nothing.
    Call("mp_grid_add_instances", first, {Num(grid), Num(double(Make(O_SLIM, 0, 56)->id)), Num(0)});
    EXPECT_EQ(MPGrid_GetCell(grid, 0, 7), -1);
    Call("mp_grid_add_instances", first, {Num(grid + 1), Num(-3), Num(0)});
}

}  // namespace grid_instances_test
