#pragma once
// The timelines (the TMLN chunk): moments at step counts, each with the
// code an instance runs when its timeline passes the moment. The table
// holds them by index; unlike other resources a deleted timeline closes up
// behind it. Main thread only.

#include <cstdint>
#include <vector>

class CEvent;
struct WadChunk;

class CTimeLine {
public:
    CTimeLine() = default;
    ~CTimeLine();
    CTimeLine(const CTimeLine&) = delete;
    CTimeLine& operator=(const CTimeLine&) = delete;

    // Deletes the moments' events (a script moment owns nothing).
    void Clear();
    // False when an event's preparation fails.
    bool Prepare();
    int32_t GetMomentCount() const { return int32_t(times_.size()); }
    // The moment's event word (0 outside the list) and time (0 outside).
    intptr_t GetMomentEvent(int32_t index) const;
    int32_t GetMomentTime(int32_t index) const;
    // The moment at exactly `time`; -1 for none.
    int32_t FindMoment(int32_t time) const;
    // The first moment whose time is not below `position` (the count when
    // every time is below it; 0 for no moments).
    int32_t FirstMomentAtOrAfter(double position) const;
    // The last moment whose time is not above `position`; -1 for none.
    int32_t LastMomentAtOrBefore(double position) const;
    // A moment running the script, kept in time order; nothing when a
    // moment at that time exists.
    void AddScriptMoment(int32_t time, int32_t scriptIndex);
    // Removes the moment at exactly `time`, if there is one.
    void DeleteMoment(int32_t time);
    // A moment with an event of its own (the data file's moments).
    void AddEventMoment(int32_t time, CEvent* event);

private:
    void FreeEvent(intptr_t word);

    std::vector<int32_t> times_;
    // A `CEvent` pointer (owned), a script index x 2 + 1, or 0 for none.
    std::vector<intptr_t> events_;
};

// The TMLN reader: u32 count, then count u32 record offsets (0: an empty
// slot); a record is {name, moment count, moments of {time, event record}}.
// False, with the load error set, when any offset, count or name lies
// outside the image.
bool TimeLine_Load(const WadChunk& chunk);
// Empties the table (before the second pass reads any chunk).
void TimeLine_Init();
// Load: the timelines' events made ready (false on failure); shut-down:
// every timeline freed.
bool TimeLine_Prepare();
void TimeLine_FreeAll();

// The timeline of an index; null when there is none.
CTimeLine* TimeLine_Get(int32_t index);
bool TimeLine_Exists(int32_t index);
int32_t TimeLine_FindByName(const char* name);
// The name, or "<undefined>" for an index that names no timeline.
const char* TimeLine_GetName(int32_t index);
int32_t TimeLine_Count();
int32_t TimeLine_CountUsed();
// A new empty timeline at the end, named "__newtimeline<index>"; its index.
int32_t TimeLine_Add();
// Deletes the timeline; the later ones move down one index. False for a
// missing timeline.
bool TimeLine_Delete(int32_t index);

// What the step and the event dispatch read of a timeline.
intptr_t TimeLine_GetMomentEvent(CTimeLine* timeline, int32_t moment);
int32_t TimeLine_GetMomentTime(CTimeLine* timeline, int32_t moment);
int32_t TimeLine_MomentCount(CTimeLine* timeline);
