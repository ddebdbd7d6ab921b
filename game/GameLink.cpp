// The compiled game's side of the code link: the routine table and the game
// variables generated from the manifest, then every variable and built-in
// reference that the game's files declared.
#include <vector>

#include "game/GameApi.h"
#include "game/GameTable.h"
#include "runner/core/CodeLink.h"
#include "runner/core/StackTrace.h"

namespace {

// The lists the link hands out; rebuilt at each fill, they live as long as
// the program, as the runtime expects of the link.
struct LinkLists {
    std::vector<CodeVariableRef*> variables;
    std::vector<CodeBuiltinRef*> builtins;
};

LinkLists& Lists()
{
    static LinkLists lists;
    return lists;
}

}  // namespace

void CompiledCode_FillLink(CompiledCodeLink* link)
{
    LinkLists& lists = Lists();
    lists.variables.assign(GameVariableList, GameVariableList + GameVariableCount);
    for (game::Variable* v = game::Variable_First(); v != nullptr; v = v->next)
        lists.variables.push_back(&v->ref);
    lists.variables.push_back(nullptr);
    lists.builtins.clear();
    for (game::Builtin* b = game::Builtin_First(); b != nullptr; b = b->next)
        lists.builtins.push_back(&b->ref);
    lists.builtins.push_back(nullptr);
    *link = CompiledCodeLink{nullptr,
                             0,
                             GameVariableCount,
                             GameVariableCount,
                             GameRoutineCount,
                             lists.variables.data(),
                             lists.builtins.data(),
                             GameRoutineTable,
                             &StackTraceFrame_Head};
}
