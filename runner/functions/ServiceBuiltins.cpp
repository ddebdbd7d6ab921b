#include "runner/functions/ServiceBuiltins.h"

#include <string>

#include "runner/core/Arguments.h"
#include "runner/core/Console.h"
#include "runner/core/Error.h"
#include "runner/core/MemoryManager.h"
#include "runner/core/Value.h"
#include "runner/support/AchievementCache.h"
#include "runner/core/BuiltinResult.h"
#include "runner/support/AsyncRequest.h"
#include "runner/support/DSMap.h"
#include "runner/support/DataStructures.h"
#include "runner/support/LoadSave.h"
#include "runner/support/SaveSandbox.h"

namespace {

constexpr int32_t kCloudEvent = 67;
constexpr int32_t kAdSlots = 5;
constexpr uint32_t kServicePathSize = 1024;

// The checks of the post built-ins: exactly a string and a number. False
// after the report.
bool PostArgumentsGood(int argc, RValue* args)
{
    if (argc != 2) {
        Error_Show("Illegal argument count", false);
        return false;
    }
    if (Value_Kind(&args[0]) != VALUE_STRING || Value_Kind(&args[1]) != VALUE_NUMBER) {
        Error_Show("Illegal argument type", false);
        return false;
    }
    return true;
}

// The checks of the cloud saves: two arguments, at least one a string.
bool CloudArgumentsGood(int argc, RValue* args)
{
    if (argc != 2) {
        Error_Show("Illegal argument count", false);
        return false;
    }
    if (Value_Kind(&args[0]) != VALUE_STRING && Value_Kind(&args[1]) != VALUE_STRING) {
        Error_Show("Illegal argument type", false);
        return false;
    }
    return true;
}

// The platform's achievement post: nothing on the desktop.
void PlatformPost(const char*) {}

// The cloud back end of the desktop: no request starts.
void PlatformCloudSave(const char*, const char*) {}

// The advertising slot of argument `index`, or -1 after its report.
int32_t AdSlot(int argc, RValue* args, int index)
{
    RValue spare[3];
    const int32_t slot = VXGI32(Ds_PadArguments(argc, args, index + 1, spare), index);
    if (slot < 0 || slot >= kAdSlots) {
        Error_Show("Illegal advertising slot number", false);
        return -1;
    }
    return slot;
}

}  // namespace

int32_t Cloud_AsyncResult(int32_t id, int32_t status, const char* bytes, int32_t size, int32_t offset,
                          int32_t* outMap)
{
    if (bytes == nullptr || size < 0)
        size = 0;
    offset = offset < 0 ? 0 : (offset > size ? size : offset);
    const std::string received(bytes != nullptr ? bytes : "", size_t(size));
    OutputConsole->Output("CloudFuncAsync. nDownloadBufferSize: %d. nDownloadOffset: %d. Buffer: %s.\n", size, offset,
                          received.c_str());
    const std::string description = received.substr(0, size_t(offset));
    const bool hasData = size - offset >= 1;
    const std::string data = hasData ? received.substr(size_t(offset)) : "";
    const char* dataText = hasData ? data.c_str() : nullptr;
    const char* error = status < 0 ? dataText : nullptr;
    const char* resultText = status == 0 ? dataText : nullptr;
    const char* descriptionText = status >= 0 ? description.c_str() : nullptr;
    *outMap = DsMap_CreateWithEntries(5, "id", double(id), nullptr, "errorString", 0.0, error, "resultString", 0.0,
                                      resultText, "status", double(status), nullptr, "description", 0.0,
                                      descriptionText);
    return kCloudEvent;
}

void F_ServiceNothing(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_ServiceZero(RValue& result, CInstance*, CInstance*, int, RValue*) { Builtin_SetNumber(result, 0.0); }
void F_ServiceEmptyText(RValue& result, CInstance*, CInstance*, int, RValue*) { Value_SetString(&result, ""); }

void F_AchievementAvailable(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    Builtin_SetNumber(result, Achievements_Available() ? 1.0 : 0.0);
}

// achievement_post, achievement_increment and achievement_post_score: once
// the arguments pass, the name and the value would go to the platform's
// achievement service, which the desktop does not have.
void F_AchievementPost(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    Builtin_SetNumber(result, 0.0);
    if (PostArgumentsGood(argc, args) && Achievements_Available())
        PlatformPost(VXGS(args, 0));
}

void F_AchievementEvent(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    OutputConsole->Output("Calling F_Vexa_AchievementEvent\n");
    Builtin_SetNumber(result, 0.0);
}

// The leaderboard's third value counts only when exactly three arguments
// came; nothing is mapped on the desktop either way.
void F_AchievementMapLeaderboard(RValue&, CInstance*, CInstance*, int, RValue*) {}

void F_CloudFileSave(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    Builtin_SetNumber(result, 0.0);
    if (!CloudArgumentsGood(argc, args))
        return;
    const char* given = VXGS(args, 0);
    const std::string name = given != nullptr ? given : "";
    char path[kServicePathSize] = {};
    bool found = false;
    if (File_ExistsSavePath(name.c_str()))
        found = ResolveSavePath(path, sizeof path, name.c_str());
    else if (File_ExistsReadPath(name.c_str()))
        found = ResolveReadPath(path, sizeof path, name.c_str());
    if (!found) {
        MainConsole->Output("ERROR!!! :: Failed to open file: %s\n", name.c_str());
        return;
    }
    uint32_t size = 0;
    char* data = LoadSave_LoadWholeFile(path, &size);
    if (data == nullptr) {
        MainConsole->Output("ERROR!!! :: Failed to open file: %s\n", path);
        return;
    }
    const char* description = VXGS(args, 1);
    const std::string descriptionText = description != nullptr ? description : "";
    Builtin_SetNumber(result, double(Async_NextRequestId()));
    PlatformCloudSave(data, descriptionText.c_str());
    MemoryManager_Free(data);
}

void F_CloudStringSave(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    Builtin_SetNumber(result, 0.0);
    if (!CloudArgumentsGood(argc, args))
        return;
    const char* data = VXGS(args, 0);
    const std::string dataText = data != nullptr ? data : "";
    const char* description = VXGS(args, 1);
    Builtin_SetNumber(result, double(Async_NextRequestId()));
    PlatformCloudSave(dataText.c_str(), description != nullptr ? description : "");
}

void F_CloudSynchronise(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    Builtin_SetNumber(result, double(Async_NextRequestId()));
}

// Vexa_EnableAds and ads_enable: the first two arguments are read.
void F_AdsEnable(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    for (int i = 0; i < 2 && i < argc; ++i)
        (void)VXGI32(args, i);
}

// Without an argument (Vexa_DisableAds is registered with none) the call
// does nothing.
void F_AdsDisable(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    if (argc >= 1)
        AdSlot(argc, args, 0);
}

void F_AdsDisplaySize(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    Builtin_SetNumber(result, 0.0);
    AdSlot(argc, args, 0);
}

void F_AdsMove(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    if (AdSlot(argc, args, 2) < 0)
        return;
    for (int i = 0; i < 2 && i < argc; ++i)
        (void)VXGI32(args, i);
}

void F_AnalyticsEvent(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    if (argc >= 1)
        (void)VXGS(args, 0);
}

// (event, key1, value1, key2, value2, ...): a trailing key without a value
// is ignored; a pair that is not a string and a number makes the whole call
// malformed, and nothing is sent.
void F_AnalyticsEventExt(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    if (argc < 1)
        return;
    (void)VXGS(args, 0);
    bool malformed = false;
    for (int pair = 0; pair < (argc - 1) / 2; ++pair) {
        const RValue& key = args[1 + 2 * pair];
        const RValue& value = args[2 + 2 * pair];
        if (Value_Kind(&key) != VALUE_STRING || Value_Kind(&value) != VALUE_NUMBER)
            malformed = true;
    }
    if (malformed)
        Error_ShowMessage("malformed analytics parameter must be string, number pair", false);
}
