// A native library for the external-call tests and benchmark. Every call
// shape the engine can make has a function here that answers a checksum of
// its arguments in order, so a swapped, dropped or mistyped argument shows.
//
// Shapes of up to four arguments are named "shape_<code>": the code's last
// digit is the result (1 a number, 2 a string), the digits before it the
// arguments from the last to the first (1 a number, 2 a string). Shapes of 5
// to 16 numbers are "reals<count>_<result digit>".

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <thread>

// extern "C" keeps each name unmangled, so a lookup by the plain name such as "shape_1" finds it.
// Default visibility exports it even when the library is built with hidden symbols.
#define PROBE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using T1 = double;
using T2 = const char*;
using R1 = double;
using R2 = const char*;

// A string counts as the sum of its bytes weighted by position; a null
// pointer as -1, so it differs from the empty text.
double Weight(const char* text)
{
    // Null weighs -1, while an empty text weighs 0, so the two never give the same checksum.
    if (text == nullptr)
        return -1.0;
    double weight = 0.0;
    // Bytes are read as unsigned and weighted by position. Bytes b0 and b1 give b0 + 2 * b1, so
    // swapping two letters changes the weight.
    for (size_t i = 0; text[i] != 0; ++i)
        weight += double(static_cast<unsigned char>(text[i])) * double(i + 1);
    return weight;
}

// Each step multiplies the checksum so far by 3, so order matters: (4, 5) gives 17 but (5, 4)
// gives 19.
double Mix(double checksum, double value) { return checksum * 3.0 + value; }
// The text overload adds the weight in place of a number.
double Mix(double checksum, const char* value) { return checksum * 3.0 + Weight(value); }

// The comma fold expression mixes the arguments left to right, in parameter order. With no
// arguments the checksum stays 0.
template <typename... Args>
double Sum(Args... args)
{
    double checksum = 0.0;
    ((checksum = Mix(checksum, args)), ...);
    return checksum;
}

// A number result is the checksum itself.
double Out1(double checksum) { return checksum; }

// A text result points into a thread_local buffer. It stays valid until the next text-returning
// call on the same thread, so the caller must copy it before then.
const char* Out2(double checksum)
{
    // 64 bytes fits any %.17g rendering of a double.
    static thread_local char text[64];
    snprintf(text, sizeof text, "%.17g", checksum);
    return text;
}

// The engine's entry points handed over at definition.
using PostEventFn = void* (*)(int32_t map, int32_t kind);
using CreateMapFn = int32_t (*)(int32_t count, ...);
using InsertRealFn = bool (*)(int32_t map, const char* key, double number);
using InsertStringFn = bool (*)(int32_t map, const char* key, const char* text);

// These stay null until probe_RegisterCallbacks_v2 runs. probe_post_from_thread checks only
// g_postEvent before using all four.
PostEventFn g_postEvent = nullptr;
CreateMapFn g_createMap = nullptr;
InsertRealFn g_insertReal = nullptr;
InsertStringFn g_insertString = nullptr;
// These are atomic because the counters may be read and changed from different threads.
std::atomic<int> g_registrations{0};
std::atomic<int> g_calls{0};

}  // namespace

// Each D macro is a parameter list of n doubles named a0 up to a(n-1), and the matching V macro
// passes those names in the same order.
#define D5 double a0, double a1, double a2, double a3, double a4
#define V5 a0, a1, a2, a3, a4
#define D6 D5, double a5
#define V6 V5, a5
#define D7 D6, double a6
#define V7 V6, a6
#define D8 D7, double a7
#define V8 V7, a7
#define D9 D8, double a8
#define V9 V8, a8
#define D10 D9, double a9
#define V10 V9, a9
#define D11 D10, double a10
#define V11 V10, a10
#define D12 D11, double a11
#define V12 V11, a11
#define D13 D12, double a12
#define V13 V12, a12
#define D14 D13, double a13
#define V14 V13, a13
#define D15 D14, double a14
#define V15 V14, a14
#define D16 D15, double a15
#define V16 V15, a15

// With no arguments the checksum is 0, answered as 0 or as the text "0".
PROBE_EXPORT R1 shape_1() { return Out1(Sum()); }
PROBE_EXPORT R2 shape_2() { return Out2(Sum()); }
PROBE_EXPORT R1 shape_11(T1 a0) { return Out1(Sum(a0)); }
PROBE_EXPORT R2 shape_12(T1 a0) { return Out2(Sum(a0)); }
PROBE_EXPORT R1 shape_21(T2 a0) { return Out1(Sum(a0)); }
PROBE_EXPORT R2 shape_22(T2 a0) { return Out2(Sum(a0)); }
PROBE_EXPORT R1 shape_111(T1 a0, T1 a1) { return Out1(Sum(a0, a1)); }
PROBE_EXPORT R2 shape_112(T1 a0, T1 a1) { return Out2(Sum(a0, a1)); }
// In code "21" the argument digits read backwards: a1 is the text and a0 the number.
PROBE_EXPORT R1 shape_211(T1 a0, T2 a1) { return Out1(Sum(a0, a1)); }
PROBE_EXPORT R2 shape_212(T1 a0, T2 a1) { return Out2(Sum(a0, a1)); }
PROBE_EXPORT R1 shape_121(T2 a0, T1 a1) { return Out1(Sum(a0, a1)); }
PROBE_EXPORT R2 shape_122(T2 a0, T1 a1) { return Out2(Sum(a0, a1)); }
PROBE_EXPORT R1 shape_221(T2 a0, T2 a1) { return Out1(Sum(a0, a1)); }
PROBE_EXPORT R2 shape_222(T2 a0, T2 a1) { return Out2(Sum(a0, a1)); }
PROBE_EXPORT R1 shape_1111(T1 a0, T1 a1, T1 a2) { return Out1(Sum(a0, a1, a2)); }
PROBE_EXPORT R2 shape_1112(T1 a0, T1 a1, T1 a2) { return Out2(Sum(a0, a1, a2)); }
PROBE_EXPORT R1 shape_2111(T1 a0, T1 a1, T2 a2) { return Out1(Sum(a0, a1, a2)); }
PROBE_EXPORT R2 shape_2112(T1 a0, T1 a1, T2 a2) { return Out2(Sum(a0, a1, a2)); }
PROBE_EXPORT R1 shape_1211(T1 a0, T2 a1, T1 a2) { return Out1(Sum(a0, a1, a2)); }
PROBE_EXPORT R2 shape_1212(T1 a0, T2 a1, T1 a2) { return Out2(Sum(a0, a1, a2)); }
PROBE_EXPORT R1 shape_2211(T1 a0, T2 a1, T2 a2) { return Out1(Sum(a0, a1, a2)); }
PROBE_EXPORT R2 shape_2212(T1 a0, T2 a1, T2 a2) { return Out2(Sum(a0, a1, a2)); }
PROBE_EXPORT R1 shape_1121(T2 a0, T1 a1, T1 a2) { return Out1(Sum(a0, a1, a2)); }
PROBE_EXPORT R2 shape_1122(T2 a0, T1 a1, T1 a2) { return Out2(Sum(a0, a1, a2)); }
PROBE_EXPORT R1 shape_2121(T2 a0, T1 a1, T2 a2) { return Out1(Sum(a0, a1, a2)); }
PROBE_EXPORT R2 shape_2122(T2 a0, T1 a1, T2 a2) { return Out2(Sum(a0, a1, a2)); }
PROBE_EXPORT R1 shape_1221(T2 a0, T2 a1, T1 a2) { return Out1(Sum(a0, a1, a2)); }
PROBE_EXPORT R2 shape_1222(T2 a0, T2 a1, T1 a2) { return Out2(Sum(a0, a1, a2)); }
PROBE_EXPORT R1 shape_2221(T2 a0, T2 a1, T2 a2) { return Out1(Sum(a0, a1, a2)); }
PROBE_EXPORT R2 shape_2222(T2 a0, T2 a1, T2 a2) { return Out2(Sum(a0, a1, a2)); }
PROBE_EXPORT R1 shape_11111(T1 a0, T1 a1, T1 a2, T1 a3) { return Out1(Sum(a0, a1, a2, a3)); }
PROBE_EXPORT R2 shape_11112(T1 a0, T1 a1, T1 a2, T1 a3) { return Out2(Sum(a0, a1, a2, a3)); }
PROBE_EXPORT R1 shape_21111(T1 a0, T1 a1, T1 a2, T2 a3) { return Out1(Sum(a0, a1, a2, a3)); }
PROBE_EXPORT R2 shape_21112(T1 a0, T1 a1, T1 a2, T2 a3) { return Out2(Sum(a0, a1, a2, a3)); }
PROBE_EXPORT R1 shape_12111(T1 a0, T1 a1, T2 a2, T1 a3) { return Out1(Sum(a0, a1, a2, a3)); }
PROBE_EXPORT R2 shape_12112(T1 a0, T1 a1, T2 a2, T1 a3) { return Out2(Sum(a0, a1, a2, a3)); }
PROBE_EXPORT R1 shape_22111(T1 a0, T1 a1, T2 a2, T2 a3) { return Out1(Sum(a0, a1, a2, a3)); }
PROBE_EXPORT R2 shape_22112(T1 a0, T1 a1, T2 a2, T2 a3) { return Out2(Sum(a0, a1, a2, a3)); }
PROBE_EXPORT R1 shape_11211(T1 a0, T2 a1, T1 a2, T1 a3) { return Out1(Sum(a0, a1, a2, a3)); }
PROBE_EXPORT R2 shape_11212(T1 a0, T2 a1, T1 a2, T1 a3) { return Out2(Sum(a0, a1, a2, a3)); }
PROBE_EXPORT R1 shape_21211(T1 a0, T2 a1, T1 a2, T2 a3) { return Out1(Sum(a0, a1, a2, a3)); }
PROBE_EXPORT R2 shape_21212(T1 a0, T2 a1, T1 a2, T2 a3) { return Out2(Sum(a0, a1, a2, a3)); }
PROBE_EXPORT R1 shape_12211(T1 a0, T2 a1, T2 a2, T1 a3) { return Out1(Sum(a0, a1, a2, a3)); }
PROBE_EXPORT R2 shape_12212(T1 a0, T2 a1, T2 a2, T1 a3) { return Out2(Sum(a0, a1, a2, a3)); }
PROBE_EXPORT R1 shape_22211(T1 a0, T2 a1, T2 a2, T2 a3) { return Out1(Sum(a0, a1, a2, a3)); }
PROBE_EXPORT R2 shape_22212(T1 a0, T2 a1, T2 a2, T2 a3) { return Out2(Sum(a0, a1, a2, a3)); }
PROBE_EXPORT R1 shape_11121(T2 a0, T1 a1, T1 a2, T1 a3) { return Out1(Sum(a0, a1, a2, a3)); }
PROBE_EXPORT R2 shape_11122(T2 a0, T1 a1, T1 a2, T1 a3) { return Out2(Sum(a0, a1, a2, a3)); }
PROBE_EXPORT R1 shape_21121(T2 a0, T1 a1, T1 a2, T2 a3) { return Out1(Sum(a0, a1, a2, a3)); }
PROBE_EXPORT R2 shape_21122(T2 a0, T1 a1, T1 a2, T2 a3) { return Out2(Sum(a0, a1, a2, a3)); }
PROBE_EXPORT R1 shape_12121(T2 a0, T1 a1, T2 a2, T1 a3) { return Out1(Sum(a0, a1, a2, a3)); }
PROBE_EXPORT R2 shape_12122(T2 a0, T1 a1, T2 a2, T1 a3) { return Out2(Sum(a0, a1, a2, a3)); }
PROBE_EXPORT R1 shape_22121(T2 a0, T1 a1, T2 a2, T2 a3) { return Out1(Sum(a0, a1, a2, a3)); }
PROBE_EXPORT R2 shape_22122(T2 a0, T1 a1, T2 a2, T2 a3) { return Out2(Sum(a0, a1, a2, a3)); }
PROBE_EXPORT R1 shape_11221(T2 a0, T2 a1, T1 a2, T1 a3) { return Out1(Sum(a0, a1, a2, a3)); }
PROBE_EXPORT R2 shape_11222(T2 a0, T2 a1, T1 a2, T1 a3) { return Out2(Sum(a0, a1, a2, a3)); }
PROBE_EXPORT R1 shape_21221(T2 a0, T2 a1, T1 a2, T2 a3) { return Out1(Sum(a0, a1, a2, a3)); }
PROBE_EXPORT R2 shape_21222(T2 a0, T2 a1, T1 a2, T2 a3) { return Out2(Sum(a0, a1, a2, a3)); }
PROBE_EXPORT R1 shape_12221(T2 a0, T2 a1, T2 a2, T1 a3) { return Out1(Sum(a0, a1, a2, a3)); }
PROBE_EXPORT R2 shape_12222(T2 a0, T2 a1, T2 a2, T1 a3) { return Out2(Sum(a0, a1, a2, a3)); }
PROBE_EXPORT R1 shape_22221(T2 a0, T2 a1, T2 a2, T2 a3) { return Out1(Sum(a0, a1, a2, a3)); }
PROBE_EXPORT R2 shape_22222(T2 a0, T2 a1, T2 a2, T2 a3) { return Out2(Sum(a0, a1, a2, a3)); }
// Five or more arguments are numbers only, so one function per count and result kind covers every
// shape.
PROBE_EXPORT R1 reals5_1(D5) { return Out1(Sum(V5)); }
PROBE_EXPORT R2 reals5_2(D5) { return Out2(Sum(V5)); }
PROBE_EXPORT R1 reals6_1(D6) { return Out1(Sum(V6)); }
PROBE_EXPORT R2 reals6_2(D6) { return Out2(Sum(V6)); }
PROBE_EXPORT R1 reals7_1(D7) { return Out1(Sum(V7)); }
PROBE_EXPORT R2 reals7_2(D7) { return Out2(Sum(V7)); }
PROBE_EXPORT R1 reals8_1(D8) { return Out1(Sum(V8)); }
PROBE_EXPORT R2 reals8_2(D8) { return Out2(Sum(V8)); }
PROBE_EXPORT R1 reals9_1(D9) { return Out1(Sum(V9)); }
PROBE_EXPORT R2 reals9_2(D9) { return Out2(Sum(V9)); }
PROBE_EXPORT R1 reals10_1(D10) { return Out1(Sum(V10)); }
PROBE_EXPORT R2 reals10_2(D10) { return Out2(Sum(V10)); }
PROBE_EXPORT R1 reals11_1(D11) { return Out1(Sum(V11)); }
PROBE_EXPORT R2 reals11_2(D11) { return Out2(Sum(V11)); }
PROBE_EXPORT R1 reals12_1(D12) { return Out1(Sum(V12)); }
PROBE_EXPORT R2 reals12_2(D12) { return Out2(Sum(V12)); }
PROBE_EXPORT R1 reals13_1(D13) { return Out1(Sum(V13)); }
PROBE_EXPORT R2 reals13_2(D13) { return Out2(Sum(V13)); }
PROBE_EXPORT R1 reals14_1(D14) { return Out1(Sum(V14)); }
PROBE_EXPORT R2 reals14_2(D14) { return Out2(Sum(V14)); }
PROBE_EXPORT R1 reals15_1(D15) { return Out1(Sum(V15)); }
PROBE_EXPORT R2 reals15_2(D15) { return Out2(Sum(V15)); }
// Sixteen numbers is the most the engine defines.
PROBE_EXPORT R1 reals16_1(D16) { return Out1(Sum(V16)); }
PROBE_EXPORT R2 reals16_2(D16) { return Out2(Sum(V16)); }

// Keeps the engine's four entry points; the name has text around the word
// the engine looks for.
PROBE_EXPORT void probe_RegisterCallbacks_v2(void* post, void* create, void* insertReal, void* insertString)
{
    // Each void pointer is cast to the function type the probe calls it through.
    g_postEvent = reinterpret_cast<PostEventFn>(post);
    g_createMap = reinterpret_cast<CreateMapFn>(create);
    g_insertReal = reinterpret_cast<InsertRealFn>(insertReal);
    g_insertString = reinterpret_cast<InsertStringFn>(insertString);
    // Every call is counted, so a test can see whether a definition ran this function.
    g_registrations.fetch_add(1);
}

// Reads the count without changing it.
PROBE_EXPORT double probe_registrations() { return double(g_registrations.load()); }

// Posts a map {"source": "probe", "value": tag, "name": "from thread"} as event `kind`
// from a thread of the library's own, joined before returning; answers the
// map's id.
PROBE_EXPORT double probe_post_from_thread(double kind, double tag)
{
    // Without registered callbacks there is no way to post, so -1 is answered instead of a map id.
    if (g_postEvent == nullptr)
        return -1.0;
    int32_t posted = -1;
    // posted is captured by reference. It is read only after join, so the worker's write is
    // complete by then.
    std::thread worker([kind, tag, &posted] {
        // The map is created holding the "source" entry, and two more entries are inserted before
        // it is posted.
        int32_t map = g_createMap(1, "source", 0.0, "probe");
        g_insertReal(map, "value", tag);
        g_insertString(map, "name", "from thread");
        g_postEvent(map, int32_t(kind));
        posted = map;
    });
    // Joining before returning means the event is already posted when the caller gets the id.
    worker.join();
    return double(posted);
}

// Counts its calls, for hooks and for "-ext".
PROBE_EXPORT double probe_count() { return double(g_calls.fetch_add(1) + 1); }
// Reads the shared counter without adding to it. After one probe_count call it answers 1.
PROBE_EXPORT double probe_calls() { return double(g_calls.load()); }
PROBE_EXPORT double probe_reset()
{
    // Sets the shared counter back to 0.
    g_calls.store(0);
    return 0.0;
}

// A string result that is a null pointer.
PROBE_EXPORT const char* probe_null_text() { return nullptr; }

// Hooks of an extension package: they say so on standard output.
PROBE_EXPORT double probe_init_hook()
{
    // The hooks announce themselves on standard output so a test can see that they ran.
    fputs("probe init hook ran\n", stdout);
    fflush(stdout);
    return 0.0;
}

// The final hook also flushes at once, so its line is written before the process moves on.
PROBE_EXPORT double probe_final_hook()
{
    fputs("probe final hook ran\n", stdout);
    fflush(stdout);
    return 0.0;
}
