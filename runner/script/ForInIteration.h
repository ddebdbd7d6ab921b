#pragma once
// The iterations of for-in loops while they run: each is a property
// iteration over an object and its prototypes that an iterator value
// (kind 14) on the interpreter's stack points at. The runtime keeps the
// live ones, so that the collector sees the objects they walk and an
// iteration that a throw or a return leaves behind is ended exactly once.

#include <vector>

class CPropertyIterator;
class VXObjectBase;
struct RValue;

// A new iteration over `object` (enumerable properties, prototypes too).
CPropertyIterator* ForIn_Begin(VXObjectBase* object);
// True when `iteration` is live (begun and not yet ended).
bool ForIn_IsLive(const void* iteration);
// Ends a live iteration; anything else is ignored.
void ForIn_End(void* iteration);
// Ends what an iterator value on a stack that is being dropped holds.
void ForIn_ReleaseValue(const RValue* value);
// Appends every object the live iterations walk.
void ForIn_AppendLive(std::vector<VXObjectBase*>* roots);
// Number of live iterations (tests).
int ForIn_LiveCount();
// Ends every live iteration (shut-down).
void ForIn_EndAll();
