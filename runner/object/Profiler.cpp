// The profiler's call tree, its frame bookkeeping and its two reports.
#include "runner/object/Profiler.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

#include "runner/core/BuiltinTable.h"
#include "runner/core/Code.h"
#include "runner/core/Console.h"
#include "runner/core/Timing.h"
#include "runner/data/DataFile.h"
#include "runner/data/GameHeader.h"
#include "runner/support/SaveSandbox.h"

// True only between a Profiler_BeginFrame that found the profiler initialised, enabled and not
// paused and the matching Profiler_EndFrame. Disabling, pausing or freeing also clears it.
bool Profiler_FrameActive = false;

namespace {

// A label marker's id indexes this table; ids past its end read as "<?>" in reports and as null
// from Profiler_LabelName.
constexpr const char* kEngineLabels[] = {
    "HandleCollision", "Collision_Instance", "Compute_BoundingBox", "PreciseCollision", "HandleStep",
    "HandleInstanceMovement", "PhysicsWorldUpdate", "UpdateActiveLists", "HandleAlarm", "HandleMouse",
    "HandleOther", "ParticleSystem_UpdateAll", "DrawRoom", "DrawTheRoom", "GraphicsFlush", "SpriteDraw",
    "SpriteDrawSimple", "SoundTick", "ProcessMessages", "Mainloop_Process", "RoomSpeedSync", "DoAStep",
    "RoundTrip", "ProfileCode", "TickDebugger", "Start_Frame", "End_Frame",
};
constexpr int32_t kEngineLabelCount = int32_t(sizeof(kEngineLabels) / sizeof(kEngineLabels[0]));

constexpr size_t kProfFirstNodes = 128;
constexpr size_t kProfFirstStack = 10;
constexpr size_t kProfFirstHistory = 0x8000;
constexpr int64_t kProfMicrosPerSecond = 1000000;

// A call-tree node stored in Prof.nodes and linked by index, with -1 meaning none. Node 0 is the
// root with key 0. calls and time accumulate until Profiler_Reset, while frameTime holds only the
// current frame and is zeroed at each frame end.
struct ProfNode {
    uint32_t key = 0;
    uint64_t calls = 0;
    uint64_t time = 0;
    int32_t firstChild = -1;
    int32_t nextSibling = -1;
    int32_t frameTime = 0;
};

// start is the open time minus the profiler overhead accrued so far, so closing can exclude the
// overhead of nested markers.
struct ProfOpenMarker {
    int32_t node;
    int64_t start;
};

struct ProfilerState {
    bool initialised = false;
    bool enabled = false;
    bool paused = false;
    bool dumpToFile = false;
    bool keepHistory = false;
    std::string dumpPath;
    int32_t interval = 0;
    int64_t overhead = 0;
    int64_t previousOverhead = 0;
    int64_t frameCount = 0;
    int64_t frameTotal = 0;
    int64_t stepTotal = 0;
    int64_t betweenTotal = 0;
    int64_t frameStart = -1;  // -1: no frame start known
    int64_t stepStart = 0;
    int64_t lastStep = 0;
    int32_t current = 0;
    int64_t lastDump = -1;  // -1: the first frame notes the time
    std::vector<ProfNode> nodes;
    std::vector<ProfOpenMarker> stack;
    std::vector<uint32_t> history;
};

ProfilerState Prof;

// Kind goes in the top 4 bits and id in the low 28, e.g. kind 2, id 5 gives 0x20000005; its flat
// key is 200005.
uint32_t ProfKeyOf(int32_t kind, int32_t id) { return uint32_t(kind) << 28 | (uint32_t(id) & 0x0FFFFFFF); }
int32_t ProfKindOf(uint32_t key) { return int32_t(key >> 28); }
int32_t ProfIdOf(uint32_t key) { return int32_t(key & 0x0FFFFFFF); }
// The key as the history and the debugger see it.
uint32_t ProfFlatKey(uint32_t key) { return uint32_t(ProfIdOf(key) + ProfKindOf(key) * 100000); }

// The tree is reset to the root alone, and the cursor and open-marker stack go back to it.
void ProfNewTree()
{
    Prof.nodes.clear();
    Prof.nodes.reserve(kProfFirstNodes);
    Prof.nodes.push_back(ProfNode{});
    Prof.current = 0;
    Prof.stack.clear();
}

// The child of `parent` with `key`, appended as its last child when missing.
int32_t ProfChildOf(int32_t parent, uint32_t key)
{
    // Siblings are searched linearly, remembering the last one so a new child can be appended
    // after it.
    int32_t last = -1;
    for (int32_t at = Prof.nodes[size_t(parent)].firstChild; at >= 0; at = Prof.nodes[size_t(at)].nextSibling) {
        if (Prof.nodes[size_t(at)].key == key)
            return at;
        last = at;
    }
    // push_back may reallocate the vector, which is why nodes are linked and held by index, not by
    // reference.
    const int32_t made = int32_t(Prof.nodes.size());
    ProfNode node;
    node.key = key;
    Prof.nodes.push_back(node);
    if (last < 0)
        Prof.nodes[size_t(parent)].firstChild = made;
    else
        Prof.nodes[size_t(last)].nextSibling = made;
    return made;
}

// Each record holds frame time, last step time and node count, then three words per node, the root
// included. A tree of just the root writes only the three header words.
void ProfRecordHistory(int64_t frameTime)
{
    const int32_t count = int32_t(Prof.nodes.size());
    Prof.history.push_back(uint32_t(frameTime));
    Prof.history.push_back(uint32_t(Prof.lastStep));
    Prof.history.push_back(uint32_t(count));
    if (count <= 1)
        return;
    for (ProfNode& node : Prof.nodes) {
        Prof.history.push_back(ProfFlatKey(node.key));
        Prof.history.push_back(uint32_t(node.frameTime));
        node.frameTime = 0;
        // The next sibling goes in the high 16 bits and the first child in the low 16, so -1 reads
        // as 0xFFFF in either half.
        Prof.history.push_back(uint32_t(node.nextSibling) << 16 | (uint32_t(node.firstChild) & 0xFFFF));
    }
}

void ProfPeriodicDump()
{
    const int64_t now = Timing_GetTime();
    // The first call only notes the time, so the first dump comes a full interval later.
    if (Prof.lastDump < 0) {
        Prof.lastDump = now;
        return;
    }
    // The interval in seconds is scaled by a million against the timer, e.g. 5 s dumps once
    // 5,000,000 ticks have passed.
    if (now - Prof.lastDump >= int64_t(Prof.interval) * kProfMicrosPerSecond) {
        Profiler_Dump();
        Prof.lastDump = now;
    }
}

// Code index to name, from every listed code entry.
std::map<int32_t, const char*> ProfCodeNames()
{
    std::map<int32_t, const char*> names;
    // emplace keeps the first name seen for a repeated code index.
    for (const CCode* code = Code_ListHead; code != nullptr; code = code->next)
        if (code->codeIndex >= 0 && code->functionName != nullptr)
            names.emplace(code->codeIndex, code->functionName);
    return names;
}

std::string ProfNameOf(uint32_t key, const std::map<int32_t, const char*>& codeNames)
{
    const int32_t id = ProfIdOf(key);
    switch (ProfKindOf(key)) {
    case PROFILER_KIND_LABEL:
        // Labels print in brackets, e.g. "[DoAStep]".
        return id < kEngineLabelCount ? std::string("[") + kEngineLabels[id] + "]" : "<?>";
    case PROFILER_KIND_CODE: {
        const auto found = codeNames.find(id);
        return found != codeNames.end() && found->second != nullptr ? found->second : "<?>";
    }
    case PROFILER_KIND_BUILTIN: {
        const char* name = nullptr;
        Function_GetEntry(id, &name, nullptr, nullptr);
        return name != nullptr ? name : "<?>";
    }
    default:
        return "<?>";
    }
}

struct ProfMergedLine {
    uint32_t key;
    uint64_t calls;
    uint64_t time;
};

// Nodes with the same key anywhere in the tree merge into one line; index 1 starts past the root.
// Lines sort by total time, descending, then by calls, and the stable sort keeps key order for
// full ties.
std::vector<ProfMergedLine> ProfMergedByKey()
{
    std::map<uint32_t, ProfMergedLine> merged;
    for (size_t i = 1; i < Prof.nodes.size(); ++i) {
        ProfMergedLine& line = merged.try_emplace(Prof.nodes[i].key, ProfMergedLine{Prof.nodes[i].key, 0, 0}).first->second;
        line.calls += Prof.nodes[i].calls;
        line.time += Prof.nodes[i].time;
    }
    std::vector<ProfMergedLine> lines;
    for (const auto& [key, line] : merged)
        lines.push_back(line);
    std::stable_sort(lines.begin(), lines.end(), [](const ProfMergedLine& a, const ProfMergedLine& b) {
        return a.time != b.time ? a.time > b.time : a.calls > b.calls;
    });
    return lines;
}

// E.g. 50000 over 10 frames gives 5.0 ms per frame; with no frames the result is 0.
double ProfPerFrameMs(double micros) { return Prof.frameCount > 0 ? micros / double(Prof.frameCount) / 1000.0 : 0.0; }

void ProfWriteReport(FILE* file)
{
    const char* game = Wad_GameFileName();
    // The platform the runner really runs on, not the one scripts are told.
    std::fprintf(file, "%s (%s)\n", game != nullptr ? game : "", "Linux");
    std::fprintf(file, "%-30s %d\n", "Frame Count:", int(Prof.frameCount));
    std::fprintf(file, "%-30s %d\n", "Frame total ms:", int(Prof.frameTotal / 1000));
    std::fprintf(file, "%-30s %.2f\n", "Average frame time(ms):", ProfPerFrameMs(double(Prof.frameTotal)));
    std::fprintf(file, "%-30s %.2f\n", "Average step time(ms):", ProfPerFrameMs(double(Prof.stepTotal)));
    std::fprintf(file, "\n");
    std::fprintf(file, "%-50s %-12s %-12s %s\n", "CALL", "MS/FRAME", "MS/CALL", "CALLS/FRAME");
    const std::map<int32_t, const char*> codeNames = ProfCodeNames();
    for (const ProfMergedLine& line : ProfMergedByKey()) {
        // This is total time over calls, in ms; a line with zero calls shows 0.
        const double perCall = line.calls > 0 ? double(line.time) / double(line.calls) / 1000.0 : 0.0;
        const double callsPerFrame = Prof.frameCount > 0 ? double(line.calls) / double(Prof.frameCount) : 0.0;
        std::fprintf(file, "%-50s %-12.3f %-12.3f %.3f\n", ProfNameOf(line.key, codeNames).c_str(),
                     ProfPerFrameMs(double(line.time)), perCall, callsPerFrame);
    }
}

// Bytes are written least significant first whatever the host's byte order.
void ProfPutU32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

void ProfPutF32(std::vector<uint8_t>& out, float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    ProfPutU32(out, bits);
}

std::string ProfResolveDumpPath(const std::string& file)
{
    // A name containing '/' is used as given. A bare name goes through ResolveSavePath and falls
    // back to the bare name when that fails.
    if (file.find('/') != std::string::npos)
        return file;
    char path[4096];
    return ResolveSavePath(path, sizeof path, file.c_str()) ? std::string(path) : file;
}

}  // namespace

// All state is reset first. A dump file enables profiling at once, and history is kept only
// without a dump file and when Game_NewObjectModel is false.
void Profiler_Init(const std::string& dumpFile, int32_t intervalSeconds)
{
    Prof = ProfilerState{};
    Prof.initialised = true;
    Prof.dumpToFile = !dumpFile.empty();
    Prof.keepHistory = !Prof.dumpToFile && !Game_NewObjectModel();
    Prof.interval = intervalSeconds;
    Prof.stack.reserve(kProfFirstStack);
    ProfNewTree();
    Profiler_FrameActive = false;
    if (Prof.keepHistory)
        Prof.history.reserve(kProfFirstHistory);
    if (Prof.dumpToFile) {
        Prof.enabled = true;
        Prof.dumpPath = ProfResolveDumpPath(dumpFile);
    }
}

void Profiler_SetEnabled(bool on)
{
    Prof.enabled = on;
    if (!on)
        Profiler_FrameActive = false;
}

// Pausing ends the current frame's recording; the open-marker stack is left for the next
// Profiler_BeginFrame to clear.
void Profiler_SetPaused(bool on)
{
    Prof.paused = on;
    if (on)
        Profiler_FrameActive = false;
}

void Profiler_BeginFrame()
{
    // With no frame recorded, frameStart goes back to -1 so the gap is not counted into
    // betweenTotal at the next active frame.
    if (!Prof.initialised || !Prof.enabled || Prof.paused) {
        Profiler_FrameActive = false;
        Prof.frameStart = -1;
        return;
    }
    Profiler_FrameActive = true;
    // The last frame's overhead is kept for Profiler_PreviousOverhead before it is zeroed.
    Prof.previousOverhead = Prof.overhead;
    Prof.overhead = 0;
    Prof.stack.clear();
    Prof.current = 0;
    const int64_t now = Timing_GetTime();
    if (Prof.frameStart >= 0)
        Prof.betweenTotal += now - Prof.frameStart;
    Prof.frameStart = now;
}

void Profiler_OpenMarker(int32_t kind, int32_t id)
{
    // The time spent finding the node is added to overhead and left out of every span. E.g.
    // opening at 1000 with overhead 10 stores 990; closing at 1500 with overhead 30 gives
    // 1500-30-990 = 480, which is 500 less the 20 of nested overhead.
    const int64_t t0 = Timing_GetTime();
    const int32_t node = ProfChildOf(Prof.current, ProfKeyOf(kind, id));
    Prof.current = node;
    const int64_t t1 = Timing_GetTime();
    Prof.overhead += t1 - t0;
    Prof.stack.push_back(ProfOpenMarker{node, t1 - Prof.overhead});
}

void Profiler_CloseMarker()
{
    // A close with no open marker is ignored.
    if (Prof.stack.empty())
        return;
    const ProfOpenMarker top = Prof.stack.back();
    Prof.stack.pop_back();
    // Elapsed time is kept as 32 bits.
    const uint32_t elapsed = uint32_t(Timing_GetTime() - Prof.overhead - top.start);
    ProfNode& node = Prof.nodes[size_t(top.node)];
    node.calls += 1;
    node.time += elapsed;
    node.frameTime = int32_t(uint32_t(node.frameTime) + elapsed);
    // The cursor returns to the enclosing marker, or to the root when none is open.
    Prof.current = Prof.stack.empty() ? 0 : Prof.stack.back().node;
}

void Profiler_BeginFrameMarker()
{
    if (!Profiler_FrameActive)
        return;
    // Step start is overhead-adjusted, like the marker starts, so lastStep excludes profiler time.
    Prof.stepStart = Timing_GetTime() - Prof.overhead;
    Prof.lastStep = 0;
    Profiler_OpenMarker(PROFILER_KIND_LABEL, PROFILER_LABEL_DO_A_STEP);
}

void Profiler_EndFrameMarker()
{
    if (!Profiler_FrameActive)
        return;
    Profiler_CloseMarker();
    Prof.lastStep = Timing_GetTime() - Prof.overhead - Prof.stepStart;
    Prof.stepTotal += Prof.lastStep;
}

void Profiler_EndFrame()
{
    // The flag is cleared before anything else; a frame that never became active leaves all totals
    // untouched.
    const bool wasActive = Profiler_FrameActive;
    Profiler_FrameActive = false;
    if (!wasActive)
        return;
    Prof.frameCount += 1;
    const int64_t frameTime = Timing_GetTime() - Prof.overhead - Prof.frameStart;
    Prof.frameTotal += frameTime;
    if (Prof.keepHistory) {
        ProfRecordHistory(frameTime);
    } else {
        // Without history, the per-frame times are just cleared for the next frame.
        for (ProfNode& node : Prof.nodes)
            node.frameTime = 0;
    }
    if (Prof.dumpToFile && Prof.interval > 0)
        ProfPeriodicDump();
}

void Profiler_Dump()
{
    if (!Prof.initialised || !Prof.dumpToFile)
        return;
    // Mode "w" overwrites the file each time with the totals since the last Profiler_Reset.
    FILE* file = std::fopen(Prof.dumpPath.c_str(), "w");
    if (file == nullptr) {
        OutputConsole->Output("Dumping profile data to %s...FAILED to open file\n", Prof.dumpPath.c_str());
        return;
    }
    OutputConsole->Output("Dumping profile data to %s\n", Prof.dumpPath.c_str());
    ProfWriteReport(file);
    std::fclose(file);
}

void Profiler_WriteDebuggerData(std::vector<uint8_t>& out)
{
    // While a frame is being recorded, or before any frame, the block is a single zero word.
    if (Profiler_FrameActive || Prof.frameCount < 1) {
        ProfPutU32(out, 0);
        return;
    }
    // The layout is frame count, then frame, step and between-frame totals as float ms, then five
    // words per node, then a history flag and the history words.
    ProfPutU32(out, uint32_t(Prof.frameCount));
    ProfPutF32(out, float(double(Prof.frameTotal) / 1000.0));
    ProfPutF32(out, float(double(Prof.stepTotal) / 1000.0));
    ProfPutF32(out, float(double(Prof.betweenTotal) / 1000.0));
    ProfPutU32(out, uint32_t(Prof.nodes.size()));
    for (const ProfNode& node : Prof.nodes) {
        ProfPutU32(out, ProfFlatKey(node.key));
        ProfPutU32(out, uint32_t(node.calls));
        ProfPutU32(out, uint32_t(node.time));
        ProfPutU32(out, uint32_t(node.firstChild));
        ProfPutU32(out, uint32_t(node.nextSibling));
    }
    if (Prof.keepHistory) {
        ProfPutU32(out, 1);
        for (uint32_t word : Prof.history)
            ProfPutU32(out, word);
        // After sending, history is cleared and Profiler_Reset drops totals and tree, so each
        // debugger read covers only frames since the previous one.
        Prof.history.clear();
    } else {
        ProfPutU32(out, 0);
    }
    Profiler_Reset();
}

// Enabled, paused, dump settings, overhead and history survive a reset.
void Profiler_Reset()
{
    Prof.frameCount = 0;
    Prof.frameTotal = 0;
    Prof.stepTotal = 0;
    Prof.betweenTotal = 0;
    Prof.frameStart = -1;
    ProfNewTree();
}

// Freeing drops every vector and leaves the profiler uninitialised until Profiler_Init.
void Profiler_Free()
{
    Profiler_FrameActive = false;
    Prof = ProfilerState{};
}

int64_t Profiler_PreviousOverhead() { return Prof.previousOverhead; }
int64_t Profiler_FrameCount() { return Prof.frameCount; }
int32_t Profiler_NodeCount() { return int32_t(Prof.nodes.size()); }
bool Profiler_Enabled() { return Prof.enabled; }

const char* Profiler_LabelName(int32_t id) { return id >= 0 && id < kEngineLabelCount ? kEngineLabels[id] : nullptr; }
