#include "runner/core/GCBarrier.h"

#include "runner/core/GCObject.h"

namespace {
bool g_generational = false;
GCRememberStore g_rememberStore = nullptr;
}  // namespace

void GC_SetGenerational(bool on) { g_generational = on; }

bool GC_IsGenerational() { return g_generational; }

void GC_WriteBarrier(VXObjectBase* container, VXObjectBase* stored)
{
    if (!g_generational || container == nullptr || stored == nullptr)
        return;
    // Only a store of a younger object into an older one leaves the cheap
    // path: the rest need nothing remembered.
    if (GC_Header(stored)->m_generation >= GC_Header(container)->m_generation)
        return;
    // Without the collector's sets (start-up refuses to run without them)
    // nothing is remembered.
    if (g_rememberStore != nullptr)
        g_rememberStore(container, stored);
}

void GC_SetRememberStore(GCRememberStore remember) { g_rememberStore = remember; }

bool GC_HasRememberStore() { return g_rememberStore != nullptr; }
