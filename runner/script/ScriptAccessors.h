#pragma once
// What the script object runtime gives an instance when the
// garbage-collected object runtime is on: accessor properties for the
// built-in instance variables, so that scripts reading an instance as an
// object see them. Main thread only.

class CInstance;

void Instance_AddBuiltinAccessors(CInstance* instance);
