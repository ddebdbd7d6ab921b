// The fuzz targets run the engine without the compiled game (game/ and its
// generated routine table are not built here): the code link stays empty,
// so a data file's own byte code, or nothing, runs.
#include "runner/core/CodeLink.h"

void CompiledCode_FillLink(CompiledCodeLink*) {}
