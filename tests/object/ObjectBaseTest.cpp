// The object base: variables by name and slot, the variable map, the object
// table, the object pool and value cells.

#include "ObjectTestSupport.h"

#include "runner/core/RefArray.h"
#include "runner/object/ScriptRef.h"
#include "runner/object/ValueCellPool.h"
#include "runner/object/VariableMap.h"

namespace {

using ObjectBaseTest = ObjectFixture;

TEST_F(ObjectBaseTest, AddFamilyStoresEachKindAndReadsBack)
{
    // Each Add call stores one value kind under a name. The case table below reads every name back
    // and checks the stored kind.
    VXObjectBase* object = NewObject();
    object->AddInt("i", 42, 0);
    object->AddReal("r", 2.5, 0x4);
    object->AddBool("b", true, 0);
    object->AddString("s", "text", 0);
    // AddPtr is given the object itself, so only the kind is checked and not the pointer.
    object->AddPtr("p", object, 0);
    VXObjectBase* other = NewObject();
    object->AddObject("o", other, 0);

    struct Case {
        const char* name;
        uint32_t kind;
        double number;
    } cases[] = {
        {"i", VALUE_NUMBER, 42.0}, {"r", VALUE_NUMBER, 2.5}, {"b", VALUE_BOOL, 1.0},
        {"s", VALUE_STRING, 0.0},  {"p", VALUE_PTR, 0.0},   {"o", VALUE_OBJECT, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RValue* value = object->FindVariable(c.name);
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(Value_Kind(value), c.kind);
        // Only numbers and bools are compared by value. The true stored by AddBool reads back as
        // 1.0.
        if (c.kind == VALUE_NUMBER || c.kind == VALUE_BOOL) {
            EXPECT_EQ(value->val, c.number);
        }
        EXPECT_TRUE(object->HasVariable(c.name));
    }
    EXPECT_EQ(object->FindVariable("r")->flags, 0x4u);
    EXPECT_STREQ(Value_GetCString(object->FindVariable("s")), "text");
    EXPECT_EQ(object->FindVariable("o")->pObject, other);
    EXPECT_EQ(object->FindVariable("never named"), nullptr);
    EXPECT_FALSE(object->HasVariable("never named"));
}

TEST_F(ObjectBaseTest, OverwriteReleasesTheOldValueAndDeleteLeavesNoVariable)
{
    VXObjectBase* object = NewObject();
    RefString* held = RefString_New("shared");
    RValue text;
    Value_AdoptString(&text, held);
    object->AddValue("v", &text, 0);
    EXPECT_EQ(held->Count(), 3);  // the creator, `text` and the variable

    // Overwriting "v" with a number releases the variable's reference to the string, so the count
    // drops from 3 to 2.
    object->AddInt("v", 1, 0);
    EXPECT_EQ(held->Count(), 2);

    // Deleting a variable stores an unset value in its place.
    Value_Release(object->GetVarByName("v"));
    Value_SetUnset(object->GetVarByName("v"));
    EXPECT_FALSE(object->HasVariable("v"));
    // The references held by text and by the creator are released last, balancing the counts seen
    // above.
    Value_Release(&text);
    held->DecRef();
}

TEST_F(ObjectBaseTest, ReadingAnUnsetSlotCreatesItWithoutMakingItExist)
{
    // An object whose default kind is VALUE_UNSET gets a map cell when the name is looked up, but
    // HasVariable treats an unset cell as absent.
    VXObjectBase* instanceLike = VXObjectBase_Alloc(0, VALUE_UNSET, false);
    Variable_Slot_FindOrAdd(instanceLike, "speed");
    RValue* value = instanceLike->FindVariable("speed");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->kind, VALUE_UNSET);
    EXPECT_EQ(instanceLike->VariableMap()->Count(), 1);
    EXPECT_FALSE(instanceLike->HasVariable("speed"));

    VXObjectBase* undefinedDefault = VXObjectBase_Alloc(0, VALUE_UNDEFINED, false);
    // With VALUE_UNDEFINED as the default, GetVarRef on a slot never written gives an undefined
    // value.
    EXPECT_EQ(undefinedDefault->GetVarRef(7)->kind, VALUE_UNDEFINED);
}

TEST_F(ObjectBaseTest, ObjectThatIsNotExtensibleIgnoresAdds)
{
    VXObjectBase* object = NewObject();
    object->AddInt("kept", 1, 0);
    // Once the extensible bit is cleared, both overwriting an existing name and adding a new one
    // are ignored.
    object->m_flags &= ~OBJECT_FLAG_EXTENSIBLE;
    object->AddInt("kept", 2, 0);
    object->AddString("added", "x", 0);
    EXPECT_EQ(object->FindVariable("kept")->val, 1.0);
    EXPECT_FALSE(object->HasVariable("added"));
}

TEST_F(ObjectBaseTest, SlotArrayObjectsKeepVariablesInTheArrayAndGrowForLaterNames)
{
    // Registering "a" and "b" before any object exists gives them slots 0 and 1. The object's
    // two-slot array therefore holds both, as the check on m_slots[1] confirms.
    Variable_Slot_FindOrAdd(nullptr, "a");
    Variable_Slot_FindOrAdd(nullptr, "b");
    VXObjectBase* object = VXObjectBase_Alloc(2, VALUE_UNDEFINED, true);
    ASSERT_TRUE(object->HasSlotArray());
    EXPECT_EQ(object->m_slots[0].kind, VALUE_UNDEFINED);
    EXPECT_EQ(object->m_slots[1].kind, VALUE_UNDEFINED);
    object->AddReal("b", 3.0, 0);
    EXPECT_EQ(object->m_slots[1].val, 3.0);
    // An object with a slot array keeps its variables there and builds no variable map.
    EXPECT_EQ(object->VariableMap(), nullptr);

    // A name made after the object lies past its array: the array grows
    // rather than being written past its end.
    for (int i = 0; i < 40; ++i)
        object->AddInt(("late" + std::to_string(i)).c_str(), i, 0);
    // After the array has grown for the 40 later names, "b" still reads back from slot 1 with its
    // old value.
    EXPECT_EQ(object->FindVariable("late39")->val, 39.0);
    EXPECT_EQ(object->FindVariable("b")->val, 3.0);
}

TEST_F(ObjectBaseTest, MapGrowsOnTheSixthKeyAndReplacesExistingKeys)
{
    CVariableMap map;
    map.Init(8);
    EXPECT_EQ(map.Threshold(), 4);
    RValue cells[7];
    for (int32_t key = 0; key < 5; ++key)
        map.Insert(key * 1000, &cells[key]);
    EXPECT_EQ(map.Capacity(), 8);
    map.Insert(5000, &cells[5]);
    EXPECT_EQ(map.Capacity(), 16);
    EXPECT_EQ(map.Threshold(), 9);

    map.Insert(2000, &cells[6]);
    EXPECT_EQ(map.Count(), 6);
    EXPECT_EQ(map.Find(2000), &cells[6]);
    int32_t key = -1;
    EXPECT_EQ(map.GetNthEntry(map.Count(), &key), nullptr);
    EXPECT_EQ(map.GetNthEntry(-1, &key), nullptr);
    ASSERT_NE(map.GetNthEntry(map.Count() - 1, &key), nullptr);
}

TEST_F(ObjectBaseTest, ManyVariablesStayFindableAndAllAreTakenOut)
{
    VXObjectBase* object = NewObject();
    // Slot numbers are multiples of 7, so slot 3 is never created and FindMapValue(3) must give
    // null.
    constexpr int32_t kCount = 5000;
    for (int32_t slot = 0; slot < kCount; ++slot) {
        RValue* value = object->GetOrCreateVar(slot * 7);
        value->val = slot;
        value->kind = VALUE_NUMBER;
    }
    CVariableMap* map = object->VariableMap();
    EXPECT_EQ(map->Count(), kCount);
    for (int32_t slot = 0; slot < kCount; ++slot)
        ASSERT_EQ(object->FindMapValue(slot * 7)->val, slot) << slot;
    EXPECT_EQ(object->FindMapValue(3), nullptr);

    int32_t visited = 0;
    CVariableMap::Cursor cursor;
    int32_t key = 0;
    // The cursor walk must visit each of the 5000 entries exactly once.
    while (map->NextEntry(&cursor, &key) != nullptr)
        ++visited;
    EXPECT_EQ(visited, kCount);

    // Freeing the variables returns one value cell per variable to the pool and drops the map.
    const int32_t cellsBefore = ValueCellPool.handedOut;
    VXObjectBase_FreeVariables(object, false, nullptr, nullptr);
    EXPECT_EQ(object->VariableMap(), nullptr);
    EXPECT_EQ(ValueCellPool.handedOut, cellsBefore - kCount);
}

TEST_F(ObjectBaseTest, CopyVariableMapCopiesEveryEntryInOrder)
{
    VXObjectBase* source = NewObject();
    source->AddString("name", "copied", 0);
    source->AddInt("n", 5, 0);
    VXObjectBase* target = NewObject();
    target->AddString("old", "gone", 0);
    // CopyVariableMap replaces the target's variables, so "old" is gone. The string is shared and
    // not duplicated, so its count is 2, one reference for each map.
    target->CopyVariableMap(source);

    EXPECT_STREQ(Value_GetCString(target->FindVariable("name")), "copied");
    EXPECT_EQ(target->FindVariable("n")->val, 5.0);
    EXPECT_EQ(target->FindVariable("name")->pString, source->FindVariable("name")->pString);
    EXPECT_EQ(source->FindVariable("name")->pString->Count(), 2);
    EXPECT_FALSE(target->HasVariable("old"));
    int32_t sourceKey = -1;
    int32_t targetKey = -2;
    // Entries must keep the source's order, so the n-th keys of both maps match.
    for (int32_t n = 0; n < 2; ++n) {
        source->VariableMap()->GetNthEntry(n, &sourceKey);
        target->VariableMap()->GetNthEntry(n, &targetKey);
        EXPECT_EQ(sourceKey, targetKey);
    }
}

TEST_F(ObjectBaseTest, SlotTableReusesTheLowestReleasedSlotAndGrows)
{
    std::vector<VXObjectBase*> objects;
    for (int i = 0; i < 200; ++i)
        objects.push_back(NewObject());
    // Making 200 objects grows the slot table as needed. Each object's m_tableSlot then indexes
    // back to that object.
    EXPECT_GE(ObjectSlotTable.capacity, 200);
    EXPECT_EQ(ObjectSlotTable.count, 200);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(ObjectSlotTable_At(objects[i]->m_tableSlot), objects[i]);

    // Slots 30 and 10 are freed in that order, yet the next two allocations get 10 and then 30.
    // The lowest free slot is always reused first.
    VXObjectBase_Free(objects[30], false);
    VXObjectBase_Free(objects[10], false);
    EXPECT_EQ(ObjectSlotTable.count, 198);
    EXPECT_EQ(NewObject()->m_tableSlot, 10);
    EXPECT_EQ(NewObject()->m_tableSlot, 30);
}

TEST_F(ObjectBaseTest, FreedObjectsReturnToThePoolWithNothingOfTheirOldLife)
{
    VXObjectBase* object = NewObject();
    object->AddString("s", "held", 0);
    RefString* held = object->FindVariable("s")->pString;
    held->IncRef();
    // Assigning a whole flag word also clears the extensible bit, so the test can check that reuse
    // sets that bit again.
    object->m_flags = OBJECT_FLAG_DISPOSE_CALLED;  // not extensible, dispose called
    object->m_className = "Object";
    object->m_prototype = NewObject();
    const int32_t pooled = VXObjectBase_PoolCount();

    // The variable's reference to the string is released, leaving only the IncRef above. The
    // object goes to the pool with m_tableSlot set to -1.
    VXObjectBase_Free(object, false);
    EXPECT_EQ(held->Count(), 1);
    EXPECT_EQ(VXObjectBase_PoolCount(), pooled + 1);
    EXPECT_EQ(object->m_tableSlot, -1);
    // A second free of the same object must not loop the pool.
    VXObjectBase_Free(object, false);
    EXPECT_EQ(VXObjectBase_PoolCount(), pooled + 1);

    // The pool hands back the same object with its flags, class name, prototype and variables
    // reset. It gets a new table slot and the new slot count of 3.
    VXObjectBase* again = VXObjectBase_Alloc(3, VALUE_UNDEFINED, false);
    EXPECT_EQ(again, object);
    EXPECT_TRUE(again->IsExtensible());
    EXPECT_EQ(again->m_flags & OBJECT_FLAG_DISPOSE_CALLED, 0u);
    EXPECT_EQ(again->m_className, nullptr);
    EXPECT_EQ(again->m_prototype, nullptr);
    EXPECT_FALSE(again->HasVariable("s"));
    EXPECT_EQ(again->m_slotCount, 3);
    EXPECT_GE(again->m_tableSlot, 0);
    held->DecRef();
}

TEST_F(ObjectBaseTest, KeepMapLeavesAnEmptiedMapOfCapacityEight)
{
    VXObjectBase* small = NewObject();
    small->AddInt("x", 1, 0);
    VXObjectBase* large = NewObject();
    for (int i = 0; i < 20; ++i)
        large->AddInt(("v" + std::to_string(i)).c_str(), i, 0);
    // Freeing with the keep-map option keeps the small map but empties it. The 20-entry map is
    // dropped instead.
    VXObjectBase_Free(small, true);
    VXObjectBase_Free(large, true);
    ASSERT_NE(small->VariableMap(), nullptr);
    EXPECT_EQ(small->VariableMap()->Count(), 0);
    EXPECT_EQ(large->VariableMap(), nullptr);
}

TEST_F(ObjectBaseTest, ArrayValuesInVariablesAreReleasedWithTheObject)
{
    VXObjectBase* object = NewObject();
    // GetVarByName creates the variable, and assigning to index 3 of an unset value turns it into
    // an array.
    RValue* place = object->GetVarByName("list");
    RValue element;
    element.val = 1.0;
    element.kind = VALUE_NUMBER;
    Value_AssignIndexed(place, &element, 3);
    ASSERT_EQ(Value_Kind(place), VALUE_ARRAY);
    // The copy holds the array, so after the object is freed the array remains with a count of 1.
    RValue other = *place;  // a second holder keeps the array alive
    VXObjectBase_Free(object, false);
    EXPECT_EQ(other.pArray->Count(), 1);
    Value_Release(&other);
}

// Value_InitObject makes a plain object that already has a table slot. Value_InitScriptRef makes a
// script reference whose first bound value starts unset.
TEST_F(ObjectBaseTest, ValueLayerMakesObjectsAndScriptReferences)
{
    RValue value;
    Value_InitObject(&value);
    ASSERT_NE(value.pObject, nullptr);
    EXPECT_EQ(GC_Header(value.pObject)->m_objectKind, OBJECT_KIND_PLAIN);
    EXPECT_GE(GC_Header(value.pObject)->m_tableSlot, 0);

    RValue ref;
    Value_InitScriptRef(&ref);
    ASSERT_NE(ref.pObject, nullptr);
    auto* scriptRef = static_cast<CScriptRef*>(ref.pObject);
    EXPECT_EQ(scriptRef->m_objectKind, OBJECT_KIND_SCRIPTREF);
    EXPECT_EQ(scriptRef->m_bound[0].kind, VALUE_UNSET);
    const int32_t live = ObjectSlotTable.count;
    // Freeing the script reference drops the table count by one.
    VXObjectBase_Free(scriptRef, false);  // deleted, never pooled
    EXPECT_EQ(ObjectSlotTable.count, live - 1);
}

TEST_F(ObjectBaseTest, CellsComeFromTheFreeListBeforeThePool)
{
    // A cell from ValueCell_Take is 16-byte aligned. A released cell is handed out again by the
    // next take, with the new kind set and its 64-bit payload zeroed.
    RValue* first = ValueCell_Take(VALUE_UNDEFINED);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % 16, 0u);
    ValueCell_Release(first);
    RValue* again = ValueCell_Take(VALUE_NUMBER);
    EXPECT_EQ(again, first);
    EXPECT_EQ(again->kind, VALUE_NUMBER);
    EXPECT_EQ(again->v64, 0);
    ValueCell_Release(again);
}

}  // namespace

// This test has no fixture. Two makers called on the same RValue give two distinct objects, and
// both have kind VALUE_OBJECT.
TEST(ObjectValueTest, ObjectMakersGiveNewObjectsOfTheObjectBase)
{
    RValue value;
    Value_InitObject(&value);
    EXPECT_EQ(value.kind, VALUE_OBJECT);
    ASSERT_NE(value.pObject, nullptr);
    VXObjectBase* plain = value.pObject;
    Value_InitScriptRef(&value);
    EXPECT_EQ(value.kind, VALUE_OBJECT);
    EXPECT_NE(value.pObject, nullptr);
    EXPECT_NE(value.pObject, plain);
}
