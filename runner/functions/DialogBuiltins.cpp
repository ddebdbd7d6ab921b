#include "runner/functions/DialogBuiltins.h"

#include <iterator>

#include "runner/core/Arguments.h"
#include "runner/core/Console.h"
#include "runner/core/Error.h"
#include "runner/core/MemoryManager.h"
#include "runner/core/SupportVarious.h"
#include "runner/data/GameHeader.h"
#include "runner/functions/BuiltinResult.h"
#include "runner/net/NetworkAbsent.h"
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

constexpr int32_t kDialogDebugEventKind = 1;

// A connected debugger hears of the dialogs that hold the game, in the
// newer format's release files.
void DialogTellDebugger(const char* what)
{
    if (Game_NewObjectModel() && GameHeader.debugByte == 0)
        Debug_AddEventMessage(kDialogDebugEventKind, what);
}

void DialogTellDebuggerOfModal()
{
    if (Debug_IsConnected())
        DialogTellDebugger("Show modal dialog");
}

enum class DialogFixedAnswer { None, Zero, One, EmptyText };

struct FixedDialog {
    const char* line;
    DialogFixedAnswer answer;
    bool clearsInput;
};

// In the order of DialogFixedRow; the lines are the ones scripts have
// always seen on the debug console, spelling included.
constexpr FixedDialog kFixedDialogs[] = {
    {"get_color(def) is not implemented\n", DialogFixedAnswer::Zero, true},
    {"get_directory(dname) not implemented.\n", DialogFixedAnswer::EmptyText, true},
    {"get_directory_alt(capt,root) not implemented.\n", DialogFixedAnswer::EmptyText, true},
    {"show_menu(str,default) not implemented.\n", DialogFixedAnswer::Zero, true},
    {"show_menu_pos(X,Y,str,default) not implemented.\n", DialogFixedAnswer::Zero, true},
    {"show_message_ext(str,but1,but2,but3) not impleneted\n", DialogFixedAnswer::One, true},
    {"show_info(str) not supported\n", DialogFixedAnswer::None, true},
    {"message_background(back) not impleneted\n", DialogFixedAnswer::None, false},
    {"message_button(spr) not impleneted\n", DialogFixedAnswer::None, false},
    {"message_alpha(alpha) not impleneted\n", DialogFixedAnswer::None, false},
    {"message_text_font(name,size,color,style) not impleneted\n", DialogFixedAnswer::None, false},
    {"message_button_font(name,size,color,style) not impleneted\n", DialogFixedAnswer::None, false},
    {"message_input_font(name,size,color,style) not impleneted\n", DialogFixedAnswer::None, false},
    {"message_mouse_color(col) not impleneted\n", DialogFixedAnswer::None, false},
    {"message_input_color(col) not impleneted\n", DialogFixedAnswer::None, false},
    {"message_position(x,y) not impleneted\n", DialogFixedAnswer::None, false},
    {"message_size(w,h)not impleneted\n", DialogFixedAnswer::None, false},
    {"message_caption(show,str) not impleneted\n", DialogFixedAnswer::None, false},
};
static_assert(std::size(kFixedDialogs) == DialogFixed_MessageCaption + 1);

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
    DialogTellDebuggerOfModal();
    InputQuery_ShowMessage(text.c_str());
    DialogClearInput();
}

void F_ShowQuestion(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    const std::string text = DialogArgumentText(argc, args);
    DialogTellDebuggerOfModal();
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

// The run-time error report with the script's text; a non-fatal one offers
// Ignore and the game goes on. Input is left as it is.
void F_ShowError(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    BuiltinArgs<2> a(argc, args);
    const char* text = VXGS(a.values, 0);
    const bool fatal = VXGB(a.values, 1);
    Error_Show(text, fatal);
    DialogTellDebugger("Show error");
}

template <int Row>
void F_DialogFixed(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    const FixedDialog& dialog = kFixedDialogs[Row];
    DebugConsole->Output("%s", dialog.line);
    if (dialog.clearsInput)
        DialogClearInput();
    switch (dialog.answer) {
    case DialogFixedAnswer::Zero: Builtin_SetNumber(result, 0.0); break;
    case DialogFixedAnswer::One: Builtin_SetNumber(result, 1.0); break;
    case DialogFixedAnswer::EmptyText: Value_SetString(&result, ""); break;
    case DialogFixedAnswer::None: break;
    }
}

template void F_DialogFixed<DialogFixed_GetColor>(RValue&, CInstance*, CInstance*, int, RValue*);
template void F_DialogFixed<DialogFixed_GetDirectory>(RValue&, CInstance*, CInstance*, int, RValue*);
template void F_DialogFixed<DialogFixed_GetDirectoryAlt>(RValue&, CInstance*, CInstance*, int, RValue*);
template void F_DialogFixed<DialogFixed_ShowMenu>(RValue&, CInstance*, CInstance*, int, RValue*);
template void F_DialogFixed<DialogFixed_ShowMenuPos>(RValue&, CInstance*, CInstance*, int, RValue*);
template void F_DialogFixed<DialogFixed_ShowMessageExt>(RValue&, CInstance*, CInstance*, int, RValue*);
template void F_DialogFixed<DialogFixed_ShowInfo>(RValue&, CInstance*, CInstance*, int, RValue*);
template void F_DialogFixed<DialogFixed_MessageBackground>(RValue&, CInstance*, CInstance*, int, RValue*);
template void F_DialogFixed<DialogFixed_MessageButton>(RValue&, CInstance*, CInstance*, int, RValue*);
template void F_DialogFixed<DialogFixed_MessageAlpha>(RValue&, CInstance*, CInstance*, int, RValue*);
template void F_DialogFixed<DialogFixed_MessageTextFont>(RValue&, CInstance*, CInstance*, int, RValue*);
template void F_DialogFixed<DialogFixed_MessageButtonFont>(RValue&, CInstance*, CInstance*, int, RValue*);
template void F_DialogFixed<DialogFixed_MessageInputFont>(RValue&, CInstance*, CInstance*, int, RValue*);
template void F_DialogFixed<DialogFixed_MessageMouseColor>(RValue&, CInstance*, CInstance*, int, RValue*);
template void F_DialogFixed<DialogFixed_MessageInputColor>(RValue&, CInstance*, CInstance*, int, RValue*);
template void F_DialogFixed<DialogFixed_MessagePosition>(RValue&, CInstance*, CInstance*, int, RValue*);
template void F_DialogFixed<DialogFixed_MessageSize>(RValue&, CInstance*, CInstance*, int, RValue*);
template void F_DialogFixed<DialogFixed_MessageCaption>(RValue&, CInstance*, CInstance*, int, RValue*);
