/*
 * Reads ini text into a model of sections and keys, each kept in a singly linked list with a name
 * index beside it, and writes it back as text. Parser walks the bytes once; Parse then drives it,
 * taking a header, then keys until the next header, and files each through OpenSection and SetKey,
 * which merge repeats. OpenSaved picks the save area's copy before the game's and remembers why an
 * unreadable file was refused. Save turns the lists back into text and writes it only when the
 * model changed, has a file name and was not refused. The options model is a separate process-wide
 * instance.
 */
#include "runner/support/IniFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "runner/core/Console.h"
#include "runner/core/MemoryManager.h"
#include "runner/support/FileSystem.h"
#include "runner/support/LoadSave.h"
#include "runner/support/SaveSandbox.h"

namespace {

// An ini file is settings text: one far larger than that is not read.
constexpr uint64_t kLargestFile = 64ull << 20;

// Held for the process; IniFile_LoadOptions replaces it unless asked to keep one that already
// exists, and IniFile_FreeOptions drops it.
std::unique_ptr<CIniFile> g_options;

// '#' and ';' count as blank so that SkipBlanks stops on them and then passes the rest of their
// line as a comment.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '#' || c == ';'; }
bool EndsLine(char c) { return c == '\r' || c == '\n'; }

// The text of a regular file of at most kLargestFile bytes; null when it
// was read whole, else why it was not.
const char* ReadText(const char* path, std::vector<char>* text)
{
    const int fd = path != nullptr ? File_OpenRegular(path) : -1;
    if (fd < 0)
        return "cannot be opened as a file";
    struct stat info;
    const char* refusal = nullptr;
    // A negative size is refused before it would be cast to an unsigned count.
    if (fstat(fd, &info) != 0 || info.st_size < 0)
        refusal = "cannot be read";
    else if (uint64_t(info.st_size) > kLargestFile)
        refusal = "is larger than 64 MB, more than an ini file holds";
    else
        text->resize(size_t(info.st_size));
    // Short reads go round again until the vector is full. EINTR retries, while a read that
    // returns 0 or fails first stops the loop. For example, a 100-byte file read as 60 then 40 is
    // accepted, but one that ends after 60 is refused.
    size_t got = 0;
    while (refusal == nullptr && got < text->size()) {
        const ssize_t n = ::read(fd, text->data() + got, text->size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            refusal = "cannot be read to its end";
        got += n > 0 ? size_t(n) : 0;
    }
    close(fd);
    return refusal;
}

// The writable flag is filled by File_Status but not used; only presence counts, and an empty path
// is never present.
bool IsPresent(const std::string& path)
{
    struct stat info;
    bool writable = false;
    return !path.empty() && File_Status(path, &info, &writable);
}

// One pass over a text: the position and the line count move together.
struct Parser {
    const char* text;
    size_t length;
    size_t at = 0;
    int32_t lines = 0;

    bool AtEnd() const { return at >= length; }

    // Passes blanks and comments (each to the end of its line).
    void SkipBlanks()
    {
        // lines counts newlines passed, so Key can tell whether a value starts on a later line. A
        // bare CR outside a comment is passed without counting.
        while (!AtEnd() && IsBlank(text[at])) {
            const char c = text[at];
            if (c == '#' || c == ';') {
                while (!AtEnd() && !EndsLine(text[at]))
                    ++at;
                // A comment running to the end of the text ends here without counting a line.
                if (AtEnd())
                    return;
                // A CR LF after a comment counts as one line: the CR is stepped over here and the
                // LF by the ++at below.
                if (text[at] == '\r' && at + 1 < length && text[at + 1] == '\n')
                    ++at;
                ++lines;
            } else if (c == '\n') {
                ++lines;
            }
            ++at;
        }
    }

    // The next section header's name; false when no header is closed before
    // the end of the text.
    bool Section(std::string* name)
    {
        SkipBlanks();
        // Anything before the next '[' is passed over, so keys ahead of the first header are never
        // read: in "a=1\n[s]\nb=2" only b is kept.
        while (!AtEnd() && text[at] != '[')
            ++at;
        if (AtEnd())
            return false;
        // The first ']' anywhere after '[' ends the name.
        const char* close = static_cast<const char*>(memchr(text + at + 1, ']', length - at - 1));
        if (close == nullptr) {
            // Moving to the end makes the loop in Parse stop.
            at = length;
            return false;
        }
        name->assign(text + at + 1, close);
        at = size_t(close - text) + 1;
        return true;
    }

    // The next key and its value; false when there is none here (a key
    // whose value would start on a later line is passed over too).
    bool Key(std::string* name, std::string* value)
    {
        SkipBlanks();
        if (AtEnd() || text[at] == '[')
            return false;
        // With no '=' left, nothing after this point can be a key, so parsing ends.
        const char* equals = static_cast<const char*>(memchr(text + at, '=', length - at));
        if (equals == nullptr) {
            at = length;
            return false;
        }
        const char* end = equals;
        // Blanks before '=' are trimmed from the name: "key \t= 5" gives "key".
        while (end > text + at && IsBlank(end[-1]))
            --end;
        name->assign(text + at, end);
        at = size_t(equals - text) + 1;
        const int32_t linesBefore = lines;
        SkipBlanks();
        // A value must start on the '=' line. In "k=\nx=1", k is dropped and the next Key call
        // reads x=1. "k= ; note" is dropped the same way, because its comment carries SkipBlanks
        // past the newline.
        if (lines != linesBefore)
            return false;
        value->clear();
        // "k=" at the very end of the text gives an empty value.
        if (AtEnd())
            return true;
        if (text[at] == '"' || text[at] == '\'')
            QuotedValue(value);
        else
            PlainValue(value);
        return true;
    }

    void QuotedValue(std::string* value)
    {
        const char quote = text[at++];
        const size_t start = at;
        // The value ends at the matching quote or at the line end; anything after the closing
        // quote is skipped, so k = "a;b" x gives a;b.
        while (!AtEnd() && text[at] != quote && !EndsLine(text[at]))
            ++at;
        value->assign(text + start, text + at);
        while (!AtEnd() && !EndsLine(text[at]))
            ++at;
    }

    void PlainValue(std::string* value)
    {
        const size_t start = at;
        // An unquoted value stops at an inline comment, and trailing spaces and tabs are trimmed:
        // "k=5 ; note" gives 5.
        while (!AtEnd() && text[at] != '#' && text[at] != ';' && !EndsLine(text[at]))
            ++at;
        size_t end = at;
        while (end > start && (text[end - 1] == ' ' || text[end - 1] == '\t'))
            --end;
        value->assign(text + start, text + end);
    }
};

}  // namespace

CIniFile::CIniFile(const char* path)
{
    std::vector<char> text;
    // When the file cannot be read, the model stays empty and the reason is not kept.
    if (ReadText(path, &text) == nullptr)
        Parse(text.data(), text.size());
}

CIniFile::~CIniFile() { Clear(); }

void CIniFile::Clear()
{
    while (sections_ != nullptr) {
        CIniSection* section = sections_;
        sections_ = section->next;
        while (section->keys != nullptr) {
            CIniKey* key = section->keys;
            section->keys = key->next;
            delete key;
        }
        delete section;
    }
    sectionsByName_.clear();
}

void CIniFile::SetText(const char* text)
{
    Clear();
    const char* given = text != nullptr ? text : "";
    Parse(given, strlen(given));
}

void CIniFile::Parse(const char* text, size_t length)
{
    Parser parser{text, length};
    // The check length > 2 makes sure three bytes exist before a UTF-8 byte order mark is compared
    // and skipped.
    if (length > 2 && memcmp(text, "\xEF\xBB\xBF", 3) == 0)
        parser.at = 3;
    std::string name;
    // Text without a closed header gives an empty model.
    if (!parser.Section(&name))
        return;
    CIniSection* current = OpenSection(name);
    std::string value;
    while (!parser.AtEnd()) {
        if (parser.Key(&name, &value)) {
            SetKey(current, name, value);
            continue;
        }
        // When Key returned false it has already moved past what it refused, unless it stopped on
        // '['. Without a '[' here the loop simply tries again, so it always makes progress.
        if (parser.AtEnd() || parser.text[parser.at] != '[')
            continue;
        // This fails only on a header with no ']', and nothing after it can be read.
        if (!parser.Section(&name))
            return;
        current = OpenSection(name);
    }
}

// A repeated section header continues the section already read, and a
// repeated key takes the later value in place: with two sections or keys of
// one name, the one a lookup finds would change places at every write-back
// (the file is written in reverse), and values written to it would be lost.
CIniSection* CIniFile::OpenSection(const std::string& name)
{
    // operator[] adds a null entry for a new name; the entry is filled below, so each name maps to
    // exactly one section.
    CIniSection*& found = sectionsByName_[name];
    if (found == nullptr) {
        sections_ = new CIniSection{sections_, nullptr, name, {}};
        found = sections_;
    }
    return found;
}

void CIniFile::SetKey(CIniSection* section, const std::string& name, const std::string& value)
{
    // A key met again keeps its place in the list and takes only the new value.
    CIniKey*& found = section->byName[name];
    if (found != nullptr) {
        found->value = value;
        return;
    }
    section->keys = new CIniKey{section->keys, name, value};
    found = section->keys;
}

const CIniSection* CIniFile::FindSection(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    const auto found = sectionsByName_.find(name);
    return found != sectionsByName_.end() ? found->second : nullptr;
}

const CIniKey* CIniFile::FindKey(const char* section, const char* key) const
{
    const CIniSection* found = FindSection(section);
    if (found == nullptr || key == nullptr)
        return nullptr;
    const auto entry = found->byName.find(key);
    return entry != found->byName.end() ? entry->second : nullptr;
}

const char* CIniFile::ReadString(const char* section, const char* key, const char* fallback) const
{
    const CIniKey* found = FindKey(section, key);
    return found != nullptr ? found->value.c_str() : fallback;
}

int32_t CIniFile::ReadInt(const char* section, const char* key, int32_t fallback) const
{
    const CIniKey* found = FindKey(section, key);
    if (found == nullptr)
        return fallback;
    // atoi's reading, with values beyond an int32 held at its ends.
    const long value = strtol(found->value.c_str(), nullptr, 10);
    // strtol reads a leading number and gives 0 for text with none. Out-of-range values are
    // clamped: "5000000000" gives INT32_MAX.
    return value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : int32_t(value);
}

CIniFile* CIniFile::OpenSaved(const char* name)
{
    // The caller owns the returned model.
    auto* ini = new CIniFile();
    ini->fileName_ = name != nullptr ? name : "";
    // The save area's copy first, else the one beside the game. A file
    // that is there but cannot be read whole is refused rather than taken
    // as empty: written back, the model would replace what it never read.
    std::string path = SaveSandbox_WritePathQuiet(name);
    if (!IsPresent(path))
        path = SaveSandbox_ReadPath(name);
    // Neither copy is there: the model keeps its name and is not refused, so the first Save of a
    // change creates the file.
    if (!IsPresent(path))
        return ini;
    std::vector<char> text;
    if (const char* refusal = ReadText(path.c_str(), &text)) {
        ini->refusal_ = refusal;
        MainConsole->Output("ini file %s %s: it is not read, and not written while it is open\n", ini->fileName_.c_str(),
                            refusal);
        return ini;
    }
    ini->Parse(text.data(), text.size());
    return ini;
}

bool CIniFile::SetValue(const char* section, const char* key, const char* value)
{
    // The model is marked changed even for the command section, so a flush request always writes
    // what is held.
    changed_ = true;
    // Keys in this section are never stored; every one answers true, and only the flush key with
    // "NOW" writes.
    if (section != nullptr && strcmp(section, "SYSTEM_COMMAND") == 0) {
        if (key != nullptr && value != nullptr && strcmp(key, "INI_FILE_FLUSH") == 0 && strcmp(value, "NOW") == 0)
            Save();
        return true;
    }
    if (section == nullptr || key == nullptr)
        return false;
    SetKey(OpenSection(section), key, value != nullptr ? value : "");
    return true;
}

bool CIniFile::DeleteKey(const char* section, const char* key)
{
    // The const_cast is needed only because FindSection answers a const pointer; the model owns
    // the section and may change it.
    CIniSection* found = const_cast<CIniSection*>(FindSection(section));
    if (found == nullptr || key == nullptr)
        return false;
    // Walking the links themselves lets the key be unlinked without keeping the previous node, and
    // the name index is cleared with it.
    for (CIniKey** link = &found->keys; *link != nullptr; link = &(*link)->next) {
        if ((*link)->name == key) {
            CIniKey* gone = *link;
            *link = gone->next;
            found->byName.erase(gone->name);
            delete gone;
            changed_ = true;
            return true;
        }
    }
    return false;
}

bool CIniFile::DeleteSection(const char* section)
{
    if (section == nullptr)
        return false;
    // This unlinks the section the same way as DeleteKey, and frees all of its keys first.
    for (CIniSection** link = &sections_; *link != nullptr; link = &(*link)->next) {
        if ((*link)->name == section) {
            CIniSection* gone = *link;
            *link = gone->next;
            sectionsByName_.erase(gone->name);
            while (gone->keys != nullptr) {
                CIniKey* key = gone->keys;
                gone->keys = key->next;
                delete key;
            }
            delete gone;
            changed_ = true;
            return true;
        }
    }
    return false;
}

std::string CIniFile::Save()
{
    std::string text;
    // The text follows list order, head first, which is the reverse of the order the sections and
    // keys were read.
    for (const CIniSection* section = sections_; section != nullptr; section = section->next) {
        text += "[" + section->name + "]\r\n";
        for (const CIniKey* key = section->keys; key != nullptr; key = key->next)
            text += key->name + "=\"" + key->value + "\"\r\n";
    }
    // A refused file is not written; changed_ is cleared so the message is logged once per run of
    // changes. A model without a name never writes and stays changed.
    if (changed_ && !fileName_.empty() && !refusal_.empty()) {
        MainConsole->Output("ini file %s was not read (it %s); it is kept as it is and not written\n",
                            fileName_.c_str(), refusal_.c_str());
        changed_ = false;
    } else if (changed_ && !fileName_.empty()) {
        if (!LoadSave_WriteFile(fileName_.c_str(), text.data(), text.size()))
            MainConsole->Output("ERROR!!! :: Failed to write ini file: %s\n", fileName_.c_str());
        changed_ = false;
    }
    return text;
}

const CIniFile* IniFile_LoadOptions(const char* path, bool keepCurrent)
{
    // Each load without keepCurrent makes a new model. The constructor leaves a model even when
    // the file cannot be read, so a model is answered either way.
    if (!keepCurrent || g_options == nullptr)
        g_options = std::make_unique<CIniFile>(path);
    return g_options.get();
}

const CIniFile* IniFile_Options() { return g_options.get(); }

void IniFile_FreeOptions() { g_options.reset(); }
