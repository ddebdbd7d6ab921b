#pragma once
// The table of built-in functions and the dispatcher that compiled code
// calls them through.
//
// Every built-in that scripts can call is one entry of a single growable
// table, addressed by its position. Compiled code resolves names to
// positions once at load and from then on calls `VM_CallBuiltin` with the
// position: no lookup and no argument check at run time. The dispatcher
// records the running entry as the current built-in, so that argument
// errors can name it.
//
// Name resolution also covers scripts and extension functions, each in its
// own number range (see the constants below). Main thread only.

#include <cstddef>
#include <cstdint>

struct RValue;
class CInstance;

// A built-in writes its answer into `result` (undefined on entry) and reads
// `argc` values from `args`; the values belong to the caller and must not
// be released.
using BuiltinFunctionPtr = void (*)(RValue& result, CInstance* self, CInstance* other, int argc,
                                    RValue* args);

// Room for the longest registered name (64 characters) and its terminator,
// rounded up so that the entry has no hidden padding.
constexpr int BUILTIN_NAME_CAPACITY = 72;

struct BuiltinFunction {
    char name[BUILTIN_NAME_CAPACITY];  // NUL-terminated; longer names are cut
    BuiltinFunctionPtr function;
    int32_t argc;      // -1: any number of arguments
    int32_t reserved;  // BUILTIN_REGISTERED, or BUILTIN_LATE_BOUND for link stand-ins
};

constexpr int32_t BUILTIN_REGISTERED = -1;
// An entry made by the code link for a name that is not a built-in; name
// lookups pass over it (see `Function_BindLate`).
constexpr int32_t BUILTIN_LATE_BOUND = -2;

// The numbers `Function_Find` answers.
constexpr int32_t FUNCTION_SCRIPT_BASE = 100000;          // + script index
constexpr int32_t FUNCTION_SCRIPT_EXECUTE_BYTECODE = 499999;  // games without compiled code only
constexpr int32_t FUNCTION_EXTENSION_BASE = 500000;       // + extension function index
constexpr int32_t FUNCTION_NOT_FOUND = -1;

// The table: a memory-manager block of `Function_Capacity` entries, of which
// the first `Function_Count` are in use. An index stays valid until
// `Function_ClearTable`.
extern BuiltinFunction* Function_Table;
extern int32_t Function_Count;
extern int32_t Function_Capacity;

// The entry of the built-in that is running (set by `VM_CallBuiltin` and by
// the interpreter around its own built-in calls); null outside built-ins.
extern BuiltinFunction* Function_Current;

// The name argument errors print: the current built-in's, or "<unknown>"
// when no built-in is running.
const char* Function_CurrentName();

// Appends an entry; duplicate names are accepted (lookups find the first).
// The flag that registration groups pass is not kept.
void Function_Register(const char* name, BuiltinFunctionPtr function, int32_t argc, bool flag = false);

// One row of a registration table.
struct BuiltinRegistration {
    const char* name;
    BuiltinFunctionPtr function;
    int32_t argc;  // -1: any number
};

// Registers the rows in order.
void Function_RegisterRecords(const BuiltinRegistration* records, size_t count);

template <size_t N>
void Function_RegisterRecords(const BuiltinRegistration (&records)[N])
{
    Function_RegisterRecords(records, N);
}

// Resolves a name to a number of the ranges above: a script first, then an
// extension function, then the first built-in with exactly that name.
// False, with -1 in `index`, when nothing has the name.
bool Function_Find(const char* name, int32_t* index);

// Reads entry `index`; every output is left as it was for an index outside
// the table, so callers preset them. Null outputs are skipped.
void Function_GetEntry(int32_t index, const char** name, BuiltinFunctionPtr* function, int32_t* argc);

// Gives the first entry named `name` a new implementation; nothing when no
// entry has that name. Switches implementation variants at run time.
void Function_Replace(const char* name, BuiltinFunctionPtr function);

// Appends a stand-in entry for a name the code link could not bind to a
// built-in (a missing name, or a script or extension function that shares
// a built-in's name) and answers its position. Calling it resolves the name
// again: a script is called; anything else reports "unable to find function"
// with the name. Compiled code can therefore always call through a valid
// position. One stand-in is kept per name.
int32_t Function_BindLate(const char* name);

// Frees the table; count and capacity become 0 (shut-down).
void Function_ClearTable();

// The dispatcher of compiled code: calls built-in `index` with copies of the
// argument values (bitwise, no counts raised) and gives `result`, which is
// released before the call. Indexes come from the code link and are always
// valid positions.
RValue& VM_CallBuiltin(CInstance* self, CInstance* other, RValue& result, int argc, int32_t index,
                       RValue** args);

// Calls script `index`'s compiled function with the argument pointers as
// they are; `result` becomes number 0 first. A script that does not exist
// is refused with an error that names the index.
RValue& VM_CallScript(CInstance* self, CInstance* other, RValue& result, int argc, int32_t index,
                      RValue** args);
