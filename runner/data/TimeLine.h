#pragma once
// The timelines (the TMLN chunk): moments at step counts, each with the
// code an instance runs when its timeline passes the moment. Main thread
// only.

#include <cstdint>

class CTimeLine;

// The number of moments of a timeline (0 for none).
int32_t TimeLine_MomentCount(CTimeLine* timeline);
