// Writes the fuzzers' seed corpora, one folder per target, with the
// project's own writers: data files from the data-file writer (code of
// both layouts, rooms with every kind of layer, sprites, options,
// languages, embedded images, texture groups), images from the codec
// libraries, WAVE images, JSON descriptions, and saved states written by
// the engine's own state writers. The first byte of an image or state seed
// picks the reader, as the targets read it.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "datafile/HandMadeDataFile.h"
#include "graphics/ImageFixtures.h"
#include "runner/core/BuiltinTable.h"
#include "runner/core/CodeLink.h"
#include "runner/core/Console.h"
#include "runner/core/MemoryManager.h"
#include "runner/core/RefArray.h"
#include "runner/core/Value.h"
#include "runner/support/ValueSerialise.h"
#include "runner/data/DataFile.h"
#include "runner/data/WadImage.h"
#include "runner/support/AchievementCache.h"
#include "runner/graphics/Image.h"
#include "runner/graphics/TextureTable.h"
#include "runner/object/Instance.h"
#include "runner/object/Object.h"
#include "runner/room/CameraManager.h"
#include "runner/room/RoomTable.h"
#include "runner/startup/GameLoad.h"
#include "runner/startup/Startup.h"
#include "runner/room/Layer.h"
#include "runner/room/Room.h"
#include "runner/support/DSMap.h"
#include "runner/support/HighScoreTable.h"
#include "runner/support/IBuffer.h"
#include "runner/support/SecureMap.h"
#include "runner/vm/VMVerify.h"
#include "skeleton/SkeletonFixture.h"
#include "tools/datafile/Assembler.h"
#include "tools/datafile/DataFileDesc.h"
#include "tools/datafile/DataFileWriter.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The output root from the command line. Each target gets its own folder below it.
std::string g_folder;
// Any failed write, load or verification clears this, and main then exits with 1 even though the
// other seeds are still written.
bool g_ok = true;

// A selector of 0xFF means that no selector byte is written. Targets that read their first byte as
// a picker get the selector in front of the bytes.
void Write(const std::string& target, const std::string& name, uint8_t selector, const Bytes& bytes)
{
    std::string folder = g_folder + "/" + target;
    // Every call runs mkdir. When the folder already exists the call fails, and its result is
    // ignored.
    mkdir(folder.c_str(), 0755);
    std::string path = folder + "/" + name;
    FILE* file = fopen(path.c_str(), "wb");
    if (file == nullptr) {
        g_ok = false;
        return;
    }
    bool ok = true;
    if (selector != 0xFF)
        ok = fputc(selector, file) != EOF;
    ok = ok && fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The file is closed even after a failed write, and earlier failures stay recorded in g_ok.
    g_ok = fclose(file) == 0 && ok && g_ok;
}

// For targets that take the whole input as their data, with no picker byte.
void Write(const std::string& target, const std::string& name, const Bytes& bytes)
{
    Write(target, name, 0xFF, bytes);
}

// ---- data files -------------------------------------------------------------

// A game whose code the writer's assembler makes, so that it passes the
// load's byte-code checks and every code-related chunk (functions,
// variables of each scope, locals, strings) has entries with chains.
datafile::DataFileDesc Game(uint8_t version, uint32_t infoFlags)
{
    datafile::DataFileDesc desc;
    desc.header.bytecodeVersion = version;
    desc.header.infoFlags = infoFlags;
    // The room order lists rooms 0 and 1.
    desc.header.roomOrder = {0, 1};
    // Code entries are matched by index: the script and the global script below refer to entries 0
    // and 1.
    desc.code = {{.name = "kwl_Script_a"}, {.name = "kwl_GlobalScript_0"}};
    // The second script slot is empty (nullopt), so the file has a hole in that table.
    desc.scripts = {datafile::ScriptDesc{"a", 0}, std::nullopt};
    desc.globalScripts = {1};
    desc.gameEndScripts = {0};
    // Only a game with script objects resolves "arguments" to its slot.
    if ((infoFlags & 0x8000) != 0)
        desc.variables.push_back({"arguments", -1, -6, {}});
    // The script reads locals i and j and writes self.hp and global.score, so each variable scope
    // gets entries.
    const char* script =
        "call.i show_debug_message 0\npop.v.v self.hp\npush.v local.i\npush.v local.j\nadd.v.v\n"
        "pop.v.v global.score\npush.s \"seed\"\nconv.s.v\ncall.i show_debug_message 1\npopz.v\n"
        "exit.i";
    const char* globalScript = "call.i show_debug_message 0\npop.v.v self.hp\nexit.i";
    // Each source names the code entry it fills, 0 or 1. The assembler writes the byte code into
    // desc.code.
    datafile::Asm_AssembleAll(desc, {{0, script, "a"}, {1, globalScript, "global"}}, nullptr);
    // The one object's event runs code entry 0.
    desc.objects = {datafile::ObjectDesc{.name = "o", .events = {{.type = 3, .subNumber = 0, .codeIndex = 0}}}};
    return desc;
}

std::vector<datafile::RoomLayerDesc> EveryKindOfLayer()
{
    // Layer kinds 1 to 4 each get a layer with the fields of that kind, and a fifth layer of kind
    // 9 follows.
    datafile::RoomLayerDesc back{.name = "Back", .id = 10, .kind = 1, .depth = 1000};
    back.background.sprite = 0;
    back.background.tileH = 1;
    datafile::RoomLayerDesc instances{.name = "Instances", .id = 11, .kind = 2, .depth = 0};
    // These ids are the two instances that LayeredRoom places, so the layer refers to existing
    // instances.
    instances.instances = {100001, 100002};
    datafile::RoomLayerDesc assets{.name = "Assets", .id = 12, .kind = 3, .depth = 50};
    assets.tiles = {{.x = 4, .y = 8, .sprite = 1, .width = 8, .height = 8}};
    assets.sprites = {{.name = "deco", .sprite = 0, .x = 30, .y = 40, .imageIndex = 1.0f, .rotation = 45.0f}};
    datafile::RoomLayerDesc tiles{.name = "Tiles", .id = 13, .kind = 4, .depth = 60};
    tiles.tileset = 1;
    tiles.tilemapWidth = 3;
    tiles.tilemapHeight = 2;
    // Six cells fill the 3 by 2 tilemap row by row.
    tiles.cells = {1, 2, 3, 0x10000004, 5, 6};
    // A kind outside 1 to 4, with no name and not visible, so the reader's path for other kinds is
    // seeded.
    datafile::RoomLayerDesc other{.id = 57, .kind = 9, .depth = 5, .visible = 0};
    return {back, instances, assets, tiles, other};
}

datafile::RoomDesc LayeredRoom()
{
    datafile::RoomDesc r{.name = "r_layers", .caption = "Layers", .width = 320, .height = 240};
    r.creationCode = 0;
    r.viewsEnabled = 1;
    // A 160 by 120 view drawn into a 320 by 240 port.
    r.views = {{.enabled = 1, .viewW = 160, .viewH = 120, .portW = 320, .portH = 240, .follow = 0}};
    r.backgrounds = {{.visible = 1, .background = 0}};
    // The second instance differs by a rotation and by pre-create code in place of creation code.
    r.instances = {{.x = 16, .y = 16, .object = 0, .id = 100001, .creationCode = 0},
                   {.x = 48, .y = 16, .object = 0, .id = 100002, .rotation = 90.0f, .preCreateCode = 0}};
    r.tiles = {{.x = 0, .y = 0, .background = 0, .width = 8, .height = 8, .depth = 10, .id = 10000001}};
    r.layers = EveryKindOfLayer();
    return r;
}

// A game with every asset kind the loader reads: sprites (with and without
// masks), objects with parents and physics, rooms of both record layouts,
// options with constants, two languages, embedded images and a texture
// group.
datafile::DataFileDesc FullGame(uint8_t version = 17)
{
    // Built on Game, so the code, scripts and object "o" (index 0) already exist.
    datafile::DataFileDesc desc = Game(version, 0);
    datafile::SpriteDesc ball{.name = "s_ball", .width = 8, .height = 8, .originX = 4, .originY = 4,
                              .frameCount = 2, .shape = "ellipse"};
    datafile::SpriteDesc wall{.name = "s_wall", .width = 8, .height = 8, .frameCount = 1, .bboxMode = 2,
                              .bbox = {1, 1, 6, 6}, .collisionKind = 2, .extendedLayout = false};
    wall.masks = {{"#.......", ".#......", "..#.....", "...#....", "....#...", ".....#..", "......#.", ".......#"}};
    // The empty slot makes s_wall sprite index 2, which the object mask, o_body and the texture
    // group refer to.
    desc.sprites = {ball, std::nullopt, wall};
    // The parent 0 is object "o" from Game.
    desc.objects.push_back(datafile::ObjectDesc{.name = "o_child", .sprite = 0, .parent = 0, .mask = 2});
    datafile::ObjectDesc body{.name = "o_body", .sprite = 2};
    body.physics.enabled = 1;
    body.physics.points = {{0, 0}, {8, 0}, {8, 8}};
    desc.objects.push_back(body);
    // A room in the first record layout, with one instance of o_child (object 1).
    datafile::RoomDesc old{.name = "r_old", .recordVersion = 1};
    old.instances = {{.x = 1, .y = 2, .object = 1, .id = 100003}};
    desc.rooms = {LayeredRoom(), std::nullopt, old};
    // The order skips the empty room slot 1.
    desc.header.roomOrder = {0, 2};
    desc.options.constants = {{"@@SleepMargin", "10"}, {"@@DrawColour", "4294967295"}, {"Version", "1"}};
    desc.languages.entryIds = {"title", "quit"};
    // The second language has no text for "quit".
    desc.languages.languages = {{"English", "en", {"Game", "Quit"}}, {"Deutsch", "de", {"Spiel", std::nullopt}}};
    desc.embeddedImages = {{"icon", 1}, {"logo", 0}};
    // Sprites 0 and 2 are the two real sprites.
    desc.textureGroups = {{.name = "Default", .pages = {0}, .sprites = {0, 2}}};
    desc.paths = {datafile::PathDesc{"p_loop", 1, 1, 4, {{0, 0, 100}, {64, 0, 50}, {64, 64, 100}}}, std::nullopt,
                  datafile::PathDesc{"p_line", 0, 0, 0, {{8, 8, 100}}}};
    desc.timelines = {datafile::TimeLineDesc{"t_beat", {{0, 0}, {30, 0}}}, std::nullopt,
                      datafile::TimeLineDesc{"t_empty", {}}};
    datafile::BackgroundDesc tiles{.name = "bg_tiles", .width = 16, .height = 8};
    tiles.tileWidth = tiles.tileHeight = 8;
    tiles.columns = 2;
    tiles.framesPerTile = 1;
    tiles.tileCount = 2;
    tiles.tileIds = {0, 1};
    // The second background slot is empty, and the third has no texture page entry.
    desc.backgrounds = {tiles, std::nullopt, datafile::BackgroundDesc{.name = "bg_plain", .pageEntry = false}};
    // Fonts: a record with a float size, a packed first word, kerning pairs
    // and the stand-in glyph, an empty slot, and a record without glyphs.
    datafile::FontDesc font;
    font.name = "f_text";
    font.size = 10.5f;
    font.charset = 1;
    font.antialiasPlusOne = 2;
    font.ascenderOffset = 2;
    font.glyphs = {{' ', 0, 0, 3, 9, 3, 0, {}}, {'A', 3, 0, 6, 9, 7, 0, {{'V', -1}}}, {0x25AF, 9, 0, 5, 9, 6, 1, {}}};
    datafile::FontDesc empty;
    empty.name = "f_empty";
    desc.fonts = {font, std::nullopt, empty};
    return desc;
}

// Loads the file as the loader target does; false with the load's message.
bool Loads(const Bytes& file)
{
    // The previous load's message is cleared so that a failure reports only this load.
    Wad_ClearLoadError();
    // The load works on a copy, so the caller's bytes are written out unchanged.
    Bytes image = file;
    bool ok = Wad_PrescanChunks(image.data(), uint32_t(image.size())) && LoadGameData();
    if (!ok)
        fprintf(stderr, "make-seeds: a seed does not load: %s\n", Wad_LoadError());
    // Everything is freed whether or not the load succeeded, so the next seed loads into an empty
    // state. Wad_Free comes last because the loaded assets can still point into the image.
    Room_FreeAll();
    Object_FreeAll();
    Texture_FreeAll();
    Wad_Free();
    return ok;
}

// Data files that load to their end, so the fuzzer starts from every chunk
// reader's good path.
void WriteLoadable(const std::string& name, const Bytes& file)
{
    // A seed that does not load is still written, but the run is marked failed.
    g_ok = Loads(file) && g_ok;
    Write("loader", name, file);
}

void WriteDataFiles()
{
    // The hand-made file is written without the load check.
    Bytes handMade(std::begin(datafile_test::kHandMadeDataFile), std::end(datafile_test::kHandMadeDataFile));
    WriteLoadable("current.win", datafile::DataFile_Build(Game(17, 0)));
    WriteLoadable("old-layout.win", datafile::DataFile_Build(Game(14, 0)));
    WriteLoadable("script-objects.win", datafile::DataFile_Build(Game(17, 0x8000)));
    Write("loader", "hand-made.win", handMade);
    WriteLoadable("full.win", datafile::DataFile_Build(FullGame()));
    datafile::DataFileDesc oldOptions = FullGame(14);
    // The same full game in the older options layout.
    oldOptions.options.flaggedLayout = false;
    WriteLoadable("full-old-layout.win", datafile::DataFile_Build(oldOptions));
}

// Extension packages: an empty slot, a skipped file and function, texts,
// kinds past the sixteen kept, and a package the loader also reads whole.
void WriteExtensions()
{
    datafile::ExtensionFunctionDesc function;
    function.name = "ext_function";
    function.id = 7;
    function.externalName = "ext_symbol";
    function.argumentKinds = {1, 0, 2};
    datafile::ExtensionFunctionDesc wide = function;
    wide.id = 9;
    // Eighteen argument kinds.
    wide.argumentKinds.assign(18, 0);
    datafile::ExtensionFileDesc file;
    file.fileName = "ext.dll";
    file.initName = "ext_function";
    file.finalName = "ext_function";
    // An empty function slot sits between the two functions.
    file.functions = {function, std::nullopt, wide};
    datafile::ExtensionPackageDesc package;
    package.name = "Package";
    package.secondText = "second";
    package.files = {file, std::nullopt};
    datafile::DataFileDesc desc;
    // The same package twice with an empty slot between them.
    desc.extensions = {package, std::nullopt, package};
    Write("extension", "packages.win", datafile::DataFile_Build(desc));
}

// ---- images -----------------------------------------------------------------

enum : uint8_t { kPNG = 0, kJPEG = 1, kGIF = 2, kBitmap = 3 };

void Put(Bytes& b, uint32_t value, int bytes)
{
    // Writes `bytes` bytes low first: Put(b, 0x1234, 2) appends 34 12.
    for (int i = 0; i < bytes; ++i)
        b.push_back(uint8_t(value >> (8 * i)));
}

Bytes BitmapFile(int32_t width, int32_t height, int bits, const std::vector<uint32_t>& palette)
{
    // Rows are padded to whole 4-byte words. For example, width 7 at 4 bits is 28 bits, and (28 +
    // 31) / 32 * 4 gives 4 bytes; width 3 at 24 bits is 72 bits, giving 12 bytes.
    uint32_t rowBytes = (uint32_t(width) * uint32_t(bits) + 31) / 32 * 4;
    // A negative height (rows stored top-down in the bitmap format) still sizes the pixels by its
    // absolute value.
    Bytes pixels(rowBytes * uint32_t(height > 0 ? height : -height));
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint8_t(i * 37 % 251) & (bits < 8 ? 0x11 : 0xFF);
    Bytes b = {'B', 'M'};
    // The pixel offset covers the 14-byte file header, the 40-byte info header and 4 bytes per
    // palette entry.
    uint32_t offset = 14 + 40 + 4 * uint32_t(palette.size());
    // The file size field: headers, palette and pixels.
    Put(b, offset + uint32_t(pixels.size()), 4);
    Put(b, 0, 4);
    Put(b, offset, 4);
    // The info header size, then width, height, one plane and the bit depth.
    Put(b, 40, 4);
    Put(b, uint32_t(width), 4);
    Put(b, uint32_t(height), 4);
    Put(b, 1, 2);
    Put(b, uint32_t(bits), 2);
    // Compression 0 (none), then the pixel byte count and the two resolution fields.
    Put(b, 0, 4);
    Put(b, uint32_t(pixels.size()), 4);
    Put(b, 2835, 4);
    Put(b, 2835, 4);
    // The number of colours used equals the palette length, followed by the important-colour count
    // 0.
    Put(b, uint32_t(palette.size()), 4);
    Put(b, 0, 4);
    for (uint32_t bgr : palette)
        Put(b, bgr, 4);
    b.insert(b.end(), pixels.begin(), pixels.end());
    return b;
}

void WriteImages()
{
    using namespace image_fixtures;
    uint8_t* png = nullptr;
    uint32_t pngSize = 0;
    Bytes pattern = PatternPixels(5, 3);
    // The PNG seed is written only if the encoder succeeds, and its buffer is freed with
    // MemoryManager_Free.
    if (Image_EncodePNG(pattern.data(), 5, 3, &png, &pngSize)) {
        Write("image", "rgba.png", kPNG, Bytes(png, png + pngSize));
        MemoryManager_Free(png);
    }
    Write("image", "palette.png", kPNG, PalettePNG(3, 2, {0, 1, 2, 2, 1, 0}, {0xFF0000, 0x00FF00, 0x0000FF}, 1));
    Write("image", "grey16.png", kPNG, Grey16PNG(2, 2, {0, 80, 160, 255}));
    // 24 grey bytes for a 6 by 4 image with one channel.
    Bytes grey(6 * 4);
    for (size_t i = 0; i < grey.size(); ++i)
        grey[i] = uint8_t(i * 11);
    Write("image", "grey.jpg", kJPEG, EncodeJPEG(6, 4, 1, grey));
    // 45 bytes for a 5 by 3 image with three channels.
    Bytes rgb(5 * 3 * 3);
    for (size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = uint8_t(i * 29);
    Write("image", "rgb.jpg", kJPEG, EncodeJPEG(5, 3, 3, rgb));
    GifPicture gif{6, 5, 1, 1, 4, 3, false, {0x000000, 0xFF0000, 0x00FF00, 0x0000FF}, 2,
                   {0, 1, 2, 3, 3, 2, 1, 0, 1, 1, 2, 2}};
    Write("image", "placed.gif", kGIF, EncodeGIF(gif));
    // The second GIF reuses the first and turns on interlacing, drops the transparent index (-1)
    // and adds a local palette.
    gif.interlaced = true;
    gif.transparentIndex = -1;
    gif.localPaletteRGB = {0x101010, 0x202020, 0x303030, 0x404040};
    Write("image", "interlaced.gif", kGIF, EncodeGIF(gif));
    Write("image", "rgb24.bmp", kBitmap, BitmapFile(3, 2, 24, {}));
    // Negative height: a top-down bitmap.
    Write("image", "argb32-top-down.bmp", kBitmap, BitmapFile(2, -2, 32, {}));
    Write("image", "palette8.bmp", kBitmap, BitmapFile(5, 3, 8, {0x000000, 0xFFFFFF, 0x0000FF}));
    Write("image", "palette4.bmp", kBitmap, BitmapFile(7, 2, 4, {0x000000, 0xFFFFFF}));
    Write("image", "mono.bmp", kBitmap, BitmapFile(9, 2, 1, {0x000000, 0xFFFFFF}));
}

// ---- sounds -----------------------------------------------------------------

Bytes Wave(uint32_t channels, uint32_t bits, uint32_t frames, bool extraChunk)
{
    // The RIFF size field stays zero.
    Bytes b = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    if (extraChunk) {
        // A LIST chunk before "fmt " makes the reader skip an unknown chunk. Its size 3 is odd, so
        // a pad byte follows.
        b.insert(b.end(), {'L', 'I', 'S', 'T'});
        Put(b, 3, 4);
        b.insert(b.end(), {'a', 'b', 'c', 0});  // odd size, padded
    }
    b.insert(b.end(), {'f', 'm', 't', ' '});
    Put(b, 16, 4);
    // Format tag 1 (PCM), then channels and a 22050 Hz rate.
    Put(b, 1, 2);
    Put(b, channels, 2);
    Put(b, 22050, 4);
    // Byte rate: for 2 channels of 16 bits, 22050 * 2 * 16 / 8 = 88200.
    Put(b, 22050 * channels * bits / 8, 4);
    // Block align, the bytes per frame: 4 for 16-bit stereo.
    Put(b, channels * bits / 8, 2);
    Put(b, bits, 2);
    // Data bytes: 8 frames of 16-bit stereo give 8 * 2 * 2 = 32.
    uint32_t size = frames * channels * bits / 8;
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    Put(b, size, 4);
    for (uint32_t i = 0; i < size; ++i)
        b.push_back(uint8_t(i * 13));
    return b;
}

// The sound chunks of a game on either sound path: records of every kind,
// a second audio group, data in WAVE form.
datafile::DataFileDesc SoundGame(bool engine)
{
    datafile::DataFileDesc desc;
    // The setting picks which sound path the loader takes.
    desc.options.audioSetting = engine ? 1 : 0;
    desc.audioGroups = {"audiogroup_default", "music"};
    // Six records: kind 100 gets no data, and the rest carry WAVE data.
    const int32_t kinds[] = {101, 102, 103, 100, 0, 1};
    for (int i = 0; i < 6; ++i) {
        datafile::SoundDesc sound;
        sound.name = "snd" + std::to_string(i);
        sound.fileName = sound.name + ".wav";
        sound.kind = kinds[i];
        // Sounds alternate between the two audio groups.
        sound.group = i % 2;
        if (kinds[i] != 100)
            sound.data = Wave(1 + i % 2, 16, 32, i == 0);
        desc.sounds.push_back(sound);
    }
    // A trailing empty sound slot.
    desc.sounds.push_back(std::nullopt);
    return desc;
}

void WriteSounds()
{
    // The "wave" target takes a bare WAVE image, and the "sound" target takes whole data files.
    Write("wave", "mono8.wav", Wave(1, 8, 16, false));
    Write("wave", "stereo16.wav", Wave(2, 16, 8, true));
    Write("sound", "engine.win", datafile::DataFile_Build(SoundGame(true)));
    Write("sound", "legacy.win", datafile::DataFile_Build(SoundGame(false)));
}

// ---- descriptions -------------------------------------------------------------

std::string ReadText(const std::string& path)
{
    std::string text;
    // A missing file gives empty text, and the seed is then written empty.
    if (FILE* file = fopen(path.c_str(), "rb")) {
        char chunk[4096];
        size_t n;
        while ((n = fread(chunk, 1, sizeof chunk, file)) > 0)
            text.append(chunk, n);
        fclose(file);
    }
    return text;
}

// Assets refer to each other by name here ("s", the code name), so the reader's name lookups are
// seeded.
constexpr const char* kLayeredDescription = R"({
  "header": {"game_name": "L", "room_order": ["r"], "bytecode_version": 17},
  "texture_page_size": 256,
  "sprites": [{"name": "s", "width": 8, "height": 8, "frames": 2, "shape": "diamond", "colour": 255,
               "bbox_mode": 2, "bbox": [0, 0, 7, 7], "masks": [["#.", ".#"]]}],
  "code": ["kwl_Room_r_Create"],
  "objects": [{"name": "o", "sprite": "s", "physics": {"enabled": true, "points": [[0, 0], [1, 1]]}}],
  "rooms": [{"name": "r", "creation_code": "kwl_Room_r_Create", "tiles": [{"x": 1, "background": 0}],
             "layers": [{"name": "b", "kind": "background", "background": {"sprite": 0}},
                        {"name": "t", "kind": "tilemap", "tileset": 0, "width": 2, "height": 1, "cells": [1, 2]},
                        {"name": "a", "kind": "assets", "sprites": [{"sprite": 0, "x": 3}]}]}],
  "embedded_images": [{"name": "e", "frame": 0}],
  "texture_groups": [{"name": "g", "pages": [0], "sprites": ["s"]}],
  "options": {"full_screen": true, "constants": [{"name": "@@SleepMargin", "value": "1"}]}
})";

void WriteDescriptions(const std::string& root)
{
    // The example sits in the source tree, found from root.
    std::string example = ReadText(root + "/tools/datafile/example.json");
    Write("description", "example.json", Bytes(example.begin(), example.end()));
    std::string layered = kLayeredDescription;
    Write("description", "layered.json", Bytes(layered.begin(), layered.end()));
}

// ---- skeletons -------------------------------------------------------------------

// The runner tests' skeleton: its atlas text, a zero byte, its description.
void WriteSkeletons()
{
    std::string input = skeleton_test::kAtlas;
    // The zero byte separates the atlas text from the description.
    input += '\0';
    input += skeleton_test::kDescription;
    Write("skeleton", "fixture.bin", Bytes(input.begin(), input.end()));
    // Three layered slots with draw-order and deform keys.
    std::string layered = skeleton_test::kAtlas;
    layered.push_back('\0');
    layered += skeleton_test::kLayeredSkeleton;
    Write("skeleton", "layered.bin", Bytes(layered.begin(), layered.end()));
}

// ---- saved states ---------------------------------------------------------------

enum : uint8_t { kValue = 0, kInstance = 1, kRoom = 2, kLayers = 3, kCameras = 4 };

// A growing little-endian buffer that takes what the state writers write.
class StateBuffer : public IBuffer {
public:
    int32_t Write(int32_t type, const RValue& value) override
    {
        switch (type) {
        // Only S32, U32, U64, F32 and F64 are written. Any other type answers -1, so a writer that
        // uses one fails and its seed is skipped.
        case BUFFER_S32: Put(bytes, uint32_t(Value_ToInt32(&value)), 4); return 0;
        // U32 goes through the 64-bit conversion and keeps its low 32 bits.
        case BUFFER_U32: Put(bytes, uint32_t(Value_ToInt64(&value)), 4); return 0;
        case BUFFER_U64: PutWide(uint64_t(Value_ToInt64(&value))); return 0;
        case BUFFER_F32: {
            float f = float(Value_ToReal(&value));
            uint32_t word;
            memcpy(&word, &f, 4);
            Put(bytes, word, 4);
            return 0;
        }
        case BUFFER_F64: {
            double d = Value_ToReal(&value);
            uint64_t bits;
            memcpy(&bits, &d, 8);
            PutWide(bits);
            return 0;
        }
        default: return -1;
        }
    }

    int32_t WriteString(const char* text) override
    {
        if (text == nullptr)
            return -1;
        // The terminating zero is stored too, so InputBuffer's ReadString finds where the string
        // ends.
        bytes.insert(bytes.end(), text, text + strlen(text) + 1);
        return 0;
    }

    // Write-only: reads always fail or report nothing left.
    int32_t Read(int32_t, RValue&) override { return -1; }
    char* ReadString() override { return nullptr; }
    int64_t BytesLeft() const override { return 0; }

    Bytes bytes;

private:
    // Low word first, so 0x0000000100000002 becomes 02 00 00 00 01 00 00 00.
    void PutWide(uint64_t bits)
    {
        Put(bytes, uint32_t(bits), 4);
        Put(bytes, uint32_t(bits >> 32), 4);
    }
};

void WriteValue(const char* name, const RValue& value)
{
    StateBuffer buffer;
    // A value is written only if serialisation succeeds.
    if (Value_WriteToBuffer(&value, &buffer))
        Write("state", name, kValue, buffer.bytes);
}

void WriteValues()
{
    RValue number;
    number.kind = VALUE_NUMBER;
    number.val = 2.5;
    WriteValue("number", number);
    RValue text;
    Value_SetString(&text, "words");
    WriteValue("string", text);
    RValue array;
    // Indices 0 and 2 are set, leaving index 1 between them unset.
    Value_AssignIndexed(&array, &number, 0);
    Value_AssignIndexed(&array, &text, 2);
    RValue nested;
    // The array goes in at index 1 of another array, giving a nested array.
    Value_AssignIndexed(&nested, &array, 1);
    WriteValue("nested-array", nested);
    Value_Release(&nested);
    Value_Release(&array);
    Value_Release(&text);
}

void WriteInstance()
{
    CInstance* instance = new CInstance(12.5f, -3, 100001, -1, false);
    // The slot count is set before slots 0 and 1 are written through GetVarRef.
    instance->m_slotCount = 3;
    instance->SetAlarm(3, 77);
    instance->SetPathSpeed(4);
    instance->GetVarRef(0)->kind = VALUE_NUMBER;
    instance->GetVarRef(0)->val = 42;
    Value_SetString(instance->GetVarRef(1), "kept");
    StateBuffer buffer;
    // The state is written only if the instance serialises, and the instance is deleted either
    // way.
    if (instance->WriteToBuffer(&buffer))
        Write("state", "instance", kInstance, buffer.bytes);
    delete instance;
}

// Rooms hold names inside the loaded file, so they go before the file does.
void WriteRoomsOfTheLoadedFile()
{
    CRoom saved;
    // Copies the layers of loaded room 0 into a separate room, then adds a dynamic layer, so both
    // loaded and dynamic layers are saved.
    Layer_CopyRoomLayers(&saved, Room_Get(0));
    Layer_CreateDynamic(&saved, -4);
    StateBuffer layers;
    if (Layer_WriteRoomLayers(&saved, &layers))
        Write("state", "layers", kLayers, layers.bytes);
    CRoom room;
    room.caption = VM_CopyString("Saved");
    room.width = 333;
    room.enableViews = true;
    // A room made in code, with one instance, saved through its own serialiser.
    room.CreateInstance(4, 8, -1);
    StateBuffer roomState;
    if (room.Serialise(&roomState))
        Write("state", "room", kRoom, roomState.bytes);
}

// Saved rooms, layers and cameras of the layered room as the loader made it.
void WriteRoomStates()
{
    Bytes file = datafile::DataFile_Build(FullGame());
    // If the load fails, the whole run is marked failed and no room, layer or camera seed is
    // written.
    if (!Wad_PrescanChunks(file.data(), uint32_t(file.size())) || !LoadGameData() || Room_Get(0) == nullptr) {
        fprintf(stderr, "make-seeds: the layered room did not load: %s\n", Wad_LoadError());
        g_ok = false;
        return;
    }
    // Must run while the file is still loaded.
    WriteRoomsOfTheLoadedFile();
    // Two cameras, so the saved camera state holds more than one.
    CameraManager.CreateCamera();
    CameraManager.CreateCamera();
    StateBuffer cameras;
    if (CameraManager.WriteState(&cameras))
        Write("state", "cameras", kCameras, cameras.bytes);
    // Cameras go first, then rooms, objects and textures, and the file image last.
    CameraManager.FreeAll();
    Room_FreeAll();
    Object_FreeAll();
    Texture_FreeAll();
    Wad_Free();
}

// Byte-code programs made by the writer's assembler: arithmetic over every
// type, conversions, comparisons, branches and stack rearrangements.
void WriteByteCode()
{
    const char* const programs[] = {
        "push.i 7\npush.d 2.5\nmul.d.i\npush.l 3\nconv.l.d\nsub.d.d\nret.d",
        "push.i 1\nconv.i.v\npush.i 2\nconv.i.v\ndup.v 1\nadd.v.v\nadd.v.v\nadd.v.v\nret.v",
        "push.i 3\npush.i 4\nset.i.i lt\nbf skip\npush.d 1.5\nconv.d.v\nret.v\nskip:\nexit.i",
        "push.b true\nnot.b.b\npush.i 5\nconv.i.b\nand.b.b\nconv.b.v\nneg.v.v\nret.v",
        "push.i 1\nconv.i.v\npush.i 2\nconv.i.v\npopv.e.v 0x0004\npopz.v\nret.v",
        "push.i -8\npush.i 1\nshr.i.i mode 0x80\npush.i 31999\nbreak.e -1\npopz.i\nconv.i.s\nret.s",
        "push.d 1\npush.d 0\ndiv.d.d\npush.d 7\npush.d 2\nmod.d.d\nset.d.d ne mode 0\nret.b",
        "push.i 0\npushenv end\nbody:\npush.i 1\npopz.i\nend:\npopenv body\nexit.i",
    };
    int n = 0;
    for (const char* text : programs) {
        // Each program gets a fresh description, so its byte code is code entry 0.
        datafile::DataFileDesc desc;
        desc.code.push_back(datafile::CodeDesc{.name = "seed"});
        datafile::Asm_AssembleAll(desc, {datafile::AsmSource{0, text, "seed"}}, nullptr);
        const Bytes& code = desc.code[0].byteCode;
        int32_t maxStack = 0;
        std::string error;
        // A program that fails verification is still written but marks the run failed. The fuzz
        // target would drop it before running.
        if (!VM_VerifyCode(code.data(), int32_t(code.size()), 0, &maxStack, &error)) {
            fprintf(stderr, "make-seeds: byte-code seed %d fails verification: %s\n", n, error.c_str());
            g_ok = false;
        }
        // Written bare, with no selector, as program0, program1 and so on.
        Write("bytecode", ("program" + std::to_string(n++)).c_str(), desc.code[0].byteCode);
    }
}

// The save-area files: a high-score table with names, an achievement
// cache of each kind, and a secure map's payload after the selector that
// puts this machine's tag in front of it.
void WriteSaveAreaFiles()
{
    Highscore_Clear();
    // Names that are ordinary, empty and null, so the encoder's handling of each is seeded.
    Highscore_Add("ANN", 300);
    Highscore_Add("", 200);
    Highscore_Add(nullptr, 100);
    Write("highscore", "table", Highscore_Encode());
    Write("achievementcache", "entries",
          AchievementCache_Encode({{1, "first", 0x42C80000u}, {2, "board", 12u}, {3, "other", 7u}}));
    const int32_t map = DsMap_Create();
    DsMap_AddReal(map, "level", 3);
    DsMap_AddString(map, "name", "ann");
    const std::string stored = SecureMap_Encode(map);
    DsMap_Destroy(map);
    Bytes payload = {1};
    // The encoded map begins with its tag of SECURE_MAP_TAG_LENGTH bytes. Dropping it and putting
    // selector 1 in front gives the form the target expects.
    payload.insert(payload.end(), stored.begin() + SECURE_MAP_TAG_LENGTH, stored.end());
    Write("securemap", "map", payload);
}

}  // namespace

// ---- network framing ---------------------------------------------------------

// The first two bytes of each input choose the mode and the read split.
void WriteNetworkFraming()
{
    // Mode 0 and split 5, followed by two framed packets.
    Bytes packets = {0, 5};
    for (const char* payload : {"first", "two"}) {
        const uint32_t n = uint32_t(strlen(payload));
        // A 12-byte header whose byte 8 is the payload length. This holds only while the payload
        // is under 256 bytes.
        const uint8_t header[12] = {0xDE, 0xC0, 0xAD, 0xDE, 12, 0, 0, 0, uint8_t(n), 0, 0, 0};
        packets.insert(packets.end(), header, header + 12);
        packets.insert(packets.end(), payload, payload + n);
    }
    Write("packet", "two_packets", packets);
    Write("packet", "debugger_frame", Bytes{1, 3, 0xDE, 0xC0, 0x11, 0xBE, 44, 0, 0, 0, 16, 0, 0, 0, 1, 2, 3, 4});
    Write("websocket", "masked_hello", Bytes{1, 4, 0x81, 0x85, 0x37, 0xfa, 0x21, 0x3d, 0x7f, 0x9f, 0x4d, 0x51, 0x58});
    Write("websocket", "fragments_and_ping",
          Bytes{0, 3, 0x01, 0x03, 'H', 'e', 'l', 0x89, 0x01, 'p', 0x80, 0x02, 'l', 'o'});
    const std::string request = "GET / HTTP/1.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                                "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n";
    // Mode 2 and split 0, followed by a text upgrade request.
    Bytes upgrade = {2, 0};
    upgrade.insert(upgrade.end(), request.begin(), request.end());
    Write("websocket", "upgrade_request", upgrade);
    Write("rely", "data_packet", Bytes{0, 0, 0, 0, 1, 0, 0, 0, 7, 0, 0, 0, 'x', 'y', 1});
    Write("rely", "ack_packet", Bytes{0, 0, 0, 0, 2, 0, 0, 0, 8, 0, 0, 0, 7, 0, 0, 0, 1});
}

int main(int argc, char** argv)
{
    // Exactly one argument, the output folder; anything else exits with 2.
    if (argc != 2) {
        fprintf(stderr, "usage: make-seeds FOLDER\n");
        return 2;
    }
    // A quiet console keeps the subsystems' messages out of the output.
    DummyConsole quiet;
    MainConsole = &quiet;
    DebugConsole = &quiet;
    g_folder = argv[1];
    // The built-ins and built-in variables the seeds' code names.
    if (!Runner_InitSubsystems()) {
        fprintf(stderr, "make-seeds: the subsystems did not start\n");
        return 1;
    }
    std::string root = __FILE__;
    // The source root is __FILE__ up to "/tests/fuzz/". If that part is missing, rfind gives npos
    // and the whole path is kept.
    root = root.substr(0, root.rfind("/tests/fuzz/"));
    // Each writer frees what it loads, so the order only matters through shared state such as the
    // high-score table.
    WriteDataFiles();
    WriteExtensions();
    WriteImages();
    WriteSounds();
    WriteDescriptions(root);
    WriteSkeletons();
    WriteValues();
    WriteInstance();
    WriteRoomStates();
    WriteByteCode();
    WriteNetworkFraming();
    WriteSaveAreaFiles();
    // Exits with 1 if any seed failed, after all of them have been tried.
    return g_ok ? 0 : 1;
}
