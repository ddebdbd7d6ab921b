/*
 * Runs script calls that other threads leave in a data-structure queue.
 * `ScriptCallbackQueue_Process` holds the queue's mutex while it drains the queue. Each head value
 * names a script, the next value gives its argument count, and then that many arguments are taken.
 * `RunQueuedCall` performs the script and reports any error it raised. `TakeQueued` returns an
 * undefined value once the queue is empty, so a short queue never yields a value it does not hold.
 */
#include "runner/run/ScriptCallbackQueue.h"

#include <vector>

#include "runner/core/Error.h"
#include "runner/core/Mutex.h"
#include "runner/core/RefString.h"
#include "runner/core/Script.h"
#include "runner/core/Value.h"
#include "runner/support/DSStack.h"
#include "runner/support/DataStructures.h"

namespace {

struct CallbackQueue {
    CMutex mutex{"comskwlcallbacks"};
    int32_t queueId = -1;
};

CallbackQueue& Callbacks()
{
    static CallbackQueue queue;
    return queue;
}

// The next value of the queue, taken out of it; undefined when empty.
RValue TakeQueued(CDS_Queue* queue)
{
    RValue value;
    value.v64 = 0;
    value.flags = 0;
    value.kind = VALUE_UNDEFINED;
    if (RValue* slot = queue->Dequeue())
        value = *slot;
    return value;
}

double QueuedNumber(CDS_Queue* queue)
{
    RValue value = TakeQueued(queue);
    const double number = Value_Kind(&value) == VALUE_NUMBER ? value.val : 0.0;
    Value_Release(&value);
    return number;
}

void RunQueuedCall(CDS_Queue* queue, int32_t script)
{
    const double count = QueuedNumber(queue);
    // A count must lie between 1 and the number of values still queued; otherwise no argument is
    // taken. With 3 values left, a count of 3 gives 3 arguments and a count of 4 gives none.
    const int32_t argc = count > 0.0 && count < double(queue->GetSize() + 1) ? int32_t(count) : 0;
    std::vector<RValue> arguments;
    for (int32_t i = 0; i < argc; ++i)
        arguments.push_back(TakeQueued(queue));
    RValue result;
    result.v64 = 0;
    result.flags = 0;
    result.kind = VALUE_UNDEFINED;
    ScriptArguments list{arguments.data(), argc};
    if (!Script_Perform(script, nullptr, nullptr, argc, &result, &list))
        for (RValue& argument : arguments)
            Value_Release(&argument);
    Value_Release(&result);
    if (Error_CodeFailed) {
        // The failure flag is cleared before the message is shown, so the next call starts with no
        // failure recorded. With no last error the text shown is empty.
        Error_CodeFailed = false;
        Error_Show(Error_Last != nullptr ? Error_Last->text : "", false);
    }
}

}  // namespace

void ScriptCallbackQueue_Set(int32_t queueId) { Callbacks().queueId = queueId; }
int32_t ScriptCallbackQueue_Get() { return Callbacks().queueId; }

void ScriptCallbackQueue_Process()
{
    CallbackQueue& callbacks = Callbacks();
    callbacks.mutex.Lock();
    for (;;) {
        // The queue is looked up again on each pass, since a script run by the previous call may
        // have destroyed it. A missing or empty queue ends the drain.
        auto* queue = static_cast<CDS_Queue*>(DsTable_Get(&DsQueueTable, callbacks.queueId));
        if (queue == nullptr || queue->IsEmpty())
            break;
        RValue head = TakeQueued(queue);
        const bool number = Value_Kind(&head) == VALUE_NUMBER && head.val >= 0.0;
        const int32_t script = number ? int32_t(head.val) : -1;
        Value_Release(&head);
        if (number)
            RunQueuedCall(queue, script);
    }
    callbacks.mutex.Unlock();
}
