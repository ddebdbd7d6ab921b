#include "runner/core/EngineGlobals.h"

#include <cstdlib>

#include "runner/core/Random.h"

namespace {

struct EngineGlobal {
    const char* name;
    void (*construct)();
    void (*destroy)();  // null: nothing to free at exit
};

// In construction order. Globals of subsystems that are not part of this
// library yet take their place in the order when those subsystems add them:
// instance-id hash, object slot table, collector generations, surface table,
// variable-name tables, physics fixture table, sprite name hash,
// pending-instance arrays, game-speed clock, prepared byte-code cache,
// render-state cache, camera manager, (the random generator), audio tables,
// cameras, high-score texts, texture stages, physics object table, device
// state defaults, vertex-format table, audio activation handler.
constexpr EngineGlobal kEngineGlobals[] = {
    // Seeded again at every game start; seed 0 until then.
    {"random generator", [] { Random_Seed(0); }, nullptr},
};
constexpr int32_t kEngineGlobalCount = int32_t(sizeof kEngineGlobals / sizeof kEngineGlobals[0]);

int32_t g_constructed = 0;

// Destroys in reverse order: each row registers its destructor right after
// it is constructed, and exit runs them last-registered first.
struct EngineGlobalsInit {
    EngineGlobalsInit()
    {
        for (const EngineGlobal& global : kEngineGlobals) {
            global.construct();
            if (global.destroy != nullptr)
                std::atexit(global.destroy);
            ++g_constructed;
        }
    }
};

EngineGlobalsInit g_engineGlobalsInit;

}  // namespace

bool EngineGlobals_Constructed()
{
    return g_constructed == kEngineGlobalCount;
}

int32_t EngineGlobals_Count()
{
    return g_constructed;
}

const char* EngineGlobals_Name(int32_t index)
{
    if (index < 0 || index >= g_constructed)
        return nullptr;
    return kEngineGlobals[index].name;
}
