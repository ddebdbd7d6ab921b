/*
 * Implements the cloud-file built-ins on top of the remote storage interface, which is fetched
 * from Steam_Interfaces on each call, plus asynchronous file sharing and workshop publishing. One
 * heap CloudService, g_cloud, lives between Init and Shutdown and holds the publish state, the
 * publish answer's receiver and the list of share handlers. A publish shares the file and its
 * optional preview; each share answer counts outstandingShares down, and the last one either
 * abandons the publish or calls StartPublish, whose answer clears inProgress. The plain file
 * built-ins call storage synchronously and answer 0 or an empty string when storage or a name is
 * missing.
 */
#include "runner/net/SteamRemoteStorage.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "runner/core/Arguments.h"
#include "runner/core/Console.h"
#include "runner/core/Value.h"
#include "runner/core/BuiltinResult.h"
#include "runner/net/Steam.h"
#include "runner/net/SteamCallback.h"
#include "runner/net/SteamRemoteStorageApi.h"
#include "runner/support/FileSystem.h"
#include "runner/support/SaveSandbox.h"

namespace {

class ShareHandler;

// A publish copies its texts: the script's strings may be gone by the time
// the shares are answered.
struct PublishState {
    // Set while a publish is under way; a second publish is refused while it is true.
    bool inProgress = false;
    // Set by any failed share of the current publish; checked only once every share has answered.
    bool shareError = false;
    // Shares of the current publish not yet answered: 2 with a preview, 1 without.
    int32_t outstandingShares = 0;
    std::string file, preview, title, description;
};

struct CloudService {
    PublishState publish;
    // The publish answer's receiver, re-bound for each publish.
    class PublishReceiver {
    public:
        void OnPublished(RemoteStoragePublishFileResult_t* answer, bool ioFailure);
        CCallResult<PublishReceiver, RemoteStoragePublishFileResult_t> call;
    } publishReceiver;
    // Shares still waiting for their answer; each removes itself.
    std::list<std::unique_ptr<ShareHandler>> shares;
};

CloudService* g_cloud = nullptr;

// Null when the service's interfaces are not available.
ISteamRemoteStorage* Storage()
{
    SteamInterfaces* steam = Steam_Interfaces();
    return steam != nullptr ? steam->remoteStorage : nullptr;
}

void StartPublish();

class ShareHandler {
public:
    // `forPublish` decides whether the answer counts toward the publish or is only logged.
    explicit ShareHandler(bool forPublish) : forPublish_(forPublish) {}

    void Bind(SteamAPICall_t call) { call_.Set(call, this, &ShareHandler::OnShared); }

private:
    void OnShared(RemoteStorageFileShareResult_t* answer, bool ioFailure)
    {
        if (forPublish_)
            OnPublishShare(answer->result, ioFailure);
        else if (ioFailure)
            MainConsole->Output("File share failed : IO Failure\n");
        else if (answer->result != k_EResultOK)
            MainConsole->Output("File share failed with error: %d\n", answer->result);
        else
            MainConsole->Output("File share success\n");
        // Must stay last: Forget destroys this handler, so no member may be touched after it.
        Forget();
    }

    void OnPublishShare(int32_t result, bool ioFailure)
    {
        PublishState& publish = g_cloud->publish;
        if (ioFailure) {
            MainConsole->Output("File share failed: IO Failure\n");
            publish.shareError = true;
        } else if (result != k_EResultOK) {
            MainConsole->Output("File share failed with error: %d\n", result);
            publish.shareError = true;
        } else {
            MainConsole->Output("File share success\n");
        }
        // With a preview the first answer takes the count from 2 to 1 and returns; the second
        // takes it to 0 and decides, so a failure in either share is acted on only after both have
        // answered.
        if (--publish.outstandingShares > 0)
            return;
        if (publish.shareError)
            publish.inProgress = false;  // abandoned; the log says why
        else
            StartPublish();
    }

    // The last thing a handler does: it deletes itself.
    void Forget()
    {
        // Matches by address; destroying the owning unique_ptr deletes this handler.
        std::erase_if(g_cloud->shares, [this](const std::unique_ptr<ShareHandler>& h) { return h.get() == this; });
    }

    bool forPublish_;
    CCallResult<ShareHandler, RemoteStorageFileShareResult_t> call_;
};

// Shares `name` and keeps the handler until the answer.
void Share(const char* name, bool forPublish)
{
    // The call handle is requested before the handler exists; zero means no request went out.
    const SteamAPICall_t call = Storage()->FileShare(name);
    g_cloud->shares.push_back(std::make_unique<ShareHandler>(forPublish));
    g_cloud->shares.back()->Bind(call);
    if (call == 0)
        g_cloud->shares.pop_back();  // nothing will answer it
}

void StartPublish()
{
    PublishState& publish = g_cloud->publish;
    SteamInterfaces* steam = Steam_Interfaces();
    // The app id comes from the utils interface, or 0 when it is missing.
    const AppId_t app = steam->utils != nullptr ? steam->utils->GetAppID() : 0;
    // Uses the texts copied into PublishState; the last three arguments are passed as 0, null and
    // 0.
    const SteamAPICall_t call =
        Storage()->PublishWorkshopFile(publish.file.c_str(), publish.preview.c_str(), app, publish.title.c_str(),
                                       publish.description.c_str(), 0, nullptr, 0);
    // One receiver serves every publish, re-bound here to the new call; only one publish can be in
    // progress at a time.
    g_cloud->publishReceiver.call.Set(call, &g_cloud->publishReceiver, &CloudService::PublishReceiver::OnPublished);
}

void CloudService::PublishReceiver::OnPublished(RemoteStoragePublishFileResult_t* answer, bool ioFailure)
{
    if (!ioFailure && answer->result == k_EResultOK)
        MainConsole->Output("workshop publish success\n");
    else
        MainConsole->Output("Error publishing to workshop - error code %d\n", answer->result);
    // Cleared whatever the result, so the next publish can start.
    g_cloud->publish.inProgress = false;
}

void SetFlag(RValue& result, bool flag) { Builtin_SetNumber(result, flag ? 1.0 : 0.0); }

// Writes `size` bytes to the cloud file `name`. The earlier copy is kept
// when the write fails: it is replaced only by a write that succeeded.
bool CloudWrite(const char* name, const void* data, int32_t size)
{
    ISteamRemoteStorage* storage = Storage();
    if (storage == nullptr || name == nullptr)
        return false;
    if (!storage->FileWrite(name, data, size))
        return false;
    // Runs only after a successful write.
    storage->SetSyncPlatforms(name, -1);
    return true;
}

// The local file a script names: its copy in the save area first, then
// the game's; empty when neither exists.
std::string LocalPath(const char* name)
{
    char path[1024];
    // When the save copy exists but cannot be resolved into the buffer, the game's copy is tried.
    if (File_ExistsSavePath(name) && ResolveSavePath(path, sizeof path, name))
        return path;
    if (File_ExistsReadPath(name) && ResolveReadPath(path, sizeof path, name))
        return path;
    return {};
}

// The whole file at `path`; false when it cannot be opened or read, or is
// too large for one cloud file.
bool ReadWhole(const std::string& path, std::vector<char>& bytes)
{
    // Opened beneath the save area or the game's folder without waiting,
    // then read through that one descriptor.
    const int fd = File_OpenRegular(path);
    // On success fdopen owns the descriptor and fclose closes it; when fdopen fails, the
    // descriptor is closed by hand.
    FILE* file = fd >= 0 ? fdopen(fd, "rb") : nullptr;
    if (file == nullptr) {
        if (fd >= 0)
            close(fd);
        MainConsole->Output("ERROR!!! :: Failed to open file: %s\n", path.c_str());
        return false;
    }
    bool ok = fseek(file, 0, SEEK_END) == 0;
    const long length = ok ? ftell(file) : -1;
    // The length comes from seeking to the end; anything above INT32_MAX is refused because the
    // cloud write takes a 32-bit size, so a 3 GB file fails here.
    ok = ok && length >= 0 && length <= INT32_MAX && fseek(file, 0, SEEK_SET) == 0;
    if (ok) {
        bytes.resize(size_t(length));
        // A short read counts as a failure.
        ok = fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    }
    fclose(file);
    if (!ok)
        MainConsole->Output("ERROR!!! :: Failed to read file: %s\n", path.c_str());
    return ok;
}

}  // namespace

void Steam_RemoteStorage_Init()
{
    // A second Init keeps the existing service and its state.
    if (g_cloud == nullptr)
        g_cloud = new CloudService();
}

void Steam_RemoteStorage_Shutdown()
{
    delete g_cloud;  // unbinds the publish and every share still waiting
    g_cloud = nullptr;
}

bool Steam_RemoteStorage_PublishInProgress() { return g_cloud != nullptr && g_cloud->publish.inProgress; }

void F_SteamFileWrite(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    const char* name = VXGS(args, 0);
    const char* data = VXGS(args, 1);
    const int32_t size = VXGI32(args, 2);
    // Never past the end of the text: a size beyond it is clamped.
    const size_t length = data != nullptr ? strlen(data) : 0;
    // Clamped in 64 bits so no value overflows: "abc" with size 10 writes 3 bytes, and size -5
    // writes 0; a null text writes "" with size 0.
    const int32_t clamped = std::clamp<int64_t>(size, 0, int64_t(length));
    SetFlag(result, CloudWrite(name, data != nullptr ? data : "", clamped));
}

void F_SteamFileWriteFile(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    const char* cloudName = VXGS(args, 0);
    const char* localName = VXGS(args, 1);
    // The answer stays 0 unless the cloud write is attempted.
    Builtin_SetNumber(result, 0.0);
    const std::string path = localName != nullptr ? LocalPath(localName) : std::string();
    if (path.empty()) {
        MainConsole->Output("Failed to find local file %s\n", localName != nullptr ? localName : "");
        return;
    }
    std::vector<char> bytes;
    if (ReadWhole(path, bytes))
        SetFlag(result, CloudWrite(cloudName, bytes.data(), int32_t(bytes.size())));
}

void F_SteamFileRead(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    const char* name = VXGS(args, 0);
    // The answer is the empty string unless the whole file is read.
    Value_SetString(&result, "");
    ISteamRemoteStorage* storage = Storage();
    if (storage == nullptr || name == nullptr || !storage->FileExists(name)) {
        MainConsole->Output("File read failed: file does not exist\n");
        return;
    }
    const int32_t size = storage->GetFileSize(name);
    if (size <= 0)
        return;
    // One byte more than the file, all zero, so the text is always terminated: a 5-byte file gets
    // a 6-byte buffer.
    std::vector<char> bytes(size_t(size) + 1, '\0');
    // A read returning any count other than `size` leaves the answer empty.
    if (storage->FileRead(name, bytes.data(), size) != size)
        return;
    Value_SetString(&result, bytes.data());  // ends at the first zero byte
}

void F_SteamFileDelete(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    const char* name = VXGS(args, 0);
    // Short-circuits: with no storage or no name the answer is 0 and storage is not asked.
    SetFlag(result, Storage() != nullptr && name != nullptr && Storage()->FileDelete(name));
}

void F_SteamFileExists(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    const char* name = VXGS(args, 0);
    SetFlag(result, Storage() != nullptr && name != nullptr && Storage()->FileExists(name));
}

void F_SteamFilePersisted(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    const char* name = VXGS(args, 0);
    SetFlag(result, Storage() != nullptr && name != nullptr && Storage()->FilePersisted(name));
}

void F_SteamFileSize(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    const char* name = VXGS(args, 0);
    Builtin_SetNumber(result, Storage() != nullptr && name != nullptr ? double(Storage()->GetFileSize(name)) : 0.0);
}

void F_SteamFileShare(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    const char* name = VXGS(args, 0);
    Builtin_SetNumber(result, 0.0);
    // Storage is checked here, so Share below can call it directly.
    if (Storage() == nullptr || g_cloud == nullptr || name == nullptr)
        return;
    if (!Steam_UserLoggedOn()) {
        MainConsole->Output("File share failed: must be logged on\n");
        return;
    }
    if (!Storage()->FileExists(name)) {
        MainConsole->Output("File share failed: \"%s\" does not exist, must write first\n", name);
        return;
    }
    MainConsole->Output("Uploading %s to cloud...\n", name);
    // Not for a publish: the answer only reaches the log.
    Share(name, false);
    Builtin_SetNumber(result, 1.0);
}

namespace {

// Total and available bytes; zeros when the storage does not answer.
void Quota(uint64_t& total, uint64_t& available)
{
    total = available = 0;
    // A failed query resets both to zero, whatever the storage wrote into them.
    if (Storage() != nullptr && !Storage()->GetQuota(&total, &available))
        total = available = 0;
}

}  // namespace

void F_SteamGetQuotaTotal(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    uint64_t total, available;
    Quota(total, available);
    Builtin_SetNumber(result, double(total));
}

void F_SteamGetQuotaFree(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    uint64_t total, available;
    Quota(total, available);
    Builtin_SetNumber(result, double(available));
}

void F_SteamIsCloudEnabledForAccount(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    SetFlag(result, Storage() != nullptr && Storage()->IsCloudEnabledForAccount());
}

void F_SteamIsCloudEnabledForApp(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    SetFlag(result, Storage() != nullptr && Storage()->IsCloudEnabledForApp());
}

void F_SteamPublishWorkshopFile(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    const char* file = VXGS(args, 0);
    // Missing texts become empty strings; an empty preview means the publish has none.
    const std::string preview = VXGS(args, 1) != nullptr ? VXGS(args, 1) : "";
    const std::string title = VXGS(args, 2) != nullptr ? VXGS(args, 2) : "";
    const std::string description = VXGS(args, 3) != nullptr ? VXGS(args, 3) : "";
    Builtin_SetNumber(result, 0.0);
    ISteamRemoteStorage* storage = Storage();
    if (storage == nullptr || g_cloud == nullptr || file == nullptr)
        return;
    PublishState& publish = g_cloud->publish;
    if (publish.inProgress) {
        MainConsole->Output("Workshop publish already in progress...\n");
        return;
    }
    if (!storage->FileExists(file)) {
        MainConsole->Output("Write file \"%s\" to remote storage first\n", file);
        return;
    }
    // The preview is checked only when one was given.
    if (!preview.empty() && !storage->FileExists(preview.c_str())) {
        MainConsole->Output("Write file \"%s\" to remote storage first\n", preview.c_str());
        return;
    }
    if (!Steam_UserLoggedOn()) {
        MainConsole->Output("Workshop publish error - user must be logged on\n");
        return;
    }
    MainConsole->Output("workshop publish - uploading to cloud...\n");
    // The texts are copied into the publish state first, so the pointers handed to Share and later
    // to StartPublish stay valid after this built-in returns.
    publish.inProgress = true;
    publish.shareError = false;
    publish.file = file;
    publish.preview = preview;
    publish.title = title;
    publish.description = description;
    // Set before any share starts so that every answer finds the right count.
    publish.outstandingShares = preview.empty() ? 1 : 2;
    Share(publish.file.c_str(), true);
    if (!preview.empty())
        Share(publish.preview.c_str(), true);
    // 1 means the shares were started, not that the publish succeeded; the outcome only reaches
    // the log.
    Builtin_SetNumber(result, 1.0);
}
