// Names of event types and sub-numbers as a JSON description writes them
// ("step" with "begin", "other" with "user3", "keypress" with "space").
#pragma once

#include <cstdint>
#include <string>

namespace datafile {

// The event type of a name ("create" ... "precreate"); false when unknown.
bool Event_FindType(const std::string& name, uint32_t& type);

// The sub-number of a name within an event type; false when the type has
// no such name. Collision events name an object instead, which the caller
// resolves.
bool Event_FindSubNumber(uint32_t type, const std::string& name, int32_t& subNumber);

}  // namespace datafile
