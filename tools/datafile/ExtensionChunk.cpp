// The extension packages: package record offsets, then each package's
// record with its file offsets, each file's record with its function
// offsets, and the function records with their argument kinds; and the
// description's "extensions" array they come from.
#include <cstdint>
#include <string>

#include <json-c/json.h>

#include "tools/datafile/ChunkWriters.h"
#include "tools/datafile/DataFileDesc.h"
#include "tools/datafile/DataImage.h"
#include "tools/datafile/JsonFields.h"

namespace datafile {

namespace {

// An absent text is written as a 0 word where a present one writes its text reference.
void OptionalText(CDataImage& image, const std::optional<std::string>& text)
{
    if (text)
        image.TextRef(*text);
    else
        image.U32(0);
}

// Record layout: name, id, call kind, result kind, external name, then the argument count followed
// by one 32-bit kind per argument. For example, arguments [1, 2] append 2, 1, 2.
void WriteFunction(CDataImage& image, const ExtensionFunctionDesc& function)
{
    OptionalText(image, function.name);
    image.S32(function.id);
    image.S32(function.callKind);
    image.S32(function.resultKind);
    OptionalText(image, function.externalName);
    image.U32(static_cast<uint32_t>(function.argumentKinds.size()));
    for (int32_t kind : function.argumentKinds)
        image.S32(kind);
}

// The record writes the final name before the init name, although ReadFile reads "init" first; the
// record order is fixed here, not by the JSON. The kind follows, then the offset table of the
// file's functions.
void WriteFile(CDataImage& image, const ExtensionFileDesc& file)
{
    OptionalText(image, file.fileName);
    OptionalText(image, file.finalName);
    OptionalText(image, file.initName);
    image.S32(file.kind);
    const size_t table = image.BeginTable(static_cast<uint32_t>(file.functions.size()));
    for (size_t k = 0; k < file.functions.size(); ++k) {
        // An empty slot writes no record and its table entry is never set, so the indexes of the
        // later functions still match their array positions.
        if (!file.functions[k])
            continue;
        image.SetEntry(table, static_cast<uint32_t>(k));
        WriteFunction(image, *file.functions[k]);
    }
}

// out is set only when the key is present; otherwise it keeps the value it had, which is nullopt
// for a fresh desc.
void OptText(CJsonFields& fields, const char* key, std::optional<std::string>& out)
{
    if (json_object* value = fields.Take(key))
        out = Json_Text(value, fields.PathOf(key));
}

// Each item through `read`, null for an empty slot.
template <class T, class Read>
void ReadSlots(json_object* array, const std::string& path, std::vector<std::optional<T>>& out, Read read)
{
    // A missing array leaves out empty, which later gives a table of zero entries.
    if (!array)
        return;
    const size_t n = Json_ArrayLength(array, path);
    for (size_t i = 0; i < n; ++i) {
        json_object* item = Json_ArrayItem(array, i);
        // A null item becomes an empty slot instead of being dropped, so every later item keeps
        // its index and its table position.
        out.push_back(item ? std::optional<T>(read(item, Json_ItemPath(path, i))) : std::nullopt);
    }
}

ExtensionFunctionDesc ReadFunction(json_object* item, const std::string& path)
{
    CJsonFields fields(item, path);
    ExtensionFunctionDesc function;
    OptText(fields, "name", function.name);
    // id is required and bounded to 0..INT32_MAX. The kinds below are optional and keep the
    // struct's starting values when absent.
    function.id = static_cast<int32_t>(Json_Int(fields.Require("id"), fields.PathOf("id"), 0, INT32_MAX));
    Json_OptInt(fields, "call_kind", function.callKind);
    Json_OptInt(fields, "result_kind", function.resultKind);
    OptText(fields, "external_name", function.externalName);
    if (json_object* kinds = fields.Take("arguments")) {
        const std::string kindsPath = fields.PathOf("arguments");
        const size_t n = Json_ArrayLength(kinds, kindsPath);
        // Argument kinds take the full int32 range, and a fault is reported with the item path,
        // such as "arguments[1]".
        for (size_t i = 0; i < n; ++i)
            function.argumentKinds.push_back(static_cast<int32_t>(
                Json_Int(Json_ArrayItem(kinds, i), Json_ItemPath(kindsPath, i), INT32_MIN, INT32_MAX)));
    }
    fields.CheckAllKnown();
    return function;
}

ExtensionFileDesc ReadFile(json_object* item, const std::string& path)
{
    CJsonFields fields(item, path);
    ExtensionFileDesc file;
    OptText(fields, "file", file.fileName);
    OptText(fields, "init", file.initName);
    OptText(fields, "final", file.finalName);
    Json_OptInt(fields, "kind", file.kind);
    ReadSlots(fields.Take("functions"), fields.PathOf("functions"), file.functions, ReadFunction);
    fields.CheckAllKnown();
    return file;
}

ExtensionPackageDesc ReadPackage(json_object* item, const std::string& path)
{
    CJsonFields fields(item, path);
    ExtensionPackageDesc package;
    OptText(fields, "name", package.name);
    OptText(fields, "second_text", package.secondText);
    OptText(fields, "third_text", package.thirdText);
    ReadSlots(fields.Take("files"), fields.PathOf("files"), package.files, ReadFile);
    fields.CheckAllKnown();
    return package;
}

}  // namespace

// Appends to desc.extensions, so any entries already there stay in front.
void Description_ReadExtensions(json_object* array, const std::string& path, DataFileDesc& desc)
{
    ReadSlots(array, path, desc.extensions, ReadPackage);
}

void Chunk_WriteExtensions(CDataImage& image, const DataFileDesc& desc, BuildState&)
{
    // The tables nest: each package record holds three texts and then its file table. The file
    // records and their function tables follow before the next package begins.
    const size_t packages = image.BeginTable(static_cast<uint32_t>(desc.extensions.size()));
    for (size_t i = 0; i < desc.extensions.size(); ++i) {
        if (!desc.extensions[i])
            continue;
        const ExtensionPackageDesc& package = *desc.extensions[i];
        // Set only for present packages; an empty slot leaves entry i unset.
        image.SetEntry(packages, static_cast<uint32_t>(i));
        OptionalText(image, package.name);
        OptionalText(image, package.secondText);
        OptionalText(image, package.thirdText);
        const size_t files = image.BeginTable(static_cast<uint32_t>(package.files.size()));
        for (size_t j = 0; j < package.files.size(); ++j) {
            if (!package.files[j])
                continue;
            image.SetEntry(files, static_cast<uint32_t>(j));
            WriteFile(image, *package.files[j]);
        }
    }
}

}  // namespace datafile
