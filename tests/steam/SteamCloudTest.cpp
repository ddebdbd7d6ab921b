// Cloud files through the stand-in library, whose cloud is a folder:
// writing, reading and deleting by name, the local file copied up with its
// save-area copy first, shares and workshop publishes answered in the step.

#include "steam/SteamServiceFixture.h"

namespace {

using SteamCloudTest = SteamServiceFixture;

TEST_F(SteamCloudTest, WriteReadAndDeleteCloudFiles)
{
    // The cloud is given a quota of 8 bytes, with cloud storage on for the account and off for the
    // app, as the quota and enabled checks below confirm; the quota arithmetic in this test starts
    // from these 8 bytes.
    Control<void (*)(const char*, uint64_t, bool, bool)>("SteamDouble_SetCloud")(cloud.c_str(), 8, true, false);
    EXPECT_EQ(Number("steam_file_write", Args(::Text("save.sav"), ::Text("abc"), Real(3))), 1);
    // A successful write is followed by SetSyncPlatforms with -1 for the same file; Calls()
    // returns the call log gathered since it was last read and empties it, so each later check
    // sees only new calls.
    EXPECT_EQ(Calls(), "FileWrite save.sav 3\nSetSyncPlatforms save.sav -1\n");
    EXPECT_EQ(TextOf("steam_file_read", Args(::Text("save.sav"))), "abc");
    EXPECT_EQ(Number("steam_file_exists", Args(::Text("save.sav"))), 1);
    EXPECT_EQ(Number("steam_file_persisted", Args(::Text("save.sav"))), 1);
    EXPECT_EQ(Number("steam_file_size", Args(::Text("save.sav"))), 3);
    EXPECT_EQ(Number("steam_get_quota_total"), 8);
    // Free space is the quota less the stored bytes: 8 - 3 = 5.
    EXPECT_EQ(Number("steam_get_quota_free"), 5);
    EXPECT_EQ(Number("steam_is_cloud_enabled_for_account"), 1);
    EXPECT_EQ(Number("steam_is_cloud_enabled_for_app"), 0);

    // A size beyond the text takes the text only; a negative one nothing.
    Calls();
    EXPECT_EQ(Number("steam_file_write", Args(::Text("a.txt"), ::Text("xy"), Real(4000))), 1);
    EXPECT_EQ(Number("steam_file_write", Args(::Text("b.txt"), ::Text("xy"), Real(-5))), 1);
    // The logged sizes show the clamp: 4000 against "xy" gives 2 and -5 gives 0, yet both writes
    // still report success.
    EXPECT_EQ(Calls(), "FileWrite a.txt 2\nSetSyncPlatforms a.txt -1\nFileWrite b.txt 0\nSetSyncPlatforms b.txt -1\n");

    // A write the cloud refuses (over the quota) keeps the earlier copy
    // whole and mirrored.
    EXPECT_EQ(Number("steam_file_write", Args(::Text("save.sav"), ::Text("0123456789"), Real(10))), 0);
    // The refused write is still attempted, so FileWrite 10 is logged, but no SetSyncPlatforms
    // follows; ten bytes exceed even the whole 8-byte quota.
    EXPECT_EQ(Calls(), "FileWrite save.sav 10\n");
    EXPECT_EQ(TextOf("steam_file_read", Args(::Text("save.sav"))), "abc");
    EXPECT_EQ(Number("steam_file_persisted", Args(::Text("save.sav"))), 1);

    // A delete reports 1 only when the file was there, so a second delete of the same name gives
    // 0.
    EXPECT_EQ(Number("steam_file_delete", Args(::Text("save.sav"))), 1);
    EXPECT_EQ(Number("steam_file_delete", Args(::Text("save.sav"))), 0);
    EXPECT_EQ(Number("steam_file_exists", Args(::Text("save.sav"))), 0);
    // ClearLog drops earlier log text so that TakeLog below holds only the failed read's message;
    // a read of a missing file returns the empty string.
    ClearLog();
    EXPECT_EQ(TextOf("steam_file_read", Args(::Text("save.sav"))), "");
    EXPECT_EQ(TakeLog(), "File read failed: file does not exist\n");
}

TEST_F(SteamCloudTest, ReadEndsAtAZeroByteAndEmptyFilesReadEmpty)
{
    // The explicit length 5 keeps the zero byte in the middle, which a plain literal would cut
    // off.
    Write(cloud + "/zero.bin", std::string("ab\0cd", 5));
    Write(cloud + "/empty.txt", "");
    // All five bytes are read from the cloud, as the logged 5 shows, but the returned text stops
    // at the zero byte, leaving "ab".
    EXPECT_EQ(TextOf("steam_file_read", Args(::Text("zero.bin"))), "ab");
    EXPECT_EQ(Calls(), "FileRead zero.bin 5\n");
    // A zero-size file gives empty text with no FileRead call and no log message, unlike the
    // missing file above.
    EXPECT_EQ(TextOf("steam_file_read", Args(::Text("empty.txt"))), "");
    EXPECT_EQ(Calls(), "");  // nothing to read
    EXPECT_EQ(TakeLog(), "");
}

TEST_F(SteamCloudTest, WriteFileTakesTheSaveAreaCopyFirst)
{
    // Only the game folder holds save.sav at first, so that copy is uploaded.
    Write(game + "/save.sav", "from the game");
    EXPECT_EQ(Number("steam_file_write_file", Args(::Text("cloud.sav"), ::Text("save.sav"))), 1);
    EXPECT_EQ(Read(cloud + "/cloud.sav"), "from the game");
    // Once the save area also holds save.sav, its copy wins over the game folder's, and all eleven
    // bytes go up, zero byte included, unlike steam_file_read, which stops at a zero byte.
    Write(save + "/save.sav", std::string("saved\0bytes", 11));
    EXPECT_EQ(Number("steam_file_write_file", Args(::Text("cloud.sav"), ::Text("save.sav"))), 1);
    EXPECT_EQ(Read(cloud + "/cloud.sav"), std::string("saved\0bytes", 11));
    // The sizes come from the two sources: "from the game" is 13 bytes and the save-area copy is
    // 11.
    EXPECT_EQ(Calls(), "FileWrite cloud.sav 13\nSetSyncPlatforms cloud.sav -1\n"
                       "FileWrite cloud.sav 11\nSetSyncPlatforms cloud.sav -1\n");
    EXPECT_EQ(TakeLog(), "");

    // A local name written to neither the save area nor the game folder returns 0 and logs a
    // message, with no cloud call.
    EXPECT_EQ(Number("steam_file_write_file", Args(::Text("cloud.sav"), ::Text("nowhere.sav"))), 0);
    EXPECT_EQ(TakeLog(), "Failed to find local file nowhere.sav\n");
    EXPECT_EQ(Calls(), "");
}

TEST_F(SteamCloudTest, ShareAnswersReachTheLogInTheStep)
{
    // The script control takes a file name, a result code and a flag; the cases show result 2
    // logged as an error code, and the flag set together with k_EResultOK logged as an IO failure.
    auto script = Control<void (*)(const char*, int32_t, bool)>("SteamDouble_ScriptShare");
    auto loggedOn = Control<void (*)(bool)>("SteamDouble_SetLoggedOn");
    Write(cloud + "/ok.sav", "1");
    Write(cloud + "/refused.sav", "2");
    Write(cloud + "/lost.sav", "3");
    script("refused.sav", 2, false);
    script("lost.sav", k_EResultOK, true);

    // Each case pairs a file with steam_file_share's return value, the log text expected at the
    // call, and the log text expected after one Steam_Tick.
    struct Case {
        const char* name;
        double result;
        const char* atCall;
        const char* inStep;
    };
    // A file not yet in the cloud is refused at the call with 0, so the step has nothing to log
    // for it.
    const Case cases[] = {
        {"ok.sav", 1, "Uploading ok.sav to cloud...\n", "File share success\n"},
        {"refused.sav", 1, "Uploading refused.sav to cloud...\n", "File share failed with error: 2\n"},
        {"lost.sav", 1, "Uploading lost.sav to cloud...\n", "File share failed : IO Failure\n"},
        {"absent.sav", 0, "File share failed: \"absent.sav\" does not exist, must write first\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Number("steam_file_share", Args(::Text(c.name))), c.result);
        EXPECT_EQ(TakeLog(), c.atCall);
        // The share's answer reaches the log only in the step, not during the call.
        Steam_Tick();
        EXPECT_EQ(TakeLog(), c.inStep);
    }
    // Once logged off, even a file that is in the cloud is refused, with no upload message.
    loggedOn(false);
    EXPECT_EQ(Number("steam_file_share", Args(::Text("ok.sav"))), 0);
    EXPECT_EQ(TakeLog(), "File share failed: must be logged on\n");
}

TEST_F(SteamCloudTest, PublishSharesThenPublishesOnce)
{
    Write(cloud + "/level.dat", "L");
    Write(cloud + "/shot.png", "P");
    // Registered callbacks at rest; the count is compared at the end to show that the publish
    // leaves none behind.
    auto registered = Control<int (*)()>("SteamDouble_RegisteredCount");
    const int idle = registered();
    // With a delay of 1, each asynchronous answer needs two steps here instead of one.
    Control<void (*)(int)>("SteamDouble_SetAnswerDelay")(1);

    // The preview must already be in the cloud: nothing is shared.
    EXPECT_EQ(Number("steam_publish_workshop_file",
                     Args(::Text("level.dat"), ::Text("gone.png"), ::Text("T"), ::Text("D"))), 0);
    EXPECT_EQ(TakeLog(), "Write file \"gone.png\" to remote storage first\n");
    EXPECT_EQ(Calls(), "");

    EXPECT_EQ(Number("steam_publish_workshop_file",
                     Args(::Text("level.dat"), ::Text("shot.png"), ::Text("Title"), ::Text("Words"))), 1);
    EXPECT_EQ(TakeLog(), "workshop publish - uploading to cloud...\n");
    // Both the content file and the preview are shared at the call, content first.
    EXPECT_EQ(Calls(), "FileShare level.dat\nFileShare shot.png\n");
    // While one publish waits on its shares, a second call returns 0 whatever its arguments.
    EXPECT_EQ(Number("steam_publish_workshop_file", Args(::Text("level.dat"), ::Text(""), ::Text("T"), ::Text("D"))),
              0);
    EXPECT_EQ(TakeLog(), "Workshop publish already in progress...\n");

    Steam_Tick();  // the answers wait one pass
    EXPECT_EQ(TakeLog(), "");
    Steam_Tick();
    EXPECT_EQ(TakeLog(), "File share success\nFile share success\n");
    // The publish itself is issued only after both shares succeed; it carries both names, 480, the
    // title and the description.
    EXPECT_EQ(Calls(), "PublishWorkshopFile level.dat|shot.png|480|Title|Words|0|-|0\n");
    Steam_Tick();
    // The publish answer also waits one extra step.
    Steam_Tick();
    EXPECT_EQ(TakeLog(), "workshop publish success\n");
    // Once the publish is answered, every callback it registered has been released.
    EXPECT_EQ(registered(), idle);

    // Without a preview one file is shared; a refused publish is logged and
    // the next one may start.
    Control<void (*)(int32_t)>("SteamDouble_ScriptPublish")(15);
    EXPECT_EQ(Number("steam_publish_workshop_file", Args(::Text("level.dat"), ::Text(""), ::Text("T"), ::Text("D"))),
              1);
    // Four steps: two for the share's answer and two for the publish's, since the delay is still
    // set.
    for (int i = 0; i < 4; ++i)
        Steam_Tick();
    // An empty preview leaves the second field of the publish call empty.
    EXPECT_EQ(Calls(), "FileShare level.dat\nPublishWorkshopFile level.dat||480|T|D|0|-|0\n");
    EXPECT_EQ(TakeLog(), "workshop publish - uploading to cloud...\nFile share success\n"
                         "Error publishing to workshop - error code 15\n");
    // A failed publish clears the in-progress state, so a new publish is accepted.
    EXPECT_EQ(Number("steam_publish_workshop_file", Args(::Text("level.dat"), ::Text(""), ::Text("T"), ::Text("D"))),
              1);
}

TEST_F(SteamCloudTest, OneFailedShareAbandonsThePublish)
{
    Write(cloud + "/level.dat", "L");
    Write(cloud + "/shot.png", "P");
    // Only level.dat's share is scripted to fail, with result 2.
    Control<void (*)(const char*, int32_t, bool)>("SteamDouble_ScriptShare")("level.dat", 2, false);
    EXPECT_EQ(Number("steam_publish_workshop_file",
                     Args(::Text("level.dat"), ::Text("shot.png"), ::Text("T"), ::Text("D"))), 1);
    // No delay is set in this test, so one step answers both shares.
    Steam_Tick();
    EXPECT_EQ(Calls(), "FileShare level.dat\nFileShare shot.png\n");  // no publish
    EXPECT_EQ(TakeLog(), "workshop publish - uploading to cloud...\n"
                         "File share failed with error: 2\nFile share success\n");
    // One failed share ends the publish at once: the next publish is accepted rather than refused
    // as already in progress.
    EXPECT_EQ(Number("steam_publish_workshop_file", Args(::Text("shot.png"), ::Text(""), ::Text("T"), ::Text("D"))),
              1);

    // Not logged on: refused after the files are checked.
    Steam_Tick();
    Steam_Tick();
    TakeLog();
    Control<void (*)(bool)>("SteamDouble_SetLoggedOn")(false);
    EXPECT_EQ(Number("steam_publish_workshop_file", Args(::Text("shot.png"), ::Text(""), ::Text("T"), ::Text("D"))),
              0);
    EXPECT_EQ(TakeLog(), "Workshop publish error - user must be logged on\n");
}

TEST_F(SteamCloudTest, ShutDownLetsGoOfUnansweredShares)
{
    Write(cloud + "/level.dat", "L");
    auto registered = Control<int (*)()>("SteamDouble_RegisteredCount");
    const int idle = registered();
    // The share and the publish each register one callback, leaving two outstanding.
    EXPECT_EQ(Number("steam_file_share", Args(::Text("level.dat"))), 1);
    EXPECT_EQ(Number("steam_publish_workshop_file", Args(::Text("level.dat"), ::Text(""), ::Text("T"), ::Text("D"))),
              1);
    EXPECT_EQ(registered(), idle + 2);
    // Shutting down remote storage releases both waiting callbacks.
    Steam_RemoteStorage_Shutdown();
    EXPECT_EQ(registered(), idle);
    Steam_Tick();  // the answers find nobody
    // Only the call-time messages appear; no share or publish result is logged.
    EXPECT_EQ(TakeLog(), "Uploading level.dat to cloud...\nworkshop publish - uploading to cloud...\n");
}

}  // namespace
