// The fuzz targets run the engine without the compiled game (game/ and its
// generated routine table are not built here): the code link stays empty,
// so a data file's own byte code, or nothing, runs. The engine always links
// this file, so it also makes the lower layers' registrations as the
// program's entry does, before any input is read.
#include "runner/core/CodeLink.h"
#include "runner/startup/Registrations.h"

void CompiledCode_FillLink(CompiledCodeLink*) {}

namespace {

struct MadeBeforeFuzzing {
    MadeBeforeFuzzing() { Registrations_Make(); }
};
MadeBeforeFuzzing g_registrations;

}  // namespace
