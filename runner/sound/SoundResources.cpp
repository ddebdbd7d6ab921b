/*
 * Keeps the legacy sound table, which owns a vector of CSound pointers and a parallel vector of
 * names. Sound_Init fills it from the data file's sound records, Wave_Init then gives each sound
 * its bytes, and Sound_Add grows it at run time. Wave_Init only walks the sounds already in the
 * table and points each at the AUDO entry its audioFileIndex names, so it must follow Sound_Init.
 * A sound reaches the sample player through LoadToHardware, either at preload or at its first
 * GetSoundId, and Discard releases that hardware slot again. A deleted sound leaves a null entry,
 * so the indices of later sounds never shift.
 */
#include "runner/sound/SoundResources.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "runner/core/Console.h"
#include "runner/sound/ImageRead.h"
#include "runner/sound/SoundHardware.h"
#include "runner/support/FileSystem.h"
#include "runner/support/SaveSandbox.h"

namespace {

// The shown functions keep both vectors the same length, and index i of each describes one sound.
// A null sound marks an empty record or a deleted sound, and its name is empty.
struct LegacyTable {
    std::vector<CSound*> sounds;
    std::vector<std::string> names;
};

LegacyTable g_Legacy;

// The whole regular file at `path`, read through one descriptor opened
// without waiting and, inside the game's folders, beneath them without
// following links; false for anything that is not a readable regular file.
bool ReadFile(const char* path, std::vector<uint8_t>* bytes)
{
    const int fd = path != nullptr ? File_OpenRegular(path) : -1;
    if (fd < 0)
        return false;
    bytes->clear();
    // The file is read in 64 KiB chunks on the stack until read returns 0 at end of file. An
    // interrupted read is retried, and any other error makes the result false while leaving the
    // bytes read so far in *bytes.
    uint8_t block[65536];
    bool ok = true;
    for (;;) {
        const ssize_t got = read(fd, block, sizeof block);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        bytes->insert(bytes->end(), block, block + got);
    }
    close(fd);
    return ok;
}

// The file a script names, through the save sandbox as every file a
// script reads: the save area's copy first, else the game folder's; empty
// when neither rule lets the name be read or no such file is there.
std::string SandboxedSoundPath(const char* name)
{
    // The save area is tried first, so a file the game wrote hides a bundled file of the same
    // name. Each candidate must pass File_CanOpen before it is returned.
    const std::string saved = SaveSandbox_WritePathQuiet(name);
    if (!saved.empty() && File_CanOpen(saved))
        return saved;
    const std::string bundled = SaveSandbox_ReadPath(name);
    if (!bundled.empty() && File_CanOpen(bundled))
        return bundled;
    return std::string();
}

// Deleting the CSound runs Discard through its destructor, so the hardware slot goes too. The
// entry stays in place as null, which keeps later indices stable.
void FreeSlot(size_t i)
{
    delete g_Legacy.sounds[i];
    g_Legacy.sounds[i] = nullptr;
    g_Legacy.names[i].clear();
}

}  // namespace

CSound::~CSound()
{
    Discard();
}

// Every field goes back to its default except dataBlock, dataCapacity, audioFileIndex and loaded.
// The hardware sample is freed before the stream it may play is cleared.
void CSound::Reset()
{
    kind = -1;
    extension.clear();
    fileName.clear();
    volume = 1.0;
    effects = 0;
    pan = 0.0;
    preload = true;
    Discard();
    stream.clear();
    hasStream = false;
}

void CSound::Discard()
{
    // The sample points at this sound's bytes; it goes with the id, so that
    // neither a slot nor its sources outlive the data they play.
    if (hardwareId >= 0)
        Sound_ReleaseSlot(hardwareId);
    hardwareId = -1;
}

bool CSound::LoadFromFile(const char* path, int32_t newKind, bool newPreload)
{
    // Reset comes first so that a reload frees the old hardware slot before the stream it played
    // is replaced.
    Reset();
    const std::string resolved = path != nullptr ? SandboxedSoundPath(path) : std::string();
    if (resolved.empty() || !ReadFile(resolved.c_str(), &stream)) {
        // Only a name the sandbox refuses is reported. A resolved file that fails to read fails
        // silently, and in both cases loaded goes false so Sound_Get hides the sound.
        if (path != nullptr && resolved.empty())
            MainConsole->Output("Sound file \"%s\" is not in the save area or the game's folder: it is not read\n",
                                path);
        loaded = false;
        return false;
    }
    // The extension and file name come from the path as given, not the resolved path. For
    // "music/theme.ogg" the extension is ".ogg" and the file name is "theme.ogg".
    std::string text = path;
    size_t dot = text.rfind('.');
    extension = dot != std::string::npos ? text.substr(dot) : "";
    size_t slash = text.find_last_of("/\\");
    fileName = slash != std::string::npos ? text.substr(slash + 1) : text;
    hasStream = true;
    kind = newKind;
    preload = newPreload;
    loaded = true;
    if (preload)
        LoadToHardware();
    return true;
}

// An extension beginning with ".mp3" and any kind other than 0 get a memory slot with no data, and
// that branch returns before the volume is set. Kind 3 also gets an empty memory slot. Any other
// non-negative kind loads the AUDO entry if the sound has one, else its disk stream, and otherwise
// nothing. A slot that gets made receives the sound's volume at once.
void CSound::LoadToHardware()
{
    // This is set before the load, so the sample's buffers carry this sound's file name.
    Sound_SetLoadName(fileName.c_str());
    if (kind != 0 && extension.compare(0, 4, ".mp3") == 0) {
        hardwareId = Sound_LoadMemory(nullptr, 0, kind);
        return;
    }
    if (kind >= 0 && kind != 3) {
        if (!hasStream && dataBlock == nullptr)
            return;
        if (dataBlock != nullptr)
            hardwareId = Sound_LoadMemory(dataBlock, dataCapacity, kind);
        else
            hardwareId = Sound_LoadStream(stream, kind);
    } else if (kind == 3) {
        hardwareId = Sound_LoadMemory(nullptr, 0, 3);
    }
    if (hardwareId >= 0)
        Sound_SetVolume(hardwareId, volume, 0);
}

// The sound loads lazily, so one not preloaded becomes playable here. A result of -1 means no slot
// was made, and the next call tries again.
int32_t CSound::GetSoundId()
{
    if (hardwareId < 0)
        LoadToHardware();
    return hardwareId;
}

void CSound::Prepare()
{
    if (preload)
        LoadToHardware();
}

void Sound_ClearAll()
{
    Sound_FreeAll();
}

// The chunk holds a 32-bit count, then one 32-bit image offset per sound. A record needs 36 bytes:
// text offsets for the name, extension and file name, plus kind, effects, float volume and pan,
// preload and audio-file index.
bool Sound_Init(const uint8_t* chunk, uint32_t size, const uint8_t* image, uint32_t imageSize)
{
    MainConsole->Output("Sound_Init()\n");
    Sound_FreeAll();
    uint32_t count = size >= 4 ? SoundImage_U32(chunk) : 0;
    // The count is cut to the offsets the chunk can hold. A 12-byte chunk holds (12-4)/4 = 2
    // offsets, so a count of 5 becomes 2. A chunk under 4 bytes gives 0 sounds.
    if (size >= 4 && count > (size - 4) / 4) {
        MainConsole->Output("Sound_Init: %u sound records do not fit the chunk's %u bytes: no data\n", count, size);
        count = (size - 4) / 4;
    }
    g_Legacy.sounds.assign(count, nullptr);
    g_Legacy.names.assign(count, std::string());
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t offset = SoundImage_U32(chunk + 4 + 4 * i);
        if (offset == 0)
            continue;
        // offset > imageSize is tested first, so imageSize - offset cannot wrap around.
        if (offset > imageSize || imageSize - offset < 36) {
            MainConsole->Output("Sound_Init: sound %u lies outside the file: no data\n", i);
            continue;
        }
        const uint8_t* record = image + offset;
        auto* sound = new CSound();
        sound->kind = int32_t(SoundImage_U32(record + 4));
        const char* extension = SoundImage_Text(image, imageSize, SoundImage_U32(record + 8));
        const char* fileName = SoundImage_Text(image, imageSize, SoundImage_U32(record + 12));
        sound->extension = extension != nullptr ? extension : "";
        sound->fileName = fileName != nullptr ? fileName : "";
        sound->effects = int32_t(SoundImage_U32(record + 16));
        float volume = 0.0f, pan = 0.0f;
        std::memcpy(&volume, record + 20, 4);
        std::memcpy(&pan, record + 24, 4);
        sound->volume = volume;
        sound->pan = pan;
        sound->preload = SoundImage_U32(record + 28) != 0;
        sound->audioFileIndex = int32_t(SoundImage_U32(record + 32));
        const char* name = SoundImage_Text(image, imageSize, SoundImage_U32(record));
        g_Legacy.sounds[i] = sound;
        g_Legacy.names[i] = name != nullptr ? name : "";
    }
    return true;
}

// The AUDO chunk uses the same count-plus-offsets layout. Each entry is a 32-bit length followed
// by that many bytes, and it is kept only if the length fits the rest of the image. dataCapacity
// is everything from the entry to the image's end.
bool Wave_Init(const uint8_t* chunk, uint32_t size, const uint8_t* image, uint32_t imageSize)
{
    MainConsole->Output("Wave_Init()\n");
    uint32_t count = size >= 4 ? SoundImage_U32(chunk) : 0;
    if (size >= 4 && count > (size - 4) / 4)
        count = (size - 4) / 4;
    for (size_t i = 0; i < g_Legacy.sounds.size(); ++i) {
        CSound* sound = g_Legacy.sounds[i];
        if (sound == nullptr)
            continue;
        // The data is cleared first, so a sound whose entry is missing or out of bounds ends with
        // no data block.
        sound->dataBlock = nullptr;
        sound->dataCapacity = 0;
        // A negative index turns into a large unsigned value, so it fails the range check below.
        uint32_t index = uint32_t(sound->audioFileIndex);
        if (index >= count) {
            MainConsole->Output("Wave_Init: sound %s names audio file %d of %u: no data\n", g_Legacy.names[i].c_str(),
                                sound->audioFileIndex, count);
            continue;
        }
        uint32_t offset = SoundImage_U32(chunk + 4 + 4 * index);
        if (offset == 0)
            continue;
        if (offset > imageSize || imageSize - offset < 4 || SoundImage_U32(image + offset) > imageSize - offset - 4) {
            MainConsole->Output("Wave_Init: audio file %u lies outside the file: no data\n", index);
            continue;
        }
        sound->dataBlock = image + offset;
        sound->dataCapacity = imageSize - offset;
    }
    return true;
}

bool Sound_PreloadAll()
{
    for (CSound* sound : g_Legacy.sounds)
        if (sound != nullptr)
            sound->Prepare();
    return true;
}

int32_t Sound_Add(const char* path, int32_t kind, bool preload)
{
    // The entry is appended before the load. A failed load therefore still takes an index and name
    // and returns -1, and Sound_Get keeps that entry hidden.
    auto* sound = new CSound();
    g_Legacy.sounds.push_back(sound);
    g_Legacy.names.push_back(path != nullptr ? path : "");
    int32_t index = int32_t(g_Legacy.sounds.size()) - 1;
    return sound->LoadFromFile(path, kind, preload) ? index : -1;
}

bool Sound_Replace(int32_t index, const char* path, int32_t kind, bool preload)
{
    if (index < 0 || index >= Sound_GetCount())
        return false;
    // The name at this index is kept. A deleted (null) entry can be replaced too, and deleting the
    // old sound frees its hardware slot.
    delete g_Legacy.sounds[size_t(index)];
    auto* sound = new CSound();
    g_Legacy.sounds[size_t(index)] = sound;
    return sound->LoadFromFile(path, kind, preload);
}

bool Sound_Delete(int32_t index)
{
    if (index < 0 || index >= Sound_GetCount() || g_Legacy.sounds[size_t(index)] == nullptr)
        return false;
    FreeSlot(size_t(index));
    return true;
}

CSound* Sound_Get(int32_t index)
{
    if (index < 0 || index >= Sound_GetCount())
        return nullptr;
    CSound* sound = g_Legacy.sounds[size_t(index)];
    // A sound whose file could not be read keeps its slot and name but is
    // not reported as existing.
    return sound != nullptr && sound->loaded ? sound : nullptr;
}

bool Sound_Exists(int32_t index)
{
    return Sound_Get(index) != nullptr;
}

int32_t Sound_Find(const char* name)
{
    if (name == nullptr)
        return -1;
    // The first live entry with this name wins. Sound_Find does not check loaded, so it can return
    // the index of an entry whose file failed to read.
    for (size_t i = 0; i < g_Legacy.sounds.size(); ++i)
        if (g_Legacy.sounds[i] != nullptr && g_Legacy.names[i] == name)
            return int32_t(i);
    return -1;
}

const char* Sound_GetName(int32_t index)
{
    if (index < 0 || index >= Sound_GetCount() || g_Legacy.sounds[size_t(index)] == nullptr)
        return "<undefined>";
    // The pointer stays valid only until this entry's name changes or the table is freed.
    return g_Legacy.names[size_t(index)].c_str();
}

int32_t Sound_GetCount()
{
    return int32_t(g_Legacy.sounds.size());
}

void Sound_FreeAll()
{
    // Each slot is freed first, so every sound's hardware sample is released before the tables are
    // emptied.
    for (size_t i = 0; i < g_Legacy.sounds.size(); ++i)
        FreeSlot(i);
    g_Legacy.sounds.clear();
    g_Legacy.names.clear();
}
