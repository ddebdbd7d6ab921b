#pragma once
// A fixture for tests of script objects: a small variable-name table, a
// list of engine roots that stands in for the room's instances, and a clean
// collector and object table around every test.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "runner/core/GCContext.h"
#include "runner/core/GarbageCollector.h"
#include "runner/core/ObjectSlotTable.h"
#include "runner/object/ObjectBase.h"

class ObjectFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ObjectBase_Install();
        // Counts and slot numbers below assume an empty table.
        ASSERT_EQ(ObjectSlotTable.count, 0) << "an earlier test left objects in the table";
        ObjectSlotTable_Clear();
        s_names.clear();
        s_roots.clear();
        VariableSlots.Find = FindName;
        VariableSlots.FindOrAdd = FindOrAddName;
        GCRoots = GCRootHooks{};
        GCRoots.ForEachInstance = ForEachRoot;
    }

    void TearDown() override
    {
        GC_StopThread();
        GC_FreeAll();
        VXObjectBase_DrainPool();
        GC_Reset();
        GCContext_Clear();
        ObjectSlotTable_Clear();
        GC_SetGenerational(false);
        GC_SetMultithreaded(true);
        GCRoots = GCRootHooks{};
        VariableSlots = VariableSlotHooks{};
        ObjectBase_Install();
    }

    // A plain map object in the table.
    static VXObjectBase* NewObject() { return VXObjectBase_Alloc(0, VALUE_UNSET, false); }

    static bool Alive(VXObjectBase* object) { return object->m_tableSlot >= 0 && !object->m_pooled; }

    static int32_t FindName(VXObjectBase*, const char* name)
    {
        auto it = s_names.find(name);
        return it == s_names.end() ? -1 : it->second;
    }
    static int32_t FindOrAddName(VXObjectBase*, const char* name)
    {
        auto it = s_names.find(name);
        if (it != s_names.end())
            return it->second;
        const auto slot = static_cast<int32_t>(s_names.size());
        s_names.emplace(name, slot);
        return slot;
    }
    static void ForEachRoot(GCRootVisitor visit, void* context)
    {
        for (VXObjectBase* object : s_roots)
            visit(object, context);
    }

    static inline std::map<std::string, int32_t> s_names;
    static inline std::vector<VXObjectBase*> s_roots;
};
