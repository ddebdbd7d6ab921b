#pragma once
// The machine identifier scripts see ("udid" of `os_get_info`, and what
// machine-bound saves are keyed by): the SHA-1 of /etc/machine-id together
// with the game's save-folder name, as 40 lower-case hex digits. The raw id
// never leaves the process, and two games on one machine see different
// identifiers. "NOT SUPPORTED" when the machine has no id.

#include <string>

std::string Device_GetMachineGuid();
// SHA-1 of `text` as 40 lower-case hex digits.
std::string MachineId_Sha1Hex(const std::string& text);
