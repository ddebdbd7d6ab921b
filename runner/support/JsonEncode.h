#pragma once
// Values written as JSON: maps and lists by the nesting marks of the values
// that hold them, engine arrays, numbers, strings and the other plain kinds,
// either as text written directly or as json-c's tree (which settles the
// rare shapes the direct text leaves to it). Both walks refuse a tree that
// holds itself or nests too deep, naming why.
//
// Script objects live above this layer: a script object met on the way is
// handed to the calls the start-up registers (Json_SetScriptObjectCalls),
// which write its members back through the same walk. Maps, lists and
// plain values never reach them.

#include <string>
#include <vector>

#include "runner/core/Value.h"

struct json_object;
class CDS_List;
class CDS_Map;
struct RefArray;
class VXObjectBase;

// The maps, lists, arrays and script objects being converted, innermost
// last: meeting one of them again means the tree holds itself.
struct JsonWalk {
    std::vector<const void*> open;
    bool failed = false;
    const char* why = nullptr;
    // Reals in their shortest round-trip digits rather than json_encode's
    // six decimals.
    bool exactReals = false;

    // Opens `structure` for its members; false (with the walk failed and
    // the reason given) when it is already open or the walk is too deep.
    // `scriptObject` tells a script object from a map, list or engine array
    // in the reason given.
    bool Enter(const void* structure, bool scriptObject = false);
    void Leave() { open.pop_back(); }
};

// `text` itself when it is plain ASCII, as most keys and texts are; else
// its well-formed UTF-8 copy (every ill-formed part as U+FFFD), kept in
// `scratch`.
const char* Json_SafeText(const char* text, std::string& scratch);

// json-c's spaced text of a value, written straight from the value with
// the same walk, checks and spellings as Json_TreeOfValue and json-c's
// serialiser, without building json-c's tree. Value answers false where
// json-c must decide: a map with keys of one text (a number and its
// digits, or text that had to be repaired), or a script object json-c
// would write differently (its registered writer says when).
class JsonTextWriter {
public:
    explicit JsonTextWriter(JsonWalk& walk) : walk_(walk) {}

    bool Value(const RValue* value);
    bool Map(const CDS_Map* map);
    // json_escape_str's quoting: the two-letter escapes, "/" escaped, other
    // control characters as \u00xx; every other byte as it is.
    void Quoted(const char* text);

    JsonWalk& Walk() { return walk_; }

    std::string out;

private:
    bool List(const CDS_List* list);
    bool Array(const RefArray* items);
    void Number(double value);

    JsonWalk& walk_;
    // The entries of the maps being written, outermost first.
    std::vector<const RValue*> pairs_;
};

// The json-c tree of a value (null for a value with no JSON form); on a
// tree that holds itself or nests too deep the walk is failed and what was
// built so far is answered, for the caller to release.
json_object* Json_TreeOfValue(const RValue* value, JsonWalk& walk);
json_object* Json_TreeOfMap(const CDS_Map* map, JsonWalk& walk);

// What the encoder asks of script objects, given once by the start-up.
struct JsonScriptObjectCalls {
    // Writes the object's own enumerable properties as a JSON object
    // through the writer (members through writer.Value); false where
    // json-c must decide.
    bool (*writeText)(JsonTextWriter& writer, VXObjectBase* object);
    // The json-c tree of the same properties (members through
    // Json_TreeOfValue).
    json_object* (*buildTree)(JsonWalk& walk, VXObjectBase* object);
    // Throws json_encode's failure to the script as a TypeError when
    // script objects are running; false (nothing thrown) when they are not.
    bool (*throwToScript)(const char* message);
};
void Json_SetScriptObjectCalls(const JsonScriptObjectCalls& calls);
bool Json_HasScriptObjectCalls();
// json_encode's failure: the script's to catch when script objects run,
// else shown as an error.
void Json_ReportEncodeFailure(const char* why);

// The text of a value for JSON.stringify (exact reals), into `*text`; on a
// tree that holds itself or nests too deep `*failure` names why instead.
// False, with nothing written, where the tree must be built.
bool Json_WriteValueText(const RValue* value, std::string* text, const char** failure);
// The json-c tree of a value for JSON.stringify, built under "DsMutex";
// null with `*failure` naming why when the value holds itself or nests too
// deep. The caller releases the tree (json_object_put).
json_object* Json_FromValue(const RValue* value, const char** failure);
