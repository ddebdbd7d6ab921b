// The keyboard stage of the step: which key events run, in which order (an
// object of a writer-made data file listens to each key), and the mouse
// stage's view of the step's buttons and wheel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "object/ChunkSupport.h"
#include "run/InputTestSupport.h"
#include "runner/core/CodeLink.h"
#include "runner/object/EventDispatch.h"
#include "runner/object/EventTable.h"
#include "runner/object/Instance.h"
#include "runner/object/Object.h"
#include "tools/datafile/DataFileDesc.h"
#include "tools/datafile/DataFileWriter.h"

namespace {

std::vector<std::string> g_events;

// One routine serves every key event of o_keys; it logs the kind and the
// key it ran for.
void KeyRoutine(CInstance*, CInstance*)
{
    const char* kind = CurrentEvent_Type == EVENT_KEYBOARD ? "keyboard"
                       : CurrentEvent_Type == EVENT_KEYPRESS ? "press"
                                                             : "release";
    g_events.push_back(std::string(kind) + " " + std::to_string(CurrentEvent_Number));
}

const CompiledFunctionPair kKeyPairs[] = {{"kwl_Object_o_keys_Key", KeyRoutine}};

// o_keys listens to every key the tests use, in all three kinds.
datafile::DataFileDesc KeysGame()
{
    datafile::ObjectDesc keys;
    keys.name = "o_keys";
    for (uint32_t type : {uint32_t(EVENT_KEYBOARD), uint32_t(EVENT_KEYPRESS), uint32_t(EVENT_KEYRELEASE)})
        for (int32_t key : {0, 1, 8, 32, 65, 66, 67})
            keys.events.push_back({type, key, 0});
    datafile::DataFileDesc desc;
    desc.objects = {keys};
    return desc;
}

class InputEventsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetInputAndWindow();
        StartInput();
        g_events.clear();
        link_.codeCount = int32_t(std::size(kKeyPairs));
        link_.functions = kKeyPairs;
        CodeLink_Current = &link_;
        image_ = datafile::DataFile_Build(KeysGame());
        const ChunkPlace objt = FindChunk(image_, "OBJT");
        ASSERT_TRUE(Object_Load(image_.data(), image_.size(), objt.offset, objt.size, ObjectLoadInputs{}));
        ObjectLists_Rebuild();
        instance_ = new CInstance(0, 0, 100001, 0, true);
    }
    void TearDown() override
    {
        delete instance_;
        ObjectLists_Free();
        Object_FreeAll();
        CodeLink_Current = nullptr;
        ResetInputAndWindow();
    }

    CompiledCodeLink link_{};
    std::vector<uint8_t> image_;
    CInstance* instance_ = nullptr;
};

TEST_F(InputEventsTest, KeysInAscendingOrderThenTheAnyKeyEvents)
{
    Input_SetKeyDown('B', false);  // held from an earlier step
    IO_Update();
    Input_SetKeyDown('A', false);
    Input_SetKeyDown(5, false);  // keys 0-7 have no events and count for nothing
    Input_SetKeyDown(8, false);
    Input_SetKeyUp(8);
    Input_SetKeyUp('C');
    IO_Update();
    g_events.clear();
    Input_KeyboardEvents();
    EXPECT_EQ(g_events, (std::vector<std::string>{"keyboard 8", "press 8", "release 8", "keyboard 65", "press 65",
                                                  "keyboard 66", "release 67", "keyboard 1", "press 1",
                                                  "release 1"}));
}

TEST_F(InputEventsTest, NoKeyRunsTheNoKeyEventOfEachKind)
{
    Input_SetKeyDown(3, false);
    IO_Update();
    Input_KeyboardEvents();
    EXPECT_EQ(g_events, (std::vector<std::string>{"keyboard 0", "press 0", "release 0"}));
}

TEST_F(InputEventsTest, HeldKeyWithoutPressStillGivesAnyPressAsNone)
{
    Input_SetKeyDown(32, false);
    IO_Update();
    IO_Update();
    Input_KeyboardEvents();
    EXPECT_EQ(g_events, (std::vector<std::string>{"keyboard 32", "keyboard 1", "press 0", "release 0"}));
}

TEST_F(InputEventsTest, MouseStageReadsDeviceZeroOfTheStep)
{
    Input_MouseButtonDown(MOUSE_RIGHT, 0, 0);
    Input_MouseButtonUp(MOUSE_RIGHT, 0, 0);
    Input_MouseButtonDown(MOUSE_LEFT, 0, 0);
    Input_WheelDown();
    IO_Update();
    EXPECT_TRUE(IO_ButtonDown(MOUSE_LEFT, 0));
    EXPECT_TRUE(IO_ButtonPressed(MOUSE_RIGHT, 0));
    EXPECT_TRUE(IO_ButtonReleased(MOUSE_RIGHT, 0));
    EXPECT_FALSE(IO_ButtonDown(MOUSE_RIGHT, 0));
    EXPECT_FALSE(IO_WheelUp(0));
    EXPECT_TRUE(IO_WheelDown(0));
    IO_Clear();
    EXPECT_FALSE(IO_ButtonDown(MOUSE_LEFT, 0));
}

}  // namespace
