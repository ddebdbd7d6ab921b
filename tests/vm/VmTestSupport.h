// Shared helpers of the interpreter tests: games written with the data-file
// writer's assembler, loaded in this process through the real loader, and
// the real runner started on them as a separate program.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "runner/object/GarbageCollector.h"
#include "runner/core/BuiltinTable.h"
#include "runner/core/Code.h"
#include "runner/core/CodeLink.h"
#include "runner/core/Console.h"
#include "runner/core/Error.h"
#include "runner/core/Script.h"
#include "runner/core/Value.h"
#include "runner/data/DataFile.h"
#include "runner/run/ChunkTable.h"
#include "runner/data/WadImage.h"
#include "runner/startup/GameLoad.h"
#include "runner/startup/Startup.h"
#include "runner/vm/VMFrame.h"
#include "tools/datafile/Assembler.h"
#include "tools/datafile/DataFileDesc.h"
#include "tools/datafile/DataFileWriter.h"

namespace vm_test {

// A game whose scripts are assembly texts, script i running code entry i.
inline datafile::DataFileDesc ScriptGame(const std::vector<std::pair<std::string, std::string>>& scripts,
                                        int32_t bytecodeVersion = 17)
{
    datafile::DataFileDesc desc;
    desc.header.bytecodeVersion = bytecodeVersion;
    std::vector<datafile::AsmSource> sources;
    for (size_t i = 0; i < scripts.size(); ++i) {
        datafile::CodeDesc code;
        code.name = "kwl_Script_" + scripts[i].first;
        desc.code.push_back(code);
        datafile::ScriptDesc script;
        script.name = scripts[i].first;
        script.codeIndex = uint32_t(i);
        desc.scripts.push_back(script);
        sources.push_back(datafile::AsmSource{uint32_t(i), scripts[i].second, scripts[i].first});
    }
    datafile::Asm_AssembleAll(desc, sources, [](const std::string&) { return -1; });
    return desc;
}

// Console output collected in the test's process.
class CapturedConsole : public tagIConsole {
public:
    void Output(const char* format, ...) override
    {
        char buffer[4096];
        va_list arguments;
        va_start(arguments, format);
        vsnprintf(buffer, sizeof buffer, format, arguments);
        va_end(arguments);
        text += buffer;
    }
    std::string text;
};

// Writes what it is given to standard error, where death tests look.
class StderrConsole : public tagIConsole {
public:
    void Output(const char* format, ...) override
    {
        va_list arguments;
        va_start(arguments, format);
        vfprintf(stderr, format, arguments);
        va_end(arguments);
    }
};

// Loads a game in this process through both passes and binds its scripts.
class VmTest : public ::testing::Test {
protected:
    // The subsystems are connected once for all the tests.
    static void SetUpTestSuite() { ASSERT_TRUE(Runner_InitSubsystems()); }

    void SetUp() override
    {
        savedOutput_ = OutputConsole;
        OutputConsole = &output_;
    }

    void TearDown() override
    {
        Unload();
        OutputConsole = savedOutput_;
    }

    // Forgets the loaded game, ready for the next.
    void Unload()
    {
        Script_Reset();
        Wad_Free();
        Wad_ClearLoadError();
        Function_ClearTable();
        CodeLink_Current = nullptr;
        output_.text.clear();
        // A game with script objects may have started the collector's
        // thread: a death test's child, which has no such thread, would
        // wait for it at exit.
        GC_StopThread();
    }

    bool Load(const datafile::DataFileDesc& desc)
    {
        image_ = datafile::DataFile_Build(desc);
        if (!Wad_PrescanChunks(image_.data(), uint32_t(image_.size())) || !LoadGameData())
            return false;
        ScriptPrepareInputs inputs;
        return Script_Prepare(inputs);
    }

    // Runs script `index` with the arguments; its returned value.
    RValue Run(int32_t index, std::vector<RValue> arguments = {})
    {
        RValue result;
        result.kind = VALUE_UNDEFINED;
        CScript* script = Script_GetByIndex(index);
        if (script == nullptr || script->code == nullptr) {
            ADD_FAILURE() << "no script " << index;
            return result;
        }
        VM_ExecuteCode(script->code, nullptr, nullptr, &result, nullptr, int(arguments.size()), arguments.data(),
                       0, nullptr);
        for (RValue& a : arguments)
            Value_Release(&a);
        return result;
    }

    // Assembles one script and runs it: the value it returns.
    RValue RunAsm(const std::string& text)
    {
        if (!Load(ScriptGame({{"s", text}}))) {
            ADD_FAILURE() << "load failed: " << Wad_LoadError();
            RValue none;
            return none;
        }
        return Run(0);
    }

    // For death tests: error reports go to standard error.
    static void ReportToStderr()
    {
        static StderrConsole console;
        OutputConsole = &console;
        MainConsole = &console;
        Error_DialogsAllowed = false;
    }

    std::vector<uint8_t> image_;
    CapturedConsole output_;
    tagIConsole* savedOutput_ = nullptr;
};

// The real runner beside the test program, run on a game file with
// "-headless": what it printed and how it ended.
struct RunnerResult {
    std::string output;
    int exitCode = -1;
};

// The runner beside the test program on the game: what it printed. `options`
// follow "-game FILE"; `environment` goes before the command (NAME=value ...).
inline RunnerResult RunRunner(const datafile::DataFileDesc& desc, const std::string& name,
                              const std::string& options = "-headless -noerrors", const std::string& environment = "")
{
    char self[4096] = {};
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string folder = std::string(self, size_t(length > 0 ? length : 0));
    folder = folder.substr(0, folder.find_last_of('/'));
    const std::string game = folder + "/vm_test_" + name + ".win";
    std::vector<uint8_t> bytes = datafile::DataFile_Build(desc);
    std::ofstream(game, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // The runner's own leak report at exit is not what these tests look at.
    const std::string command = environment + " ASAN_OPTIONS=detect_leaks=0 '" + folder + "/runner' -game '" + game +
                                "' " + options + " 2>&1";
    RunnerResult result;
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[4096];
    size_t got = 0;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.output.append(buffer, got);
    const int status = pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    unlink(game.c_str());
    return result;
}

inline RValue Number(double value)
{
    RValue v;
    v.val = value;
    v.flags = 0;
    v.kind = VALUE_NUMBER;
    return v;
}

}  // namespace vm_test
