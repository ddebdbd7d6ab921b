// What a debugger reads from a game held at a breakpoint, through the real
// runner and a loopback peer: the call stack with every suspended
// function's arguments, in-frame script calls and a frame started from a
// built-in alike, images read back from the graphics device (a sprite's
// texture page and a surface) pixel for pixel, and a watch that returns a
// string it carries.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "debugger/DebuggerRun.h"
#include "debugger/StructureReply.h"

namespace debug_game {
namespace {

using debug_peer::Cursor;
using debug_peer::PutU32;
using debug_peer::PutU64;

// o_caller's step event calls s_top(5); s_top runs the caller's user event
// 0 through event_user (a frame of its own), which calls s_outer(7), which
// calls s_inner(41, "two"). The room's creation code makes the list the
// debugger ends the game through and a 2 x 2 surface cleared to
// (0x40, 0x80, 0xFF). spr_block's two 4 x 3 frames fill the one texture
// page, 9 x 3: (0xC0, 0x60, 0x30) left, half that right, a transparent
// column between them.
datafile::DataFileDesc CallerGame()
{
    AsmGame game;
    game.desc.header.objectModel = 2;
    datafile::SpriteDesc block;
    block.name = "spr_block";
    block.width = 4;
    block.height = 3;
    block.frameCount = 2;
    block.colour = 0x3060C0;
    game.desc.sprites = {block};
    const uint32_t inner = game.AddCode("kwl_Script_s_inner", "push.i 1\nconv.i.v\nret.v\n");
    const uint32_t outer = game.AddCode("kwl_Script_s_outer",
                                        "push.s \"two\"\nconv.s.v\npush.i 41\nconv.i.v\n"
                                        "call.i s_inner 2\nret.v\n");
    const uint32_t top = game.AddCode("kwl_Script_s_top", "push.i 0\nconv.i.v\ncall.i event_user 1\nret.v\n");
    game.desc.scripts = {datafile::ScriptDesc{"s_inner", inner}, datafile::ScriptDesc{"s_outer", outer},
                         datafile::ScriptDesc{"s_top", top}};
    datafile::ObjectDesc caller;
    caller.name = "o_caller";
    caller.events = {
        {3, 0,
         game.AddCode("kwl_Object_o_caller_Step_0",
                      "push.i 5\nconv.i.v\ncall.i s_top 1\npopz.v\n"
                      "push.i 0\nconv.i.v\npush.v global.l\ncall.i ds_list_find_value 2\nconv.v.b\nbf done\n"
                      "call.i game_end 0\npopz.v\ndone:\n")},
        {7, 10, game.AddCode("kwl_Object_o_caller_Other_10", "push.i 7\nconv.i.v\ncall.i s_outer 1\npopz.v\n")},
    };
    game.desc.objects = {caller};
    datafile::RoomDesc& room = game.AddRoom(
        "call.i ds_list_create 0\npop.v.v global.l\n"
        "push.i 0\nconv.i.v\npush.v global.l\ncall.i ds_list_add 2\npopz.v\n"
        "push.i 2\nconv.i.v\npush.i 2\nconv.i.v\ncall.i surface_create 2\npop.v.v global.s\n"
        "push.v global.s\ncall.i surface_set_target 1\npopz.v\n"
        "push.i 1\nconv.i.v\npush.i 16744512\nconv.i.v\ncall.i draw_clear_alpha 2\npopz.v\n"
        "call.i surface_reset_target 0\npopz.v\n");
    room.instances = {{.x = 10, .y = 20, .object = 0, .id = 100001}};
    datafile::RoomLayerDesc layer{.name = "Instances", .id = 1, .kind = 2, .depth = 0};
    layer.instances = {100001};
    room.layers = {layer};
    game.desc.header.lastInstanceId = 100001;
    return game.Assemble();
}

std::vector<uint8_t> WordPayload(std::initializer_list<uint32_t> words)
{
    std::vector<uint8_t> out;
    for (uint32_t word : words)
        PutU32(out, word);
    return out;
}

// A value as the tests compare it: numbers as numbers, strings as text.
struct SentValue {
    uint32_t kind = 0;
    double number = 0;
    std::string text;
    bool operator==(const SentValue&) const = default;
};

SentValue Number(double n) { return {0, n, {}}; }
SentValue Text(const char* t) { return {1, 0, t}; }

SentValue ReadValue(Cursor& c)
{
    SentValue v;
    v.kind = c.U32();
    switch (v.kind & 0x0FFFFFFF) {
    case 0:
    case 13: v.number = c.F64(); break;
    case 1: v.text = c.String(); break;
    case 2:
    case 3:
    case 6:
    case 10: c.U64(); break;
    case 7: c.U32(); break;
    default: break;
    }
    return v;
}

struct CallFrame {
    uint64_t handle = 0;
    uint32_t self = 0;
    std::vector<SentValue> args;
};

// The paused frame state asked with the call stack and the surface list.
struct Stopped {
    uint64_t handle = 0;
    std::vector<SentValue> runningArgs;
    std::vector<CallFrame> frames;
    std::vector<uint32_t> surfaces;
    bool whole = false;
};

Stopped ReadStopped(debug_peer::Peer& peer)
{
    const std::vector<uint8_t> reply = peer.Request(11, WordPayload({(1u << 6) | (1u << 2)}));
    Stopped s;
    Cursor c(reply);
    c.Skip(12);
    if (c.U32() != 1)
        return s;
    c.Skip(4 + 8);
    s.handle = c.U64();
    if (s.handle == ~uint64_t(0))
        return s;
    c.Skip(4 + 8);            // position, self and other ids
    EXPECT_EQ(c.U32(), 0u);   // no locals asked
    EXPECT_EQ(c.U32(), 0u);   // no self record asked
    for (uint32_t n = c.U32(), i = 0; i < n && c.Ok(); ++i)
        s.runningArgs.push_back(ReadValue(c));
    for (uint32_t n = c.U32(), i = 0; i < n && c.Ok(); ++i) {
        CallFrame frame;
        frame.handle = c.U64();
        c.U32();
        frame.self = c.U32();
        c.U32();
        for (uint32_t a = c.U32(), k = 0; k < a && c.Ok(); ++k)
            frame.args.push_back(ReadValue(c));
        for (uint32_t locals = c.U32(), k = 0; k < locals && c.Ok(); ++k) {
            c.I32();
            ReadValue(c);
        }
        s.frames.push_back(frame);
    }
    EXPECT_EQ(c.U32(), 0u);  // no globals asked
    c.String();
    c.Skip(24);
    EXPECT_EQ(c.U32(), 0u);  // no instance list asked
    EXPECT_EQ(c.U32(), 0u);  // no render state asked
    if (c.I32() >= 1) {
        c.I32();
        for (uint32_t n = c.U32(), i = 0; i < n && c.Ok(); ++i)
            s.surfaces.push_back(c.U32());
    }
    c.String();
    s.whole = c.Ok() && c.Left() == 0;
    return s;
}

struct SentImage {
    int32_t texture = -1, surface = -1;
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

// Command 18 over {id, texture flag} pairs; absent images stay unset.
std::vector<std::optional<SentImage>> ReadImages(debug_peer::Peer& peer, const std::vector<std::pair<uint32_t, uint32_t>>& items,
                                             bool* whole)
{
    std::vector<uint8_t> request;
    PutU32(request, uint32_t(items.size()));
    for (const auto& [id, texture] : items) {
        PutU32(request, id);
        PutU32(request, texture);
    }
    const std::vector<uint8_t> reply = peer.Request(18, request);
    Cursor c(reply);
    c.Skip(12);
    std::vector<std::optional<SentImage>> images;
    const uint32_t count = c.U32();
    EXPECT_EQ(count, items.size());
    for (uint32_t i = 0; i < count && c.Ok(); ++i) {
        SentImage image;
        image.texture = c.I32();
        if (image.texture == -1) {
            images.emplace_back();
            continue;
        }
        image.surface = c.I32();
        image.width = c.U32();
        image.height = c.U32();
        const uint32_t bytes = c.U32();
        EXPECT_EQ(bytes, image.width * image.height * 4);
        const size_t at = c.At();
        c.Skip(bytes);
        if (c.Ok())
            image.rgba.assign(reply.begin() + std::ptrdiff_t(at), reply.begin() + std::ptrdiff_t(at + bytes));
        images.push_back(image);
    }
    *whole = c.Ok() && c.Left() == 0;
    return images;
}

std::vector<uint8_t> Pixels(const std::vector<std::vector<uint8_t>>& rows)
{
    std::vector<uint8_t> out;
    for (const std::vector<uint8_t>& row : rows)
        out.insert(out.end(), row.begin(), row.end());
    return out;
}

class StoppedGameReadsTest : public DebuggerRunTest {};

TEST_F(StoppedGameReadsTest, AHeldGameShowsItsCallersArgumentsImagesAndWatchStrings)
{
    const pid_t child = StartDebugged(CallerGame());
    ASSERT_GT(port_, 0) << Output();
    debug_peer::Peer peer;
    ASSERT_TRUE(Attach(peer)) << Output();
    const Structure s = ParseStructure(peer.Request(2), true);
    ASSERT_TRUE(s.whole);
    const uint64_t inner = s.scriptHandle.at("s_inner");
    std::vector<uint8_t> breakpoint;
    PutU32(breakpoint, 1);
    PutU64(breakpoint, inner);
    PutU32(breakpoint, 1);
    PutU32(breakpoint, 0);
    peer.Send(debug_peer::Frame(9, breakpoint));

    Stopped stopped;
    for (int i = 0; i < 1000 && stopped.handle == 0; ++i) {
        stopped = ReadStopped(peer);
        if (stopped.handle == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(stopped.whole) << Output();
    EXPECT_EQ(stopped.handle, inner);

    // The running call's arguments, then its callers outwards: s_outer and
    // the user event in the frame event_user started, then s_top, where
    // that frame's caller called out of byte code, and the step event.
    EXPECT_EQ(stopped.runningArgs, (std::vector<SentValue>{Number(41), Text("two")}));
    const std::vector<uint64_t> handles = {s.scriptHandle.at("s_outer"),
                                           s.events.at("o_caller")[1].handle, s.scriptHandle.at("s_top"),
                                           s.events.at("o_caller")[0].handle};
    ASSERT_EQ(s.events.at("o_caller")[1].type, 7u);
    ASSERT_EQ(stopped.frames.size(), handles.size());
    const std::vector<std::vector<SentValue>> arguments = {{Number(7)}, {}, {Number(5)}, {}};
    for (size_t i = 0; i < handles.size(); ++i) {
        EXPECT_EQ(stopped.frames[i].handle, handles[i]) << i;
        EXPECT_EQ(stopped.frames[i].args, arguments[i]) << i;
        EXPECT_EQ(stopped.frames[i].self, 100001u) << i;
    }

    // Images: the texture ids the game has, and every surface. The sprite's
    // page and the cleared surface read back as they were made; ids that
    // name nothing answer -1.
    std::vector<std::pair<uint32_t, uint32_t>> items;
    for (uint32_t id = 0; id < 16; ++id)
        items.emplace_back(id, 1);
    for (uint32_t surface : stopped.surfaces)
        items.emplace_back(surface, 0);
    items.emplace_back(0xFFFFFFFFu, 1);
    items.emplace_back(9999, 0);
    bool whole = false;
    const std::vector<std::optional<SentImage>> images = ReadImages(peer, items, &whole);
    ASSERT_TRUE(whole);
    ASSERT_EQ(images.size(), items.size());
    EXPECT_FALSE(images[items.size() - 2].has_value());
    EXPECT_FALSE(images[items.size() - 1].has_value());
    const std::vector<uint8_t> left = {0xC0, 0x60, 0x30, 0xFF}, right = {0x60, 0x30, 0x18, 0xFF}, gap = {0, 0, 0, 0};
    std::vector<uint8_t> pageRow;
    for (int x = 0; x < 9; ++x) {
        const std::vector<uint8_t>& pixel = x < 4 ? left : x == 4 ? gap : right;
        pageRow.insert(pageRow.end(), pixel.begin(), pixel.end());
    }
    const std::vector<uint8_t> page = Pixels({pageRow, pageRow, pageRow});
    const std::vector<uint8_t> clear = {0x40, 0x80, 0xFF, 0xFF};
    const std::vector<uint8_t> surface = Pixels({clear, clear, clear, clear});
    int pages = 0, surfaces = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        if (!images[i])
            continue;
        const SentImage& image = *images[i];
        if (items[i].second == 1) {
            EXPECT_EQ(image.texture, int32_t(items[i].first));
            EXPECT_EQ(image.surface, -1);
        } else {
            EXPECT_EQ(image.surface, int32_t(items[i].first));
        }
        if (items[i].second == 1 && image.width == 9 && image.height == 3) {
            EXPECT_EQ(image.rgba, page);
            ++pages;
        }
        if (items[i].second == 0 && image.width == 2 && image.height == 2) {
            EXPECT_EQ(image.rgba, surface);
            ++surfaces;
        }
    }
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(surfaces, 1);

    // A watch whose fragment returns a string of its own table, evaluated
    // in the held game: push.s 0 (the string fix-up names its operand at
    // 4), conv.s.v, ret.v.
    {
        std::vector<uint8_t> watch = WordPayload({1, 3});
        PutU32(watch, 2);
        watch.insert(watch.end(), {'w', 0});
        PutU32(watch, 16);
        for (uint32_t word : {0xC0060000u, 0u, 0x07560000u, 0x9C050000u})
            PutU32(watch, word);
        for (uint32_t word : {0u, 0u, 1u, 5u})  // no variable or function fix-ups; one string
            PutU32(watch, word);
        watch.insert(watch.end(), {'h', 'e', 'l', 'd', 0});
        PutU32(watch, 1);
        PutU32(watch, 4);
        const std::vector<uint8_t> reply = peer.Request(10, watch);
        Cursor c(reply);
        c.Skip(12);
        EXPECT_EQ(c.U32(), 1u);
        EXPECT_EQ(c.U32(), 3u);
        EXPECT_EQ(ReadValue(c), Text("held"));
        EXPECT_TRUE(c.Ok() && c.Left() == 0);
    }

    // Let the game go and end it.
    breakpoint[12] = 0;
    peer.Send(debug_peer::Frame(9, breakpoint));
    peer.Send(debug_peer::Frame(4));
    std::vector<uint8_t> write = WordPayload({0, 0, 0, 0, 0});
    PutU64(write, 0x3FF0000000000000u);  // 1.0
    const std::vector<uint8_t> written = peer.Request(17, write);
    Cursor w(written);
    w.Skip(12);
    EXPECT_EQ(w.U32(), 1u);
    peer.Close();
    const runner_process::RunResult run = Finish(child, std::chrono::seconds(60));
    EXPECT_EQ(run.exitCode, 0) << run.output;
}

}  // namespace
}  // namespace debug_game
