#pragma once
// Maps saved bound to this machine: ds_map_secure_save and _load with a
// file, and their buffer forms. The stored form is an 80-character tag made
// from the machine identity (Device_GetMachineGuid) with SHA-1, followed by
// the Base64 text of the map's JSON text and its terminating zero. A load
// on another machine, or of a form whose tag was changed, gives no map (-1,
// silently). The content is not enciphered: the tag is the only protection.

#include <string>

struct RValue;
class CInstance;

constexpr int SECURE_MAP_TAG_LENGTH = 80;

// The tag for a machine identity text: five groups of 16 lower-case hex
// digits, each word i of digest A then word i of digest B as 8 digits.
std::string SecureMap_MakeTag(const std::string& identity);
// The tag of this machine.
std::string SecureMap_MachineTag();
// The stored form of a map: this machine's tag and the Base64 payload
// ("{ }" for an id that names no map).
std::string SecureMap_Encode(int32_t mapId);
// A new map from a stored form whose first 80 characters must equal this
// machine's tag; -1 otherwise, or when the payload is not a JSON object.
int32_t SecureMap_Decode(const char* stored, size_t size);

void F_DsMapSecureSave(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DsMapSecureLoad(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DsMapSecureSaveBuffer(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_DsMapSecureLoadBuffer(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
