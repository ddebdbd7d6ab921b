#pragma once
// Runs of the real runner on a writer-made game of one room whose creation
// code is the test's byte code, with a save area of its own: the local data
// folder is a fresh temporary folder (XDG_DATA_HOME), removed when the
// test ends, so files the game leaves there can be read and files a player
// would have can be put there before a run.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/common/AsmCalls.h"
#include "vm/VmTestSupport.h"

namespace save_area_runner {

// A game named "game" (its save folder) of one room that runs `roomCode`
// when it is created. The project name is part of the machine identity.
inline datafile::DataFileDesc RoomCodeGame(const std::string& roomCode, const std::string& projectName = "game")
{
    datafile::DataFileDesc desc;
    desc.header.roomOrder = {0};
    desc.header.windowWidth = 32;
    desc.header.windowHeight = 32;
    desc.header.projectName = projectName;
    desc.code = {datafile::CodeDesc{.name = "kwl_Room_r0_Create"}};
    datafile::RoomDesc room;
    room.name = "r0";
    room.width = 32;
    room.height = 32;
    room.creationCode = 0;
    desc.rooms = {room};
    datafile::Asm_AssembleAll(desc, {{0, roomCode, "kwl_Room_r0_Create"}}, [](const std::string&) { return -1; });
    return desc;
}

// The text of a value as the run prints it, after a line with its label.
inline std::string Labeled(const std::string& label, const std::string& valueCode)
{
    return asm_calls::Print(asm_calls::Str(label)) + asm_calls::Print(valueCode);
}

// What the run printed from the line `label` up to the next line that
// starts a call's label ("call ..."), or "" when `label` was not printed.
inline std::string Section(const std::string& output, const std::string& label)
{
    const size_t start = output.find(label + "\n");
    if (start == std::string::npos)
        return "";
    const size_t end = output.find("call ", start + label.size());
    return output.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The line printed after the line `label` ("<none>" when there is none).
inline std::string LineAfter(const std::string& output, const std::string& label)
{
    const std::string marker = label + "\n";
    const size_t at = output.find(marker);
    if (at == std::string::npos)
        return "<none>";
    const size_t start = at + marker.size();
    const size_t end = output.find('\n', start);
    return end == std::string::npos ? "<none>" : output.substr(start, end - start);
}

class SaveArea {
public:
    SaveArea()
    {
        char pattern[] = "/tmp/save-area-XXXXXX";
        if (mkdtemp(pattern) != nullptr)
            m_data = pattern;
        std::filesystem::create_directories(Folder());
    }
    ~SaveArea()
    {
        std::error_code ignored;
        if (!m_data.empty())
            std::filesystem::remove_all(m_data, ignored);
    }
    SaveArea(const SaveArea&) = delete;
    SaveArea& operator=(const SaveArea&) = delete;

    // The game's save folder.
    std::string Folder() const { return m_data + "/game"; }
    std::string Path(const std::string& name) const { return Folder() + "/" + name; }

    // A headless run (it ends after the room's creation code) without
    // error dialogs; `environment` adds NAME=value words.
    vm_test::RunnerResult Run(const datafile::DataFileDesc& desc, const std::string& name,
                              const std::string& environment = "", const std::string& options = "") const
    {
        return vm_test::RunRunner(desc, name, "-headless -noerrors " + options,
                                  "XDG_DATA_HOME='" + m_data + "' SDL_VIDEODRIVER=offscreen " + environment);
    }

    void Write(const std::string& name, const std::vector<uint8_t>& bytes) const
    {
        std::ofstream(Path(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    std::vector<uint8_t> Read(const std::string& name) const
    {
        std::ifstream file(Path(name), std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    bool Exists(const std::string& name) const { return std::filesystem::exists(Path(name)); }

private:
    std::string m_data;
};

}  // namespace save_area_runner
