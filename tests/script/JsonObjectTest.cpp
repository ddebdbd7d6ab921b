// The JSON object: parsed values (null as undefined, true as 1), the two
// syntax errors, nesting bounds, keys that would name reserved slots,
// stringify of objects and primitives, cycles as TypeError (also through
// json_encode), names not interned by reads, and a round trip in a real
// game run.
#include <gmock/gmock.h>

#include <chrono>
#include <sstream>
#include <string>

#include <json-c/json.h>

#include "runner/core/BuiltinTable.h"
#include "runner/object/VariableNames.h"
#include "runner/script/JsonObject.h"
#include "runner/script/ScriptArray.h"
#include "runner/script/StringObject.h"
#include "runner/support/DSList.h"
#include "runner/support/DSMap.h"
#include "runner/support/Json.h"
#include "runner/support/JsonEncode.h"
#include "tests/common/AsmCalls.h"
#include "tests/common/AsmGame.h"
#include "tests/common/CallBuiltin.h"
#include "tests/script/DataObjectTestSupport.h"
#include "tests/vm/VmTestSupport.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using JsonObject = DataObjectFixture;

RValue Parse(DataObjectFixture& fixture, const std::string& text)
{
    return fixture.CallGlobal("JSON", "parse", {ScriptFixture::Text(text.c_str())});
}

std::string Stringify(DataObjectFixture& fixture, const RValue& value)
{
    RValue text = fixture.CallGlobal("JSON", "stringify", {value});
    return DataObjectFixture::Threw() ? DataObjectFixture::Thrown() : DataObjectFixture::TextOf(text);
}

TEST_F(JsonObject, ScalarsMapAsTheEngineDoes)
{
    const struct {
        const char* text;
        uint32_t kind;
        double number;
        const char* string;
    } cases[] = {
        {"null", VALUE_UNDEFINED, 0, nullptr},
        {"true", VALUE_NUMBER, 1, nullptr},
        {"false", VALUE_NUMBER, 0, nullptr},
        {"1", VALUE_NUMBER, 1, nullptr},
        {" -2.5e3 ", VALUE_NUMBER, -2500, nullptr},
        {"9007199254740993", VALUE_NUMBER, 9007199254740992.0, nullptr},
        {"\"a\\u00e9\\n\"", VALUE_STRING, 0, "a\xC3\xA9\n"},
    };
    for (const auto& c : cases) {
        RValue value = Parse(*this, c.text);
        EXPECT_FALSE(Threw()) << c.text << ": " << Thrown();
        ASSERT_EQ(Value_Kind(&value), c.kind) << c.text;
        if (c.kind == VALUE_NUMBER) {
            EXPECT_EQ(value.val, c.number) << c.text;
        }
        if (c.string != nullptr) {
            EXPECT_EQ(TextOf(value), c.string);
        }
    }
}

TEST_F(JsonObject, ObjectsBecomePlainObjectsWithEnumerableProperties)
{
    RValue value = Parse(*this, R"({"a": 1, "b": {"c": "deep"}, "a": 2, "": true})");
    ASSERT_EQ(Value_Kind(&value), VALUE_OBJECT) << Thrown();
    VXObjectBase* object = value.pObject;
    EXPECT_EQ(object->m_prototype, JS_Prototypes.object);
    RValue a;
    JS_GetProperty(object, &a, "a");
    EXPECT_EQ(a.val, 2.0) << "a repeated key counts once, the last one";
    EXPECT_EQ(a.flags, PROPERTY_ALL);
    VXObjectBase* inner = Member(object, "b");
    ASSERT_NE(inner, nullptr);
    RValue c;
    JS_GetProperty(inner, &c, "c");
    EXPECT_EQ(TextOf(c), "deep");
    RValue empty;
    JS_GetProperty(object, &empty, "");
    EXPECT_EQ(empty.val, 1.0);
}

TEST_F(JsonObject, ArraysBecomeScriptArraysWithHiddenElements)
{
    RValue value = Parse(*this, R"([1, [2, "three"], {"a": null}, []])");
    ASSERT_EQ(Value_Kind(&value), VALUE_OBJECT) << Thrown();
    VXObjectBase* array = value.pObject;
    ASSERT_TRUE(JS_IsArrayObject(array));
    EXPECT_EQ(JS_ArrayLength(array), 4u);
    VXObjectBase* store = JS_ElementStore(array);
    ASSERT_NE(store, nullptr);
    const RValue* first = JS_ElementSlot(store, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->val, 1.0);
    EXPECT_EQ(first->flags, PROPERTY_HIDDEN);
    const RValue* inner = JS_ElementSlot(store, 1);
    ASSERT_TRUE(inner != nullptr && Value_Kind(inner) == VALUE_OBJECT);
    EXPECT_EQ(JS_ArrayLength(inner->pObject), 2u);
    EXPECT_EQ(std::string(Value_GetCString(JS_ElementSlot(JS_ElementStore(inner->pObject), 1))), "three");
    const RValue* empty = JS_ElementSlot(store, 3);
    ASSERT_TRUE(empty != nullptr && Value_Kind(empty) == VALUE_OBJECT);
    EXPECT_EQ(JS_ArrayLength(empty->pObject), 0u);
    // JSON.stringify writes enumerable properties only: not these elements.
    EXPECT_EQ(Stringify(*this, value), "{ }");
    // An array made by a script, whose elements are enumerable, is written
    // as an object of its indexes.
    RValue made;
    const RValue items[2] = {Number(5), Text("six")};
    JS_ArrayFromValues(&made, 2, items);
    EXPECT_EQ(Stringify(*this, made), R"({ "0": 5, "1": "six" })");
}

TEST_F(JsonObject, BadTextThrowsOneOfTheTwoSyntaxErrors)
{
    const std::string unexpected = "SyntaxError: JSON.parse - unexpected non-whitespace character at pos ";
    const std::string error = "SyntaxError: JSON.parse - error parsing input data";
    const struct {
        std::string text;
        std::string thrown;
    } cases[] = {
        {"[1,", error},
        {"{\"a\": ", error},
        {"\"open", error},
        {"", error},
        {"1 2", unexpected + "2 of input"},
        {"{\"a\":1} x", unexpected + "8 of input"},
        {"12a", unexpected + "2 of input"},
        {"undefined", unexpected + "0 of input"},
        {"]", unexpected + "0 of input"},
        // Nesting beyond the bound is refused, not recursed, and says so,
        // whichever reader meets it.
        {std::string(100000, '['), "SyntaxError: JSON.parse - nesting deeper than 4096"},
        {"[/**/" + std::string(5000, '['), "SyntaxError: JSON.parse - nesting deeper than 4096"},
        {std::string(100000, '{'), unexpected + "1 of input"},
    };
    for (const auto& c : cases) {
        RValue value = Parse(*this, c.text);
        EXPECT_EQ(Thrown(), c.thrown) << c.text.substr(0, 20);
        Value_Release(&value);
    }
    // No argument parses the text "undefined".
    CallGlobal("JSON", "parse");
    EXPECT_EQ(Thrown(), unexpected + "0 of input");
    CallGlobal("JSON", "parse", {Unconvertible()});
    EXPECT_EQ(Thrown(), "TypeError: Could not convert JSON.parse argument to string before parsing");
}

TEST_F(JsonObject, PlainTextReadDirectlyGivesWhatJsonCsTreeGives)
{
    // Plain JSON is read without json-c; the values must be the ones the
    // conversion of json-c's tree makes (a repeated key: the last value in
    // the first one's place). The last three texts are ones json-c alone
    // reads: a surrogate pair, a comment, an integer past 64 bits.
    const char* const texts[] = {
        R"({"a": [1, -0, 2.5e3, 1E-2, -7, 123456789012345678, 0.1], "b": "q\"\\\/\b\f\n\r\t\u00e9\u4e2d end",)"
        R"( "c": {"": null, "t": true, "f": false, "e": {}, "l": []}, "d": [[], [[1]], {"x": "y"}]})",
        " [ ] ",
        "\"text\"",
        "-12.5e-1",
        "{\"k\": 1, \"k\": {\"deep\": [2]}}",
        "\"\\ud83d\\ude00\"",
        "[1, /* note */ 2]",
        "[12345678901234567890123]",
    };
    for (const char* text : texts) {
        RValue direct = Parse(*this, text);
        ASSERT_FALSE(Threw()) << text << ": " << Thrown();
        json_object* tree = json_tokener_parse(text);
        ASSERT_NE(tree, nullptr) << text;
        RValue converted;
        JS_JsonToValue(tree, &converted);
        json_object_put(tree);
        EXPECT_EQ(Stringify(*this, direct), Stringify(*this, converted)) << text;
        Value_Release(&direct);
        Value_Release(&converted);
    }
}

TEST_F(JsonObject, TextWrittenDirectlyIsJsonCsTextOfTheTree)
{
    // JSON.stringify writes the text itself; it must be json-c's text of
    // the tree Json_FromValue builds, spelling for spelling.
    VXObjectBase* object = JS_NewPlainObject();
    const std::pair<const char*, RValue> members[] = {
        {"r", Number(-0.0)},         {"big", Number(1e300)},        {"nan", Number(std::nan(""))},
        {"s", Text("a/b\"c\\\x01\x1f\x7f\b\f\n\r\t\xC3\xA9")}, {"bad", Text("x\xFF\xC3")},
        {"b", Bool(false)},          {"u", Kind(VALUE_UNDEFINED)},  {"e", Object(JS_NewPlainObject())},
    };
    for (const auto& [name, value] : members)
        JS_AddProperty(object, name, &value, PROPERTY_ALL);
    RValue i32 = Kind(VALUE_INT32);
    i32.v32 = -7;
    JS_AddProperty(object, "i", &i32, PROPERTY_ALL);
    RValue i64 = Kind(VALUE_INT64);
    i64.v64 = int64_t(1) << 60;
    JS_AddProperty(object, "l", &i64, PROPERTY_ALL);
    RValue elements;
    const RValue items[2] = {Number(5), Text("six")};
    JS_ArrayFromValues(&elements, 2, items);
    JS_AddProperty(object, "a", &elements, PROPERTY_ALL);
    RValue parsed = Parse(*this, R"({"k": [1, {"n": null}], "t": "\u00e9"})");
    JS_AddProperty(object, "p", &parsed, PROPERTY_ALL);
    const RValue whole = Object(object);
    const char* failure = nullptr;
    json_object* tree = Json_FromValue(&whole, &failure);
    ASSERT_EQ(failure, nullptr);
    EXPECT_EQ(Stringify(*this, whole), json_object_to_json_string(tree));
    json_object_put(tree);
}

TEST_F(JsonObject, KeysCannotReachTheReservedSlots)
{
    // The fixture names slots 0 and 1 "\x01proto" and "\x01store"; JSON can
    // spell both.
    RValue value = Parse(*this, R"({"\u0001store": {"length": 5}, "\u0001proto": 3, "k": 1})");
    ASSERT_EQ(Value_Kind(&value), VALUE_OBJECT) << Thrown();
    EXPECT_EQ(JS_ElementStore(value.pObject), nullptr);
    EXPECT_EQ(value.pObject->FindMapValue(0), nullptr);
    EXPECT_EQ(value.pObject->FindMapValue(1), nullptr);
    RValue k;
    JS_GetProperty(value.pObject, &k, "k");
    EXPECT_EQ(k.val, 1.0);
}

TEST_F(JsonObject, ParsedKeysAreNamedOnceAndReadsNameNothing)
{
    const std::string text = R"({"fresh_key_1": 1, "fresh_key_2": {"fresh_key_3": 2}})";
    const int32_t before = Variable_InstanceNameCount();
    RValue first = Parse(*this, text);
    const int32_t after = Variable_InstanceNameCount();
    EXPECT_EQ(after, before + 3);
    for (int i = 0; i < 50; ++i) {
        RValue again = Parse(*this, text);
        RValue missing;
        JS_GetProperty(again.pObject, &missing, ("never_written_" + std::to_string(i)).c_str());
        EXPECT_EQ(Value_Kind(&missing), VALUE_UNSET);
    }
    EXPECT_EQ(Variable_InstanceNameCount(), after);
    Value_Release(&first);
}

TEST_F(JsonObject, ManyFreshKeysAreNamedWithoutQuadraticCost)
{
    // Each new key takes the next free name entry: finding it used to scan
    // the table from its first entry, and the table grew 16 entries at a
    // time (minutes for this text).
    std::string text = "{";
    for (int i = 0; i < 200000; ++i)
        text += (i == 0 ? "\"" : ", \"") + std::string("key") + std::to_string(i) + "\": 1";
    text += "}";
    const auto start = std::chrono::steady_clock::now();
    RValue value = Parse(*this, text);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_EQ(Value_Kind(&value), VALUE_OBJECT) << Thrown();
    EXPECT_LT(seconds, 30.0);
    RValue last;
    JS_GetProperty(value.pObject, &last, "key199999");
    EXPECT_EQ(last.val, 1.0);
}

TEST_F(JsonObject, StringifyWritesEnumerablePropertiesAndPrimitives)
{
    VXObjectBase* object = JS_NewPlainObject();
    RValue n = Number(0.1);
    JS_AddProperty(object, "n", &n, PROPERTY_ALL);
    RValue hidden = Number(7);
    JS_AddProperty(object, "hidden", &hidden, PROPERTY_HIDDEN);
    RValue quote = Text("say \"hi\"\n");
    JS_AddProperty(object, "q", &quote, PROPERTY_ALL);
    VXObjectBase* inner = JS_NewPlainObject();
    RValue big = Number(1e21);
    JS_AddProperty(inner, "big", &big, PROPERTY_ALL);
    JS_AddObjectProperty(object, "inner", inner, PROPERTY_ALL);
    const struct {
        RValue value;
        const char* text;
    } cases[] = {
        {Kind(VALUE_UNDEFINED), "null"},
        {Number(2), "2"},
        {Number(-0.125), "-0.125"},
        {Number(std::nan("")), "null"},
        {Bool(true), "true"},
        {Text("a/\"b\""), "\"a\\/\\\"b\\\"\""},
        {Object(JS_NewPlainObject()), "{ }"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Stringify(*this, c.value), c.text);
    // No argument writes undefined.
    EXPECT_EQ(TextOf(CallGlobal("JSON", "stringify")), "null");
    // Members come in the variable map's order; the hidden one is left out.
    const std::string text = Stringify(*this, Object(object));
    EXPECT_THAT(text, HasSubstr(R"("n": 0.1)"));
    EXPECT_THAT(text, HasSubstr(R"("q": "say \"hi\"\n")"));
    EXPECT_THAT(text, HasSubstr(R"("inner": { "big": 1e+21 })"));
    EXPECT_THAT(text, Not(HasSubstr("hidden")));
    EXPECT_EQ(text.front(), '{');
    EXPECT_EQ(text.back(), '}');
    Value_Release(&quote);
}

TEST_F(JsonObject, AValueThatHoldsItselfThrowsTypeError)
{
    VXObjectBase* outer = JS_NewPlainObject();
    VXObjectBase* inner = JS_NewPlainObject();
    JS_AddObjectProperty(outer, "inner", inner, PROPERTY_ALL);
    JS_AddObjectProperty(inner, "back", outer, PROPERTY_ALL);
    EXPECT_EQ(Stringify(*this, Object(outer)), "TypeError: JSON.stringify - an object holds itself");
    // The same object twice side by side is no cycle.
    VXObjectBase* twice = JS_NewPlainObject();
    JS_AddObjectProperty(twice, "a", inner, PROPERTY_ALL);
    JS_AddObjectProperty(twice, "b", inner, PROPERTY_HIDDEN);
    RValue deleted;
    JS_DeleteProperty(inner, &deleted, "back", false);
    EXPECT_EQ(Stringify(*this, Object(twice)), R"({ "a": { } })");
    // A chain deeper than the walk takes is refused the same way.
    VXObjectBase* head = JS_NewPlainObject();
    VXObjectBase* at = head;
    for (int i = 0; i < 5000; ++i) {
        VXObjectBase* next = JS_NewPlainObject();
        JS_AddObjectProperty(at, "next", next, PROPERTY_ALL);
        at = next;
    }
    EXPECT_EQ(Stringify(*this, Object(head)), "TypeError: JSON.stringify - objects nest too deep");
}

TEST_F(JsonObject, JsonEncodeOfAMapHoldingItselfThrowsWithScriptObjects)
{
    for (int32_t i = 0; i < JsonCsvZipBuiltins.count; ++i)
        Function_Register(JsonCsvZipBuiltins.entries[i].name, JsonCsvZipBuiltins.entries[i].function,
                          JsonCsvZipBuiltins.entries[i].argc);
    const int32_t map = DsMap_Create();
    RValue key = Text("self");
    RValue self = Number(map);
    self.kind |= DS_MARK_MAP;
    DsMap_Get(map)->Add(&key, &self);
    JS_ClearException();
    RValue result = CallBuiltin("json_encode", {Number(map)});
    EXPECT_EQ(Thrown(), "TypeError: json_encode - a map or list holds itself");
    EXPECT_EQ(TextOf(result), "");
    DsMap_Get(map)->Delete(&key);
    DsMap_Destroy(map);
    Value_Release(&key);
}

// The data-structure encoder hands the script objects it meets to the
// script runtime and takes their members back: json_encode writes them with
// its own six decimals, and json-c's tree of the same value (built for the
// shapes json-c settles) spells them as the direct text does.
TEST_F(JsonObject, ScriptObjectsInsideMapsAndListsAreEncodedWithThem)
{
    for (int32_t i = 0; i < JsonCsvZipBuiltins.count; ++i)
        Function_Register(JsonCsvZipBuiltins.entries[i].name, JsonCsvZipBuiltins.entries[i].function,
                          JsonCsvZipBuiltins.entries[i].argc);
    VXObjectBase* object = JS_NewPlainObject();
    RValue one = Number(1);
    JS_AddProperty(object, "a", &one, PROPERTY_ALL);
    const int32_t list = DsList_Create();
    const RValue item = Object(object);
    static_cast<CDS_List*>(DsTable_Get(&DsListTable, list))->Add(&item);
    const int32_t map = DsMap_Create();
    RValue key = Text("l");
    RValue marked = Number(list);
    marked.kind |= DS_MARK_LIST;
    DsMap_Get(map)->Add(&key, &marked);
    RValue result = CallBuiltin("json_encode", {Number(map)});
    EXPECT_EQ(TextOf(result), R"({ "l": [ { "a": 1.000000 } ] })");
    RValue whole = Number(map);
    whole.kind |= DS_MARK_MAP;
    std::string text;
    const char* failure = nullptr;
    ASSERT_TRUE(Json_WriteValueText(&whole, &text, &failure));
    EXPECT_EQ(text, R"({ "l": [ { "a": 1 } ] })");
    json_object* tree = Json_FromValue(&whole, &failure);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(json_object_to_json_string(tree), text);
    json_object_put(tree);
    DsMap_Destroy(map);
    Value_Release(&key);
}

// The text writer takes a named property's value where the walk found it
// when the object reads its properties as stored; the tree still looks each
// one up by name. Both must write the same, for plain objects and for those
// whose reads go elsewhere: an accessor, a String object's own hook, an
// object inheriting that hook, elements beside named properties.
TEST_F(JsonObject, StoredAndLookedUpPropertiesAreWrittenAlike)
{
    RValue one = Number(1);
    RValue word = Text("x");
    const auto plain = [&] {
        VXObjectBase* object = JS_NewPlainObject();
        JS_AddProperty(object, "a", &one, PROPERTY_ALL);
        JS_AddProperty(object, "b", &word, PROPERTY_ALL);
        return object;
    };
    VXObjectBase* nested = plain();
    RValue inner = Object(plain());
    JS_AddProperty(nested, "inner", &inner, PROPERTY_ALL);
    VXObjectBase* withAccessor = plain();
    RValue accessor;
    accessor.kind = VALUE_ACCESSOR;
    accessor.pObject = JS_NewAccessorObject(nullptr, nullptr);
    JS_AddProperty(withAccessor, "g", &accessor, PROPERTY_ALL);
    VXObjectBase* string = JS_NewStringObject("ab");
    JS_AddProperty(string, "extra", &one, PROPERTY_ALL);
    VXObjectBase* inheriting = plain();
    inheriting->m_prototype = JS_NewStringObject("cd");
    VXObjectBase* array = JS_NewArrayObject(2);
    JS_AddProperty(array, "named", &word, PROPERTY_ALL);
    for (VXObjectBase* object : {plain(), nested, withAccessor, string, inheriting, array}) {
        RValue value = Object(object);
        std::string text;
        const char* failure = nullptr;
        ASSERT_TRUE(Json_WriteValueText(&value, &text, &failure)) << (failure != nullptr ? failure : "");
        json_object* tree = Json_FromValue(&value, &failure);
        ASSERT_NE(tree, nullptr);
        EXPECT_EQ(text, json_object_to_json_string(tree));
        json_object_put(tree);
    }
    Value_Release(&word);
}

// A game with script objects, in the writer's assembly, run by the runner.
datafile::DataFileDesc JsonGame(const std::string& roomCode)
{
    AsmGame game;
    game.desc.header.infoFlags |= 0x8000;
    // Room code runs with the global object as self, whose names are the
    // instance names: "JSON" is one of them, as a compiler would list it.
    game.desc.variables.push_back(datafile::VariableDesc{.name = "JSON", .scope = -1, .id = 2});
    game.AddRoom(roomCode);
    return game.Assemble();
}

// Calls JSON.<method>(value code) and leaves the result on the stack.
std::string JsonCall(const std::string& method, const std::string& argument)
{
    return argument + "push.v self.JSON\npush.v self.JSON\npush.v stacktop." + method + "\ncall.v 1\n";
}

TEST(JsonObjectRun, ARoundTripThroughParseAndStringifyInAGame)
{
    using namespace asm_calls;
    // o = JSON.parse('{"k": 20, "s": "x\u00e9", "t": true, "in": {"n": null}}');
    // print(o.k + 22); print(o.s); print(o.t); print(JSON.stringify(o));
    const std::string code =
        JsonCall("parse", Str(R"({\"k\": 20, \"s\": \"x\\u00e9\", \"t\": true, \"in\": {\"n\": 0.5}})")) +
        "pop.v.v self.o\n" + Num(22) + "push.v self.o\npush.v stacktop.k\nadd.v.v\n" + kPrint +
        "push.v self.o\npush.v stacktop.s\n" + kPrint + "push.v self.o\npush.v stacktop.t\n" + kPrint +
        JsonCall("stringify", "push.v self.o\n") + kPrint +
        JsonCall("stringify", JsonCall("parse", JsonCall("stringify", "push.v self.o\n"))) + kPrint;
    const auto result = vm_test::RunRunner(JsonGame(code), "json_round_trip");
    EXPECT_EQ(result.exitCode, 0) << result.output;
    // The members come in the variable map's order: each line holds them all.
    const size_t start = result.output.find("42\nx\xC3\xA9\n1\n{");
    ASSERT_NE(start, std::string::npos) << result.output;
    std::istringstream lines(result.output.substr(start));
    std::string line;
    for (int i = 0; i < 3; ++i)
        std::getline(lines, line);
    for (int pass = 0; pass < 2; ++pass) {
        std::getline(lines, line);
        EXPECT_EQ(line.size(), std::string(R"({ "k": 20, "s": "x__", "t": 1, "in": { "n": 0.5 } })").size()) << line;
        for (const char* member : {R"("k": 20)", "\"s\": \"x\xC3\xA9\"", R"("t": 1)", R"("in": { "n": 0.5 })"})
            EXPECT_THAT(line, HasSubstr(member)) << "pass " << pass;
    }
}

TEST(JsonObjectRun, AThousandLevelsParseAndDeeperTextIsRefusedByName)
{
    using namespace asm_calls;
    // print(JSON.stringify(JSON.parse(a thousand objects nested through "n")));
    // then try { JSON.parse(5000 open brackets) } catch (e) { print(e.message) }
    std::string deep, written;
    for (int i = 0; i < 1000; ++i) {
        deep += "{\\\"n\\\":";
        written += "{ \"n\": ";
    }
    deep += "1" + std::string(1000, '}');
    written += "1";
    for (int i = 0; i < 1000; ++i)
        written += " }";
    const std::string code = JsonCall("stringify", JsonCall("parse", Str(deep))) + kPrint +
                             "push.i -1\nconv.i.v\npush.i @handler\nconv.i.v\ncall.i @@try_hook@@ 2\npopz.v\n" +
                             JsonCall("parse", Str(std::string(5000, '['))) +
                             "popz.v\ncall.i @@try_unhook@@ 0\npopz.v\nb done\n" +
                             "handler:\npush.v stacktop.message\n" + kPrint +
                             "call.i @@finish_catch@@ 0\npopz.v\ndone:\n" + Print(Str("after"));
    const auto result = vm_test::RunRunner(JsonGame(code), "json_nesting");
    EXPECT_EQ(result.exitCode, 0) << result.output.substr(0, 2000);
    EXPECT_THAT(result.output, HasSubstr(written + "\nJSON.parse - nesting deeper than 4096\nafter\n"))
        << result.output.substr(0, 2000);
}

TEST(JsonObjectRun, ASyntaxErrorIsCaughtByTheScript)
{
    using namespace asm_calls;
    const std::string code = "push.i -1\nconv.i.v\npush.i @handler\nconv.i.v\ncall.i @@try_hook@@ 2\npopz.v\n" +
                             JsonCall("parse", Str("{oops")) + "popz.v\ncall.i @@try_unhook@@ 0\npopz.v\nb done\n" +
                             "handler:\npush.v stacktop.message\n" + kPrint +
                             "call.i @@finish_catch@@ 0\npopz.v\ndone:\n" + Print(Str("after"));
    const auto result = vm_test::RunRunner(JsonGame(code), "json_syntax_error");
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_THAT(result.output, HasSubstr("JSON.parse - unexpected non-whitespace character at pos 1 of input\nafter\n"));
}

}  // namespace
