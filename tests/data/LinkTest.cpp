// The compiled-code link at load: code entries checked against the
// compiled table, variable and built-in references resolved once, and the
// global initialisation code run by PrepareGame.
#include <gmock/gmock.h>

#include "runner/core/Code.h"
#include "runner/run/PrepareGame.h"
#include "runner/object/Instance.h"
#include "tests/data/LoaderTestSupport.h"

using namespace loader_test;
using ::testing::HasSubstr;

namespace {

// Tests linking a data file's code to a compiled program. Each test installs a fixture-owned
// CompiledCodeLink as CodeLink_Current. It has two compiled functions, four variable references
// and two built-in references, and each reference list ends in a null pointer. Loading
// CompiledSampleDesc binds those references and checks the CODE entries against the function pairs
// by name and count. The compiled functions append to g_calls, which SetUp clears, so
// PrepareGame's call into them can be seen.
std::vector<std::string> g_calls;

RValue& ScriptA(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    g_calls.push_back("script a");
    return result;
}

void GlobalScript0(CInstance* self, CInstance* other)
{
    // The longer text is recorded only when self and other are both the global object and it is
    // not null.
    g_calls.push_back(self == Wad_GlobalObject && other == Wad_GlobalObject && self != nullptr ? "global init on the global object" : "global init");
}

class LinkTest : public LoaderTest {
protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        g_calls.clear();
        // The ids given here are replaced at load: hp and score become 100000 and 100001, x gets
        // 0, and tmp gets 100002.
        refs_ = {{"hp", 0}, {"score", 1}, {"x", -1}, {"tmp", -1}};
        for (CodeVariableRef& ref : refs_)
            variables_.push_back(&ref);
        // The null pointer ends the list for the loader.
        variables_.push_back(nullptr);
        builtinRefs_ = {{"show_debug_message", 0}, {"no_such_builtin", 0}};
        for (CodeBuiltinRef& ref : builtinRefs_)
            builtins_.push_back(&ref);
        builtins_.push_back(nullptr);
        link_ = CompiledCodeLink{nullptr, 0, 2, 2, 2, variables_.data(), builtins_.data(), pairs_, nullptr};
        // The loader reads the link through this pointer, so the fixture's arrays must outlive the
        // load.
        CodeLink_Current = &link_;
    }

    // The pairs are matched to code entries in order: entry 1 must carry the name
    // "kwl_GlobalScript_0".
    CompiledFunctionPair pairs_[2] = {{"kwl_Script_a", ScriptA}, {"kwl_GlobalScript_0", GlobalScript0}};
    std::vector<CodeVariableRef> refs_;
    std::vector<CodeVariableRef*> variables_;
    std::vector<CodeBuiltinRef> builtinRefs_;
    std::vector<CodeBuiltinRef*> builtins_;
    CompiledCodeLink link_{};
};

TEST_F(LinkTest, ReferencesAreResolvedOnceAtLoad)
{
    ASSERT_TRUE(Load(datafile::DataFile_Build(CompiledSampleDesc()))) << Wad_LoadError();
    EXPECT_STREQ(Variable_GetName(nullptr, VARSCOPE_GLOBAL, 100000), "hp");
    EXPECT_STREQ(Variable_GetName(nullptr, VARSCOPE_GLOBAL, 100001), "score");
    EXPECT_EQ(Wad_GlobalObject->m_slotCount, 2);
    // Game variables take the flat list in link order, built-ins keep their
    // index, other names follow.
    EXPECT_EQ(refs_[0].id, 100000);
    EXPECT_EQ(refs_[1].id, 100001);
    EXPECT_EQ(refs_[2].id, 0);
    EXPECT_EQ(refs_[3].id, 100002);
    int32_t show = -1;
    Function_Find("show_debug_message", &show);
    EXPECT_EQ(builtinRefs_[0].index, show);
    // A name that is no built-in is bound to a stand-in, never left at -1.
    ASSERT_GE(builtinRefs_[1].index, 0);
    EXPECT_STREQ(Function_Table[builtinRefs_[1].index].name, "no_such_builtin");
}

TEST_F(LinkTest, CodeEntriesThatDoNotMatchTheProgramAreRefused)
{
    // Renaming pair 1 breaks the match with code entry 1, so the load fails and names the entry.
    pairs_[1] = {"kwl_GlobalScript_9", GlobalScript0};
    EXPECT_FALSE(Load(datafile::DataFile_Build(CompiledSampleDesc())));
    EXPECT_THAT(Wad_LoadError(), HasSubstr("chunk CODE: Code entry 1 is \"kwl_GlobalScript_0\" in the data file"));
}

TEST_F(LinkTest, CodeIndexesBeyondTheCompiledTableAreRefused)
{
    datafile::DataFileDesc desc = CompiledSampleDesc();
    // A third code entry against a link built for two is refused.
    desc.code.push_back({.name = "kwl_Script_extra"});
    link_.codeCount = 2;
    EXPECT_FALSE(Load(datafile::DataFile_Build(desc)));
    EXPECT_THAT(Wad_LoadError(), HasSubstr("chunk CODE: The data file has 3 code entries but the program was built with 2"));
}

TEST_F(LinkTest, PrepareGameRunsTheGlobalInitialisationCode)
{
    ASSERT_TRUE(Load(datafile::DataFile_Build(CompiledSampleDesc()))) << Wad_LoadError();
    ASSERT_TRUE(PrepareGame());
    // PrepareGame runs the global initialisation code with the global object as both self and
    // other.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"global init on the global object"}));
    // Script 0 is bound to the first compiled pair.
    EXPECT_EQ(Script_GetByIndex(0)->compiledEntry, &pairs_[0]);
}

}  // namespace
