// The grid built-ins in the real runner on a writer-made game whose code is
// byte code: a path found round a wall prints its points, a destroyed
// grid's slot is handed out again, a cell size of 0 is refused, and a
// drawn grid shows its forbidden and free cells in the last frame.

#include <gmock/gmock.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "runner/graphics/Image.h"
#include "tests/common/AsmCalls.h"
#include "tests/common/AsmGame.h"
#include "vm/VmTestSupport.h"

namespace grid_runner {

using asm_calls::Call;
using asm_calls::kPrint;
using asm_calls::Num;
using asm_calls::Print;
using asm_calls::Str;

std::string Global(const std::string& name) { return "push.v global." + name + "\n"; }
std::string SetGlobal(const std::string& name, const std::string& valueCode)
{
    return valueCode + "pop.v.v global." + name + "\n";
}
std::string Drop(const std::string& valueCode) { return valueCode + "popz.v\n"; }

constexpr int kPathPoints = 28;

// The create event of o_grid's instance finds the path round a wall in
// column 5 of a 10 x 10 grid of 32-pixel cells and prints the answer, the
// point count and each point; then it destroys the grid and makes others.
// Its draw event draws a 4 x 2 grid of 16-pixel cells whose cell (1, 0) is
// forbidden. (A room creation code would end a headless run before the
// first frame.)
datafile::DataFileDesc GridGame()
{
    AsmGame game;
    game.desc.header.lastInstanceId = 100001;
    std::string code =
        SetGlobal("g", Call("mp_grid_create", {Num(0), Num(0), Num(10), Num(10), Num(32), Num(32)})) +
        Drop(Call("mp_grid_add_rectangle", {Global("g"), Num(160), Num(0), Num(191), Num(287)})) +
        SetGlobal("p", Call("path_add", {})) +
        Print(Str("found")) +
        Print(Call("mp_grid_path", {Global("g"), Global("p"), Num(16), Num(16), Num(304), Num(16), Num(0)})) +
        Print(Call("path_get_number", {Global("p")}));
    for (int i = 0; i < kPathPoints; ++i)
        code += Print(Call("path_get_point_x", {Global("p"), Num(i)})) +
                Print(Call("path_get_point_y", {Global("p"), Num(i)}));
    code += Drop(Call("mp_grid_destroy", {Global("g")})) + Print(Str("made again")) +
            Print(Call("mp_grid_create", {Num(0), Num(0), Num(10), Num(10), Num(32), Num(32)})) +
            Print(Call("mp_grid_create", {Num(0), Num(0), Num(10), Num(10), Num(0), Num(32)})) +
            SetGlobal("d", Call("mp_grid_create", {Num(0), Num(0), Num(4), Num(2), Num(16), Num(16)})) +
            Drop(Call("mp_grid_add_cell", {Global("d"), Num(1), Num(0)}));
    datafile::ObjectDesc drawer;
    drawer.name = "o_grid";
    drawer.events = {{0, 0, game.AddCode("kwl_Object_o_grid_Create_0", code)},
                     {8, 0, game.AddCode("kwl_Object_o_grid_Draw_0", Drop(Call("mp_grid_draw", {Global("d")})))}};
    game.desc.objects.push_back(drawer);
    datafile::RoomDesc room;
    room.name = "r0";
    room.width = 64;
    room.height = 48;
    room.instances = {{.x = 0, .y = 0, .object = 0, .id = 100001}};
    datafile::RoomLayerDesc instances{.name = "Instances", .id = 1, .kind = 2, .depth = 0};
    instances.instances = {100001};
    room.layers = {instances};
    game.desc.rooms.push_back(room);
    return game.Assemble();
}

// The lines printed after the line `marker`.
std::vector<std::string> LinesAfter(const std::string& output, const std::string& marker, int count)
{
    std::istringstream in(output.substr(output.find(marker + "\n") + marker.size() + 1));
    std::vector<std::string> lines;
    std::string line;
    while (int(lines.size()) < count && std::getline(in, line))
        lines.push_back(line);
    return lines;
}

TEST(GridRunner, APathRoundAWallPrintsItsPointsAndTheDrawnGridShowsItsCells)
{
    char self[4096] = {};
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string folder(self, size_t(length > 0 ? length : 0));
    folder = folder.substr(0, folder.find_last_of('/'));
    const std::string shot = folder + "/grid_runner_test.png";
    std::remove(shot.c_str());
    const auto result = vm_test::RunRunner(GridGame(), "grid_path", "-headless --frames 2 --screenshot '" + shot + "'");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    ASSERT_NE(result.output.find("found\n"), std::string::npos) << result.output;

    const std::vector<std::string> lines = LinesAfter(result.output, "found", 2 + 2 * kPathPoints);
    ASSERT_EQ(lines.size(), size_t(2 + 2 * kPathPoints)) << result.output;
    EXPECT_EQ(lines[0], "1");
    EXPECT_EQ(lines[1], std::to_string(kPathPoints));
    std::vector<std::pair<std::string, std::string>> points;
    for (int i = 0; i < kPathPoints; ++i)
        points.emplace_back(lines[size_t(2 + 2 * i)], lines[size_t(3 + 2 * i)]);
    EXPECT_EQ(points.front(), std::make_pair(std::string("16"), std::string("16")));
    EXPECT_EQ(points.back(), std::make_pair(std::string("304"), std::string("16")));
    // Under the wall, through the one free cell of its column.
    EXPECT_THAT(points, ::testing::Contains(std::make_pair(std::string("176"), std::string("304"))));
    EXPECT_EQ(LinesAfter(result.output, "made again", 2), (std::vector<std::string>{"0", "-1"}));

    std::ifstream file(shot, std::ios::binary);
    const std::vector<uint8_t> png((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    int32_t width = 0, height = 0;
    const uint8_t* pixels = Image_DecodePNG(png.data(), uint32_t(png.size()), &width, &height, false);
    ASSERT_NE(pixels, nullptr) << result.output;
    auto at = [&](int x, int y) {
        const uint8_t* p = pixels + (size_t(y) * size_t(width) + size_t(x)) * 4;
        return std::vector<int>{p[0], p[1], p[2]};
    };
    EXPECT_EQ(at(20, 8), (std::vector<int>{255, 0, 0}));   // cell (1, 0): forbidden
    EXPECT_EQ(at(4, 8), (std::vector<int>{0, 128, 0}));    // cell (0, 0): free
    EXPECT_EQ(at(56, 24), (std::vector<int>{0, 128, 0}));  // cell (3, 1): free
    Image_FreeDecoded();
    unlink(shot.c_str());
}

}  // namespace grid_runner
