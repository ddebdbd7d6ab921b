#pragma once
// An ini file read into memory: named sections of named keys with text
// values, looked up byte for byte with case. The parser and `SetValue` put
// each new section at the head of the section list and each new key at the
// head of its section, so a file is written back with its sections and keys
// in reverse order (reading and writing it again restores the order). A
// section header met again continues that section, and a key met again
// takes the later value, so the model never holds two of one name. The runner reads
// `options.ini` beside the game through it; scripts keep their settings and
// saves (`save.sav`) in one.

#include <cstdint>
#include <string>
#include <unordered_map>

struct CIniKey {
    CIniKey* next = nullptr;
    std::string name;
    std::string value;
};

struct CIniSection {
    CIniSection* next = nullptr;
    CIniKey* keys = nullptr;
    std::string name;
    // The keys by name: a damaged file of millions of keys must not make
    // every new key search all the others.
    std::unordered_map<std::string, CIniKey*> byName;
};

class CIniFile {
public:
    // An empty model without a file name.
    CIniFile() = default;
    // Reads and parses the file; a file that cannot be read leaves the
    // model empty.
    explicit CIniFile(const char* path);
    ~CIniFile();
    CIniFile(const CIniFile&) = delete;
    CIniFile& operator=(const CIniFile&) = delete;

    // The script ini file `name`: read from the save area when it is there,
    // else beside the game; a missing file gives an empty model that keeps
    // the name, so a later write creates the file. A file that is there but
    // cannot be read whole (not a readable regular file, larger than 64 MB,
    // a read error) gives an empty model that is refused: it says so on the
    // console and is never written over that file.
    static CIniFile* OpenSaved(const char* name);

    // Parses `text` (null reads as empty) into the model.
    void SetText(const char* text);

    // Sets a key (creating its section and key); the model counts as
    // changed. The section "SYSTEM_COMMAND" with key "INI_FILE_FLUSH" and
    // value "NOW" writes the file at once instead. False for a null section
    // or key.
    bool SetValue(const char* section, const char* key, const char* value);
    // True when something was removed (the model then counts as changed).
    bool DeleteKey(const char* section, const char* key);
    bool DeleteSection(const char* section);
    // The text of the model: per section "[name]" and per key name="value",
    // each line ending in CR LF. When the model changed and has a name, the
    // text is also written through the save sandbox (the old file stays
    // whole until the new one is complete), unless the file was refused
    // when it was opened; a failed or refused write is logged.
    std::string Save();

    // Why the file was refused ("is larger than 64 MB, ..."), or empty when
    // it was read or was not there.
    const std::string& Refusal() const { return refusal_; }

    // The sections, the last read first.
    const CIniSection* Sections() const { return sections_; }
    const CIniSection* FindSection(const char* name) const;
    const CIniKey* FindKey(const char* section, const char* key) const;
    // The key's value, or `fallback` when the key is absent.
    const char* ReadString(const char* section, const char* key, const char* fallback) const;
    // The key's value as atoi reads it, or `fallback` when the key is absent.
    int32_t ReadInt(const char* section, const char* key, int32_t fallback) const;

private:
    void Parse(const char* text, size_t length);
    CIniSection* OpenSection(const std::string& name);
    static void SetKey(CIniSection* section, const std::string& name, const std::string& value);
    void Clear();

    CIniSection* sections_ = nullptr;
    std::unordered_map<std::string, CIniSection*> sectionsByName_;
    std::string fileName_;  // empty for a model made from a text
    std::string refusal_;
    bool changed_ = false;
};

// The runner's options ini (`options.ini` beside the game file), kept for
// the whole process. Loading replaces it, except that a run launched by
// another game keeps the one it has. Null when none could be read.
const CIniFile* IniFile_LoadOptions(const char* path, bool keepCurrent);
const CIniFile* IniFile_Options();
void IniFile_FreeOptions();
