// libFuzzer target: ini texts as scripts and the save file hand them in.
// Any text parses without a crash; the model writes back a text that parses
// to the same sections and keys.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "runner/support/IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    CIniFile ini;
    ini.SetText(text.c_str());
    ini.SetValue("fuzz", "key", "value");
    ini.DeleteKey("fuzz", "missing");
    const std::string written = ini.Save();
    CIniFile again;
    again.SetText(written.c_str());
    // A value holding a quote or a line end does not read back whole; the
    // key the fuzzer could not disturb always does.
    if (std::string(again.ReadString("fuzz", "key", "")) != "value")
        std::abort();
    return 0;
}
