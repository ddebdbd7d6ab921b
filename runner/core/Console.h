#pragma once
// Log consoles: small objects with a printf-style operation. Callers write
// "\n" themselves; one call is one line or a fragment of one. Output takes no
// lock, so lines written by different threads may interleave.

struct tagIConsole {
    virtual ~tagIConsole() = default;
    // Every console answers true; nothing needs to call it.
    virtual bool Open(int, int) { return true; }
    [[gnu::format(printf, 2, 3)]] virtual void Output(const char* format, ...) = 0;
};

// Prints to standard output and appends to a log file when one was named:
// the "-debugoutput" file when `useDebugFile` is set, else the "-output" file.
// A line is cut at 4,095 bytes, except that without the new object model it
// is first written to standard output as it stands.
struct TConsole : tagIConsole {
    constexpr explicit TConsole(bool debugFile) : useDebugFile(debugFile) {}
    void Output(const char* format, ...) override;

    bool useDebugFile;
};

struct DummyConsole : tagIConsole {
    void Output(const char*, ...) override {}
};

// Collects text in memory (a memory-manager block that grows as needed).
struct TErrStreamConsole : tagIConsole {
    TErrStreamConsole();
    ~TErrStreamConsole() override;
    TErrStreamConsole(const TErrStreamConsole&) = delete;
    TErrStreamConsole& operator=(const TErrStreamConsole&) = delete;

    // One formatted piece is cut at 16,383 bytes.
    void Output(const char* format, ...) override;
    // Appends the text as it stands, without a length limit.
    void Append(const char* text);
    const char* Text() const { return text; }

    int capacity;
    int length = 0;  // bytes before the terminating zero
    char* text;
};

// The engine's own log lines.
extern tagIConsole* MainConsole;
// The game's output: show_debug_message, "ERROR!!! :: " lines, memory totals.
extern tagIConsole* OutputConsole;
// Start-up announcements: silent until a "-debugoutput" file is named.
extern tagIConsole* DebugConsole;

// Command-line choices. "-output FILE" names the file `OutputConsole` also
// appends to; "-debugoutput FILE" names the one `MainConsole` appends to and
// makes `DebugConsole` print like `MainConsole` for the rest of the run.
// Null turns the file off again.
void Console_SetOutputFile(const char* path);
void Console_SetDebugOutputFile(const char* path);

// The "OutputDebugOn"/"OutputDebugOff" debug commands: while on, console
// lines are also copied to the system's debug output (standard error).
void Console_SetSystemDebugOutput(bool on);
