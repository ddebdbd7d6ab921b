// The interpreter's SIGSEGV handler reports a stack overflow only for a
// fault in the guard area below the stack: recursion without end that runs
// the machine stack out is reported with the running entry's name and exit
// code 1, while a wild access while byte code runs still dies as the memory
// fault it is (the sanitizer's report, or SIGSEGV), so that it is neither
// hidden nor mistaken for recursion.
#include <gmock/gmock.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/vm/VmTestSupport.h"

namespace stack_guard_test {

using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::Not;

#ifdef __SANITIZE_ADDRESS__
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// A built-in with a bug: it reads address 0x10.
void F_WildAccess(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    volatile const int* wild = reinterpret_cast<volatile const int*>(uintptr_t(0x10));
    result.kind = VALUE_NUMBER;
    result.val = *wild;
}

volatile bool g_stopRecursion = false;

// Recurses until the machine stack runs out.
int Recurse(int depth)
{
    volatile char frame[256];
    frame[0] = char(depth);
    return g_stopRecursion ? 0 : Recurse(depth + 1) + frame[0];
}

// A built-in with a bug: it recurses without end.
void F_Recurse(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    result.kind = VALUE_NUMBER;
    result.val = Recurse(0);
}

bool DiedOfTheFault(int status)
{
    if (WIFSIGNALED(status))
        return WTERMSIG(status) == SIGSEGV;
    return WIFEXITED(status) && WEXITSTATUS(status) != 0;
}

class StackGuardTest : public vm_test::VmTest {};

// The report goes to standard output; the death tests read the error
// output, so both go there.
TEST_F(StackGuardTest, RunningTheMachineStackOutInsideByteCodeIsReportedAsAStackOverflow)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Function_Register("test_recurse", F_Recurse, 0);
    ASSERT_TRUE(Load(vm_test::ScriptGame({{"deep", "call.i test_recurse 0\nret.v\n"}}))) << Wad_LoadError();
    EXPECT_EXIT((dup2(STDERR_FILENO, STDOUT_FILENO), Run(0)), ::testing::ExitedWithCode(1),
                HasSubstr("ERROR!!! :: Stack overflow detected - kwl_Script_deep\n"));
}

TEST_F(StackGuardTest, AWildAccessInsideByteCodeIsAMemoryFaultNotAStackOverflow)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Function_Register("test_wild_access", F_WildAccess, 0);
    ASSERT_TRUE(Load(vm_test::ScriptGame({{"s", "call.i test_wild_access 0\nret.v\n"}}))) << Wad_LoadError();
    EXPECT_EXIT((dup2(STDERR_FILENO, STDOUT_FILENO), Run(0)), DiedOfTheFault,
                AllOf(Not(HasSubstr("Stack overflow")),
                      kSanitized ? HasSubstr("SEGV on unknown address 0x000000000010") : HasSubstr("")));
}

}  // namespace stack_guard_test
