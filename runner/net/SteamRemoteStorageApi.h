#pragma once
// The cloud storage interface of the platform service library and the
// answers of its asynchronous calls, as this program calls them (see the
// seam note in SteamApi.h; the test double implements this same header).

#include "runner/net/SteamApi.h"

// Tags of a published file; this program publishes none.
struct SteamParamStringArray_t {
    const char** strings;
    int32_t count;
};

// Answer of FileShare.
struct RemoteStorageFileShareResult_t {
    static constexpr int k_iCallback = 1307;
    int32_t result;
    UGCHandle_t file;
    char filename[260];
};

// Answer of PublishWorkshopFile.
struct RemoteStoragePublishFileResult_t {
    static constexpr int k_iCallback = 1309;
    int32_t result;
    PublishedFileId_t publishedFileId;
    bool userNeedsToAcceptWorkshopLegalAgreement;
};

class ISteamRemoteStorage {
public:
    virtual bool FileWrite(const char* name, const void* data, int32_t size) = 0;
    virtual int32_t FileRead(const char* name, void* data, int32_t size) = 0;
    // Stops mirroring the file to the cloud; the local copy stays.
    virtual bool FileForget(const char* name) = 0;
    virtual bool FileDelete(const char* name) = 0;
    virtual SteamAPICall_t FileShare(const char* name) = 0;
    // -1: every platform.
    virtual bool SetSyncPlatforms(const char* name, int32_t platforms) = 0;
    virtual bool FileExists(const char* name) = 0;
    virtual bool FilePersisted(const char* name) = 0;
    virtual int32_t GetFileSize(const char* name) = 0;
    virtual bool GetQuota(uint64_t* totalBytes, uint64_t* availableBytes) = 0;
    virtual bool IsCloudEnabledForAccount() = 0;
    virtual bool IsCloudEnabledForApp() = 0;
    virtual SteamAPICall_t PublishWorkshopFile(const char* file, const char* previewFile, AppId_t consumerAppId,
                                               const char* title, const char* description, int32_t visibility,
                                               SteamParamStringArray_t* tags, int32_t fileType) = 0;
    virtual SteamAPICall_t UGCDownloadToLocation(UGCHandle_t content, const char* location, uint32_t priority) = 0;

protected:
    ~ISteamRemoteStorage() = default;
};
