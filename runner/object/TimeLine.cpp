/*
 * A timeline is two parallel vectors, moment times and event words. An even nonzero word is an
 * owned CEvent pointer, an odd word is a script index stored as index * 2 + 1, and 0 is none.
 * FreeEvent and Prepare tell the kinds apart by the low bit. Script moments are inserted in time
 * order, and a duplicate time is ignored; AddEventMoment appends without checks.
 */
#include "runner/object/TimeLine.h"

#include <algorithm>
#include <cstddef>

#include "runner/object/EventDispatch.h"
#include "runner/object/EventTable.h"

CTimeLine::~CTimeLine() { Clear(); }

void CTimeLine::FreeEvent(intptr_t word)
{
    // Odd words name scripts and own nothing.
    if (word != 0 && (word & 1) == 0)
        delete reinterpret_cast<CEvent*>(word);
}

void CTimeLine::Clear()
{
    for (intptr_t word : events_)
        FreeEvent(word);
    times_.clear();
    events_.clear();
}

bool CTimeLine::Prepare()
{
    for (size_t m = 0; m < times_.size(); ++m) {
        // The moment's time is published before each event is prepared. The first failure stops
        // the loop, and later events stay unprepared.
        CurrentEvent_Number = times_[m];
        const intptr_t word = events_[m];
        if (word != 0 && (word & 1) == 0 && !reinterpret_cast<CEvent*>(word)->Prepare())
            return false;
    }
    return true;
}

intptr_t CTimeLine::GetMomentEvent(int32_t index) const
{
    return index >= 0 && index < GetMomentCount() ? events_[size_t(index)] : 0;
}

int32_t CTimeLine::GetMomentTime(int32_t index) const
{
    return index >= 0 && index < GetMomentCount() ? times_[size_t(index)] : 0;
}

int32_t CTimeLine::FindMoment(int32_t time) const
{
    const auto at = std::find(times_.begin(), times_.end(), time);
    return at != times_.end() ? int32_t(at - times_.begin()) : -1;
}

int32_t CTimeLine::FirstMomentAtOrAfter(double position) const
{
    int32_t i = 0;
    // A linear scan that assumes ascending times. It returns the count when every time is earlier.
    while (i < GetMomentCount() && double(times_[size_t(i)]) < position)
        ++i;
    return i;
}

int32_t CTimeLine::LastMomentAtOrBefore(double position) const
{
    // Returns -1 when every time is later.
    int32_t i = GetMomentCount() - 1;
    while (i >= 0 && double(times_[size_t(i)]) > position)
        --i;
    return i;
}

void CTimeLine::AddScriptMoment(int32_t time, int32_t scriptIndex)
{
    if (FindMoment(time) >= 0)
        return;
    // For example, with times {10, 30}, adding 20 inserts at index 1, giving {10, 20, 30}. Script
    // 4 is stored as 9.
    const size_t at = size_t(FirstMomentAtOrAfter(time));
    times_.insert(times_.begin() + std::ptrdiff_t(at), time);
    events_.insert(events_.begin() + std::ptrdiff_t(at), intptr_t(scriptIndex) * 2 + 1);
}

void CTimeLine::DeleteMoment(int32_t time)
{
    const int32_t index = FindMoment(time);
    if (index < 0)
        return;
    FreeEvent(events_[size_t(index)]);
    times_.erase(times_.begin() + index);
    events_.erase(events_.begin() + index);
}

void CTimeLine::AddEventMoment(int32_t time, CEvent* event)
{
    // Nothing checks order or duplicates, so FindMoment and the position scans rely on callers
    // adding times in ascending order.
    times_.push_back(time);
    events_.push_back(reinterpret_cast<intptr_t>(event));
}

intptr_t TimeLine_GetMomentEvent(CTimeLine* timeline, int32_t moment)
{
    // A null timeline answers 0, the same as an out-of-range moment.
    return timeline != nullptr ? timeline->GetMomentEvent(moment) : 0;
}

int32_t TimeLine_GetMomentTime(CTimeLine* timeline, int32_t moment)
{
    return timeline != nullptr ? timeline->GetMomentTime(moment) : 0;
}

int32_t TimeLine_MomentCount(CTimeLine* timeline) { return timeline != nullptr ? timeline->GetMomentCount() : 0; }
