#include "runner/run/DialogWindow.h"

#include <SDL.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "runner/core/MemoryManager.h"
#include "runner/data/BuiltinFont.h"
#include "runner/data/Font.h"
#include "runner/graphics/Image.h"

namespace {

constexpr int kDialogWidth = 480;
constexpr int kDialogMargin = 12;
constexpr int kDialogButtonWidth = 84;
constexpr int kDialogLabelWidth = 90;
// One grey level is used for all three channels: the window background, and below it the ink of
// text and outlines.
constexpr Uint8 kDialogBack = 0xF0;
constexpr Uint8 kDialogInk = 0x10;

// Holds is half-open, so a point on the right or bottom edge lies outside.
struct DialogRect {
    int x, y, w, h;
    bool Holds(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
};

struct OpenDialog {
    DialogForm form;
    // Open until the user answers. Ok and Cancelled persist after the window hides, until the
    // dialog is freed.
    DialogWindowState state = DialogWindowState::Open;
    // Field texts as UTF-8 bytes. The second is the password in the two-field form and is drawn as
    // stars.
    std::string fields[2];
    // Index of the field that receives typing, 0 or 1.
    int focus = 0;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* font = nullptr;
    std::vector<std::string> lines;  // the prompt, wrapped
    // Set by DialogLayout; the second rect is laid out only in the two-field form.
    DialogRect field[2]{};
    DialogRect ok{}, cancel{};
};

std::unique_ptr<OpenDialog> g_dialog;

// SDL may draw a window's surface through a GL context of its own: the
// game's context is made current again after every touch of the dialog.
struct DialogKeepGL {
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    SDL_GLContext context = SDL_GL_GetCurrentContext();
    DialogKeepGL() = default;
    DialogKeepGL(const DialogKeepGL&) = delete;
    DialogKeepGL& operator=(const DialogKeepGL&) = delete;
    ~DialogKeepGL()
    {
        if (context != nullptr && SDL_GL_GetCurrentContext() != context)
            SDL_GL_MakeCurrent(window, context);
    }
};
// What the last answered dialog gave, kept after its window closed.
std::string g_answer[2];

// The tallest glyph of the built-in font, or 12 when the font has no glyphs; the font is scanned
// on every call.
int DialogLineHeight()
{
    int height = 0;
    for (int32_t i = 0; i < Builtin_FontRecord.glyphCount; ++i)
        height = std::max<int>(height, Builtin_FontRecord.glyphs[i].height);
    return height > 0 ? height : 12;
}

// Linear search by code point. A missing character maps to the font's '?' glyph, or to null if it
// has none, and callers skip null glyphs.
const FontGlyph* DialogGlyph(uint32_t code)
{
    const FontGlyph* fallback = nullptr;
    for (int32_t i = 0; i < Builtin_FontRecord.glyphCount; ++i) {
        const FontGlyph& glyph = Builtin_FontRecord.glyphs[i];
        if (glyph.character == code)
            return &glyph;
        if (glyph.character == '?')
            fallback = &glyph;
    }
    return fallback;
}

// One code point; a malformed byte reads as '?' and is stepped over.
uint32_t DialogNextCode(const std::string& text, size_t* at)
{
    // Expects *at < text.size(). The lead byte gives the length: "é" is 0xC3 0xA9, so the length
    // is 2, 0xC3 & (0x7F >> 2) = 0x03, then (0x03 << 6) | 0x29 = 0xE9.
    const auto lead = static_cast<unsigned char>(text[*at]);
    size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
    // A bad or truncated sequence advances one byte only, so each following byte is read again on
    // its own, and each stray continuation byte becomes '?'.
    if (length == 0 || *at + length > text.size()) {
        ++*at;
        return '?';
    }
    uint32_t code = length == 1 ? lead : lead & (0x7Fu >> length);
    for (size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[*at + i]);
        if ((next & 0xC0) != 0x80) {
            ++*at;
            return '?';
        }
        code = (code << 6) | (next & 0x3Fu);
    }
    *at += length;
    return code;
}

// The sum of glyph advances, in pixels.
int DialogTextWidth(const std::string& text)
{
    int width = 0;
    for (size_t at = 0; at < text.size();)
        if (const FontGlyph* glyph = DialogGlyph(DialogNextCode(text, &at)))
            width += glyph->shift;
    return width;
}

// The prompt split at line feeds, each piece broken at spaces to fit.
std::vector<std::string> DialogWrap(const std::string& prompt, int width)
{
    std::vector<std::string> lines;
    size_t start = 0;
    // The <= test gives an empty prompt one empty line and a trailing line feed an extra empty
    // line: for "a\n" the pieces are "a" and "".
    while (start <= prompt.size()) {
        const size_t end = std::min(prompt.find('\n', start), prompt.size());
        std::string piece = prompt.substr(start, end - start);
        // Breaks at the last space whose prefix fits, dropping that space. A piece with no such
        // space is kept whole even when too wide, and drawing clips it.
        while (DialogTextWidth(piece) > width) {
            size_t cut = piece.rfind(' ');
            while (cut != std::string::npos && cut > 0 && DialogTextWidth(piece.substr(0, cut)) > width)
                cut = piece.rfind(' ', cut - 1);
            if (cut == std::string::npos || cut == 0)
                break;
            lines.push_back(piece.substr(0, cut));
            piece.erase(0, cut + 1);
        }
        lines.push_back(piece);
        start = end + 1;
    }
    return lines;
}

// Stacks the wrapped prompt, the fields and the buttons from the top. With a line height of 12,
// two prompt lines and two fields, the fields sit at y 42 and 68 and the buttons at 100, with
// Cancel at x 384, OK at 288 and a window height of 132.
void DialogLayout(OpenDialog& d)
{
    const int line = DialogLineHeight();
    const int boxHeight = line + 8;
    d.lines = DialogWrap(d.form.prompt, kDialogWidth - 2 * kDialogMargin);
    int y = kDialogMargin + int(d.lines.size()) * line + kDialogMargin / 2;
    // In the login form the fields start after the label column.
    const int fieldX = d.form.twoFields ? kDialogMargin + kDialogLabelWidth : kDialogMargin;
    for (int i = 0; i < (d.form.twoFields ? 2 : 1); ++i) {
        d.field[i] = {fieldX, y, kDialogWidth - kDialogMargin - fieldX, boxHeight};
        y += boxHeight + kDialogMargin / 2;
    }
    y += kDialogMargin / 2;
    d.cancel = {kDialogWidth - kDialogMargin - kDialogButtonWidth, y, kDialogButtonWidth, boxHeight};
    d.ok = {d.cancel.x - kDialogMargin - kDialogButtonWidth, y, kDialogButtonWidth, boxHeight};
}

int DialogHeight(const OpenDialog& d) { return d.ok.y + d.ok.h + kDialogMargin; }

// Decodes the built-in font's PNG into a static texture tinted to the ink colour. Returns null
// when decoding fails, and text then advances but draws nothing.
SDL_Texture* DialogFontTexture(SDL_Renderer* renderer)
{
    DecodedPNG image;
    if (!Image_DecodePNGOwned(Builtin_FontRecord.png, Builtin_FontRecord.pngSize, 1, &image))
        return nullptr;
    SDL_Texture* texture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, image.width, image.height);
    if (texture != nullptr) {
        SDL_UpdateTexture(texture, nullptr, image.pixels, image.width * 4);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureColorMod(texture, kDialogInk, kDialogInk, kDialogInk);
    }
    // The decoded pixels are freed once uploaded, or once texture creation has failed.
    MemoryManager_Free(image.pixels);
    return texture;
}

// Draws from the left edge and stops at the first glyph whose advance would pass right, so text is
// clipped in whole glyphs.
void DialogDrawText(const OpenDialog& d, const std::string& text, int x, int y, int right)
{
    for (size_t at = 0; at < text.size();) {
        const FontGlyph* glyph = DialogGlyph(DialogNextCode(text, &at));
        if (glyph == nullptr)
            continue;
        if (x + glyph->shift > right)
            break;
        const SDL_Rect from{glyph->x, glyph->y, glyph->width, glyph->height};
        const SDL_Rect to{x + glyph->offset, y, glyph->width, glyph->height};
        if (d.font != nullptr)
            SDL_RenderCopy(d.renderer, d.font, &from, &to);
        x += glyph->shift;
    }
}

// A white fill with an ink outline. Strong adds a second outline one pixel inside, used for the
// focused field and the default button.
void DialogFrame(SDL_Renderer* renderer, const DialogRect& r, bool strong)
{
    const SDL_Rect rect{r.x, r.y, r.w, r.h};
    SDL_SetRenderDrawColor(renderer, 0xFF, 0xFF, 0xFF, 0xFF);
    SDL_RenderFillRect(renderer, &rect);
    SDL_SetRenderDrawColor(renderer, kDialogInk, kDialogInk, kDialogInk, 0xFF);
    SDL_RenderDrawRect(renderer, &rect);
    if (strong) {
        const SDL_Rect inner{r.x + 1, r.y + 1, r.w - 2, r.h - 2};
        SDL_RenderDrawRect(renderer, &inner);
    }
}

void DialogDrawButton(const OpenDialog& d, const DialogRect& r, const char* label, bool isDefault)
{
    DialogFrame(d.renderer, r, isDefault);
    const std::string text = label;
    DialogDrawText(d, text, r.x + (r.w - DialogTextWidth(text)) / 2, r.y + 4, r.x + r.w);
}

// Redraws the whole window from scratch and presents it.
void DialogDraw(const OpenDialog& d)
{
    SDL_SetRenderDrawColor(d.renderer, kDialogBack, kDialogBack, kDialogBack, 0xFF);
    SDL_RenderClear(d.renderer);
    const int line = DialogLineHeight();
    for (size_t i = 0; i < d.lines.size(); ++i)
        DialogDrawText(d, d.lines[i], kDialogMargin, kDialogMargin + int(i) * line, kDialogWidth - kDialogMargin);
    const std::string labels[2] = {d.form.firstLabel, d.form.secondLabel};
    for (int i = 0; i < (d.form.twoFields ? 2 : 1); ++i) {
        const DialogRect& r = d.field[i];
        if (d.form.twoFields)
            DialogDrawText(d, labels[i], kDialogMargin, r.y + 4, r.x);
        DialogFrame(d.renderer, r, d.focus == i);
        // The password shows as stars; a long text shows its end.
        std::string shown = i == 1 ? std::string(d.fields[1].size() > 64 ? 64 : d.fields[1].size(), '*') : d.fields[i];
        // Drops whole code points from the front until the text fits 12 pixels inside the box, so
        // the end stays visible. The cursor mark is added afterwards and may be clipped.
        while (!shown.empty() && DialogTextWidth(shown) > r.w - 12) {
            size_t at = 0;
            DialogNextCode(shown, &at);
            shown.erase(0, at);
        }
        if (d.focus == i)
            shown += '|';
        DialogDrawText(d, shown, r.x + 4, r.y + 4, r.x + r.w - 2);
    }
    DialogDrawButton(d, d.ok, "OK", true);
    DialogDrawButton(d, d.cancel, "Cancel", false);
    SDL_RenderPresent(d.renderer);
}

// Hides the window rather than destroying it, so Reopen can show it again. Answers are copied only
// for Ok; Cancel empties them.
void DialogFinish(OpenDialog& d, DialogWindowState state)
{
    d.state = state;
    g_answer[0] = state == DialogWindowState::Ok ? d.fields[0] : std::string();
    g_answer[1] = state == DialogWindowState::Ok ? d.fields[1] : std::string();
    if (d.window != nullptr)
        SDL_HideWindow(d.window);
}

// The typed text is appended and the whole field is cut back to DIALOG_FIELD_LIMIT bytes, so text
// past the limit is lost.
void DialogType(OpenDialog& d, const char* text)
{
    std::string& field = d.fields[d.focus];
    field = DialogWindow_CutText(field + text, DIALOG_FIELD_LIMIT);
}

// Deletes one UTF-8 character by popping continuation bytes until a lead byte goes, e.g. 0xA9 then
// 0xC3 for "é".
void DialogBackspace(std::string& field)
{
    while (!field.empty()) {
        const auto last = static_cast<unsigned char>(field.back());
        field.pop_back();
        if ((last & 0xC0) != 0x80)
            return;
    }
}

void DialogKey(OpenDialog& d, const SDL_KeyboardEvent& key)
{
    switch (key.keysym.sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: DialogFinish(d, DialogWindowState::Ok); break;
    case SDLK_ESCAPE: DialogFinish(d, DialogWindowState::Cancelled); break;
    case SDLK_BACKSPACE: DialogBackspace(d.fields[d.focus]); break;
    case SDLK_TAB:
        if (d.form.twoFields)
            d.focus = 1 - d.focus;
        break;
    // Pastes only the clipboard's first line, since a field holds one line.
    case SDLK_v:
        if ((key.keysym.mod & KMOD_CTRL) != 0 && SDL_HasClipboardText()) {
            char* text = SDL_GetClipboardText();
            if (text != nullptr) {
                std::string line = text;
                line = line.substr(0, line.find_first_of("\r\n"));
                DialogType(d, line.c_str());
            }
            SDL_free(text);
        }
        break;
    default: break;
    }
}

// The buttons are tested first; the second field is tested only in the two-field form.
void DialogClick(OpenDialog& d, int x, int y)
{
    if (d.ok.Holds(x, y))
        DialogFinish(d, DialogWindowState::Ok);
    else if (d.cancel.Holds(x, y))
        DialogFinish(d, DialogWindowState::Cancelled);
    else if (d.form.twoFields && d.field[1].Holds(x, y))
        d.focus = 1;
    else if (d.field[0].Holds(x, y))
        d.focus = 0;
}

// The texture, renderer and window are destroyed in that order before the dialog state goes.
// g_answer is untouched, so the answers stay readable.
void DialogFree()
{
    if (!g_dialog)
        return;
    const DialogKeepGL keep;
    if (g_dialog->font != nullptr)
        SDL_DestroyTexture(g_dialog->font);
    if (g_dialog->renderer != nullptr)
        SDL_DestroyRenderer(g_dialog->renderer);
    if (g_dialog->window != nullptr)
        SDL_DestroyWindow(g_dialog->window);
    g_dialog.reset();
}

}  // namespace

// Steps back from limit while the byte there is a continuation byte, so the cut falls before the
// character's lead byte. With limit 5 and "é" at bytes 4 and 5, byte 5 is 0xA9 and the result is
// the first 4 bytes.
std::string DialogWindow_CutText(const std::string& text, size_t limit)
{
    if (text.size() <= limit)
        return text;
    size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return text.substr(0, cut);
}

// Returns false without change when a dialog already exists. A failed window leaves g_dialog
// empty, because the unique_ptr frees the half-built state.
bool DialogWindow_Open(const DialogForm& form)
{
    if (g_dialog)
        return false;
    const DialogKeepGL keep;
    auto d = std::make_unique<OpenDialog>();
    d->form = form;
    d->fields[0] = DialogWindow_CutText(form.first, DIALOG_FIELD_LIMIT);
    d->fields[1] = DialogWindow_CutText(form.second, DIALOG_FIELD_LIMIT);
    DialogLayout(*d);
    d->window = SDL_CreateWindow(form.caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kDialogWidth,
                                 DialogHeight(*d), SDL_WINDOW_ALWAYS_ON_TOP);
    if (d->window == nullptr)
        return false;
    d->renderer = SDL_CreateRenderer(d->window, -1, SDL_RENDERER_SOFTWARE);
    if (d->renderer == nullptr) {
        SDL_DestroyWindow(d->window);
        return false;
    }
    // A null font texture still lets the dialog open; its text is then blank.
    d->font = DialogFontTexture(d->renderer);
    g_dialog = std::move(d);
    // Text input must be on for SDL_TEXTINPUT events to reach DialogType.
    SDL_StartTextInput();
    SDL_RaiseWindow(g_dialog->window);
    DialogDraw(*g_dialog);
    return true;
}

DialogWindowState DialogWindow_GetState() { return g_dialog ? g_dialog->state : DialogWindowState::Closed; }

const std::string& DialogWindow_First() { return g_answer[0]; }
const std::string& DialogWindow_Second() { return g_answer[1]; }

// Keeps the typed fields and the window, sets the state back to Open and resizes the window for
// the new prompt's lines.
void DialogWindow_Reopen(const std::string& prompt)
{
    if (!g_dialog)
        return;
    const DialogKeepGL keep;
    OpenDialog& d = *g_dialog;
    d.form.prompt = prompt;
    d.state = DialogWindowState::Open;
    DialogLayout(d);
    SDL_SetWindowSize(d.window, kDialogWidth, DialogHeight(d));
    SDL_ShowWindow(d.window);
    DialogDraw(d);
}

void DialogWindow_Close() { DialogFree(); }

// First finds the event's window. Key and button releases and motion in the dialog are consumed
// with no action, and other event types are never claimed. Once the dialog is answered, it still
// swallows its own events but ignores them.
bool DialogWindow_HandleEvent(const SDL_Event& event)
{
    if (!g_dialog || g_dialog->window == nullptr)
        return false;
    OpenDialog& d = *g_dialog;
    const Uint32 ours = SDL_GetWindowID(d.window);
    Uint32 windowId = 0;
    switch (event.type) {
    case SDL_KEYDOWN: windowId = event.key.windowID; break;
    case SDL_TEXTINPUT: windowId = event.text.windowID; break;
    case SDL_MOUSEBUTTONDOWN: windowId = event.button.windowID; break;
    case SDL_WINDOWEVENT: windowId = event.window.windowID; break;
    case SDL_KEYUP: return event.key.windowID == ours;
    case SDL_MOUSEBUTTONUP: return event.button.windowID == ours;
    case SDL_MOUSEMOTION: return event.motion.windowID == ours;
    default: return false;
    }
    if (windowId != ours)
        return false;
    if (d.state != DialogWindowState::Open)
        return true;
    const DialogKeepGL keep;
    switch (event.type) {
    case SDL_KEYDOWN: DialogKey(d, event.key); break;
    case SDL_TEXTINPUT: DialogType(d, event.text.text); break;
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_LEFT)
            DialogClick(d, event.button.x, event.button.y);
        break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE)
            DialogFinish(d, DialogWindowState::Cancelled);
        break;
    default: break;
    }
    // An answer hides the window, so only an open dialog is redrawn.
    if (d.state == DialogWindowState::Open)
        DialogDraw(d);
    return true;
}

void DialogWindow_Wait()
{
    bool quit = false;
    while (DialogWindow_GetState() == DialogWindowState::Open) {
        SDL_Event event;
        // The 50 ms timeout lets the loop re-check the state even when no event arrives.
        if (SDL_WaitEventTimeout(&event, 50) == 0)
            continue;
        if (DialogWindow_HandleEvent(event))
            continue;
        // A modal dialog holds the game: its window's input is dropped,
        // but a request to quit is kept for the game to see afterwards.
        if (event.type == SDL_QUIT)
            quit = true;
    }
    // The quit request is pushed back for the game's pump after the dialog is answered.
    if (quit) {
        SDL_Event event{};
        event.type = SDL_QUIT;
        SDL_PushEvent(&event);
    }
}

// The answers stay readable through DialogWindow_First and DialogWindow_Second after the close.
bool DialogWindow_RunModal(const DialogForm& form)
{
    if (!DialogWindow_Open(form))
        return false;
    DialogWindow_Wait();
    DialogWindow_Close();
    return true;
}
