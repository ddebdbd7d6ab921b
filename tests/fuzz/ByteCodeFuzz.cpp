// Fuzz target: the byte-code verifier, then the interpreter on whatever the
// verifier accepts. Errors are suppressed, so a run error stops the code
// instead of ending the process. Code that branches backwards is passed
// over after verification: without a step budget it could run forever.
// Seeds are writer-made programs (MakeSeeds.cpp, "bytecode").
// The interpreter takes SIGSEGV for its stack-overflow report; the target
// hands it back to the sanitizer, so that a bad access is reported with
// its input instead of as an overflow.
#include <csignal>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "runner/core/Code.h"
#include "runner/core/Error.h"
#include "runner/core/Value.h"
#include "runner/vm/VMFormat.h"
#include "runner/vm/VMFrame.h"
#include "runner/vm/VMVerify.h"

namespace {

bool BranchesBack(const uint8_t* code, int32_t size)
{
    for (int32_t at = 0; at + 4 <= size;) {
        uint32_t word;
        std::memcpy(&word, code + at, 4);
        if (VM_IsBranch(word) && VM_BranchWords(word) <= 0)
            return true;
        at += VM_InstructionLength(word);
    }
    return false;
}

}  // namespace

// Code may build strings of up to 2 GB by repetition; the sanitizer's
// default quarantine makes freeing such runs take seconds.
extern "C" const char* __asan_default_options()
{
    return "quarantine_size_mb=16";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4 || size > 4096)
        return 0;
    std::vector<uint8_t> bytes(data, data + (size & ~size_t(3)));
    int32_t maxStack = 0;
    std::string error;
    if (!VM_VerifyCode(bytes.data(), int32_t(bytes.size()), 0, &maxStack, &error))
        return 0;
    if (BranchesBack(bytes.data(), int32_t(bytes.size())))
        return 0;
    Error_Suppressed = true;
    CCode code(-1, 0);
    code.byteCode = new VMBuffer();
    code.byteCode->code = bytes.data();
    code.byteCode->size = int32_t(bytes.size());
    static struct sigaction sanitizerHandler;
    static const bool saved = sigaction(SIGSEGV, nullptr, &sanitizerHandler) == 0;
    RValue result;
    VM_ExecuteCode(&code, nullptr, nullptr, &result, nullptr, 0, nullptr, 0, nullptr);
    if (saved)
        sigaction(SIGSEGV, &sanitizerHandler, nullptr);
    Value_Release(&result);
    return 0;
}
