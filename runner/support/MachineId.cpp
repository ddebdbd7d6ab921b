/*
 * Derives a per-game machine identifier: the SHA-1, as hex, of the first line of /etc/machine-id,
 * a '/', and the project name.
 */
#include "runner/support/MachineId.h"

#include <fstream>

#include "runner/core/GameInfo.h"
#include "runner/support/Digest.h"

std::string MachineId_Sha1Hex(const std::string& text)
{
    SHA1Context context;
    SHA1_Init(&context);
    SHA1_Update(&context, text.data(), text.size());
    SHA1_Final(&context);
    return SHA1_Hex(context);
}

std::string Device_GetMachineGuid()
{
    std::ifstream file("/etc/machine-id");
    std::string id;
    // A missing, unreadable or empty machine-id gives the fixed text instead of a hash.
    if (!file || !std::getline(file, id) || id.empty())
        return "NOT SUPPORTED";
    const char* folder = GameHeader.projectName != nullptr ? GameHeader.projectName : "";
    return MachineId_Sha1Hex(id + "/" + folder);
}
