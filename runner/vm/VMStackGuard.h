#pragma once
// The machine-stack overflow report of byte code. Deep recursion through
// built-ins (each call into the interpreter takes machine stack) ends when
// the thread's stack runs out: the SIGSEGV handler, on an alternate stack,
// reports "Stack overflow detected - <name>" and ends the process with exit
// code 1. Only a fault in the guard area just below the stack is taken as
// an overflow; any other fault goes back to the handler that was there
// before (the sanitizer's, the headless crash report, or the default
// action), so that a real memory fault is reported as what it is.

#include <climits>
#include <cstdint>

// The name the report gives: the running code entry's, or "".
extern const char* volatile VM_OverflowName;
// A file the report removes before the process ends, as plain bytes a
// signal handler can read (the debugger's session token, which must not
// outlive the run); empty for none.
extern char VM_FileRemovedAtCrash[PATH_MAX];

// Installs the handler once per process and records the bounds of the
// calling thread's stack (the thread that runs byte code). Later calls do
// nothing.
void VM_InstallStackGuard();

// True when `address` lies in the guard area of the recorded stack: a band
// of a few pages either side of its lowest address. False before the guard
// is installed.
bool VM_InStackGuard(uintptr_t address);
