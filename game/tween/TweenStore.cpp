#include "game/tween/TweenStore.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "runner/core/Script.h"
#include "runner/core/Value.h"
#include "runner/object/Instance.h"
#include "runner/object/InstanceList.h"

namespace {

// Sums of frame times that land on a duration up to rounding count as
// having reached it, so that a tween of 0.35 s at 0.025 s a step ends in
// its fourteenth step and not one later.
constexpr double kTimeMargin = 1e-9;

struct TweenCallback {
    int32_t event = 0;
    int32_t target = 0;
    int32_t script = 0;
    int32_t argc = 0;
    RValue args[TWEEN_CALLBACK_MAX_ARGS];
    bool dropped = false;

    TweenCallback() = default;
    TweenCallback(const TweenCallback&) = delete;
    TweenCallback& operator=(const TweenCallback&) = delete;
    ~TweenCallback()
    {
        for (int32_t i = 0; i < argc; ++i)
            Value_Release(&args[i]);
    }
};

enum class TweenState { Delayed, Playing, Done };

struct Tween {
    int32_t id = 0;
    TweenDefinition definition{};
    double change = 0;
    double time = 0;       // along the curve, 0 to the duration
    double delayLeft = 0;
    int32_t direction = 1;  // -1 on the way back of a bouncing tween
    TweenState state = TweenState::Delayed;
    std::vector<std::unique_ptr<TweenCallback>> callbacks;
};

struct Store {
    std::vector<std::unique_ptr<Tween>> tweens;
    int32_t lastId = 0;
    // Game code runs from inside the store (setters, eases, callbacks);
    // while it does, ended tweens stay in memory and are only marked.
    int32_t busy = 0;
};
Store g_store;

enum class TargetState { Live, Waiting, Gone };

CInstance* FindTarget(int32_t id, TargetState* state)
{
    CInstance* instance = Instance_FindById(id);
    if (instance == nullptr || (instance->flags & INSTANCE_DESTROYED) != 0) {
        *state = TargetState::Gone;
        return nullptr;
    }
    *state = (instance->flags & INSTANCE_DEACTIVATED) != 0 ? TargetState::Waiting : TargetState::Live;
    return instance;
}

RValue Number(double value)
{
    RValue number;
    number.kind = VALUE_NUMBER;
    number.val = value;
    return number;
}

// Runs script `index` for `self` with the values (consumed); answers the
// result as a real, or `fallback` when there is no such script or the
// result is no number.
double RunScript(int32_t index, CInstance* self, int32_t argc, RValue* values, double fallback)
{
    RValue result;
    const ScriptArguments arguments{values, argc};
    double answer = fallback;
    if (Script_Perform(index, self, self, argc, &result, &arguments)) {
        const uint32_t kind = Value_Kind(&result);
        if (kind == VALUE_NUMBER || kind == VALUE_INT32 || kind == VALUE_INT64 || kind == VALUE_BOOL)
            answer = Value_ToReal(&result);
    } else {
        for (int32_t i = 0; i < argc; ++i)
            Value_Release(&values[i]);
    }
    Value_Release(&result);
    return answer;
}

// Hands the value to the tween's setter. False when the tween cannot go on:
// its target is gone (the tween ends) or no longer live, or game code
// ended it meanwhile.
bool SetProperty(Tween& tween, double value)
{
    TargetState state;
    CInstance* target = FindTarget(tween.definition.target, &state);
    if (state == TargetState::Gone)
        tween.state = TweenState::Done;
    if (state != TargetState::Live)
        return false;
    RValue args[] = {Number(value), Number(tween.definition.target), Number(tween.definition.target)};
    RunScript(tween.definition.property, target, 3, args, 0.0);
    return tween.state != TweenState::Done;
}

double EaseAt(const Tween& tween)
{
    const TweenDefinition& d = tween.definition;
    const double linear =
        d.duration > 0 ? d.start + tween.change * (tween.time / d.duration) : d.destination;
    TargetState state;
    CInstance* target = FindTarget(d.target, &state);
    RValue args[] = {Number(tween.time), Number(d.start), Number(tween.change), Number(d.duration)};
    return RunScript(d.ease, target, 4, args, linear);
}

// Runs the callbacks of one event in the order they were added; those
// whose target is gone are dropped, those whose target is deactivated
// wait. False when game code ended the tween meanwhile.
bool Raise(Tween& tween, int32_t event)
{
    const size_t count = tween.callbacks.size();
    for (size_t i = 0; i < count && tween.state != TweenState::Done; ++i) {
        TweenCallback* callback = tween.callbacks[i].get();
        if (callback->dropped || callback->event != event)
            continue;
        TargetState state;
        CInstance* target = FindTarget(callback->target, &state);
        if (state == TargetState::Gone)
            callback->dropped = true;
        if (state != TargetState::Live)
            continue;
        RValue copies[TWEEN_CALLBACK_MAX_ARGS];
        for (int32_t a = 0; a < callback->argc; ++a)
            copies[a] = callback->args[a];
        RunScript(callback->script, target, callback->argc, copies, 0.0);
    }
    return tween.state != TweenState::Done;
}

void Finish(Tween& tween, double finalValue)
{
    // A target gone meanwhile has ended the tween; a deactivated one gets
    // its final value once it is live again.
    if (!SetProperty(tween, finalValue))
        return;
    Raise(tween, TWEEN_EVENT_FINISH);
    tween.state = TweenState::Done;
}

// One step of `amount` seconds (or 1 for a tween counted in steps).
void Advance(Tween& tween, double amount)
{
    const TweenDefinition& d = tween.definition;
    if (tween.state == TweenState::Delayed) {
        tween.delayLeft -= amount;
        if (tween.delayLeft > kTimeMargin)
            return;
        amount = std::max(0.0, -tween.delayLeft);
        tween.delayLeft = 0;
        if (!Raise(tween, TWEEN_EVENT_DELAY_FINISH))
            return;
        tween.state = TweenState::Playing;
        tween.time = 0;
        if (!SetProperty(tween, d.start) || !Raise(tween, TWEEN_EVENT_PLAY) || amount <= kTimeMargin)
            return;
    }
    if (tween.direction > 0) {
        tween.time += amount;
        if (tween.time < d.duration - kTimeMargin) {
            SetProperty(tween, EaseAt(tween));
            return;
        }
        if (d.mode != TWEEN_MODE_BOUNCE) {
            Finish(tween, d.destination);
            return;
        }
        tween.time = std::max(0.0, d.duration - (tween.time - d.duration));
        tween.direction = -1;
    } else {
        tween.time -= amount;
    }
    if (tween.time > kTimeMargin)
        SetProperty(tween, EaseAt(tween));
    else
        Finish(tween, d.start);
}

void Compact()
{
    if (g_store.busy != 0)
        return;
    std::erase_if(g_store.tweens, [](const std::unique_ptr<Tween>& tween) { return tween->state == TweenState::Done; });
}

Tween* FindTween(int32_t id)
{
    for (const std::unique_ptr<Tween>& tween : g_store.tweens)
        if (tween->id == id && tween->state != TweenState::Done)
            return tween.get();
    return nullptr;
}

}  // namespace

int32_t TweenStore_Fire(const TweenDefinition& definition)
{
    auto tween = std::make_unique<Tween>();
    tween->id = ++g_store.lastId;
    tween->definition = definition;
    tween->change = definition.destination - definition.start;
    tween->delayLeft = definition.delay;
    tween->state = definition.delay > 0 ? TweenState::Delayed : TweenState::Playing;
    Tween* started = tween.get();
    const int32_t id = tween->id;
    g_store.tweens.push_back(std::move(tween));
    if (started->state == TweenState::Playing) {
        ++g_store.busy;
        SetProperty(*started, definition.start);
        --g_store.busy;
        Compact();
    }
    return id;
}

bool TweenStore_AddCallback(int32_t tween, int32_t event, int32_t target, int32_t script, int32_t argc,
                            const RValue* args)
{
    Tween* owner = FindTween(tween);
    if (owner == nullptr)
        return false;
    auto callback = std::make_unique<TweenCallback>();
    callback->event = event;
    callback->target = target;
    callback->script = script;
    callback->argc = std::clamp(argc, 0, TWEEN_CALLBACK_MAX_ARGS);
    for (int32_t i = 0; i < callback->argc; ++i)
        callback->args[i] = args[i];
    owner->callbacks.push_back(std::move(callback));
    return true;
}

void TweenStore_StepAll(double seconds)
{
    ++g_store.busy;
    // Tweens started by the callbacks of this step wait for the next one.
    const size_t count = g_store.tweens.size();
    for (size_t i = 0; i < count; ++i) {
        Tween& tween = *g_store.tweens[i];
        if (tween.state == TweenState::Done)
            continue;
        TargetState state;
        FindTarget(tween.definition.target, &state);
        if (state == TargetState::Gone)
            tween.state = TweenState::Done;
        else if (state == TargetState::Live)
            Advance(tween, tween.definition.seconds ? seconds : 1.0);
    }
    --g_store.busy;
    Compact();
}

int32_t TweenStore_EndTarget(int32_t target)
{
    int32_t ended = 0;
    for (const std::unique_ptr<Tween>& tween : g_store.tweens) {
        if (tween->state == TweenState::Done || tween->definition.target != target)
            continue;
        tween->state = TweenState::Done;
        ++ended;
    }
    Compact();
    return ended;
}

int32_t TweenStore_Count()
{
    return int32_t(std::count_if(g_store.tweens.begin(), g_store.tweens.end(),
                                 [](const std::unique_ptr<Tween>& tween) { return tween->state != TweenState::Done; }));
}

void TweenStore_Clear()
{
    for (const std::unique_ptr<Tween>& tween : g_store.tweens)
        tween->state = TweenState::Done;
    g_store.lastId = 0;
    Compact();
}
