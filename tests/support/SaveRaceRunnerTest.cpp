// The exchange race through the real runner: a writer-made game whose step
// event (byte code) writes a text file, a buffer, an ini file, a surface
// as a PNG and the files of an archive into "sub/" of its save area every
// frame, while this test swaps "sub" with a link to an outside folder again
// and again. Nothing is ever written
// outside, and no temporary file is left there.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "SandboxFixture.h"
#include "tools/datafile/Assembler.h"
#include "tools/datafile/DataFileDesc.h"
#include "tools/datafile/DataFileWriter.h"

namespace {

// Calls a built-in whose arguments are already on the stack (last first)
// and drops its answer.
std::string CallAndDrop(const std::string& name, int argc)
{
    return "call.i " + name + " " + std::to_string(argc) + "\npopz.v\n";
}

std::string PushText(const std::string& text) { return "push.s \"" + text + "\"\nconv.s.v\n"; }
std::string PushInt(int value) { return "push.i " + std::to_string(value) + "\nconv.i.v\n"; }

// One round of saves, in the step event of o_saver.
std::string SaveRound()
{
    std::string code;
    // t = file_text_open_write("sub/f.txt"); if (t > 0) { write; close }
    code += PushText("sub/f.txt") + "call.i file_text_open_write 1\npop.v.v self.t\n";
    code += "push.v self.t\npush.i 0\nset.i.v gt\nbf no_text\n";
    code += PushText("text") + "push.v self.t\n" + CallAndDrop("file_text_write_string", 2);
    code += "push.v self.t\n" + CallAndDrop("file_text_close", 1);
    code += "no_text:\n";
    // b = buffer_create(16, grow, 1); buffer_write(b, u8, 65);
    // buffer_save(b, "sub/f.bin"); buffer_delete(b)
    code += PushInt(1) + PushInt(1) + PushInt(16) + "call.i buffer_create 3\npop.v.v self.b\n";
    code += PushInt(65) + PushInt(1) + "push.v self.b\n" + CallAndDrop("buffer_write", 3);
    code += PushText("sub/f.bin") + "push.v self.b\n" + CallAndDrop("buffer_save", 2);
    code += "push.v self.b\n" + CallAndDrop("buffer_delete", 1);
    // ini_open("sub/f.ini"); ini_write_string("s", "k", "v"); ini_close()
    code += PushText("sub/f.ini") + CallAndDrop("ini_open", 1);
    code += PushText("v") + PushText("k") + PushText("s") + CallAndDrop("ini_write_string", 3);
    code += CallAndDrop("ini_close", 0);
    // s = surface_create(8, 8); surface_save(s, "sub/f.png"); surface_free(s);
    // zip_unzip("a.zip", "sub")
    code += PushInt(8) + PushInt(8) + "call.i surface_create 2\npop.v.v self.s\n";
    code += PushText("sub/f.png") + "push.v self.s\n" + CallAndDrop("surface_save", 2);
    code += "push.v self.s\n" + CallAndDrop("surface_free", 1);
    code += PushText("sub") + PushText("a.zip") + CallAndDrop("zip_unzip", 2);
    return code;
}

datafile::DataFileDesc SaverGame()
{
    datafile::DataFileDesc desc;
    desc.header.gameName = "RaceGame";
    desc.header.roomOrder = {0};
    desc.header.windowWidth = 32;
    desc.header.windowHeight = 32;
    desc.header.gameSpeed = 1000.0f;
    desc.code = {datafile::CodeDesc{.name = "kwl_Object_o_saver_Step_0"}};
    std::vector<datafile::AsmSource> sources = {{0, SaveRound(), "kwl_Object_o_saver_Step_0"}};
    datafile::ObjectDesc saver;
    saver.name = "o_saver";
    saver.events = {{3, 0, 0}};  // the step event
    desc.objects = {saver};
    datafile::RoomDesc room;
    room.name = "r0";
    room.width = 32;
    room.height = 32;
    room.instances.push_back({.x = 0, .y = 0, .object = 0, .id = 100001});
    room.layers = {datafile::RoomLayerDesc{.name = "Instances", .id = 1, .kind = 2, .depth = 0, .instances = {100001}}};
    desc.rooms = {room};
    desc.header.lastInstanceId = 100001;
    datafile::Asm_AssembleAll(desc, sources, [](const std::string& name) { return name == "o_saver" ? 0 : -1; });
    return desc;
}

// The runner program built beside this test program.
std::string RunnerProgram()
{
    char self[4096] = {};
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    const std::string path(self, size_t(length > 0 ? length : 0));
    return path.substr(0, path.find_last_of('/')) + "/runner";
}

TEST(SaveRaceRunner, AFolderSwappedForALinkWhileTheGameSavesKeepsEveryByteInside)
{
    char pattern[] = "/tmp/save-race-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string root = pattern;
    const std::string game = root + "/game", save = root + "/data/RaceGame", outside = root + "/outside";
    std::filesystem::create_directories(game);
    std::filesystem::create_directories(save + "/sub");
    std::filesystem::create_directories(outside);
    ASSERT_EQ(symlink(outside.c_str(), (save + "/link").c_str()), 0);
    const std::vector<uint8_t> bytes = datafile::DataFile_Build(SaverGame());
    std::ofstream(game + "/data.win", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));

    int error = 0;
    zip_t* archive = zip_open((game + "/a.zip").c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr);
    static const char kEntry[] = "zipped";
    ASSERT_GE(zip_file_add(archive, "z.txt", zip_source_buffer(archive, kEntry, sizeof kEntry - 1, 0), 0), 0);
    ASSERT_EQ(zip_close(archive), 0);

    const std::string program = RunnerProgram();
    const std::string log = root + "/runner.log";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (out < 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0 || chdir(game.c_str()) != 0)
            _exit(120);
        setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        execl(program.c_str(), program.c_str(), "-game", (game + "/data.win").c_str(), "-headless", "-noerrors",
              "--frames", "400", static_cast<char*>(nullptr));
        _exit(121);
    }

    // Swap "sub" and "link" until the runner has ended (or a minute has
    // passed, when it is ended here).
    const int folder = open(save.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    long swaps = 0;
    int status = 0;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > limit) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            ADD_FAILURE() << "the runner did not end";
            break;
        }
        for (int i = 0; i < 64; ++i)
            swaps += renameat2(folder, "sub", folder, "link", RENAME_EXCHANGE) == 0 ? 1 : 0;
    }
    close(folder);
    const std::string output = SandboxFolders::Read(log);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
    EXPECT_GT(swaps, 1000);

    std::vector<std::string> leaked;
    for (const auto& entry : std::filesystem::directory_iterator(outside))
        leaked.push_back(entry.path().filename().string());
    EXPECT_EQ(leaked, std::vector<std::string>()) << "written outside the save area";
    // The saves that got through are in the real folder.
    const std::string real = std::filesystem::is_symlink(save + "/sub") ? save + "/link" : save + "/sub";
    for (const char* name : {"f.txt", "f.bin", "f.ini", "f.png", "z.txt"})
        EXPECT_TRUE(std::filesystem::is_regular_file(real + "/" + name)) << name << "\n" << output;
    std::filesystem::remove_all(root);
}

}  // namespace
