// HTTP and HTTPS requests against real local servers: bodies, headers,
// failures, TLS verification and the eight-worker limit.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "net/NetBuiltinCalls.h"
#include "net/NetTestGame.h"
#include "net/PeerProcess.h"
#include "runner/core/Mutex.h"
#include "runner/net/HttpClient.h"
#include "runner/run/Step.h"
#include "runner/support/DSMap.h"
#include "runner/data/GameHeader.h"
#include "runner/run/CommandLine.h"
#include "runner/core/ProgramPaths.h"
#include "runner/support/SaveSandbox.h"

namespace {

using ::testing::HasSubstr;

// The result events (progress events carry no "http_status").
std::vector<SeenEvent> Results(const NetTestGame& game)
{
    // Progress events have no http_status, so only results are kept, in the order they arrived.
    std::vector<SeenEvent> results;
    for (const SeenEvent& e : game.events)
        if (e.values.count("http_status") != 0)
            results.push_back(e);
    return results;
}

// Runs the asynchronous stage until `count` results came (or 20 s passed).
bool PumpUntil(const NetTestGame& game, size_t count)
{
    // Calls Async_ProcessAll every 2 ms, which delivers finished requests into game.events. It
    // returns false after 20 s, so callers can stop with ASSERT_TRUE instead of hanging.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end) {
        Async_ProcessAll();
        if (Results(game).size() >= count)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

const SeenEvent* ResultFor(const NetTestGame& game, double id)
{
    // The results are copied into a static vector so the returned pointer outlives the call. The
    // pointer stays valid only until the next ResultFor call replaces the vector.
    static std::vector<SeenEvent> keep;
    keep = Results(game);
    // Ids are matched as the doubles the game-side calls returned.
    for (const SeenEvent& e : keep)
        if (e.Number("id") == id)
            return &e;
    return nullptr;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class HttpTest : public NetBuiltinTest {
public:
    // One peer server serves the whole suite. It is started before the first test and deleted
    // after the last.
    static void SetUpTestSuite() { s_peer = new PeerProcess("http_peer.py"); }
    static void TearDownTestSuite()
    {
        delete s_peer;
        s_peer = nullptr;
    }
    static std::string Url(const std::string& path)
    {
        return "http://127.0.0.1:" + std::to_string(s_peer->port()) + path;
    }
    // Returns the request id from http_get, or -1 when the call was refused.
    double Get(const std::string& url) { return CallNumber("http_get", {Str(url.c_str())}); }

    NetTestGame game;
    static PeerProcess* s_peer;
};
PeerProcess* HttpTest::s_peer = nullptr;

TEST_F(HttpTest, OnlyHttpAndHttpsUrlsStartRequestsAndIdsFollowEachOther)
{
    ASSERT_GT(s_peer->port(), 0);
    // Refused inputs: another scheme, an upper-case scheme, a URL missing "//", and an empty
    // string.
    for (const char* refused : {"ftp://127.0.0.1/", "HTTP://127.0.0.1/", "http:/x", ""})
        EXPECT_EQ(Get(refused), -1) << refused;
    const double first = Get(Url("/twice"));
    const double second = Get(Url("/twice"));
    EXPECT_GE(first, 0);
    // Two requests started in a row must get consecutive ids.
    EXPECT_EQ(second, first + 1);
    ASSERT_TRUE(PumpUntil(game, 2));
    EXPECT_EQ(Results(game).size(), 2u);
}

TEST_F(HttpTest, ABodyWithoutLengthArrivesWholeAsCurlFetchesIt)
{
    const std::string url = Url("/big?n=300000");
    const double id = Get(url);
    ASSERT_TRUE(PumpUntil(game, 1));
    const SeenEvent* result = ResultFor(game, id);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->Number("status"), 0);
    EXPECT_EQ(result->Number("http_status"), 200);
    EXPECT_EQ(result->Text("url"), url);
    const std::string body = result->Text("result");
    EXPECT_EQ(body.size(), 300000u);
    // EXPECT_TRUE reports a mismatch without printing both 300,000-byte bodies.
    EXPECT_TRUE(body == NetTest_Run("curl -s '" + url + "'"));
}

TEST_F(HttpTest, TheBufferGrowsByHalvesWhileAnUnannouncedBodyArrives)
{
    // The callback is a lambda with no captures, so it can only reach statics. The statics are
    // reset because they keep their values from earlier runs.
    static uint32_t finalSize, received;
    finalSize = received = 0;
    LoadSave_HttpGet(
        Url("/big?n=300000").c_str(),
        [](HTTP_REQ_CONTEXT* c, void*, int32_t* map) {
            // This runs when the transfer completes, so it sees the final buffer size and the
            // final byte count. The map it returns carries http_status, so Results counts this
            // event.
            finalSize = c->bufferSize;
            received = c->received;
            *map = DsMap_CreateWithEntries(1, "http_status", double(c->httpStatus.load()), nullptr);
            return int32_t(ASYNC_EVENT_HTTP);
        },
        nullptr, nullptr);
    ASSERT_TRUE(PumpUntil(game, 1));
    // 131,072 -> 196,608 -> 294,912 -> 442,368
    EXPECT_EQ(finalSize, 442368u);
    EXPECT_EQ(received, 300000u);
}

TEST_F(HttpTest, TheFirstOfRepeatedHeadersIsKeptWhileTheEventRuns)
{
    static std::string twice;
    twice.clear();
    // The handler runs while the event is being delivered, when the response_headers map still
    // exists. It reads the map under DsLock.
    game.onEvent = [](const SeenEvent& e) {
        DsLock lock;
        CDS_Map* headers = DsMap_Get(int32_t(e.Number("response_headers")));
        RValue key = Str("X-Twice");
        DsMapEntry* entry = headers != nullptr ? headers->Find(&key) : nullptr;
        twice = entry != nullptr ? Value_GetCString(&entry->value) : "<none>";
        // The key was created only to look up the entry, so it is released here.
        Value_Release(&key);
    };
    Get(Url("/twice"));
    ASSERT_TRUE(PumpUntil(game, 1));
    EXPECT_EQ(twice, "first");
}

TEST_F(HttpTest, PostsAndRequestsCarryTheirAgentTypeMethodAndBodyLength)
{
    const double post = CallNumber("http_post_string", {Str(Url("/echo").c_str()), Str("a=1&b=2")});
    const int32_t headers = DsMap_Create();
    DsMap_AddString(headers, "X-Custom", "yes");
    // The Content-Length of 10 disagrees with the real 4-byte body; the server must see 4. X-Bad
    // carries CRLF plus a second header: no X-Injected may reach the server, and the output must
    // name X-Bad.
    DsMap_AddString(headers, "Content-Length", "10");
    DsMap_AddString(headers, "X-Bad", "v\r\nX-Injected: 1");
    const double put =
        CallNumber("http_request", {Str(Url("/echo").c_str()), Str("PUT"), Real(headers), Str("abcd")});
    ASSERT_TRUE(PumpUntil(game, 2));
    const std::string posted = ResultFor(game, post)->Text("result");
    EXPECT_THAT(posted, HasSubstr("\"agent\": \"Kilnworks HTTP\""));
    EXPECT_THAT(posted, HasSubstr("\"type\": \"application/x-www-form-urlencoded\""));
    EXPECT_THAT(posted, HasSubstr("\"method\": \"POST\""));
    EXPECT_THAT(posted, HasSubstr("\"body\": \"a=1&b=2\""));
    const std::string requested = ResultFor(game, put)->Text("result");
    EXPECT_THAT(requested, HasSubstr("\"method\": \"PUT\""));
    EXPECT_THAT(requested, HasSubstr("\"custom\": \"yes\""));
    EXPECT_THAT(requested, HasSubstr("\"length\": \"4\""));
    EXPECT_THAT(requested, HasSubstr("\"injected\": null"));
    EXPECT_THAT(output, HasSubstr("X-Bad"));
}

TEST_F(HttpTest, EveryFailureGivesOneEventWithTheStatusItReallyHad)
{
    struct FailureCase {
        const char* path;
        double httpStatus;
    };
    const FailureCase cases[] = {
        {"/silent", 0},                // no response at all
        {"/length?v=-5", 200},         // a length that is not one
        {"/length?v=99999999999", 200},
    };
    std::vector<double> ids;
    for (const FailureCase& c : cases)
        ids.push_back(Get(Url(c.path)));
    // A port nothing listens on: bind one, note it, close it.
    PeerProcess* gone = new PeerProcess("http_peer.py");
    const std::string refused = "http://127.0.0.1:" + std::to_string(gone->port()) + "/";
    delete gone;
    // Connecting to the port freed just above is refused, and the result is expected to have
    // http_status 0.
    const double refusedId = Get(refused);
    // Four results: the three failure cases plus the refused connection.
    ASSERT_TRUE(PumpUntil(game, 4));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const SeenEvent* e = ResultFor(game, ids[i]);
        ASSERT_NE(e, nullptr) << cases[i].path;
        EXPECT_EQ(e->Number("status"), -1) << cases[i].path;
        EXPECT_EQ(e->Number("http_status"), cases[i].httpStatus) << cases[i].path;
    }
    EXPECT_EQ(ResultFor(game, refusedId)->Number("http_status"), 0);
    // Exactly four results, so no failure produced a second event.
    EXPECT_EQ(Results(game).size(), 4u);
}

// A save area of its own in a temporary folder (XDG_DATA_HOME), put back
// and removed when it goes.
class TemporarySaveArea {
public:
    TemporarySaveArea()
    {
        // mkdtemp replaces the X's in the array in place, and root copies the resulting path
        // before the array goes out of scope.
        char pattern[] = "/tmp/http-save-XXXXXX";
        root = mkdtemp(pattern);
        const char* xdg = std::getenv("XDG_DATA_HOME");
        m_oldXdg = xdg != nullptr ? xdg : "";
        // Save paths come from XDG_DATA_HOME and the game name, so both are set first.
        // Main_ResetPaths then recomputes the paths from them.
        setenv("XDG_DATA_HOME", root.c_str(), 1);
        m_oldName = GameHeader.gameName;
        GameHeader.gameName = "HttpGame";
        m_oldGameFile = CommandLine_Options.gameFile;
        CommandLine_Options.gameFile = root + "/data.win";
        Main_ResetPaths();
    }
    ~TemporarySaveArea()
    {
        GameHeader.gameName = m_oldName;
        CommandLine_Options.gameFile = m_oldGameFile;
        // A variable that was unset before is unset again rather than left as an empty string.
        if (m_oldXdg.empty())
            unsetenv("XDG_DATA_HOME");
        else
            setenv("XDG_DATA_HOME", m_oldXdg.c_str(), 1);
        // Paths are recomputed from the restored settings before the folder they pointed into is
        // removed.
        Main_ResetPaths();
        NetTest_Run("rm -rf " + root);
    }
    std::string root;

private:
    std::string m_oldXdg, m_oldGameFile;
    const char* m_oldName;
};

TEST_F(HttpTest, AFileDownloadFollowsRedirectsAndLandsWhole)
{
    TemporarySaveArea area;
    // /moved answers with a redirect. The file name is relative to the save area.
    const double id = CallNumber("http_get_file", {Str(Url("/moved").c_str()), Str("http_test_download.txt")});
    ASSERT_TRUE(PumpUntil(game, 1));
    const SeenEvent* e = ResultFor(game, id);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Number("status"), 0);
    const std::string path = e->Text("result");
    // The file lands under the temporary root, in a folder named after the game.
    EXPECT_EQ(path, area.root + "/HttpGame/http_test_download.txt");
    EXPECT_EQ(ReadFile(path), NetTest_Run("curl -sL '" + Url("/moved") + "'"));
    EXPECT_EQ(ReadFile(path).size(), 1000u);
}

TEST_F(HttpTest, AFileNameTheSandboxRefusesStillGivesItsOneEvent)
{
    TemporarySaveArea area;
    // "../../outside.txt" points outside the save area. The transfer itself succeeds with 200, but
    // the result is a failure, and exactly one event is expected.
    const double id = CallNumber("http_get_file", {Str(Url("/twice").c_str()), Str("../../outside.txt")});
    ASSERT_TRUE(PumpUntil(game, 1));
    EXPECT_EQ(ResultFor(game, id)->Number("status"), -1);
    EXPECT_EQ(ResultFor(game, id)->Number("http_status"), 200);
}

TEST_F(HttpTest, TheNinthRequestWaitsAndTheOldestWaitingStartsFirst)
{
    // One short request and seven long ones fill the workers; two more wait.
    std::vector<double> ids;
    // The 100 ms request frees its worker long before the seven 1,500 ms ones finish.
    ids.push_back(Get(Url("/slow?ms=100")));
    for (int i = 0; i < 7; ++i)
        ids.push_back(Get(Url("/slow?ms=1500")));
    ids.push_back(Get(Url("/twice")));
    ids.push_back(Get(Url("/twice")));
    // All HTTP_MAX_WORKERS are busy, so the last two requests must wait.
    EXPECT_EQ(Http_RunningWorkers(), HTTP_MAX_WORKERS);
    // Walks the request list under the HTTP mutex and returns -1 for an id that is no longer
    // listed.
    auto stateOf = [](double id) {
        int32_t state = -1;
        HttpMutex_Get()->Lock();
        for (HTTP_REQ_CONTEXT* c = Async_FirstRequest(); c != nullptr; c = c->next)
            if (c->id == int32_t(id))
                state = c->state;
        HttpMutex_Get()->Unlock();
        return state;
    };
    EXPECT_EQ(stateOf(ids[8]), REQUEST_WAITING_GET);
    EXPECT_EQ(stateOf(ids[9]), REQUEST_WAITING_GET);
    // The first result can only be the short request. Its freed worker must go to ids[8], the
    // older of the two waiting, while ids[9] keeps waiting.
    ASSERT_TRUE(PumpUntil(game, 1));
    EXPECT_EQ(ResultFor(game, ids[0])->Number("status"), 0);
    EXPECT_NE(stateOf(ids[8]), REQUEST_WAITING_GET);
    EXPECT_EQ(stateOf(ids[9]), REQUEST_WAITING_GET);
    // All ten requests finish, and every one succeeds.
    ASSERT_TRUE(PumpUntil(game, 10));
    for (double id : ids)
        EXPECT_EQ(ResultFor(game, id)->Number("status"), 0) << id;
}

// Transfers the runner must bound: servers that hang, stall, trickle or
// never stop sending. The limits are put back after each test.
class HttpLimitTest : public HttpTest {
public:
    void TearDown() override
    {
        // Setting 0 puts back the default limit, and likewise for the stall time on the next line,
        // so a limit set in one test does not reach the next.
        Http_SetBodyLimit(0);
        Http_SetStallSeconds(0);
        HttpTest::TearDown();
    }
};

TEST_F(HttpLimitTest, ShutDownCancelsHangingAndTricklingTransfersAtOnce)
{
    // Four of each fill the workers; a ninth waits for a free one. Two are
    // file downloads, one running and one waiting, whose saved paths must go
    // with them (the leak check at exit sees one that does not).
    TemporarySaveArea area;
    std::vector<double> trickles;
    for (int i = 0; i < 4; ++i) {
        // The first hanging request is a file download, so one running download holds a saved
        // path.
        if (i == 0)
            CallNumber("http_get_file", {Str(Url("/hold").c_str()), Str("http_test_held.txt")});
        else
            Get(Url("/hold"));
        trickles.push_back(Get(Url("/trickle")));
    }
    // This ninth request finds every worker busy and waits, so one waiting download also holds a
    // saved path.
    CallNumber("http_get_file", {Str(Url("/hold").c_str()), Str("http_test_waiting.txt")});
    ASSERT_EQ(Http_RunningWorkers(), HTTP_MAX_WORKERS);
    // Until every trickle has brought its first byte: all are connected and
    // waiting for more.
    auto allTrickling = [&] {
        for (double id : trickles) {
            bool seen = false;
            for (const SeenEvent& e : game.events)
                seen = seen || (e.Number("id") == id && e.Number("sizeDownloaded") >= 1);
            if (!seen)
                return false;
        }
        return true;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!allTrickling() && std::chrono::steady_clock::now() < deadline) {
        Async_ProcessAll();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(allTrickling());
    const auto start = std::chrono::steady_clock::now();
    // Shutdown must take under a second even with every transfer open. Afterwards no workers run,
    // no requests are listed, and no result events were delivered.
    Async_Shutdown();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(Http_RunningWorkers(), 0);
    EXPECT_EQ(Async_FirstRequest(), nullptr);
    EXPECT_TRUE(Results(game).empty());
}

TEST_F(HttpLimitTest, ATransferThatStopsMovingEndsWithAFailureEvent)
{
    // A transfer that receives nothing for one second is ended.
    Http_SetStallSeconds(1);
    struct StallCase {
        const char* path;
        double httpStatus;
        const char* received;
    };
    const StallCase cases[] = {
        {"/hold", 0, ""},              // the request went out, no answer came
        {"/stall", 200, "0123456789"}, // 10 of the 1,000 bytes announced
    };
    std::vector<double> ids;
    for (const StallCase& c : cases)
        ids.push_back(Get(Url(c.path)));
    // Each stalled request must end with one failure event; the result holds whatever body arrived
    // before the stall.
    ASSERT_TRUE(PumpUntil(game, std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const SeenEvent* e = ResultFor(game, ids[i]);
        ASSERT_NE(e, nullptr) << cases[i].path;
        EXPECT_EQ(e->Number("status"), -1) << cases[i].path;
        EXPECT_EQ(e->Number("http_status"), cases[i].httpStatus) << cases[i].path;
        EXPECT_EQ(e->Text("result"), cases[i].received) << cases[i].path;
    }
}

TEST_F(HttpLimitTest, ABodyPastTheLimitIsAFailureAndABodyAtItArrivesWhole)
{
    // A limit of 1 MiB, 1,048,576 bytes.
    constexpr uint32_t kLimit = 1u << 20;
    Http_SetBodyLimit(kLimit);
    struct LimitCase {
        std::string path;
        double status;
    };
    const LimitCase cases[] = {
        {"/endless", -1},
        {"/length?v=" + std::to_string(kLimit + 1), -1},  // refused before any body byte
        {"/big?n=" + std::to_string(kLimit), 0},
    };
    std::vector<double> ids;
    for (const LimitCase& c : cases)
        ids.push_back(Get(Url(c.path)));
    ASSERT_TRUE(PumpUntil(game, std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const SeenEvent* e = ResultFor(game, ids[i]);
        ASSERT_NE(e, nullptr) << cases[i].path;
        EXPECT_EQ(e->Number("status"), cases[i].status) << cases[i].path;
        EXPECT_EQ(e->Number("http_status"), 200) << cases[i].path;
        // No result, even a failed one, holds more than the limit.
        EXPECT_LE(e->Text("result").size(), kLimit) << cases[i].path;
    }
    EXPECT_EQ(ResultFor(game, ids[1])->Text("result"), "");
    EXPECT_EQ(ResultFor(game, ids[2])->Text("result").size(), kLimit);
}

TEST_F(HttpLimitTest, AnEndlessBodyNeverGrowsTheBufferPastTheLimit)
{
    constexpr uint32_t kLimit = 1u << 20;
    Http_SetBodyLimit(kLimit);
    static uint32_t bufferSize, received;
    static bool cutShort;
    bufferSize = received = 0;
    cutShort = false;
    LoadSave_HttpGet(
        Url("/endless").c_str(),
        [](HTTP_REQ_CONTEXT* c, void*, int32_t* map) {
            bufferSize = c->bufferSize;
            received = c->received;
            // cutShort is read from the full context, so the context is cast to
            // HTTP_REQ_CONTEXT_FULL.
            cutShort = static_cast<HTTP_REQ_CONTEXT_FULL*>(c)->cutShort;
            *map = DsMap_CreateWithEntries(1, "http_status", double(c->httpStatus.load()), nullptr);
            return int32_t(ASYNC_EVENT_HTTP);
        },
        nullptr, nullptr);
    ASSERT_TRUE(PumpUntil(game, 1));
    // The buffer grows by halves from 131,072 bytes, never past the limit.
    EXPECT_LE(bufferSize, kLimit);
    // More than half the limit arrived, so the transfer ran up close to the limit rather than
    // stopping early.
    EXPECT_GT(received, kLimit / 2);
    EXPECT_LE(received, kLimit);
    // The transfer must be marked as cut short.
    EXPECT_TRUE(cutShort);
}

// HTTPS through a server whose certificate a throwaway CA signed.
class HttpsTest : public NetBuiltinTest {
public:
    static void SetUpTestSuite()
    {
        char pattern[] = "/tmp/https-test-XXXXXX";
        s_dir = mkdtemp(pattern);
        const std::string d = s_dir;
        NetTest_Run("cd " + d +
                    " && openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout ca.key"
                    " -out ca.pem -days 1 -subj /CN=TestCA -addext basicConstraints=critical,CA:TRUE"
                    " -addext keyUsage=keyCertSign 2>/dev/null"
                    " && openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout srv.key"
                    " -out srv.csr -subj /CN=127.0.0.1 2>/dev/null"
                    " && printf 'subjectAltName=IP:127.0.0.1\\n' > ext.txt"
                    " && openssl x509 -req -in srv.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out srv.pem"
                    " -days 1 -extfile ext.txt 2>/dev/null");
        // Given the certificate and key, the peer serves HTTPS.
        s_peer = new PeerProcess("http_peer.py", {d + "/srv.pem", d + "/srv.key"});
    }
    static void TearDownTestSuite()
    {
        delete s_peer;
        NetTest_Run("rm -rf " + s_dir);
    }
    void TearDown() override
    {
        // The variable is cleared even when a test fails midway, so the test CA is not trusted in
        // the next test.
        unsetenv("CURL_CA_BUNDLE");
        NetBuiltinTest::TearDown();
    }

    NetTestGame game;
    static PeerProcess* s_peer;
    static std::string s_dir;
};
PeerProcess* HttpsTest::s_peer = nullptr;
std::string HttpsTest::s_dir;

TEST_F(HttpsTest, TheTestCaIsTrustedAndWithoutItTheRequestFailsOnce)
{
    ASSERT_GT(s_peer->port(), 0);
    const std::string url = "https://127.0.0.1:" + std::to_string(s_peer->port()) + "/twice";
    // CURL_CA_BUNDLE points libcurl at the test CA and is set before the request starts.
    setenv("CURL_CA_BUNDLE", (s_dir + "/ca.pem").c_str(), 1);
    const double trusted = CallNumber("http_get", {Str(url.c_str())});
    ASSERT_TRUE(PumpUntil(game, 1));
    EXPECT_EQ(ResultFor(game, trusted)->Number("http_status"), 200);
    EXPECT_EQ(ResultFor(game, trusted)->Text("result"), "ok");
    // Without the CA, verification fails: status -1, http_status 0, and exactly one event for the
    // failure, two results in all.
    unsetenv("CURL_CA_BUNDLE");
    const double untrusted = CallNumber("http_get", {Str(url.c_str())});
    ASSERT_TRUE(PumpUntil(game, 2));
    EXPECT_EQ(ResultFor(game, untrusted)->Number("status"), -1);
    EXPECT_EQ(ResultFor(game, untrusted)->Number("http_status"), 0);
    EXPECT_EQ(Results(game).size(), 2u);
}

}  // namespace
