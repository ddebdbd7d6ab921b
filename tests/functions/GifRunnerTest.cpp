// A GIF recorded by byte code in the real runner: the create event draws a
// surface, adds it as three frames and saves the recording to a file in
// the save area; giflib reads the file back with its frames and delays.

#include <gif_lib.h>

#include <gmock/gmock.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/common/AsmCalls.h"
#include "tests/common/AsmGame.h"
#include "vm/VmTestSupport.h"

namespace gif_runner {

using asm_calls::Call;
using asm_calls::Num;
using asm_calls::Print;
using asm_calls::Str;

std::string Global(const std::string& name) { return "push.v global." + name + "\n"; }
std::string SetGlobal(const std::string& name, const std::string& valueCode)
{
    return valueCode + "pop.v.v global." + name + "\n";
}
std::string Drop(const std::string& valueCode) { return valueCode + "popz.v\n"; }

// o_rec's create event records frames of delays 4, 8 and 12 (the last on
// the fixed palette) from a red 64 x 32 surface into "anim.gif".
datafile::DataFileDesc RecordingGame()
{
    AsmGame game;
    game.desc.header.lastInstanceId = 100001;
    const std::string code =
        SetGlobal("s", Call("surface_create", {Num(64), Num(32)})) +
        Drop(Call("surface_set_target", {Global("s")})) + Drop(Call("draw_clear", {Num(255)})) +
        Drop(Call("surface_reset_target", {})) +
        SetGlobal("g", Call("gif_open", {Num(64), Num(32)})) +
        Print(Call("gif_add_surface", {Global("g"), Global("s"), Num(4)})) +
        Print(Call("gif_add_surface", {Global("g"), Global("s"), Num(8)})) +
        Print(Call("gif_add_surface", {Global("g"), Global("s"), Num(12), Num(0), Num(0), Num(0)})) +
        Print(Str("saved")) + Print(Call("gif_save", {Global("g"), Str("anim.gif")})) +
        Print(Call("gif_save", {Global("g"), Str("again.gif")}));
    datafile::ObjectDesc recorder;
    recorder.name = "o_rec";
    recorder.events = {{0, 0, game.AddCode("kwl_Object_o_rec_Create_0", code)}};
    game.desc.objects.push_back(recorder);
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

TEST(GifRunner, ARecordingSavedToAFileReadsBackWithItsFramesAndDelays)
{
    char folderTemplate[] = "/tmp/gif_runner_XXXXXX";
    ASSERT_NE(mkdtemp(folderTemplate), nullptr);
    const std::filesystem::path home(folderTemplate);
    const auto result = vm_test::RunRunner(RecordingGame(), "gif_save", "-headless --frames 1",
                                           "XDG_DATA_HOME='" + home.string() + "'");
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_THAT(result.output, ::testing::HasSubstr("0\n0\n0\nsaved\n0\n-1\n"));
    std::filesystem::path saved;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home))
        if (entry.path().filename() == "anim.gif")
            saved = entry.path();
    ASSERT_FALSE(saved.empty()) << result.output;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(saved.c_str(), &error);
    ASSERT_NE(gif, nullptr);
    ASSERT_EQ(DGifSlurp(gif), GIF_OK);
    EXPECT_EQ(gif->SWidth, 64);
    EXPECT_EQ(gif->SHeight, 32);
    ASSERT_EQ(gif->ImageCount, 3);
    const int delays[] = {4, 8, 12};
    for (int frame = 0; frame < 3; ++frame) {
        GraphicsControlBlock control{};
        ASSERT_EQ(DGifSavedExtensionToGCB(gif, frame, &control), GIF_OK);
        EXPECT_EQ(control.DelayTime, delays[frame]) << frame;
    }
    // The fixed palette's red: index 224, colour (239, 15, 31).
    EXPECT_EQ(gif->SavedImages[2].RasterBits[0], 224);
    DGifCloseFile(gif, nullptr);
    std::filesystem::remove_all(home);
}

}  // namespace gif_runner
