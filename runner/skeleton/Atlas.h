#pragma once
// A texture atlas as its text describes it: pages (an image file name and a
// size) and the named regions cut from them. The page textures are filled
// in by whoever owns the atlas; the parser never touches the device.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace skel {

struct AtlasPage {
    std::string name;
    int32_t width = 0, height = 0;
    int32_t textureId = -1;  // -1: no texture (its image did not load)
};

struct AtlasRegion {
    std::string name;
    int32_t page = 0;               // index into the atlas's pages
    int32_t x = 0, y = 0;           // on the page, in pixels
    int32_t width = 0, height = 0;  // as packed (before the rotation is taken off)
    int32_t originalWidth = 0, originalHeight = 0;
    int32_t offsetX = 0, offsetY = 0;
    bool rotated = false;           // packed turned by 90 degrees
    float u = 0, v = 0, u2 = 0, v2 = 0;
};

class Atlas {
public:
    // Parses the text; null with `error` set when a line cannot be read or a
    // region lies outside its page.
    static std::unique_ptr<Atlas> Parse(const char* text, size_t length, std::string* error);
    // One page of `width` x `height` with one region covering a rectangle of
    // it (attachments made from sprite frames).
    static std::unique_ptr<Atlas> Single(const std::string& name, int32_t textureId, int32_t width, int32_t height,
                                         int32_t x, int32_t y, int32_t regionWidth, int32_t regionHeight);

    const AtlasRegion* FindRegion(const std::string& name) const;
    std::vector<AtlasPage>& Pages() { return pages_; }
    const std::vector<AtlasPage>& Pages() const { return pages_; }
    const std::vector<AtlasRegion>& Regions() const { return regions_; }

private:
    std::vector<AtlasPage> pages_;
    std::vector<AtlasRegion> regions_;
};

}  // namespace skel
