// Containers a script fills one value at a time, through byte code run by
// the real runner: an array a million stores long, a two-dimensional array
// grown a row at a time, and the stack, queue, priority queue and list of
// the data structures. Each fill grew its storage by a fixed step (one
// value for arrays, sixteen for the stack and queues), a quadratic cost
// that never finished at these sizes; the checks read back the lengths,
// the edges and the middle, and that copy-on-write still parts a grown
// array from its copy.
#include <gmock/gmock.h>

#include "tests/common/AsmGame.h"
#include "tests/vm/VmTestSupport.h"

namespace {

constexpr const char* kShow = "call.i show_debug_message 1\npopz.v\n";

// `setup`, then `body` for local.i = 0 .. count - 1, then `after`.
std::string CountedLoop(const std::string& setup, const std::string& body, int count, const std::string& after)
{
    return setup + "push.i.e 0\nconv.i.v\npop.v.v local.i\n" + "top:\npush.v local.i\npush.i " +
           std::to_string(count) + "\nset.i.v lt\nbf done\n" + body +
           "push.v local.i\npush.i.e 1\nadd.i.v\npop.v.v local.i\nb top\ndone:\n" + after;
}

// Prints the result of calling `function` on local `name` and then on the
// extra arguments given (pushed last argument first).
std::string ShowCall(const std::string& function, const std::string& name, const std::string& extra = "",
                     int extraCount = 0)
{
    return extra + "push.v local." + name + "\ncall.i " + function + " " + std::to_string(1 + extraCount) + "\n" +
           kShow;
}

std::string ShowElement(const std::string& name, int index)
{
    return "push.i " + std::to_string(index) + "\npush.v local." + name + "[]\n" + kShow;
}

struct GrowthCase {
    const char* name;
    std::string code;
    const char* printed;
};

std::vector<GrowthCase> GrowthCases()
{
    const std::string pushI = "push.v local.i\n";
    return {
        // Flat indices run on into the next row every 32,000 elements, so
        // a million stores fill 31 rows and 8,000 elements of a 32nd.
        {"array",
         CountedLoop("", "push.v local.i\npush.v local.i\nconv.v.i\npop.v.v local.a[]\n", 1000000,
                     ShowCall("array_height_2d", "a") + ShowCall("array_length_1d", "a") +
                         ShowCall("array_length_2d", "a", "push.i 31\nconv.i.v\n", 1) + ShowElement("a", 0) +
                         ShowElement("a", 500000) + ShowElement("a", 999999) +
                         // b = a; b[1000000] = -1: the write through the copy
                         // takes its own array and leaves a as it was.
                         "push.v local.a\npop.v.v local.b\npush.i -1\nconv.i.v\npush.i 1000000\n"
                         "pop.v.v local.b[]\n" +
                         ShowCall("array_length_2d", "a", "push.i 31\nconv.i.v\n", 1) +
                         ShowCall("array_length_2d", "b", "push.i 31\nconv.i.v\n", 1) + ShowElement("b", 999999) +
                         ShowElement("b", 1000000)),
         "32\n32000\n8000\n0\n500000\n999999\n8000\n8001\n999999\n-1\n"},
        {"array rows",
         CountedLoop("", "push.v local.i\npush.v local.i\nconv.v.i\npush.i 32000\nmul.i.i\npop.v.v local.g[]\n",
                     60000,
                     ShowCall("array_height_2d", "g") +
                         ShowCall("array_length_2d", "g", "push.i 59999\nconv.i.v\n", 1) +
                         ShowElement("g", 59999 * 32000)),
         "60000\n1\n59999\n"},
        {"stack",
         CountedLoop("call.i ds_stack_create 0\npop.v.v local.s\n",
                     pushI + "push.v local.s\ncall.i ds_stack_push 2\npopz.v\n", 1000000,
                     ShowCall("ds_stack_size", "s") + ShowCall("ds_stack_top", "s")),
         "1000000\n999999\n"},
        {"queue",
         CountedLoop("call.i ds_queue_create 0\npop.v.v local.q\n",
                     pushI + "push.v local.q\ncall.i ds_queue_enqueue 2\npopz.v\n", 1000000,
                     ShowCall("ds_queue_size", "q") + ShowCall("ds_queue_head", "q") +
                         ShowCall("ds_queue_tail", "q")),
         "1000000\n0\n999999\n"},
        {"priority queue",
         CountedLoop("call.i ds_priority_create 0\npop.v.v local.p\n",
                     pushI + pushI + "push.v local.p\ncall.i ds_priority_add 3\npopz.v\n", 1000000,
                     ShowCall("ds_priority_size", "p") + ShowCall("ds_priority_find_max", "p") +
                         ShowCall("ds_priority_find_min", "p")),
         "1000000\n999999\n0\n"},
        {"list",
         CountedLoop("call.i ds_list_create 0\npop.v.v local.l\n",
                     pushI + "push.v local.l\ncall.i ds_list_add 2\npopz.v\n", 1000000,
                     ShowCall("ds_list_size", "l") +
                         ShowCall("ds_list_find_value", "l", "push.i 999999\nconv.i.v\n", 1)),
         "1000000\n999999\n"},
    };
}

TEST(ContainerGrowthTest, AMillionSingleStoresFillEachContainer)
{
    for (const GrowthCase& c : GrowthCases()) {
        SCOPED_TRACE(c.name);
        AsmGame game;
        game.AddRoom(c.code);
        const auto result = vm_test::RunRunner(game.Assemble(), "growth");
        EXPECT_EQ(result.exitCode, 0) << result.output;
        EXPECT_THAT(result.output, ::testing::HasSubstr(c.printed));
    }
}

}  // namespace
