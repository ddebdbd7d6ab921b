#include "game/tween/obj_SharedTweener.h"

#include <algorithm>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/tween/TweenStore.h"
#include "runner/room/CommandInstance.h"
#include "runner/object/Instance.h"
#include "runner/object/InstanceTargets.h"
#include "runner/core/StepClock.h"

namespace {

// The live tweener that does the work; a second one (never made by the
// layer itself) stays idle, so tweens never advance twice in a step.
CInstance* FirstTweener()
{
    CInstanceIterator it;
    it.Begin(obj::obj_SharedTweener, nullptr, nullptr, false);
    for (; it.Current() != nullptr; it.Next())
        if (it.Current()->IsLive())
            return it.Current();
    return nullptr;
}

}  // namespace

void SharedTweener_Ensure()
{
    if (FirstTweener() == nullptr)
        Command_InstanceCreateDepth(obj::obj_SharedTweener, 0.0f, 0.0f, 0.0f);
}

double SharedTweener_StepSeconds()
{
    return std::clamp(double(Step_DeltaTime) / 1000000.0, 0.0, SHARED_TWEENER_MAX_STEP);
}

void kwl_Object_obj_SharedTweener_Step_1(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    if (FirstTweener() == self)
        TweenStore_StepAll(SharedTweener_StepSeconds());
}
