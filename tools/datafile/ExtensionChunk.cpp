// The extension packages: package record offsets, then each package's
// record with its file offsets, each file's record with its function
// offsets, and the function records with their argument kinds.
#include "tools/datafile/ChunkWriters.h"
#include "tools/datafile/DataFileDesc.h"
#include "tools/datafile/DataImage.h"

namespace datafile {

namespace {

void OptionalText(CDataImage& image, const std::optional<std::string>& text)
{
    if (text)
        image.TextRef(*text);
    else
        image.U32(0);
}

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

void WriteFile(CDataImage& image, const ExtensionFileDesc& file)
{
    OptionalText(image, file.fileName);
    OptionalText(image, file.finalName);
    OptionalText(image, file.initName);
    image.S32(file.kind);
    const size_t table = image.BeginTable(static_cast<uint32_t>(file.functions.size()));
    for (size_t k = 0; k < file.functions.size(); ++k) {
        if (!file.functions[k])
            continue;
        image.SetEntry(table, static_cast<uint32_t>(k));
        WriteFunction(image, *file.functions[k]);
    }
}

}  // namespace

void Chunk_WriteExtensions(CDataImage& image, const DataFileDesc& desc, BuildState&)
{
    const size_t packages = image.BeginTable(static_cast<uint32_t>(desc.extensions.size()));
    for (size_t i = 0; i < desc.extensions.size(); ++i) {
        if (!desc.extensions[i])
            continue;
        const ExtensionPackageDesc& package = *desc.extensions[i];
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
