#include "runner/platform/InputQuery.h"

#include <SDL.h>

#include <atomic>
#include <memory>
#include <string>
#include <system_error>
#include <thread>

#include "runner/core/Console.h"
#include "runner/net/AsyncRequest.h"
#include "runner/platform/ErrorDialog.h"
#include "runner/platform/MessageBox.h"
#include "runner/platform/Window.h"
#include "runner/run/CommandLine.h"
#include "runner/run/Frame.h"
#include "runner/support/DSMap.h"

namespace {

enum class QueryKind { Question, Message };

constexpr int kQueryYes = 1;
constexpr int kQueryNo = 0;

// What the dialog's own thread shares with the request: it outlives the
// request when the game ends while a box is still open.
struct QueryAnswer {
    std::atomic<bool> done{false};
    std::atomic<int> yes{kQueryNo};
};

struct QueryRequest {
    QueryKind kind = QueryKind::Question;
    std::string caption;
    std::string text;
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

void QueryShow(QueryRequest* request)
{
    request->shown = true;
    request->shownInFrame = Frame.framesRun;
    g_queryOpen = true;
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
    if (request->answer->done && Frame.framesRun > request->shownInFrame)
        context->state = REQUEST_COMPLETE;
}

int32_t QueryProcess(HTTP_REQ_CONTEXT* context, void* userData, int32_t* outMap)
{
    QueryRequest* request = static_cast<QueryRequest*>(userData);
    const bool yes = request->answer->yes == kQueryYes;
    const double status = yes ? 1.0 : 0.0;
    if (request->kind == QueryKind::Message) {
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

int32_t QueryAsk(QueryKind kind, const char* caption, const char* text)
{
    QueryRequest* request = new QueryRequest;
    request->kind = kind;
    request->caption = QueryText(caption);
    request->text = QueryText(text);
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
