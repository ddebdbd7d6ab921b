// Test programs drive the engine without the program's entry: they make
// the lower layers' registrations as the entry does, before any test runs.
#include "runner/startup/Registrations.h"

namespace {

struct MadeBeforeTests {
    MadeBeforeTests() { Registrations_Make(); }
};
MadeBeforeTests g_registrations;

}  // namespace
