/*
 * Sizes and looks up extension lists held as vectors of unique_ptr; because Resize fills every new
 * slot, no entry below a list's count is ever null.
 */
#include "runner/net/ExtensionPackage.h"

namespace {

template <class Item>
void Resize(std::vector<std::unique_ptr<Item>>* items, int32_t count)
{
    const size_t wanted = count > 0 ? size_t(count) : 0;
    const size_t old = items->size();
    items->resize(wanted);
    for (size_t i = old; i < wanted; ++i)
        (*items)[i] = std::make_unique<Item>();
}

template <class Item>
Item* At(const std::vector<std::unique_ptr<Item>>& items, int32_t index)
{
    // The sign is checked before the size_t conversion, so -1 gives null rather than a huge index.
    return index >= 0 && size_t(index) < items.size() ? items[size_t(index)].get() : nullptr;
}

}  // namespace

void CExtensionFunction::SetArgumentKind(int32_t index, int32_t kind)
{
    if (index >= 0 && index < EXTENSION_ARGUMENT_SLOTS)
        argumentKinds_[index] = kind;
}

int32_t CExtensionFunction::ArgumentKind(int32_t index) const
{
    // Out-of-range indexes read as 2, the default every slot starts with, so they count as
    // numbers.
    return index >= 0 && index < EXTENSION_ARGUMENT_SLOTS ? argumentKinds_[index] : 2;
}

void CExtensionFile::SetFunctionCount(int32_t count) { Resize(&functions_, count); }
void CExtensionFile::SetConstantCount(int32_t count) { Resize(&constants_, count); }
CExtensionFunction* CExtensionFile::Function(int32_t index) const { return At(functions_, index); }
CExtensionConstant* CExtensionFile::Constant(int32_t index) const { return At(constants_, index); }

void CExtensionPackage::SetFileCount(int32_t count) { Resize(&files_, count); }
CExtensionFile* CExtensionPackage::File(int32_t index) const { return At(files_, index); }

CExtensionFunction* CExtensionPackage::FindFunction(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    // Function(i) is used without a null check; Resize guarantees an entry for every i below the
    // count.
    for (const auto& file : files_)
        for (int32_t i = 0; i < file->FunctionCount(); ++i)
            if (file->Function(i)->name == name)
                return file->Function(i);
    return nullptr;
}
