// Leaderboards through the stand-in library, which finds boards after a
// scripted delay and answers posts and downloads from boards it keeps:
// requests wait for the find and go newest first, missing boards and
// refused calls end in failed events, and the "entries" text is exact and
// readable by other JSON readers whatever the users' names hold.

#include <json-c/json.h>

#include <cstdio>
#include <fstream>

#include "runner/net/SteamLeaderboards.h"
#include "runner/support/BufferManager.h"
#include "steam/SteamServiceFixture.h"

namespace {

using AddBoard = void (*)(const char*, uint64_t);
using AddEntry = void (*)(const char*, uint64_t, const char*, int32_t, int32_t, const int32_t*, int32_t);

// Each test starts with one board, "Scores", added to the double with 77; addBoard and addEntry
// hold the double's controls for adding boards and their entries.
class SteamLeaderboardTest : public SteamServiceFixture {
protected:
    void SetUp() override
    {
        SteamServiceFixture::SetUp();
        addBoard = Control<AddBoard>("SteamDouble_AddLeaderboard");
        addEntry = Control<AddEntry>("SteamDouble_AddEntry");
        addBoard("Scores", 77);
    }
    // Runs n steps in a row, for answers that take more than one step.
    void Ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            Steam_Tick();
    }
    AddBoard addBoard = nullptr;
    AddEntry addEntry = nullptr;
};

TEST_F(SteamLeaderboardTest, RequestsWaitForTheFindAndGoNewestFirst)
{
    Control<void (*)(int)>("SteamDouble_SetAnswerDelay")(1);
    // k is the request id that the download below is expected to get.
    const int32_t k = Async_NextRequestId();
    EXPECT_EQ(Number("steam_download_scores_around_user", Args(::Text("Scores"), Real(-5), Real(5))), k);
    // Uploads return post ids counted from 1, separate from request ids.
    EXPECT_EQ(Number("steam_upload_score", Args(::Text("Scores"), Real(10))), 1);
    EXPECT_EQ(Number("steam_upload_score_ext", Args(::Text("Scores"), Real(20), Real(1))), 2);
    EXPECT_EQ(Calls(), "FindLeaderboard Scores\n");  // one find for the three
    // The answer delay holds back the find's answer for one extra step.
    Steam_Tick();
    EXPECT_EQ(TakeLog(), "");
    Steam_Tick();
    // Once the board is found, the waiting requests go out newest first: the 20 post made last
    // goes before the 10 post, and the download made first goes last.
    EXPECT_EQ(TakeLog(), "found leaderboard: Scores\n"
                         "Sending queued LB post: Scores, 20 \n"
                         "Sending queued LB post: Scores, 10 \n"
                         "Sending queued LB get: Scores, " + std::to_string(k) + ", 1, -5, 5 \n");
    // Queued posts keep the best, whatever their built-in asked.
    EXPECT_EQ(Calls(), "UploadLeaderboardScore Scores 1 20\nUploadLeaderboardScore Scores 1 10\n"
                       "DownloadLeaderboardEntries Scores 1 -5 5\n");
    // The upload and download answers arrive over the next two steps; 20 is reported as updating
    // the score and the later 10 as not.
    Ticks(2);
    EXPECT_EQ(TakeLog(), "uploaded score 20 to lb Scores - score was updated\n"
                         "uploaded score 10 to lb Scores - score was not updated\n"
                         "got scores for lb:Scores 0 entries\n");
    // The events come in this order: the download first, then post 2, then post 1, which differs
    // from the log order above.
    const std::vector<SteamEvent> events = TakeSteamEvents();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].text.at("event_type"), "leaderboard_download");
    EXPECT_EQ(events[0].number.at("id"), k);
    EXPECT_EQ(events[0].number.at("status"), 0);
    EXPECT_EQ(events[0].text.at("lb_name"), "Scores");
    // With no entries, the text still holds an empty list.
    EXPECT_EQ(events[0].text.at("entries"), "{\n\"entries\": [\n]}");
    for (int i = 1; i < 3; ++i) {
        EXPECT_EQ(events[i].kind, ASYNC_EVENT_STEAM);
        EXPECT_EQ(events[i].text.at("event_type"), "leaderboard_upload");
        EXPECT_EQ(events[i].text.at("lb_name"), "Scores");
        EXPECT_EQ(events[i].number.at("success"), 1);
    }
    EXPECT_EQ(events[1].number.at("post_id"), 2);
    EXPECT_EQ(events[1].number.at("score"), 20);
    EXPECT_EQ(events[1].number.at("updated"), 1);
    EXPECT_EQ(events[2].number.at("post_id"), 1);
    EXPECT_EQ(events[2].number.at("updated"), 0);

    // Found boards are used at once; a forced post replaces the best.
    EXPECT_EQ(Number("steam_upload_score_ext", Args(::Text("Scores"), Real(5), Real(1))), 3);
    const int32_t next = Async_NextRequestId();  // past the ids the posted events took
    EXPECT_GT(next, k);
    // The friends download goes out with 2 and a zero range.
    EXPECT_EQ(Number("steam_download_friends_scores", Args(::Text("Scores"))), next);
    EXPECT_EQ(Calls(), "UploadLeaderboardScore Scores 2 5\nDownloadLeaderboardEntries Scores 2 0 0\n");
}

TEST_F(SteamLeaderboardTest, EntriesTextIsExactAndHoldsAtMostAHundred)
{
    // Each entry names the board and gives a 64-bit id, the name, the score and the rank, then
    // optional details with their count.
    addEntry("Scores", 1, "A", 100, 1, nullptr, 0);
    // A name with a quote and one ending in a backslash test the escaping in the text.
    addEntry("Scores", 2, "B\"x", 50, 2, nullptr, 0);
    const int32_t details[] = {0x04030201, 0x05};
    // The details are two 32-bit words; only an entry given details gets a "data" field.
    addEntry("Scores", 3, "C\\", 7, 3, details, 2);
    addBoard("Many", 78);
    // The second board gets 150 entries, more than the text will hold.
    for (int i = 0; i < 150; ++i)
        addEntry("Many", 1000 + uint64_t(i), "x", i, i + 1, nullptr, 0);

    Number("steam_download_scores", Args(::Text("Scores"), Real(1), Real(3)));
    // Asking for ranks 1 to 150 still yields only 100 entries.
    Number("steam_download_scores", Args(::Text("Many"), Real(1), Real(150)));
    // Three steps are enough for both boards' finds and downloads to be answered.
    Ticks(3);
    std::vector<SteamEvent> events = TakeSteamEvents();
    ASSERT_EQ(events.size(), 2u);
    // Contexts wait at the head of the list: the newest is delivered first.
    EXPECT_EQ(events[1].text.at("entries"), "{\n\"entries\": [\n"
                                            "{ \"name\":\"A\" , \"score\":100 , \"rank\":1 },\n"
                                            "{ \"name\":\"B\\\"x\" , \"score\":50 , \"rank\":2 },\n"
                                            "{ \"name\":\"C\\\\\" , \"score\":7 , \"rank\":3, \"data\":\"AQIDBAUAAAA=\" }\n"
                                            "]}");
    EXPECT_EQ(events[1].number.at("num_entries"), 3);
    EXPECT_EQ(events[0].number.at("num_entries"), 100);
    const std::string& many = events[0].text.at("entries");
    // Two newlines open the text and each entry line ends in one, so 100 entries give 102.
    EXPECT_EQ(std::count(many.begin(), many.end(), '\n'), 2 + 100);
}

// The names a reader must get back exactly from the text.
std::vector<std::string> AwkwardNames()
{
    // Each literal is split after a hex escape because a hex escape runs on through any hex digits
    // that follow: "\x01bell" or "\x7fdel" would swallow the letters after the escape. The length
    // 10 takes the nine characters of the third name plus the literal's terminating zero, so that
    // name ends in a NUL byte.
    return {"plain", "quote\"back\\slash", std::string("nul\x01" "bell\x07", 10), "line\nfeed\ttab\r",
            "caf\xc3\xa9 \xe2\x9c\x93", "/slash \x1f", "\x7f" "del"};
}

std::string AwkwardText()
{
    const std::vector<std::string> names = AwkwardNames();
    // Each name gets score i, rank i+1 and no details, and the whole list is rendered by
    // Leaderboard_EntriesJson.
    std::vector<LeaderboardEntryText> entries;
    for (size_t i = 0; i < names.size(); ++i)
        entries.push_back({names[i], int32_t(i), int32_t(i + 1), nullptr, 0});
    return Leaderboard_EntriesJson(entries.data(), int32_t(entries.size()));
}

TEST(SteamLeaderboardJsonTest, AwkwardNamesReadBackWithJsonC)
{
    const std::string text = AwkwardText();
    // json-c parses the text; a null result means the text is not valid JSON, and it is then
    // printed with the failure.
    json_object* parsed = json_tokener_parse(text.c_str());
    ASSERT_NE(parsed, nullptr) << text;
    json_object* list = nullptr;
    ASSERT_TRUE(json_object_object_get_ex(parsed, "entries", &list));
    const std::vector<std::string> names = AwkwardNames();
    ASSERT_EQ(json_object_array_length(list), names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        json_object* name = nullptr;
        ASSERT_TRUE(json_object_object_get_ex(json_object_array_get_idx(list, i), "name", &name));
        // The length comes from json-c rather than strlen, so a name that ends in a zero byte is
        // compared whole.
        EXPECT_EQ(std::string(json_object_get_string(name), size_t(json_object_get_string_len(name))), names[i]);
    }
    // Dropping the one reference frees the parsed tree, including the objects fetched from it.
    json_object_put(parsed);
}

TEST(SteamLeaderboardJsonTest, AwkwardNamesReadBackWithPython)
{
    // The test is skipped when python3 cannot be run at all.
    if (std::system("python3 -c '' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no python3";
    // mkstemp fills in the XXXXXX and creates the file; it is closed at once and reopened as a
    // binary stream to take the text.
    char path[] = "/tmp/steam-entries-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    std::ofstream(path, std::ios::binary) << AwkwardText();
    // Python prints each name's UTF-8 bytes in hex, one per line.
    const std::string command = std::string("python3 -c 'import json,sys; "
                                            "[print(e[\"name\"].encode().hex()) for e in "
                                            "json.load(open(sys.argv[1], encoding=\"utf-8\"))[\"entries\"]]' ") +
                                path;
    // Python's standard output is read through the pipe until it ends.
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char chunk[256];
    while (fgets(chunk, sizeof chunk, pipe) != nullptr)
        out += chunk;
    // pclose returns Python's exit status; 0 means the file parsed and every name was printed.
    EXPECT_EQ(pclose(pipe), 0);
    std::remove(path);
    std::string expected;
    // The expected output hex-encodes each name's raw bytes, so Python must have turned every
    // escape back into the same bytes, including the zero byte and the UTF-8 characters.
    for (const std::string& name : AwkwardNames()) {
        for (const unsigned char c : name) {
            char hex[3];
            snprintf(hex, sizeof hex, "%02x", c);
            expected += hex;
        }
        expected += '\n';
    }
    EXPECT_EQ(out, expected);
}

TEST_F(SteamLeaderboardTest, MissingBoardsAndRefusedCallsEndInFailedEvents)
{
    // A find lost on the way is asked again.
    Control<void (*)(int)>("SteamDouble_FailNextAnswers")(1);
    Number("steam_upload_score", Args(::Text("Scores"), Real(10)));
    // The first step gets the failed find and asks again; the second gets the board and sends the
    // waiting post.
    Ticks(2);
    EXPECT_EQ(TakeLog(), "IO Error finding leaderboard \"Scores\" - retrying\nfound leaderboard: Scores\n"
                         "Sending queued LB post: Scores, 10 \n");
    EXPECT_EQ(Calls(), "FindLeaderboard Scores\nFindLeaderboard Scores\nUploadLeaderboardScore Scores 1 10\n");
    // One more step answers the post, and its event and log are then discarded.
    Ticks(1);
    TakeSteamEvents();
    TakeLog();

    const int32_t k = Async_NextRequestId();
    EXPECT_EQ(Number("steam_download_scores", Args(::Text("Nope"), Real(1), Real(10))), k);
    // Post ids go on from the earlier post, so this one is 2.
    EXPECT_EQ(Number("steam_upload_score", Args(::Text("Nope"), Real(10))), 2);
    Steam_Tick();
    EXPECT_EQ(TakeLog(), "Failed to find leaderboard \"Nope\"\n");
    std::vector<SteamEvent> events = TakeSteamEvents();
    ASSERT_EQ(events.size(), 1u);  // the post vanishes
    EXPECT_EQ(events[0].text.at("event_type"), "leaderboard_download");
    EXPECT_EQ(events[0].number.at("id"), k);
    EXPECT_EQ(events[0].number.at("status"), -1);
    // A failed download reports lb_name, num_entries and entries as the number 0 rather than as
    // text.
    EXPECT_EQ(events[0].number.at("lb_name"), 0);
    EXPECT_EQ(events[0].number.at("num_entries"), 0);
    EXPECT_EQ(events[0].number.at("entries"), 0);
    Calls();
    Number("steam_upload_score", Args(::Text("Nope"), Real(10)));
    EXPECT_EQ(Calls(), "FindLeaderboard Nope\n");  // forgotten: a new find

    // Calls the library refuses (handle 0) still end in an event: for a
    // found board, and for requests waiting on a find it refused.
    Number("steam_download_scores", Args(::Text("Scores"), Real(1), Real(1)));
    Ticks(3);
    TakeSteamEvents();
    Control<void (*)(bool)>("SteamDouble_RefuseLeaderboardCalls")(true);
    const double post = Number("steam_upload_score", Args(::Text("Scores"), Real(3)));
    Number("steam_download_scores", Args(::Text("Scores"), Real(1), Real(1)));
    Number("steam_upload_score", Args(::Text("Other"), Real(4)));
    // All three calls have already ended in events, without any step.
    events = TakeSteamEvents();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].text.at("event_type"), "leaderboard_download");
    EXPECT_EQ(events[0].number.at("status"), -1);
    EXPECT_EQ(events[1].text.at("event_type"), "leaderboard_upload");
    EXPECT_EQ(events[1].number.at("post_id"), post);
    EXPECT_EQ(events[1].number.at("success"), 0);
    EXPECT_EQ(events[2].text.at("lb_name"), "Other");
    // The refused post for "Other" still takes the next post id.
    EXPECT_EQ(events[2].number.at("post_id"), post + 1);
    EXPECT_EQ(events[2].number.at("success"), 0);
}

TEST_F(SteamLeaderboardTest, NotLoggedOnRefusesWithoutTakingAPostId)
{
    Control<void (*)(bool)>("SteamDouble_SetLoggedOn")(false);
    // Logged off, upload and download return -1 and creation returns 0, each with its own log
    // message and no call.
    EXPECT_EQ(Number("steam_upload_score", Args(::Text("Scores"), Real(1))), -1);
    EXPECT_EQ(Number("steam_download_scores", Args(::Text("Scores"), Real(1), Real(2))), -1);
    EXPECT_EQ(Number("steam_create_leaderboard", Args(::Text("New"), Real(2), Real(1))), 0);
    EXPECT_EQ(TakeLog(), "Upload score failed: must be logged on\nDownload scores failed: must be logged on\n"
                         "Create leaderboard failed: must be logged on\n");
    EXPECT_EQ(Calls(), "");
    Control<void (*)(bool)>("SteamDouble_SetLoggedOn")(true);
    // The refused upload took no post id, so this first accepted one gets 1.
    EXPECT_EQ(Number("steam_upload_score", Args(::Text("Scores"), Real(1))), 1);

    // Creating: one find-or-create while it is out, then the board is used.
    Calls();
    EXPECT_EQ(Number("steam_create_leaderboard", Args(::Text("New"), Real(2), Real(1))), 1);
    // A second create for the same name while the first is out returns 1 without another call.
    EXPECT_EQ(Number("steam_create_leaderboard", Args(::Text("New"), Real(2), Real(1))), 1);
    EXPECT_EQ(Calls(), "FindOrCreateLeaderboard New 2 1\n");
    // One step answers the find started by the upload to "Scores" above and the create; the
    // waiting post goes out, and the post to "New" is then sent at once.
    Steam_Tick();
    Number("steam_upload_score", Args(::Text("New"), Real(9)));
    EXPECT_EQ(Calls(), "UploadLeaderboardScore Scores 1 1\nUploadLeaderboardScore New 1 9\n");
}

TEST_F(SteamLeaderboardTest, BufferDetailsAreTheBytesBeforeTheCursor)
{
    // These steps make "Scores" a found board so that the uploads below go out at once; what they
    // leave is discarded.
    Number("steam_download_scores", Args(::Text("Scores"), Real(1), Real(1)));
    Ticks(3);
    TakeSteamEvents();
    Calls();
    TakeLog();

    // Five bytes are written into a growing buffer, leaving its cursor at 5, and only those bytes
    // are sent.
    const int32_t five = Buffer_Create(16, BUFFER_KIND_GROW, 1);
    const uint8_t bytes[5] = {1, 2, 3, 4, 5};
    Buffer_WriteBytes(five, bytes, 5);
    // The fixed buffer gets 300 bytes, more than one upload can carry.
    const int32_t big = Buffer_Create(400, BUFFER_KIND_FIXED, 1);
    std::vector<uint8_t> many(300, 0x11);
    Buffer_WriteBytes(big, many.data(), 300);

    Number("steam_upload_score_buffer", Args(::Text("Scores"), Real(1), Real(five)));
    // The bytes go as 32-bit words: 1, 2, 3, 4 read little-endian give 0x04030201 = 67305985, and
    // the fifth byte alone makes the word 5.
    EXPECT_EQ(Calls(), "UploadLeaderboardScore Scores 1 1 67305985 5\n");
    Number("steam_upload_score_buffer_ext", Args(::Text("Scores"), Real(2), Real(big), Real(1)));
    const std::string call = Calls();
    // 256 bytes make 64 words, one space before each, after the three spaces of the call's own
    // fields.
    EXPECT_EQ(std::count(call.begin(), call.end(), ' '), 3 + 64) << call;
    EXPECT_EQ(TakeLog(), "steam_upload_score_buffer: requested upload of 300 bytes was truncated to max of 256 bytes\n");
    // A missing buffer index still uploads the score, only without details.
    Number("steam_upload_score_buffer", Args(::Text("Scores"), Real(3), Real(999)));
    EXPECT_EQ(TakeLog(), "buffer index 999 does not exist - no data will be uploaded\n");
    EXPECT_EQ(Calls(), "UploadLeaderboardScore Scores 1 3\n");
    Buffer_Free(five);
    Buffer_Free(big);
}

}  // namespace
