#pragma once
// Reads a skeleton description (JSON text) into setup data, finding the
// regions of its region and mesh attachments in an atlas. Every count,
// index and array length in the text is checked; text that is not a
// usable description gives null and the reason.

#include <cstddef>
#include <memory>
#include <string>

namespace skel {

class Atlas;
struct SkeletonData;

std::unique_ptr<SkeletonData> ReadSkeletonJson(const char* text, size_t length, const Atlas* atlas,
                                               std::string* error);

}  // namespace skel
