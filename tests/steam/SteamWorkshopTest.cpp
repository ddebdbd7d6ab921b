// Workshop items through the stand-in library, which keeps items with
// their install and download state and answers every asynchronous call
// after a scripted delay inside its callback run: item events, installed
// folders opened to the file built-ins once, item updates, queries with
// their result lists, details and downloads kept inside the save area.

#include <unistd.h>

#include "runner/support/AllowedPaths.h"
#include "runner/support/AsyncRequest.h"
#include "runner/net/SteamUGC.h"
#include "steam/SteamServiceFixture.h"

namespace {

using AddItem = void (*)(uint64_t, const char*, uint32_t, const char*, bool);

// SetUp prepares the service, then registers the items that AddItems gives before the start so the
// start's scan of subscriptions sees them. It then starts the service and sets a one-step answer
// delay that applies only to the test's own calls.
class SteamWorkshopTest : public SteamServiceFixture {
protected:
    void SetUp() override
    {
        Prepare();
        workshop = root + "/workshop";
        addItem = Control<AddItem>("SteamDouble_AddItem");
        AddItems();
        Start();
        Control<void (*)(int)>("SteamDouble_SetAnswerDelay")(1);
    }
    void TearDown() override
    {
        // The save whitelist is cleared here before the base teardown, so the next test starts
        // with an empty whitelist.
        File_ClearWhitelists();
        SteamServiceFixture::TearDown();
    }
    // Items the library knows before the start.
    virtual void AddItems() {}

    // Two passes: the stand-in answers one pass late.
    std::vector<SteamEvent> Answers()
    {
        // With a delay of 1, an answer is queued during one step's callback run and delivered in
        // the next, so two steps are needed before the finished requests are taken.
        Steam_Tick();
        Steam_Tick();
        return TakeSteamEvents();
    }
    bool Whitelisted(const std::string& folder)
    {
        // True when the path is covered by an entry of the save whitelist, which also holds for a
        // file inside a listed folder.
        return File_IsWhitelistedFolder(File_SaveWhitelist, folder.c_str());
    }
    int WhitelistEntries()
    {
        int n = 0;
        // The whitelist is a singly linked list, so it is counted by walking next until null.
        for (const WhitelistEntry* e = File_SaveWhitelist; e != nullptr; e = e->next)
            ++n;
        return n;
    }
    // Returns the request id or handle a builtin hands back, as a number.
    double Id(const char* name, ArgList args) { return Number(name, std::move(args)); }

    std::string workshop;
    AddItem addItem = nullptr;
};

// Workshop ids and handles are passed as 64-bit integers so that large values keep their exact
// value.
RValue Int64(int64_t value) { return Raw(VALUE_INT64, value); }

// Subscribed items: 11 installed, 12 installed as one legacy file, 13 not
// installed; 14 installed but not subscribed.
class SteamWorkshopStartTest : public SteamWorkshopTest {
protected:
    // Item 12 is a legacy item whose recorded folder is a file path, item 13 is subscribed but not
    // installed, and item 14 is installed but not subscribed.
    void AddItems() override
    {
        addItem(11, "Eleven", k_EItemStateInstalled, (workshop + "/11").c_str(), true);
        addItem(12, "Twelve", k_EItemStateInstalled | k_EItemStateLegacyItem, (workshop + "/12/item.bin").c_str(),
                true);
        addItem(13, "Thirteen", 0, "", true);
        addItem(14, "Fourteen", k_EItemStateInstalled, (workshop + "/14").c_str(), false);
        // Swapped before the start in SetUp, so the debug line the start writes is captured.
        DebugConsole = &debugLog;
    }
    void TearDown() override
    {
        DebugConsole = savedDebug;
        SteamWorkshopTest::TearDown();
    }
    TErrStreamConsole debugLog;
    // Initialised when the fixture is built, before AddItems replaces DebugConsole, so TearDown
    // can put the original back.
    tagIConsole* savedDebug = DebugConsole;
};

// SetUp already started the service and cleared its lines, so the service and the whitelist are
// reset and the service is started again, with no answer delay, to read the start's log.
TEST_F(SteamWorkshopStartTest, StartOpensTheFoldersOfSubscribedInstalledItems)
{
    // The start's lines were taken by the fixture: start again to read them.
    Control<void (*)(int)>("SteamDouble_SetAnswerDelay")(0);
    Steam_ResetGlobals();
    File_ClearWhitelists();
    ClearLog();
    debugLog.length = 0;
    debugLog.text[0] = '\0';
    Steam_Init(480, bin_.string());
    const std::string logged = TakeLog();
    // Only items that are both subscribed and installed are opened: 11, and 12 through its folder
    // rather than its file. 13 is not installed and 14 is not subscribed. "Found 3" counts the
    // subscribed items.
    EXPECT_NE(logged.find("Steam - Steam_UGC_Init()\nFound 3 subscribed items\n"
                          "Adding Workshop Item to whitelist: " + workshop + "/11\n"
                          "Adding Workshop Item to whitelist: " + workshop + "/12\n"
                          "g_bSteamInitialised being set to true"),
              std::string::npos)
        << logged;
    // The user's id identifies the player: only the debug log has it.
    EXPECT_EQ(logged.find("user id"), std::string::npos);
    // The user id goes only to the debug console and never to the main log.
    EXPECT_STREQ(debugLog.Text(), "Logged in steam user id 22202\n");
    EXPECT_TRUE(Whitelisted(workshop + "/11/level.dat"));
    EXPECT_TRUE(Whitelisted(workshop + "/12"));
    EXPECT_FALSE(Whitelisted(workshop + "/14"));
    // Exactly two entries: one for 11 and one for 12.
    EXPECT_EQ(WhitelistEntries(), 2);
    Steam_Tick();  // the user's stats
    TakeLog();

    // Installs of this game's items are reported, opened once and posted.
    auto install = Control<void (*)(uint64_t, const char*, bool)>("SteamDouble_InstallItem");
    // Installing 13 logs the install and opens its folder. 11 is logged too, but it is already
    // open and adds no entry, so three entries remain. The install for app 999 belongs to another
    // game and posts nothing.
    install(13, (workshop + "/13").c_str(), false);
    install(11, (workshop + "/11").c_str(), false);
    const ItemInstalled_t otherGame{999, 15};
    Control<void (*)(int, const void*, int)>("SteamDouble_PostCallback")(ItemInstalled_t::k_iCallback, &otherGame,
                                                                         sizeof otherGame);
    const std::vector<SteamEvent> events = Answers();
    EXPECT_EQ(TakeLog(), "SteamUGC - an item was installed (d)\n"
                         "Adding Workshop Item to whitelist: " + workshop + "/13\n"
                         "SteamUGC - an item was installed (b)\n");
    EXPECT_EQ(WhitelistEntries(), 3);
    ASSERT_EQ(events.size(), 2u);
    for (const SteamEvent& event : events) {
        EXPECT_EQ(event.kind, ASYNC_EVENT_STEAM);
        EXPECT_EQ(event.text.at("event_type"), "ugc_item_installed");
        // Install events carry no request id, unlike answers to the script's own calls; the item
        // id comes as an exact int64.
        EXPECT_EQ(event.number.count("id"), 0u);
    }
    EXPECT_EQ(events[0].int64.at("published_file_id"), 13);
    EXPECT_EQ(events[1].int64.at("published_file_id"), 11);
}

TEST_F(SteamWorkshopStartTest, SubscribedItemsAreListed)
{
    // Only the three subscribed items count; 14 does not.
    EXPECT_EQ(Number("steam_ugc_num_subscribed_items"), 3);
    const int32_t list = DsList_Create();
    // The 99 placed first must be cleared, so the list ends with exactly 11, 12 and 13, as int64
    // values in that order.
    DsList_AddInt64(list, 99);  // cleared first
    EXPECT_EQ(Number("steam_ugc_get_subscribed_items", Args(Real(list))), 3);
    CDS_List* items = DsList_GetChecked(list);
    ASSERT_EQ(items->GetSize(), 3);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(Value_Kind(items->GetItem(i)), uint32_t(VALUE_INT64));
        EXPECT_EQ(items->GetItem(i)->v64, 11 + i);
    }
    // A list id that does not exist gives 0.
    EXPECT_EQ(Number("steam_ugc_get_subscribed_items", Args(Real(-1))), 0);
}

TEST_F(SteamWorkshopStartTest, SubscribingAnswersAndReportsTheChange)
{
    // Request ids are handed out in call order: k for the subscribe and k + 1 for the unsubscribe.
    const int32_t k = Async_NextRequestId();
    EXPECT_EQ(Id("steam_ugc_subscribe_item", Args(Int64(21))), k);
    EXPECT_EQ(Id("steam_ugc_unsubscribe_item", Args(Int64(11))), k + 1);
    EXPECT_EQ(Calls(), "SubscribeItem 21\nUnsubscribeItem 11\n");
    // With the delay, the first step yields nothing. The next two bring each call's answer
    // followed by the change event it caused.
    Steam_Tick();
    EXPECT_TRUE(TakeSteamEvents().empty());
    const std::vector<SteamEvent> events = Answers();
    EXPECT_EQ(TakeLog(), "Steam UGC - an item was subscribed (21)\nSteam UGC - an item was unsubscribed (11)\n");
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].text.at("event_type"), "ugc_subscribe_item");
    EXPECT_EQ(events[0].number.at("id"), k);
    EXPECT_EQ(events[0].number.at("result"), 1);
    EXPECT_EQ(events[0].int64.at("published_file_id"), 21);
    EXPECT_EQ(events[1].text.at("event_type"), "ugc_item_subscribed");
    // Change events hold only event_type and published_file_id.
    EXPECT_EQ(events[1].keys.size(), 2u);  // no id
    EXPECT_EQ(events[2].text.at("event_type"), "ugc_unsubscribe_item");
    EXPECT_EQ(events[2].number.at("id"), k + 1);
    EXPECT_EQ(events[2].int64.at("published_file_id"), 11);
    EXPECT_EQ(events[3].text.at("event_type"), "ugc_item_unsubscribed");
    // 11 left and 21 joined, so the count stays at 3.
    EXPECT_EQ(Number("steam_ugc_num_subscribed_items"), 3);  // 12, 13 and 21
}

TEST_F(SteamWorkshopStartTest, InstallAndDownloadStateFillTheScriptsMap)
{
    const int32_t map = DsMap_Create();
    // The script's map gets three keys. A legacy item reports the file path itself as its folder,
    // with legacy_item 1.
    EXPECT_EQ(Number("steam_ugc_get_item_install_info", Args(Int64(12), Real(map))), 1);
    SteamEvent info = ReadSteamMap(map);
    EXPECT_EQ(info.keys.size(), 3u);
    EXPECT_EQ(info.number.at("legacy_item"), 1);
    EXPECT_EQ(info.text.at("folder"), workshop + "/12/item.bin");
    EXPECT_EQ(Number("steam_ugc_get_item_install_info", Args(Int64(14), Real(map))), 1);
    EXPECT_EQ(ReadSteamMap(map).number.at("legacy_item"), 0);
    // Reading the install info of 14 opens its folder, even though the start skipped it as
    // unsubscribed.
    EXPECT_TRUE(Whitelisted(workshop + "/14"));  // read install information opens the folder
    // An item that is not installed returns 0 and leaves the map with none of the previous item's
    // keys.
    EXPECT_EQ(Number("steam_ugc_get_item_install_info", Args(Int64(13), Real(map))), 0);
    EXPECT_TRUE(ReadSteamMap(map).keys.empty());
    // Map id -1 does not change the answer for an installed item.
    EXPECT_EQ(Number("steam_ugc_get_item_install_info", Args(Int64(11), Real(-1))), 1);

    // Download progress is scripted at 300 of 1000 bytes, and 13 is added again as needing an
    // update and downloading; each state flag then becomes its own 0/1 key next to the byte
    // counts.
    Control<void (*)(uint64_t, uint64_t, uint64_t)>("SteamDouble_SetDownloadInfo")(13, 300, 1000);
    addItem(13, "Thirteen", k_EItemStateNeedsUpdate | k_EItemStateDownloading, "", true);
    EXPECT_EQ(Number("steam_ugc_get_item_update_info", Args(Int64(13), Real(map))), 1);
    info = ReadSteamMap(map);
    const std::map<std::string, double> expected = {
        {"needs_update", 1}, {"is_downloading", 1}, {"bytes_downloaded", 300}, {"bytes_total", 1000},
        {"is_legacy", 0},    {"is_download_pending", 0}, {"is_installed", 0}};
    EXPECT_EQ(info.number, expected);
    // Item 11, which neither needs an update nor is downloading, returns 0 and leaves the map
    // empty.
    EXPECT_EQ(Number("steam_ugc_get_item_update_info", Args(Int64(11), Real(map))), 0);
    EXPECT_TRUE(ReadSteamMap(map).keys.empty());
}

TEST_F(SteamWorkshopTest, CreatingAndUpdatingAnItem)
{
    // Judging by the events checked below, this makes the create answer result 1 with the legal
    // agreement flag set, and the update answer result 2.
    Control<void (*)(int32_t, int32_t, int32_t, bool)>("SteamDouble_ScriptUGC")(1, 2, 1, true);
    const int32_t k = Async_NextRequestId();
    EXPECT_EQ(Id("steam_ugc_create_item", Args(Real(480), Real(0))), k);
    RValue update = calls_->Call("steam_ugc_start_item_update", Args(Real(480), Int64(7000)));
    EXPECT_EQ(Value_Kind(&update), uint32_t(VALUE_INT64));
    // The update handle 300 comes back as an int64, and the setters below pass it in.
    EXPECT_EQ(update.v64, 300);
    EXPECT_EQ(Number("steam_ugc_set_item_title", Args(Int64(300), ::Text("Title"))), 1);
    EXPECT_EQ(Number("steam_ugc_set_item_description", Args(Int64(300), ::Text("Words"))), 1);
    EXPECT_EQ(Number("steam_ugc_set_item_visibility", Args(Int64(300), Real(2))), 1);
    // A setter on handle 0 still reaches the library and returns the library's refusal, 0.
    EXPECT_EQ(Number("steam_ugc_set_item_title", Args(Int64(0), ::Text("T"))), 0);  // the library refuses
    // Only the texts of the array are tags; without any nothing is called.
    RValue tags = ArrayOf(Args(Real(5), ::Text("maps"), ::Text("hard")));
    EXPECT_EQ(Number("steam_ugc_set_item_tags", Args(Int64(300), tags)), 1);
    // An array with no texts, or a value that is not an array, returns 0 and calls nothing, which
    // the call list confirms.
    EXPECT_EQ(Number("steam_ugc_set_item_tags", Args(Int64(300), NumberArray({1, 2}))), 0);
    EXPECT_EQ(Number("steam_ugc_set_item_tags", Args(Int64(300), Real(3))), 0);
    EXPECT_EQ(Calls(), "CreateItem 480 0\nStartItemUpdate 480 7000\nSetItemTitle 300 Title\n"
                       "SetItemDescription 300 Words\nSetItemVisibility 300 2\nSetItemTitle 0 T\n"
                       "SetItemTags 300 maps|hard\n");

    // Submitting takes the next request id; both answers arrive in call order after two steps.
    EXPECT_EQ(Id("steam_ugc_submit_item_update", Args(Int64(300), ::Text("first"))), k + 1);
    const std::vector<SteamEvent> events = Answers();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].text.at("event_type"), "ugc_create_item");
    EXPECT_EQ(events[0].number.at("id"), k);
    EXPECT_EQ(events[0].number.at("result"), 1);
    EXPECT_EQ(events[0].number.at("legal_agreement_required"), 1);
    EXPECT_EQ(events[0].int64.at("published_file_id"), 7000);
    EXPECT_EQ(events[1].text.at("event_type"), "ugc_update_item");
    EXPECT_EQ(events[1].number.at("id"), k + 1);
    EXPECT_EQ(events[1].number.at("result"), 2);
    EXPECT_EQ(events[1].keys.size(), 4u);
}

// Content folders and preview files are looked up in the save area first, then in the game folder.
// "content" exists in both and resolves to the save area, while "bundled" and "title.png" exist
// only in the game folder. A missing name logs an error, returns 0 and calls nothing.
TEST_F(SteamWorkshopTest, ContentAndPreviewComeFromTheSaveAreaFirst)
{
    std::filesystem::create_directories(save + "/content");
    std::filesystem::create_directories(game + "/content");
    std::filesystem::create_directories(game + "/bundled");
    Write(save + "/shot.png", "saved");
    Write(game + "/shot.png", "shipped");
    Write(game + "/title.png", "shipped");
    struct Case {
        const char* builtin;
        const char* name;
        double result;
        std::string log;
        std::string call;
    };
    const Case cases[] = {
        {"steam_ugc_set_item_content", "content", 1,
         "Found content directory: " + save + "/content\nSetItemContent result=1\n",
         "SetItemContent 300 " + save + "/content\n"},
        {"steam_ugc_set_item_content", "bundled", 1,
         "Found content directory: " + game + "/bundled\nSetItemContent result=1\n",
         "SetItemContent 300 " + game + "/bundled\n"},
        {"steam_ugc_set_item_content", "missing", 0, "ERROR:failed to find content directory missing\n", ""},
        {"steam_ugc_set_item_preview", "shot.png", 1,
         "found preview file: " + save + "/shot.png\nSetItemPreview result=1\n",
         "SetItemPreview 300 " + save + "/shot.png\n"},
        {"steam_ugc_set_item_preview", "title.png", 1,
         "found preview file: " + game + "/title.png\nSetItemPreview result=1\n",
         "SetItemPreview 300 " + game + "/title.png\n"},
        {"steam_ugc_set_item_preview", "none.png", 0, "ERROR:failed to find preview file none.png\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Number(c.builtin, Args(Int64(300), ::Text(c.name))), c.result);
        EXPECT_EQ(TakeLog(), c.log);
        EXPECT_EQ(Calls(), c.call);
    }
}

// Statuses 0, 3 and 5 get their names, while 6 and -1 read "unknown". The "stale" key placed first
// is gone, so the map is emptied before the four keys are written.
TEST_F(SteamWorkshopTest, UpdateProgressAlwaysHoldsFourKeys)
{
    auto progress = Control<void (*)(int32_t, uint64_t, uint64_t)>("SteamDouble_SetUpdateProgress");
    const int32_t map = DsMap_Create();
    DsMap_AddReal(map, "stale", 1);
    struct Case {
        int32_t status;
        const char* text;
    };
    const Case cases[] = {{0, "Invalid"}, {3, "UploadingContent"}, {5, "CommittingChanges"}, {6, "unknown"},
                          {-1, "unknown"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        progress(c.status, 25, 100);
        EXPECT_EQ(Number("steam_ugc_get_item_update_progress", Args(Int64(300), Real(map))), 1);
        const SteamEvent values = ReadSteamMap(map);
        EXPECT_EQ(values.keys.size(), 4u);
        EXPECT_EQ(values.number.at("status_code"), c.status);
        EXPECT_EQ(values.text.at("status_string"), c.text);
        EXPECT_EQ(values.number.at("bytes_processed"), 25);
        EXPECT_EQ(values.number.at("bytes_total"), 100);
    }
    progress(1, 50, 100);
    // With map -1 the call still returns 1, and the earlier map keeps its last values.
    EXPECT_EQ(Number("steam_ugc_get_item_update_progress", Args(Int64(300), Real(-1))), 1);
    EXPECT_EQ(ReadSteamMap(map).number.at("bytes_processed"), 25);  // untouched
}

// Two items the library can describe.
class SteamWorkshopQueryTest : public SteamWorkshopTest {
protected:
    // Neither item is installed or subscribed; they exist so that queries and details have
    // something to describe.
    void AddItems() override
    {
        addItem(41, "Forty-one", 0, "", false);
        addItem(42, "Forty-two", 0, "", false);
    }
};

// The plain forms fill in the current user (22202) as owner and 0 and 480 as the app ids; the ex
// forms take these from the script's arguments. Handles come back as int64 in order: 900, 901, and
// so on.
TEST_F(SteamWorkshopQueryTest, QueriesAreBuiltWithTheirFilters)
{
    struct Case {
        const char* builtin;
        std::vector<double> args;
        const char* call;
    };
    const Case queries[] = {
        {"steam_ugc_create_query_user", {1, 2, 3, 4}, "CreateQueryUserUGCRequest 22202 1 2 3 0 480 4\n"},
        {"steam_ugc_create_query_user_ex", {1, 2, 3, 4, 77, 5, 6}, "CreateQueryUserUGCRequest 77 1 2 3 5 6 4\n"},
        {"steam_ugc_create_query_all", {7, 8, 9}, "CreateQueryAllUGCRequest 7 8 0 480 9\n"},
        {"steam_ugc_create_query_all_ex", {7, 8, 9, 10, 11}, "CreateQueryAllUGCRequest 7 8 10 11 9\n"},
    };
    int64_t handle = 900;
    for (const Case& c : queries) {
        SCOPED_TRACE(c.builtin);
        RValue query = calls_->Call(c.builtin, c.args);
        EXPECT_EQ(Value_Kind(&query), uint32_t(VALUE_INT64));
        EXPECT_EQ(query.v64, handle++);
        EXPECT_EQ(Calls(), c.call);
    }

    struct Filter {
        const char* builtin;
        const char* text;  // null: the number
        double number;
        const char* call;
    };
    const Filter filters[] = {
        {"steam_ugc_query_add_required_tag", "maps", 0, "AddRequiredTag 900 maps\n"},
        {"steam_ugc_query_add_excluded_tag", "ugly", 0, "AddExcludedTag 900 ugly\n"},
        {"steam_ugc_query_set_cloud_filename_filter", "a.dat", 0, "SetCloudFileNameFilter 900 a.dat\n"},
        {"steam_ugc_query_set_match_any_tag", nullptr, 1, "SetMatchAnyTag 900 1\n"},
        {"steam_ugc_query_set_search_text", "castle", 0, "SetSearchText 900 castle\n"},
        {"steam_ugc_query_set_ranked_by_trend_days", nullptr, 7, "SetRankedByTrendDays 900 7\n"},
        {"steam_ugc_query_set_return_long_description", nullptr, 1, "SetReturnLongDescription 900 1\n"},
        {"steam_ugc_query_set_return_total_only", nullptr, 0, "SetReturnTotalOnly 900 0\n"},
        {"steam_ugc_query_set_allow_cached_response", nullptr, 60, "SetAllowCachedResponse 900 60\n"},
    };
    for (const Filter& f : filters) {
        SCOPED_TRACE(f.builtin);
        // Every filter goes to handle 900 and returns 1. A text filter is given its text, the
        // others a number.
        EXPECT_EQ(Number(f.builtin, Args(Int64(900), f.text != nullptr ? ::Text(f.text) : Real(f.number))), 1);
        EXPECT_EQ(Calls(), f.call);
    }
}

TEST_F(SteamWorkshopQueryTest, QueryAnswersListTheItemsAndReleaseTheQuery)
{
    auto script = Control<void (*)(int32_t, int32_t, int32_t, bool)>("SteamDouble_ScriptUGC");
    const int32_t k = Async_NextRequestId();
    // After the answer, the query is released.
    EXPECT_EQ(Id("steam_ugc_send_query", Args(Int64(900))), k);
    std::vector<SteamEvent> events = Answers();
    EXPECT_EQ(Calls(), "SendQueryUGCRequest 900\nReleaseQueryUGCRequest 900\n");
    ASSERT_EQ(events.size(), 1u);
    const SteamEvent& answer = events[0];
    EXPECT_EQ(answer.text.at("event_type"), "ugc_query");
    EXPECT_EQ(answer.number.at("id"), k);
    EXPECT_EQ(answer.number.at("result"), 1);
    EXPECT_EQ(answer.number.at("num_results"), 2);
    EXPECT_EQ(answer.number.at("total_matching"), 7);
    EXPECT_EQ(answer.int64.at("ugc_query_handle"), 900);
    EXPECT_EQ(answer.number.at("cached_data"), 0);
    const std::vector<SteamEvent>& items = answer.lists.at("results_list");
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1].text.at("title"), "Forty-two");
    const SteamEvent& item = items[0];
    // Each listed item's map holds 27 keys, whose ids are kept exactly as int64.
    EXPECT_EQ(item.keys.size(), 27u);
    EXPECT_EQ(item.int64.at("published_file_id"), 41);
    EXPECT_EQ(item.text.at("title"), "Forty-one");
    EXPECT_EQ(item.text.at("description"), "about Forty-one");
    EXPECT_EQ(uint64_t(item.int64.at("steam_id_owner")), 76561197960265728ull + 41);
    EXPECT_EQ(item.number.at("account_id_owner"), 41);
    EXPECT_EQ(item.int64.at("handle_file"), 0x100000000ll + 41);
    EXPECT_EQ(item.text.at("tags"), "maps,hard");
    EXPECT_EQ(item.text.at("filename"), "level.dat");
    EXPECT_EQ(item.text.at("url"), "https://example.org/item");
    EXPECT_EQ(item.number.at("score"), 0.75);
    EXPECT_EQ(item.number.at("time_added_to_user_list"), 3000);
    EXPECT_EQ(item.number.at("accepted_for_use"), 1);

    // A failed query lists nothing; one lost on the way reads as result 0.
    script(1, 1, 2, false);
    Id("steam_ugc_send_query", Args(Int64(901)));
    events = Answers();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].number.at("result"), 2);
    EXPECT_EQ(events[0].lists.count("results_list"), 0u);
    EXPECT_EQ(Calls(), "SendQueryUGCRequest 901\nReleaseQueryUGCRequest 901\n");
    script(1, 1, 1, false);
    Control<void (*)(int)>("SteamDouble_FailNextAnswers")(1);
    Id("steam_ugc_send_query", Args(Int64(902)));
    events = Answers();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].number.at("result"), 0);
    EXPECT_EQ(events[0].lists.count("results_list"), 0u);
}

TEST_F(SteamWorkshopQueryTest, ItemDetailsCarryTheItemWhenFound)
{
    const int32_t k = Async_NextRequestId();
    // The found item's keys are merged into the event map, sharing its "result" key. The unknown
    // item 99 answers result 9 with only the four base keys.
    EXPECT_EQ(Id("steam_ugc_request_item_details", Args(Int64(42), Real(60))), k);
    EXPECT_EQ(Id("steam_ugc_request_item_details", Args(Int64(99), Real(0))), k + 1);
    const std::vector<SteamEvent> events = Answers();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].text.at("event_type"), "ugc_item_details");
    EXPECT_EQ(events[0].number.at("id"), k);
    EXPECT_EQ(events[0].number.at("result"), 1);
    EXPECT_EQ(events[0].number.at("cached_data"), 1);
    EXPECT_EQ(events[0].text.at("title"), "Forty-two");
    EXPECT_EQ(events[0].keys.size(), 4u + 27u - 1u);  // the item's "result" is the event's
    EXPECT_EQ(events[1].number.at("result"), 9);
    EXPECT_EQ(events[1].keys.size(), 4u);
}

TEST_F(SteamWorkshopTest, DownloadsLandInsideTheSaveAreaOnly)
{
    const int32_t k = Async_NextRequestId();
    // The backslash becomes a slash and the file lands under the save area, while the event keeps
    // the name as the script gave it.
    EXPECT_EQ(Id("steam_ugc_download", Args(Int64(555), ::Text("dl\\level.dat"))), k);
    EXPECT_EQ(Calls(), "UGCDownloadToLocation 555 " + save + "/dl/level.dat 0\n");
    const std::vector<SteamEvent> events = Answers();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].text.at("event_type"), "ugc_download");
    EXPECT_EQ(events[0].number.at("id"), k);
    EXPECT_EQ(events[0].number.at("result"), 1);
    EXPECT_EQ(events[0].text.at("original_filename"), "original.dat");
    EXPECT_EQ(events[0].text.at("dest_filename"), "dl\\level.dat");
    EXPECT_EQ(events[0].int64.at("ugc_handle"), 555);

    // A name that would put the file anywhere else is refused before the
    // library is asked, and takes no request id.
    std::filesystem::create_directories(root + "/outside");
    std::filesystem::create_directories(save);
    // A link inside the save area that points outside it must be refused as well, so that the
    // destination cannot leave the area through it.
    ASSERT_EQ(symlink((root + "/outside").c_str(), (save + "/link").c_str()), 0);
    // Each of these is refused: parent steps written with slashes or backslashes, an absolute
    // path, an empty name, and a path through the link.
    const char* refused[] = {"../escape.dat", "a/../../b.dat", "..\\x.dat", "/etc/passwd", "", "link/x.dat"};
    for (const char* name : refused) {
        SCOPED_TRACE(name);
        const int32_t next = Async_NextRequestId();
        EXPECT_EQ(Id("steam_ugc_download", Args(Int64(555), ::Text(name))), -1);
        EXPECT_EQ(TakeLog(), std::string("steam_ugc_download: refusing destination '") + name +
                                 "': it must name a file inside the save area\n");
        EXPECT_EQ(Calls(), "");
        // A refused name uses up no request id.
        EXPECT_EQ(Async_NextRequestId(), next);
    }
}

// A call the library refuses (handle 0) still gets an id but registers no waiter. Shutting down
// the workshop while two calls wait unregisters them and the three item-event callbacks, so no
// answer is delivered.
TEST_F(SteamWorkshopTest, UnansweredCallsPostNothing)
{
    auto registered = Control<int (*)()>("SteamDouble_RegisteredCount");
    const int idle = registered();
    // Refused by the library (handle 0): the id is still given, nothing waits.
    Control<void (*)(bool)>("SteamDouble_RefuseUGCCalls")(true);
    const int32_t k = Async_NextRequestId();
    EXPECT_EQ(Id("steam_ugc_create_item", Args(Real(480), Real(0))), k);
    EXPECT_EQ(Id("steam_ugc_subscribe_item", Args(Int64(5))), k + 1);
    EXPECT_EQ(registered(), idle);
    EXPECT_TRUE(Answers().empty());

    // Shut down while waiting: the answers find nobody.
    Control<void (*)(bool)>("SteamDouble_RefuseUGCCalls")(false);
    Id("steam_ugc_create_item", Args(Real(480), Real(0)));
    Id("steam_ugc_send_query", Args(Int64(900)));
    EXPECT_EQ(registered(), idle + 2);
    Steam_UGC_Shutdown();
    EXPECT_EQ(registered(), idle - 3);  // the three item callbacks too
    EXPECT_TRUE(Answers().empty());
}

// A client without the workshop interface.
class SteamWithoutWorkshopTest : public SteamServiceFixture {
protected:
    // The workshop interface is withheld before the start; the start logs that it is missing and
    // still finishes.
    void SetUp() override
    {
        Prepare();
        Control<void (*)(const char*)>("SteamDouble_Withhold")("STEAMUGC");
        Steam_Init(480, bin_.string());
    }
};

TEST_F(SteamWithoutWorkshopTest, WorkshopBuiltinsAnswerWithoutIt)
{
    EXPECT_NE(Logged().find("Steam - Steam_UGC_Init()\nSteamUGC is NULL, stopping init\n"), std::string::npos);
    ASSERT_TRUE(Steam_IsInitialised());
    // Without the interface, request ids and query handles come back as -1, and counts and setters
    // as 0.
    EXPECT_EQ(Number("steam_ugc_create_item", Args(Real(480), Real(0))), -1);
    EXPECT_EQ(Number("steam_ugc_num_subscribed_items"), 0);
    EXPECT_EQ(Number("steam_ugc_set_item_title", Args(Int64(1), ::Text("T"))), 0);
    RValue query = calls_->Call("steam_ugc_create_query_all", Args(Real(0), Real(0), Real(1)));
    EXPECT_EQ(Value_Kind(&query), uint32_t(VALUE_INT64));
    EXPECT_EQ(query.v64, -1);
    // The download goes through the cloud interface, which is there.
    EXPECT_GE(Number("steam_ugc_download", Args(Int64(1), ::Text("a.dat"))), 0);
}

}  // namespace
