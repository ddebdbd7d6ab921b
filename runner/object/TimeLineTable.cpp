// The timeline table and the TMLN chunk reader.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "runner/object/TimeLine.h"
#include "runner/data/WadImage.h"
#include "runner/object/EventDispatch.h"
#include "runner/object/EventTable.h"

namespace timeline_table {
namespace {

// A table entry: the timeline, null for an empty slot left by a zero record offset, and its name.
// Get, Exists, FindByName and CountUsed all treat a null timeline as no timeline.
struct TimeLineSlot {
    std::unique_ptr<CTimeLine> timeline;
    std::string name;
};

// Indexed by timeline index; TimeLine_Delete erases entries, so every later timeline's index drops
// by one.
std::vector<TimeLineSlot> g_timelines;

// The code index of an action record.
constexpr uint32_t kActionCodeIndexAt = 32;

// Offsets given to Inside and At are file offsets; At turns one into a payload pointer relative to
// chunk.offset.
class Reader {
public:
    explicit Reader(const WadChunk& chunk) : chunk_(chunk) {}

    bool Record(uint32_t index, uint32_t offset, TimeLineSlot* slot)
    {
        uint32_t nameOffset = 0, count = 0;
        // The record header is 8 bytes: name offset at +0, moment count at +4.
        if (!Inside(offset, 8))
            return Wad_Fail(chunk_.tag, "timeline %u: its record offset %u lies outside the chunk", index, offset);
        nameOffset = Wad_U32At(At(offset));
        count = Wad_U32At(At(offset) + 4);
        // A name offset of 0 gives an empty name rather than a failure.
        const char* name = nameOffset != 0 ? Wad_String(nameOffset) : "";
        if (name == nullptr)
            return Wad_Fail(chunk_.tag, "timeline %u: its name lies outside the file", index);
        // Done in 64 bits so offset plus count times 8 cannot wrap; for example, 3 moments need
        // the 24 bytes after the 8-byte header.
        if (!Inside(uint64_t(offset) + 8, uint64_t(count) * 8))
            return Wad_Fail(chunk_.tag, "timeline \"%s\": its %u moments run past the chunk", name, count);
        auto timeline = std::make_unique<CTimeLine>();
        for (uint32_t m = 0; m < count; ++m) {
            // Each moment is 8 bytes: a signed time at +0 and its event record offset at +4.
            const uint8_t* pair = At(offset) + 8 + size_t{m} * 8;
            int32_t codeIndex = 0;
            if (!MomentCode(Wad_U32At(pair + 4), &codeIndex))
                return Wad_Fail(chunk_.tag, "timeline \"%s\": moment %u lies outside the file", name, m);
            CEvent* event = new CEvent();
            event->LoadFromData(codeIndex, true);
            timeline->AddEventMoment(Wad_S32At(pair), event);
        }
        *slot = TimeLineSlot{std::move(timeline), name};
        return true;
    }

private:
    bool Inside(uint64_t offset, uint64_t size) const
    {
        // Both ends are compared in 64 bits, so the range [offset, offset + size) must fit inside
        // the chunk's own file range without wrapping.
        return offset >= chunk_.offset && offset + size <= uint64_t(chunk_.offset) + chunk_.size;
    }
    const uint8_t* At(uint64_t offset) const { return chunk_.payload + (offset - chunk_.offset); }

    // A moment's event record: an action count, then the first action's
    // offset; the action holds the code index.
    bool MomentCode(uint32_t eventOffset, int32_t* codeIndex) const
    {
        uint32_t actionOffset = 0;
        // The guard keeps eventOffset + 4 from wrapping; an offset of 0 means no event record and
        // fails the moment.
        if (eventOffset == 0 || eventOffset > UINT32_MAX - 4 || !Wad_ReadU32(eventOffset + 4, &actionOffset))
            return false;
        // An action offset of 0 also fails the moment, and the same guard keeps the add of 32 from
        // wrapping.
        return actionOffset != 0 && actionOffset <= UINT32_MAX - kActionCodeIndexAt &&
               Wad_ReadS32(actionOffset + kActionCodeIndexAt, codeIndex);
    }

    const WadChunk& chunk_;
};

std::string NewName(int32_t index)
{
    char name[40];
    // Index 3 gives "__newtimeline3"; 40 bytes hold any int.
    std::snprintf(name, sizeof(name), "__newtimeline%d", int(index));
    return name;
}

}  // namespace
}  // namespace timeline_table

using timeline_table::g_timelines;

void TimeLine_Init() { g_timelines.clear(); }
void TimeLine_FreeAll() { g_timelines.clear(); }

bool TimeLine_Load(const WadChunk& chunk)
{
    // Clearing first means a failed load leaves an empty table rather than a partial one.
    TimeLine_Init();
    // Comparing the count with (size - 4) / 4 avoids overflowing 4 * count + 4; a 12-byte chunk
    // allows at most 2 offsets.
    if (chunk.size < 4 || Wad_U32At(chunk.payload) > (chunk.size - 4) / 4)
        return Wad_Fail(chunk.tag, "its timeline offsets do not fit its %u bytes", chunk.size);
    const uint32_t count = Wad_U32At(chunk.payload);
    g_timelines.resize(count);
    timeline_table::Reader reader(chunk);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = Wad_U32At(chunk.payload + 4 + 4 * size_t{i});
        if (offset != 0 && !reader.Record(i, offset, &g_timelines[i])) {
            // One bad record empties the whole table, including timelines already read.
            TimeLine_Init();
            return false;
        }
    }
    return true;
}

bool TimeLine_Prepare()
{
    for (size_t i = 0; i < g_timelines.size(); ++i) {
        CTimeLine* timeline = g_timelines[i].timeline.get();
        if (timeline == nullptr)
            continue;
        // Prepare runs with the current event set to a timeline moment of this index; all three
        // globals are put back afterwards, even when preparation fails.
        const int32_t savedType = CurrentEvent_Type, savedObject = CurrentEvent_Object,
                      savedNumber = CurrentEvent_Number;
        CurrentEvent_Type = EVENT_TYPE_TIMELINE_MOMENT;
        CurrentEvent_Object = int32_t(i);
        const bool prepared = timeline->Prepare();
        CurrentEvent_Type = savedType;
        CurrentEvent_Object = savedObject;
        CurrentEvent_Number = savedNumber;
        // Stops at the first failure, leaving later timelines unprepared.
        if (!prepared)
            return false;
    }
    return true;
}

CTimeLine* TimeLine_Get(int32_t index)
{
    return index >= 0 && index < TimeLine_Count() ? g_timelines[size_t(index)].timeline.get() : nullptr;
}

bool TimeLine_Exists(int32_t index) { return TimeLine_Get(index) != nullptr; }

int32_t TimeLine_FindByName(const char* name)
{
    if (name == nullptr)
        return -1;
    // Linear search; with duplicate names the lowest index wins.
    for (size_t i = 0; i < g_timelines.size(); ++i)
        if (g_timelines[i].timeline != nullptr && g_timelines[i].name == name)
            return int32_t(i);
    return -1;
}

const char* TimeLine_GetName(int32_t index)
{
    return TimeLine_Exists(index) ? g_timelines[size_t(index)].name.c_str() : "<undefined>";
}

int32_t TimeLine_Count() { return int32_t(g_timelines.size()); }

int32_t TimeLine_CountUsed()
{
    // Counts only filled slots, whereas TimeLine_Count includes empty ones.
    int32_t used = 0;
    for (const timeline_table::TimeLineSlot& slot : g_timelines)
        used += slot.timeline != nullptr ? 1 : 0;
    return used;
}

int32_t TimeLine_Add()
{
    // The name follows the index at creation and stays the same when a later deletion moves the
    // timeline down.
    const int32_t index = TimeLine_Count();
    g_timelines.push_back(
        timeline_table::TimeLineSlot{std::make_unique<CTimeLine>(), timeline_table::NewName(index)});
    return index;
}

// The table closes up: the timelines after it move down one index and the
// table is one shorter.
bool TimeLine_Delete(int32_t index)
{
    // An empty slot counts as missing, so it cannot be deleted and keeps its place.
    if (!TimeLine_Exists(index))
        return false;
    // Erasing destroys the slot's timeline through its unique_ptr.
    g_timelines.erase(g_timelines.begin() + index);
    return true;
}
