/*
 * Serialises game state for the debugger's read commands and applies its edits to data structures.
 * Each Debug_Read* function first checks that the request's element count fits in the bytes left,
 * then writes one record per requested id: instances, script objects, array rows, data-structure
 * pages, buffer pages or texture pixels. Debug_ReadFrameState chooses between a short running
 * snapshot and WritePausedState, which combines the running VM frame, locals, call stack, globals,
 * render state and surfaces under the kShow* flag bits. Counts not known in advance are written as
 * a placeholder and patched once the loop ends. Map access is held under the data-structure mutex,
 * and image reads share one byte budget per reply.
 */
#include "runner/debugger/DebuggerGather.h"

#include <malloc.h>

#include <cstring>
#include <string>

#include "runner/core/Code.h"
#include "runner/core/Console.h"
#include "runner/core/MemoryManager.h"
#include "runner/core/RefArray.h"
#include "runner/core/ReentrantLock.h"
#include "runner/core/ScriptRuntime.h"
#include "runner/core/Value.h"
#include "runner/data/GameHeader.h"
#include "runner/data/Sprite.h"
#include "runner/data/SpriteTable.h"
#include "runner/debugger/DebuggerHandles.h"
#include "runner/debugger/DebuggerLink.h"
#include "runner/debugger/DebuggerStructure.h"
#include "runner/debugger/DebuggerWire.h"
#include "runner/debugger/RenderStateSnapshot.h"
#include "runner/graphics/Device.h"
#include "runner/graphics/DrawState.h"
#include "runner/graphics/Readback.h"
#include "runner/graphics/Surface.h"
#include "runner/graphics/TextureObject.h"
#include "runner/graphics/TextureTable.h"
#include "runner/graphics/Transform.h"
#include "runner/object/Collision.h"
#include "runner/object/Instance.h"
#include "runner/object/InstanceList.h"
#include "runner/object/ObjectBase.h"
#include "runner/object/VariableBuiltIn.h"
#include "runner/object/VariableMap.h"
#include "runner/object/VariableNames.h"
#include "runner/script/ScriptObject.h"
#include "runner/room/Room.h"
#include "runner/script/PropertyIterator.h"
#include "runner/support/BufferManager.h"
#include "runner/support/DSGrid.h"
#include "runner/support/DSList.h"
#include "runner/support/DSMap.h"
#include "runner/support/DSPriority.h"
#include "runner/support/DSStack.h"
#include "runner/support/DataStructures.h"
#include "runner/support/IBuffer.h"
#include "runner/vm/VMFrame.h"
#include "runner/vm/VMFrameInfo.h"
#include "runner/vm/VMHandlers.h"

namespace {

// Paging limits: list-like structures send at most 50 items per page, arrays 10 rows, buffers 1024
// bytes, and a whole grid only when it has at most 400 cells. Surface ids are scanned up to 2^20,
// and each VM frame reports at most 100 callers.
constexpr int32_t kPageItems = 50;
constexpr int32_t kPageRows = 10;
constexpr int64_t kBufferPage = 1024;
constexpr int32_t kGridCellsAtOnce = 400;
constexpr int32_t kSurfaceIdScan = 1 << 20;
constexpr size_t kCallFramesPerContext = 100;
// Pixels one image reply carries at most: its length word is 32 bits, and
// a debugger asking for one large texture many times must not make the
// game hold gigabytes for it.
constexpr uint64_t kImageBytesPerReply = uint64_t(256) << 20;

// Bits of the flags word in a frame-state request, choosing which optional sections are filled; a
// section whose bit is clear still writes its empty form.
enum : uint32_t {
    kShowInstanceList = 1u << 0,
    kShowRenderState = 1u << 1,
    kShowSurfaces = 1u << 2,
    kShowGlobals = 1u << 3,
    kShowLocals = 1u << 4,
    kShowSelf = 1u << 5,
    kShowCallStack = 1u << 6,
};

// Structure kinds as the request names them; WriteDsCounts sends its counts in a different order
// (list, stack, map, queue, priority, grid).
enum : uint32_t {
    kDsList = 0,
    kDsMap = 1,
    kDsStack = 2,
    kDsQueue = 3,
    kDsPriority = 4,
    kDsGrid = 5,
};

// Holds "DsMutex" for a map page or write.
class DsLock {
public:
    // Locks in the constructor and unlocks in the destructor, so the mutex is released on every
    // return path; copying is deleted so a single object unlocks exactly once.
    DsLock() : m_lock(DsMutex_Get()) { m_lock->Lock(); }
    ~DsLock() { m_lock->Unlock(); }
    DsLock(const DsLock&) = delete;
    DsLock& operator=(const DsLock&) = delete;

private:
    CReentrantLock* m_lock;
};

uint32_t Flag(const CInstance* instance, uint32_t bit)
{
    return (instance->flags & bit) != 0 ? 1 : 0;
}

// Variables held in a map (instances) or a slot array (locals, globals):
// id base + slot and value, skipping unset ones unless `unsetToo`.
// `globals` adds each global's name the first time it is sent.
void WriteVariables(DebugWriter& out, const VXObjectBase* object, int32_t idBase, bool unsetToo, bool globals)
{
    // The count slot is reserved first and patched at the end, because unset values are skipped
    // while the loop runs.
    const size_t countAt = out.Placeholder();
    uint32_t count = 0;
    auto one = [&](int32_t slot, const RValue& value) {
        if (!unsetToo && value.kind == VALUE_UNSET)
            return;
        out.I32(idBase + slot);
        // In the new object model each global entry carries its name the first time that slot is
        // sent and a zero word after that, so the debugger must cache the names it has already
        // received.
        if (globals && Game_NewObjectModel()) {
            if (Debug_MarkGlobalNameSent(slot)) {
                const char* name = Variable_GetName(nullptr, VARSCOPE_GLOBAL, VARIABLE_ID_BASE + slot);
                MainConsole->Output("Sending global name: varind:%d name:%s\n", int(slot), name != nullptr ? name : "");
                out.String(name);
            } else {
                out.U32(0);
            }
        }
        Debug_WriteValue(out, value);
        ++count;
    };
    // A slot array takes precedence over a variable map; an object with neither, or a null object,
    // yields a count of zero.
    if (object != nullptr && object->m_slots != nullptr) {
        for (int32_t slot = 0; slot < object->m_slotCount; ++slot)
            one(slot, object->m_slots[slot]);
    } else if (object != nullptr && object->VariableMap() != nullptr) {
        CVariableMap* map = object->VariableMap();
        int32_t position = 0;
        int32_t key = 0;
        while (CVariableMap::Entry* entry = map->GetNext(&position, &key))
            if (entry->value != nullptr)
                one(key, *entry->value);
    }
    out.PatchU32(countAt, count);
}

// Sends id and object index pairs for the current room's active list; when disabled, or with no
// room, only a zero count is written.
void WriteInstanceList(DebugWriter& out, bool enabled)
{
    const size_t countAt = out.Placeholder();
    uint32_t count = 0;
    CRoom* room = enabled ? Room_GetCurrent() : nullptr;
    for (CInstance* instance = room != nullptr ? room->active.first : nullptr; instance != nullptr;
         instance = instance->next) {
        out.U32(uint32_t(instance->id));
        out.U32(uint32_t(instance->object_index));
        ++count;
    }
    out.PatchU32(countAt, count);
}

void WriteDsCounts(DebugWriter& out)
{
    for (const DsTable* table : {&DsListTable, &DsStackTable, &DsMapTable, &DsQueueTable, &DsPriorityTable, &DsGridTable})
        out.U32(uint32_t(table->count));
}

void WriteRenderState(DebugWriter& out, bool enabled)
{
    if (!enabled) {
        out.U32(0);
        return;
    }
    // The word count covers the snapshot words plus colour, alpha and 3D mode.
    out.U32(RENDER_STATE_SNAPSHOT_WORDS + 3);
    IBuffer words(RENDER_STATE_SNAPSHOT_WORDS * 4, BUFFER_KIND_GROW, 1);
    RenderState_WriteToBuffer(&words);
    out.Bytes(words.data, size_t(RENDER_STATE_SNAPSHOT_WORDS) * 4);
    out.U32(Draw_GetColour());
    out.U32(Draw_GetAlphaByte());
    out.U32(Graphics_3DMode ? 1 : 0);
}

void WriteSurfaces(DebugWriter& out, bool enabled)
{
    if (!enabled) {
        out.U32(0);
        return;
    }
    // A count below 1 stops right after the count. Otherwise the application surface is sent,
    // followed by the ids found by scanning. The scan stops at `count` hits or at the id limit,
    // and the count actually found is patched in, so it can be lower than the first count.
    const int32_t count = Surface_CountUsed();
    out.I32(count);
    if (count < 1)
        return;
    out.I32(Surface_GetApplicationSurface());
    const size_t countAt = out.Placeholder();
    int32_t found = 0;
    for (int32_t id = 0; id < kSurfaceIdScan && found < count; ++id) {
        if (!Surface_Exists(id))
            continue;
        out.U32(uint32_t(id));
        ++found;
    }
    out.PatchU32(countAt, uint32_t(found));
}

void WriteGlobals(DebugWriter& out, bool enabled)
{
    WriteVariables(out, enabled ? Variable_GlobalObject : nullptr, 0, false, true);
}

// One call-stack frame: code, position, self and other ids, arguments and
// locals.
void WriteCallFrame(DebugWriter& out, const VMSuspendedCall& call)
{
    // Record layout: code handle, position, self and other ids (0 for none), argument count and
    // values, then every local, unset ones included.
    out.U64(Debug_CodeHandle(call.code));
    out.U32(uint32_t(call.position));
    out.U32(uint32_t(call.self != nullptr ? call.self->id : 0));
    out.U32(uint32_t(call.other != nullptr ? call.other->id : 0));
    out.U32(uint32_t(call.argCount > 0 ? call.argCount : 0));
    for (int32_t i = 0; i < call.argCount; ++i)
        Debug_WriteValue(out, VM_SuspendedArgument(call, i));
    WriteVariables(out, call.locals, 0, true, false);
}

// The running call's arguments, then every function the stopped code was
// called from: per frame from the running one outwards, the outer frame's
// own function first (the running frame's is the stopped place itself),
// then the scripts that called inside it, innermost first.
void WriteCallStack(DebugWriter& out, bool enabled)
{
    if (!enabled) {
        // All ones marks a disabled call stack, which a zero argument count could not signal.
        out.U32(0xFFFFFFFFu);
        return;
    }
    out.U32(uint32_t(VM_ArgCount > 0 ? VM_ArgCount : 0));
    for (int32_t i = 0; i < VM_ArgCount; ++i)
        Debug_WriteValue(out, VM_LoadValue(reinterpret_cast<const uint8_t*>(VM_ArgValues) + 16 * i));
    const size_t countAt = out.Placeholder();
    uint32_t count = 0;
    for (const VMFrame* frame = VM_RunningFrame; frame != nullptr; frame = frame->outer) {
        // The running frame skips its own call record, because its place is already the paused
        // position sent earlier; each outer frame adds its own call record first.
        if (frame != VM_RunningFrame) {
            WriteCallFrame(out, VM_OuterFrameCall(frame));
            ++count;
        }
        for (const VMSuspendedCall& call : VM_FrameCallers(frame, kCallFramesPerContext)) {
            WriteCallFrame(out, call);
            ++count;
        }
    }
    out.PatchU32(countAt, count);
}

void WriteSelfOther(DebugWriter& out, const VMFrame* frame)
{
    // With script objects, self and other go as values (an object, or undefined when absent);
    // otherwise as ids with 0 for absent.
    if (GameHeader.scriptObjects) {
        for (CInstance* instance : {frame->self, frame->other}) {
            RValue value;
            value.kind = instance != nullptr ? VALUE_OBJECT : VALUE_UNDEFINED;
            value.pObject = instance;
            Debug_WriteValue(out, value);
        }
        return;
    }
    out.U32(uint32_t(frame->self != nullptr ? frame->self->id : 0));
    out.U32(uint32_t(frame->other != nullptr ? frame->other->id : 0));
}

void WritePausedState(DebugWriter& out, uint32_t flags)
{
    const VMFrame* frame = VM_RunningFrame;
    // With no running frame, an all-ones code handle stands in for the whole frame block, and the
    // reply continues directly with the globals.
    if (frame != nullptr) {
        out.U64(Debug_CodeHandle(frame->running));
        out.U32(uint32_t(frame->currentOffset));
        WriteSelfOther(out, frame);
        WriteVariables(out, (flags & kShowLocals) != 0 ? frame->locals : nullptr, 0, true, false);
        // A presence word, 1 or 0, precedes the self instance so the debugger knows whether a
        // record follows.
        if ((flags & kShowSelf) != 0 && frame->self != nullptr) {
            out.U32(1);
            Debug_WriteInstance(out, frame->self);
        } else {
            out.U32(0);
        }
        WriteCallStack(out, (flags & kShowCallStack) != 0);
    } else {
        out.U64(~uint64_t(0));
    }
    WriteGlobals(out, (flags & kShowGlobals) != 0);
    out.String(Debug_TakeConsoleText());
    WriteDsCounts(out);
    WriteInstanceList(out, (flags & kShowInstanceList) != 0);
    WriteRenderState(out, (flags & kShowRenderState) != 0);
    WriteSurfaces(out, (flags & kShowSurfaces) != 0);
    out.String(Debug_TakePendingError());
}

void WriteListPage(DebugWriter& out, const CDS_List* list, int32_t start)
{
    // Debug_WriteRange writes the total and the page length and may change `start`; items follow
    // from that position.
    const int32_t page = Debug_WriteRange(out, list->GetSize(), &start);
    for (int32_t i = 0; i < page; ++i)
        Debug_WriteValue(out, *list->GetItem(start + i));
}

void WriteMapPage(DebugWriter& out, const CDS_Map* map, int32_t start)
{
    const int32_t size = map->GetSize();
    const int32_t page = Debug_WriteRange(out, size, &start);
    // Maps have no index access, so the page start is reached by walking from the first entry.
    const DsMapEntry* entry = map->FindFirst();
    for (int32_t skipped = 0; skipped < start && entry != nullptr; ++skipped)
        entry = map->FindNext(&entry->key);
    for (int32_t i = 0; i < page; ++i) {
        // If entries run out before the page is full, the shortfall is logged and that item writes
        // nothing.
        if (entry == nullptr) {
            MainConsole->Output("GetDSMap ERROR: mapSize=%d startIndex=%d count=%d\n", int(size), int(start), int(page));
            continue;
        }
        Debug_WriteValue(out, entry->key);
        Debug_WriteValue(out, entry->value);
        entry = map->FindNext(&entry->key);
    }
}

void WriteGridPage(DebugWriter& out, const CDS_Grid* grid, int32_t start)
{
    const int32_t width = grid->GetWidth();
    const int32_t height = grid->GetHeight();
    out.U32(uint32_t(width));
    out.U32(uint32_t(height));
    int32_t columns = 0;
    // A non-negative start asks for the single column x = start, or none when it is past the
    // width. A negative start asks for the whole grid, sent only when width × height is at most
    // 400: a 20×20 grid sends 20 columns, a 21×20 grid sends none. The product is taken in 64 bits
    // so large sizes cannot overflow.
    if (start >= 0) {
        columns = start < width ? 1 : 0;
    } else {
        start = 0;
        columns = int64_t(width) * height <= kGridCellsAtOnce ? width : 0;
    }
    out.U32(uint32_t(columns));
    // Cells go column by column, each column top to bottom.
    for (int32_t x = start; x < start + columns; ++x)
        for (int32_t y = 0; y < height; ++y)
            Debug_WriteValue(out, *grid->Cell(x, y));
}

// The page of one structure; false when the id names none of the kind.
bool WriteDataStructurePage(DebugWriter& out, uint32_t kind, int32_t id, int32_t start)
{
    switch (kind) {
    case kDsList: {
        const auto* list = static_cast<const CDS_List*>(DsTable_Get(&DsListTable, id));
        if (list == nullptr)
            return false;
        WriteListPage(out, list, start);
        return true;
    }
    case kDsMap: {
        const auto* map = static_cast<const CDS_Map*>(DsTable_Get(&DsMapTable, id));
        if (map == nullptr)
            return false;
        // The lock is held for the whole page walk, because the entries are followed through
        // pointers.
        DsLock lock;
        WriteMapPage(out, map, start);
        return true;
    }
    case kDsGrid: {
        const auto* grid = static_cast<const CDS_Grid*>(DsTable_Get(&DsGridTable, id));
        if (grid == nullptr)
            return false;
        WriteGridPage(out, grid, start);
        return true;
    }
    case kDsStack: {
        const auto* stack = static_cast<const CDS_Stack*>(DsTable_Get(&DsStackTable, id));
        if (stack == nullptr)
            return false;
        const int32_t page = Debug_WriteRange(out, stack->GetSize(), &start);
        for (int32_t i = 0; i < page; ++i)
            Debug_WriteValue(out, *stack->ItemFromTop(start + i));
        return true;
    }
    case kDsQueue: {
        const auto* queue = static_cast<const CDS_Queue*>(DsTable_Get(&DsQueueTable, id));
        if (queue == nullptr)
            return false;
        const int32_t page = Debug_WriteRange(out, queue->GetSize(), &start);
        for (int32_t i = 0; i < page; ++i)
            Debug_WriteValue(out, *queue->ItemFromHead(start + i));
        return true;
    }
    case kDsPriority: {
        const auto* priority = static_cast<const CDS_Priority*>(DsTable_Get(&DsPriorityTable, id));
        if (priority == nullptr)
            return false;
        const int32_t page = Debug_WriteRange(out, priority->GetSize(), &start);
        for (int32_t i = 0; i < page; ++i) {
            Debug_WriteValue(out, *priority->ValueAt(start + i));
            // Each priority entry is its value followed by its priority as a float64.
            out.F64(priority->PriorityAt(start + i)->val);  // the payload read as a float64
        }
        return true;
    }
    default:
        return false;
    }
}

// Applies one debugger edit; false for an unknown kind, a missing structure or an out-of-range
// position. For a map, `index` is the entry's position in iteration order, and `row` is used only
// for grids.
bool SetDataStructureItem(uint32_t kind, int32_t id, int32_t index, int32_t row, const RValue& value)
{
    switch (kind) {
    case kDsList: {
        auto* list = static_cast<CDS_List*>(DsTable_Get(&DsListTable, id));
        if (list == nullptr || index < 0 || index >= list->GetSize())
            return false;
        list->Replace(index, &value);
        return true;
    }
    case kDsMap: {
        auto* map = static_cast<CDS_Map*>(DsTable_Get(&DsMapTable, id));
        // The map's entry is reached by walking `index` steps under the lock, then replaced by its
        // key.
        if (map == nullptr || index < 0 || index >= map->GetSize())
            return false;
        DsLock lock;
        const DsMapEntry* entry = map->FindFirst();
        for (int32_t i = 0; i < index && entry != nullptr; ++i)
            entry = map->FindNext(&entry->key);
        return entry != nullptr && map->Replace(&entry->key, &value);
    }
    case kDsGrid: {
        auto* grid = static_cast<CDS_Grid*>(DsTable_Get(&DsGridTable, id));
        if (grid == nullptr || !grid->Contains(index, row))
            return false;
        grid->SetCell(index, row, &value);
        return true;
    }
    case kDsStack:
    case kDsQueue:
    case kDsPriority: {
        RValue* item = nullptr;
        if (kind == kDsStack) {
            if (auto* stack = static_cast<CDS_Stack*>(DsTable_Get(&DsStackTable, id)))
                item = stack->ItemFromTop(index);
        } else if (kind == kDsQueue) {
            if (auto* queue = static_cast<CDS_Queue*>(DsTable_Get(&DsQueueTable, id)))
                item = queue->ItemFromHead(index);
        } else if (auto* priority = static_cast<CDS_Priority*>(DsTable_Get(&DsPriorityTable, id))) {
            item = priority->ValueAt(index);
        }
        // For stacks, queues and priorities, a null pointer from the item accessor is what refuses
        // the edit.
        if (item == nullptr)
            return false;
        *item = value;
        return true;
    }
    default:
        return false;
    }
}

}  // namespace

// Writes the total, then the page length, and returns the length. A negative start is reset to 0
// and gets the whole set only when it has at most 50 items, otherwise nothing. A non-negative
// start gets the rest from there, capped at 50. For example, total 120 with start 100 gives 20,
// and total 30 with start -1 gives 30 from 0.
int32_t Debug_WriteRange(DebugWriter& out, int32_t total, int32_t* start)
{
    out.U32(uint32_t(total));
    int32_t page = 0;
    if (*start < 0) {
        *start = 0;
        page = total <= kPageItems ? total : 0;
    } else {
        page = total - *start;
        if (page > kPageItems)
            page = kPageItems;
    }
    out.U32(uint32_t(page));
    return page;
}

namespace {

// The 18 physics fields, as the physics built-in variables read them (a
// value they leave undefined, such as a scaled one without a world in the
// room, is 0); all 0 without a body.
void WritePhysicsFields(DebugWriter& out, CInstance* instance)
{
    // `word` marks fields sent as a 32-bit integer; every other field is sent as a float32.
    struct Field {
        const char* name;
        bool word;
    };
    static constexpr Field kFields[] = {
        {"phy_active", true},          {"phy_fixed_rotation", true},    {"phy_angular_velocity", false},
        {"phy_linear_velocity_x", false}, {"phy_linear_velocity_y", false}, {"phy_speed_x", false},
        {"phy_speed_y", false},        {"phy_position_x", false},       {"phy_position_y", false},
        {"phy_rotation", false},       {"phy_bullet", true},            {"phy_com_x", false},
        {"phy_com_y", false},          {"phy_dynamic", true},           {"phy_kinematic", true},
        {"phy_inertia", false},        {"phy_mass", false},             {"phy_sleeping", true},
    };
    for (const Field& field : kFields) {
        double number = 0.0;
        // Without a physics body no getter is looked up, so every field stays 0.
        const BuiltinVariable* variable =
            instance->physicsObject != nullptr ? Variable_BuiltIn_Get(Variable_BuiltIn_Find(field.name)) : nullptr;
        RValue value;
        // Only number or bool results are used; any other result, or a getter that fails, leaves
        // 0.
        if (variable != nullptr && variable->getter != nullptr && variable->getter(instance, ARRAY_INDEX_NONE, &value) &&
            (Value_Kind(&value) == VALUE_NUMBER || Value_Kind(&value) == VALUE_BOOL))
            number = value.val;
        // The value is released on every iteration, whether or not the getter filled it.
        Value_Release(&value);
        if (field.word)
            out.U32(uint32_t(int32_t(number)));
        else
            out.F32(float(number));
    }
}

// A script object's enumerable properties, its prototypes' included (for-in
// order): name and value, each value read through the object's get hook
// and its prototypes' (an accessor property gives its accessor object: no
// getter runs for the debugger).
void WriteObjectProperties(DebugWriter& out, VXObjectBase* object)
{
    const size_t countAt = out.Placeholder();
    uint32_t count = 0;
    // Prototypes are walked too, so inherited enumerable properties also appear; the count is
    // patched after the loop.
    CPropertyIterator properties(object, 1);
    properties.m_walkPrototypes = true;
    RValue name;
    while (properties.Next(&name)) {
        // A name that is not a string is sent as empty text and looked up by that empty text.
        const char* text = Value_Kind(&name) == VALUE_STRING && name.pString != nullptr ? name.pString->text : "";
        RValue value;
        JS_GetProperty(object, &value, text);
        out.String(text);
        Debug_WriteValue(out, value);
        Value_Release(&value);
        ++count;
    }
    Value_Release(&name);
    out.PatchU32(countAt, count);
}

// A surface's texture (`isTexture` false) or a texture-table entry, read
// back whole: the texture and surface ids, its size, its byte count and
// its RGBA pixels, rows top to bottom. False (nothing written) when there
// is no such image, no graphics device, this is not the main thread (the
// "Debugger Thread" answering while a dialog is up) or the pixels would
// take the reply past its budget, which `budget` then keeps.
bool WriteImage(DebugWriter& out, int32_t id, bool isTexture, uint64_t* budget)
{
    // Pixel readback is done only when a graphics device exists and the call is not on the link
    // thread.
    if (Debug_OnLinkThread() || Graphics_Device() == nullptr)
        return false;
    // A surface id is turned into its texture id, and -1 is sent as the surface for a direct
    // texture read.
    int32_t surface = -1;
    int32_t textureId = id;
    if (!isTexture) {
        if (!Surface_Exists(id))
            return false;
        surface = id;
        textureId = Surface_GetTexture(id);
    }
    GraphicsTexture* texture = Texture_GetObject(textureId);
    if (texture == nullptr || texture->width <= 0 || texture->height <= 0)
        return false;
    // Four bytes per pixel: 512×512 is 1 MiB, so the 256 MiB budget allows 256 such images in one
    // reply. An image that does not fit is skipped and the remaining budget is left untouched.
    const uint64_t bytes = uint64_t(texture->width) * uint64_t(texture->height) * 4;
    if (bytes > *budget)
        return false;
    uint8_t* pixels = Graphics_GrabTextureRect(texture, 0, 0, texture->width, texture->height);
    if (pixels == nullptr)
        return false;
    out.I32(textureId);
    out.I32(surface);
    out.U32(uint32_t(texture->width));
    out.U32(uint32_t(texture->height));
    out.U32(uint32_t(bytes));
    out.Bytes(pixels, size_t(bytes));
    // The grabbed pixels are freed once they have been copied into the reply.
    MemoryManager_Free(pixels);
    *budget -= bytes;
    return true;
}

}  // namespace

// Writes a fixed-order instance record: motion, sprite and image state, alarms, path, placement
// flags, bounding box, scaled sprite size and origin, physics, timeline, the layer (new object
// model only), then the set instance variables. The reader must follow this same order.
void Debug_WriteInstance(DebugWriter& out, CInstance* instance)
{
    out.U32(uint32_t(instance->id));
    out.U32(uint32_t(instance->object_index));
    for (float value : {instance->x, instance->y, instance->direction, instance->friction, instance->gravity,
                        instance->gravity_direction, instance->hspeed, instance->vspeed, instance->speed,
                        instance->xprevious, instance->yprevious})
        out.F32(value);
    out.U32(uint32_t(instance->sprite_index));
    out.F32(instance->image_alpha);
    out.F32(instance->image_angle);
    out.U32(instance->image_blend);
    out.F32(instance->GetImageIndex());
    out.U32(uint32_t(int32_t(instance->GetImageNumber())));
    out.F32(instance->image_speed);
    out.F32(instance->image_xscale);
    out.F32(instance->image_yscale);
    for (int32_t i = 0; i < INSTANCE_ALARM_COUNT; ++i)
        out.U32(uint32_t(instance->GetAlarm(i)));
    // Without a path/timeline record, the index fields go as -1, the timeline speed and position
    // as -1, and the other path fields as 0.
    const CPathTimelineState* record = instance->pathTimeline;
    out.U32(uint32_t(record != nullptr ? record->path_index : -1));
    out.F32(record != nullptr ? record->path_position : 0.0f);
    out.F32(record != nullptr ? record->path_positionprevious : 0.0f);
    out.U32(uint32_t(record != nullptr ? record->path_endaction : 0));
    out.F32(record != nullptr ? record->path_scale : 0.0f);
    out.F32(record != nullptr ? record->path_speed : 0.0f);
    out.F32(record != nullptr ? record->path_orientation : 0.0f);
    out.F32(instance->xstart);
    out.F32(instance->ystart);
    out.U32(Flag(instance, INSTANCE_PERSISTENT));
    out.F32(instance->depth);
    out.U32(Flag(instance, INSTANCE_VISIBLE));
    out.I32(instance->mask_index);
    out.U32(Flag(instance, INSTANCE_SOLID));
    // A dirty bounding box is recomputed before it is sent, so the box reported is the current
    // one.
    if ((instance->flags & INSTANCE_BBOX_DIRTY) != 0)
        Instance_ComputeBoundingBox(instance, true);
    out.I32(instance->bbox_top);
    out.I32(instance->bbox_bottom);
    out.I32(instance->bbox_left);
    out.I32(instance->bbox_right);
    const CSprite* sprite = Sprite_Get(instance->sprite_index);
    out.F32(sprite != nullptr ? float(sprite->width) * instance->image_xscale : 0.0f);
    out.F32(sprite != nullptr ? float(sprite->height) * instance->image_yscale : 0.0f);
    out.F32(sprite != nullptr ? float(sprite->xOrigin) * instance->image_xscale : 0.0f);
    out.F32(sprite != nullptr ? float(sprite->yOrigin) * instance->image_yscale : 0.0f);
    WritePhysicsFields(out, instance);
    out.U32(uint32_t(record != nullptr ? record->timeline_index : -1));
    out.U32(Flag(instance, INSTANCE_TIMELINE_RUNNING));
    out.F32(record != nullptr ? record->timeline_speed : -1.0f);
    out.F32(record != nullptr ? record->timeline_position : -1.0f);
    out.U32(Flag(instance, INSTANCE_TIMELINE_LOOPS));
    if (Game_NewObjectModel())
        out.F32(float(instance->layerId));
    WriteVariables(out, instance, VARIABLE_ID_BASE, false, false);
}

bool Debug_ReadInstances(DebugReader& request, DebugWriter& reply)
{
    uint32_t count = 0;
    // Refusing counts larger than the bytes left allow, at 4 per id, guarantees that every id read
    // below succeeds, which is why those reads are not checked.
    if (!request.U32(&count) || count > request.Left() / 4)
        return false;
    reply.U32(count);
    for (uint32_t i = 0; i < count; ++i) {
        int32_t id = 0;
        request.I32(&id);
        reply.U32(uint32_t(id));
        // Negative ids are never looked up and are reported as absent, with a 0 word after the
        // echoed id.
        CInstance* instance = id >= 0 ? Instance_FindById(id) : nullptr;
        if (instance == nullptr) {
            reply.U32(0);
            continue;
        }
        reply.U32(1);
        Debug_WriteInstance(reply, instance);
    }
    return true;
}

bool Debug_ReadObjects(DebugReader& request, DebugWriter& reply)
{
    uint32_t count = 0;
    // Each entry is an 8-byte handle. It is tried first as a script object and then as an
    // instance, and 0 is written when it is neither.
    if (!request.U32(&count) || count > request.Left() / 8)
        return false;
    reply.U32(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint64_t handle = 0;
        request.U64(&handle);
        reply.U64(handle);
        if (VXObjectBase* object = Debug_ObjectForHandle(handle)) {
            reply.U32(1);
            WriteObjectProperties(reply, object);
            continue;
        }
        CInstance* instance = Debug_InstanceForHandle(handle);
        if (instance == nullptr) {
            reply.U32(0);
            continue;
        }
        reply.U32(1);
        // The instance's variables by name.
        const size_t countAt = reply.Placeholder();
        uint32_t properties = 0;
        if (CVariableMap* map = instance->VariableMap()) {
            int32_t position = 0;
            int32_t key = 0;
            while (CVariableMap::Entry* entry = map->GetNext(&position, &key)) {
                // Unset variables and empty entries are skipped, so the count is patched only
                // after the loop.
                if (entry->value == nullptr || entry->value->kind == VALUE_UNSET)
                    continue;
                reply.String(Variable_GetName(nullptr, VARSCOPE_INSTANCE, VARIABLE_ID_BASE + key));
                Debug_WriteValue(reply, *entry->value);
                ++properties;
            }
        }
        reply.PatchU32(countAt, properties);
    }
    return true;
}

bool Debug_ReadFrameState(DebugReader& request, DebugWriter& reply)
{
    uint32_t flags = 0;
    if (!request.U32(&flags))
        return false;
    // When running, only globals, data-structure counts and the instance list are sent. When
    // paused, memory use, a zero 64-bit word and the full paused state follow the paused word.
    const bool paused = Debug_IsPaused();
    reply.U32(paused ? 1 : 0);
    if (!paused) {
        WriteGlobals(reply, (flags & kShowGlobals) != 0);
        WriteDsCounts(reply);
        WriteInstanceList(reply, (flags & kShowInstanceList) != 0);
        return true;
    }
    reply.U32(Debug_MemoryInUse());
    reply.U64(0);
    WritePausedState(reply, flags);
    return true;
}

bool Debug_ReadArrays(DebugReader& request, DebugWriter& reply)
{
    uint32_t count = 0;
    // Each entry is an 8-byte handle plus a 4-byte start row, hence 12 bytes per entry.
    if (!request.U32(&count) || count > request.Left() / 12)
        return false;
    reply.U32(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint64_t handle = 0;
        int32_t start = 0;
        request.U64(&handle);
        request.I32(&start);
        reply.U64(handle);
        const RValue* value = Debug_ArrayForHandle(handle);
        const RefArray* array = value != nullptr ? value->pArray : nullptr;
        const int32_t rows = array != nullptr ? array->rowCount : 0;
        int32_t page = 0;
        // Rows page the same way as Debug_WriteRange but at 10 per page, clamped to 0. For
        // example, 25 rows from start 20 give 5 rows, and a negative start gives all rows only
        // when there are at most 10.
        if (start >= 0) {
            page = rows - start;
            page = page < 0 ? 0 : page > kPageRows ? kPageRows : page;
        } else {
            start = 0;
            page = rows <= kPageRows ? rows : 0;
        }
        reply.U32(uint32_t(rows));
        reply.U32(uint32_t(start));
        reply.U32(uint32_t(page));
        for (int32_t r = start; r < start + page; ++r) {
            const RefArrayRow& row = array->rows[r];
            reply.U32(uint32_t(row.length));
            for (int32_t c = 0; c < row.length; ++c)
                Debug_WriteValue(reply, row.items[c]);
        }
    }
    return true;
}

bool Debug_ReadDataStructures(DebugReader& request, DebugWriter& reply)
{
    uint32_t count = 0;
    // Each entry is kind, id and start, 4 bytes each.
    if (!request.U32(&count) || count > request.Left() / 12)
        return false;
    reply.U32(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t kind = 0;
        int32_t id = 0, start = 0;
        request.U32(&kind);
        request.I32(&id);
        request.I32(&start);
        reply.U32(kind);
        reply.U32(uint32_t(id));
        // A negative start is echoed as 0, the same position the page code then uses.
        reply.U32(uint32_t(start < 0 ? 0 : start));
        // An unknown kind writes nothing after its echo, while a missing structure of a known kind
        // writes all ones in place of its page.
        if (kind > kDsGrid)
            continue;
        if (!WriteDataStructurePage(reply, kind, id, start))
            reply.U32(0xFFFFFFFFu);
    }
    return true;
}

bool Debug_ReadBuffers(DebugReader& request, DebugWriter& reply)
{
    int32_t count = 0;
    if (!request.I32(&count) || count < 0 || uint32_t(count) > request.Left() / 8)
        return false;
    reply.U32(uint32_t(count));
    for (int32_t i = 0; i < count; ++i) {
        int32_t index = 0;
        uint32_t page = 0;
        request.I32(&index);
        request.U32(&page);
        reply.U32(uint32_t(index));
        const IBuffer* buffer = Buffer_GetByIndex(index);
        if (buffer == nullptr || buffer->data == nullptr) {
            reply.U32(0xFFFFFFFFu);
            continue;
        }
        const int64_t size = buffer->size;
        // A page past the end snaps to the start of the last page: size 2500 at page 5 gives
        // offset 5120, which becomes 2048 with 452 bytes. An empty buffer gives offset 0 and
        // length 0.
        int64_t offset = int64_t(page) * kBufferPage;
        if (offset >= size)
            offset = size > 0 ? ((size - 1) / kBufferPage) * kBufferPage : 0;
        int64_t length = size - offset;
        length = length < 0 ? 0 : length > kBufferPage ? kBufferPage : length;
        // Header fields are size, kind, alignment, cursor, offset and length, followed by up to
        // 1024 raw bytes.
        reply.U32(uint32_t(size));
        reply.U32(uint32_t(buffer->kind));
        reply.U32(uint32_t(buffer->alignment));
        reply.U32(uint32_t(buffer->cursor));
        reply.U32(uint32_t(offset));
        reply.U32(uint32_t(length));
        reply.Bytes(buffer->data + offset, size_t(length));
    }
    return true;
}

bool Debug_WriteDataStructure(DebugReader& request, DebugWriter& reply)
{
    uint32_t kind = 0, type = 0;
    int32_t id = 0, index = 0, row = 0;
    if (!request.U32(&kind) || !request.I32(&id) || !request.I32(&index) || !request.I32(&row) || !request.U32(&type))
        return false;
    RValue value;
    // A string type is followed by a string; any other type is read as a float64 and stored as a
    // number.
    if (type == VALUE_STRING) {
        std::string text;
        if (!request.String(&text))
            return false;
        Value_InitString(&value, text.c_str());
    } else {
        double number = 0.0;
        if (!request.F64(&number))
            return false;
        value.kind = VALUE_NUMBER;
        value.val = number;
    }
    // One word reports whether the edit was applied; a refused edit is still a complete reply, not
    // a short payload.
    reply.U32(SetDataStructureItem(kind, id, index, row, value) ? 1 : 0);
    // The value is released after the edit, which frees the string made from the request.
    Value_Release(&value);
    return true;
}

bool Debug_ReadImages(DebugReader& request, DebugWriter& reply)
{
    int32_t count = 0;
    if (!request.I32(&count) || count < 0 || uint32_t(count) > request.Left() / 8)
        return false;
    reply.U32(uint32_t(count));
    // One budget is shared by every image in this request, so later images fail once earlier ones
    // have used it up.
    uint64_t budget = kImageBytesPerReply;
    for (int32_t i = 0; i < count; ++i) {
        uint32_t id = 0, texture = 0;
        request.U32(&id);
        request.U32(&texture);
        // A nonzero second word asks for a texture-table id, and zero asks for a surface; each
        // image that is not written is replaced by -1.
        if (!WriteImage(reply, int32_t(id), texture != 0, &budget))
            reply.I32(-1);
    }
    return true;
}

uint32_t Debug_MemoryInUse()
{
    // Reports the bytes malloc has allocated and not yet freed, cut to the low 32 bits.
    const struct mallinfo2 info = mallinfo2();
    return uint32_t(info.uordblks);
}
