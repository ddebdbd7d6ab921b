#pragma once
// A workshop call waiting for its answer: it keeps the script's request id
// (and, for a download, the destination name as given), turns the answer
// into the call's event and is then forgotten. The workshop service owns
// the waiting calls, so its shut-down lets go of every one still out.

#include <cstdint>
#include <memory>
#include <string>

#include "runner/net/SteamCallback.h"

class UgcPendingCall {
public:
    virtual ~UgcPendingCall() = default;
};

// Hands a waiting call to the service / forgets it (deleting it).
void Steam_UGC_Keep(std::unique_ptr<UgcPendingCall> call);
void Steam_UGC_Forget(UgcPendingCall* call);

template <class Answer>
class UgcResult final : public UgcPendingCall {
public:
    // Posts the event of request `id` for the answer; `ioFailure`: the
    // answer did not arrive whole.
    using Build = void (*)(int32_t id, const std::string& extra, const Answer& answer, bool ioFailure);

    UgcResult(int32_t id, std::string extra, Build build) : id_(id), extra_(std::move(extra)), build_(build) {}
    void Bind(SteamAPICall_t call) { call_.Set(call, this, &UgcResult::OnAnswer); }

private:
    void OnAnswer(Answer* answer, bool ioFailure)
    {
        build_(id_, extra_, *answer, ioFailure);
        Steam_UGC_Forget(this);  // the last thing it does
    }

    int32_t id_;
    std::string extra_;
    Build build_;
    CCallResult<UgcResult, Answer> call_;
};

// Waits for the answer of `call`; a call the library refused (handle 0)
// is never answered, so nothing waits for it.
template <class Answer>
void Steam_UGC_Await(SteamAPICall_t call, int32_t id, typename UgcResult<Answer>::Build build,
                     std::string extra = std::string())
{
    if (call == 0)
        return;
    auto waiting = std::make_unique<UgcResult<Answer>>(id, std::move(extra), build);
    waiting->Bind(call);
    Steam_UGC_Keep(std::move(waiting));
}
