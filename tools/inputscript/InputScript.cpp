/*
 * Turns a text input script of "frame N: ..." lines into the per-step input records that a run
 * replays. Parser collects the events of each line into a map keyed by step. InputScript_Build
 * then resets the engine's global input state and feeds each step's events through the engine's
 * own input calls. It latches the step and encodes the step state as one fixed-size record.
 * SavedInput puts the global state back afterwards, and InputScript_WriteFile stores the records
 * through a temporary file renamed over the target.
 */
#include "tools/inputscript/InputScript.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>

#include "runner/run/InputRecord.h"
#include "runner/run/InputState.h"

namespace inputscript {

namespace {

// Twenty minutes at 60 steps a second: the longest recorded play (the
// final level, continued many times, to its credits) fits.
constexpr int64_t kLongestScript = 72000;
// The largest pointer coordinate accepted, in either direction.
constexpr int32_t kLargestPosition = 1000000;

// What happens at the start of one step, in this order within the step:
// releases, moves, presses, wheels, typing.
enum class Act { KeyUp, ButtonUp, Move, KeyDown, ButtonDown, WheelUp, WheelDown, Type };

// `a`, `b` and `c` hold a key code, or a button with its x and y, or a move's x and y; `text` is
// used only by Type.
struct Event {
    explicit Event(Act what, int32_t first = 0, int32_t second = 0, int32_t third = 0)
        : act(what), a(first), b(second), c(third)
    {
    }
    Act act;
    int32_t a, b, c;
    std::u32string text;
};

struct Named {
    const char* name;
    int32_t key;
};
// Names are lower case; lookups lower-case the word first, so "PageUp" matches.
constexpr Named kKeys[] = {
    {"backspace", 8}, {"tab", 9},       {"enter", 13},    {"shift", 16},    {"control", 17},  {"alt", 18},
    {"pause", 19},    {"escape", 27},   {"space", 32},    {"pageup", 33},   {"pagedown", 34}, {"end", 35},
    {"home", 36},     {"left", 37},     {"up", 38},       {"right", 39},    {"down", 40},     {"insert", 45},
    {"delete", 46},   {"f1", 112},      {"f2", 113},      {"f3", 114},      {"f4", 115},      {"f5", 116},
    {"f6", 117},      {"f7", 118},      {"f8", 119},      {"f9", 120},      {"f10", 121},     {"f11", 122},
    {"f12", 123},     {"lshift", 160},  {"rshift", 161},  {"lcontrol", 162}, {"rcontrol", 163}, {"lalt", 164},
    {"ralt", 165},
};

std::string Lower(std::string text)
{
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A whole decimal number within 0..limit, or -1.
int64_t Count(const std::string& text, int64_t limit)
{
    // Anything over 12 characters is rejected before the loop, so the value cannot overflow. A
    // sign, a space or an empty string gives -1.
    if (text.empty() || text.size() > 12) return -1;
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    return value <= limit ? value : -1;
}

// A key: one letter or digit (as its capital), a name of the table, or a
// key code 0-255 written as "key N".
int32_t KeyOf(const std::string& word)
{
    // One letter or digit gives its upper-case character code: "a" and "A" give 65, and "7" gives
    // 55.
    if (word.size() == 1 && std::isalnum(static_cast<unsigned char>(word[0])))
        return std::toupper(static_cast<unsigned char>(word[0]));
    const std::string name = Lower(word);
    for (const Named& k : kKeys)
        if (name == k.name) return k.key;
    return -1;
}

// Button numbers: 1 left, 2 right, 3 middle; the name's case is ignored.
int32_t ButtonOf(const std::string& word)
{
    const std::string name = Lower(word);
    if (name == "left") return 1;
    if (name == "right") return 2;
    if (name == "middle") return 3;
    return -1;
}

bool DecodeUtf8(const std::string& text, std::u32string* out)
{
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte sets the length: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3, 11110xxx is
        // 4. A stray continuation byte or a truncated sequence fails.
        int length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
        if (length == 0 || i + size_t(length) > text.size()) return false;
        // Keeps only the lead's payload bits: 0xFF >> 3 = 0x1F for two bytes, 0x0F for three, 0x07
        // for four.
        char32_t code = length == 1 ? lead : lead & (0xFF >> (length + 1));
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + size_t(k)]);
            if ((next & 0xC0) != 0x80) return false;
            // Each continuation byte adds six bits: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
            code = (code << 6) | (next & 0x3F);
        }
        out->push_back(code);
        i += size_t(length);
    }
    return true;
}

// The script as events by step.
class Parser {
public:
    // Strips a trailing carriage return, skips blank lines and lines starting with "#" after
    // leading spaces or tabs, and stops at the first bad line with "line N: reason".
    bool Parse(const std::string& script, std::string* error)
    {
        std::istringstream lines(script);
        std::string line;
        while (std::getline(lines, line)) {
            ++lineNumber_;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            const size_t start = line.find_first_not_of(" \t");
            if (start == std::string::npos || line[start] == '#') continue;
            if (!Line(line.substr(start))) {
                *error = "line " + std::to_string(lineNumber_) + ": " + why_;
                return false;
            }
        }
        return true;
    }

    // The larger of the stated length and one past the last event step. "frames 0-10: space held"
    // with no length puts the release at 11 and gives 12 steps, so the release is recorded. With
    // no events and no length, this gives 0 steps.
    int64_t StepCount() const { return std::max(length_, lastStep_ + 1); }
    const std::map<int64_t, std::vector<Event>>& Events() const { return events_; }

private:
    bool Fail(const std::string& why)
    {
        why_ = why;
        return false;
    }

    void Add(int64_t step, Event event)
    {
        lastStep_ = std::max(lastStep_, step);
        events_[step].push_back(std::move(event));
    }

    bool Line(const std::string& line)
    {
        // Sets the total step count; a later "length" line replaces an earlier one.
        if (line.compare(0, 7, "length ") == 0) {
            length_ = Count(line.substr(7), kLongestScript);
            return length_ >= 0 || Fail("length: not a step count from 0 to " + std::to_string(kLongestScript));
        }
        // Splits at the first colon only, so text after it, such as typed text, may contain
        // colons.
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
            return Fail("expected \"frame N: ...\" or \"frames A-B: ...\"");
        if (!Steps(line.substr(0, colon)))
            return false;
        return Action(line.substr(colon + 1));
    }

    // "frame N" or "frames A-B" (either word with either form).
    bool Steps(const std::string& text)
    {
        std::istringstream in(text);
        std::string word, range, rest;
        in >> word >> range;
        // Exactly two words must precede the colon; extra words fail.
        if ((word != "frame" && word != "frames") || range.empty() || (in >> rest))
            return Fail("expected \"frame N\" or \"frames A-B\" before the colon");
        const size_t dash = range.find('-');
        // The limit is two below the longest script so the release step last_ + 1 still fits
        // within kLongestScript steps.
        first_ = Count(range.substr(0, dash), kLongestScript - 2);
        // "3" means 3-3; "3-" fails because the empty end parses as -1.
        last_ = dash == std::string::npos ? first_ : Count(range.substr(dash + 1), kLongestScript - 2);
        if (first_ < 0 || last_ < first_)
            return Fail("\"" + range + "\" is not a step or a range of steps from 0 to " +
                        std::to_string(kLongestScript - 2));
        return true;
    }

    bool Action(const std::string& text)
    {
        std::istringstream in(text);
        std::vector<std::string> words;
        for (std::string w; in >> w;) words.push_back(w);
        if (words.empty()) return Fail("no action after the colon");
        const std::string head = Lower(words[0]);
        // Type receives the raw text after the colon, so spaces inside the quotes survive the word
        // split.
        if (head == "type") return Type(text);
        if (head == "wheel") return Wheel(words);
        if (head == "pointer") return Pointer(words);
        if (head == "mouse") {
            if (words.size() != 3 || ButtonOf(words[1]) < 0)
                return Fail("expected \"mouse left|right|middle held|pressed\"");
            return Hold(Act::ButtonDown, Act::ButtonUp, ButtonOf(words[1]), Lower(words[2]));
        }
        int32_t key = KeyOf(words[0]);
        size_t verb = 1;
        // "key 65 held" names a code directly. With another word count, "key" goes through KeyOf,
        // finds no match and fails as an unknown key.
        if (head == "key" && words.size() == 3) {
            key = int32_t(Count(words[1], 255));
            verb = 2;
        }
        if (key < 0) return Fail("unknown key \"" + words[0] + "\"");
        if (words.size() != verb + 1) return Fail("expected \"KEY held\" or \"KEY pressed\"");
        return Hold(Act::KeyDown, Act::KeyUp, key, Lower(words[verb]));
    }

    // Down at the first step, up after the last; "pressed" is one step.
    bool Hold(Act down, Act up, int32_t what, const std::string& verb, int32_t x = 0, int32_t y = 0)
    {
        if (verb == "pressed" && first_ != last_)
            return Fail("\"pressed\" takes one frame; \"held\" takes a range");
        if (verb != "pressed" && verb != "held")
            return Fail("expected \"held\" or \"pressed\", not \"" + verb + "\"");
        // "frames 3-5: space held" gives down at step 3 and up at step 6; "frame 4: space pressed"
        // gives down at 4 and up at 5.
        Add(first_, Event(down, what, x, y));
        Add(last_ + 1, Event(up, what, x, y));
        return true;
    }

    bool Wheel(const std::vector<std::string>& words)
    {
        const std::string way = words.size() == 2 ? Lower(words[1]) : "";
        if (way != "up" && way != "down") return Fail("expected \"wheel up\" or \"wheel down\"");
        // One wheel notch for every step of the range.
        for (int64_t s = first_; s <= last_; ++s) Add(s, Event(way == "up" ? Act::WheelUp : Act::WheelDown));
        return true;
    }

    // "pointer [0] at X,Y [held|pressed]": the mouse moves there; with a
    // verb its left button goes down there too.
    bool Pointer(const std::vector<std::string>& words)
    {
        size_t at = 1;
        // An optional "0" names pointer 0; any other pointer number fails below.
        if (at < words.size() && words[at] == "0") ++at;
        if (at >= words.size() || words[at] != "at" || at + 1 >= words.size())
            return Fail("expected \"pointer at X,Y\" (only pointer 0, the mouse, has a position in the record)");
        const std::string& place = words[at + 1];
        const size_t comma = place.find(',');
        int32_t xy[2] = {0, 0};
        // Without a comma the second part is empty and fails in Count.
        const std::string parts[2] = {place.substr(0, comma), comma == std::string::npos ? "" : place.substr(comma + 1)};
        for (int i = 0; i < 2; ++i) {
            // A leading "-" is allowed, so "-20,15" works and "-0" is 0.
            const bool negative = !parts[i].empty() && parts[i][0] == '-';
            const int64_t v = Count(negative ? parts[i].substr(1) : parts[i], kLargestPosition);
            if (v < 0) return Fail("\"" + place + "\" is not a position X,Y within +-" + std::to_string(kLargestPosition));
            xy[i] = int32_t(negative ? -v : v);
        }
        // The move happens at the first step only, even for a range.
        Add(first_, Event(Act::Move, xy[0], xy[1]));
        if (at + 2 == words.size()) return true;
        if (at + 3 != words.size()) return Fail("expected \"held\" or \"pressed\" after the position");
        // With a verb, the left button (1) goes down at the position and comes up after the range.
        return Hold(Act::ButtonDown, Act::ButtonUp, 1, Lower(words[at + 2]), xy[0], xy[1]);
    }

    bool Type(const std::string& text)
    {
        // The text between the first and last double quote, so quotes inside it are kept.
        const size_t open = text.find('"'), close = text.rfind('"');
        if (open == std::string::npos || close == open) return Fail("expected type \"TEXT\"");
        if (first_ != last_) return Fail("\"type\" takes one frame");
        Event event(Act::Type);
        if (!DecodeUtf8(text.substr(open + 1, close - open - 1), &event.text))
            return Fail("the text is not UTF-8");
        Add(first_, std::move(event));
        return true;
    }

    // first_ and last_ hold the range of the line being read; lastStep_ of -1 means no events yet.
    int lineNumber_ = 0;
    std::string why_;
    int64_t first_ = 0, last_ = 0;
    int64_t length_ = 0;
    int64_t lastStep_ = -1;
    std::map<int64_t, std::vector<Event>> events_;
};

// The engine's input state, put back when the build is done.
class SavedInput {
public:
    // Copies the engine's global input state on construction and writes it back on destruction, so
    // the build's scratch changes are undone on every return path.
    SavedInput()
        : live_(IO_Live), step_(IO_Step), textLength_(IO_TextLength)
    {
        std::memcpy(window_, PointerTable_Window, sizeof window_);
    }
    ~SavedInput()
    {
        IO_Live = live_;
        IO_Step = step_;
        IO_TextLength = textLength_;
        std::memcpy(PointerTable_Window, window_, sizeof window_);
    }

private:
    IO_LiveState live_;
    IO_StepState step_;
    int32_t textLength_;
    PointerRecord window_[POINTER_COUNT];
};

// A keyboard's key-down of these keys also types a character (the event
// pump sends it after the key), so `keyboard_lastchar` and the typed text
// see it in a recording as in a live run; with Control held, the control
// variant; with Alt (and no Control), none reaches the text.
void TypeKeyCharacter(int32_t key)
{
    constexpr int32_t kControl = 17, kAlt = 18;
    static const struct {
        int32_t key, character, withControl;
    } kKeyCharacters[] = {{8, 8, 127}, {9, 9, 0}, {13, 13, 10}, {27, 27, 27}};
    const bool control = IO_Live.keyDown[kControl] != 0;
    // Alt without Control suppresses the character; Alt with Control types the control variant.
    if (IO_Live.keyDown[kAlt] != 0 && !control) return;
    for (const auto& k : kKeyCharacters) {
        if (k.key != key) continue;
        const int32_t character = control ? k.withControl : k.character;
        if (character != 0) Input_AddChar(character);
    }
}

void Apply(const Event& e)
{
    switch (e.act) {
    case Act::KeyUp: Input_SetKeyUp(e.a); break;
    case Act::ButtonUp: Input_MouseButtonUp(e.a, e.b, e.c); break;
    case Act::Move: Input_MouseMove(e.a, e.b); break;
    case Act::KeyDown:
        Input_SetKeyDown(e.a, false);
        // The character follows the key-down, matching the event pump's order.
        TypeKeyCharacter(e.a);
        break;
    case Act::ButtonDown: Input_MouseButtonDown(e.a, e.b, e.c); break;
    case Act::WheelUp: Input_WheelUp(); break;
    case Act::WheelDown: Input_WheelDown(); break;
    case Act::Type:
        for (char32_t c : e.text) Input_AddChar(int32_t(c));
        break;
    }
}

}  // namespace

bool InputScript_Build(const std::string& script, std::vector<uint8_t>* records, std::string* error)
{
    Parser parser;
    if (!parser.Parse(script, error)) return false;
    SavedInput saved;
    // Starts from default live state so nothing from earlier engine use leaks into the records.
    IO_Live = IO_LiveState{};
    // As a run has it once its first latch has taken over the step state:
    // the input of step 0 reaches step 0.
    IO_Step = IO_StepState{};
    IO_Step.firstLatch = false;
    IO_ResetKeyMap();
    IO_TextLength = 0;
    std::memset(PointerTable_Window, 0, sizeof PointerTable_Window);
    const int64_t steps = parser.StepCount();
    // One zero-filled record of INPUT_RECORD_SIZE bytes per step.
    records->assign(size_t(steps) * INPUT_RECORD_SIZE, 0);
    for (int64_t s = 0; s < steps; ++s) {
        const auto found = parser.Events().find(s);
        if (found != parser.Events().end()) {
            // Copied, then stably sorted by the Act order. Within a step, releases come before
            // moves and presses, and events of one kind keep script order. For "frames 0-4: a
            // held" and "frame 5: a pressed", the key-up and key-down both fall at step 5; the up
            // applies first, so "a" is down in step 5.
            std::vector<Event> events = found->second;
            std::stable_sort(events.begin(), events.end(),
                             [](const Event& x, const Event& y) { return int(x.act) < int(y.act); });
            for (const Event& e : events) Apply(e);
        }
        // Marks are cleared after the events, then the step is latched, and only then is IO_Step
        // encoded.
        IO_ClearStepMarks();
        Input_LatchFrame();
        // No screen here: the pointer's screen position is its window one.
        IO_Step.cursorX = IO_Step.mouseX;
        IO_Step.cursorY = IO_Step.mouseY;
        InputRecord_Encode(IO_Step, records->data() + size_t(s) * INPUT_RECORD_SIZE);
    }
    return true;
}

bool InputScript_WriteFile(const std::string& script, const std::string& path, std::string* error)
{
    std::vector<uint8_t> records;
    if (!InputScript_Build(script, &records, error)) return false;
    // Written beside the target and renamed over it, so a failed run leaves the old file in place.
    const std::string temporary = path + ".tmp";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    bool ok = file != nullptr;
    ok = ok && std::fwrite(records.data(), 1, records.size(), file) == records.size();
    // The file is closed whenever it opened, even after a short write; a failed close also fails
    // the write.
    if (file != nullptr) ok = std::fclose(file) == 0 && ok;
    ok = ok && std::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) {
        std::remove(temporary.c_str());
        *error = path + ": cannot be written";
    }
    return ok;
}

}  // namespace inputscript
