#pragma once
// A game with the platform service running on the stand-in library: the
// game's folders and save area of SandboxFolders, the stand-in copied into
// "<root>/bin" as the program's folder, its cloud in "<root>/cloud", and
// the steam_* built-ins registered as the runner registers them.
// The service is dropped without the shut-down's one-second wait.

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <map>
#include <vector>
#include <memory>
#include <string>

#include "functions/BuiltinCalls.h"
#include "runner/core/Mutex.h"
#include "runner/support/AsyncRequest.h"
#include "runner/support/DSList.h"
#include "runner/support/DSMap.h"
#include "runner/core/Console.h"
#include "runner/data/GameHeader.h"
#include "runner/functions/SteamBuiltins.h"
#include "runner/net/Steam.h"
#include "runner/net/SteamRemoteStorage.h"
#include "support/SandboxFixture.h"
#include "tests/common/SteamDoubleDir.h"

// One delivered asynchronous event (or a map nested in one): its kind and
// every key of its map, texts apart from numbers (64-bit integers are also
// kept exactly), and the maps of the lists it holds.
struct SteamEvent {
    int32_t kind = 0;
    std::vector<std::string> keys;  // in the map's order
    std::map<std::string, std::string> text;
    std::map<std::string, double> number;
    std::map<std::string, int64_t> int64;
    std::map<std::string, std::vector<SteamEvent>> lists;
};

// What map `id` holds; nested lists are read as lists of maps.
inline SteamEvent ReadSteamMap(int32_t id)
{
    SteamEvent event;
    CDS_Map* values = DsMap_Get(id);
    if (values == nullptr)
        return event;
    for (DsMapEntry* entry = values->FindFirst(); entry != nullptr; entry = values->FindNext(&entry->key)) {
        const std::string key = Value_GetCString(&entry->key);
        event.keys.push_back(key);
        const RValue& value = entry->value;
        const uint32_t kind = Value_Kind(&value);
        if ((value.kind & DS_MARK_LIST) != 0) {
            std::vector<SteamEvent>& items = event.lists[key];
            if (CDS_List* list = DsList_GetChecked(int32_t(value.val)))
                for (int32_t i = 0; i < list->GetSize(); ++i)
                    items.push_back(ReadSteamMap(int32_t(list->GetItem(i)->val)));
        } else if (kind == VALUE_STRING) {
            event.text[key] = Value_GetCString(&value);
        } else if (kind == VALUE_INT64) {
            event.int64[key] = value.v64;
            event.number[key] = double(value.v64);
        } else if (kind == VALUE_INT32) {
            event.number[key] = value.v32;
        } else {
            event.number[key] = value.val;
        }
    }
    return event;
}

// Delivers every finished context of the request list, head first, as the
// asynchronous stage does, keeping what each event's map held.
inline std::vector<SteamEvent> TakeSteamEvents()
{
    std::vector<SteamEvent> events;
    for (;;) {
        HTTP_REQ_CONTEXT* context = Async_FirstRequest();
        while (context != nullptr && context->state != REQUEST_COMPLETE)
            context = context->next;
        if (context == nullptr)
            return events;
        int32_t map = -1;
        const int32_t kind = context->process(context, context->userData, &map);
        SteamEvent event = ReadSteamMap(map);
        event.kind = kind;
        DsMap_DestroySlot(map);
        if (context->cleanup != nullptr)
            context->cleanup(context);
        HttpRequest_Remove(context);
        events.push_back(std::move(event));
    }
}

class SteamServiceFixture : public ::testing::Test, public SandboxFolders {
protected:
    void SetUp() override
    {
        Prepare();
        Start();
    }
    // Everything but the start: the stand-in is loaded so that tests may
    // script it first.
    void Prepare()
    {
        Steam_ResetGlobals();
        Enter();
        savedAppId_ = GameHeader.steamAppId;
        GameHeader.steamAppId = 0;  // registration only; the start uses the pretend program folder
        calls_ = std::make_unique<BuiltinCalls>(InitSteamFunctions);
        bin_ = root + "/bin";
        cloud = root + "/cloud";
        std::filesystem::create_directories(bin_);
        std::filesystem::create_directories(cloud);
        std::filesystem::copy_file(std::filesystem::path(STEAM_DOUBLE_DIR) / "full" / "libsteam_api.so",
                                   bin_ / "libsteam_api.so");
        double_ = dlopen((bin_ / "libsteam_api.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(double_, nullptr);
        Control<void (*)(const char*, uint64_t, bool, bool)>("SteamDouble_SetCloud")(cloud.c_str(), 1 << 20, true,
                                                                                     true);
    }
    // Starts the service; `settled`: one step delivers the user's stats.
    void Start(bool settled = true)
    {
        Steam_Init(480, bin_.string());
        ASSERT_TRUE(Steam_IsInitialised()) << Logged();
        if (settled)
            Steam_Tick();
        Calls();
        ClearLog();
    }
    void TearDown() override
    {
        TakeSteamEvents();
        calls_.reset();
        Steam_ResetGlobals();
        if (double_ != nullptr)
            dlclose(double_);
        GameHeader.steamAppId = savedAppId_;
        Leave();
    }

    // The stand-in's control entry point `name`.
    template <class Function>
    Function Control(const char* name)
    {
        auto function = reinterpret_cast<Function>(dlsym(double_, name));
        EXPECT_NE(function, nullptr) << name;
        return function;
    }
    // The service calls the runner made since the last look.
    std::string Calls() { return Control<const char* (*)()>("SteamDouble_TakeCalls")(); }
    void ClearLog()
    {
        log.length = 0;
        log.text[0] = '\0';
    }
    // The log since the last look.
    std::string TakeLog()
    {
        std::string text = Logged();
        ClearLog();
        return text;
    }

    double Number(const char* name, ArgList args = {}) { return calls_->Number(name, std::move(args)); }
    std::string TextOf(const char* name, ArgList args = {})
    {
        RValue result = calls_->Call(name, std::move(args));
        std::string text = result.kind == VALUE_STRING ? Value_GetCString(&result) : "<not a string>";
        Value_Release(&result);
        return text;
    }

    std::string cloud;
    std::filesystem::path bin_;
    std::unique_ptr<BuiltinCalls> calls_;
    void* double_ = nullptr;
    uint32_t savedAppId_ = 0;
};
