/*
 * Parses an atlas text one line at a time into pages and regions. A line without a colon names a
 * page when nothing is open, and otherwise a region on the last page. Key:value lines set the open
 * page's size or the open region's fields. A blank line closes whatever is open. Each region is
 * checked against its page when it is closed, and then gets its texture coordinates. Single builds
 * a one-page, one-region atlas directly. FindRegion scans the regions in order.
 */
#include "runner/skeleton/Atlas.h"

#include <cstdlib>
#include <cstring>

namespace skel {

namespace {

// The largest page side an atlas may name; far past any texture size.
constexpr int32_t kMaxPageSide = 65536;

// Carriage returns are trimmed as well, so lines ending in CRLF parse the same as plain ones.
std::string Trim(const std::string& s)
{
    size_t begin = 0, end = s.size();
    while (begin < end && (s[begin] == ' ' || s[begin] == '\t' || s[begin] == '\r'))
        ++begin;
    while (end > begin && (s[end - 1] == ' ' || s[end - 1] == '\t' || s[end - 1] == '\r'))
        --end;
    return s.substr(begin, end - begin);
}

// Reads up to `count` comma-separated whole numbers; false when a field is
// not a number in range.
bool ReadInts(const std::string& value, int32_t* out, int count, int* read)
{
    *read = 0;
    // Fields are split at commas, trimmed, and parsed in base 10; each must be fully consumed and
    // within ±2 × kMaxPageSide. Example: "10, 20" reads 10 and 20 with n 2, while "10,x" fails.
    // Fields beyond `count` are ignored, and a trailing comma produces an empty field, which
    // fails.
    size_t at = 0;
    while (*read < count && at <= value.size()) {
        size_t comma = value.find(',', at);
        const std::string field = Trim(value.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
        char* end = nullptr;
        const long number = std::strtol(field.c_str(), &end, 10);
        if (field.empty() || *end != '\0' || number < -kMaxPageSide * 2L || number > kMaxPageSide * 2L)
            return false;
        out[(*read)++] = int32_t(number);
        if (comma == std::string::npos)
            break;
        at = comma + 1;
    }
    return true;
}

bool SetRegionField(AtlasRegion& region, const std::string& key, const std::string& value)
{
    int32_t v[4] = {};
    int n = 0;
    // Only "true" or "90" mark a region rotated; any other value clears the flag.
    if (key == "rotate") {
        region.rotated = value == "true" || value == "90";
        return true;
    }
    // These keys are accepted and ignored whatever their value.
    if (key == "index" || key == "filter" || key == "repeat" || key == "format" || key == "split" ||
        key == "pad" || key == "pma" || key == "scale" || key == "offsets")
        return true;
    // Any other key must carry up to four numbers. An unknown key with numeric values passes,
    // while one with non-numeric values fails here.
    if (!ReadInts(value, v, 4, &n))
        return false;
    if (key == "xy" && n == 2) {
        region.x = v[0];
        region.y = v[1];
    } else if (key == "size" && n == 2) {
        region.width = v[0];
        region.height = v[1];
    } else if (key == "orig" && n == 2) {
        region.originalWidth = v[0];
        region.originalHeight = v[1];
    } else if (key == "offset" && n == 2) {
        region.offsetX = v[0];
        region.offsetY = v[1];
    } else if (key == "bounds" && n == 4) {
        region.x = v[0];
        region.y = v[1];
        region.width = v[2];
        region.height = v[3];
    } else {
        // A known key with the wrong number of values fails; an unknown numeric key is ignored.
        return key != "xy" && key != "size" && key != "orig" && key != "offset" && key != "bounds";
    }
    return true;
}

// The texture coordinates of the region's `w` x `h` pixels on its page.
void SetTextureCoordinates(AtlasRegion& region, const AtlasPage& page, int32_t w, int32_t h)
{
    // Example: x 10 and width 20 on a page 100 wide give u 0.1 and u2 0.3.
    region.u = float(region.x) / float(page.width);
    region.v = float(region.y) / float(page.height);
    region.u2 = float(region.x + w) / float(page.width);
    region.v2 = float(region.y + h) / float(page.height);
}

// The region's texture coordinates; false when it does not lie on its page.
bool FinishRegion(AtlasRegion& region, const AtlasPage& page)
{
    if (region.width < 0 || region.height < 0 || region.x < 0 || region.y < 0)
        return false;
    // A rotated region covers height × width pixels on its page.
    const int32_t w = region.rotated ? region.height : region.width;
    const int32_t h = region.rotated ? region.width : region.height;
    // The sums are widened to 64 bits so that large coordinates cannot overflow.
    if (int64_t(region.x) + w > page.width || int64_t(region.y) + h > page.height)
        return false;
    // When no orig line was given, the original size defaults to the packed size.
    if (region.originalWidth == 0 && region.originalHeight == 0) {
        region.originalWidth = region.width;
        region.originalHeight = region.height;
    }
    SetTextureCoordinates(region, page, w, h);
    return true;
}

}  // namespace

std::unique_ptr<Atlas> Atlas::Parse(const char* text, size_t length, std::string* error)
{
    auto atlas = std::make_unique<Atlas>();
    const std::string all(text, length);
    size_t at = 0;
    int32_t lineNumber = 0;
    enum { kNone, kPage, kRegion } current = kNone;
    // Records the line number and reason, and makes Parse return null.
    auto fail = [&](const char* why) {
        *error = "atlas line " + std::to_string(lineNumber) + ": " + why;
        return nullptr;
    };
    // Only an open region needs checking; pages are checked once, after the last line.
    auto finish = [&]() {
        if (current == kRegion && !FinishRegion(atlas->regions_.back(), atlas->pages_[atlas->regions_.back().page]))
            return false;
        return true;
    };
    // Using `<=` lets a last line with no newline be read. The break at the end stops the loop
    // after that line, including when the text ends in a newline.
    while (at <= all.size()) {
        size_t end = all.find('\n', at);
        if (end == std::string::npos)
            end = all.size();
        const std::string raw = all.substr(at, end - at);
        at = end + 1;
        ++lineNumber;
        const std::string line = Trim(raw);
        if (line.empty()) {
            if (!finish())
                return fail("a region lies outside its page");
            current = kNone;
            if (end == all.size())
                break;
            continue;
        }
        const size_t colon = line.find(':');
        if (colon == std::string::npos) {
            if (!finish())
                return fail("a region lies outside its page");
            // A name line opens a page when nothing is open. After a page or a region, it adds
            // another region to the last page.
            if (current == kNone) {
                atlas->pages_.push_back(AtlasPage{line});
                current = kPage;
            } else {
                if (atlas->pages_.empty())
                    return fail("a region comes before any page");
                AtlasRegion region;
                region.name = line;
                region.page = int32_t(atlas->pages_.size() - 1);
                atlas->regions_.push_back(region);
                current = kRegion;
            }
            continue;
        }
        const std::string key = Trim(line.substr(0, colon));
        const std::string value = Trim(line.substr(colon + 1));
        // Only the page's size key is read; other page keys are ignored.
        if (current == kPage) {
            if (key == "size") {
                int32_t v[2] = {};
                int n = 0;
                if (!ReadInts(value, v, 2, &n) || n != 2 || v[0] <= 0 || v[1] <= 0 || v[0] > kMaxPageSide ||
                    v[1] > kMaxPageSide)
                    return fail("the page size is not two positive numbers");
                atlas->pages_.back().width = v[0];
                atlas->pages_.back().height = v[1];
            }
        } else if (current == kRegion) {
            if (!SetRegionField(atlas->regions_.back(), key, value))
                return fail("a region field is not a list of numbers");
        } else {
            // A key line with no page or region open is rejected.
            return fail("a field comes before any page");
        }
        if (end == all.size())
            break;
    }
    if (!finish())
        return fail("a region lies outside its page");
    // Every page must have been given a size by this point.
    for (const AtlasPage& page : atlas->pages_)
        if (page.width <= 0 || page.height <= 0)
            return fail("a page has no size");
    return atlas;
}

std::unique_ptr<Atlas> Atlas::Single(const std::string& name, int32_t textureId, int32_t width, int32_t height,
                                     int32_t x, int32_t y, int32_t regionWidth, int32_t regionHeight)
{
    auto atlas = std::make_unique<Atlas>();
    // Non-positive page sides become 1, so the texture coordinates divide by a positive number.
    // The region is not checked against the page here.
    atlas->pages_.push_back(AtlasPage{name, width > 0 ? width : 1, height > 0 ? height : 1, textureId});
    AtlasRegion region;
    region.name = name;
    region.x = x;
    region.y = y;
    region.width = region.originalWidth = regionWidth;
    region.height = region.originalHeight = regionHeight;
    SetTextureCoordinates(region, atlas->pages_[0], regionWidth, regionHeight);
    atlas->regions_.push_back(region);
    return atlas;
}

const AtlasRegion* Atlas::FindRegion(const std::string& name) const
{
    // When several regions share a name, the first one wins.
    for (const AtlasRegion& region : regions_)
        if (region.name == name)
            return &region;
    return nullptr;
}

}  // namespace skel
