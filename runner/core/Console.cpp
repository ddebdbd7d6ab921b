/*
 * Implements the log consoles and the three shared console pointers. TConsole formats each call
 * into a 4,096-byte line, copies it to standard error while system debug output is on, and appends
 * it to the debug or output file. It writes the line to standard output either raw and uncut or
 * with its line ends collapsed, depending on the game's object model. TErrStreamConsole gathers
 * text in one growing memory-manager block. The Console_Set functions change the file names and
 * flags that each later Output call reads.
 */
#include "runner/core/Console.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "runner/core/MemoryManager.h"
#include "runner/core/GameInfo.h"

namespace {

constexpr size_t kLineBufferSize = 4096;
constexpr size_t kStreamPieceSize = 16384;
constexpr int kStreamInitialCapacity = 102400;
constexpr int kStreamGrowthSlack = 1024;

// Console objects are made before any other static code can log.
constinit TConsole g_mainConsole(true);
constinit TConsole g_outputConsole(false);
constinit TConsole g_debugPrintingConsole(true);
constinit DummyConsole g_silentDebugConsole;

std::string g_outputFile;
std::string g_debugOutputFile;
bool g_systemDebugOutput = false;

// vsnprintf answers the length it wanted; the text kept is at most the
// buffer less its terminating zero.
size_t FormatCut(char* buffer, size_t size, const char* format, va_list args)
{
    // Example: with a 4,096-byte buffer and a 5,000-byte result, 4,095 bytes are kept. A format
    // error leaves empty text. The buffer must have at least one byte, since buffer[0] and size -
    // 1 are used.
    const int wanted = std::vsnprintf(buffer, size, format, args);
    if (wanted < 0) {
        buffer[0] = '\0';
        return 0;
    }
    return static_cast<size_t>(wanted) < size ? static_cast<size_t>(wanted) : size - 1;
}

void AppendToFile(const std::string& path, const char* text, size_t length)
{
    if (path.empty()) return;
    // The file is opened and closed for every line, so nothing stays buffered between calls.
    FILE* file = std::fopen(path.c_str(), "a+");
    if (file == nullptr) return;
    std::fwrite(text, 1, length, file);
    std::fclose(file);
}

// "\r\n" and "\n\r" each become one "\n", in place; answers the new length.
size_t CollapseLineEnds(char* text, size_t length)
{
    size_t out = 0;
    for (size_t i = 0; i < length; ++i) {
        const char c = text[i];
        // Example: a\n\r\n becomes a\n\n, because the first two line-end bytes pair and the last
        // stands alone. The terminator is written at the new length, so the buffer needs one byte
        // past length.
        const bool pair = i + 1 < length &&
                          ((c == '\r' && text[i + 1] == '\n') || (c == '\n' && text[i + 1] == '\r'));
        if (pair) {
            text[out++] = '\n';
            ++i;
        } else {
            text[out++] = c;
        }
    }
    text[out] = '\0';
    return out;
}

}  // namespace

tagIConsole* MainConsole = &g_mainConsole;
tagIConsole* OutputConsole = &g_outputConsole;
tagIConsole* DebugConsole = &g_silentDebugConsole;

void Console_SetOutputFile(const char* path) { g_outputFile = path != nullptr ? path : ""; }

void Console_SetDebugOutputFile(const char* path)
{
    g_debugOutputFile = path != nullptr ? path : "";
    // DebugConsole is pointed at one of two static consoles, so callers that read the pointer
    // print or stay silent with no per-line check.
    DebugConsole = path != nullptr ? static_cast<tagIConsole*>(&g_debugPrintingConsole)
                                   : static_cast<tagIConsole*>(&g_silentDebugConsole);
}

void Console_SetSystemDebugOutput(bool on) { g_systemDebugOutput = on; }

void TConsole::Output(const char* format, ...)
{
    if (format == nullptr) return;
    const bool newObjectModel = Game_NewObjectModel();

    va_list args;
    va_start(args, format);
    // Without the new object model, the uncut text goes straight to standard output. va_copy is
    // needed because the same arguments are formatted again below, and one va_list cannot be
    // consumed twice.
    if (!newObjectModel) {
        va_list direct;
        va_copy(direct, args);
        std::vprintf(format, direct);
        va_end(direct);
    }
    char line[kLineBufferSize];
    size_t length = FormatCut(line, sizeof line, format, args);
    va_end(args);

    // Standard error and the log file get the original line ends. Only standard output, under the
    // new object model, gets them collapsed.
    if (g_systemDebugOutput) std::fwrite(line, 1, length, stderr);
    AppendToFile(useDebugFile ? g_debugOutputFile : g_outputFile, line, length);
    if (newObjectModel) {
        length = CollapseLineEnds(line, length);
        std::fwrite(line, 1, length, stdout);
    }
    std::fflush(stdout);
}

TErrStreamConsole::TErrStreamConsole()
    : capacity(kStreamInitialCapacity),
      text(static_cast<char*>(
          MemoryManager_Alloc(kStreamInitialCapacity, __FILE__, __LINE__, true)))
{
}

TErrStreamConsole::~TErrStreamConsole() { MemoryManager_Free(text); }

void TErrStreamConsole::Output(const char* format, ...)
{
    if (format == nullptr) return;
    char piece[kStreamPieceSize];
    va_list args;
    va_start(args, format);
    FormatCut(piece, sizeof piece, format, args);
    va_end(args);
    Append(piece);
}

void TErrStreamConsole::Append(const char* piece)
{
    // If the first allocation failed, text is null and every later append is ignored.
    if (piece == nullptr || text == nullptr) return;
    const size_t pieceLength = std::strlen(piece);
    // The capacity is an int: text that would not fit is dropped whole
    // rather than written past the block.
    const int64_t needed = static_cast<int64_t>(length) + static_cast<int64_t>(pieceLength) + 2;
    // needed is computed in 64 bits, so adding pieceLength cannot overflow before the compare. The
    // +2 keeps room for the terminator.
    if (needed >= capacity) {
        // Example: with capacity 102,400, length 102,000 and a 500-byte piece, needed is 102,502,
        // so the block grows to 102,400 + 500 + 1,024 = 103,924.
        const int64_t grown = static_cast<int64_t>(capacity) + static_cast<int64_t>(pieceLength) +
                              kStreamGrowthSlack;
        if (grown > INT32_MAX) return;
        char* block = static_cast<char*>(
            MemoryManager_Realloc(text, static_cast<uint32_t>(grown), __FILE__, __LINE__));
        // A failed reallocation keeps the old block and its text, dropping only this piece.
        if (block == nullptr) return;
        text = block;
        capacity = static_cast<int>(grown);
    }
    // Copying pieceLength + 1 bytes carries the terminator, so Text() is always a complete string.
    std::memcpy(text + length, piece, pieceLength + 1);
    length += static_cast<int>(pieceLength);
}
