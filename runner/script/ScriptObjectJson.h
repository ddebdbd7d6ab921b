#pragma once
// A script object as JSON: its own enumerable properties, read without
// calling getters (an accessor property gives its accessor object), as
// direct text or as json-c's tree. The support layer's encoder hands the
// script objects it meets here (the start-up registers these calls) and
// the members come back through its walk, so maps and lists inside
// objects and objects inside maps and lists are written alike.

struct json_object;
struct JsonWalk;
class JsonTextWriter;
class VXObjectBase;

// The object's members through `writer`; false where json-c must decide:
// a key that had to be repaired, or, for an object with elements, two
// keys of one text (json-c would keep one).
bool JS_JsonWriteObject(JsonTextWriter& writer, VXObjectBase* object);
// The json-c tree of the object's members.
json_object* JS_JsonObjectTree(JsonWalk& walk, VXObjectBase* object);
// json_encode's failure thrown to the script as a TypeError once the
// script objects are running; false (nothing thrown) before.
bool JS_JsonThrowEncodeFailure(const char* message);
