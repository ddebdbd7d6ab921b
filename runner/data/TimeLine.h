#pragma once
// The timelines (the TMLN chunk): moments at step counts, each with the
// code an instance runs when its timeline passes the moment. Main thread
// only.

#include <cstdint>

class CTimeLine;

// The timeline of an index; null when there is none.
CTimeLine* TimeLine_Get(int32_t index);
// A moment's event word: a `CEvent` pointer, or (odd) a script index x 2 + 1
// for moments added at run time, or 0 for none.
intptr_t TimeLine_GetMomentEvent(CTimeLine* timeline, int32_t moment);
// A moment's time in steps.
int32_t TimeLine_GetMomentTime(CTimeLine* timeline, int32_t moment);
// The number of moments of a timeline (0 for none).
int32_t TimeLine_MomentCount(CTimeLine* timeline);
// Load: the timelines' actions made ready (false on failure); shut-down:
// every timeline freed.
bool TimeLine_Prepare();
void TimeLine_FreeAll();
