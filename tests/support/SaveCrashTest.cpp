// A save killed at any moment leaves the previous file whole: a real child
// process saves a large ini file and a large buffer over and over, and is
// killed with SIGKILL at random moments; each file then reads back as one of
// the versions written, never as part of one.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <string>

#include "SandboxFixture.h"
#include "runner/support/IBuffer.h"
#include "runner/support/IniFile.h"

namespace {

class SaveCrashTest : public SandboxFixture {};

// Whether an ini text is one whole version: all 500 keys, one value.
bool IsWholeIni(const std::string& text)
{
    CIniFile ini;
    ini.SetText(text.c_str());
    const std::string first = ini.ReadString("progress", "key0", "");
    if (first != "version-0" && first != "version-1")
        return false;
    for (int k = 0; k < 500; ++k)
        if (first != ini.ReadString("progress", ("key" + std::to_string(k)).c_str(), ""))
            return false;
    return text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0;
}

// Runs in the child: saves version after version until it is killed.
[[noreturn]] void SaveForever()
{
    for (int v = 0;; ++v) {
        CIniFile* ini = CIniFile::OpenSaved("save.sav");
        for (int k = 0; k < 500; ++k)
            ini->SetValue("progress", ("key" + std::to_string(k)).c_str(), ("version-" + std::to_string(v % 2)).c_str());
        ini->Save();
        delete ini;
        Buffer_Standard buffer(1 << 20, BUFFER_KIND_FIXED, 1);
        RValue byte;
        byte.kind = VALUE_NUMBER;
        byte.flags = 0;
        byte.val = v % 2 == 0 ? 'a' : 'b';
        buffer.Fill(0, -1, BUFFER_U8, byte, -1, true);
        buffer.usedSize = buffer.size;
        buffer.Save("buffer.bin", 0, -1);
    }
}

TEST_F(SaveCrashTest, AKilledSaveLeavesTheOldOrTheNewFileWhole)
{
    const std::string blocks[2] = {std::string(1 << 20, 'a'), std::string(1 << 20, 'b')};
    std::mt19937 random(20);
    int killedMidway = 0;
    for (int round = 0; round < 12; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            SaveForever();
        usleep(useconds_t(150000 + random() % 350000));
        ASSERT_EQ(kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        const std::string ini = Read(save + "/save.sav");
        const std::string block = Read(save + "/buffer.bin");
        if (ini.empty() && block.empty())
            continue;  // killed before the first save finished
        ++killedMidway;
        if (!ini.empty()) {
            EXPECT_TRUE(IsWholeIni(ini)) << "round " << round << ": " << ini.size();
        }
        if (!block.empty()) {
            EXPECT_TRUE(block == blocks[0] || block == blocks[1]) << "round " << round << ": " << block.size();
        }
    }
    EXPECT_GT(killedMidway, 0);
}

}  // namespace
