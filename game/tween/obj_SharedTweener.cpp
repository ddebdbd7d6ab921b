#include "game/tween/obj_SharedTweener.h"

#include <algorithm>

#include "game/tween/TweenStore.h"
#include "runner/core/RefArray.h"
#include "runner/core/StackTrace.h"
#include "runner/core/Value.h"
#include "runner/object/CommandInstance.h"
#include "runner/object/Instance.h"
#include "runner/object/InstanceTargets.h"
#include "runner/object/VariableAccess.h"
#include "runner/object/VariableBuiltIn.h"
#include "runner/run/Step.h"

namespace {

// The live tweener that does the work; a second one (never made by the
// layer itself) stays idle, so tweens never advance twice in a step.
CInstance* FirstTweener()
{
    CInstanceIterator it;
    it.Begin(OBJ_SHARED_TWEENER, nullptr, nullptr, false);
    for (; it.Current() != nullptr; it.Next())
        if (it.Current()->IsLive())
            return it.Current();
    return nullptr;
}

}  // namespace

void SharedTweener_Ensure()
{
    if (FirstTweener() == nullptr)
        Command_InstanceCreateDepth(OBJ_SHARED_TWEENER, 0.0f, 0.0f, 0.0f);
}

double SharedTweener_StepSeconds()
{
    return std::clamp(double(Step_DeltaTime) / 1000000.0, 0.0, SHARED_TWEENER_MAX_STEP);
}

void kwl_Object_obj_SharedTweener_Create_0(CInstance* self, CInstance*)
{
    StackTraceFrame frame("kwl_Object_obj_SharedTweener_Create_0");
    static const int32_t persistent = Variable_BuiltIn_Find("persistent");
    RValue yes;
    yes.kind = VALUE_NUMBER;
    yes.val = 1.0;
    Variable_SetInstanceValue(self, persistent, ARRAY_INDEX_NONE, &yes);
}

void kwl_Object_obj_SharedTweener_Step_1(CInstance* self, CInstance*)
{
    StackTraceFrame frame("kwl_Object_obj_SharedTweener_Step_1");
    if (FirstTweener() == self)
        TweenStore_StepAll(SharedTweener_StepSeconds());
}

void kwl_Object_obj_SharedTweener_Other_4(CInstance*, CInstance*)
{
    StackTraceFrame frame("kwl_Object_obj_SharedTweener_Other_4");
    TweenStore_DropOrphans();
}
