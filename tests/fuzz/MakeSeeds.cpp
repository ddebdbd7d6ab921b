// Writes the fuzzer's seed corpus with the data-file writer: a game of the
// current layout, one of the older byte-code layout, one with the
// script-object flag, and the hand-made fixture.
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "datafile/HandMadeDataFile.h"
#include "tools/datafile/DataFileDesc.h"
#include "tools/datafile/DataFileWriter.h"

namespace {

std::vector<uint8_t> Instructions(int count)
{
    std::vector<uint8_t> code(size_t(count) * 8, 0);
    for (int i = 0; i < count; ++i) {
        code[size_t(i) * 8 + 2] = 0x02;
        code[size_t(i) * 8 + 3] = 0x4D;
    }
    return code;
}

datafile::DataFileDesc Game(uint8_t version, uint32_t infoFlags)
{
    datafile::DataFileDesc desc;
    desc.header.bytecodeVersion = version;
    desc.header.infoFlags = infoFlags;
    desc.header.roomOrder = {0, 1};
    desc.code = {{.name = "kwl_Script_a", .byteCode = Instructions(4)},
                 {.name = "kwl_GlobalScript_0", .byteCode = Instructions(2)}};
    desc.scripts = {datafile::ScriptDesc{"a", 0}, std::nullopt};
    desc.globalScripts = {1};
    desc.gameEndScripts = {0};
    desc.functions = {{"show_debug_message", {{0, 0}, {0, 16}, {1, 0}}}, {"draw_self", {}}};
    desc.globalVariableCount = 1;
    desc.instanceVariableCount = 2;
    desc.variables = {{"hp", -1, 0, {{1, 8}, {0, 8}}}, {"score", -5, 0, {{0, 24}}}, {"x", -1, -6, {}},
                      {"arguments", -1, -6, {}}};
    desc.codeLocals = {{"kwl_Script_a", {"i", "j"}}};
    desc.objects = {datafile::ObjectDesc{.name = "o", .events = {{.type = 3, .subNumber = 0, .codeIndex = 0}}}};
    return desc;
}

bool Write(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* file = fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return fclose(file) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: make-seeds FOLDER\n");
        return 2;
    }
    std::string folder = argv[1];
    std::vector<uint8_t> handMade(std::begin(datafile_test::kHandMadeDataFile),
                                  std::end(datafile_test::kHandMadeDataFile));
    bool ok = Write(folder + "/current.win", datafile::DataFile_Build(Game(17, 0))) &&
              Write(folder + "/old-layout.win", datafile::DataFile_Build(Game(14, 0))) &&
              Write(folder + "/script-objects.win", datafile::DataFile_Build(Game(17, 0x8000))) &&
              Write(folder + "/hand-made.win", handMade);
    return ok ? 0 : 1;
}
