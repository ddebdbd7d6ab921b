#pragma once
// Variable names and ids: the tables that tie the names scripts use to the
// integers compiled code, the interpreter and the engine address variables
// by.
//
// A variable id is a signed 32-bit number: 0 to 9999 the index of a built-in
// variable (VariableBuiltIn.h), 100000 + slot a game variable whose slot
// is its index in an object's variable storage, -1 no variable. With
// compiled code one slot number serves a name on every instance and on the
// global object.
//
// The tables are filled while the data file loads (its variable and
// function chunks) and from the compiled-code link, and grow at run time
// when scripts make variables by name; names are never removed. Every name
// kept is a private memory-manager copy: the caller's text is never kept.
// Nothing here reports an error: unknown names answer -1, unknown ids a
// placeholder text; the callers report. Main thread only.

#include <cstdint>
#include <vector>

struct RValue;
class CInstance;
class VXObjectBase;

constexpr int32_t VARIABLE_ID_BASE = 100000;       // game variable id = base + slot
constexpr int32_t VARIABLE_BUILTIN_LIMIT = 10000;  // ids below are built-in indexes
constexpr int32_t VARIABLE_ID_NONE = -1;

// Scope codes: the instance type the data file gives each variable
// reference, and the scope argument of the lookups. -9 and -11 and any
// value above 100000 (an instance id) read as instance names; every other
// value names nothing.
enum : int32_t {
    VARSCOPE_INSTANCE = -1,
    VARSCOPE_GLOBAL = -5,
    VARSCOPE_LOOKUP = -6,  // look up only: the name must already be known
    VARSCOPE_LOCAL = -7,
    VARSCOPE_STACK = -9,
    VARSCOPE_CHAIN = -11,
    VARSCOPE_LOCAL_ALT = -12,
};

// The instance slot of "arguments" in the object-runtime mode: beyond every
// table, so it lives in the instance-name hash alone.
constexpr int32_t VARIABLE_ARGUMENTS_INSTANCE_SLOT = 10000000;

// Kinds of `Code_Variable_Find`.
enum : int32_t {
    VARIABLE_KIND_GLOBAL = 0,
    VARIABLE_KIND_INSTANCE = 1,
    VARIABLE_KIND_LOCAL = 2,
    VARIABLE_KIND_ANY = 3,
};

// ---- built-in variables -----------------------------------------------------

// The built-in variables are the table of VariableBuiltIn.h: a name that
// is built in has its index there as its id.

// ---- the header settings ----------------------------------------------------

// The two settings of the game header that steer the tables: byte-code
// version 15 or later selects the table scheme (global, instance and local
// tables; earlier versions number every name in one flat list), and the
// script-object runtime (info-flag bit 15) makes the global object share the
// instance names and local lookups try the owning script. Defaults: the
// table scheme, no object runtime. Set by the loader once the header is
// read, before the variable chunk.
void Variable_ConfigureNames(bool tableScheme, bool objectRuntime);
bool Variable_TableScheme();
bool Variable_ObjectRuntime();

// The object whose slots are the global variables. Set when the data
// file's second pass starts; null until then.
extern VXObjectBase* Variable_GlobalObject;

// ---- loading ----------------------------------------------------------------

// Empties both name tables (their item arrays freed, not the names) and
// sizes them to the counts (all entries empty, used count 0); a new
// instance-name hash of 128 slots replaces the old one (whose names stay
// alive). Negative counts count as 0. `localCount` is not used. Objects
// made from here on are sized for `instanceCount` variables.
void Variable_InitTables(int32_t globalCount, int32_t instanceCount, int32_t localCount);

// Records a name read from the data file and answers its id:
// -6 (look up only): the id of a known global, then instance, then built-in
//    name; -1 when none; nothing recorded.
// -5: a copy goes into the global-name table at `slot`; the table grows to
//    take a slot beyond it, up to 2^20 slots (a slot past that answers -1).
// -1: a copy goes into the instance-name table when the slot is below its
//    capacity, and always into the instance-name hash.
// Other scopes record nothing. Every scope but -6 answers slot + 100000; a
// negative slot, or one whose id would not fit 32 bits, records nothing and
// answers -1.
int32_t Variable_DefineName(const char* name, int32_t scope, int32_t slot);

// The id of a name in the flat numbering: its built-in index when it is a
// built-in variable, else 100000 + its position in the flat name list (a
// copy appended when new). Compiled code's references are numbered with it
// once all chunks are read.
int32_t Variable_FindOrAddName(const char* name);

// Adds a copy of `name` to the global-name table at its first free entry
// (an empty entry below the count is reused, else it is appended).
void Variable_AddGlobalName(const char* name);

// Builds the local-name table from the code-locals list of the function
// chunk, already checked against the image by the reader: a u32 record
// count, then per record {u32 local count n, u32 code entry name offset}
// followed by n pairs {u32 local index, u32 local name offset}; offsets
// count from `image`. The names are copied in list order, so a local's slot
// is its position in its record. A table that runs past `size` keeps the
// records read whole before the cut.
void Variable_LoadLocalNames(const uint8_t* image, uint32_t imageSize, const uint8_t* table,
                             uint32_t size);

// ---- lookups ----------------------------------------------------------------

// The instance-name hash alone: the slot, or -1.
int32_t Variable_Slot_FindInstance(const char* name);
// Linear search of the global-name table (used entries, exact text): the
// slot, or -1.
int32_t Variable_FindGlobalName(const char* name);

// What `Variable_Slot_Find` and `Variable_Slot_FindOrAdd` (ObjectBase.h)
// answer: the global object (outside the object-runtime mode) uses the
// global-name table, everything else the instance names; FindOrAdd gives an
// unknown name the first free entry.
int32_t Variable_NameSlot_Find(VXObjectBase* object, const char* name);
int32_t Variable_NameSlot_FindOrAdd(VXObjectBase* object, const char* name);

// The name of an id for messages and debugging. `contextName` is the code
// entry whose locals scopes -7 and -12 mean. May answer null for an empty
// entry of the global table; "<unknown variable>" or "<unknown built-in
// variable>" for ids no table holds.
const char* Variable_GetName(const char* contextName, int32_t scope, int32_t id);

// The id of a name for the debugger link, by kind (VARIABLE_KIND_*): a
// built-in index, then (instance, any) an instance name, then (global, any)
// a global name, then (local, any, only while the interpreter runs code)
// a local of the running code, named by `runningCode` (null while none
// runs); -1 when none.
int32_t Code_Variable_Find(const char* name, int32_t kind, const char* runningCode);

// Counts, for the global object and the saved state.
int32_t Variable_GlobalNameCount();
int32_t Variable_InstanceNameCount();
int32_t Variable_FlatNameCount();

// The code-locals records in the function chunk's order (the debugger's
// structure packet lists them): their count, and record `record`'s code
// entry name and local names in slot order (null and empty past the end).
int32_t Variable_LocalRecordCount();
const char* Variable_LocalRecordCode(int32_t record);
const std::vector<char*>& Variable_LocalRecordNames(int32_t record);

// Changes nothing: the tables live until the process ends.
void Variable_Shutdown();

// Frees every table and every name copy and puts the settings back to
// their defaults (tests, and a runner that loads another game).
void Variable_ResetNames();
