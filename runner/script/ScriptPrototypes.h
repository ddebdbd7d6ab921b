#pragma once
// The prototypes of the standard objects that the runtime itself makes
// objects with, built once when a data file asks for the object runtime.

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
};

// Null until the standard objects are built; cleared at shut-down.
extern ScriptPrototypes JS_Prototypes;

// True once the standard objects exist.
bool JS_RuntimeReady();

// Builds the prototypes and constructors above (once; again after
// `ScriptRuntime_ForgetObjects`). Properties are keyed by the instance
// name table's slots, so this runs once the variable chunk has fixed it.
void JS_BuildStandardObjects();
