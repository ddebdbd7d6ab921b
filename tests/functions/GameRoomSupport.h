#pragma once
// A room of the current game for tests of the game group's built-ins: the
// objects and sprites of a writer-made data file loaded by their own
// readers, event handlers that are routines of a compiled-code link and
// write an event log, and the built-ins called through the dispatcher with
// a self and an other instance.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/ErrorsReturn.h"
#include "object/ChunkSupport.h"
#include "runner/core/BuiltinTable.h"
#include "runner/core/CodeLink.h"
#include "runner/core/Error.h"
#include "runner/core/StackTrace.h"
#include "runner/core/Value.h"
#include "runner/data/SpriteTable.h"
#include "runner/data/WadImage.h"
#include "runner/object/Collision.h"
#include "runner/room/CommandInstance.h"
#include "runner/object/EventDispatch.h"
#include "runner/object/EventTable.h"
#include "runner/object/Instance.h"
#include "runner/object/InstanceList.h"
#include "runner/object/Object.h"
#include "runner/room/Layer.h"
#include "runner/room/Room.h"
#include "runner/run/Step.h"
#include "tools/datafile/DataFileDesc.h"
#include "tools/datafile/DataFileWriter.h"

namespace game_room {

inline std::vector<std::string>& EventLog()
{
    static std::vector<std::string> log;
    return log;
}

inline void LogEvent(const char* what, CInstance* self)
{
    EventLog().push_back(std::string(what) + " " + std::to_string(self != nullptr ? self->id : 0));
}

// One argument value.
inline RValue Num(double x)
{
    RValue v;
    v.flags = 0;
    v.kind = VALUE_NUMBER;
    v.val = x;
    return v;
}

// Calls built-in `name` as compiled code does; the result is the caller's
// to release.
inline RValue CallBuiltin(const char* name, CInstance* self, CInstance* other, std::vector<RValue> args = {})
{
    RValue result;
    result.v64 = 0;
    result.flags = 0;
    result.kind = VALUE_UNDEFINED;
    int32_t index = -1;
    if (!Function_Find(name, &index)) {
        ADD_FAILURE() << name << " is not registered";
        return result;
    }
    std::vector<RValue*> pointers;
    for (RValue& a : args)
        pointers.push_back(&a);
    Error_Occurred = false;
    VM_CallBuiltin(self, other, result, int(args.size()), index, pointers.data());
    for (RValue& a : args)
        Value_Release(&a);
    return result;
}

class GameRoom : public ::testing::Test {
protected:
    // `registrar` fills the built-in table; `desc` holds the sprites and
    // objects; `pairs` the event routines its code entries name.
    void Open(void (*registrar)(), const datafile::DataFileDesc& desc, const CompiledFunctionPair* pairs,
              int32_t pairCount, bool treeOption = false)
    {
        link.codeCount = pairCount;
        link.functions = pairs;
        link.stackTraceHead = &StackTraceFrame_Head;
        CodeLink_Current = &link;
        image = datafile::DataFile_Build(desc);
        const ChunkPlace sprt = FindChunk(image, "SPRT");
        if (sprt.size != 0) {
            WadChunk chunk{{'S', 'P', 'R', 'T', 0}, 0, uint32_t(sprt.offset), uint32_t(sprt.size),
                           image.data() + sprt.offset};
            chunk.tagValue = Wad_U32At(image.data() + sprt.offset - 8);
            uint8_t* savedImage = Wad_Image;
            const uint32_t savedLength = Wad_Length;
            Wad_Image = image.data();
            Wad_Length = uint32_t(image.size());
            ASSERT_TRUE(Sprite_Load(chunk));
            Wad_Image = savedImage;
            Wad_Length = savedLength;
        }
        const ChunkPlace objt = FindChunk(image, "OBJT");
        ASSERT_TRUE(Object_Load(image.data(), image.size(), objt.offset, objt.size, ObjectLoadInputs{}));
        ObjectLists_Rebuild();
        Collision_SetOptions(treeOption, false);
        Collision_ResetTree();
        Room_SetLastInstanceId(100000);
        room.width = 320;
        room.height = 240;
        Room_SetCurrent(&room);
        Function_ClearTable();
        registrar();
        EventLog().clear();
        Instance_Destroyed = InstanceDestroyRecord{};
    }

    void TearDown() override
    {
        Function_ClearTable();
        Room_SetCurrent(nullptr);
        room.Reset();
        Collision_ResetTree();
        Collision_SetOptions(false, false);
        Room_SetLastInstanceId(0);
        Step_ClearPendingLists();
        ObjectLists_Free();
        Object_FreeAll();
        Sprite_Init();
        CodeLink_Current = nullptr;
        Error_FatalShown = false;
        Error_Occurred = false;
        Instance_Destroyed = InstanceDestroyRecord{};
        EventLog().clear();
    }

    RValue Call(const char* name, CInstance* self, std::vector<RValue> args = {}, CInstance* other = nullptr)
    {
        return CallBuiltin(name, self, other != nullptr ? other : self, std::move(args));
    }

    // The number a call answers (NaN and a failure for any other kind).
    double Number(const char* name, CInstance* self, std::vector<RValue> args = {}, CInstance* other = nullptr)
    {
        RValue r = Call(name, self, std::move(args), other);
        double x = 0.0 / 0.0;
        if (Value_Kind(&r) == VALUE_NUMBER)
            x = r.val;
        else
            ADD_FAILURE() << name << " answered kind " << Value_Kind(&r);
        Value_Release(&r);
        return x;
    }

    std::vector<double> Nums(std::initializer_list<double> xs) { return std::vector<double>(xs); }

    // An instance made by the command layer (its events run).
    CInstance* Make(int32_t object, float x, float y)
    {
        CInstance* made = Command_InstanceCreate(object, x, y);
        EXPECT_NE(made, nullptr);
        return made;
    }

    static std::string LastError() { return Error_Last != nullptr && Error_Last->text != nullptr ? Error_Last->text : ""; }

    ErrorsReturn errorsReturn_;
    CompiledCodeLink link{};
    std::vector<uint8_t> image;
    CRoom room;
};

// A box sprite of the size with its origin at the top left.
inline datafile::SpriteDesc BoxSprite(const char* name, int32_t width, int32_t height)
{
    datafile::SpriteDesc desc;
    desc.name = name;
    desc.width = width;
    desc.height = height;
    desc.frameCount = 1;
    desc.bboxMode = 1;
    desc.collisionKind = 0;
    desc.extendedLayout = false;
    desc.masks = {std::vector<std::string>(size_t(height), std::string(size_t(width), '#'))};
    return desc;
}

}  // namespace game_room
