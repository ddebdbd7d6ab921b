#pragma once
// The runtime-wide references of the script object runtime: the prototypes
// of the standard objects that the runtime itself makes objects with, and
// the set-up that builds every standard object in its fixed order.

#include <vector>

class VXObjectBase;

struct ScriptPrototypes {
    VXObjectBase* object = nullptr;
    VXObjectBase* function = nullptr;
    VXObjectBase* boolean = nullptr;
    VXObjectBase* number = nullptr;
    VXObjectBase* string = nullptr;
    VXObjectBase* error = nullptr;
    VXObjectBase* evalError = nullptr;
    VXObjectBase* rangeError = nullptr;
    VXObjectBase* referenceError = nullptr;
    VXObjectBase* syntaxError = nullptr;
    VXObjectBase* typeError = nullptr;
    VXObjectBase* uriError = nullptr;
    VXObjectBase* regExp = nullptr;
    VXObjectBase* array = nullptr;
    VXObjectBase* arrayConstructor = nullptr;
    // The "length" accessor every array shares.
    VXObjectBase* arrayLength = nullptr;
    VXObjectBase* date = nullptr;
    // The constructors, which the global set-up hands out by name.
    VXObjectBase* booleanConstructor = nullptr;
    VXObjectBase* errorConstructors[7] = {};
    // The engine scope object ("kw"): the outer scope of the global scope
    // chain, whose native accessors run for the global object.
    VXObjectBase* engineScope = nullptr;
};

// Null until the standard objects are built; cleared at shut-down.
extern ScriptPrototypes JS_Prototypes;

// True once the standard objects exist.
bool JS_RuntimeReady();

// Appends every object the runtime holds outside objects (its prototypes,
// the pending exception, live for-in iterations): roots for the collector.
void ScriptRuntime_AppendRoots(std::vector<VXObjectBase*>* roots);
// Shut-down, once every object is freed: the runtime drops its global
// object, scope-chain head and cached objects.
void ScriptRuntime_ForgetObjects();

// Builds every standard object (once; again after
// `ScriptRuntime_ForgetObjects`), in the order whose references each step
// relies on. Properties are keyed by the instance name table's slots, so
// this runs once the variable chunk has fixed it.
void JS_BuildStandardObjects();
// Builds them when the data file's header asked for them; answers whether
// they exist.
bool JS_BuildWantedStandardObjects();
