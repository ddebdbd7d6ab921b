// HTTP in the real runner: a writer-made game whose byte code starts
// requests in its room's creation code and prints the "status" of every
// HTTP event it receives, run for a second and ended while some of its
// transfers are still open.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/PeerProcess.h"
#include "tests/common/AsmGame.h"
#include "tests/run/RunnerProcess.h"
#include "tools/datafile/DataFileWriter.h"

namespace http_run {

using ::testing::HasSubstr;
using ::testing::Not;

std::string HttpGet(const std::string& url)
{
    return "push.s \"" + url + "\"\nconv.s.v\ncall.i http_get 1\npopz.v\n";
}

// One room holding one o_http; the room's creation code is `roomCode`, and
// o_http's HTTP event prints "http status " and the status async_load holds.
datafile::DataFileDesc HttpGame(const std::string& roomCode)
{
    AsmGame game;
    const std::string printStatus = "push.s \"http status \"\nconv.s.v\n"
                                    "push.s \"status\"\nconv.s.v\npush.v builtin.async_load\n"
                                    "call.i ds_map_find_value 2\ncall.i string 1\nadd.v.v\n"
                                    "call.i show_debug_message 1\npopz.v\n";
    datafile::ObjectDesc object;
    object.name = "o_http";
    object.events = {{7, 62, game.AddCode("kwl_Object_o_http_Other_62", printStatus)}};
    game.desc.objects = {object};
    datafile::RoomDesc& room = game.AddRoom(roomCode);
    room.instances = {{.x = 0, .y = 0, .object = 0, .id = 100001}};
    datafile::RoomLayerDesc layer{.name = "Instances", .id = 1, .kind = 2, .depth = 0};
    layer.instances = {100001};
    room.layers = {layer};
    game.desc.header.lastInstanceId = 100001;
    return game.Assemble();
}

class HttpRunTest : public runner_process::RunnerProcessTest {};

// Before, the run's end waited for the silent server for as long as it
// stayed silent.
TEST_F(HttpRunTest, TheRunEndsWhileTransfersHangOrTrickle)
{
    PeerProcess peer("http_peer.py");
    ASSERT_GT(peer.port(), 0);
    const std::string base = "http://127.0.0.1:" + std::to_string(peer.port());
    const std::string roomCode = HttpGet(base + "/hold") + HttpGet(base + "/trickle") + HttpGet(base + "/twice");
    const std::filesystem::path game = WriteGame(datafile::DataFile_Build(HttpGame(roomCode)));
    // A second of frames at the room's speed: the three are connected by
    // then, and the short one has given its result. The limit leaves room
    // for a slow start under the sanitizers; the peer holds on for longer.
    const runner_process::RunResult run =
        Finish(Start({"-game", game.string(), "--frames", "60"}), std::chrono::seconds(60));
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_THAT(run.output, HasSubstr("http status 0\n"));
    // The open ones were cancelled without an event.
    EXPECT_THAT(run.output, Not(HasSubstr("http status -1")));
}

}  // namespace http_run
