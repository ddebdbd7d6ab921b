#include "runner/run/InputQuery.h"

#include <SDL.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>
#include <system_error>
#include <thread>

#include "runner/core/Console.h"
#include "runner/support/AsyncRequest.h"
#include "runner/run/DialogWindow.h"
#include "runner/platform/ErrorDialog.h"
#include "runner/platform/MessageBox.h"
#include "runner/platform/Window.h"
#include "runner/core/CommandLineOptions.h"
#include "runner/run/Frame.h"
#include "runner/support/DSMap.h"
#include "runner/support/SaveSandbox.h"

namespace {

enum class QueryKind { Question, Message, Input, Login };

constexpr int kQueryYes = 1;
constexpr int kQueryNo = 0;

// What the dialog's own thread shares with the request: it outlives the
// request when the game ends while a box is still open.
// The texts are written before `done` is set and read after it is seen.
struct QueryAnswer {
    std::atomic<bool> done{false};
    std::atomic<int> yes{kQueryNo};
    std::string fields[2];
};

struct QueryRequest {
    QueryKind kind = QueryKind::Question;
    std::string caption;
    std::string text;
    std::string fields[2];  // the starting texts of an input line or a login form
    bool inWindow = false;  // answered in our own dialog window
    bool shown = false;
    int64_t shownInFrame = 0;
    std::shared_ptr<QueryAnswer> answer = std::make_shared<QueryAnswer>();
    std::thread box;
};

// Whether an asynchronous dialog is open (shown and not yet delivered).
bool g_queryOpen = false;

const char* QueryText(const char* text) { return text != nullptr ? text : ""; }

// The answer a question gets without a box, or -1 when a box is to be shown.
int QueryAnswerWithoutBox(const char* caption, const char* text)
{
    if (CommandLine_Options.dialogAnswer >= 0)
        return CommandLine_Options.dialogAnswer;
    if (ErrorDialog_CanShow())
        return -1;
    MainConsole->Output("No dialog can be shown, answered as cancelled: %s: %s\n", caption, text);
    return kQueryNo;
}

// A Yes/No box; Escape and closing the box answer No.
bool QueryAskYesNo(const char* caption, const char* prompt, SDL_Window* owner)
{
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, kQueryYes, "Yes"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, kQueryNo, "No"},
    };
    SDL_MessageBoxData box{};
    box.flags = SDL_MESSAGEBOX_INFORMATION;
    box.window = owner;
    box.title = caption;
    box.message = prompt;
    box.numbuttons = 2;
    box.buttons = buttons;
    int pressed = kQueryNo;
    if (SDL_ShowMessageBox(&box, &pressed) != 0)
        return false;
    return pressed == kQueryYes;
}

// How an input, login or file form is answered when no window is shown.
enum class FormAnswer { Window, Ok, Cancel };

// The answer of the automation options, or of a run that cannot show a
// window (logged); `fields` hold the starting texts and receive the typed
// ones.
FormAnswer QueryFormWithoutWindow(const DialogForm& form, std::string fields[2])
{
    const CommandLineOptions& options = CommandLine_Options;
    if (options.dialogTextGiven) {
        const std::string& text = options.dialogText;
        const size_t hash = form.twoFields ? text.find('#') : std::string::npos;
        fields[0] = DialogWindow_CutText(text.substr(0, hash), DIALOG_FIELD_LIMIT);
        fields[1] = hash == std::string::npos ? std::string() : DialogWindow_CutText(text.substr(hash + 1), DIALOG_FIELD_LIMIT);
        return FormAnswer::Ok;
    }
    if (options.dialogAnswer >= 0) {
        fields[0] = DialogWindow_CutText(form.first, DIALOG_FIELD_LIMIT);
        fields[1] = DialogWindow_CutText(form.second, DIALOG_FIELD_LIMIT);
        return options.dialogAnswer == kQueryYes ? FormAnswer::Ok : FormAnswer::Cancel;
    }
    if (ErrorDialog_CanShow())
        return FormAnswer::Window;
    MainConsole->Output("No dialog can be shown, answered as cancelled: %s: %s\n", form.caption.c_str(),
                        form.prompt.c_str());
    return FormAnswer::Cancel;
}

DialogForm QueryInputForm(const char* caption, const char* prompt, const char* defaultText)
{
    DialogForm form;
    form.caption = caption;
    form.prompt = prompt;
    form.first = DialogWindow_CutText(defaultText, DIALOG_FIELD_LIMIT);
    return form;
}

DialogForm QueryLoginForm(const char* userName, const char* password)
{
    DialogForm form;
    form.caption = "Login";
    form.prompt = "";
    form.first = DialogWindow_CutText(userName, DIALOG_FIELD_LIMIT);
    form.second = DialogWindow_CutText(password, DIALOG_FIELD_LIMIT);
    form.twoFields = true;
    form.firstLabel = "Username";
    form.secondLabel = "Password";
    return form;
}

void QueryLogFinished(bool yes) { MainConsole->Output(yes ? "Finished dialog - IDOK\n" : "Finished dialog - IDCANCEL\n"); }

// Runs on the dialog's own thread, with no owner window: the game window
// belongs to the main thread.
void QueryRunBox(QueryKind kind, std::string caption, std::string text, std::shared_ptr<QueryAnswer> answer)
{
    bool yes = true;
    if (kind == QueryKind::Question)
        yes = QueryAskYesNo(caption.c_str(), text.c_str(), nullptr);
    else
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption.c_str(), text.c_str(), nullptr);
    answer->yes = yes ? kQueryYes : kQueryNo;
    answer->done = true;
}

// An input line or a login form: answered at once without a window, or
// left open in our own window, which the pump feeds while the game runs.
void QueryShowForm(QueryRequest* request)
{
    const DialogForm form = request->kind == QueryKind::Login
                                ? QueryLoginForm(request->fields[0].c_str(), request->fields[1].c_str())
                                : QueryInputForm(request->caption.c_str(), request->text.c_str(), request->fields[0].c_str());
    QueryAnswer& answer = *request->answer;
    answer.fields[0] = form.first;
    answer.fields[1] = form.second;
    FormAnswer how = QueryFormWithoutWindow(form, answer.fields);
    if (how == FormAnswer::Window) {
        if (DialogWindow_Open(form)) {
            request->inWindow = true;
            return;
        }
        MainConsole->Output("No dialog can be shown, answered as cancelled: %s: %s\n", form.caption.c_str(),
                            form.prompt.c_str());
        how = FormAnswer::Cancel;
    }
    answer.yes = how == FormAnswer::Ok ? kQueryYes : kQueryNo;
    answer.done = true;
}

// Our own window, once answered, gives its texts to the request.
void QueryTakeWindowAnswer(QueryRequest* request)
{
    const DialogWindowState state = DialogWindow_GetState();
    if (state == DialogWindowState::Open)
        return;
    QueryAnswer& answer = *request->answer;
    answer.yes = state == DialogWindowState::Ok ? kQueryYes : kQueryNo;
    answer.fields[0] = DialogWindow_First();
    answer.fields[1] = DialogWindow_Second();
    DialogWindow_Close();
    request->inWindow = false;
    answer.done = true;
}

void QueryShow(QueryRequest* request)
{
    request->shown = true;
    request->shownInFrame = Frame.framesRun;
    g_queryOpen = true;
    if (request->kind == QueryKind::Input || request->kind == QueryKind::Login) {
        QueryShowForm(request);
        return;
    }
    const int without = request->kind == QueryKind::Question
                            ? QueryAnswerWithoutBox(request->caption.c_str(), request->text.c_str())
                            : (CommandLine_Options.dialogAnswer >= 0 || !ErrorDialog_CanShow() ? kQueryYes : -1);
    if (without >= 0) {
        if (request->kind == QueryKind::Message)
            MainConsole->Output("%s\n", request->text.c_str());
        request->answer->yes = without;
        request->answer->done = true;
        return;
    }
    try {
        request->box = std::thread(QueryRunBox, request->kind, request->caption, request->text, request->answer);
    } catch (const std::system_error&) {
        // No thread to hold the box: answered as a run without a box is.
        MainConsole->Output("No dialog can be shown, answered as cancelled: %s: %s\n", request->caption.c_str(),
                            request->text.c_str());
        request->answer->yes = request->kind == QueryKind::Message ? kQueryYes : kQueryNo;
        request->answer->done = true;
    }
}

// Every visit of the asynchronous stage: shows the oldest waiting dialog
// when none is open, and completes a shown one once it was answered, at
// the earliest in the frame after the one that showed it (the stage may
// visit a request more than once in a frame).
void QueryTick(HTTP_REQ_CONTEXT* context)
{
    QueryRequest* request = static_cast<QueryRequest*>(context->userData);
    if (request == nullptr || context->state == REQUEST_COMPLETE)
        return;
    if (!request->shown) {
        if (!g_queryOpen)
            QueryShow(request);
        return;
    }
    if (request->inWindow)
        QueryTakeWindowAnswer(request);
    if (request->answer->done && Frame.framesRun > request->shownInFrame)
        context->state = REQUEST_COMPLETE;
}

int32_t QueryProcess(HTTP_REQ_CONTEXT* context, void* userData, int32_t* outMap)
{
    QueryRequest* request = static_cast<QueryRequest*>(userData);
    const bool yes = request->answer->yes == kQueryYes;
    const double status = yes ? 1.0 : 0.0;
    const std::string& first = request->answer->fields[0];
    if (request->kind == QueryKind::Input) {
        const std::string text = yes ? first : std::string();
        *outMap = DsMap_CreateWithEntries(4, "id", double(context->id), nullptr, "status", status, nullptr, "result",
                                          0.0, text.c_str(), "value", std::atof(text.c_str()), nullptr);
    } else if (request->kind == QueryKind::Login) {
        const std::string user = yes ? first : std::string();
        const std::string password = yes ? request->answer->fields[1] : std::string();
        const double loginStatus = user.empty() ? 0.0 : double(user.size() + 1);
        *outMap = DsMap_CreateWithEntries(4, "id", double(context->id), nullptr, "username", 0.0, user.c_str(),
                                          "password", 0.0, password.c_str(), "status", loginStatus, nullptr);
    } else if (request->kind == QueryKind::Message) {
        *outMap = DsMap_CreateWithEntries(2, "id", double(context->id), nullptr, "status", 1.0, nullptr);
    } else {
        QueryLogFinished(yes);
        *outMap = DsMap_CreateWithEntries(4, "id", double(context->id), nullptr, "status", status, nullptr, "result",
                                          0.0, yes ? "1" : "", "value", status, nullptr);
    }
    return ASYNC_EVENT_DIALOG;
}

void QueryCleanup(HTTP_REQ_CONTEXT* context)
{
    QueryRequest* request = static_cast<QueryRequest*>(context->userData);
    if (request == nullptr)
        return;
    if (request->shown)
        g_queryOpen = false;
    if (request->inWindow)
        DialogWindow_Close();
    // A box the player still has open at the end of the game is left to
    // its thread, which touches only the shared answer.
    if (request->box.joinable()) {
        if (request->answer->done)
            request->box.join();
        else
            request->box.detach();
    }
    delete request;
    context->userData = nullptr;
}

int32_t QueryAsk(QueryKind kind, const char* caption, const char* text, const char* first = "",
                 const char* second = "")
{
    QueryRequest* request = new QueryRequest;
    request->kind = kind;
    request->caption = QueryText(caption);
    request->text = QueryText(text);
    request->fields[0] = QueryText(first);
    request->fields[1] = QueryText(second);
    HTTP_REQ_CONTEXT* context = new HTTP_REQ_CONTEXT(nullptr, 0, QueryProcess, QueryCleanup, request, true);
    context->tick = QueryTick;
    return context->id;
}

}  // namespace

bool InputQuery_ShowQuestion(const char* caption, const char* prompt)
{
    caption = QueryText(caption);
    prompt = QueryText(prompt);
    const int without = QueryAnswerWithoutBox(caption, prompt);
    const bool yes = without >= 0 ? without == kQueryYes : QueryAskYesNo(caption, prompt, Window_GetSDLWindow());
    QueryLogFinished(yes);
    return yes;
}

void InputQuery_ShowMessage(const char* text)
{
    if (CommandLine_Options.dialogAnswer >= 0) {
        MainConsole->Output("%s\n", QueryText(text));
        return;
    }
    ShowMessageBox(text);
}

int32_t InputQuery_ShowQuestionAsync(const char* caption, const char* prompt)
{
    return QueryAsk(QueryKind::Question, caption, prompt);
}

int32_t InputQuery_ShowMessageAsync(const char* caption, const char* text)
{
    return QueryAsk(QueryKind::Message, caption, text);
}

namespace {

// Answers a form modally: without a window as the options say, else in our
// own window. `fields` hold the starting texts and receive the answer.
bool QueryRunForm(const DialogForm& form, std::string fields[2])
{
    fields[0] = form.first;
    fields[1] = form.second;
    const FormAnswer how = QueryFormWithoutWindow(form, fields);
    if (how != FormAnswer::Window)
        return how == FormAnswer::Ok;
    if (!DialogWindow_RunModal(form)) {
        MainConsole->Output("No dialog can be shown, answered as cancelled: %s: %s\n", form.caption.c_str(),
                            form.prompt.c_str());
        return false;
    }
    if (DialogWindow_GetState() == DialogWindowState::Cancelled)
        return false;
    fields[0] = DialogWindow_First();
    fields[1] = DialogWindow_Second();
    return true;
}

enum class QueryFileDialogKind { Open, Save };

// The filter's descriptions, for the prompt: "Text|*.txt|All|*.*" shows
// "Text (*.txt), All (*.*)".
std::string QueryFileFilterText(const std::string& filter)
{
    std::string shown;
    size_t start = 0;
    bool description = true;
    while (start <= filter.size() && !filter.empty()) {
        const size_t end = std::min(filter.find('|', start), filter.size());
        const std::string piece = filter.substr(start, end - start);
        if (description)
            shown += (shown.empty() ? "" : ", ") + piece;
        else
            shown += " (" + piece + ")";
        description = !description;
        start = end + 1;
    }
    return shown;
}

// The typed name as a full path: '\' read as '/', a relative name taken in
// `folder` or else in the current folder.
std::string QueryFileFullPath(std::string typed, const std::string& folder)
{
    for (char& c : typed)
        if (c == '\\')
            c = '/';
    if (typed.empty() || typed[0] == '/')
        return typed;
    std::string base = folder;
    if (base.empty()) {
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd) != nullptr)
            base = cwd;
    }
    for (char& c : base)
        if (c == '\\')
            c = '/';
    if (!base.empty() && base.back() != '/')
        base += '/';
    return base + typed;
}

bool QueryFileIsRegular(const std::string& path)
{
    struct stat info{};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool QueryFileFolderExists(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos || slash == 0 ? "/" : path.substr(0, slash);
    struct stat info{};
    return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The chosen path, or why the name is refused ("" in `path`). A relative
// name to save without a folder lands in the save area, as a script's
// relative name to write does.
std::string QueryFileCheck(QueryFileDialogKind kind, const std::string& typed, const std::string& folder, std::string* path)
{
    path->clear();
    if (typed.empty())
        return "No file name was given.";
    const bool inSaveArea = kind == QueryFileDialogKind::Save && folder.empty();
    const std::string full = inSaveArea ? typed : QueryFileFullPath(typed, folder);
    if (kind == QueryFileDialogKind::Open) {
        if (!QueryFileIsRegular(full))
            return "There is no file \"" + full + "\".";
        *path = full;
        return "";
    }
    const std::string writable = SaveSandbox_WritePathQuiet(full.c_str());
    if (writable.empty())
        return "The game may not write \"" + full + "\".";
    // The save area itself is made when the file is written.
    if (!QueryFileFolderExists(writable) && !SaveSandbox_IsInSaveArea(writable))
        return "There is no folder for \"" + full + "\".";
    *path = writable;
    return "";
}

bool QueryFileDialog(QueryFileDialogKind kind, const char* filter, const char* fileName, const char* folder, const char* title,
                std::string* out)
{
    const std::string folderText = QueryText(folder);
    DialogForm form;
    form.caption = QueryText(title);
    if (form.caption.empty())
        form.caption = kind == QueryFileDialogKind::Open ? "Open" : "Save As";
    form.prompt = "File name";
    if (const std::string types = QueryFileFilterText(QueryText(filter)); !types.empty())
        form.prompt += "\nTypes: " + types;
    if (!folderText.empty())
        form.prompt += "\nFolder: " + folderText;
    form.first = DialogWindow_CutText(QueryText(fileName), DIALOG_FIELD_LIMIT);
    std::string fields[2] = {form.first, ""};
    const FormAnswer how = QueryFormWithoutWindow(form, fields);
    std::string path;
    if (how == FormAnswer::Cancel)
        return false;
    if (how == FormAnswer::Ok) {
        const std::string refused = QueryFileCheck(kind, fields[0], folderText, &path);
        if (!refused.empty()) {
            MainConsole->Output("File dialog answered as cancelled: %s\n", refused.c_str());
            return false;
        }
        *out = path;
        return true;
    }
    // The window stays open, telling why, until a name passes or the
    // player cancels.
    if (!DialogWindow_Open(form)) {
        MainConsole->Output("No dialog can be shown, answered as cancelled: %s: %s\n", form.caption.c_str(),
                            form.prompt.c_str());
        return false;
    }
    for (;;) {
        DialogWindow_Wait();
        if (DialogWindow_GetState() != DialogWindowState::Ok)
            break;
        const std::string refused = QueryFileCheck(kind, DialogWindow_First(), folderText, &path);
        if (refused.empty())
            break;
        DialogWindow_Reopen(form.prompt + "\n" + refused);
    }
    const bool chosen = DialogWindow_GetState() == DialogWindowState::Ok;
    DialogWindow_Close();
    if (chosen)
        *out = path;
    return chosen;
}

}  // namespace

bool InputQuery_ShowInputDialog(const char* caption, const char* prompt, const char* defaultText, std::string* out)
{
    std::string fields[2];
    if (!QueryRunForm(QueryInputForm(QueryText(caption), QueryText(prompt), QueryText(defaultText)), fields))
        return false;
    *out = fields[0];
    return true;
}

int32_t InputQuery_GetValueAsync(const char* caption, const char* prompt, const char* defaultText)
{
    return QueryAsk(QueryKind::Input, caption, prompt, defaultText);
}

int32_t InputQuery_GetLoginAsync(const char* userName, const char* password)
{
    return QueryAsk(QueryKind::Login, "Login", "", userName, password);
}

bool InputQuery_GetOpenFilename(const char* filter, const char* fileName, const char* folder, const char* title,
                                std::string* out)
{
    return QueryFileDialog(QueryFileDialogKind::Open, filter, fileName, folder, title, out);
}

bool InputQuery_GetSaveFilename(const char* filter, const char* fileName, const char* folder, const char* title,
                                std::string* out)
{
    return QueryFileDialog(QueryFileDialogKind::Save, filter, fileName, folder, title, out);
}
