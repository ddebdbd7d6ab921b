/*
 * Defines the innermost frame per thread, so each thread walks only its own chain.
 */
#include "runner/core/StackTrace.h"

thread_local StackTraceFrame* StackTraceFrame_Head = nullptr;
