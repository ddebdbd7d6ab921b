/*
 * Builds the tween test game once and starts it: three objects and a room are appended to the
 * game's own description before it is built, and the static object and instance ids are filled in
 * by that same one-time builder. The remaining helpers drive the running game. Frame pushes the
 * step clock back before each frame, and CallScript passes RValue arguments to a script by index.
 * Fire and AddCallback wrap the two tween scripts, and the Read helpers look an instance up by id
 * on every call.
 */
#include "tests/game/tween/TweenGame.h"

#include "runner/core/RefArray.h"
#include "runner/core/Script.h"
#include "runner/core/Timing.h"
#include "runner/core/Value.h"
#include "runner/object/Instance.h"
#include "runner/object/InstanceList.h"
#include "runner/object/VariableAccess.h"
#include "runner/run/Step.h"
#include "runner/startup/FrameLoop.h"

// All six stay -1 until the first Start runs the builder; tests read them only after Start.
int32_t TweenGameTest::BoxObject = -1;
int32_t TweenGameTest::BoxChildObject = -1;
int32_t TweenGameTest::OtherObject = -1;
int32_t TweenGameTest::BoxId = -1;
int32_t TweenGameTest::BoxChildId = -1;
int32_t TweenGameTest::OtherId = -1;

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

void TweenGameTest::Start()
{
    // The same file for every test: built once, as the writer's art costs
    // more than the start.
    static const std::vector<uint8_t> game = [] {
        datafile::DataFileDesc desc = game_test::GameDescription();
        // The new objects take the indexes right after the game's own, so the three push_backs
        // below must keep this order.
        BoxObject = int32_t(desc.objects.size());
        BoxChildObject = BoxObject + 1;
        OtherObject = BoxObject + 2;
        desc.objects.push_back(datafile::ObjectDesc{.name = "o_tweenBox"});
        // The child's parent is the box object, so an object-index target naming the box reaches
        // this instance too.
        desc.objects.push_back(datafile::ObjectDesc{.name = "o_tweenBoxChild", .parent = BoxObject});
        desc.objects.push_back(datafile::ObjectDesc{.name = "o_tweenOther"});

        // Instance ids continue after the game's last one, and lastInstanceId is raised past the
        // three used here.
        const int32_t firstId = int32_t(desc.header.lastInstanceId) + 1;
        BoxId = firstId;
        BoxChildId = firstId + 1;
        OtherId = firstId + 2;
        desc.header.lastInstanceId += 10;
        datafile::RoomDesc room;
        room.name = "r_tweens";
        room.width = 320;
        room.height = 240;
        room.instances = {{.x = 10, .y = 20, .object = BoxObject, .id = BoxId},
                          {.x = 30, .y = 40, .object = BoxChildObject, .id = BoxChildId},
                          {.x = 50, .y = 60, .object = OtherObject, .id = OtherId}};
        room.layers = {
            {.name = "Instances", .id = 1, .kind = 2, .depth = 0, .instances = {BoxId, BoxChildId, OtherId}}};
        desc.rooms.push_back(room);
        // The room order holds only the new room, so start-up enters it first.
        desc.header.roomOrder = {uint32_t(desc.rooms.size() - 1)};
        return datafile::DataFile_Build(desc);
    }();
    StartGame(game);
}

void TweenGameTest::Frame()
{
    // Setting the step start 40 ms before now makes each frame see that much elapsed time.
    Step_Time = Timing_GetTime() - 40000;
    Run_Frame();
}

void TweenGameTest::Frames(int count)
{
    for (int i = 0; i < count; ++i)
        Frame();
}

RValue TweenGameTest::CallScript(int32_t script, std::vector<RValue> args)
{
    RValue result;
    const ScriptArguments arguments{args.data(), int32_t(args.size())};
    // A failed perform fails the test but still returns whatever result holds.
    EXPECT_TRUE(Script_Perform(script, nullptr, nullptr, int(args.size()), &result, &arguments)) << script;
    return result;
}

int32_t TweenGameTest::Fire(int32_t target, int32_t setter, int32_t ease, int32_t mode, double delay,
                            double duration, double start, double destination)
{
    // The fifth argument is always 1; the rest are passed through in order.
    RValue id = CallScript(SCRIPT_TWEEN_FIRE, {Number(target), Number(setter), Number(ease), Number(mode), Number(1),
                                               Number(delay), Number(duration), Number(start), Number(destination)});
    return Value_ToInt32(&id);
}

void TweenGameTest::AddCallback(int32_t tween, int32_t event, int32_t target, int32_t script, std::vector<RValue> args)
{
    std::vector<RValue> all = {Number(tween), Number(event), Number(target), Number(script)};
    // Each caller argument is appended and then released here, so callers hand their values over.
    for (RValue& arg : args) {
        all.push_back(arg);
        Value_Release(&arg);
    }
    RValue result = CallScript(SCRIPT_TWEEN_ADD_CALLBACK, all);
    // The script's answer is not needed and is released at once.
    Value_Release(&result);
}

double TweenGameTest::ReadX(int32_t id)
{
    CInstance* instance = Instance_FindById(id);
    // -999 marks an id with no instance, distinct from any coordinate the tests expect.
    return instance != nullptr ? instance->x : -999.0;
}

double TweenGameTest::ReadY(int32_t id)
{
    CInstance* instance = Instance_FindById(id);
    return instance != nullptr ? instance->y : -999.0;
}

RValue TweenGameTest::ReadSlot(int32_t id, int32_t slot)
{
    RValue value;
    // A failed read or an unset slot is released before it is returned, which the tests then see
    // as VALUE_UNDEFINED.
    if (!Variable_GetSlot(id, slot, ARRAY_INDEX_NONE, &value) || Value_Kind(&value) == VALUE_UNSET)
        Value_Release(&value);
    return value;
}
