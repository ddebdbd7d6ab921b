#!/usr/bin/env python3
"""Turns the game's manifest (content/game.json and the files it includes)
into what the build needs:

  description.json  the data-file writer's description (make-datafile turns
                    it into data.win)
  GameTable.cpp     the table of routine names and functions, the game
                    variable references, and a function doing nothing for
                    every routine not built yet
  GameVariables.h   the game variable references by name (namespace gv)
  GameAssets.h      the indexes of the game's assets by name (obj::, scr::,
                    spr::, rm::, snd::, fnt::, shd::, tl::)
  placeholders.txt  every routine not built yet, with its "folder" key (where
                    its behaviour is defined)
  defaults.txt      assets that objects name but content/ does not describe,
                    and the placeholder each got
  GameHandles.cpp   the one definition of every built-in function and
                    variable reference (bi::, bv::) that the game's sources
                    declare with GAME_BUILTIN / GAME_BUILTIN_VARIABLE
  GameTestHandles.cpp
                    the same for the names only the other source folders
                    (the game's tests and benchmarks) declare

Usage: make_game.py MANIFEST OUTPUT_FOLDER [GAME_SOURCES [OTHER_SOURCES...]]

The declarations are only declarations (extern), so that files compiled
together in one batch may repeat them; the sources folders are scanned for
them, every .cpp and .h below, one declaration a line.

A file is rewritten only when its text changes, so an edit that leaves the
routine table alone recompiles nothing. A fault in the manifest prints one
line naming the file and the entry, and exits with 1.
"""

import json
import os
import re
import sys

# Event type names as routine names spell them, by type number.
EVENT_TYPES = [
    "Create", "Destroy", "Alarm", "Step", "Collision", "Keyboard", "Mouse", "Other",
    "Draw", "KeyPress", "KeyRelease", "Trigger", "CleanUp", "Gesture", "PreCreate",
]
PRE_CREATE = 14

# The keys this tool turns into routines and records; every other key of the
# manifest goes to the writer's description as it is.
OWN_KEYS = {"include", "scripts", "objects", "rooms", "timelines", "extension_scripts",
            "global_scripts", "variables", "default_sprite"}

CPP_KEYWORDS = {
    "alignas", "alignof", "and", "and_eq", "asm", "auto", "bitand", "bitor", "bool", "break", "case",
    "catch", "char", "class", "compl", "concept", "const", "consteval", "constexpr", "constinit",
    "const_cast", "continue", "co_await", "co_return", "co_yield", "decltype", "default", "delete", "do",
    "double", "dynamic_cast", "else", "enum", "explicit", "export", "extern", "false", "float", "for",
    "friend", "goto", "if", "inline", "int", "long", "mutable", "namespace", "new", "noexcept", "not",
    "not_eq", "nullptr", "operator", "or", "or_eq", "private", "protected", "public", "register",
    "reinterpret_cast", "requires", "return", "short", "signed", "sizeof", "static", "static_assert",
    "static_cast", "struct", "switch", "template", "this", "thread_local", "throw", "true", "try",
    "typedef", "typeid", "typename", "union", "unsigned", "using", "virtual", "void", "volatile",
    "wchar_t", "while", "xor", "xor_eq",
}

IDENTIFIER = re.compile(r"^[A-Za-z_][A-Za-z0-9_]*$")

# The runtime's built-in variables (x, depth, alarm, room, ...): their names
# resolve to the built-in table before any game variable, so a game variable
# of that name would never be reached. tests/game checks the list against
# the runtime's own table.
BUILTIN_VARIABLES_FILE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "builtin_variables.txt")


def builtin_variables():
    with open(BUILTIN_VARIABLES_FILE, encoding="utf-8") as f:
        return {line.strip() for line in f if line.strip() and not line.startswith("#")}


class ManifestError(Exception):
    pass


def fail(where, message):
    raise ManifestError(f"{where}: {message}")


def load_manifest(path):
    """The manifest with its included files merged in; a key given twice is
    an error, so two files never silently fight over one list."""
    with open(path, encoding="utf-8") as f:
        try:
            manifest = json.load(f)
        except json.JSONDecodeError as e:
            fail(path, f"not valid JSON: {e}")
    origin = {key: path for key in manifest}
    folder = os.path.dirname(path)
    for name in manifest.get("include", []):
        included_path = os.path.join(folder, name)
        try:
            with open(included_path, encoding="utf-8") as f:
                part = json.load(f)
        except OSError as e:
            fail(path, f"cannot read included file {name}: {e.strerror}")
        except json.JSONDecodeError as e:
            fail(included_path, f"not valid JSON: {e}")
        if not isinstance(part, dict):
            fail(included_path, "expected an object")
        for key, value in part.items():
            if key in manifest:
                fail(included_path, f'"{key}" is given already in {origin[key]}')
            manifest[key] = value
            origin[key] = included_path
    return manifest, origin


class Routine:
    def __init__(self, name, shape, folder, built):
        self.name = name
        self.shape = shape  # "script" or "code"
        self.folder = folder
        self.built = built


class Generator:
    def __init__(self, manifest, origin):
        self.m = manifest
        self.origin = origin
        self.routines = []
        self.names = set()
        self.defaults = []

    def where(self, key):
        return self.origin.get(key, "manifest") + f": {key}"

    def add_routine(self, where, name, shape, entry):
        if not IDENTIFIER.match(name):
            fail(where, f'routine name "{name}" is not an identifier')
        if name in self.names:
            fail(where, f'routine "{name}" is listed twice')
        built = entry.get("built", False) if isinstance(entry, dict) else False
        folder = entry.get("folder", "") if isinstance(entry, dict) else ""
        if built not in (True, False):
            fail(where, '"built" must be true or false')
        self.names.add(name)
        self.routines.append(Routine(name, shape, folder, built))
        return name

    def indexed(self, key, what):
        """A list whose entries carry their own index, checked against the
        position so that a line moved by a merge is caught."""
        items = self.m.get(key, [])
        for i, item in enumerate(items):
            if not isinstance(item, dict) or "name" not in item:
                fail(self.where(key) + f"[{i}]", f"expected a {what} with a name")
            if item.get("index", i) != i:
                fail(self.where(key) + f"[{i}]", f'{what} "{item["name"]}" says index {item["index"]}')
        return items

    def caption_texts(self, desc):
        """A sprite caption may name its words by text key ("key": "unlock"):
        they are looked up in the English text table beside the manifest
        (lang/en.txt), so that the art says what the game's own texts say."""
        table = None
        for i, sprite in enumerate(desc.get("sprites", [])):
            caption = sprite.get("caption") if isinstance(sprite, dict) else None
            if not isinstance(caption, dict) or "key" not in caption:
                continue
            where = self.where("sprites") + f"[{i}].caption"
            if table is None:
                path = os.path.join(os.path.dirname(self.origin.get("sprites", "")), "lang", "en.txt")
                try:
                    with open(path, encoding="utf-8") as f:
                        lines = f.read().splitlines()
                except OSError as e:
                    fail(where, f"cannot read the text table {path}: {e.strerror}")
                table = dict(line.split("=", 1) for line in lines if "=" in line)
            keys = caption.pop("key")
            texts = []
            for key in keys if isinstance(keys, list) else [keys]:
                if key not in table:
                    fail(where, f'text key "{key}" is not in the English text table')
                texts.append(table[key].replace("\\n", "\n").strip())
            if "text" in caption:
                fail(where, 'a caption takes "key" or "text", not both')
            caption["text"] = texts if isinstance(keys, list) else texts[0]

    def build(self):
        desc = {k: v for k, v in self.m.items() if k not in OWN_KEYS}
        self.caption_texts(desc)
        scripts = self.indexed("scripts", "script")
        objects = self.indexed("objects", "object")
        rooms = self.indexed("rooms", "room")
        object_index = {o["name"]: i for i, o in enumerate(objects)}
        if len(object_index) != len(objects):
            fail(self.where("objects"), "two objects share a name")
        sprite_index = {s["name"]: i for i, s in enumerate(desc.get("sprites", [])) if s}

        desc_scripts = []
        for i, s in enumerate(scripts):
            code = self.add_routine(self.where("scripts") + f"[{i}]", "kwl_Script_" + s["name"], "script", s)
            desc_scripts.append({"name": s["name"], "code": code})

        desc_objects = []
        for i, o in enumerate(objects):
            desc_objects.append(self.object(i, o, object_index, sprite_index, desc))

        desc_timelines = []
        for t, timeline in enumerate(self.m.get("timelines", [])):
            where = self.where("timelines") + f"[{t}]"
            moments = []
            for n, moment in enumerate(timeline.get("moments", [])):
                code = self.add_routine(where + f".moments[{n}]", f"Timeline_{timeline['name']}_{n}", "code", moment)
                moments.append({"time": moment["time"], "code": code})
            desc_timelines.append({"name": timeline["name"], "moments": moments})

        desc_rooms = []
        for i, r in enumerate(rooms):
            desc_rooms.append(self.room(i, r))

        # The extension's hooks are found by script name when the game starts
        # and ends: they follow the numbered scripts in the script list.
        hooks = set()
        for i, e in enumerate(self.m.get("extension_scripts", [])):
            code = self.add_routine(self.where("extension_scripts") + f"[{i}]", e["name"], "script", e)
            desc_scripts.append({"name": e["name"], "code": code})
            hooks.add(e["name"])
        self.check_extension_hooks(desc.get("extensions", []), hooks)

        global_codes = []
        for i, g in enumerate(self.m.get("global_scripts", [])):
            global_codes.append(self.add_routine(self.where("global_scripts") + f"[{i}]",
                                                 f"kwl_GlobalScript_{i}", "code", g))

        desc["code"] = [r.name for r in self.routines]
        desc["scripts"] = desc_scripts
        desc["objects"] = desc_objects
        desc["rooms"] = desc_rooms
        if desc_timelines:
            desc["timelines"] = desc_timelines
        desc["global_scripts"] = global_codes
        header = dict(desc.get("header", {}))
        if "room_order" not in header:
            header["room_order"] = [r["name"] for r in rooms if not r.get("reserved")]
        desc["header"] = header
        variables = self.variables()
        desc["variables"] = {"global_count": len(variables), "instance_count": len(variables)}
        self.variables = variables
        self.assets = self.asset_lists(desc, objects, rooms, scripts)
        return desc

    def asset_lists(self, desc, objects, rooms, scripts):
        """Each asset kind's names by index, as the data file lists them:
        scripts with the extension scripts after the numbered ones, sprites
        with the defaults appended. A reserved entry or a gap keeps its
        place but gets no name."""
        def names(key, items):
            out = []
            for i, item in enumerate(items):
                name = item.get("name") if isinstance(item, dict) and not item.get("reserved") else None
                if name is not None and not IDENTIFIER.match(name):
                    fail(self.where(key) + f"[{i}]", f'"{name}" is not an identifier')
                out.append(name)
            named = [n for n in out if n is not None]
            if len(set(named)) != len(named):
                fail(self.where(key), "two entries share a name")
            return out
        return [
            ("obj", "objects", names("objects", objects)),
            ("scr", "scripts", names("scripts", scripts + self.m.get("extension_scripts", []))),
            ("spr", "sprites", names("sprites", desc.get("sprites", []))),
            ("rm", "rooms", names("rooms", rooms)),
            ("snd", "sounds", names("sounds", desc.get("sounds", []))),
            ("fnt", "fonts", names("fonts", desc.get("fonts", []))),
            ("shd", "shaders", names("shaders", desc.get("shaders", []))),
            ("tl", "timelines", names("timelines", self.m.get("timelines", []))),
        ]

    def check_extension_hooks(self, packages, hooks):
        """Every start and end hook of the extension record names one of the
        extension scripts: a hook found nowhere stops the game at start."""
        for p, package in enumerate(packages):
            for f, file in enumerate((package or {}).get("files", [])):
                for key in ("init", "final"):
                    name = (file or {}).get(key)
                    if name and name not in hooks:
                        fail(self.where("extensions") + f"[{p}].files[{f}]",
                             f'the {key} hook "{name}" is no extension script')

    def sprite_ref(self, where, value, sprite_index, desc):
        """A sprite by name; a name content/ does not describe gets the
        default placeholder sprite, appended and listed."""
        if value is None or isinstance(value, int):
            return -1 if value is None else value
        if value not in sprite_index:
            default = dict(self.m.get("default_sprite", {"width": 16, "height": 16}))
            default["name"] = value
            desc.setdefault("sprites", []).append(default)
            sprite_index[value] = len(desc["sprites"]) - 1
            self.defaults.append(f"sprite {value}: {default.get('width', 16)} x {default.get('height', 16)} "
                                 f"placeholder (first named by {where})")
        return value

    def object(self, i, o, object_index, sprite_index, desc):
        where = self.where("objects") + f"[{i}] {o['name']}"
        out = {"name": o["name"]}
        for key in ("visible", "solid", "depth", "persistent"):
            if key in o:
                out[key] = o[key]
        if o.get("parent") is not None:
            if o["parent"] not in object_index:
                fail(where, f'parent "{o["parent"]}" is no object')
            out["parent"] = o["parent"]
        for key in ("sprite", "mask"):
            if o.get(key) is not None:
                out[key] = self.sprite_ref(where, o[key], sprite_index, desc)
        events = []
        listed = o.get("events", [])
        for n, e in enumerate(listed):
            ew = where + f".events[{n}]"
            match = re.match(r"^([A-Za-z]+)_(.+)$", e.get("event", ""))
            if not match or match.group(1) not in EVENT_TYPES:
                fail(ew, f'"{e.get("event")}" is not an event such as "Create_0"')
            kind = EVENT_TYPES.index(match.group(1))
            sub = match.group(2)
            if kind == 4:
                if sub not in object_index:
                    fail(ew, f'collision with "{sub}", which is no object')
            elif not re.match(r"^\d+$", sub):
                fail(ew, f'"{sub}" is not an event number')
            else:
                sub = int(sub)
            if kind == PRE_CREATE and n != len(listed) - 1:
                fail(ew, "the pre-create event comes last")
            code = self.add_routine(ew, f"kwl_Object_{o['name']}_{match.group(1)}_{sub}", "code", e)
            events.append({"type": kind, "sub": sub, "code": code})
        if events:
            out["events"] = events
        return out

    def room(self, i, r):
        where = self.where("rooms") + f"[{i}] {r['name']}"
        out = {k: v for k, v in r.items() if k not in ("index", "folder", "reserved", "creation_code", "instances")}
        if r.get("creation_code") is not None:
            out["creation_code"] = self.add_routine(where, f"kwl_Room_{r['name']}_Create", "code", r["creation_code"])
        instances = []
        for n, inst in enumerate(r.get("instances", [])):
            placed = {k: v for k, v in inst.items() if k != "creation_code"}
            if inst.get("creation_code") is not None:
                placed["creation_code"] = self.add_routine(where + f".instances[{n}]",
                                                           f"kwl_RoomCC_{r['name']}_{n}_Create", "code",
                                                           inst["creation_code"])
            instances.append(placed)
        if instances:
            out["instances"] = instances
        return out

    def variables(self):
        """The game variables in slot order, as (name, reserved) pairs. A
        reserved slot holds a place the game's code never names, so that
        every other variable keeps its slot."""
        key = "variables"
        builtins = builtin_variables()
        out = []
        for i, v in enumerate(self.m.get(key, [])):
            where = self.where(key) + f"[{i}]"
            if not isinstance(v, dict) or "name" not in v:
                fail(where, "expected a variable with a name")
            if v.get("slot", i) != i:
                fail(where, f'variable "{v["name"]}" says slot {v["slot"]}')
            if not IDENTIFIER.match(v["name"]):
                fail(where, f'"{v["name"]}" is not an identifier')
            if v["name"] in builtins:
                fail(where, f'"{v["name"]}" is a built-in variable, not a game variable')
            reserved = v.get("reserved", False)
            if reserved not in (True, False):
                fail(where, '"reserved" must be true or false')
            out.append((v["name"], reserved))
        if len({name for name, _ in out}) != len(out):
            fail(self.where(key), "a variable is listed twice")
        return out

def cpp_name(name):
    return name + "_" if name in CPP_KEYWORDS else name


SCRIPT_SHAPE = "RValue& {}(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)"
CODE_SHAPE = "void {}(CInstance* self, CInstance* other)"
SCRIPT_PLACEHOLDER = "RValue& {}(CInstance*, CInstance*, RValue& result, int, RValue**) {{ return game::Placeholder(result); }}"
CODE_PLACEHOLDER = "void {}(CInstance*, CInstance*) {{}}"


def table_source(gen):
    out = [
        "// Generated by tools/gamegen/make_game.py from content/: do not edit.",
        '#include "game/GameTable.h"',
        "",
        '#include "game/GameApi.h"',
        '#include "game/GameVariables.h"',
        "",
        "namespace gv {",
    ]
    for name, reserved in gen.variables:
        if not reserved:
            out.append(f'CodeVariableRef {cpp_name(name)}{{"{name}", -1}};')
    out += ["}  // namespace gv", "", "namespace {", "// Slots no code names: they only keep the slots after them in place."]
    for slot, (name, reserved) in enumerate(gen.variables):
        if reserved:
            out.append(f'CodeVariableRef reservedVariable{slot}{{"{name}", -1}};')
    out += ["}  // namespace", "", "CodeVariableRef* const GameVariableList[] = {"]
    for slot, (name, reserved) in enumerate(gen.variables):
        out.append(f"    &reservedVariable{slot}," if reserved else f"    &gv::{cpp_name(name)},")
    out += ["    nullptr,", "};", f"const int32_t GameVariableCount = {len(gen.variables)};", ""]
    out.append("// Routines built in game/.")
    for r in gen.routines:
        if r.built:
            shape = SCRIPT_SHAPE if r.shape == "script" else CODE_SHAPE
            out.append(shape.format(r.name) + ";")
    out += ["", "// Routines still to be built: they do nothing, and scripts answer 0."]
    for r in gen.routines:
        if not r.built:
            out.append((SCRIPT_PLACEHOLDER if r.shape == "script" else CODE_PLACEHOLDER).format(r.name))
    out += ["", "const CompiledFunctionPair GameRoutineTable[] = {"]
    for r in gen.routines:
        out.append(f'    {{"{r.name}", {r.name}}},')
    out += ["};", f"const int32_t GameRoutineCount = {len(gen.routines)};", ""]
    return "\n".join(out)


def variables_header(gen):
    out = [
        "// Generated by tools/gamegen/make_game.py from content/: do not edit.",
        "// The game's own variables, one reference each, in slot order; the load",
        "// writes each id once.",
        "#pragma once",
        "",
        '#include "runner/core/CodeLink.h"',
        "",
        "namespace gv {",
    ]
    for slot, (name, reserved) in enumerate(gen.variables):
        if not reserved:
            out.append(f"extern CodeVariableRef {cpp_name(name)};  // slot {slot}")
    out += ["}  // namespace gv", ""]
    return "\n".join(out)


def assets_header(gen):
    out = [
        "// Generated by tools/gamegen/make_game.py from content/: do not edit.",
        "// The game's assets by name: each is its index in the data file's list of",
        "// its kind. Game code names assets through these, never by number.",
        "#pragma once",
        "",
        "#include <cstdint>",
    ]
    for namespace, kind, names in gen.assets:
        out += ["", f"// {kind}", f"namespace {namespace} {{"]
        for index, name in enumerate(names):
            if name is not None:
                out.append(f"inline constexpr int32_t {cpp_name(name)} = {index};")
        out.append(f"}}  // namespace {namespace}")
    out.append("")
    return "\n".join(out)


def placeholder_list(gen):
    waiting = [r for r in gen.routines if not r.built]
    out = [f"# {len(waiting)} of {len(gen.routines)} routines are placeholders (routine, folder)"]
    out += [f"{r.name} {r.folder or '-'}" for r in waiting]
    return "\n".join(out) + "\n"


HANDLE_DECLARATION = re.compile(r"^[ \t]*GAME_BUILTIN(_VARIABLE)?\([ \t]*([A-Za-z_][A-Za-z0-9_]*)[ \t]*\)", re.M)


def declared_handles(folders):
    """The built-in function and variable names declared in the sources
    below the folders, as two sorted lists."""
    functions, variables = set(), set()
    for folder in folders:
        for root, dirs, files in os.walk(folder):
            dirs.sort()
            for name in sorted(files):
                if not name.endswith((".cpp", ".h")):
                    continue
                with open(os.path.join(root, name), encoding="utf-8") as f:
                    for match in HANDLE_DECLARATION.finditer(f.read()):
                        (variables if match.group(1) else functions).add(match.group(2))
    return sorted(functions), sorted(variables)


def handles_source(functions, variables, what):
    # The references register themselves as they are built, at static
    # initialisation; the load reads the list only once the program runs.
    out = [
        "// Generated by tools/gamegen/make_game.py: do not edit.",
        f"// The one definition of every built-in reference {what} declare.",
        '#include "game/GameApi.h"',
        "",
        "namespace bi {",
    ]
    out += [f'::game::Builtin {name}{{"{name}"}};' for name in functions]
    out += ["}  // namespace bi", "", "namespace bv {"]
    out += [f'::game::Variable {name}{{"{name}"}};' for name in variables]
    out += ["}  // namespace bv", ""]
    return "\n".join(out)


def write_if_changed(path, text):
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    except OSError:
        pass
    with open(path + ".tmp", "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(path + ".tmp", path)


def main(argv):
    if len(argv) < 3:
        print("usage: make_game.py MANIFEST OUTPUT_FOLDER [GAME_SOURCES [OTHER_SOURCES...]]", file=sys.stderr)
        return 2
    manifest_path, folder = argv[1], argv[2]
    game_functions, game_variables = declared_handles(argv[3:4])
    all_functions, all_variables = declared_handles(argv[3:])
    other_functions = sorted(set(all_functions) - set(game_functions))
    other_variables = sorted(set(all_variables) - set(game_variables))
    try:
        manifest, origin = load_manifest(manifest_path)
        gen = Generator(manifest, origin)
        desc = gen.build()
    except ManifestError as e:
        print(f"make_game: {e}", file=sys.stderr)
        return 1
    except (KeyError, TypeError, ValueError) as e:
        print(f"make_game: {manifest_path}: malformed entry ({e!r})", file=sys.stderr)
        return 1
    os.makedirs(os.path.join(folder, "game"), exist_ok=True)
    write_if_changed(os.path.join(folder, "description.json"), json.dumps(desc, indent=1) + "\n")
    write_if_changed(os.path.join(folder, "game", "GameTable.cpp"), table_source(gen))
    write_if_changed(os.path.join(folder, "game", "GameVariables.h"), variables_header(gen))
    write_if_changed(os.path.join(folder, "game", "GameAssets.h"), assets_header(gen))
    write_if_changed(os.path.join(folder, "placeholders.txt"), placeholder_list(gen))
    write_if_changed(os.path.join(folder, "defaults.txt"), "\n".join(gen.defaults) + ("\n" if gen.defaults else ""))
    write_if_changed(os.path.join(folder, "game", "GameHandles.cpp"),
                     handles_source(game_functions, game_variables, "the game's sources"))
    write_if_changed(os.path.join(folder, "game", "GameTestHandles.cpp"),
                     handles_source(other_functions, other_variables, "only the game's tests and benchmarks"))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
