// The timelines as they are until their chunk is read: there is none, so
// no timeline has a moment.
#include "runner/data/TimeLine.h"

// Answers for timelines, whose table comes later: no moments.
int32_t TimeLine_MomentCount(CTimeLine*) { return 0; }
