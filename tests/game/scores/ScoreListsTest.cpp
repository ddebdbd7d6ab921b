// The leaderboard tables on the built game: rows
// filled from the Steam event that answers a table's own request, scores
// with their point, long names cut, the friends table's ten rows, answers
// that keep a table hidden, and a table made where there is no colour pass.
#include <gtest/gtest.h>

#include <string>

#include "tests/game/scores/ScoresGame.h"

GAME_BUILTIN(draw_set_font)
GAME_BUILTIN(ds_list_find_value)
GAME_BUILTIN(ds_list_size)
GAME_BUILTIN(string_width)
GAME_BUILTIN_VARIABLE(depth)

namespace scores_test {
namespace {

constexpr int kSteamEvent = 69;
constexpr double kRequest = 77;
const std::string kLongName = "Bartholomew Featherstonehaugh-Cholmondeley";

std::string Entry(const std::string& name, double score, int rank)
{
    return "{\"name\":\"" + name + "\",\"score\":" + std::to_string(int(score)) + ",\"rank\":" + std::to_string(rank) +
           "}";
}

std::string Entries(const std::vector<std::string>& entries)
{
    std::string text = "{\"entries\":[";
    for (size_t i = 0; i < entries.size(); ++i)
        text += (i > 0 ? "," : "") + entries[i];
    return text + "]}";
}

class ScoreListsTest : public ScoresGame {
protected:
    CInstance* Table(int object)
    {
        CInstance* table = Create(object);
        game::Set(table, gv::mScoreID, kRequest);
        return table;
    }

    void Answer(const std::string& entries, double id = kRequest)
    {
        PostEvent(kSteamEvent, {{"event_type", "leaderboard_download"}, {"entries", entries}}, {{"id", id}});
    }

    static std::vector<std::string> Rows(CInstance* table, const CodeVariableRef& list)
    {
        std::vector<std::string> rows;
        const game::Value id = game::Get(table, list);
        const int size = game::Call(bi::ds_list_size, table, table, {id}).Int();
        for (int i = 0; i < size; ++i) {
            const game::Value row = game::Call(bi::ds_list_find_value, table, table, {id, i});
            rows.push_back(row.IsString() ? row.Text() : std::to_string(row.Int()));
        }
        return rows;
    }
};

TEST_F(ScoreListsTest, RowsShowScoresWithTheirPointAndNamesThatFit)
{
    CInstance* table = Table(obj::o_GlobalScoreList);
    EXPECT_FALSE(game::Get(table, gv::mDataReceived).Bool()) << "hidden until its answer";
    Answer(Entries({Entry("Ann", 1234, 1), Entry(kLongName, 50, 2), Entry("Bo", 7, 3)}));
    ASSERT_TRUE(game::Get(table, gv::mDataReceived).Bool());
    EXPECT_EQ(Rows(table, gv::mScorelist), (std::vector<std::string>{"12.34", ".50", ".7"}));
    EXPECT_EQ(Rows(table, gv::mRanklist), (std::vector<std::string>{"1", "2", "3"}));
    const std::vector<std::string> names = Rows(table, gv::mNamelist);
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0], "Ann") << "a name that fits keeps its text and gets no dots";
    // The long name is cut from its end until it fits the 120-pixel column
    // in the row font, then ends in dots.
    const game::Value font = game::Global(gv::highscoreFont);
    game::Call(bi::draw_set_font, table, table, {font.IsUndefined() ? game::Value(fnt::fnt_small) : font});
    const auto width = [&](const std::string& text) {
        return game::Call(bi::string_width, table, table, {text.c_str()}).Real();
    };
    ASSERT_GT(width(kLongName), 120);
    ASSERT_GE(names[1].size(), 4u);
    EXPECT_EQ(names[1].substr(names[1].size() - 3), "...");
    const std::string kept = names[1].substr(0, names[1].size() - 3);
    EXPECT_EQ(kLongName.compare(0, kept.size(), kept), 0) << names[1];
    EXPECT_LE(width(kept), 120);
    EXPECT_GT(width(kLongName.substr(0, kept.size() + 1)), 120) << "no more is cut than needed";
}

TEST_F(ScoreListsTest, TheFriendsTableKeepsTenRowsTheGlobalTableAll)
{
    std::vector<std::string> fifteen;
    for (int i = 1; i <= 15; ++i)
        fifteen.push_back(Entry("P" + std::to_string(i), 100 * i, i));
    const struct {
        int object;
        size_t rows;
    } cases[] = {{obj::o_FriendScoreList, 10}, {obj::o_GlobalScoreList, 15}};
    for (const auto& c : cases) {
        CInstance* table = Table(c.object);
        Answer(Entries(fifteen));
        EXPECT_EQ(Rows(table, gv::mNamelist).size(), c.rows) << c.object;
        EXPECT_EQ(Rows(table, gv::mScorelist).size(), c.rows) << c.object;
    }
}

TEST_F(ScoreListsTest, AnswersThatAreNotTheTablesEntriesLeaveItHidden)
{
    const struct {
        const char* entries;
        double id;
        bool shown;
    } cases[] = {
        {"{\"entries\":[]}", kRequest, true},           // zero entries: only the caption
        {"{\"entries\":[]}", kRequest + 1, false},      // another request's answer
        {"not json", kRequest, false},                  // a failed download
        {"{\"entries\":5}", kRequest, false},           // entries that are no list
        {"{\"entries\":[1,\"x\",[2]]}", kRequest, true},  // items that are no entries
        {"[1,2]", kRequest, false},
    };
    for (const auto& c : cases) {
        CInstance* table = Table(obj::o_GlobalScoreList);
        Answer(c.entries, c.id);
        EXPECT_EQ(game::Get(table, gv::mDataReceived).Bool(), c.shown) << c.entries;
        EXPECT_TRUE(Rows(table, gv::mNamelist).empty()) << c.entries;
        EXPECT_TRUE(NoErrorSinceLastCheck()) << c.entries;
    }
    // A download that failed answers the number 0 for its entries.
    CInstance* table = Table(obj::o_FriendScoreList);
    PostEvent(kSteamEvent, {{"event_type", "leaderboard_download"}}, {{"id", kRequest}, {"entries", 0}});
    EXPECT_FALSE(game::Get(table, gv::mDataReceived).Bool());
    EXPECT_TRUE(NoErrorSinceLastCheck());
}

// A table made in a room without the colour pass must not read the pass's
// depth; it keeps its own and draws its rows.
TEST_F(ScoreListsTest, ATableWithoutTheColourPassKeepsItsDepth)
{
    CInstance* table = Table(obj::o_GlobalScoreList);
    EXPECT_TRUE(NoErrorSinceLastCheck());
    EXPECT_EQ(Real(table, bv::depth), 0);
    Answer(Entries({Entry("Ann", 1234, 1)}));
    Frame();
    EXPECT_TRUE(NoErrorSinceLastCheck()) << "its rows draw";

    game::Set(Create(obj::o_GfxPostprocessing), bv::depth, -500);
    EXPECT_EQ(Real(Table(obj::o_FriendScoreList), bv::depth), -501);
}

}  // namespace
}  // namespace scores_test
