// Variable access: instances, targets, slots, globals, the scope chain and
// the global section of a saved state.
#include <gtest/gtest.h>

#include "ChunkSupport.h"
#include "RoomSupport.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "common/ErrorsReturn.h"
#include "runner/core/BuiltinTable.h"
#include "runner/core/CodeLink.h"
#include "runner/core/Error.h"
#include "runner/core/RefString.h"
#include "runner/core/Value.h"
#include "runner/support/ValueSerialise.h"
#include "runner/object/Instance.h"
#include "runner/object/InstanceList.h"
#include "runner/object/InstanceTargets.h"
#include "runner/object/Object.h"
#include "runner/object/ObjectBase.h"
#include "runner/object/ScriptRef.h"
#include "runner/object/VariableAccess.h"
#include "runner/object/VariableBuiltIn.h"
#include "runner/object/VariableNames.h"
#include "runner/run/Step.h"
#include "runner/support/IBuffer.h"
#include "tools/datafile/DataFileDesc.h"
#include "tools/datafile/DataFileWriter.h"

namespace {

// Objects: 0 o_Base, 1 o_Child (child of o_Base), 2 o_Other.
enum : int32_t { O_BASE, O_CHILD, O_OTHER };

// Game variables.
constexpr int32_t kHp = VARIABLE_ID_BASE + 3;
// Slot 4, written as an array in the error tests.
constexpr int32_t kList = VARIABLE_ID_BASE + 4;
// Slot 7, never written by any test, so it stays unset.
constexpr int32_t kNever = VARIABLE_ID_BASE + 7;

// Built-in variables: 0 x (read and write), 1 id (read only).
constexpr int32_t kBuiltinX = 0;
// Registered with no setter, so writes to it fail.
constexpr int32_t kBuiltinId = 1;

// A plain number value with its flags word cleared.
RValue Number(double value)
{
    RValue v;
    v.kind = VALUE_NUMBER;
    v.flags = 0;
    v.val = value;
    return v;
}

// Getter for built-in index 0; the array index argument is ignored.
bool GetX(CInstance* self, int32_t, RValue* out)
{
    *out = Number(self->x);
    return true;
}
// The instance stores x as a float, so the written number is narrowed.
bool SetX(CInstance* self, int32_t, const RValue* value)
{
    self->x = static_cast<float>(Value_ToReal(value));
    return true;
}
// Getter for the read-only built-in at index 1.
bool GetId(CInstance* self, int32_t, RValue* out)
{
    *out = Number(self->id);
    return true;
}

// Registered under global names so that an unset global with a matching name reads as a reference
// to it.
void BuiltinThatDoesNothing(RValue&, CInstance*, CInstance*, int, RValue*) {}

// The current room for the fixture, shared with TestRoom_Leave, which resets it to null.
CRoom* g_room = nullptr;

// A buffer of little-endian items, enough for the saved-state section.
class ByteBuffer : public IBuffer {
public:
    // Items are appended least significant byte first; any type other than these three writes
    // nothing and returns -1.
    int32_t Write(int32_t type, const RValue& value) override
    {
        if (type == BUFFER_S32)
            return Put(static_cast<uint32_t>(Value_ToInt32(&value)), 4);
        if (type == BUFFER_F64) {
            const double d = Value_ToReal(&value);
            uint64_t bits;
            // The double's raw bit pattern is stored, so reading it back gives the same value bit
            // for bit.
            std::memcpy(&bits, &d, 8);
            return Put(bits, 8);
        }
        if (type == BUFFER_U64)
            return Put(static_cast<uint64_t>(Value_ToInt64(&value)), 8);
        return -1;
    }
    int32_t Read(int32_t type, RValue& out) override
    {
        // Whatever `out` held is released first, so reading over an old value does not leak it.
        Value_Release(&out);
        const size_t size = type == BUFFER_S32 ? 4 : 8;
        // A short read leaves the cursor where it was, sets `out` to -3 and returns -1.
        if (cursor + size > bytes.size()) {
            out = Number(-3.0);
            return -1;
        }
        uint64_t bits = 0;
        // Bytes are taken from the highest address down, rebuilding the little-endian value; bytes
        // 08 00 00 00 give 8.
        for (size_t i = size; i-- > 0;)
            bits = (bits << 8) | bytes[cursor + i];
        cursor += size;
        if (type == BUFFER_S32) {
            out.kind = VALUE_INT32;
            // The whole 64-bit field is cleared before the 32-bit part is set, so no stale high
            // bits remain.
            out.v64 = 0;
            out.v32 = static_cast<int32_t>(static_cast<uint32_t>(bits));
        } else if (type == BUFFER_U64) {
            out.kind = VALUE_INT64;
            out.v64 = static_cast<int64_t>(bits);
        } else {
            out.kind = VALUE_NUMBER;
            std::memcpy(&out.val, &bits, 8);
        }
        return 0;
    }
    int32_t WriteString(const char* text) override
    {
        if (text == nullptr)
            return -1;
        // The terminating zero byte is stored as well, marking the end for ReadString.
        bytes.insert(bytes.end(), text, text + std::strlen(text) + 1);
        return 0;
    }
    char* ReadString() override
    {
        // Searches for the zero byte from the cursor; with no terminator left, null is returned
        // and the cursor stays put.
        const void* end = cursor < bytes.size() ? std::memchr(&bytes[cursor], 0, bytes.size() - cursor) : nullptr;
        if (end == nullptr)
            return nullptr;
        char* copy = VM_CopyString(reinterpret_cast<const char*>(&bytes[cursor]));
        // The cursor moves just past the terminator.
        cursor = static_cast<size_t>(static_cast<const uint8_t*>(end) - bytes.data()) + 1;
        return copy;
    }
    int64_t BytesLeft() const override { return static_cast<int64_t>(bytes.size() - cursor); }

    // Shorthand for writing counts and type tags when a saved state is built by hand.
    void WriteS32(int32_t number) { Write(BUFFER_S32, Number(number)); }

    std::vector<uint8_t> bytes;
    size_t cursor = 0;

private:
    // Writes `size` bytes, lowest byte first, the layout Read expects.
    int32_t Put(uint64_t bits, size_t size)
    {
        for (size_t i = 0; i < size; ++i)
            bytes.push_back(static_cast<uint8_t>(bits >> (8 * i)));
        return 0;
    }
};

class VariableAccessTest : public ::testing::Test {
protected:
    // Raised errors come back to the caller, as in a game started by
    // another game, so that their text can be read.
    ErrorsReturn errorsReturn_;

    // Builds a data file with three objects, o_Child having o_Base as parent, and loads its OBJT
    // chunk so object indexes and ancestry resolve.
    void SetUp() override
    {
        datafile::DataFileDesc desc;
        for (auto [name, parent] : {std::pair{"o_Base", -1}, {"o_Child", O_BASE}, {"o_Other", -1}}) {
            datafile::ObjectDesc object;
            object.name = name;
            object.parent = parent;
            desc.objects.push_back(object);
        }
        image = datafile::DataFile_Build(desc);
        const ChunkPlace objt = FindChunk(image, "OBJT");
        ASSERT_TRUE(Object_Load(image.data(), image.size(), objt.offset, objt.size, ObjectLoadInputs{}));

        g_room = TestRoom_Enter();
        // Registration order gives x index 0 and id index 1, matching kBuiltinX and kBuiltinId.
        Variable_BuiltIn_Add("x", GetX, SetX);
        Variable_BuiltIn_Add("id", GetId, nullptr);

        ErrorForm_Create();

        // The global object gets 8 slots; the saved-state tests write a count of 8 to match it.
        Variable_InitTables(8, 8, 0);
        globals = new VXObjectBase(8, VALUE_UNSET);
        Variable_SetGlobalObject(globals);
        // Clears any index failure left from before, so error messages start clean.
        ArrayReadError = ArrayReadErrorRecord{};
    }

    void TearDown() override
    {
        // Each instance is removed from the id map before it is deleted, so no later lookup finds
        // a freed pointer.
        for (CInstance* instance : instances) {
            InstanceIdHash.Delete(instance->id);
            delete instance;
        }
        // Pending activations point at instances deleted just above, so the queue is emptied
        // before the room goes.
        Step_ClearPendingLists();
        TestRoom_Leave(g_room);
        Object_FreeAll();
        VariableAccess_Reset();
        // Deleted here, after VariableAccess_Reset.
        delete globals;
        Variable_ResetNames();
        Function_ClearTable();
        Variable_BuiltIn_Clear();
        Error_Shutdown();
        Error_FatalShown = false;
        Error_Occurred = false;
        ArrayReadError = ArrayReadErrorRecord{};
    }

    // A new instance in the id map; in the room list and its object's lists
    // unless asked otherwise.
    CInstance* Make(int32_t objectIndex, bool inRoom = true, bool linked = true)
    {
        // Ids start at 100001 and follow creation order, so the first instance of a test is
        // 100001.
        const int32_t id = 100001 + static_cast<int32_t>(instances.size());
        CInstance* instance = new CInstance(0, 0, id, objectIndex, linked);
        InstanceIdHash.Insert(id, instance);
        instances.push_back(instance);
        // An instance left out of the room is found only through the id map or the activation
        // queue.
        if (inRoom)
            g_room->active.Insert(instance);
        return instance;
    }

    // The text of the error `action` raises, "" when it raises none.
    static std::string Raised(const std::function<void()>& action)
    {
        // Rebuilds the error state so only the error raised by `action` can be in Error_Last.
        Error_Shutdown();
        ErrorForm_Create();
        Error_FatalShown = false;
        // Stdout is captured to keep the printed report out of the test output; only Error_Last is
        // used.
        testing::internal::CaptureStdout();
        action();
        testing::internal::GetCapturedStdout();
        return Error_Last != nullptr && Error_Last->text != nullptr ? Error_Last->text : "";
    }

    // The read is expected to succeed; the value is converted to a number and released.
    static double Read(int32_t target, int32_t id, int32_t index = ARRAY_INDEX_NONE)
    {
        RValue out;
        EXPECT_TRUE(Variable_GetValue(target, id, index, &out)) << "target " << target;
        const double number = Value_ToReal(&out);
        Value_Release(&out);
        return number;
    }

    // Returns what Variable_SetValue reports.
    static bool Set(int32_t target, int32_t id, double value, int32_t index = ARRAY_INDEX_NONE)
    {
        const RValue v = Number(value);
        return Variable_SetValue(target, id, index, &v);
    }

    std::vector<uint8_t> image;
    std::vector<CInstance*> instances;
    VXObjectBase* globals = nullptr;
};

// ---- one instance and targets by id -------------------------------------------

TEST_F(VariableAccessTest, InstanceVariablesAreReadAndWrittenThroughIds)
{
    CInstance* a = Make(O_BASE);
    CInstance* b = Make(O_OTHER);
    EXPECT_TRUE(Set(a->id, kHp, 5));
    EXPECT_TRUE(Set(b->id, kHp, 9));
    EXPECT_EQ(Read(a->id, kHp), 5);
    // Read through the object index: b is the only o_Other instance.
    EXPECT_EQ(Read(O_OTHER, kHp), 9);

    // Built-in variables go through their getter and setter by index.
    EXPECT_TRUE(Set(b->id, kBuiltinX, 12));
    EXPECT_EQ(b->x, 12.0f);
    EXPECT_EQ(Read(b->id, kBuiltinId), b->id);
    const RValue v = Number(1);
    // The id built-in has no setter, so the write is refused.
    EXPECT_FALSE(Variable_SetInstanceValue(b, kBuiltinId, ARRAY_INDEX_NONE, &v));
    // Only built-in indexes 0 and 1 are registered, so 57 has nothing to write to.
    EXPECT_FALSE(Variable_SetInstanceValue(b, 57, ARRAY_INDEX_NONE, &v));

    // A variable the instance never had reads false and stays unset.
    RValue out;
    // `out` is still written, left unset.
    EXPECT_FALSE(Variable_GetInstanceValue(a, kNever, ARRAY_INDEX_NONE, &out));
    EXPECT_EQ(Value_Kind(&out), VALUE_UNSET);
}

TEST_F(VariableAccessTest, ObjectTargetsReachChildrenAndPendingInstances)
{
    CInstance* base = Make(O_BASE);
    CInstance* child = Make(O_CHILD);
    CInstance* other = Make(O_OTHER);
    CInstance* asleep = Make(O_CHILD);
    // A deactivated instance stays in the room list but is skipped by object targets.
    asleep->flags |= INSTANCE_DEACTIVATED;
    // Activated this step and not yet back in any list.
    CInstance* woken = Make(O_CHILD, false, false);
    // The woken instance is in no list; only the activation queue holds it.
    Step_QueueActivation(woken);

    // An object target reaches o_Base, its child object and the queued instance, but not o_Other
    // or the deactivated one.
    EXPECT_TRUE(Set(O_BASE, kHp, 3));
    for (CInstance* written : {base, child, woken})
        EXPECT_EQ(Read(written->id, kHp), 3) << written->id;
    RValue out;
    EXPECT_FALSE(Variable_GetInstanceValue(other, kHp, ARRAY_INDEX_NONE, &out));
    EXPECT_FALSE(Variable_GetInstanceValue(asleep, kHp, ARRAY_INDEX_NONE, &out));

    // By id a deactivated instance is written all the same.
    EXPECT_TRUE(Set(asleep->id, kHp, 8));
    EXPECT_EQ(Read(asleep->id, kHp), 8);
}

TEST_F(VariableAccessTest, PendingActivationIsReadByIdAndSlotButNotWrittenBySlot)
{
    // Only queued for activation: in no room list and, with `linked` false, unlinked from its
    // object.
    CInstance* woken = Make(O_CHILD, false, false);
    Step_QueueActivation(woken);
    EXPECT_TRUE(Set(woken->id, kHp, 4));

    // A read by object index matches through ancestry, so o_Base reaches the o_Child instance.
    EXPECT_EQ(Read(O_BASE, kHp), 4);  // ancestor match by id
    RValue out;
    // A slot read by object index matches the instance's own object only.
    EXPECT_FALSE(Variable_GetSlot(O_BASE, 3, ARRAY_INDEX_NONE, &out));  // own object only by slot
    EXPECT_TRUE(Variable_GetSlot(O_CHILD, 3, ARRAY_INDEX_NONE, &out));
    EXPECT_EQ(Value_ToReal(&out), 4);

    const RValue seven = Number(7);
    // The slot write by object index reports success but leaves the queued instance untouched, as
    // the following read shows.
    EXPECT_TRUE(Variable_SetSlot(O_CHILD, 3, ARRAY_INDEX_NONE, &seven));
    EXPECT_EQ(Read(woken->id, kHp), 4);
    // The write by variable id does reach it.
    EXPECT_TRUE(Set(O_CHILD, kHp, 7));
    EXPECT_EQ(Read(woken->id, kHp), 7);
}

TEST_F(VariableAccessTest, ReadErrorsNameWhatWasMissing)
{
    CInstance* a = Make(O_BASE);
    // Writing index 1 makes an array whose valid indexes are 0 and 1.
    EXPECT_TRUE(Set(a->id, kList, 1, 1));  // an array of one row, two columns
    const std::string id = std::to_string(a->id);
    struct Case {
        int32_t target;
        int32_t variable;
        int32_t index;
        std::string message;
    };
    // Each expected message names the row and column asked for, the valid range, or the target
    // that matched nothing; 100077 is neither an object nor an instance id.
    const Case cases[] = {
        {a->id, kList, 5, "Variable Index [0,5] out of range [1,2] - " + id + ".100004(100004,5)"},
        {a->id, kList, 2 * ARRAY_ROW_STRIDE, "Variable Index [2,0] out of range [1,-1] - " + id + ".100004(100004,64000)"},
        {O_OTHER, kHp, ARRAY_INDEX_NONE, "Unable to find any instance for object index '2' name 'o_Other'"},
        {100077, kHp, ARRAY_INDEX_NONE, "Unable to find any instance for object index '100077' name '<undefined>'"},
        {O_BASE, kNever, ARRAY_INDEX_NONE, "Variable Get 0 (100007, -2147483648)"},
    };
    for (const Case& c : cases) {
        RValue out;
        const std::string report = Raised([&] { Variable_GetValueOrError(c.target, c.variable, c.index, &out); });
        EXPECT_NE(report.find(c.message + "\n"), std::string::npos) << c.message << "\nin:\n" << report;
        Value_Release(&out);
    }
}

TEST_F(VariableAccessTest, AnEarlierIndexFailureIsNotReportedForALaterRead)
{
    Make(O_BASE);
    // A stale index failure is left in place to show it does not replace the message for a missing
    // instance.
    ArrayReadError = ArrayReadErrorRecord{true, 4, 4, 1, 1};
    RValue out;
    const std::string report = Raised([&] { Variable_GetValueOrError(O_OTHER, kHp, ARRAY_INDEX_NONE, &out); });
    EXPECT_NE(report.find("Unable to find any instance for object index '2' name 'o_Other'"), std::string::npos)
        << report;
}

TEST_F(VariableAccessTest, WritesToNoInstanceReportOrStaySilent)
{
    struct Case {
        int32_t target;
        std::string message;  // "" for no report
    };
    // The room has no instances here, so all, an unknown id and o_Other all match nothing; 57 is
    // past the object table, so its name prints as null; noone and global fail silently.
    const Case cases[] = {
        {TARGET_ALL, "Unable to find any instance for object index '-3'\n"},
        {100099, "Unable to find any instance for object index '100099'\n"},
        {O_OTHER, "Unable to find any instance for object index '2' name 'o_Other'\n"},
        {57, "Unable to find any instance for object index '57' name '(null)'\n"},
        {TARGET_NOONE, ""},
        {TARGET_GLOBAL, ""},
    };
    for (const Case& c : cases) {
        bool result = true;
        const std::string report = Raised([&] { result = Set(c.target, kHp, 1); });
        EXPECT_FALSE(result) << c.target;
        // An empty message means the write must stay silent.
        if (c.message.empty())
            EXPECT_EQ(report, "") << c.target;
        else
            EXPECT_NE(report.find(c.message), std::string::npos) << c.message << "in:\n" << report;
    }
}

TEST_F(VariableAccessTest, AllTargetWritesEveryLiveInstanceOfTheRoom)
{
    CInstance* a = Make(O_BASE);
    CInstance* b = Make(O_OTHER);
    CInstance* gone = Make(O_OTHER);
    // A destroyed instance is skipped by the all target.
    gone->flags |= INSTANCE_DESTROYED;
    EXPECT_TRUE(Set(TARGET_ALL, kHp, 6));
    EXPECT_EQ(Read(a->id, kHp), 6);
    EXPECT_EQ(Read(b->id, kHp), 6);
    EXPECT_EQ(Read(TARGET_ALL, kHp), 6);
    RValue out;
    // By id it is not found either, and the not-found flag is set.
    EXPECT_FALSE(Variable_GetValue(gone->id, kHp, ARRAY_INDEX_NONE, &out));
    EXPECT_TRUE(Variable_NotFound);
}

// ---- targets by slot ------------------------------------------------------------

TEST_F(VariableAccessTest, SlotReadMakesTheEntryWhereIdReadDoesNot)
{
    // The instance exists, so a read of an unset variable by id fails without setting
    // Variable_NotFound and without making an entry.
    CInstance* a = Make(O_BASE);
    RValue out;
    EXPECT_FALSE(Variable_GetValue(a->id, kNever, ARRAY_INDEX_NONE, &out));
    EXPECT_FALSE(Variable_NotFound);
    EXPECT_EQ(a->FindMapValue(7), nullptr);

    // A slot read makes the entry and succeeds with an unset value.
    EXPECT_TRUE(Variable_GetSlot(a->id, 7, ARRAY_INDEX_NONE, &out));
    EXPECT_EQ(Value_Kind(&out), VALUE_UNSET);
    EXPECT_NE(a->FindMapValue(7), nullptr);

    EXPECT_FALSE(Variable_GetSlot(TARGET_NOONE, 7, ARRAY_INDEX_NONE, &out));
    // Noone, and an object with no instances, give nothing to read.
    EXPECT_FALSE(Variable_GetSlot(O_OTHER, 7, ARRAY_INDEX_NONE, &out));
}

TEST_F(VariableAccessTest, SlotWritesAnswerTrueForEveryNonNegativeTarget)
{
    const RValue one = Number(1);
    // With no current room the targets below match nothing, yet the slot writes still return true;
    // only noone returns false.
    Room_SetCurrent(nullptr);
    EXPECT_TRUE(Variable_SetSlot(TARGET_ALL, 2, ARRAY_INDEX_NONE, &one));
    EXPECT_TRUE(Variable_SetSlot(100050, 2, ARRAY_INDEX_NONE, &one));
    EXPECT_TRUE(Variable_SetSlot(O_OTHER, 2, ARRAY_INDEX_NONE, &one));
    EXPECT_FALSE(Variable_SetSlot(TARGET_NOONE, 2, ARRAY_INDEX_NONE, &one));

    Room_SetCurrent(g_room);
    CInstance* child = Make(O_CHILD);
    // A slot write by object index reaches the o_Child instance through ancestry.
    EXPECT_TRUE(Variable_SetSlot(O_BASE, 2, ARRAY_INDEX_NONE, &one));
    EXPECT_EQ(Read(child->id, VARIABLE_ID_BASE + 2), 1);
}

// ---- globals -------------------------------------------------------------------

TEST_F(VariableAccessTest, GlobalWritesKeepTheFlagsWordOrGiveFreshValuesSeven)
{
    const RValue v = Number(2);
    Variable_SetGlobal(VARIABLE_ID_BASE + 1, ARRAY_INDEX_NONE, &v);
    RValue* stored = globals->FindMapValue(1);
    ASSERT_NE(stored, nullptr);
    // A global written for the first time gets the flags word 7.
    EXPECT_EQ(stored->flags, 7u);
    stored->flags = 1;
    // Overwriting keeps the existing flags word, 1 here, rather than resetting it.
    Variable_SetGlobal(VARIABLE_ID_BASE + 1, ARRAY_INDEX_NONE, &v);
    EXPECT_EQ(stored->flags, 1u);

    RValue out;
    EXPECT_TRUE(Variable_GetGlobal(VARIABLE_ID_BASE + 1, ARRAY_INDEX_NONE, &out));
    EXPECT_EQ(Value_ToReal(&out), 2);
}

TEST_F(VariableAccessTest, UnsetGlobalNamedAfterABuiltinReadsAsItsMethod)
{
    Variable_DefineName("draw_nothing", VARSCOPE_GLOBAL, 2);
    Variable_DefineName("not_a_function", VARSCOPE_GLOBAL, 3);
    Function_Register("draw_nothing", BuiltinThatDoesNothing, 0);

    RValue out;
    // An unset global whose name is a registered built-in reads as a script reference to it.
    EXPECT_TRUE(Variable_GetGlobal(VARIABLE_ID_BASE + 2, ARRAY_INDEX_NONE, &out));
    ASSERT_EQ(Value_Kind(&out), VALUE_OBJECT);
    ASSERT_NE(out.pObject, nullptr);
    EXPECT_EQ(out.pObject->m_objectKind, OBJECT_KIND_SCRIPTREF);
    EXPECT_NE(static_cast<CScriptRef*>(out.pObject)->m_native, nullptr);
    // The read hands back a new object for the caller to delete.
    delete out.pObject;

    RValue plain;
    // No function of this name exists yet, so the read leaves it unset.
    Variable_GetGlobal(VARIABLE_ID_BASE + 3, ARRAY_INDEX_NONE, &plain);
    EXPECT_EQ(Value_Kind(&plain), VALUE_UNSET);

    // A function registered after the first lookup is seen: the remembered
    // "no function" is dropped when the table changes.
    Function_Register("not_a_function", BuiltinThatDoesNothing, 0);
    RValue later;
    EXPECT_TRUE(Variable_GetGlobal(VARIABLE_ID_BASE + 3, ARRAY_INDEX_NONE, &later));
    ASSERT_EQ(Value_Kind(&later), VALUE_OBJECT);
    delete later.pObject;

    // A slot read before it had a name is looked up again once it has one.
    Function_Register("named_later", BuiltinThatDoesNothing, 0);
    RValue nameless;
    // Slot 0 has no name yet, so nothing can match and it reads unset.
    Variable_GetGlobal(VARIABLE_ID_BASE + 0, ARRAY_INDEX_NONE, &nameless);
    EXPECT_EQ(Value_Kind(&nameless), VALUE_UNSET);
    // Naming slot 0 after the function makes the next read find it.
    ASSERT_EQ(Variable_Slot_FindOrAdd(globals, "named_later"), 0);
    RValue named;
    EXPECT_TRUE(Variable_GetGlobal(VARIABLE_ID_BASE + 0, ARRAY_INDEX_NONE, &named));
    ASSERT_EQ(Value_Kind(&named), VALUE_OBJECT);
    delete named.pObject;
}

TEST_F(VariableAccessTest, GlobalFlagsAnswerOnlyInsideTheTable)
{
    // With no flag table every id answers false.
    EXPECT_FALSE(Variable_IsGlobalName(VARIABLE_ID_BASE));
    // The table has one byte for each of 10000 slots, indexed by id minus VARIABLE_ID_BASE.
    Variable_InitGlobalFlags();
    ASSERT_EQ(VariableGlobalFlags.count, 10000);
    VariableGlobalFlags.bytes[5] = 1;
    // Only slot 5 is set; ids below the base, at the base plus 10000 and at INT32_MIN fall outside
    // the table and answer false.
    const std::pair<int32_t, bool> cases[] = {
        {VARIABLE_ID_BASE + 5, true}, {VARIABLE_ID_BASE + 4, false}, {VARIABLE_ID_BASE - 1, false},
        {VARIABLE_ID_BASE + 10000, false}, {INT32_MIN, false},
    };
    for (const auto& [id, expected] : cases)
        EXPECT_EQ(Variable_IsGlobalName(id), expected) << id;
}

// ---- the scope chain -------------------------------------------------------------

TEST_F(VariableAccessTest, ScopeChainFindsWritesAndDeletesAlongTheChain)
{
    VXObjectBase tail(4, VALUE_UNSET);
    // The chain runs from the global object to `tail`.
    globals->m_outerScope = &tail;

    // Found in the tail: read and written there.
    RValue* held = tail.GetOrCreateVar(1);
    *held = Number(10);
    // A flags word of 2, kept through the write below.
    held->flags = 2;
    RValue out;
    EXPECT_TRUE(Variable_GetScoped(VARIABLE_ID_BASE + 1, ARRAY_INDEX_NONE, &out));
    EXPECT_EQ(Value_ToReal(&out), 10);
    const RValue eleven = Number(11);
    // The value is found in the tail and overwritten there, not copied into the head.
    Variable_SetScoped(VARIABLE_ID_BASE + 1, ARRAY_INDEX_NONE, &eleven);
    EXPECT_EQ(Value_ToReal(held), 11);
    EXPECT_EQ(held->flags, 2u);

    // Found nowhere: written into the head with the fresh flags.
    Variable_SetScoped(VARIABLE_ID_BASE + 2, ARRAY_INDEX_NONE, &eleven);
    ASSERT_NE(globals->FindMapValue(2), nullptr);
    EXPECT_EQ(globals->FindMapValue(2)->flags, 7u);
    EXPECT_EQ(tail.FindMapValue(2), nullptr);

    // Deleting follows the flags of the value found.
    EXPECT_TRUE(Variable_DeleteScoped(VARIABLE_ID_BASE + 1, ARRAY_INDEX_NONE));
    EXPECT_EQ(Value_Kind(held), VALUE_UNSET);
    // With flags 1 the head value is refused: delete returns false and the value stays 11.
    globals->FindMapValue(2)->flags = 1;
    EXPECT_FALSE(Variable_DeleteScoped(VARIABLE_ID_BASE + 2, ARRAY_INDEX_NONE));
    EXPECT_EQ(Value_ToReal(globals->FindMapValue(2)), 11);
    // Deleting a slot that exists nowhere still returns true.
    EXPECT_TRUE(Variable_DeleteScoped(VARIABLE_ID_BASE + 6, ARRAY_INDEX_NONE));
    // `tail` lives on the stack, so the link is cut before it goes out of scope.
    globals->m_outerScope = nullptr;
}

// ---- messages --------------------------------------------------------------------

TEST_F(VariableAccessTest, TargetObjectNamesForMessages)
{
    Room_SetCurrent(nullptr);
    // With no room, the all target names nothing and sets Variable_NotFound.
    EXPECT_STREQ(Variable_GetTargetObjectName(TARGET_ALL), "<unknown_object>");
    EXPECT_TRUE(Variable_NotFound);
    Room_SetCurrent(g_room);
    CInstance* child = Make(O_CHILD);
    CInstance* gone = Make(O_BASE);
    gone->flags |= INSTANCE_DESTROYED;
    // All names the object of the first live instance, the child; destroyed ids and noone give the
    // unknown name and 57 the undefined one.
    const std::pair<int32_t, const char*> cases[] = {
        {TARGET_ALL, "o_Child"},  {O_OTHER, "o_Other"},          {57, "<undefined>"},
        {child->id, "o_Child"},   {gone->id, "<unknown_object>"}, {TARGET_NOONE, "<unknown_object>"},
    };
    for (const auto& [target, name] : cases)
        EXPECT_STREQ(Variable_GetTargetObjectName(target), name) << target;
}

// ---- the saved state ---------------------------------------------------------------

TEST_F(VariableAccessTest, GlobalsAndTheirFlagsSurviveASavedState)
{
    const RValue v = Number(42);
    // A number goes into slot 0 and a string into slot 5, with flag byte 3 set before saving.
    Variable_SetGlobal(VARIABLE_ID_BASE + 0, ARRAY_INDEX_NONE, &v);
    RValue text;
    Value_InitString(&text, "name");
    Variable_SetGlobal(VARIABLE_ID_BASE + 5, ARRAY_INDEX_NONE, &text);
    Value_Release(&text);
    Variable_InitGlobalFlags();
    VariableGlobalFlags.bytes[3] = 1;

    ByteBuffer buffer;
    Variable_SaveGlobals(&buffer);

    // Slot 0 is overwritten and the flag table freed, so the load itself must bring back both.
    Variable_SetGlobal(VARIABLE_ID_BASE + 0, ARRAY_INDEX_NONE, &text);
    Variable_FreeGlobalFlags();
    // An empty report means the load raised no error.
    EXPECT_EQ(Raised([&] { EXPECT_TRUE(Variable_LoadGlobals(&buffer)); }), "");
    RValue out;
    EXPECT_TRUE(Variable_GetGlobal(VARIABLE_ID_BASE + 0, ARRAY_INDEX_NONE, &out));
    EXPECT_EQ(Value_ToReal(&out), 42);
    RValue name;
    EXPECT_TRUE(Variable_GetGlobal(VARIABLE_ID_BASE + 5, ARRAY_INDEX_NONE, &name));
    EXPECT_STREQ(Value_GetCString(&name), "name");
    Value_Release(&name);
    ASSERT_EQ(VariableGlobalFlags.count, 10000);
    EXPECT_EQ(VariableGlobalFlags.bytes[3], 1);
    // Only the byte saved as set comes back set.
    EXPECT_EQ(VariableGlobalFlags.bytes[4], 0);
}

TEST_F(VariableAccessTest, SavedStateWithAnotherGlobalCountIsReported)
{
    ByteBuffer buffer;
    // The first item is the global count; 598 is not the table's 8, so the load stops with a
    // report.
    buffer.WriteS32(598);
    const std::string report = Raised([&] { Variable_LoadGlobals(&buffer); });
    EXPECT_NE(report.find("Save game format has changed"), std::string::npos) << report;
}

TEST_F(VariableAccessTest, DamagedSavedStateStopsWithoutReadingPastTheBuffer)
{
    Variable_InitGlobalFlags();
    VariableGlobalFlags.bytes[1] = 1;
    ByteBuffer buffer;
    // The global count, then one stored value for each of the 8 slots.
    buffer.WriteS32(8);
    for (int i = 0; i < 8; ++i) {
        const RValue value = Number(i);
        Value_WriteToBuffer(&value, &buffer);
    }
    // A flag count larger than the remaining buffer is not read; the load still succeeds and the
    // existing table is kept, as the checks below show.
    buffer.WriteS32(0x7FFFFFFF);  // far more flags than the buffer holds
    buffer.WriteS32(1);
    EXPECT_TRUE(Variable_LoadGlobals(&buffer));
    EXPECT_EQ(VariableGlobalFlags.count, 10000);
    EXPECT_EQ(VariableGlobalFlags.bytes[1], 1);

    // Three whole values, then one whose payload is cut short.
    ByteBuffer cut;
    cut.WriteS32(8);
    for (int i = 0; i < 3; ++i) {
        const RValue value = Number(10 + i);
        Value_WriteToBuffer(&value, &cut);
    }
    // A number tag whose 8-byte payload is cut to 4 bytes.
    cut.WriteS32(VALUE_NUMBER);
    cut.WriteS32(0);
    testing::internal::CaptureStdout();
    // The load still returns true, keeping the three whole values, slots 0..2, and recording no
    // error.
    EXPECT_TRUE(Variable_LoadGlobals(&cut));
    testing::internal::GetCapturedStdout();
    RValue out;
    EXPECT_TRUE(Variable_GetGlobal(VARIABLE_ID_BASE + 2, ARRAY_INDEX_NONE, &out));
    EXPECT_EQ(Value_ToReal(&out), 12);
    EXPECT_EQ(Error_Last, nullptr);
}

TEST_F(VariableAccessTest, LoadWithNoFlagsFreesTheFlagTable)
{
    Variable_InitGlobalFlags();
    ByteBuffer buffer;
    buffer.WriteS32(8);
    for (int i = 0; i < 8; ++i) {
        const RValue value = Number(i);
        Value_WriteToBuffer(&value, &buffer);
    }
    // A flag count of 0 frees the table rather than keeping an empty one.
    buffer.WriteS32(0);
    EXPECT_TRUE(Variable_LoadGlobals(&buffer));
    EXPECT_EQ(VariableGlobalFlags.count, 0);
    EXPECT_EQ(VariableGlobalFlags.bytes, nullptr);
}

// ---- utilities ---------------------------------------------------------------------

TEST_F(VariableAccessTest, InstanceArrayGrowsFromEmpty)
{
    InstanceArray array{};
    std::vector<CInstance*> pushed;
    for (int i = 0; i < 70; ++i) {
        // Distinct made-up addresses; the array only stores the pointers and never dereferences
        // them.
        pushed.push_back(reinterpret_cast<CInstance*>(static_cast<uintptr_t>(0x1000 + 16 * i)));
        InstanceArray_Push(&array, pushed.back());
    }
    ASSERT_EQ(array.count, 70);
    // 70 pushes from an empty array force it to grow more than once.
    EXPECT_GE(array.capacity, 70);
    EXPECT_TRUE(std::equal(pushed.begin(), pushed.end(), array.items));
    // Freeing resets the items, capacity and count to zero.
    InstanceArray_Free(&array);
    EXPECT_EQ(array.items, nullptr);
    EXPECT_EQ(array.capacity, 0);
    EXPECT_EQ(array.count, 0);
}

TEST_F(VariableAccessTest, CopyIfArraySharesOnlyArrays)
{
    RValue source;
    Value_SetUnset(&source);
    const RValue one = Number(1);
    Value_AssignIndexed(&source, &one, 2);
    ASSERT_EQ(Value_Kind(&source), VALUE_ARRAY);
    RValue copy;
    // For an array the copy refers to the same array rather than duplicating it.
    Value_CopyIfArray(&copy, &source);
    EXPECT_EQ(copy.pArray, source.pArray);
    EXPECT_EQ(source.pArray->Count(), 2);
    Value_Release(&copy);
    Value_Release(&source);

    RValue number = Number(3);
    // A number source is not copied, and the destination ends up unset.
    Value_CopyIfArray(&copy, &number);
    EXPECT_EQ(Value_Kind(&copy), VALUE_UNSET);
}

}  // namespace
