#include "runner/functions/DialogBuiltins.h"

#include "runner/core/MemoryManager.h"
#include "runner/core/SupportVarious.h"
#include "runner/functions/BuiltinResult.h"
#include "runner/platform/InputQuery.h"
#include "runner/run/InputState.h"
#include "runner/run/WindowFunctions.h"
#include "runner/support/BuiltinArgs.h"

namespace {

constexpr int32_t kDialogTextStart = 16;

std::string DialogArgumentText(int argc, const RValue* args)
{
    BuiltinArgs<1> a(argc, args);
    return Dialog_MessageText(&a.values[0]);
}

// The key or click that closed a dialog must not reach the game.
void DialogClearInput() { IO_Clear(); }

}  // namespace

std::string Dialog_MessageText(const RValue* value)
{
    int32_t capacity = kDialogTextStart;
    char* start = static_cast<char*>(MemoryManager_Alloc(uint32_t(capacity), __FILE__, __LINE__, true));
    char* cursor = start;
    Value_AppendText(&cursor, &start, &capacity, value);
    Support_ExpandHashNewlines(start);
    std::string text = start;
    MemoryManager_Free(start);
    return text;
}

void F_ShowMessage(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    const std::string text = DialogArgumentText(argc, args);
    InputQuery_ShowMessage(text.c_str());
    DialogClearInput();
}

void F_ShowQuestion(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    const std::string text = DialogArgumentText(argc, args);
    const bool yes = InputQuery_ShowQuestion(Window_GetCaption(), text.c_str());
    DialogClearInput();
    Builtin_SetNumber(result, yes ? 1.0 : 0.0);
}

void F_ShowMessageAsync(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    const std::string text = DialogArgumentText(argc, args);
    const int32_t id = InputQuery_ShowMessageAsync(Window_GetCaption(), text.c_str());
    DialogClearInput();
    Builtin_SetNumber(result, double(id));
}

void F_ShowQuestionAsync(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    const std::string text = DialogArgumentText(argc, args);
    const int32_t id = InputQuery_ShowQuestionAsync(Window_GetCaption(), text.c_str());
    DialogClearInput();
    Builtin_SetNumber(result, double(id));
}
