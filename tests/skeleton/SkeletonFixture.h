#pragma once
// A writer-made skeleton sprite for the runner tests: a root bone with an
// arm, a 20 x 20 white region on the root, a bounding triangle filling the
// lower-left half of the region, two animations ("idle", one second, the
// arm turning to 90 degrees and an event "step" at half a second; "walk",
// 1.5 seconds, the arm held at 180) and one atlas page of 16 x 16 white.

#include <string>

#include "tools/datafile/DataFileDesc.h"

namespace skeleton_test {

inline const char* kDescription = R"({
  "skeleton": {"spine": "3.8"},
  "bones": [{"name": "root"}, {"name": "arm", "parent": "root", "length": 20}],
  "slots": [{"name": "body", "bone": "root", "attachment": "body"},
            {"name": "hit", "bone": "root", "attachment": "hitbox"}],
  "skins": [{"name": "default", "attachments": {
    "body": {"body": {"width": 20, "height": 20}},
    "hit": {"hitbox": {"type": "boundingbox", "vertexCount": 3, "vertices": [-10, -10, 10, -10, -10, 10]}}}}],
  "events": {"step": {"int": 7, "string": "hello"}},
  "animations": {
    "idle": {"bones": {"arm": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 90}]}},
             "events": [{"time": 0.5, "name": "step"}]},
    "walk": {"bones": {"arm": {"rotate": [{"time": 0, "angle": 180}, {"time": 1.5, "angle": 180}]}}}
  }
})";

inline const char* kAtlas = "\npage.png\nsize: 16,16\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n"
                            "body\n  rotate: false\n  xy: 0, 0\n  size: 16, 16\n  orig: 16, 16\n  offset: 0, 0\n"
                            "  index: -1\n";

// Three slots on the root, in setup order: "hit" (the bounding triangle of
// kDescription), "red" (the 20 x 20 region in red) and "green" (a 20 x 20
// mesh on the same place in green, drawn on top). "idle" changes nothing;
// "swap" draws green before red from its start; "stretch" moves the right
// edge of the mesh and the triangle's right corner 20 to the right for
// its one second (a key that keeps the root as it is gives it its length,
// which a mix into it needs to advance); "grow" makes the same move over
// its one second.
inline const char* kLayeredSkeleton = R"({
  "bones": [{"name": "root"}],
  "slots": [{"name": "hit", "bone": "root", "attachment": "hitbox"},
            {"name": "red", "bone": "root", "color": "ff0000ff", "attachment": "body"},
            {"name": "green", "bone": "root", "color": "00ff00ff", "attachment": "sheet"}],
  "skins": {"default": {
    "hit": {"hitbox": {"type": "boundingbox", "vertexCount": 3, "vertices": [-10, -10, 10, -10, -10, 10]}},
    "red": {"body": {"width": 20, "height": 20}},
    "green": {"sheet": {"type": "mesh", "path": "body", "uvs": [0, 1, 1, 1, 1, 0, 0, 0],
                        "triangles": [0, 1, 2, 2, 3, 0], "vertices": [-10, -10, 10, -10, 10, 10, -10, 10]}}}},
  "animations": {
    "idle": {},
    "swap": {"drawOrder": [{"time": 0, "offsets": [{"slot": "green", "offset": -1}]}]},
    "stretch": {"bones": {"root": {"rotate": [{"time": 1, "angle": 0}]}}, "deform": {"default": {
      "green": {"sheet": [{"time": 0, "offset": 2, "vertices": [20, 0, 20, 0]}]},
      "hit": {"hitbox": [{"time": 0, "offset": 2, "vertices": [20, 0]}]}}}},
    "grow": {"deform": {"default": {
      "hit": {"hitbox": [{"time": 0}, {"time": 1, "offset": 2, "vertices": [20, 0]}]}}}}
  }
})";

inline datafile::SpriteDesc SkeletonSprite(const std::string& description = kDescription,
                                           const std::string& atlas = kAtlas)
{
    datafile::SpriteDesc sprite;
    sprite.name = "spr_skeleton";
    sprite.width = 64;
    sprite.height = 64;
    sprite.skeleton = datafile::SkeletonDesc{};
    sprite.skeleton->json = description;
    sprite.skeleton->atlas = atlas;
    sprite.skeleton->pages = {datafile::SkeletonPageDesc{16, 16, 0xFFFFFFFFu, {}}};
    return sprite;
}

}  // namespace skeleton_test
