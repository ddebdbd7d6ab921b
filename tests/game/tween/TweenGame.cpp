#include "tests/game/tween/TweenGame.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>

#include "game/tween/CustomSetters.h"
#include "game/tween/PropertySetters.h"
#include "game/tween/TweenEase.h"
#include "game/tween/TweenScripts.h"
#include "game/tween/obj_SharedTweener.h"
#include "runner/core/RefArray.h"
#include "runner/core/StackTrace.h"
#include "runner/core/Timing.h"
#include "runner/core/Value.h"
#include "runner/data/WadImage.h"
#include "runner/object/Instance.h"
#include "runner/object/InstanceList.h"
#include "runner/object/VariableAccess.h"
#include "runner/object/VariableBuiltIn.h"
#include "runner/run/CommandLine.h"
#include "runner/run/Frame.h"
#include "runner/run/Main.h"
#include "runner/run/MainState.h"
#include "runner/run/RoomSwitch.h"
#include "runner/run/Shutdown.h"
#include "runner/run/Startup.h"
#include "runner/run/Step.h"
#include "tests/run/InputTestSupport.h"
#include "tools/datafile/DataFileDesc.h"
#include "tools/datafile/DataFileWriter.h"

std::vector<std::string> TweenGame_Log;

namespace {

RValue& TestLog(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    StackTraceFrame frame("kwl_Script_test_log");
    std::string line = argc > 0 ? Value_GetCString(args[0]) : "";
    line += " self=" + std::to_string(self != nullptr ? self->id : -1);
    if (self != nullptr)
        line += " y=" + std::to_string(int(self->y));
    line += " args=" + std::to_string(argc);
    TweenGame_Log.push_back(line);
    Value_Release(&result);
    result.kind = VALUE_NUMBER;
    result.val = 0;
    return result;
}

struct GameScript {
    int32_t index;
    const char* name;  // the routine's; the script's is the part after "kwl_Script_"
    CompiledScriptFn script;
};

#define SCRIPT(index, name) {index, "kwl_Script_" #name, kwl_Script_##name}
const GameScript kScripts[] = {
    SCRIPT(30, TweenFire),
    SCRIPT(73, TweenAddCallback),
    SCRIPT(141, Default_Ease_Algorithms),
    SCRIPT(142, EaseLinear),
    SCRIPT(143, EaseInQuad),
    SCRIPT(144, EaseOutQuad),
    SCRIPT(145, EaseInOutQuad),
    SCRIPT(146, EaseInCubic),
    SCRIPT(147, EaseOutCubic),
    SCRIPT(148, EaseInOutCubic),
    SCRIPT(149, EaseInQuart),
    SCRIPT(150, EaseOutQuart),
    SCRIPT(151, EaseInOutQuart),
    SCRIPT(152, EaseInQuint),
    SCRIPT(153, EaseOutQuint),
    SCRIPT(154, EaseInOutQuint),
    SCRIPT(155, EaseInSine),
    SCRIPT(156, EaseOutSine),
    SCRIPT(157, EaseInOutSine),
    SCRIPT(158, EaseInCirc),
    SCRIPT(159, EaseOutCirc),
    SCRIPT(160, EaseInOutCirc),
    SCRIPT(161, EaseInExpo),
    SCRIPT(162, EaseOutExpo),
    SCRIPT(163, EaseInOutExpo),
    SCRIPT(164, EaseInElastic),
    SCRIPT(165, EaseOutElastic),
    SCRIPT(166, EaseInOutElastic),
    SCRIPT(167, EaseInBack),
    SCRIPT(168, EaseOutBack),
    SCRIPT(169, EaseInOutBack),
    SCRIPT(170, EaseInBounce),
    SCRIPT(171, EaseOutBounce),
    SCRIPT(172, EaseInOutBounce),
    SCRIPT(173, Default_Property_Setters),
    SCRIPT(175, x__),
    SCRIPT(176, y__),
    SCRIPT(189, image_alpha__),
    SCRIPT(190, image_angle__),
    SCRIPT(192, image_xscale__),
    SCRIPT(193, image_yscale__),
    SCRIPT(245, Custom_Setters),
    SCRIPT(246, h__),
    SCRIPT(247, mOffset__),
    SCRIPT(248, mJawAngleOffset__),
    SCRIPT(249, mMovementOffsetY__),
    SCRIPT(250, mCurrentPercentage__),
    SCRIPT(251, mDispX__),
    SCRIPT(252, mDispY__),
    SCRIPT(253, scrollSpeed__),
    SCRIPT(254, mT__),
    SCRIPT(255, mFadeAmt__),
    SCRIPT(256, mLength0__),
    SCRIPT(257, mLength1__),
    SCRIPT(258, mLength2__),
    SCRIPT(259, mOffset0__),
    SCRIPT(260, mOffset1__),
    SCRIPT(261, mOffset2__),
    SCRIPT(262, mRadius__),
    SCRIPT(263, mZoomAmt__),
    SCRIPT(264, mPosY__),
    {SCRIPT_TEST_LOG, "kwl_Script_test_log", TestLog},
    {601, "TKLN_Ext_Init", TKLN_Ext_Init},
    {602, "TKLN_Ext_Final", TKLN_Ext_Final},
};
#undef SCRIPT

struct GameEvent {
    uint32_t type;
    int32_t subNumber;
    const char* name;
    CompiledCodeFn code;
};
const GameEvent kTweenerEvents[] = {
    {0, 0, "kwl_Object_obj_SharedTweener_Create_0", kwl_Object_obj_SharedTweener_Create_0},
    {3, 1, "kwl_Object_obj_SharedTweener_Step_1", kwl_Object_obj_SharedTweener_Step_1},
    {7, 4, "kwl_Object_obj_SharedTweener_Other_4", kwl_Object_obj_SharedTweener_Other_4},
};

std::vector<CompiledFunctionPair> Pairs()
{
    std::vector<CompiledFunctionPair> pairs;
    for (const GameScript& script : kScripts)
        pairs.emplace_back(script.name, script.script);
    for (const GameEvent& event : kTweenerEvents)
        pairs.emplace_back(event.name, event.code);
    return pairs;
}

const std::vector<CompiledFunctionPair>& LinkPairs()
{
    static const std::vector<CompiledFunctionPair> pairs = Pairs();
    return pairs;
}

CodeVariableRef* const kNoVariables[] = {nullptr};
CodeBuiltinRef* const kNoBuiltins[] = {nullptr};

void UseLink()
{
    static CompiledCodeLink link;
    const std::vector<CompiledFunctionPair>& pairs = LinkPairs();
    link = CompiledCodeLink{nullptr, 0, 0, 0, int32_t(pairs.size()), kNoVariables, kNoBuiltins, pairs.data(),
                            nullptr};
    CodeLink_Current = &link;
}

std::string ScriptName(const char* routine)
{
    const std::string name = routine;
    const std::string prefix = "kwl_Script_";
    return name.starts_with(prefix) ? name.substr(prefix.size()) : name;
}

datafile::DataFileDesc Game()
{
    datafile::DataFileDesc desc;
    desc.header.roomOrder = {0};
    desc.header.windowWidth = 64;
    desc.header.windowHeight = 48;
    desc.header.gameSpeed = 60.0f;
    desc.header.lastInstanceId = 100010;
    for (const CompiledFunctionPair& pair : LinkPairs())
        desc.code.push_back({.name = pair.name});
    desc.scripts.resize(SCRIPT_TEST_LOG + 3);
    for (size_t i = 0; i < std::size(kScripts); ++i)
        desc.scripts[size_t(kScripts[i].index)] = datafile::ScriptDesc{ScriptName(kScripts[i].name), uint32_t(i)};
    datafile::ExtensionFileDesc file;
    file.fileName = "tween_layer.ext";
    file.initName = "TKLN_Ext_Init";
    file.finalName = "TKLN_Ext_Final";
    file.kind = 2;
    desc.extensions = {datafile::ExtensionPackageDesc{.name = "TweenLayer", .files = {file}}};

    desc.objects.resize(OBJ_SHARED_TWEENER + 1);
    desc.objects[OBJECT_BOX] = datafile::ObjectDesc{.name = "o_box"};
    desc.objects[OBJECT_BOX_CHILD] = datafile::ObjectDesc{.name = "o_boxChild", .parent = OBJECT_BOX};
    desc.objects[OBJECT_OTHER] = datafile::ObjectDesc{.name = "o_other"};
    datafile::ObjectDesc tweener{.name = "obj_SharedTweener"};
    for (size_t i = 0; i < std::size(kTweenerEvents); ++i)
        tweener.events.push_back({kTweenerEvents[i].type, kTweenerEvents[i].subNumber,
                                  uint32_t(std::size(kScripts) + i)});
    desc.objects[OBJ_SHARED_TWEENER] = tweener;

    datafile::RoomDesc room;
    room.name = "r0";
    room.width = 320;
    room.height = 240;
    room.instances = {{.x = 10, .y = 20, .object = OBJECT_BOX, .id = BOX_ID},
                      {.x = 30, .y = 40, .object = OBJECT_BOX_CHILD, .id = BOX_CHILD_ID},
                      {.x = 50, .y = 60, .object = OBJECT_OTHER, .id = OTHER_ID}};
    room.layers = {{.name = "Instances", .id = 1, .kind = 2, .depth = 0, .instances = {BOX_ID, BOX_CHILD_ID, OTHER_ID}}};
    desc.rooms = {room};
    return desc;
}

}  // namespace

RValue Number(double value)
{
    RValue v;
    v.kind = VALUE_NUMBER;
    v.val = value;
    return v;
}

RValue Text(const char* text)
{
    RValue v;
    Value_InitString(&v, text);
    return v;
}

void TweenGameTest::SetUp() { TweenGame_Log.clear(); }

void TweenGameTest::TearDown()
{
    if (started_) {
        started_ = false;
        Run_End();
        Runner_StopIO();
        ShutdownRunner();
        Runner_ResetGlobals();
        FrameDisplay.pacing = true;
    }
    if (!path_.empty()) {
        unlink(path_.c_str());
        rmdir(folder_.c_str());
    }
}

void TweenGameTest::Start()
{
    char folder[] = "/tmp/runner-tween-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    folder_ = folder;
    path_ = folder_ + "/game.win";
    const std::vector<uint8_t> bytes = datafile::DataFile_Build(Game());
    FILE* file = fopen(path_.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
    ParseCommandLine(std::vector<std::string>{"runner", "-game", path_}, false);
    KeepVideoUp();
    ASSERT_TRUE(Runner_InitSubsystems());
    UseLink();
    FrameDisplay.pacing = false;
    StartupSequence();
    started_ = true;
    ASSERT_EQ(Run_ExitCode, 0) << Wad_LoadError();
    ASSERT_EQ(Run_Running, 1) << Wad_LoadError();
}

void TweenGameTest::Frame()
{
    // The step measures 40 ms, which the tweener holds to 25 ms.
    Step_Time = Timing_GetTime() - 40000;
    Run_Frame();
}

void TweenGameTest::Frames(int count)
{
    for (int i = 0; i < count; ++i)
        Frame();
}

RValue TweenGameTest::CallScript(CompiledScriptFn script, std::vector<RValue> args)
{
    std::vector<RValue*> pointers;
    for (RValue& arg : args)
        pointers.push_back(&arg);
    RValue result;
    script(nullptr, nullptr, result, int(args.size()), pointers.data());
    for (RValue& arg : args)
        Value_Release(&arg);
    return result;
}

int32_t TweenGameTest::Fire(int32_t target, int32_t setter, int32_t ease, int32_t mode, double delay,
                            double duration, double start, double destination)
{
    RValue id = CallScript(kwl_Script_TweenFire, {Number(target), Number(setter), Number(ease), Number(mode),
                                                  Number(1), Number(delay), Number(duration), Number(start),
                                                  Number(destination)});
    return Value_ToInt32(&id);
}

double TweenGameTest::ReadY(int32_t id)
{
    CInstance* instance = Instance_FindById(id);
    return instance != nullptr ? instance->y : -1.0;
}

RValue TweenGameTest::ReadSlot(int32_t id, int32_t slot)
{
    RValue value;
    if (!Variable_GetSlot(id, slot, ARRAY_INDEX_NONE, &value) || Value_Kind(&value) == VALUE_UNSET)
        Value_Release(&value);
    return value;
}
