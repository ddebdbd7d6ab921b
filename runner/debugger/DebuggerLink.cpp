/*
 * Keeps one debug server and its one accepted client in the global record g_link. Debug_OpenServer
 * makes a random 32-character hex token, writes it to a 0600 file in the save area and listens.
 * Until a client's chunk matches the token frame, every chunk is checked and a mismatch drops its
 * sender; afterwards only that client's chunks go to Debug_ProcessFrame, with replies through
 * Debug_Send. Debug_Tick polls once a frame between disarming and rearming the breakpoints, while
 * Debug_HoldForDebugger and the "Debugger Thread" poll in loops of their own. When the accepted
 * client goes, breakpoints, handles, pause and stepping are all reset.
 */
#include "runner/debugger/DebuggerLink.h"

#include <SDL.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <thread>

#include "runner/core/Console.h"
#include "runner/core/Timing.h"
#include "runner/data/GameHeader.h"
#include "runner/debugger/BreakpointTable.h"
#include "runner/debugger/DebuggerBreakpoints.h"
#include "runner/core/DebuggerEvents.h"
#include "runner/debugger/DebuggerEvaluation.h"
#include "runner/debugger/DebuggerFrames.h"
#include "runner/debugger/DebuggerHandles.h"
#include "runner/debugger/DebuggerWire.h"
#include "runner/net/Server.h"
#include "runner/net/Socket.h"
#include "runner/object/Collision.h"
#include "runner/object/Instance.h"
#include "runner/platform/EventPump.h"
#include "runner/platform/Window.h"
#include "runner/room/Room.h"
#include "runner/run/Frame.h"
#include "runner/core/StepClock.h"
#include "runner/run/InputState.h"
#include "runner/run/MouseMapping.h"
#include "runner/core/MainState.h"
#include "runner/object/Profiler.h"
#include "runner/support/SaveSandbox.h"
#include "runner/vm/VMDebug.h"
#include "runner/vm/VMStackGuard.h"

namespace {

constexpr int64_t kServiceInterval = 500000;  // microseconds
constexpr size_t kFrameHistory = 128;
// The token is made from 16 random bytes, so its frame is exactly 16 header bytes plus these 32,
// 48 bytes in all.
constexpr size_t kTokenLength = 32;  // hex characters
constexpr uint32_t kTokenCommand = 0;
// A peer has this long from its connection to the accepted token; the
// server has one client slot, and a peer that sits on it unproven would
// shut the real debugger out.
constexpr int64_t kProofTimeLimit = 5000000;  // microseconds

// The client and tokenAccepted are set together when the token frame matches, and Debug_ClientGone
// clears both.
struct LinkState {
    vxServer* server = nullptr;
    vxSocket* client = nullptr;  // the client that passed the handshake
    bool tokenAccepted = false;
    bool connected = false;
    bool quitRequested = false;
    std::string token;
    std::string tokenPath;  // removed again when the server closes
    int64_t lastServiceTime = 0;
    // The id of the first live active instance under the mouse at the last left-button press while
    // paused; -1 when none was hit.
    int32_t pickedInstance = -1;
    // Edge detection: a held button picks only once, on its press.
    bool lastLeftButton = false;
    // Rates go here under the new object model (at most 128 until taken), and into frameTotal and
    // frameCount under the old one.
    std::vector<float> frameHistory;
    float frameTotal = 0.0f;
    int32_t frameCount = 0;
    std::string consoleText;
    std::string pendingError;
    std::thread thread;
    // Atomic because the main thread writes it while the "Debugger Thread" reads it.
    std::atomic<bool> threadQuit{false};
};

LinkState g_link;

// The link's server: what its clients send comes to the link.
class DebugServer final : public vxServer {
public:
    DebugServer() : vxServer(false) { debugger = true; }

private:
    void LinkClientData(vxSocket* client, const uint8_t* data, uint32_t length) override
    {
        Debug_ClientData(this, client, data, length);
    }
    void LinkClientGone(vxSocket* client) override { Debug_ClientGone(client); }
};

bool MakeToken(std::string* out)
{
    uint8_t random[kTokenLength / 2];
    size_t got = 0;
    // Loops over short reads; a failing or empty read gives no token at all rather than one built
    // from partial randomness.
    while (got < sizeof random) {
        const ssize_t n = getrandom(random + got, sizeof random - got, 0);
        if (n <= 0)
            return false;
        got += size_t(n);
    }
    char text[kTokenLength + 1];
    // Each byte becomes two lowercase hex digits; size 3 leaves room for the terminator, and the
    // last one lands at text[32], inside the buffer.
    for (size_t i = 0; i < sizeof random; ++i)
        snprintf(text + 2 * i, 3, "%02x", random[i]);
    out->assign(text, kTokenLength);
    return true;
}

bool WriteTokenFile(const std::string& token)
{
    char path[PATH_MAX];
    if (!ResolveSavePath(path, sizeof path, "debugger-token"))
        return false;
    // The path is recorded for both the normal close and the crash handler before the file is
    // created.
    g_link.tokenPath = path;
    std::snprintf(VM_FileRemovedAtCrash, sizeof VM_FileRemovedAtCrash, "%s", path);
    unlink(path);
    // The unlink, O_EXCL and O_NOFOLLOW make the open fail rather than reuse a file or follow a
    // link at that path; fchmod then sets 0600 whatever the umask.
    const int file = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (file < 0)
        return false;
    const bool written = fchmod(file, 0600) == 0 && write(file, token.data(), token.size()) == ssize_t(token.size());
    return close(file) == 0 && written;
}

// The token frame: a debugger frame with command 0 whose payload is the
// token's characters.
bool TokenMatches(const uint8_t* data, uint32_t length)
{
    // Four 32-bit header words: the frame magic, the debugger header word, the length repeated
    // (48), and command 0.
    if (length != 16 + kTokenLength || Net_ReadU32(data) != DEBUG_FRAME_MAGIC ||
        Net_ReadU32(data + 4) != NET_DEBUGGER_HEADER_WORD || Net_ReadU32(data + 8) != length ||
        Net_ReadU32(data + 12) != kTokenCommand)
        return false;
    // ORs the XOR of every character with no early exit, so the time taken does not depend on
    // where the first mismatch lies.
    uint8_t difference = 0;
    for (size_t i = 0; i < kTokenLength; ++i)
        difference |= uint8_t(data[16 + i] ^ uint8_t(g_link.token[i]));
    return difference == 0;
}

void SetConnected(bool connected)
{
    g_link.connected = connected;
    VM_DebuggerConnected = connected;
    OutputConsole->Output(connected ? "Debugger connected\n" : "Debugger disconnected\n");
    if (!connected) {
        FrameDisplay.pacing = true;
        Profiler_SetEnabled(false);
    }
}

void PickInstance()
{
    // Acts only when the button state changes; a press clears the old pick first, so a click on
    // empty space leaves -1.
    const bool left = IO_ButtonDown(1, 0);
    if (left == g_link.lastLeftButton)
        return;
    g_link.lastLeftButton = left;
    if (!left)
        return;
    g_link.pickedInstance = -1;
    int32_t x = 0, y = 0;
    Device_MouseRoomXY(&x, &y, 0);
    CRoom* room = Room_GetCurrent();
    if (room == nullptr)
        return;
    for (CInstance* instance = room->active.first; instance != nullptr; instance = instance->next) {
        if (!instance->IsLive())
            continue;
        // The first hit in active-list order wins, so among overlapping instances the list order
        // decides.
        if (Instance_CollisionPoint(instance, float(x), float(y), true)) {
            g_link.pickedInstance = instance->id;
            return;
        }
    }
}

void RecordFrame()
{
    // Microseconds per step turned into steps per second: a delta of 16,667 gives about 60; a zero
    // delta records 0.
    const float rate = Step_DeltaTime > 0 ? float(1000000.0 / double(Step_DeltaTime)) : 0.0f;
    if (Game_NewObjectModel()) {
        if (g_link.frameHistory.size() < kFrameHistory)
            g_link.frameHistory.push_back(rate);
    } else {
        g_link.frameTotal += rate;
        ++g_link.frameCount;
    }
}

// Closes every client that has not handed over the token in time.
void DropUnprovenClients(vxServer* server)
{
    const int64_t now = Timing_GetTime();
    // A copy is walked because DropClient removes from server->clients, as Debug_CloseServer's
    // loop relies on.
    const std::vector<vxSocket*> clients = server->clients;
    for (vxSocket* client : clients) {
        // The accepted client is exempt; any other is dropped once more than 5,000,000
        // microseconds have passed since it was accepted.
        if (client == g_link.client || now - client->acceptedAt <= kProofTimeLimit)
            continue;
        MainConsole->Output("Debugger: no handshake and token within %d seconds; connection closed\n",
                            int(kProofTimeLimit / 1000000));
        server->DropClient(client);
    }
}

void PollServer()
{
    if (g_link.server == nullptr)
        return;
    g_link.server->Poll();
    // The server is read again after the poll, whose client callbacks run other link code, rather
    // than reusing the earlier check.
    if (g_link.server != nullptr)
        DropUnprovenClients(g_link.server);
}

}  // namespace

bool Debug_OpenServer(int32_t port)
{
    // An open server is kept as it is: no new token or file.
    if (g_link.server != nullptr)
        return true;
    if (!MakeToken(&g_link.token)) {
        MainConsole->Output("Debugger: no session token could be made; the link stays off\n");
        return false;
    }
    if (!WriteTokenFile(g_link.token)) {
        MainConsole->Output("Debugger: the token file could not be written; the link stays off\n");
        return false;
    }
    auto* server = new DebugServer();
    if (server->Open(SOCKET_KIND_TCP, port, 1) != 0) {
        MainConsole->Output("Debugger: cannot listen on 127.0.0.1:%d; the link stays off\n", int(port));
        delete server;
        return false;
    }
    g_link.server = server;
    VM_DebugServerOpen = true;
    g_link.lastServiceTime = Timing_GetTime();
    MainConsole->Output("Debugger listening on 127.0.0.1:%d\n", int(server->port));
    return true;
}

void Debug_CloseServer()
{
    // The thread is joined first so it can't poll a server that is being deleted.
    Debug_StopThread();
    if (g_link.server == nullptr)
        return;
    // The accepted client is let go first, so breakpoints, handles and pause are reset before the
    // sockets close.
    if (g_link.connected)
        Debug_ClientGone(g_link.client);
    vxServer* server = g_link.server;
    // Cleared before the drops, so PollServer and Debug_Tick return at once from here on.
    g_link.server = nullptr;
    VM_DebugServerOpen = false;
    while (!server->clients.empty())
        server->DropClient(server->clients.back());
    delete server;
    Debug_FreeEvaluationInstance();
    if (!g_link.tokenPath.empty())
        unlink(g_link.tokenPath.c_str());
    g_link.tokenPath.clear();
    // A later crash then removes no file.
    VM_FileRemovedAtCrash[0] = '\0';
}

void Debug_RemoveTokenFileAtCrash()
{
    // Only unlink on a fixed buffer: no allocation, as a signal handler requires.
    if (VM_FileRemovedAtCrash[0] != '\0')
        unlink(VM_FileRemovedAtCrash);
}

int32_t Debug_ServerPort()
{
    return g_link.server != nullptr ? g_link.server->port : -1;
}

void Debug_Tick()
{
    if (g_link.server == nullptr)
        return;
    // Set first, so the interpreter's service won't call back in during the next 500,000
    // microseconds.
    g_link.lastServiceTime = Timing_GetTime();
    // As on the thread, commands handled during the poll meet no armed breakpoint words.
    Debug_DisarmLinkBreakpoints();
    PollServer();
    Debug_ArmLinkBreakpoints();
    if (Run_DebuggerPaused)
        PickInstance();
    else if (g_link.connected)
        RecordFrame();
    // A quit waits until no debugger is connected, then closes the server at that tick.
    if (!g_link.connected && g_link.quitRequested) {
        OutputConsole->Output("Killing debug server\n");
        g_link.quitRequested = false;
        Debug_CloseServer();
    }
}

void Debug_ServiceFromInterpreter()
{
    if (g_link.server != nullptr && Timing_GetTime() - g_link.lastServiceTime > kServiceInterval)
        Debug_Tick();
}

bool Debug_IsConnected()
{
    return g_link.connected;
}

bool Debug_IsPaused()
{
    return Run_DebuggerPaused;
}

void Debug_SetPaused(bool paused)
{
    Profiler_SetPaused(paused);
    Run_DebuggerPaused = paused;
    Debug_ClearStepReference();
    if (!paused) {
        SDL_Window* window = Window_GetSDLWindow();
        if (window != nullptr)
            SDL_RaiseWindow(window);
    }
}

bool Debug_HoldForDebugger()
{
    if (!g_link.connected)
        return false;
    Run_DebuggerPaused = true;
    // Every 2 ms: picks, refreshes the service time, pumps window events and polls. A step request
    // wins over a resume in the same poll; resume, a game quit or disconnection return false.
    for (;;) {
        PickInstance();
        g_link.lastServiceTime = Timing_GetTime();
        EventPump_ProcessMessages();
        PollServer();
        if (Debug_StepRequested())
            return true;
        if (!Run_DebuggerPaused || Run_QuitRequested || !g_link.connected)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void Debug_PausedLoop(const char* errorText)
{
    // A null text is stored as empty; the frame-state read takes it.
    g_link.pendingError = errorText != nullptr ? errorText : "";
    Profiler_SetPaused(true);
    Debug_DisarmLinkBreakpoints();
    Debug_HoldForDebugger();
    Debug_ArmLinkBreakpoints();
}

void Debug_StartThread()
{
    // One thread at most, and only while a debugger is connected.
    if (!g_link.connected || g_link.thread.joinable())
        return;
    Profiler_SetPaused(true);
    g_link.threadQuit = false;
    // Breakpoint commands handled on the thread must not meet armed words.
    Debug_DisarmLinkBreakpoints();
    // Polls at once, then every 16 ms until threadQuit is set.
    g_link.thread = std::thread([] {
        pthread_setname_np(pthread_self(), "Debugger Thread");
        PollServer();
        while (!g_link.threadQuit) {
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
            PollServer();
        }
    });
}

void Debug_StopThread()
{
    if (!g_link.thread.joinable())
        return;
    Profiler_SetPaused(false);
    g_link.threadQuit = true;
    g_link.thread.join();
    // Rearming happens on the main thread, only after the thread has ended.
    Debug_ArmLinkBreakpoints();
}

bool Debug_OnLinkThread()
{
    return g_link.thread.joinable() && g_link.thread.get_id() == std::this_thread::get_id();
}

std::string Debug_TakeConsoleText()
{
    std::string text;
    // Swapping empties the store, so each text goes out once.
    text.swap(g_link.consoleText);
    return text;
}

std::string Debug_TakePendingError()
{
    std::string text;
    text.swap(g_link.pendingError);
    return text;
}

int32_t Debug_PickedInstance()
{
    return g_link.pickedInstance;
}

std::vector<float> Debug_TakeFrameHistory()
{
    std::vector<float> history;
    history.swap(g_link.frameHistory);
    return history;
}

int32_t Debug_TakeFrameMean()
{
    // No frame recorded since the last reply: the mean is sent as 0.
    const int32_t mean = g_link.frameCount > 0 ? int32_t(g_link.frameTotal / float(g_link.frameCount)) : 0;
    g_link.frameTotal = 0.0f;
    g_link.frameCount = 0;
    return mean;
}

void Debug_RequestQuit()
{
    g_link.quitRequested = true;
    OutputConsole->Output("Got Debugger quit command\n");
}

void Debug_Send(const std::vector<uint8_t>& bytes)
{
    if (g_link.client != nullptr && !bytes.empty())
        g_link.client->Send(bytes.data(), uint32_t(bytes.size()));
}

void Debug_ClientData(vxServer* server, vxSocket* client, const uint8_t* data, uint32_t length)
{
    // Before acceptance, whichever client sends is checked; a refused one is dropped and the next
    // can try.
    if (!g_link.tokenAccepted) {
        if (!TokenMatches(data, length)) {
            MainConsole->Output("Debugger: session token refused; connection closed\n");
            server->DropClient(client);
            return;
        }
        g_link.tokenAccepted = true;
        g_link.client = client;
        SetConnected(true);
        return;
    }
    // Chunks from any other client are ignored once one is accepted.
    if (client != g_link.client)
        return;
    std::vector<uint8_t> reply;
    Debug_ProcessFrame(data, length, &reply);
    Debug_Send(reply);
}

void Debug_ClientGone(vxSocket* client)
{
    // A non-accepted client leaving changes nothing beyond keeping tokenAccepted false while no
    // client is accepted.
    if (client != g_link.client || client == nullptr) {
        if (g_link.client == nullptr)
            g_link.tokenAccepted = false;
        return;
    }
    g_link.client = nullptr;
    g_link.tokenAccepted = false;
    // Breakpoints are disarmed before their table is reset; clearing handles releases the arrays
    // they kept alive; resuming and ending stepping let the game run on unattended.
    Debug_DisarmLinkBreakpoints();
    Debug_ResetBreakpoints();
    Debug_ClearHandles();
    Debug_SetPaused(false);
    Debug_EndStepping();
    SetConnected(false);
}
