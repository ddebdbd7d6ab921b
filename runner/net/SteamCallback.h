#pragma once
// Receivers of the service library's answers: a callback bound to one
// callback number, and a call result bound to one call handle. Both run
// inside SteamAPI_RunCallbacks, that is inside Steam_Tick on the main
// thread. The library marks a registered receiver in its flags.

#include "runner/net/SteamApi.h"
#include "runner/net/SteamLibrary.h"

template <class Owner, class Param, int Number>
class CCallback final : public CCallbackBase {
public:
    using Handler = void (Owner::*)(Param* param);

    CCallback(Owner* owner, Handler handler) : owner_(owner), handler_(handler)
    {
        callbackNumber = Number;
        if (Steam_EntryPoints().registerCallback != nullptr)
            Steam_EntryPoints().registerCallback(this, Number);
    }
    ~CCallback()
    {
        if ((callbackFlags & k_ECallbackFlagsRegistered) != 0 && Steam_EntryPoints().unregisterCallback != nullptr)
            Steam_EntryPoints().unregisterCallback(this);
    }
    CCallback(const CCallback&) = delete;
    CCallback& operator=(const CCallback&) = delete;

    void Run(void* param) override { (owner_->*handler_)(static_cast<Param*>(param)); }
    void Run(void* param, bool, SteamAPICall_t) override { Run(param); }
    int GetCallbackSizeBytes() override { return int(sizeof(Param)); }

private:
    Owner* owner_;
    Handler handler_;
};

template <class Owner, class Param>
class CCallResult final : public CCallbackBase {
public:
    using Handler = void (Owner::*)(Param* param, bool ioFailure);

    CCallResult() = default;
    ~CCallResult() { Cancel(); }
    CCallResult(const CCallResult&) = delete;
    CCallResult& operator=(const CCallResult&) = delete;

    // Binds to `call`, first letting go of the call bound before; handle 0
    // (a request the library refused) binds nothing.
    void Set(SteamAPICall_t call, Owner* owner, Handler handler)
    {
        Cancel();
        owner_ = owner;
        handler_ = handler;
        if (call == 0 || Steam_EntryPoints().registerCallResult == nullptr)
            return;
        call_ = call;
        Steam_EntryPoints().registerCallResult(this, call);
    }
    bool IsActive() const { return call_ != 0; }
    void Cancel()
    {
        if (call_ != 0 && Steam_EntryPoints().unregisterCallResult != nullptr)
            Steam_EntryPoints().unregisterCallResult(this, call_);
        call_ = 0;
    }

    void Run(void* param) override { Run(param, false, call_); }
    void Run(void* param, bool ioFailure, SteamAPICall_t call) override
    {
        if (call != call_ || owner_ == nullptr)
            return;
        call_ = 0;  // answered: the library forgets it, so must we
        (owner_->*handler_)(static_cast<Param*>(param), ioFailure);
    }
    int GetCallbackSizeBytes() override { return int(sizeof(Param)); }

private:
    SteamAPICall_t call_ = 0;
    Owner* owner_ = nullptr;
    Handler handler_ = nullptr;
};
