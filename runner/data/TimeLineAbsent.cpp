// The timelines as they are until their chunk is read: there is none, so
// no timeline has a moment.
#include "runner/data/TimeLine.h"

// Answers for timelines, whose table comes later: no moments.
int32_t TimeLine_MomentCount(CTimeLine*) { return 0; }

// Answers for the timeline table, which comes later: no timeline has the index.
CTimeLine* TimeLine_Get(int32_t) { return nullptr; }

// Answers for the timeline table, which comes later: a moment without code.
intptr_t TimeLine_GetMomentEvent(CTimeLine*, int32_t) { return 0; }

// Answers for the timeline table, which comes later: a moment at step 0.
int32_t TimeLine_GetMomentTime(CTimeLine*, int32_t) { return 0; }

// Answers for the timeline table, which comes later: nothing to prepare.
bool TimeLine_Prepare() { return true; }

// Answers for the timeline table, which comes later: there is none to free.
void TimeLine_FreeAll() {}
