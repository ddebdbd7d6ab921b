// Sprites added and replaced from web addresses, against a local server
// of image files: the index comes at once, the frames with the image loaded
// event (60), and failed or undecodable answers say so in "status".
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "net/NetBuiltinCalls.h"
#include "net/NetTestGame.h"
#include "net/PeerProcess.h"
#include "runner/core/Console.h"
#include "runner/core/MemoryManager.h"
#include "runner/data/Sprite.h"
#include "runner/data/SpriteTable.h"
#include "runner/functions/ResourceBuiltins.h"
#include "runner/graphics/Bitmap32.h"
#include "runner/graphics/Image.h"
#include "runner/graphics/TextureTable.h"
#include "runner/run/Step.h"

namespace {

// A 1 x 1 GIF whose one pixel is red.
const char kGif[] = "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\x00\x00\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00"
                    "\x00\x02\x02\x44\x01\x00;";

// Writes exactly `size` bytes, so a caller can store only a prefix of a buffer, as broken.png does
// with the first half of the encoded PNG.
void WriteFile(const std::string& path, const void* data, size_t size)
{
    std::ofstream(path, std::ios::binary).write(static_cast<const char*>(data), std::streamsize(size));
}

// Keeps only the kind 60 events, in the order they were recorded; PumpUntil counts these, and they
// pile up in `game` across the whole test.
std::vector<SeenEvent> Loaded(const NetTestGame& game)
{
    std::vector<SeenEvent> seen;
    for (const SeenEvent& e : game.events)
        if (e.kind == 60)
            seen.push_back(e);
    return seen;
}

class SpriteFetchTest : public NetBuiltinTest {
public:
    // Runs once for the suite: makes a temporary folder, writes the three image files into it, and
    // starts the peer that serves that folder.
    static void SetUpTestSuite()
    {
        // mkdtemp rewrites the trailing X characters in place, so after the call `pattern` holds
        // the folder that was actually made.
        char pattern[] = "/tmp/sprite-fetch-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        s_folder = pattern;
        // 8 pixels wide, 2 high and 4 bytes per pixel gives 64 bytes; the values i*3+1 run from 1
        // to 190, so no byte wraps.
        std::vector<uint8_t> rgba(8 * 2 * 4);
        for (size_t i = 0; i < rgba.size(); ++i)
            rgba[i] = uint8_t(i * 3 + 1);
        uint8_t* png = nullptr;
        uint32_t size = 0;
        ASSERT_TRUE(Image_EncodePNG(rgba.data(), 8, 2, &png, &size));
        WriteFile(s_folder + "/strip.png", png, size);
        // The server still answers this file with 200, but half a PNG cannot be decoded, which is
        // the 200 / -1 row of the first test.
        WriteFile(s_folder + "/broken.png", png, size / 2);
        MemoryManager_Free(png);
        // sizeof counts the NUL that ends the string literal, so 1 is taken off to write only the
        // GIF bytes.
        WriteFile(s_folder + "/red.gif", kGif, sizeof kGif - 1);
        s_peer = new PeerProcess("image_peer.py", {s_folder});
    }
    // The peer is stopped before its folder is removed; the error_code overload keeps remove_all
    // from throwing during teardown.
    static void TearDownTestSuite()
    {
        delete s_peer;
        s_peer = nullptr;
        std::error_code ignored;
        std::filesystem::remove_all(s_folder, ignored);
    }
    // Every test starts with fresh sprite tables and registered sprite builtins, and sends console
    // output to log_ so the decode failure message can be searched for.
    void SetUp() override
    {
        NetBuiltinTest::SetUp();
        Sprite_Init();
        Resource_RegisterSpriteBuiltins();
        saved_ = MainConsole;
        MainConsole = &log_;
    }
    // Undoes SetUp in reverse: the console comes back first, then sprites and their textures are
    // freed before the base fixture tears down.
    void TearDown() override
    {
        MainConsole = saved_;
        Sprite_FreeAll();
        Texture_FreeAll();
        NetBuiltinTest::TearDown();
    }
    static std::string Url(const std::string& path)
    {
        return "http://127.0.0.1:" + std::to_string(s_peer->port()) + path;
    }
    // Only the address and frame count change between calls; the first test later expects sprite 0
    // to have an x origin of 1 and frames 4 wide.
    double Add(const std::string& url, double frames)
    {
        return CallNumber("sprite_add", {Str(url.c_str()), Real(frames), Real(0), Real(0), Real(1), Real(2)});
    }
    // Polls the async queue every 2 ms for up to 20 seconds and returns false on timeout, so the
    // ASSERT around it stops the test instead of hanging. `count` is a running total, so the
    // second test waits for 2 to cover the replace after the first load.
    bool PumpUntil(size_t count)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < end) {
            Async_ProcessAll();
            if (Loaded(game).size() >= count)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    NetTestGame game;
    TErrStreamConsole log_;
    tagIConsole* saved_ = nullptr;
    static PeerProcess* s_peer;
    static std::string s_folder;
};
PeerProcess* SpriteFetchTest::s_peer = nullptr;
std::string SpriteFetchTest::s_folder;

TEST_F(SpriteFetchTest, TheIndexComesAtOnceAndTheFramesWithTheEvent)
{
    // A port of 0 would mean the peer never started, and every fetch below would fail.
    ASSERT_GT(s_peer->port(), 0);
    // What the sprite held while its event ran.
    // By sprite id: earlier tests in the same process may have added sprites.
    static std::map<int32_t, int32_t> framesAtEvent;
    // Runs while each event is handled and records the frame count at that moment, which shows the
    // frames are filled in before the event fires.
    game.onEvent = [](const SeenEvent& e) {
        framesAtEvent[int32_t(e.Number("id"))] = Sprite_GetFrameCount(int32_t(e.Number("id")));
    };
    // The row's position is the sprite id it expects; a 404 and an undecodable 200 both give
    // status -1 and leave no frames.
    const struct {
        const char* path;
        double frames;
        double httpStatus, status;
        int32_t framesAfter;
    } cases[] = {
        {"/strip.png", 2, 200, 0, 2},
        {"/red.gif", 1, 200, 0, 1},
        {"/missing.png", 1, 404, -1, 0},
        {"/broken.png", 1, 200, -1, 0},
    };
    // Each add returns the next id at once, with no frames yet and the generated name
    // "__newsprite" plus that id.
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(Add(Url(cases[i].path), cases[i].frames), double(i));
        EXPECT_EQ(Sprite_GetFrameCount(int32_t(i)), 0) << "empty until the answer";
        EXPECT_EQ(Sprite_FindByName(("__newsprite" + std::to_string(i)).c_str()), int32_t(i));
    }
    ASSERT_TRUE(PumpUntil(4));
    for (const SeenEvent& e : Loaded(game)) {
        // Rows are looked up by the event's id, so the order in which the four answers arrive does
        // not matter.
        const auto& c = cases[size_t(e.Number("id"))];
        SCOPED_TRACE(c.path);
        EXPECT_EQ(e.Text("filename"), Url(c.path));
        EXPECT_EQ(e.Number("http_status"), c.httpStatus);
        EXPECT_EQ(e.Number("status"), c.status);
        EXPECT_EQ(framesAtEvent[int32_t(e.Number("id"))], c.framesAfter) << "filled before the event runs";
    }
    // The 8-pixel-wide strip split into 2 frames gives a frame width of 4.
    EXPECT_EQ(Sprite_Get(0)->width, 4);
    EXPECT_EQ(Sprite_Get(0)->xOrigin, 1);
    EXPECT_EQ(Sprite_Get(1)->bitmaps[0]->Pixels()[0], 0xFFFF0000u);
    // The log text may be null, and an empty string stands in for it so that find can still run.
    EXPECT_NE(std::string(log_.Text() != nullptr ? log_.Text() : "")
                  .find("Failed to decode data in Sprite_Add " + Url("/broken.png")),
              std::string::npos);
}

TEST_F(SpriteFetchTest, AFetchedReplacementAnswersZeroAndArrivesLater)
{
    ASSERT_EQ(Add(Url("/red.gif"), 1), 0);
    // Waiting for the add's own event first means the next wait for 2 events can only be met by
    // the replace.
    ASSERT_TRUE(PumpUntil(1));
    EXPECT_EQ(CallNumber("sprite_replace",
                         {Real(0), Str(Url("/strip.png").c_str()), Real(2), Real(0), Real(0), Real(0), Real(0)}),
              0);
    // The replace returns 0 at once, and the sprite keeps its old single frame until the server
    // answers.
    EXPECT_EQ(Sprite_GetFrameCount(0), 1) << "keeps its frames until the answer";
    ASSERT_TRUE(PumpUntil(2));
    EXPECT_EQ(Sprite_GetFrameCount(0), 2);
    // Replacing refills sprite 0 and does not add a second sprite.
    EXPECT_EQ(Sprite_Count(), 1);
}

}  // namespace
