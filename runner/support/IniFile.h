#pragma once
// An ini file read into memory: named sections of named keys with text
// values, looked up byte for byte with case. The parser puts each new
// section at the head of the section list and each new key at the head of
// its section, so a lookup finds the last of several keys of one name.
// The runner reads `options.ini` beside the game through it.

#include <cstdint>
#include <string>

struct CIniKey {
    CIniKey* next = nullptr;
    std::string name;
    std::string value;
};

struct CIniSection {
    CIniSection* next = nullptr;
    CIniKey* keys = nullptr;
    std::string name;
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

    // Parses `text` (null reads as empty) into the model.
    void SetText(const char* text);

    const CIniSection* FindSection(const char* name) const;
    const CIniKey* FindKey(const char* section, const char* key) const;
    // The key's value, or `fallback` when the key is absent.
    const char* ReadString(const char* section, const char* key, const char* fallback) const;
    // The key's value as atoi reads it, or `fallback` when the key is absent.
    int32_t ReadInt(const char* section, const char* key, int32_t fallback) const;

private:
    void Parse(const char* text, size_t length);
    void Clear();

    CIniSection* sections_ = nullptr;
};

// The runner's options ini (`options.ini` beside the game file), kept for
// the whole process. Loading replaces it, except that a run launched by
// another game keeps the one it has. Null when none could be read.
const CIniFile* IniFile_LoadOptions(const char* path, bool keepCurrent);
const CIniFile* IniFile_Options();
void IniFile_FreeOptions();
