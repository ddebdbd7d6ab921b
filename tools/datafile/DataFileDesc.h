// The in-memory description of a game data file: plain structs that
// DataFile_Build turns into the bytes of the file. Tests fill them by hand;
// make-datafile fills them from a JSON description (Description.h).
//
// Indexes (sprites, objects, rooms, code entries) are written exactly as
// given: the writer does not check them, so a test can also build a file
// that points at nothing. Texts are written once each into the string
// chunk and referenced by offset.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace datafile {

// From this byte-code version on, code entries and instructions take their
// newer layout.
inline constexpr int kNewCodeFormat = 15;

// The game info header. Which fields are written, and where the room order
// sits, follows bytecodeVersion; defaults are the ones this game ships with.
struct HeaderDesc {
    uint8_t debugByte = 0;
    uint8_t bytecodeVersion = 17;
    std::string gameName = "game";
    std::string configName = "Default";
    uint32_t lastInstanceId = 100000;
    uint32_t lastTileId = 10000000;
    uint32_t gameId = 0;
    std::array<uint32_t, 4> storedWords{};  // kept by the runner, never used
    std::string projectName = "game";
    int32_t objectModel = 2;                 // 2 or more: the newer run-time model
    uint32_t windowWidth = 1024;
    uint32_t windowHeight = 768;
    uint32_t infoFlags = 0;                  // bit 15 clear: no script objects
    std::string displayName = "game";
    uint64_t storedValue = 0;                // the 64-bit value before the option bits
    uint32_t optionLow = 0x4;                // bit 2: poll the XInput pads; bit 31 clear
    uint32_t optionHigh = 0;
    uint32_t steamAppId = 0;
    uint32_t storedWord124 = 0;
    std::vector<uint32_t> roomOrder{};
    float gameSpeed = 60.0f;
};

// The options chunk. Every option is a 32-bit value so that one table
// (OptionTable.h) can place each in both layouts; flags are 0 or 1.
struct OptionsDesc {
    bool flaggedLayout = true;  // the newer layout with one flags word
    uint32_t fullScreen = 0;
    uint32_t flag1 = 0;
    uint32_t audioSetting = 0;
    uint32_t flag3 = 0;
    uint32_t showCursor = 1;
    uint32_t scale = 100;
    uint32_t flag5 = 0;
    uint32_t flag6 = 0;
    uint32_t windowColour = 0xFFFFFF;
    uint32_t changeDisplayMode = 0;
    uint32_t colourDepth = 0;
    uint32_t resolution = 0;
    uint32_t frequency = 0;
    uint32_t flag8 = 0;
    uint32_t vertexSync = 0;
    uint32_t altEnterFullScreen = 1;
    uint32_t keyFlag1 = 1;
    uint32_t keyFlag2 = 1;
    uint32_t keyFlag3 = 1;
    uint32_t keyFlag4 = 1;
    uint32_t keyFlag5 = 1;
    uint32_t priority = 0;
    uint32_t freezeWhenInactive = 0;
    uint32_t progressFlag = 1;
    uint32_t flag17 = 0;
    uint32_t loadingValue = 1;
    uint32_t flag18 = 0;
    uint32_t flag20 = 0;
    uint32_t errorsFatal = 0;
    uint32_t flag22 = 0;
    uint32_t flag23 = 0;
    uint32_t flag24 = 0;
    uint32_t flag25 = 0;
    uint32_t collisionTree = 0;
    uint32_t collisionFlag2 = 0;
    uint32_t fileAccess = 0;
    // Name and value text pairs, in order ("@@SleepMargin" and
    // "@@DrawColour" are read by the runner as settings).
    std::vector<std::pair<std::string, std::string>> constants{};
};

struct LanguageDesc {
    std::string name{};
    std::string region{};
    std::vector<std::optional<std::string>> texts{};  // one per entry id; none: offset 0
};

struct LanguageTableDesc {
    uint32_t firstWord = 1;  // not read by the runner
    std::vector<std::string> entryIds{};
    std::vector<LanguageDesc> languages{};
};

// Extension packages (EXTN). A missing text writes offset 0; a missing
// package, file or function writes a zero record offset.
struct ExtensionFunctionDesc {
    std::optional<std::string> name{};
    int32_t id = 0;
    int32_t callKind = 12;  // 12: the C convention
    int32_t resultKind = 2;  // 1: a string, else a number
    std::optional<std::string> externalName{};
    std::vector<int32_t> argumentKinds{};  // 1: a string, else a number
};

struct ExtensionFileDesc {
    std::optional<std::string> fileName{};
    std::optional<std::string> finalName{};
    std::optional<std::string> initName{};
    int32_t kind = 1;
    std::vector<std::optional<ExtensionFunctionDesc>> functions{};
};

struct ExtensionPackageDesc {
    std::optional<std::string> name{};
    std::optional<std::string> secondText{};
    std::optional<std::string> thirdText{};
    std::vector<std::optional<ExtensionFileDesc>> files{};
};

struct ScriptDesc {
    std::string name{};
    uint32_t codeIndex = 0;
};

struct EventDesc {
    uint32_t type = 0;       // 0 create ... 14 pre-create
    int32_t subNumber = 0;
    uint32_t codeIndex = 0;  // the code entry of the event's one action
};

struct ObjectPhysicsDesc {
    uint32_t enabled = 0;
    uint32_t sensor = 0;
    int32_t shapeKind = 1;
    float density = 0.5f;
    float restitution = 0.1f;
    int32_t group = 0;
    float linearDamping = 0.1f;
    float angularDamping = 0.1f;
    float friction = 0.2f;
    uint32_t awake = 1;
    uint32_t kinematic = 0;
    std::vector<std::pair<float, float>> points{};
};

struct ObjectDesc {
    std::string name{};
    int32_t sprite = -1;
    uint32_t visible = 1;
    uint32_t solid = 0;
    int32_t depth = 0;
    uint32_t persistent = 0;
    int32_t parent = -1;
    int32_t mask = -1;
    ObjectPhysicsDesc physics{};
    std::vector<EventDesc> events{};  // grouped by type when written, list order kept
};

struct RoomBackgroundDesc {
    uint32_t visible = 0;
    uint32_t foreground = 0;
    int32_t background = -1;
    int32_t x = 0;
    int32_t y = 0;
    uint32_t tileH = 1;
    uint32_t tileV = 1;
    int32_t speedX = 0;
    int32_t speedY = 0;
    uint32_t stretch = 0;
};

struct RoomViewDesc {
    uint32_t enabled = 0;
    int32_t viewX = 0, viewY = 0, viewW = 1024, viewH = 768;
    int32_t portX = 0, portY = 0, portW = 1024, portH = 768;
    int32_t borderX = 32, borderY = 32;
    int32_t speedX = -1, speedY = -1;
    int32_t follow = -1;
};

struct RoomInstanceDesc {
    int32_t x = 0, y = 0;
    int32_t object = 0;
    int32_t id = 0;
    int32_t creationCode = -1;
    float scaleX = 1.0f, scaleY = 1.0f;
    float imageSpeed = 1.0f;
    int32_t imageIndex = 0;
    uint32_t colour = 0xFFFFFFFF;  // blend in the low 24 bits, alpha x 255 on top
    float rotation = 0.0f;
    int32_t preCreateCode = -1;
};

struct RoomTileDesc {
    int32_t x = 0, y = 0;
    int32_t background = 0;
    int32_t left = 0, top = 0, width = 0, height = 0;
    int32_t depth = 0;
    int32_t id = 0;
    float scaleX = 1.0f, scaleY = 1.0f;
    uint32_t colour = 0xFFFFFFFF;
};

struct RoomPhysicsDesc {
    uint32_t enabled = 0;
    std::array<int32_t, 4> bounds{};  // top, left, right, bottom; not read by the runner
    float gravityX = 0.0f;
    float gravityY = 10.0f;
    float pixelsToMetres = 0.1f;
};

// A room's layer (record version 2 or more). `kind` picks the part written
// after the common fields: 1 background, 2 instances, 3 assets (tiles and
// sprites), 4 tilemap; any other kind is written with the common part only.
struct RoomLayerBackgroundDesc {
    uint32_t visible = 1;
    uint32_t foreground = 0;
    int32_t sprite = -1;
    uint32_t tileH = 0, tileV = 0;
    uint32_t stretch = 0;
    uint32_t colour = 0xFFFFFFFF;  // blend in the low 24 bits, alpha x 255 on top
    float imageIndex = 0.0f;
    float imageSpeed = 1.0f;
    int32_t speedType = 0;  // 1 frames per step, else frames per second
};

struct RoomLayerTileDesc {
    int32_t x = 0, y = 0;
    int32_t sprite = -1;
    int32_t left = 0, top = 0, width = 0, height = 0;
    float scaleX = 1.0f, scaleY = 1.0f;
    uint32_t colour = 0xFFFFFFFF;
};

struct RoomLayerSpriteDesc {
    std::string name{};  // empty: none
    int32_t sprite = -1;
    int32_t x = 0, y = 0;
    float scaleX = 1.0f, scaleY = 1.0f;
    uint32_t colour = 0xFFFFFFFF;
    float imageSpeed = 1.0f;
    int32_t speedType = 0;
    float imageIndex = 0.0f;
    float rotation = 0.0f;
};

struct RoomLayerDesc {
    std::string name{};  // empty: none
    int32_t id = 0;
    uint32_t kind = 2;
    int32_t depth = 0;
    float x = 0.0f, y = 0.0f;
    float speedX = 0.0f, speedY = 0.0f;
    uint32_t visible = 1;
    RoomLayerBackgroundDesc background{};
    std::vector<int32_t> instances{};  // instance ids
    std::vector<RoomLayerTileDesc> tiles{};
    std::vector<RoomLayerSpriteDesc> sprites{};
    int32_t tileset = -1;
    int32_t tilemapWidth = 0, tilemapHeight = 0;
    std::vector<uint32_t> cells{};  // row-major; missing cells are written as 0
};

struct RoomDesc {
    std::string name{};
    std::string caption{};
    uint32_t width = 1024;
    uint32_t height = 768;
    uint32_t speed = 60;
    uint32_t persistent = 0;
    uint32_t colour = 0;
    uint32_t showColour = 1;
    int32_t creationCode = -1;
    uint32_t viewsEnabled = 0;
    uint32_t viewsClearScreen = 1;
    uint32_t noClearDisplay = 0;
    int16_t recordVersion = 2;  // 2 or more: the record carries a layer list
    std::vector<RoomBackgroundDesc> backgrounds{};
    std::vector<RoomViewDesc> views{};
    std::vector<RoomInstanceDesc> instances{};
    std::vector<RoomTileDesc> tiles{};
    RoomPhysicsDesc physics{};
    std::vector<RoomLayerDesc> layers{};
};

// A place in the byte code of a code entry that uses a function or a
// variable: the instruction at that byte offset carries the reference in
// the word after it.
struct CodeUse {
    uint32_t codeIndex = 0;
    uint32_t offset = 0;
};

struct CodeDesc {
    std::string name{};
    uint16_t locals = 0;
    uint16_t argumentWord = 0;
    uint32_t startOffset = 0;
    std::vector<uint8_t> byteCode{};  // empty for code compiled into the program
};

struct FunctionDesc {
    std::string name{};
    std::vector<CodeUse> uses{};
};

struct VariableDesc {
    std::string name{};
    int32_t scope = -1;  // -1 instance, -5 global, -6 look up only, -7 local
    int32_t id = 0;
    std::vector<CodeUse> uses{};
};

struct CodeLocalsDesc {
    std::string codeName{};
    std::vector<std::string> locals{};  // in slot order
};

// The skeleton of a skeleton sprite (sprite kind 2): its description and
// atlas texts (scrambled into the record as the runner expects) and the
// images of its atlas pages, each a PNG of one colour unless `image` gives
// the page's bytes. Version 2 writes the page count and per page its width,
// height and size; versions 0 and 1 one page as size, width and height.
struct SkeletonPageDesc {
    int32_t width = 64;
    int32_t height = 64;
    uint32_t colour = 0xFFFFFFFF;  // 0xAABBGGRR
    std::vector<uint8_t> image{};
};

struct SkeletonDesc {
    int32_t version = 2;
    std::string json{};
    std::string atlas{};
    std::vector<SkeletonPageDesc> pages{};
};

// A picture a vector sprite keeps on a texture page: R, G, B, A bytes,
// rows top to bottom.
struct VectorPageDesc {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgba{};
};

// A sprite with generated placeholder art: every frame is `shape` in
// `colour` (an engine colour, 0xBBGGRR), each frame a little darker than
// the one before, transparent around the shape. With `masks` given, the art
// of frame f is instead mask f mod (mask count) drawn in the colour. The
// frames are packed onto texture pages (TPAG, TXTR) and the record points
// at their entries.
// Words drawn over a generated sprite, so that placeholder art says what a
// thing is. The text is fitted into the box (largest size up to `size`) and
// centred on its ink; `\n` breaks lines.
struct CaptionDesc {
    std::vector<std::string> texts{};  // one for every frame, or frame f uses texts[f mod count]
    uint32_t colour = 0xFFFFFF;        // engine colour, 0xBBGGRR
    std::optional<uint32_t> outline{}; // a one-pixel ring around the ink
    std::string font = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    float size = 0.0f;                 // largest size in points; 0: as tall as the box allows
    // Inclusive left, top, right, bottom; absent: the frame less one pixel.
    std::optional<std::array<int32_t, 4>> box{};
};

struct SpriteDesc {
    std::string name{};
    int32_t width = 16;
    int32_t height = 16;
    int32_t originX = 0;
    int32_t originY = 0;
    uint32_t frameCount = 1;
    std::string shape = "rectangle";  // "rectangle", "ellipse" or "diamond", inscribed in the frame; "none"
    uint32_t colour = 0x0000FF;
    uint32_t transparent = 1;
    uint32_t smooth = 0;
    uint32_t preload = 1;
    int32_t bboxMode = 0;  // 0 automatic (from the art), 1 full image, 2 manual (`bbox`)
    std::array<int32_t, 4> bbox{};  // left, top, right, bottom, inclusive; manual mode only
    int32_t collisionKind = 1;      // 1 precise, 2 rotated box, other values the plain box
    // Frame count -1, then kind and playback speed before the body; only
    // with the newer object model (header object_model 2 or more), whose
    // body carries the frame count. Older models always get the plain layout.
    bool extendedLayout = true;
    float playbackSpeed = 30.0f;
    int32_t playbackSpeedType = 0;  // 0 frames per second, 1 frames per game frame
    bool writeMasks = true;         // false: the record carries no packed masks
    bool separateMasks = true;      // one mask per frame; false: one mask of every frame's pixels
    // Explicit masks, rows top to bottom, '#' (or 'x') solid and '.' empty;
    // each height rows of width characters. Written as given (their count is
    // the record's mask count) instead of masks made from the art.
    std::vector<std::vector<std::string>> masks{};
    // A one-pixel ring in this colour along the inside of the shape's edge.
    std::optional<uint32_t> border{};
    bool frameShading = true;  // false: every frame in the full colour
    std::optional<CaptionDesc> caption{};
    // Non-empty: a vector sprite (kind 1, newer object model only). Its body
    // is the version word 7 (no page entries; see `vectorPages`) and these
    // bytes, written as
    // given (`VectorSprite_Encode`, VectorShapes.h, makes them); no art,
    // frames or packed masks are written. The record's size, origin and box
    // are the fields above.
    std::vector<uint8_t> vectorData{};
    // Present for vector data of version 8 and later, whose gradient and
    // bitmap fills name texture-page entries: the body's version word is 8
    // and these pictures (packed whole, in this order) are its entries.
    std::optional<std::vector<VectorPageDesc>> vectorPages{};
    // Present for a skeleton sprite: the record carries this instead of
    // frames and masks (the extended layout, kind 2).
    std::optional<SkeletonDesc> skeleton{};
};

// A name for the texture-page entry of a sprite frame (EMBI); `frame`
// counts the frames of every sprite in file order.
struct EmbeddedImageDesc {
    std::string name{};
    uint32_t frame = 0;
};

// A texture group (TGIN): texture pages by their number in TXTR, and the
// indexes of the assets in it.
struct TextureGroupDesc {
    std::string name{};
    std::vector<uint32_t> pages{};
    std::vector<uint32_t> sprites{};
    std::vector<uint32_t> skeletonSprites{};
    std::vector<uint32_t> fonts{};
    std::vector<uint32_t> tilesets{};
};

// A sound (SOND record) and its data (an entry of its group's AUDO chunk).
// The record's kind word means a sound kind to the audio engine (101 a
// plain WAV, 102 compressed Ogg, 103 Ogg decoded when prepared, 1..100
// streamed from `fileName`) and a legacy kind to the legacy sound path (0 a
// sample, 1 music); word 28 holds the audio group when the options select
// the engine, else the preload flag.
struct SoundDesc {
    std::string name{};
    int32_t kind = 101;
    std::string extension = ".wav";
    std::string fileName{};
    uint32_t effects = 0;
    float gain = 1.0f;
    float pan = 0.0f;
    int32_t group = 0;
    uint32_t preload = 1;
    // The file image (WAV or Ogg) stored in the group's AUDO chunk; empty:
    // the sound has no entry (streamed sounds).
    std::vector<uint8_t> data{};
    // The entry index written into the record; -1: the sound's position
    // among the sounds of its group that have data.
    int32_t audioFileIndex = -1;
};

// A path: control points {x, y, speed in percent}, straight (kind 0) or
// smooth (kind 1).
struct PathPointDesc {
    float x = 0.0f;
    float y = 0.0f;
    float speed = 100.0f;
};

struct PathDesc {
    std::string name{};
    uint32_t kind = 0;
    uint32_t closed = 0;
    uint32_t precision = 4;
    std::vector<PathPointDesc> points{};
};

// A timeline moment: at `time` steps, the code entry of its one action.
struct MomentDesc {
    int32_t time = 0;
    uint32_t codeIndex = 0;
};

struct TimeLineDesc {
    std::string name{};
    std::vector<MomentDesc> moments{};  // ascending times
};

// A background (BGND): a picture of one colour (an engine colour,
// 0xBBGGRR) packed onto a texture page like a sprite frame (none without
// `pageEntry`), and a tile set: the version word, then the tile fields and
// `tileIds` (written as given; the runner reads them only in the newer
// object model and for version 2 or more).
struct BackgroundDesc {
    std::string name{};
    int32_t width = 16;
    int32_t height = 16;
    uint32_t colour = 0x00FF00;
    // width x height opaque colours (0xBBGGRR), row by row, in place of the
    // one colour; any other count is ignored.
    std::vector<uint32_t> pixels{};
    uint32_t transparent = 0;
    uint32_t smooth = 0;
    uint32_t preload = 1;
    bool pageEntry = true;
    uint32_t tileSetVersion = 2;
    int32_t tileWidth = 0;
    int32_t tileHeight = 0;
    int32_t borderX = 0;
    int32_t borderY = 0;
    int32_t columns = 0;
    int32_t framesPerTile = 0;
    int32_t tileCount = 0;
    uint64_t frameTime = 0;  // microseconds
    std::vector<uint32_t> tileIds{};
};

// A font (FONT record): its glyph rectangles lie on one glyph sheet, packed
// whole onto a texture page. The sheet is white with `sheetAlpha` as its
// coverage when that is given (a font drawn from a font file); otherwise a
// placeholder, white where a glyph's rectangle is and transparent
// elsewhere. Glyphs are written in the given order (the runner wants them
// in ascending character order).
struct FontGlyphDesc {
    uint16_t character = 0;
    int16_t x = 0, y = 0, width = 0, height = 0;
    int16_t shift = 0, offset = 0;
    std::vector<std::pair<int16_t, int16_t>> kerning{};  // other character, amount
};

struct FontDesc {
    std::string name{};
    std::string faceName = "Arial";
    // A whole size is written as an integer; any other as its float bits
    // negated (from byte-code version 17).
    float size = 12.0f;
    uint32_t bold = 0;
    uint32_t italic = 0;
    uint16_t first = 32;
    uint8_t charset = 0;          // 0: none stored
    uint8_t antialiasPlusOne = 0; // 0: none stored
    int32_t last = 127;
    float xscale = 1.0f;
    float yscale = 1.0f;
    int32_t ascenderOffset = 0;  // from byte-code version 17
    std::vector<FontGlyphDesc> glyphs{};
    int32_t sheetWidth = 0, sheetHeight = 0;
    std::vector<uint8_t> sheetAlpha{};  // sheetWidth x sheetHeight, row by row
};

// A game shader (SHDR record): GLSL 330 core sources in the program slots
// at +16 (vertex) and +20 (fragment), the other six slots 0. Vertex inputs
// take their names from the attribute table in README.md ("in_Position",
// "in_Colour", "in_TexCoord", "in_Normal", ...); `attributes` is stored
// for the record and not read by the runner.
struct ShaderDesc {
    std::string name{};
    uint32_t type = 2;  // 1 would upload 4 x 4 matrices transposed
    std::optional<std::string> vertex{};
    std::optional<std::string> fragment{};
    std::vector<std::string> attributes{};
};

struct DataFileDesc {
    HeaderDesc header{};
    OptionsDesc options{};
    LanguageTableDesc languages{};
    std::vector<std::optional<ExtensionPackageDesc>> extensions{};  // none: no EXTN chunk
    // Texts placed first in the string chunk, so that their indexes there
    // are known (byte code pushes strings by index).
    std::vector<std::string> leadingStrings{};
    std::vector<std::optional<SpriteDesc>> sprites{};
    int32_t texturePageSize = 2048;  // the largest side of a generated texture page
    std::vector<std::optional<BackgroundDesc>> backgrounds{};
    std::vector<std::optional<PathDesc>> paths{};
    std::vector<std::optional<FontDesc>> fonts{};
    std::vector<std::optional<ScriptDesc>> scripts{};
    std::vector<uint32_t> globalScripts{};  // code indexes run at game start
    std::vector<uint32_t> gameEndScripts{}; // code indexes run at game end
    std::vector<std::optional<TimeLineDesc>> timelines{};
    std::vector<std::optional<ShaderDesc>> shaders{};  // SHDR written when not empty
    std::vector<std::optional<ObjectDesc>> objects{};
    std::vector<std::optional<RoomDesc>> rooms{};
    std::vector<CodeDesc> code{};
    uint32_t globalVariableCount = 0;
    uint32_t instanceVariableCount = 0;
    uint32_t localVariableCount = 0;
    std::vector<VariableDesc> variables{};
    std::vector<FunctionDesc> functions{};
    std::vector<CodeLocalsDesc> codeLocals{};
    std::vector<EmbeddedImageDesc> embeddedImages{};
    std::vector<TextureGroupDesc> textureGroups{};
    std::vector<std::optional<SoundDesc>> sounds{};
    std::vector<std::string> audioGroups{};  // AGRP names; empty: no AGRP chunk
};

}  // namespace datafile
