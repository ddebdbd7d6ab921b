#pragma once
// The answer of a registered built-in whose behaviour is not part of the
// runner yet: the name resolves (compiled code and extensions bind built-ins
// by name when the game loads), and a call reports the non-fatal
// "<name> is not available yet" and leaves the result undefined.

struct RValue;
class CInstance;

void F_NotAvailableYet(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
