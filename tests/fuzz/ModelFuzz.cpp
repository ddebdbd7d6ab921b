// libFuzzer target: 3-D model texts as scripts load them from files and
// byte buffers. Any bytes read without a crash into no more commands than
// the text has lines, and the text written from them reads back to the same
// commands' types.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "runner/graphics/Model3DText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536)
        return 0;
    const char* text = reinterpret_cast<const char*>(data);
    std::vector<ModelCommand> commands;
    if (!ModelText_Read(text, size, commands))
        return commands.empty() ? 0 : (std::abort(), 0);
    size_t lines = 1;
    for (size_t i = 0; i < size; ++i)
        lines += text[i] == '\n' || text[i] == '\r' || text[i] == '\0' ? 1 : 0;
    if (commands.size() > lines)
        std::abort();
    for (bool forBuffer : {false, true}) {
        std::string written;
        for (const std::string& line : ModelText_Lines(commands, forBuffer))
            written += line;
        std::vector<ModelCommand> again;
        if (!ModelText_Read(written.data(), written.size(), again) || again.size() != commands.size())
            std::abort();
        for (size_t i = 0; i < commands.size(); ++i)
            if (again[i].type != commands[i].type)
                std::abort();
    }
    return 0;
}
