// Files, high scores, grids and saved game states as they are until they
// are built: nothing is open, listed or queued.
#include "runner/support/SupportAbsent.h"

#include <cstring>

namespace {

char* NoFile(uint32_t* outSize)
{
    if (outSize != nullptr)
        *outSize = 0;
    return nullptr;
}

}  // namespace

// Answers for files, still to be built: no saved file can be read.
char* LoadSave_ReadSaveFile(const char*, uint32_t* outSize) { return NoFile(outSize); }

// Answers for files, still to be built: no file of the game can be read.
char* LoadSave_ReadFile(const char*, uint32_t* outSize) { return NoFile(outSize); }

// Answers for grids, still to be built: no grid can be made.
int32_t DsGrid_Create(int32_t, int32_t) { return -1; }

// Answers for grids, still to be built: there is no grid to store into.
bool DsGrid_SetCell(int32_t, int32_t, int32_t, const RValue*) { return false; }

// Answers for saved game states, which come later: none is ever queued.
void Game_ApplyPendingLoad() {}
// Answers for files, which come later: none is open.
void File_CloseAll() {}
// Answers for high scores, which come later: the list is already empty.
void Highscore_Clear() {}
// Answers for high scores, which come later: nothing to free.
void Highscore_Free() {}
// Answers for grids, which come later: no built-in to switch.
void DsGrid_UseReleaseVersions(bool) {}
// Answers for the save area, which comes later: nothing may be written.
bool ResolveSavePath(char*, uint32_t, const char*) { return false; }
// Answers for the read area, which comes later: a name is read where it is.
bool ResolveReadPath(char* outPath, uint32_t outSize, const char* name)
{
    if (name == nullptr || outSize == 0 || std::strlen(name) >= outSize)
        return false;
    std::memcpy(outPath, name, std::strlen(name) + 1);
    return true;
}
