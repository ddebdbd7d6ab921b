#pragma once
// A small game started through the runner's real start-up whose code
// entries name the foundation's compatibility scripts and global scripts:
// the three global scripts run while it is prepared, then room r0 (a
// 320 x 240 room, view 0 on a camera showing 160 x 120 of it) runs. Tests
// call the scripts through the script dispatcher, as game code does.
//
// Objects: 0 o_DelayObj, 1 o_Player, 2 o_Shadow, 3 o_parent (its create
// event logs "parent create"), 4 o_child (child of o_parent; its create
// event calls action_inherited, then logs "child create"), 5 o_target and
// 6 o_other (their destroy events log "destroy <id>").

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "game/foundation/BackgroundCompat.h"
#include "game/GameApi.h"
#include "game/GameVariables.h"
#include "game/foundation/GlobalScripts.h"
#include "game/foundation/InstanceCompat.h"
#include "game/foundation/ObjectDepth.h"
#include "game/foundation/RoomUtility.h"
#include "game/foundation/ScriptArrays.h"
#include "game/foundation/TileCompat.h"
#include "game/foundation/ViewCompat.h"
#include "runner/core/BuiltinTable.h"
#include "runner/core/CodeLink.h"
#include "runner/core/Error.h"
#include "runner/core/RefArray.h"
#include "runner/core/StackTrace.h"
#include "runner/core/Value.h"
#include "runner/data/DataFile.h"
#include "runner/data/WadImage.h"
#include "runner/object/Instance.h"
#include "runner/object/InstanceList.h"
#include "runner/run/CommandLine.h"
#include "runner/run/Frame.h"
#include "runner/run/Main.h"
#include "runner/run/MainState.h"
#include "runner/run/RoomSwitch.h"
#include "runner/run/Shutdown.h"
#include "runner/run/Startup.h"
#include "tests/run/InputTestSupport.h"
#include "tools/datafile/DataFileDesc.h"
#include "tools/datafile/DataFileWriter.h"

namespace compat_test {

inline std::vector<std::string>& Log()
{
    static std::vector<std::string> log;
    return log;
}

inline void ParentCreate(CInstance*, CInstance*) { Log().push_back("parent create"); }
inline void ChildCreate(CInstance* self, CInstance* other)
{
    RValue result;
    kwl_Script_action_inherited(self, other, result, 0, nullptr);
    Log().push_back("child create");
}
inline void LogDestroy(CInstance* self, CInstance*) { Log().push_back("destroy " + std::to_string(self->id)); }

// Scripts in script order; their code entries come first.
struct ScriptRoutine {
    const char* name;
    CompiledScriptFn fn;
};
inline const ScriptRoutine kScripts[] = {
    {"instance_create", kwl_Script_instance_create},
    {"action_inherited", kwl_Script_action_inherited},
    {"__init_action", kwl_Script___init_action},
    {"__init_view", kwl_Script___init_view},
    {"__view_get", kwl_Script___view_get},
    {"__view_set", kwl_Script___view_set},
    {"__view_set_internal", kwl_Script___view_set_internal},
    {"__global_object_depths", kwl_Script___global_object_depths},
    {"__init_global", kwl_Script___init_global},
    {"object_get_depth", kwl_Script_object_get_depth},
    {"tile_add", kwl_Script_tile_add},
    {"tile_delete", kwl_Script_tile_delete},
    {"tile_get_count", kwl_Script_tile_get_count},
    {"tile_get_id", kwl_Script_tile_get_id},
    {"tile_get_depth", kwl_Script_tile_get_depth},
    {"tile_get_x", kwl_Script_tile_get_x},
    {"tile_get_y", kwl_Script_tile_get_y},
    {"tile_get_left", kwl_Script_tile_get_left},
    {"tile_get_top", kwl_Script_tile_get_top},
    {"tile_layer_find", kwl_Script_tile_layer_find},
    {"tile_layer_shift", kwl_Script_tile_layer_shift},
    {"tile_set_alpha", kwl_Script_tile_set_alpha},
    {"tile_set_blend", kwl_Script_tile_set_blend},
    {"tile_set_position", kwl_Script_tile_set_position},
    {"tile_set_region", kwl_Script_tile_set_region},
    {"tile_set_scale", kwl_Script_tile_set_scale},
    {"macros", kwl_Script_macros},
    {"__init_background", kwl_Script___init_background},
    {"__background_get_colour_element", kwl_Script___background_get_colour_element},
    {"__background_set_colour", kwl_Script___background_set_colour},
    {"__background_get_element", kwl_Script___background_get_element},
    {"__background_set_element", kwl_Script___background_set_element},
    {"__background_get_internal", kwl_Script___background_get_internal},
    {"__background_set_internal", kwl_Script___background_set_internal},
    {"__background_set", kwl_Script___background_set},
    {"to_room", kwl_Script_to_room},
    {"destroy_self", kwl_Script_destroy_self},
    {"instance_create_delayed", kwl_Script_instance_create_delayed},
};
constexpr uint32_t kScriptCount = uint32_t(std::size(kScripts));

inline const std::vector<CompiledFunctionPair>& Pairs()
{
    static const std::vector<CompiledFunctionPair> pairs = [] {
        static std::vector<std::string> names;
        names.reserve(kScriptCount);
        std::vector<CompiledFunctionPair> made;
        for (const ScriptRoutine& s : kScripts) {
            names.push_back(std::string("kwl_Script_") + s.name);
            made.emplace_back(names.back().c_str(), s.fn);
        }
        made.emplace_back("kwl_GlobalScript_0", kwl_GlobalScript_0);
        made.emplace_back("kwl_GlobalScript_1", kwl_GlobalScript_1);
        made.emplace_back("kwl_GlobalScript_2", kwl_GlobalScript_2);
        made.emplace_back("kwl_Object_o_parent_Create_0", ParentCreate);
        made.emplace_back("kwl_Object_o_child_Create_0", ChildCreate);
        made.emplace_back("kwl_Object_o_target_Destroy_0", LogDestroy);
        made.emplace_back("kwl_Object_o_other_Destroy_0", LogDestroy);
        return made;
    }();
    return pairs;
}

constexpr uint32_t kGlobalScriptCode = kScriptCount;
constexpr uint32_t kParentCreateCode = kScriptCount + 3;

// The built-in references the routines declared, null-terminated.
inline CodeBuiltinRef* const* BuiltinRefs()
{
    static const std::vector<CodeBuiltinRef*> refs = [] {
        std::vector<CodeBuiltinRef*> list;
        for (game::Builtin* b = game::Builtin_First(); b != nullptr; b = b->next)
            list.push_back(&b->ref);
        list.push_back(nullptr);
        return list;
    }();
    return refs.data();
}

inline datafile::DataFileDesc Game()
{
    datafile::DataFileDesc desc;
    desc.header.roomOrder = {0};
    desc.header.windowWidth = 320;
    desc.header.windowHeight = 240;
    for (const CompiledFunctionPair& pair : Pairs())
        desc.code.push_back({.name = pair.name});
    for (uint32_t i = 0; i < kScriptCount; ++i)
        desc.scripts.push_back(datafile::ScriptDesc{kScripts[i].name, i});
    desc.globalScripts = {kGlobalScriptCode, kGlobalScriptCode + 1, kGlobalScriptCode + 2};
    auto object = [](const char* name, int32_t parent, std::vector<datafile::EventDesc> events) {
        datafile::ObjectDesc o;
        o.name = name;
        o.parent = parent;
        o.events = std::move(events);
        return std::optional<datafile::ObjectDesc>(o);
    };
    desc.objects = {object("o_DelayObj", -1, {}),
                    object("o_Player", -1, {}),
                    object("o_Shadow", -1, {}),
                    object("o_parent", -1, {{0, 0, kParentCreateCode}}),
                    object("o_child", 3, {{0, 0, kParentCreateCode + 1}}),
                    object("o_target", -1, {{1, 0, kParentCreateCode + 2}}),
                    object("o_other", -1, {{1, 0, kParentCreateCode + 3}})};
    datafile::RoomDesc room;
    room.name = "r0";
    room.width = 320;
    room.height = 240;
    room.viewsEnabled = 1;
    room.views = {datafile::RoomViewDesc{.enabled = 1, .viewX = 10, .viewY = 20, .viewW = 160, .viewH = 120,
                                         .portX = 0, .portY = 0, .portW = 320, .portH = 240}};
    room.layers = {{.name = "Instances", .id = 1, .kind = 2, .depth = 0},
                   {.name = "Backdrop", .id = 2, .kind = 1, .depth = 400}};
    desc.rooms = {room};
    return desc;
}

class CompatGame : public ::testing::Test {
protected:
    void SetUp() override
    {
        Log().clear();
        char folder[] = "/tmp/foundation-game-XXXXXX";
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
        link_ = CompiledCodeLink{nullptr, 0, 16, 16, int32_t(Pairs().size()), GameVariableList, BuiltinRefs(),
                                 Pairs().data(), &StackTraceFrame_Head};
        CodeLink_Current = &link_;
        FrameDisplay.pacing = false;
        StartupSequence();
        started_ = true;
        ASSERT_EQ(Run_ExitCode, 0) << Wad_LoadError();
        ASSERT_EQ(Run_Running, 1) << Wad_LoadError();
    }

    void TearDown() override
    {
        if (started_) {
            Run_End();
            Runner_StopIO();
            ShutdownRunner();
            Runner_ResetGlobals();
            FrameDisplay.pacing = true;
        }
        unlink(path_.c_str());
        rmdir(folder_.c_str());
        Log().clear();
    }

    // Script `name` called through the script dispatcher with the global
    // instance as self and other.
    game::Value Script(const char* name, std::vector<game::Value> args = {})
    {
        int32_t index = -1;
        EXPECT_TRUE(Function_Find(name, &index)) << name;
        std::vector<RValue*> pointers;
        for (game::Value& a : args)
            pointers.push_back(&a.Raw());
        RValue result;
        Error_Occurred = false;
        VM_CallScript(Wad_GlobalObject, Wad_GlobalObject, result, int(pointers.size()), index - FUNCTION_SCRIPT_BASE,
                      pointers.data());
        return game::Value::Adopt(result);
    }

    // The number a script answers (NaN and a failure for another kind).
    double Number(const char* name, std::vector<game::Value> args = {})
    {
        const game::Value r = Script(name, std::move(args));
        if (r.Kind() == VALUE_NUMBER)
            return r.Real();
        ADD_FAILURE() << name << " answered kind " << r.Kind();
        return 0.0 / 0.0;
    }

    // The number a built-in answers; NaN for anything else.
    static double Builtin(const char* name, std::vector<game::Value> args = {})
    {
        int32_t index = -1;
        EXPECT_TRUE(Function_Find(name, &index)) << name;
        std::vector<RValue*> pointers;
        for (game::Value& a : args)
            pointers.push_back(&a.Raw());
        RValue result;
        result.kind = VALUE_UNDEFINED;
        VM_CallBuiltin(Wad_GlobalObject, Wad_GlobalObject, result, int(pointers.size()), index, pointers.data());
        const game::Value answer = game::Value::Adopt(result);
        return answer.Kind() == VALUE_NUMBER ? answer.Real() : 0.0 / 0.0;
    }

    std::string folder_;
    std::string path_;
    bool started_ = false;
    CompiledCodeLink link_{};
};

inline game::Value N(double x) { return game::Value(x); }

// The numbers of a one-row array value.
inline std::vector<double> Numbers(const game::Value& value)
{
    const RValue& array = value.Raw();
    std::vector<double> out;
    if (Value_Kind(&array) != VALUE_ARRAY || array.pArray == nullptr || array.pArray->rowCount < 1)
        return out;
    for (int32_t i = 0; i < array.pArray->rows[0].length; ++i)
        out.push_back(Value_ToReal(&array.pArray->rows[0].items[i]));
    return out;
}

}  // namespace compat_test
