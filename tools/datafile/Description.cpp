/*
 * Turns a JSON description text into a DataFileDesc. Description_Parse limits the size, ParseJson
 * parses the whole text as one value with json-c and rejects trailing text, and CDescriptionReader
 * walks the top-level fields. The reader reads code entries and collects sprite, object and room
 * names before reading any item, so references by name may point forward. It settles the header's
 * last ids only after every room has taken its instance and tile ids, and runs assembly last.
 * Description_Parse catches CDescriptionError and reports its message through error with a false
 * return.
 */
#include "tools/datafile/Description.h"

#include "tools/datafile/Assembler.h"

#include <json-c/json.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <type_traits>
#include <set>
#include <unordered_map>
#include <utility>

#include "tools/datafile/ChunkWriters.h"
#include "tools/datafile/DataFileDesc.h"
#include "tools/datafile/EventNames.h"
#include "tools/datafile/JsonFields.h"
#include "tools/datafile/LayerRecords.h"
#include "tools/datafile/TileSets.h"
#include "tools/datafile/OptionTable.h"
#include "tools/datafile/VectorShapes.h"

namespace datafile {

namespace {

// The event type whose sub-number is another object's index; ReadEvent demands a sub for it and
// ReadSubNumber resolves its name against the objects.
constexpr uint32_t kCollisionEvent = 4;
// With no ids given, the first instance gets 100001, the next 100002.
constexpr int64_t kFirstInstanceId = 100000;  // ids are handed out after these
// Tile ids count separately, so the first automatic tile id is 10000001.
constexpr int64_t kFirstTileId = 10000000;

// Asset names to indexes, with the path where each name was first given.
class CNameTable {
public:
    // m_kind is only used to word the failure messages.
    explicit CNameTable(const char* kind) : m_kind(kind) {}

    void Add(const std::string& name, int32_t index, const std::string& path)
    {
        // try_emplace keeps the first entry, so a duplicate fails with the path of the original
        // rather than replacing it.
        auto [it, added] = m_entries.try_emplace(name, Entry{index, path});
        if (!added)
            Json_Fail(path, std::string("duplicate ") + m_kind + " name \"" + name + "\" (first at " +
                                it->second.path + ")");
    }

    // The index of a name, or -1 when it is not in the table.
    int32_t Lookup(const std::string& name) const
    {
        // Unlike Find, a missing name is not a fault here; the assembler callback relies on
        // getting -1 back.
        auto it = m_entries.find(name);
        return it == m_entries.end() ? -1 : it->second.index;
    }

    int32_t Find(json_object* value, const std::string& path) const
    {
        // The value must be a text; the resolved index is the array position recorded by
        // CollectNames or ReadCodeList.
        const std::string name = Json_Text(value, path);
        auto it = m_entries.find(name);
        if (it == m_entries.end())
            Json_Fail(path, std::string("no ") + m_kind + " named \"" + name + "\"");
        return it->second.index;
    }

private:
    struct Entry {
        int32_t index;
        std::string path;
    };
    const char* m_kind;
    std::unordered_map<std::string, Entry> m_entries;
};

// Hands out instance (or tile) ids: ids a description gives are kept,
// the others count up after the highest id seen so far.
class CIdCounter {
public:
    // m_last starts at the base, so automatic ids begin one above it even when no id is given
    // anywhere.
    CIdCounter(const char* kind, int64_t last) : m_kind(kind), m_last(last) {}

    // A missing id continues from the highest id seen; a given id must lie in 0..INT32_MAX. With
    // base 100000, instances with no id, id 5, no id and id 200000 get 100001, 5, 100002 and
    // 200000, and the next automatic id is 200001.
    int32_t Take(json_object* given, const std::string& path)
    {
        if (!given)
            return static_cast<int32_t>(Note(m_last + 1, path));
        return static_cast<int32_t>(Note(Json_Int(given, path, 0, INT32_MAX), path));
    }

    int64_t Last() const { return m_last; }

private:
    // Only an automatic id can pass INT32_MAX, since given ids are range-checked first. Any repeat
    // of an id, given or automatic, fails. An id below m_last leaves it unchanged.
    int64_t Note(int64_t id, const std::string& path)
    {
        if (id > INT32_MAX)
            Json_Fail(path, std::string("no ") + m_kind + " id left");
        if (!m_used.insert(id).second)
            Json_Fail(path, std::string(m_kind) + " id " + std::to_string(id) + " is used twice");
        m_last = std::max(m_last, id);
        return id;
    }

    const char* m_kind;
    int64_t m_last;
    std::set<int64_t> m_used;
};

// Calls read(item, path, index) for every item of an optional array.
template <class Read>
void ForEachItem(json_object* array, const std::string& path, Read read)
{
    // An absent array reads as empty. Items are passed as json-c gives them, so a JSON null
    // arrives as a null pointer and each caller decides whether that is an empty slot or a fault.
    if (!array)
        return;
    const size_t n = Json_ArrayLength(array, path);
    for (size_t i = 0; i < n; ++i)
        read(Json_ArrayItem(array, i), Json_ItemPath(path, i), i);
}

class CDescriptionReader {
public:
    CDescriptionReader(DataFileDesc& desc, std::string baseDir) : m_desc(desc), m_baseDir(std::move(baseDir)) {}

    void Read(json_object* root)
    {
        // Each top-level key is taken once here or in the readers below, before CheckAllKnown
        // rejects leftovers.
        CJsonFields top(root, "");
        // Objects, rooms and sprites are taken early but read later, after their names are known.
        json_object* objects = top.Take("objects");
        json_object* rooms = top.Take("rooms");
        json_object* sprites = top.Take("sprites");
        // Code comes first because scripts, events, moments, rooms and code_locals all resolve
        // code names against m_codeNames.
        ReadCodeList(top.Take("code"), "code");
        CollectNames(sprites, "sprites", m_spriteNames);
        CollectNames(objects, "objects", m_objectNames);
        // Room names must be known before the header, whose room_order names rooms.
        CollectNames(rooms, "rooms", m_roomNames);
        json_object* header = top.Take("header");
        // The header node is kept so that SettleLastIds can read the last ids once the rooms are
        // read.
        ReadHeader(header, "header");
        ReadOptions(top.Take("options"), "options");
        ReadLanguages(top.Take("languages"), "languages");
        Json_OptInt(top, "texture_page_size", m_desc.texturePageSize);
        ForEachItem(sprites, "sprites", [this](json_object* item, const std::string& path, size_t) {
            // A null sprite slot stays as nullopt so that positions still match the indexes
            // CollectNames gave the names.
            m_desc.sprites.push_back(item ? std::optional(ReadSprite(item, path)) : std::nullopt);
        });
        Description_ReadBackgrounds(top.Take("backgrounds"), "backgrounds", m_desc.backgrounds);
        ReadScripts(top.Take("scripts"), "scripts");
        ReadCodeRefs(top.Take("global_scripts"), "global_scripts", m_desc.globalScripts);
        ReadCodeRefs(top.Take("game_end_scripts"), "game_end_scripts", m_desc.gameEndScripts);
        ForEachItem(top.Take("timelines"), "timelines", [this](json_object* item, const std::string& path, size_t) {
            m_desc.timelines.push_back(item ? std::optional(ReadTimeLine(item, path)) : std::nullopt);
        });
        // Objects are read after all object names are collected, so a parent or collision partner
        // may come later in the array.
        ForEachItem(objects, "objects", [this](json_object* o, const std::string& path, size_t) {
            m_desc.objects.push_back(o ? std::optional(ReadObject(o, path)) : std::nullopt);
        });
        ForEachItem(rooms, "rooms", [this](json_object* r, const std::string& path, size_t) {
            // Rooms hand out instance and tile ids in document order, so moving rooms or instances
            // changes the automatic ids.
            m_desc.rooms.push_back(r ? std::optional(ReadRoom(r, path)) : std::nullopt);
        });
        ReadVariables(top.Take("variables"), "variables");
        ReadFunctions(top.Take("functions"), "functions");
        ReadCodeLocals(top.Take("code_locals"), "code_locals");
        Description_ReadTextureGroups(top.Take("texture_groups"), "texture_groups", m_desc);
        Description_ReadEmbeddedImages(top.Take("embedded_images"), "embedded_images", m_desc);
        Description_ReadSounds(top.Take("sounds"), "sounds", m_desc);
        Description_ReadAudioGroups(top.Take("audio_groups"), "audio_groups", m_desc);
        Description_ReadFonts(top.Take("fonts"), "fonts", m_baseDir, m_desc);
        Description_ReadShaders(top.Take("shaders"), "shaders", m_baseDir, m_desc);
        Description_ReadExtensions(top.Take("extensions"), "extensions", m_desc);
        top.CheckAllKnown();
        // Runs after the rooms, so the counters hold the highest ids in use.
        SettleLastIds(header);
        // Assembly last: it names objects and adds variables, functions and
        // strings to what the description gave.
        if (!m_asm.empty()) {
            try {
                // The callback uses Lookup, so an unknown object name comes back as -1 for the
                // assembler to handle.
                Asm_AssembleAll(m_desc, m_asm, [this](const std::string& name) { return m_objectNames.Lookup(name); });
            } catch (const std::invalid_argument& fault) {
                // Assembly faults are reported under the "code" path, like the other description
                // faults.
                Json_Fail("code", fault.what());
            }
        }
    }

private:
    void CollectNames(json_object* array, const std::string& path, CNameTable& names)
    {
        // The index is the array position, counting null slots, which keeps it aligned with the
        // vectors that hold nullopt for those slots.
        ForEachItem(array, path, [&names](json_object* item, const std::string& itemPath, size_t i) {
            if (!item)
                return;  // an empty slot
            CJsonFields fields(item, itemPath);
            // Every non-null item must have a text name; a name already used in the same table
            // fails.
            names.Add(Json_Text(fields.Require("name"), fields.PathOf("name")), static_cast<int32_t>(i),
                      itemPath);
        });
    }

    void ReadCodeList(json_object* array, const std::string& path)
    {
        ForEachItem(array, path, [this](json_object* item, const std::string& itemPath, size_t i) {
            CodeDesc code;
            // A bare text is just the code entry's name; the object form can also give locals,
            // arguments and assembly.
            if (item && Json_IsText(item)) {
                code.name = Json_Text(item, itemPath);
            } else {
                // Unlike sprites, code entries have no empty slots, because positions here are
                // code indexes that other records store.
                if (!item)
                    Json_Fail(itemPath, "expected a code entry name or object");
                CJsonFields fields(item, itemPath);
                code.name = Json_Text(fields.Require("name"), fields.PathOf("name"));
                Json_OptInt(fields, "locals", code.locals);
                Json_OptInt(fields, "arguments", code.argumentWord);
                // The assembly is only collected here, keyed by this code index; it is assembled
                // at the end of Read.
                if (json_object* text = fields.Take("asm"))
                    m_asm.push_back(AsmSource{static_cast<uint32_t>(i), AsmText(text, fields.PathOf("asm")),
                                              fields.PathOf("asm")});
                fields.CheckAllKnown();
            }
            // The code index is the array position, and duplicate names fail.
            m_codeNames.Add(code.name, static_cast<int32_t>(i), itemPath);
            m_desc.code.push_back(std::move(code));
        });
    }

    // Assembly as one text or as an array of lines.
    static std::string AsmText(json_object* value, const std::string& path)
    {
        // In the array form every line gets a trailing newline, so ["a", "b"] becomes "a\nb\n".
        if (Json_IsText(value))
            return Json_Text(value, path);
        std::string text;
        ForEachItem(value, path, [&text](json_object* line, const std::string& linePath, size_t) {
            text += Json_Text(line, linePath) + "\n";
        });
        return text;
    }

    uint32_t CodeRef(json_object* value, const std::string& path)
    {
        // Failing lookups end the read; a found index is never negative, so the cast is lossless.
        return static_cast<uint32_t>(m_codeNames.Find(value, path));
    }

    // An optional code field: -1 when absent.
    int32_t OptCodeRef(CJsonFields& fields, const char* key)
    {
        // Returns -1 when the key is absent; a given name must exist.
        json_object* v = fields.Take(key);
        return v ? m_codeNames.Find(v, fields.PathOf(key)) : -1;
    }

    void ReadCodeRefs(json_object* array, const std::string& path, std::vector<uint32_t>& out)
    {
        // Every item must name an existing code entry; null items fail.
        ForEachItem(array, path, [&](json_object* item, const std::string& itemPath, size_t) {
            if (!item)
                Json_Fail(itemPath, "expected a code entry name");
            out.push_back(CodeRef(item, itemPath));
        });
    }

    void ReadHeader(json_object* node, const std::string& path)
    {
        if (!node)
            return;
        HeaderDesc& h = m_desc.header;
        CJsonFields f(node, path);
        Json_OptInt(f, "debug", h.debugByte);
        Json_OptInt(f, "bytecode_version", h.bytecodeVersion);
        Json_OptText(f, "game_name", h.gameName);
        Json_OptText(f, "config_name", h.configName);
        Json_OptText(f, "project_name", h.projectName);
        Json_OptText(f, "display_name", h.displayName);
        Json_OptInt(f, "game_id", h.gameId);
        Json_OptInt(f, "object_model", h.objectModel);
        Json_OptInt(f, "window_width", h.windowWidth);
        Json_OptInt(f, "window_height", h.windowHeight);
        Json_OptWord(f, "info_flags", h.infoFlags);
        Json_OptWord(f, "option_low", h.optionLow);
        Json_OptWord(f, "option_high", h.optionHigh);
        Json_OptInt(f, "steam_app_id", h.steamAppId);
        Json_OptFloat(f, "game_speed", h.gameSpeed);
        // These are only taken here so CheckAllKnown accepts them. SettleLastIds reads them from
        // the same node after the rooms.
        f.Take("last_instance_id");  // read once every room has handed out its ids
        f.Take("last_tile_id");
        // Each entry is a room name, resolved to that room's array position.
        ForEachItem(f.Take("room_order"), f.PathOf("room_order"),
                    [this](json_object* item, const std::string& itemPath, size_t) {
                        if (!item)
                            Json_Fail(itemPath, "expected a room name");
                        m_desc.header.roomOrder.push_back(static_cast<uint32_t>(m_roomNames.Find(item, itemPath)));
                    });
        f.CheckAllKnown();
    }

    // The header's last ids default to the highest id the rooms use; a
    // given one below that would hand out ids twice at run time.
    void SettleLastIds(json_object* header)
    {
        // Without given values, the last ids are the highest used, or the bases 100000 and
        // 10000000 when no room has ids.
        m_desc.header.lastInstanceId = static_cast<uint32_t>(m_instanceIds.Last());
        m_desc.header.lastTileId = static_cast<uint32_t>(m_tileIds.Last());
        if (!header)
            return;
        // A fresh field reader on the header node, so the two keys can be taken again.
        CJsonFields f(header, "header");
        SettleLastId(f, "last_instance_id", m_instanceIds.Last(), m_desc.header.lastInstanceId);
        SettleLastId(f, "last_tile_id", m_tileIds.Last(), m_desc.header.lastTileId);
    }

    static void SettleLastId(CJsonFields& f, const char* key, int64_t highestUsed, uint32_t& out)
    {
        json_object* v = f.Take(key);
        if (!v)
            return;
        const int64_t given = Json_Int(v, f.PathOf(key), 0, INT32_MAX);
        // Equal to the highest used is accepted; below it would let the runner reissue an id a
        // room already holds.
        if (given < highestUsed)
            Json_Fail(f.PathOf(key), "below id " + std::to_string(highestUsed) + " used in the rooms");
        out = static_cast<uint32_t>(given);
    }

    void ReadOptions(json_object* node, const std::string& path)
    {
        if (!node)
            return;
        OptionsDesc& o = m_desc.options;
        CJsonFields f(node, path);
        // Only "flagged" or "words" are accepted; flaggedLayout is true for "flagged" only.
        if (json_object* layout = f.Take("layout")) {
            const std::string name = Json_Text(layout, f.PathOf("layout"));
            if (name != "flagged" && name != "words")
                Json_Fail(f.PathOf("layout"), "expected \"flagged\" or \"words\"");
            o.flaggedLayout = name == "flagged";
        }
        // Each known option may be given as a boolean, read through Json_Flag, or as a word, read
        // through Json_Word, and is written through the member pointer into o.
        for (const OptionField& field : Options_Fields()) {
            json_object* v = f.Take(field.name);
            if (v && json_object_is_type(v, json_type_boolean))
                o.*field.member = Json_Flag(v, f.PathOf(field.name));
            else if (v)
                o.*field.member = Json_Word(v, f.PathOf(field.name));
        }
        // Each constant needs both a text name and a text value, kept in document order.
        ForEachItem(f.Take("constants"), f.PathOf("constants"),
                    [&o](json_object* item, const std::string& itemPath, size_t) {
                        if (!item)
                            Json_Fail(itemPath, "expected an object");
                        CJsonFields c(item, itemPath);
                        o.constants.emplace_back(Json_Text(c.Require("name"), c.PathOf("name")),
                                                 Json_Text(c.Require("value"), c.PathOf("value")));
                        c.CheckAllKnown();
                    });
        f.CheckAllKnown();
    }

    void ReadLanguages(json_object* node, const std::string& path)
    {
        if (!node)
            return;
        LanguageTableDesc& table = m_desc.languages;
        CJsonFields f(node, path);
        // Entries are taken before languages regardless of key order in the JSON, so entryIds is
        // complete when each language checks its text count.
        ForEachItem(f.Take("entries"), f.PathOf("entries"), [&table](json_object* item, const std::string& p, size_t) {
            if (!item)
                Json_Fail(p, "expected a text");
            table.entryIds.push_back(Json_Text(item, p));
        });
        ForEachItem(f.Take("languages"), f.PathOf("languages"),
                    [&table](json_object* item, const std::string& p, size_t) {
                        if (!item)
                            Json_Fail(p, "expected an object");
                        // The entry count bounds how many texts a language may give.
                        table.languages.push_back(ReadLanguage(item, p, table.entryIds.size()));
                    });
        f.CheckAllKnown();
    }

    static LanguageDesc ReadLanguage(json_object* node, const std::string& path, size_t entryCount)
    {
        LanguageDesc language;
        CJsonFields f(node, path);
        language.name = Json_Text(f.Require("name"), f.PathOf("name"));
        Json_OptText(f, "region", language.region);
        const std::string textsPath = f.PathOf("texts");
        json_object* texts = f.Take("texts");
        // A language may give fewer texts than entries but not more; with 3 entries, 4 texts fail.
        if (texts && Json_ArrayLength(texts, textsPath) > entryCount)
            Json_Fail(textsPath, "more texts than entries (" + std::to_string(entryCount) + ")");
        ForEachItem(texts, textsPath, [&language](json_object* item, const std::string& p, size_t) {
            // A null text stays nullopt so later texts keep their entry positions.
            language.texts.push_back(item ? std::optional(Json_Text(item, p)) : std::nullopt);
        });
        f.CheckAllKnown();
        return language;
    }

    void ReadScripts(json_object* array, const std::string& path)
    {
        ForEachItem(array, path, [this](json_object* item, const std::string& itemPath, size_t) {
            // A null script is kept as an empty slot so script positions are preserved.
            if (!item) {
                m_desc.scripts.push_back(std::nullopt);
                return;
            }
            CJsonFields f(item, itemPath);
            ScriptDesc script;
            // Both a name and a code name are required.
            script.name = Json_Text(f.Require("name"), f.PathOf("name"));
            script.codeIndex = CodeRef(f.Require("code"), f.PathOf("code"));
            f.CheckAllKnown();
            m_desc.scripts.push_back(std::move(script));
        });
    }

    // A sprite given by name or by index; `otherwise` when absent.
    int32_t OptSpriteRef(CJsonFields& f, const char* key, int32_t otherwise)
    {
        json_object* v = f.Take(key);
        if (!v)
            return otherwise;
        // A text is resolved by sprite name. A number is taken as the index itself and may be any
        // int32.
        if (Json_IsText(v))
            return m_spriteNames.Find(v, f.PathOf(key));
        // The number form allows values such as -1 that no name can produce.
        return static_cast<int32_t>(Json_Int(v, f.PathOf(key), INT32_MIN, INT32_MAX));
    }

    // A number, or one of the names in `names` (whose position is its value).
    template <size_t N>
    static void OptNamedInt(CJsonFields& f, const char* key, const char* const (&names)[N], int32_t& out)
    {
        json_object* v = f.Take(key);
        if (!v)
            return;
        if (!Json_IsText(v)) {
            out = static_cast<int32_t>(Json_Int(v, f.PathOf(key), INT32_MIN, INT32_MAX));
            return;
        }
        const std::string name = Json_Text(v, f.PathOf(key));
        // A name's value is its position in names; with kBoxModes, "manual" gives 2.
        for (size_t i = 0; i < N; ++i)
            if (name == names[i]) {
                out = static_cast<int32_t>(i);
                return;
            }
        // Builds the list of accepted names for the failure message.
        std::string expected;
        for (size_t i = 0; i < N; ++i)
            expected += std::string(i ? ", \"" : "\"") + names[i] + "\"";
        Json_Fail(f.PathOf(key), "expected a number or one of " + expected);
    }

    static SkeletonDesc ReadSkeleton(json_object* node, const std::string& path)
    {
        SkeletonDesc k;
        CJsonFields f(node, path);
        Json_OptInt(f, "version", k.version);
        Json_OptText(f, "json", k.json);
        Json_OptText(f, "atlas", k.atlas);
        ForEachItem(f.Take("pages"), f.PathOf("pages"), [&k](json_object* page, const std::string& pagePath, size_t) {
            // Skeleton pages may not be null.
            if (!page)
                Json_Fail(pagePath, "expected a page");
            CJsonFields p(page, pagePath);
            SkeletonPageDesc d;
            Json_OptInt(p, "width", d.width);
            Json_OptInt(p, "height", d.height);
            Json_OptWord(p, "colour", d.colour);
            p.CheckAllKnown();
            k.pages.push_back(d);
        });
        f.CheckAllKnown();
        return k;
    }

    // A caption: its text alone, or an object with the text (one, or one a
    // frame) and how to draw it.
    static CaptionDesc ReadCaption(json_object* node, const std::string& path)
    {
        CaptionDesc c;
        // A plain text is a caption with one text and the default drawing settings.
        if (Json_IsText(node)) {
            c.texts.push_back(Json_Text(node, path));
            return c;
        }
        CJsonFields f(node, path);
        json_object* text = f.Require("text");
        // The text is either one text or an array of texts.
        if (Json_IsText(text))
            c.texts.push_back(Json_Text(text, f.PathOf("text")));
        else
            ForEachItem(text, f.PathOf("text"), [&c](json_object* item, const std::string& at, size_t) {
                c.texts.push_back(Json_Text(item, at));
            });
        // An empty array is rejected, so a caption always has at least one text.
        if (c.texts.empty())
            Json_Fail(f.PathOf("text"), "expected a text or a list of texts");
        Json_OptWord(f, "colour", c.colour);
        if (json_object* outline = f.Take("outline"))
            c.outline = Json_Word(outline, f.PathOf("outline"));
        Json_OptText(f, "font", c.font);
        Json_OptFloat(f, "size", c.size);
        if (json_object* box = f.Take("box")) {
            const std::string boxPath = f.PathOf("box");
            // The box must have exactly four coordinates, each within 0..32767.
            if (Json_ArrayLength(box, boxPath) != 4)
                Json_Fail(boxPath, "expected [left, top, right, bottom]");
            std::array<int32_t, 4> b{};
            for (size_t i = 0; i < 4; ++i)
                b[i] = static_cast<int32_t>(Json_Int(Json_ArrayItem(box, i), Json_ItemPath(boxPath, i), 0, 32767));
            c.box = b;
        }
        f.CheckAllKnown();
        return c;
    }

    static SpriteDesc ReadSprite(json_object* node, const std::string& path)
    {
        // Names map to their positions, so "precise" collision is 1 and "full" box mode is 1.
        static const char* const kBoxModes[] = {"automatic", "full", "manual"};
        static const char* const kCollisionKinds[] = {"box", "precise", "rotated"};
        SpriteDesc s;
        CJsonFields f(node, path);
        s.name = Json_Text(f.Require("name"), f.PathOf("name"));
        Json_OptInt(f, "width", s.width);
        Json_OptInt(f, "height", s.height);
        Json_OptInt(f, "origin_x", s.originX);
        Json_OptInt(f, "origin_y", s.originY);
        Json_OptInt(f, "frames", s.frameCount);
        Json_OptText(f, "shape", s.shape);
        Json_OptWord(f, "colour", s.colour);
        Json_OptFlag(f, "transparent", s.transparent);
        Json_OptFlag(f, "smooth", s.smooth);
        Json_OptFlag(f, "preload", s.preload);
        OptNamedInt(f, "bbox_mode", kBoxModes, s.bboxMode);
        OptNamedInt(f, "collision", kCollisionKinds, s.collisionKind);
        Json_OptFloat(f, "playback_speed", s.playbackSpeed);
        Json_OptInt(f, "playback_speed_type", s.playbackSpeedType);
        // Json_OptFlag writes a uint32_t, so each bool passes through one and keeps its default
        // when absent.
        uint32_t flag = s.extendedLayout;
        Json_OptFlag(f, "extended_layout", flag);
        s.extendedLayout = flag != 0;
        flag = s.writeMasks;
        Json_OptFlag(f, "write_masks", flag);
        s.writeMasks = flag != 0;
        flag = s.separateMasks;
        Json_OptFlag(f, "separate_masks", flag);
        s.separateMasks = flag != 0;
        // The bbox takes exactly four int32 values, in left, top, right, bottom order.
        if (json_object* box = f.Take("bbox")) {
            const std::string boxPath = f.PathOf("bbox");
            if (Json_ArrayLength(box, boxPath) != 4)
                Json_Fail(boxPath, "expected [left, top, right, bottom]");
            for (size_t i = 0; i < 4; ++i)
                s.bbox[i] = static_cast<int32_t>(
                    Json_Int(Json_ArrayItem(box, i), Json_ItemPath(boxPath, i), INT32_MIN, INT32_MAX));
        }
        // Each mask is an array of row texts. Neither a mask nor a row may be null.
        ForEachItem(f.Take("masks"), f.PathOf("masks"), [&s](json_object* mask, const std::string& maskPath, size_t) {
            if (!mask)
                Json_Fail(maskPath, "expected an array of rows");
            std::vector<std::string> rows;
            ForEachItem(mask, maskPath, [&rows](json_object* row, const std::string& rowPath, size_t) {
                if (!row)
                    Json_Fail(rowPath, "expected a row text");
                rows.push_back(Json_Text(row, rowPath));
            });
            s.masks.push_back(std::move(rows));
        });
        if (json_object* border = f.Take("border"))
            s.border = Json_Word(border, f.PathOf("border"));
        flag = s.frameShading;
        Json_OptFlag(f, "frame_shading", flag);
        s.frameShading = flag != 0;
        if (json_object* caption = f.Take("caption"))
            s.caption = ReadCaption(caption, f.PathOf("caption"));
        // Faults raised by VectorSprite_Put as std::invalid_argument are reported at the vector
        // path.
        if (json_object* vector = f.Take("vector")) {
            try {
                VectorSprite_Put(s, ReadVector(vector, f.PathOf("vector")));
            } catch (const std::invalid_argument& fault) {
                Json_Fail(f.PathOf("vector"), fault.what());
            }
        }
        if (json_object* skeleton = f.Take("skeleton"))
            s.skeleton = ReadSkeleton(skeleton, f.PathOf("skeleton"));
        f.CheckAllKnown();
        return s;
    }

    // A fixed number of numbers.
    template <size_t N, typename T>
    static void ReadNumbers(json_object* node, const std::string& path, std::array<T, N>& out)
    {
        // The array must hold exactly N items.
        if (Json_ArrayLength(node, path) != N)
            Json_Fail(path, "expected " + std::to_string(N) + " numbers");
        for (size_t i = 0; i < N; ++i) {
            json_object* item = Json_ArrayItem(node, i);
            // Floating types take any number. Integer types are range-checked to T, so a uint16_t
            // slot accepts only 0..65535.
            if constexpr (std::is_floating_point_v<T>)
                out[i] = T(Json_Number(item, Json_ItemPath(path, i)));
            else
                out[i] = T(Json_Int(item, Json_ItemPath(path, i), std::numeric_limits<T>::min(),
                                    std::numeric_limits<T>::max()));
        }
    }

    static VectorTrianglesDesc ReadVectorPart(json_object* node, const std::string& path)
    {
        VectorTrianglesDesc part;
        CJsonFields f(node, path);
        Json_OptWord(f, "colour", part.colour);
        // Stroke defaults to off when the key is absent.
        uint32_t stroke = 0;
        Json_OptFlag(f, "stroke", stroke);
        part.stroke = stroke != 0;
        // The gradient is kept so that a bitmap given alongside it can be rejected.
        json_object* gradient = f.Take("gradient");
        if (gradient) {
            CJsonFields gf(gradient, f.PathOf("gradient"));
            Json_OptInt(gf, "kind", part.gradientKind);
            if (json_object* m = gf.Take("matrix"))
                ReadNumbers(m, gf.PathOf("matrix"), part.gradientMatrix);
            // Stops are required once a gradient is given; each is a pair of numbers, position
            // then colour.
            ForEachItem(gf.Require("stops"), gf.PathOf("stops"), [&part](json_object* stop, const std::string& at, size_t) {
                std::array<int64_t, 2> pair{};
                ReadNumbers(stop, at, pair);
                part.gradient.emplace_back(int32_t(pair[0]), uint32_t(pair[1]));
            });
            gf.CheckAllKnown();
        }
        if (json_object* bitmap = f.Take("bitmap")) {
            CJsonFields bf(bitmap, f.PathOf("bitmap"));
            part.bitmapId = int32_t(Json_Int(bf.Require("id"), bf.PathOf("id"), 0, INT32_MAX));
            Json_OptInt(bf, "repeat", part.bitmapRepeat);
            // A bitmap's matrix fills the same gradientMatrix field a gradient would use.
            if (json_object* m = bf.Take("matrix"))
                ReadNumbers(m, bf.PathOf("matrix"), part.gradientMatrix);
            bf.CheckAllKnown();
            // This check runs after the bitmap fields are read, so bitmap faults are reported
            // before this one.
            if (gradient)
                Json_Fail(f.PathOf("bitmap"), "a part is filled by a gradient or a bitmap, not both");
        }
        // Points are read before triangles, so every triangle can be checked against the full
        // point list.
        ForEachItem(f.Require("points"), f.PathOf("points"), [&part](json_object* p, const std::string& at, size_t) {
            part.points.emplace_back();
            ReadNumbers(p, at, part.points.back());
        });
        ForEachItem(f.Require("triangles"), f.PathOf("triangles"),
                    [&part](json_object* t, const std::string& at, size_t) {
                        part.triangles.emplace_back();
                        ReadNumbers(t, at, part.triangles.back());
                        // Each corner must index an existing point; with 3 points, index 3 fails.
                        for (uint16_t i : part.triangles.back())
                            if (i >= part.points.size())
                                Json_Fail(at, "names point " + std::to_string(i) + " of " +
                                                  std::to_string(part.points.size()));
                    });
        f.CheckAllKnown();
        return part;
    }

    static VectorSpriteDesc ReadVector(json_object* node, const std::string& path)
    {
        VectorSpriteDesc v;
        CJsonFields f(node, path);
        Json_OptWord(f, "version", v.version);
        // The check also applies to the default when version is absent.
        if (v.version < 4 || v.version > 8)
            Json_Fail(f.PathOf("version"), "expected 4 to 8");
        Json_OptInt(f, "mask_width", v.maskWidth);
        Json_OptInt(f, "mask_height", v.maskHeight);
        // Bitmaps as colour words (0xAABBGGRR), stored as 4-byte pixels.
        ForEachItem(f.Take("bitmaps"), f.PathOf("bitmaps"), [&v](json_object* bitmap, const std::string& at, size_t) {
            CJsonFields bf(bitmap, at);
            VectorBitmapDesc b;
            Json_OptInt(bf, "id", b.id);
            b.width = int32_t(Json_Int(bf.Require("width"), bf.PathOf("width"), 1, 4096));
            b.height = int32_t(Json_Int(bf.Require("height"), bf.PathOf("height"), 1, 4096));
            const std::string pixelsAt = bf.PathOf("pixels");
            ForEachItem(bf.Require("pixels"), pixelsAt, [&b](json_object* word, const std::string& wat, size_t) {
                const uint32_t c = Json_Word(word, wat);
                b.blocks[0].insert(b.blocks[0].end(),
                                   {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), uint8_t(c >> 24)});
            });
            // A 2 by 3 bitmap needs exactly 6 colours, which is 24 bytes.
            if (b.blocks[0].size() != size_t(b.width) * size_t(b.height) * 4)
                Json_Fail(pixelsAt, "expected " + std::to_string(b.width * b.height) + " colours");
            bf.CheckAllKnown();
            v.bitmaps.push_back(std::move(b));
        });
        ForEachItem(f.Take("shapes"), f.PathOf("shapes"), [&v](json_object* shape, const std::string& at, size_t) {
            CJsonFields sf(shape, at);
            VectorShapeDesc d;
            Json_OptInt(sf, "id", d.id);
            ForEachItem(sf.Take("parts"), sf.PathOf("parts"), [&d](json_object* p, const std::string& pat, size_t) {
                d.parts.push_back(ReadVectorPart(p, pat));
            });
            sf.CheckAllKnown();
            v.shapes.push_back(std::move(d));
        });
        // Each frame is an array of placements, appended to the frame just started.
        ForEachItem(f.Take("frames"), f.PathOf("frames"), [&v](json_object* frame, const std::string& at, size_t) {
            v.frames.emplace_back();
            ForEachItem(frame, at, [&v](json_object* placed, const std::string& pat, size_t) {
                CJsonFields pf(placed, pat);
                VectorPlacementDesc p;
                Json_OptInt(pf, "item", p.item);
                Json_OptInt(pf, "depth", p.depth);
                Json_OptInt(pf, "clip_depth", p.clipDepth);
                Json_OptInt(pf, "visible", p.visible);
                if (json_object* m = pf.Take("multiply"))
                    ReadNumbers(m, pf.PathOf("multiply"), p.multiply);
                if (json_object* a = pf.Take("add"))
                    ReadNumbers(a, pf.PathOf("add"), p.add);
                if (json_object* m = pf.Take("matrix"))
                    ReadNumbers(m, pf.PathOf("matrix"), p.matrix);
                pf.CheckAllKnown();
                v.frames.back().push_back(p);
            });
        });
        f.CheckAllKnown();
        return v;
    }

    ObjectDesc ReadObject(json_object* node, const std::string& path)
    {
        ObjectDesc o;
        CJsonFields f(node, path);
        o.name = Json_Text(f.Require("name"), f.PathOf("name"));
        // When absent, the sprite and mask keep the defaults from ObjectDesc.
        o.sprite = OptSpriteRef(f, "sprite", o.sprite);
        o.mask = OptSpriteRef(f, "mask", o.mask);
        Json_OptFlag(f, "visible", o.visible);
        Json_OptFlag(f, "solid", o.solid);
        Json_OptInt(f, "depth", o.depth);
        Json_OptFlag(f, "persistent", o.persistent);
        // The parent must be given as an object name.
        if (json_object* parent = f.Take("parent"))
            o.parent = m_objectNames.Find(parent, f.PathOf("parent"));
        if (json_object* physics = f.Take("physics"))
            o.physics = ReadObjectPhysics(physics, f.PathOf("physics"));
        // Events keep document order; null events fail.
        ForEachItem(f.Take("events"), f.PathOf("events"), [this, &o](json_object* e, const std::string& p, size_t) {
            if (!e)
                Json_Fail(p, "expected an object");
            o.events.push_back(ReadEvent(e, p));
        });
        f.CheckAllKnown();
        return o;
    }

    static ObjectPhysicsDesc ReadObjectPhysics(json_object* node, const std::string& path)
    {
        ObjectPhysicsDesc p;
        CJsonFields f(node, path);
        Json_OptFlag(f, "enabled", p.enabled);
        Json_OptFlag(f, "sensor", p.sensor);
        Json_OptInt(f, "shape", p.shapeKind);
        Json_OptFloat(f, "density", p.density);
        Json_OptFloat(f, "restitution", p.restitution);
        Json_OptInt(f, "group", p.group);
        Json_OptFloat(f, "linear_damping", p.linearDamping);
        Json_OptFloat(f, "angular_damping", p.angularDamping);
        Json_OptFloat(f, "friction", p.friction);
        Json_OptFlag(f, "awake", p.awake);
        Json_OptFlag(f, "kinematic", p.kinematic);
        ForEachItem(f.Take("points"), f.PathOf("points"), [&p](json_object* item, const std::string& itemPath, size_t) {
            // Each point must be a two-number array; floats are narrowed from the JSON number.
            if (!item || Json_ArrayLength(item, itemPath) != 2)
                Json_Fail(itemPath, "expected a point [x, y]");
            p.points.emplace_back(static_cast<float>(Json_Number(Json_ArrayItem(item, 0), Json_ItemPath(itemPath, 0))),
                                  static_cast<float>(Json_Number(Json_ArrayItem(item, 1), Json_ItemPath(itemPath, 1))));
        });
        f.CheckAllKnown();
        return p;
    }

    EventDesc ReadEvent(json_object* node, const std::string& path)
    {
        EventDesc e;
        CJsonFields f(node, path);
        json_object* type = f.Require("type");
        // A text type is looked up by name; a number must lie in 0..14.
        if (Json_IsText(type)) {
            if (!Event_FindType(Json_Text(type, f.PathOf("type")), e.type))
                Json_Fail(f.PathOf("type"), "unknown event type \"" + Json_Text(type, "") + "\"");
        } else {
            e.type = static_cast<uint32_t>(Json_Int(type, f.PathOf("type"), 0, 14));
        }
        // A sub is optional except for collision events, which need the other object.
        if (json_object* sub = f.Take("sub"))
            e.subNumber = ReadSubNumber(e.type, sub, f.PathOf("sub"));
        else if (e.type == kCollisionEvent)
            Json_Fail(f.PathOf("sub"), "a collision event names the other object");
        // Every event must run a named code entry.
        e.codeIndex = CodeRef(f.Require("code"), f.PathOf("code"));
        f.CheckAllKnown();
        return e;
    }

    int32_t ReadSubNumber(uint32_t type, json_object* sub, const std::string& path)
    {
        // A number is accepted as-is for any event type.
        if (!Json_IsText(sub))
            return static_cast<int32_t>(Json_Int(sub, path, INT32_MIN, INT32_MAX));
        // For collisions a text names an object, giving that object's index.
        if (type == kCollisionEvent)
            return m_objectNames.Find(sub, path);
        int32_t n = 0;
        const std::string name = Json_Text(sub, path);
        // Other types resolve the text through the event name tables for that type.
        if (!Event_FindSubNumber(type, name, n))
            Json_Fail(path, "unknown sub-event \"" + name + "\" for this event type");
        return n;
    }

    RoomDesc ReadRoom(json_object* node, const std::string& path)
    {
        RoomDesc r;
        CJsonFields f(node, path);
        r.name = Json_Text(f.Require("name"), f.PathOf("name"));
        Json_OptText(f, "caption", r.caption);
        Json_OptInt(f, "width", r.width);
        Json_OptInt(f, "height", r.height);
        Json_OptInt(f, "speed", r.speed);
        Json_OptFlag(f, "persistent", r.persistent);
        Json_OptWord(f, "colour", r.colour);
        Json_OptFlag(f, "show_colour", r.showColour);
        r.creationCode = OptCodeRef(f, "creation_code");
        Json_OptFlag(f, "views_enabled", r.viewsEnabled);
        Json_OptFlag(f, "views_clear_screen", r.viewsClearScreen);
        // clear_display defaults to on and is stored inverted: false gives noClearDisplay 1, and
        // true or absent gives 0.
        uint32_t clearDisplay = 1;
        Json_OptFlag(f, "clear_display", clearDisplay);
        r.noClearDisplay = clearDisplay ? 0 : 1;
        if (json_object* physics = f.Take("physics"))
            r.physics = ReadRoomPhysics(physics, f.PathOf("physics"));
        // The four item lists share ReadItems, each with its own member reader.
        ReadItems(f, "backgrounds", r.backgrounds, &CDescriptionReader::ReadBackground);
        ReadItems(f, "views", r.views, &CDescriptionReader::ReadView);
        ReadItems(f, "instances", r.instances, &CDescriptionReader::ReadInstance);
        ReadItems(f, "tiles", r.tiles, &CDescriptionReader::ReadTile);
        Description_ReadLayers(f.Take("layers"), f.PathOf("layers"), r.layers);
        f.CheckAllKnown();
        return r;
    }

    template <class Item>
    void ReadItems(CJsonFields& f, const char* key, std::vector<Item>& out,
                   Item (CDescriptionReader::*read)(json_object*, const std::string&))
    {
        // Absent lists stay empty; null items fail.
        ForEachItem(f.Take(key), f.PathOf(key), [&](json_object* item, const std::string& p, size_t) {
            if (!item)
                Json_Fail(p, "expected an object");
            out.push_back((this->*read)(item, p));
        });
    }

    static RoomPhysicsDesc ReadRoomPhysics(json_object* node, const std::string& path)
    {
        RoomPhysicsDesc p;
        CJsonFields f(node, path);
        Json_OptFlag(f, "enabled", p.enabled);
        Json_OptFloat(f, "gravity_x", p.gravityX);
        Json_OptFloat(f, "gravity_y", p.gravityY);
        Json_OptFloat(f, "pixels_to_metres", p.pixelsToMetres);
        f.CheckAllKnown();
        return p;
    }

    // Moments in ascending time, as the runner looks them up.
    TimeLineDesc ReadTimeLine(json_object* node, const std::string& path)
    {
        TimeLineDesc timeline;
        CJsonFields f(node, path);
        timeline.name = Json_Text(f.Require("name"), f.PathOf("name"));
        ForEachItem(f.Take("moments"), f.PathOf("moments"), [&](json_object* item, const std::string& p, size_t) {
            if (!item)
                Json_Fail(p, "expected an object");
            CJsonFields m(item, p);
            MomentDesc moment;
            // Times must be non-negative.
            moment.time = static_cast<int32_t>(Json_Int(m.Require("time"), m.PathOf("time"), 0, INT32_MAX));
            moment.codeIndex = CodeRef(m.Require("code"), m.PathOf("code"));
            m.CheckAllKnown();
            // Times must strictly increase: 0, 30, 30 fails at the third moment.
            if (!timeline.moments.empty() && moment.time <= timeline.moments.back().time)
                Json_Fail(m.PathOf("time"), "moments must come in ascending time");
            timeline.moments.push_back(moment);
        });
        f.CheckAllKnown();
        return timeline;
    }

    RoomBackgroundDesc ReadBackground(json_object* node, const std::string& path)
    {
        RoomBackgroundDesc b;
        CJsonFields f(node, path);
        Json_OptFlag(f, "visible", b.visible);
        Json_OptFlag(f, "foreground", b.foreground);
        // The background is a plain index here, not a name.
        Json_OptInt(f, "background", b.background);
        Json_OptInt(f, "x", b.x);
        Json_OptInt(f, "y", b.y);
        Json_OptFlag(f, "tile_h", b.tileH);
        Json_OptFlag(f, "tile_v", b.tileV);
        Json_OptInt(f, "speed_x", b.speedX);
        Json_OptInt(f, "speed_y", b.speedY);
        Json_OptFlag(f, "stretch", b.stretch);
        f.CheckAllKnown();
        return b;
    }

    RoomViewDesc ReadView(json_object* node, const std::string& path)
    {
        RoomViewDesc v;
        CJsonFields f(node, path);
        Json_OptFlag(f, "enabled", v.enabled);
        Json_OptInt(f, "view_x", v.viewX);
        Json_OptInt(f, "view_y", v.viewY);
        Json_OptInt(f, "view_w", v.viewW);
        Json_OptInt(f, "view_h", v.viewH);
        Json_OptInt(f, "port_x", v.portX);
        Json_OptInt(f, "port_y", v.portY);
        Json_OptInt(f, "port_w", v.portW);
        Json_OptInt(f, "port_h", v.portH);
        Json_OptInt(f, "border_x", v.borderX);
        Json_OptInt(f, "border_y", v.borderY);
        Json_OptInt(f, "speed_x", v.speedX);
        Json_OptInt(f, "speed_y", v.speedY);
        // The followed object must be given by name.
        if (json_object* follow = f.Take("follow"))
            v.follow = m_objectNames.Find(follow, f.PathOf("follow"));
        f.CheckAllKnown();
        return v;
    }

    RoomInstanceDesc ReadInstance(json_object* node, const std::string& path)
    {
        RoomInstanceDesc i;
        CJsonFields f(node, path);
        // The object is required and must be given by name.
        i.object = m_objectNames.Find(f.Require("object"), f.PathOf("object"));
        Json_OptInt(f, "x", i.x);
        Json_OptInt(f, "y", i.y);
        // The id comes from the shared instance counter, so automatic ids depend on document order
        // across all rooms.
        i.id = m_instanceIds.Take(f.Take("id"), f.PathOf("id"));
        i.creationCode = OptCodeRef(f, "creation_code");
        i.preCreateCode = OptCodeRef(f, "precreate_code");
        Json_OptFloat(f, "scale_x", i.scaleX);
        Json_OptFloat(f, "scale_y", i.scaleY);
        Json_OptFloat(f, "image_speed", i.imageSpeed);
        Json_OptInt(f, "image_index", i.imageIndex);
        Json_OptFloat(f, "rotation", i.rotation);
        // The colour comes from Json_OptBlend.
        i.colour = Json_OptBlend(f);
        f.CheckAllKnown();
        return i;
    }

    RoomTileDesc ReadTile(json_object* node, const std::string& path)
    {
        RoomTileDesc t;
        CJsonFields f(node, path);
        Json_OptInt(f, "x", t.x);
        Json_OptInt(f, "y", t.y);
        Json_OptInt(f, "background", t.background);
        Json_OptInt(f, "left", t.left);
        Json_OptInt(f, "top", t.top);
        Json_OptInt(f, "width", t.width);
        Json_OptInt(f, "height", t.height);
        Json_OptInt(f, "depth", t.depth);
        // Tiles draw from their own counter, separate from instances.
        t.id = m_tileIds.Take(f.Take("id"), f.PathOf("id"));
        Json_OptFloat(f, "scale_x", t.scaleX);
        Json_OptFloat(f, "scale_y", t.scaleY);
        t.colour = Json_OptBlend(f);
        f.CheckAllKnown();
        return t;
    }

    void ReadVariables(json_object* node, const std::string& path)
    {
        if (!node)
            return;
        CJsonFields f(node, path);
        Json_OptInt(f, "global_count", m_desc.globalVariableCount);
        Json_OptInt(f, "instance_count", m_desc.instanceVariableCount);
        Json_OptInt(f, "local_count", m_desc.localVariableCount);
        ForEachItem(f.Take("entries"), f.PathOf("entries"), [this](json_object* item, const std::string& p, size_t) {
            if (!item)
                Json_Fail(p, "expected an object");
            CJsonFields v(item, p);
            VariableDesc var;
            var.name = Json_Text(v.Require("name"), v.PathOf("name"));
            // Scope is required, either as a name or as a number.
            var.scope = ReadScope(v.Require("scope"), v.PathOf("scope"));
            // The id keeps its VariableDesc default when absent.
            Json_OptInt(v, "id", var.id);
            v.CheckAllKnown();
            m_desc.variables.push_back(std::move(var));
        });
        f.CheckAllKnown();
    }

    static int32_t ReadScope(json_object* value, const std::string& path)
    {
        struct ScopeName {
            const char* name;
            int32_t scope;
        };
        // Each name maps to a fixed negative scope number; a numeric scope is passed through as
        // any int32.
        static constexpr ScopeName kScopes[] = {
            {"instance", -1}, {"global", -5}, {"lookup", -6}, {"local", -7},
        };
        if (!Json_IsText(value))
            return static_cast<int32_t>(Json_Int(value, path, INT32_MIN, INT32_MAX));
        const std::string name = Json_Text(value, path);
        for (const ScopeName& s : kScopes)
            if (name == s.name)
                return s.scope;
        Json_Fail(path, "expected \"instance\", \"global\", \"lookup\", \"local\" or a number");
    }

    void ReadFunctions(json_object* array, const std::string& path)
    {
        ForEachItem(array, path, [this](json_object* item, const std::string& p, size_t) {
            if (!item)
                Json_Fail(p, "expected a function name");
            // Only the name is read; the second member is left empty.
            m_desc.functions.push_back({Json_Text(item, p), {}});
        });
    }

    void ReadCodeLocals(json_object* array, const std::string& path)
    {
        ForEachItem(array, path, [this](json_object* item, const std::string& p, size_t) {
            if (!item)
                Json_Fail(p, "expected an object");
            CJsonFields f(item, p);
            CodeLocalsDesc entry;
            // ReadCodeList has already run, so the resolved index is valid in m_desc.code; the
            // entry stores the code's name, not its index.
            entry.codeName = m_desc.code[CodeRef(f.Require("code"), f.PathOf("code"))].name;
            ForEachItem(f.Take("locals"), f.PathOf("locals"), [&entry](json_object* name, const std::string& np, size_t) {
                // Local names must be texts.
                if (!name)
                    Json_Fail(np, "expected a text");
                entry.locals.push_back(Json_Text(name, np));
            });
            f.CheckAllKnown();
            m_desc.codeLocals.push_back(std::move(entry));
        });
    }

    DataFileDesc& m_desc;
    std::string m_baseDir;
    // Code entry names map to their positions in m_desc.code.
    CNameTable m_codeNames{"code entry"};
    // Filled by ReadCodeList and handed to the assembler at the end of Read.
    std::vector<AsmSource> m_asm{};
    CNameTable m_objectNames{"object"};
    CNameTable m_roomNames{"room"};
    CNameTable m_spriteNames{"sprite"};
    // The counters start at the bases and keep every id seen, across all rooms.
    CIdCounter m_instanceIds{"instance", kFirstInstanceId};
    CIdCounter m_tileIds{"tile", kFirstTileId};
};

// Releases the reference held on a parsed json-c value.
struct JsonDeleter {
    void operator()(json_object* o) const { json_object_put(o); }
};

// Frees the json-c tokener when parsing ends, on success or failure.
struct TokenerDeleter {
    void operator()(json_tokener* t) const { json_tokener_free(t); }
};

// Parses the whole text as one JSON value; a fault names its line.
std::unique_ptr<json_object, JsonDeleter> ParseJson(const std::string& text)
{
    std::unique_ptr<json_tokener, TokenerDeleter> tokener(json_tokener_new());
    if (!tokener)
        throw std::bad_alloc();
    // The length includes the terminating NUL, so the tokener sees the end of input and completes
    // a top-level value.
    json_object* root = json_tokener_parse_ex(tokener.get(), text.c_str(), static_cast<int>(text.size() + 1));
    const json_tokener_error status = json_tokener_get_error(tokener.get());
    if (status != json_tokener_success || !root) {
        json_object_put(root);
        const size_t at = std::min(json_tokener_get_parse_end(tokener.get()), text.size());
        const long line = 1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n');
        throw CDescriptionError("line " + std::to_string(line),
                                std::string("not valid JSON: ") + json_tokener_error_desc(status));
    }
    std::unique_ptr<json_object, JsonDeleter> owned(root);
    // After a successful parse, only spaces, tabs and line breaks may follow the value.
    const size_t end = std::min(json_tokener_get_parse_end(tokener.get()), text.size());
    const size_t rest = text.find_first_not_of(" \t\r\n", end);
    if (rest != std::string::npos) {
        const long line = 1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(rest), '\n');
        throw CDescriptionError("line " + std::to_string(line), "text after the end of the description");
    }
    return owned;
}

}  // namespace

bool Description_Parse(const std::string& text, DataFileDesc& desc, std::string& error, const std::string& baseDir)
{
    try {
        // The limit keeps text.size() + 1 within the int length passed to the tokener.
        if (text.size() >= static_cast<size_t>(INT32_MAX))
            throw CDescriptionError("", "description too large");
        auto root = ParseJson(text);
        // The reader fills desc directly, so on failure desc may hold what was read before the
        // fault.
        CDescriptionReader(desc, baseDir).Read(root.get());
        return true;
    } catch (const CDescriptionError& e) {
        error = e.what();
        return false;
    }
}

}  // namespace datafile
