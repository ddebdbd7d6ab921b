#pragma once
// A fixture for tests of script objects: empty variable-name tables, engine
// roots held where the engine keeps them (a real data-structure list, whose
// values the collector walks), and a clean collector and object table
// around every test.

#include <gtest/gtest.h>

#include <vector>

#include "runner/core/GCContext.h"
#include "runner/object/GarbageCollector.h"
#include "runner/core/ObjectSlotTable.h"
#include "runner/object/ObjectBase.h"
#include "runner/object/VariableNames.h"
#include "runner/support/DSList.h"
#include "runner/support/DataStructures.h"

// The test's roots: every object in it is held by one real ds_list, rebuilt
// whenever the roots change.
class RootList {
public:
    void push_back(VXObjectBase* object)
    {
        m_objects.push_back(object);
        Rebuild();
    }
    void erase(std::vector<VXObjectBase*>::iterator at)
    {
        m_objects.erase(at);
        Rebuild();
    }
    void clear()
    {
        m_objects.clear();
        Rebuild();
    }
    size_t size() const { return m_objects.size(); }
    VXObjectBase* operator[](size_t i) const { return m_objects[i]; }
    std::vector<VXObjectBase*>::iterator begin() { return m_objects.begin(); }
    std::vector<VXObjectBase*>::iterator end() { return m_objects.end(); }

    void Open()
    {
        m_objects.clear();
        m_list = DsList_Create();
    }
    void Close()
    {
        m_objects.clear();
        Ds_FreeAll();
        m_list = -1;
    }

private:
    void Rebuild()
    {
        CDS_List* list = static_cast<CDS_List*>(DsTable_Get(&DsListTable, m_list));
        ASSERT_NE(list, nullptr);
        list->Clear();
        for (VXObjectBase* object : m_objects) {
            RValue value;
            value.pObject = object;
            value.kind = VALUE_OBJECT;
            list->Add(&value);
        }
    }

    std::vector<VXObjectBase*> m_objects;
    int32_t m_list = -1;
};

class ObjectFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Counts and slot numbers below assume an empty table.
        ASSERT_EQ(ObjectSlotTable.count, 0) << "an earlier test left objects in the table";
        ObjectSlotTable_Clear();
        Variable_ResetNames();
        s_roots.Open();
    }

    void TearDown() override
    {
        s_roots.Close();
        GC_StopThread();
        GC_FreeAll();
        VXObjectBase_DrainPool();
        GC_Reset();
        GCContext_Clear();
        ObjectSlotTable_Clear();
        GC_SetGenerational(false);
        GC_SetMultithreaded(true);
        Variable_ResetNames();
    }

    // A plain map object in the table.
    static VXObjectBase* NewObject() { return VXObjectBase_Alloc(0, VALUE_UNSET, false); }

    static bool Alive(VXObjectBase* object) { return object->m_tableSlot >= 0 && !object->m_pooled; }

    static inline RootList s_roots;
};
