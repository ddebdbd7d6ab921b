#pragma once
// The legacy sound resources: one `CSound` per sound of the data file (when
// the game does not use the audio engine) or added from disk, kept in the
// legacy sound table with a parallel table of names; each is handed to the
// sample player when preloaded or at its first use.

#include <cstdint>
#include <string>
#include <vector>

class CSound {
public:
    ~CSound();

    int32_t kind = -1;
    std::string extension;
    std::string fileName;
    std::vector<uint8_t> stream;  // the whole file of a sound added from disk
    bool hasStream = false;
    bool preload = true;
    int32_t effects = 0;
    double volume = 1.0;
    double pan = 0.0;
    int32_t hardwareId = -1;
    // The sound's AUDO entry (a 32-bit count and the bytes) and the bytes
    // from it to the end of the image, or null.
    const uint8_t* dataBlock = nullptr;
    uint32_t dataCapacity = 0;
    int32_t audioFileIndex = 0;
    bool loaded = true;  // false after a failed load from a file

    void Reset();
    // The named file (resolved as scripts' files are: the save area, else
    // the game's folder; any other path is refused) as this sound's data.
    bool LoadFromFile(const char* path, int32_t kind, bool preload);
    void LoadToHardware();
    int32_t GetSoundId();
    // Forgets the hardware id and frees the sample and its slot.
    void Discard();
    void Prepare();
};

void Sound_ClearAll();
bool Sound_Init(const uint8_t* chunk, uint32_t size, const uint8_t* image, uint32_t imageSize);
bool Wave_Init(const uint8_t* chunk, uint32_t size, const uint8_t* image, uint32_t imageSize);
bool Sound_PreloadAll();
int32_t Sound_Add(const char* path, int32_t kind, bool preload);
bool Sound_Replace(int32_t index, const char* path, int32_t kind, bool preload);
bool Sound_Delete(int32_t index);
CSound* Sound_Get(int32_t index);
bool Sound_Exists(int32_t index);
int32_t Sound_Find(const char* name);
const char* Sound_GetName(int32_t index);
int32_t Sound_GetCount();
void Sound_FreeAll();
