/*
 * Implements the script built-ins that open message, question, input and file dialogs, and answers
 * for the dialog functions this runner only acknowledges. Arguments are turned into text with
 * Dialog_MessageText, which runs Support_ExpandHashNewlines over the text before it is shown. The
 * blocking message and question dialogs tell a connected debugger, keep a debugger thread
 * answering while they wait, then clear the input state. The asynchronous versions return an id at
 * once. File dialogs grant the sandbox read or write access to the chosen path. Each
 * F_DialogFixed<Row> reads its row of kFixedDialogs: it prints the row's line to the debug
 * console, may clear input, and writes the row's fixed answer.
 */
#include "runner/functions/DialogBuiltins.h"

#include <cstdlib>
#include <iterator>

#include "runner/core/Arguments.h"
#include "runner/core/Console.h"
#include "runner/core/Error.h"
#include "runner/core/MemoryManager.h"
#include "runner/core/SupportVarious.h"
#include "runner/data/GameHeader.h"
#include "runner/core/BuiltinResult.h"
#include "runner/core/DebuggerEvents.h"
#include "runner/debugger/DebuggerLink.h"
#include "runner/run/InputQuery.h"
#include "runner/run/InputState.h"
#include "runner/run/WindowFunctions.h"
#include "runner/support/BuiltinArgs.h"
#include "runner/support/SaveSandbox.h"

namespace {

// Starting size of the buffer Value_AppendText fills and grows; a short start is enough because
// the buffer is allowed to grow.
constexpr int32_t kDialogTextStart = 16;

// The first argument's text, built the same way as every dialog message.
std::string DialogArgumentText(int argc, const RValue* args)
{
    BuiltinArgs<1> a(argc, args);
    return Dialog_MessageText(&a.values[0]);
}

// The key or click that closed a dialog must not reach the game.
void DialogClearInput() { IO_Clear(); }

// Event kind passed to Debug_AddEventMessage with every dialog notice.
constexpr int32_t kDialogDebugEventKind = 1;

// A connected debugger hears of the dialogs that hold the game, in the
// newer format's release files.
void DialogTellDebugger(const char* what)
{
    if (Game_NewObjectModel() && GameHeader.debugByte == 0)
        Debug_AddEventMessage(kDialogDebugEventKind, what);
}

// Adds the connection check for the blocking dialogs. F_ShowError calls DialogTellDebugger
// directly, without this check.
void DialogTellDebuggerOfModal()
{
    if (Debug_IsConnected())
        DialogTellDebugger("Show modal dialog");
}

// What a fixed dialog writes into the result: nothing, 0, 1, or the empty string.
enum class DialogFixedAnswer { None, Zero, One, EmptyText };

// One acknowledged-only dialog: its console line, its answer, and whether it clears input as the
// real dialogs do.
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
// Ties the table's length to the row enum, so every F_DialogFixed<Row> indexes a row that exists.
static_assert(std::size(kFixedDialogs) == DialogFixed_MessageCaption + 1);

}  // namespace

// Builds the value's text in a growable buffer, expands it in place, copies it into a std::string
// and frees the buffer, so the caller owns nothing to release.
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
    // Shows the text and blocks until the dialog closes. The debugger is told before the thread
    // starts, and input is cleared only after the dialog is gone.
    const std::string text = DialogArgumentText(argc, args);
    DialogTellDebuggerOfModal();
    // A connected debugger keeps being answered while the dialog blocks.
    Debug_StartThread();
    InputQuery_ShowMessage(text.c_str());
    Debug_StopThread();
    DialogClearInput();
}

// Same blocking sequence as show_message, returning 1 for yes and 0 otherwise.
void F_ShowQuestion(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    const std::string text = DialogArgumentText(argc, args);
    DialogTellDebuggerOfModal();
    Debug_StartThread();
    const bool yes = InputQuery_ShowQuestion(Window_GetCaption(), text.c_str());
    Debug_StopThread();
    DialogClearInput();
    Builtin_SetNumber(result, yes ? 1.0 : 0.0);
}

// Returns the id from InputQuery_ShowMessageAsync without waiting; the asynchronous pair tells no
// debugger and starts no debugger thread.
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

namespace {

// The input line's prompt is its argument's plain text; the default text
// is built as a message is.
bool DialogAskValue(int argc, RValue* args, std::string* text)
{
    BuiltinArgs<2> a(argc, args);
    const std::string prompt = VXGS(a.values, 0);
    const std::string defaultText = Dialog_MessageText(&a.values[1]);
    const bool ok = InputQuery_ShowInputDialog(Window_GetCaption(), prompt.c_str(), defaultText.c_str(), text);
    DialogClearInput();
    return ok;
}

enum class DialogFileKind { Open, Save };

// The file dialogs read a folder and a title only when the call gave them.
void DialogFile(RValue& result, int argc, RValue* args, DialogFileKind kind)
{
    BuiltinArgs<4> a(argc, args);
    const std::string filter = VXGS(a.values, 0);
    const std::string name = VXGS(a.values, 1);
    const std::string folder = argc > 2 ? VXGS(a.values, 2) : "";
    const std::string title = argc > 3 ? VXGS(a.values, 3) : "";
    std::string path;
    const bool chosen =
        kind == DialogFileKind::Open
            ? InputQuery_GetOpenFilename(filter.c_str(), name.c_str(), folder.c_str(), title.c_str(), &path)
            : InputQuery_GetSaveFilename(filter.c_str(), name.c_str(), folder.c_str(), title.c_str(), &path);
    DialogClearInput();
    // A chosen file is opened to the sandbox for reading (Open) or writing (Save). A cancelled
    // dialog grants nothing and the result is the empty string.
    if (chosen && kind == DialogFileKind::Open)
        File_AllowRead(path.c_str(), false);
    else if (chosen)
        File_AllowWrite(path.c_str(), false);
    Value_SetString(&result, chosen ? path.c_str() : "");
}

}  // namespace

// After Cancel the result stays undefined.
void F_GetInteger(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    std::string text;
    // std::atof reads the leading number: "12abc" gives 12 and "abc" gives 0.
    if (DialogAskValue(argc, args, &text))
        Builtin_SetNumber(result, std::atof(text.c_str()));
}

// Unlike get_integer, Cancel writes an empty string here.
void F_GetString(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    std::string text;
    const bool ok = DialogAskValue(argc, args, &text);
    Value_SetString(&result, ok ? text.c_str() : "");
}

// Input is not cleared: the game keeps running while the dialog is open.
void F_GetValueAsync(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    BuiltinArgs<2> a(argc, args);
    const std::string prompt = VXGS(a.values, 0);
    const std::string defaultText = Dialog_MessageText(&a.values[1]);
    Builtin_SetNumber(result, double(InputQuery_GetValueAsync(Window_GetCaption(), prompt.c_str(), defaultText.c_str())));
}

// Passes the user and password through as given, without message expansion, and returns the
// request's id.
void F_GetLoginAsync(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    BuiltinArgs<2> a(argc, args);
    const std::string user = VXGS(a.values, 0);
    const std::string password = VXGS(a.values, 1);
    Builtin_SetNumber(result, double(InputQuery_GetLoginAsync(user.c_str(), password.c_str())));
}

void F_GetOpenFilename(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    DialogFile(result, argc, args, DialogFileKind::Open);
}

void F_GetSaveFilename(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    DialogFile(result, argc, args, DialogFileKind::Save);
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

// Prints the row's line, clears input for the rows that ask for it (get_color through show_info),
// then writes the answer; a None row leaves the result untouched.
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

// One explicit instantiation per row, so the registration code can take each address without
// seeing the template's body.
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
