/*
 * Starts the game from its own description plus one room of the test's own, inside a fresh
 * temporary folder set as XDG_DATA_HOME, so every save lands in a private save area. Start builds
 * the data file for the requested room shape (cached per shape), writes any requested save files,
 * then starts the game. TearDown ends the run, restores the old XDG_DATA_HOME and deletes the
 * folder. Main_ResetPaths follows every change of that variable. The helpers find, create, read
 * and write instances and globals, call built-ins by name with null self and other, and read or
 * write save files.
 */
#include "tests/game/foundation/FoundationGame.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <tuple>

#include "runner/core/Base64.h"
#include "runner/core/BuiltinTable.h"
#include "runner/data/DataFile.h"
#include "runner/object/EventDispatch.h"
#include "runner/object/Instance.h"
#include "runner/object/InstanceList.h"
#include "runner/object/VariableAccess.h"
#include "runner/object/VariableNames.h"
#include "runner/core/ProgramPaths.h"
#include "runner/core/MainState.h"
#include "runner/run/Step.h"
#include "tools/datafile/DataFileDesc.h"

namespace foundation_test {

RValue Number(double x)
{
    RValue v;
    v.kind = VALUE_NUMBER;
    v.flags = 0;
    v.val = x;
    return v;
}

RValue Text(const char* text)
{
    RValue v;
    v.flags = 0;
    v.kind = VALUE_UNDEFINED;
    Value_SetString(&v, text);
    return v;
}

std::string Base64(const std::string& text)
{
    // Four characters for every three bytes, rounded up, plus one byte of room dropped at the
    // resize below; "9" (one byte) gives (1+2)/3*4+1 = 5, trimmed to 4.
    std::string out((text.size() + 2) / 3 * 4 + 1, '\0');
    Base64_Encode(text.data(), text.size(), out.data());
    out.resize(out.size() - 1);
    return out;
}

namespace {

// The game's rooms, then one of the test's own that holds the instances it
// asks for, with view 0 on a camera of the shape it asks for; the game
// starts there.
// The game's own description, read once.
const datafile::DataFileDesc& Game()
{
    // Built once per program; Describe copies it, so this copy is never changed.
    static const datafile::DataFileDesc game = game_test::GameDescription();
    return game;
}

// Adds a room exactly the view's size, with one view whose camera and port both equal that size
// and one "Instances" layer at depth 0. The layer holds an instance at (0, 0) for each entry of
// roomObjects, in order.
datafile::DataFileDesc Describe(const GameOptions& options)
{
    datafile::DataFileDesc desc = Game();
    datafile::RoomDesc room;
    room.name = "r_foundation_test";
    room.width = uint32_t(options.viewWidth);
    room.height = uint32_t(options.viewHeight);
    room.viewsEnabled = 1;
    datafile::RoomViewDesc view;
    view.enabled = 1;
    view.viewW = view.portW = options.viewWidth;
    view.viewH = view.portH = options.viewHeight;
    room.views = {view};
    datafile::RoomLayerDesc layer{.name = "Instances", .id = 1, .kind = 2, .depth = 0};
    // Ids start just past the game's own, so they cannot clash with ids in the game's rooms; with
    // lastInstanceId 1000 and two objects the ids are 1001 and 1002, and lastInstanceId becomes
    // 1103.
    int32_t id = int32_t(desc.header.lastInstanceId) + 1;
    for (int object : options.roomObjects) {
        room.instances.push_back({.x = 0, .y = 0, .object = object, .id = id});
        layer.instances.push_back(id++);
    }
    desc.header.lastInstanceId = uint32_t(id + 100);
    room.layers = {layer};
    desc.rooms.push_back(room);
    // The room order holds only the new room, so the game starts there and none of its own rooms
    // are in the order.
    desc.header.roomOrder = {uint32_t(desc.rooms.size() - 1)};
    return desc;
}

// The file of each room shape a test asks for, built once per program: a
// test may start the game many times.
const std::vector<uint8_t>& Built(const GameOptions& options)
{
    using Shape = std::tuple<int, int, std::vector<int>>;
    // The key is width, height and object list only; save files are written by Start and do not
    // change the built bytes. std::map nodes never move, so a returned reference stays valid after
    // later insertions.
    static std::map<Shape, std::vector<uint8_t>> files;
    const Shape shape{options.viewWidth, options.viewHeight, options.roomObjects};
    auto found = files.find(shape);
    if (found == files.end())
        found = files.emplace(shape, datafile::DataFile_Build(Describe(options))).first;
    return found->second;
}

}  // namespace

bool FoundationGame::Start(const GameOptions& options)
{
    char folder[] = "/tmp/game-foundation-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        ADD_FAILURE() << "no temporary folder";
        return false;
    }
    // On a second Start in the same test, the previous folder is removed. The outside
    // XDG_DATA_HOME is remembered only on the first call, so TearDown restores the value from
    // before the test, not the test's own.
    if (!root_.empty())
        std::filesystem::remove_all(root_);
    else if (const char* xdg = getenv("XDG_DATA_HOME")) {
        hadXdg_ = true;
        oldXdg_ = xdg;
    }
    root_ = folder;
    setenv("XDG_DATA_HOME", (root_ + "/data").c_str(), 1);
    Main_ResetPaths();
    // SavePath appends the name directly, so the trailing slash is needed.
    saveArea_ = root_ + "/data/" + Game().header.gameName + "/";
    std::filesystem::create_directories(saveArea_);
    // Written before StartGame, so the game's start-up already finds them.
    for (const auto& [name, bytes] : options.saveFiles)
        WriteSave(name.c_str(), bytes);
    StartGame(Built(options));
    // True only when no fatal failure was recorded and the run state is 1 after start-up.
    return !::testing::Test::HasFatalFailure() && Run_Running == 1;
}

void FoundationGame::End()
{
    if (!started_)
        return;
    StopGame();
    // Failures of unlink and rmdir are ignored.
    unlink(ownFile_.c_str());
    rmdir(folder_.c_str());
    folder_.clear();
}

void FoundationGame::TearDown()
{
    // The game is stopped before the base teardown runs and before the folder it uses is deleted.
    End();
    game_test::GameRunTest::TearDown();
    if (hadXdg_)
        setenv("XDG_DATA_HOME", oldXdg_.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    Main_ResetPaths();
    if (!root_.empty())
        std::filesystem::remove_all(root_);
}

void FoundationGame::Step(int64_t microseconds)
{
    // Set before both stages, so the begin step of o_DtUpdater computes dt2 and dt from it.
    Step_DeltaTime = microseconds;
    HandleStep(1);
    HandleStep(0);
    // Run after both stages, so the next First sees instances the step made or removed.
    UpdateActiveLists();
}

CInstance* FoundationGame::First(int object) const
{
    int32_t index = -1;
    Function_Find("instance_find", &index);
    RValue result;
    result.kind = VALUE_UNDEFINED;
    RValue args[] = {Number(object), Number(0)};
    // instance_find(object, 0) gives an id; Instance_FindById turns it into the instance, or null
    // when there is none.
    Function_Table[index].function(result, nullptr, nullptr, 2, args);
    CInstance* instance = Instance_FindById(Value_ToInt32(&result));
    Value_Release(&result);
    return instance;
}

CInstance* FoundationGame::Self() const { return Wad_GlobalObject; }

CInstance* FoundationGame::Create(int object)
{
    RValue id = Builtin("instance_create_depth", {Number(0), Number(0), Number(0), Number(object)});
    CInstance* instance = Instance_FindById(Value_ToInt32(&id));
    Value_Release(&id);
    return instance;
}

namespace {

RValue Read(CInstance* instance, const char* variable)
{
    RValue out;
    Variable_GetInstanceValue(instance, Variable_FindOrAddName(variable), ARRAY_INDEX_NONE, &out);
    return out;
}

}  // namespace

double FoundationGame::Real(CInstance* instance, const char* variable) const
{
    RValue value = Read(instance, variable);
    // A string yields -12345, a number a test will not mistake for a real value.
    const double real = Value_Kind(&value) == VALUE_STRING ? -12345.0 : Value_ToReal(&value);
    Value_Release(&value);
    return real;
}

std::string FoundationGame::Text(CInstance* instance, const char* variable) const
{
    RValue value = Read(instance, variable);
    const char* text = Value_GetCString(&value);
    // Any value without a C string reads as "<not a string>".
    std::string out = text != nullptr ? text : "<not a string>";
    Value_Release(&value);
    return out;
}

void FoundationGame::SetReal(CInstance* instance, const char* variable, double value)
{
    RValue v = Number(value);
    Variable_SetInstanceValue(instance, Variable_FindOrAddName(variable), ARRAY_INDEX_NONE, &v);
}

void FoundationGame::SetText(CInstance* instance, const char* variable, const char* value)
{
    RValue v = foundation_test::Text(value);
    Variable_SetInstanceValue(instance, Variable_FindOrAddName(variable), ARRAY_INDEX_NONE, &v);
    Value_Release(&v);
}

double FoundationGame::Global(const char* variable) const
{
    RValue out;
    out.kind = VALUE_UNDEFINED;
    Variable_GetGlobal(Variable_FindOrAddName(variable), ARRAY_INDEX_NONE, &out);
    const double real = Value_ToReal(&out);
    Value_Release(&out);
    return real;
}

void FoundationGame::SetGlobal(const char* variable, double value)
{
    RValue v = Number(value);
    Variable_SetGlobal(Variable_FindOrAddName(variable), ARRAY_INDEX_NONE, &v);
}

// The arguments are taken by value and released after the call, so callers pass fresh Number or
// Text values and must not release them. If the name is not found, a failure is recorded and the
// result stays undefined.
RValue FoundationGame::Builtin(const char* name, std::vector<RValue> args)
{
    int32_t index = -1;
    EXPECT_TRUE(Function_Find(name, &index)) << name;
    RValue result;
    result.kind = VALUE_UNDEFINED;
    if (index >= 0)
        Function_Table[index].function(result, nullptr, nullptr, int(args.size()), args.data());
    for (RValue& arg : args)
        Value_Release(&arg);
    return result;
}

std::vector<std::string> FoundationGame::List(double id)
{
    // Found once: a list may hold a hundred thousand entries, and a search
    // of the built-in table by name for each costs more than the game's
    // own reading of them.
    int32_t findValue = -1, string = -1;
    EXPECT_TRUE(Function_Find("ds_list_find_value", &findValue));
    EXPECT_TRUE(Function_Find("string", &string));
    if (findValue < 0 || string < 0)
        return {};
    std::vector<std::string> entries;
    RValue size = Builtin("ds_list_size", {Number(id)});
    // Each entry goes through the built-in string, so numbers print as the engine prints them; the
    // text is copied into the vector before it is released.
    for (int i = 0; i < int(Value_ToReal(&size)); ++i) {
        RValue entry;
        entry.kind = VALUE_UNDEFINED;
        RValue at[] = {Number(id), Number(i)};
        Function_Table[findValue].function(entry, nullptr, nullptr, 2, at);
        RValue text;
        text.kind = VALUE_UNDEFINED;
        Function_Table[string].function(text, nullptr, nullptr, 1, &entry);
        entries.push_back(Value_GetCString(&text));
        Value_Release(&text);
        Value_Release(&entry);
    }
    Value_Release(&size);
    return entries;
}

std::string FoundationGame::ReadSave(const char* name) const
{
    // In one read of the file's size: some saves are 64 MB.
    std::ifstream file(SavePath(name), std::ios::binary | std::ios::ate);
    // A missing file reads as an empty string, the same as an empty file.
    if (!file)
        return {};
    // The stream was opened at its end, so tellg is the size; the resize to gcount drops any part
    // of the buffer a short read did not fill.
    std::string bytes(size_t(file.tellg()), '\0');
    file.seekg(0);
    file.read(bytes.data(), std::streamsize(bytes.size()));
    bytes.resize(size_t(file.gcount()));
    return bytes;
}

void FoundationGame::WriteSave(const char* name, const std::string& bytes) const
{
    // Creates the file or replaces its whole contents.
    std::ofstream(SavePath(name), std::ios::binary) << bytes;
}

}  // namespace foundation_test
