// libFuzzer target: the saved-text readers of the data structures. The
// first byte picks the kind (bits 0-2), the legacy flag (bit 3) and whether
// the rest is taken as the text itself (bit 4: the colon text of maps and
// damaged hex) or as the bytes that the text encodes (so the fuzzer walks
// the binary layouts). Each structure read is written back and read again.
// A damaged text may only be read as missing data, never crash, leak or
// allocate beyond what the text can hold.
#include <cstdint>
#include <string>

#include "runner/core/Console.h"
#include "runner/core/MemoryManager.h"
#include "runner/support/DSGrid.h"
#include "runner/support/DSList.h"
#include "runner/support/DSMap.h"
#include "runner/support/DSPriority.h"
#include "runner/support/DSStack.h"

namespace {

DummyConsole g_quiet;

bool Install()
{
    MainConsole = &g_quiet;
    DebugConsole = &g_quiet;
    OutputConsole = &g_quiet;
    return true;
}

template <typename Kind, typename... Legacy>
void RoundTrip(Kind* structure, const std::string& text, Legacy... legacy)
{
    structure->ReadFromString(text.c_str(), legacy...);
    char* written = nullptr;
    structure->WriteToString(&written);
    if (written != nullptr)
        structure->ReadFromString(written, legacy...);
    MemoryManager_Free(written);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool installed = Install();
    (void)installed;
    if (size < 1)
        return 0;
    const uint8_t pick = data[0];
    std::string text;
    if ((pick & 0x10) != 0) {
        text.assign(reinterpret_cast<const char*>(data + 1), size - 1);
        text = text.c_str();  // a script string ends at its first zero
    } else {
        static const char kDigits[] = "0123456789ABCDEF";
        for (size_t i = 1; i < size; ++i) {
            text.push_back(kDigits[data[i] >> 4]);
            text.push_back(kDigits[data[i] & 0xF]);
        }
    }
    const bool legacy = (pick & 0x08) != 0;
    switch (pick & 0x07) {
    case 0: {
        CDS_Stack stack;
        RoundTrip(&stack, text, legacy);
        break;
    }
    case 1: {
        CDS_Queue queue;
        RoundTrip(&queue, text, legacy);
        break;
    }
    case 2: {
        CDS_List list;
        RoundTrip(&list, text, legacy);
        break;
    }
    case 3: {
        CDS_Map map;
        RoundTrip(&map, text);
        break;
    }
    case 4: {
        CDS_Priority priority;
        RoundTrip(&priority, text, legacy);
        break;
    }
    default: {
        CDS_Grid grid(1, 1);
        RoundTrip(&grid, text, legacy);
        break;
    }
    }
    return 0;
}
