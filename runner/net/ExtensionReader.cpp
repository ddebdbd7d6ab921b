/*
 * Parses the extension chunk with a Reader that carries the image bounds, a record budget and the
 * error text. ExtensionReader_Read walks the package offsets, Package walks the file offsets and
 * File walks the function offsets. Each checks its fixed record, texts and counts against the
 * image before reading them. The first failure writes one message with its offset, stops the walk
 * and leaves the list empty. Extension_Load runs this over the loaded image and hands the packages
 * on.
 */
#include "runner/net/ExtensionReader.h"

#include <cstdio>

#include "runner/data/WadImage.h"
#include "runner/net/ExtensionPackage.h"
#include "runner/net/Extensions.h"

namespace {

class Reader {
public:
    Reader(const uint8_t* image, uint32_t size, std::string* error)
        : image_(image), size_(size), budget_(size / 4), error_(error)
    {
    }

    bool Fail(const char* what, uint64_t at)
    {
        char text[160];
        snprintf(text, sizeof text, "%s at offset %llu", what, static_cast<unsigned long long>(at));
        *error_ = text;
        return false;
    }

    // Written without offset + bytes so nothing wraps: with size 100, offset 96 and 8 bytes, 8 > 4
    // fails.
    bool Inside(uint64_t offset, uint64_t bytes) const { return offset <= size_ && bytes <= size_ - offset; }

    // Unchecked: every caller has already tested Inside for this word.
    uint32_t U32(uint64_t offset) const { return Wad_U32At(image_ + offset); }

    // A text field at `field` (already inside): 0 is none.
    bool Text(uint64_t field, std::string* out)
    {
        const uint32_t offset = U32(field);
        out->clear();
        if (offset == 0)
            return true;
        // An offset at or past the end skips the loop and fails; otherwise the text runs to the
        // first zero byte.
        for (uint64_t i = offset; i < size_; ++i)
            if (image_[i] == 0) {
                out->assign(reinterpret_cast<const char*>(image_ + offset), size_t(i - offset));
                return true;
            }
        return Fail("a text runs past the end of the file or starts outside it", field);
    }

    // A u32 count at `field` followed by that many u32 words inside the image.
    bool Count(uint64_t field, int32_t* count)
    {
        const uint32_t value = U32(field);
        // Counts above INT32_MAX are refused; the byte size is taken in 64 bits, so a count of 3
        // needs 12 bytes after the field.
        if (value > INT32_MAX || !Inside(field + 4, uint64_t(value) * 4))
            return Fail("a count runs past the end of the file", field);
        *count = int32_t(value);
        return true;
    }

    // Records may share offsets, so a small chunk could name the same file
    // or function list again and again: no more files and functions are made
    // than the image has words.
    bool Spend(int32_t count, uint64_t at)
    {
        if (uint64_t(count) > budget_)
            return Fail("records are named more often than the file could hold them", at);
        budget_ -= uint64_t(count);
        return true;
    }

    bool Function(uint32_t at, CExtensionFunction* function)
    {
        // Six fixed words; Count at +20 checks the argument kind words that follow them.
        if (!Inside(at, 24))
            return Fail("a function record lies outside the file", at);
        const int32_t id = int32_t(U32(at + 4));
        if (id < 0 || id >= EXTENSION_ID_LIMIT)
            return Fail("a function id is negative or too large", at + 4);
        int32_t argc = 0;
        if (!Text(at, &function->name) || !Text(at + 16, &function->externalName) || !Count(at + 20, &argc))
            return false;
        function->id = id;
        function->callKind = int32_t(U32(at + 8));
        function->resultKind = int32_t(U32(at + 12));
        function->argumentCount = argc;
        // Kinds past the first 16 are not read, though argumentCount keeps the full count.
        for (int32_t i = 0; i < argc && i < EXTENSION_ARGUMENT_SLOTS; ++i)
            function->SetArgumentKind(i, int32_t(U32(at + 24 + 4 * uint64_t(i))));
        return true;
    }

    bool File(uint32_t at, CExtensionFile* file)
    {
        int32_t count = 0;
        if (!Inside(at, 20))
            return Fail("a file record lies outside the file", at);
        if (!Text(at, &file->fileName) || !Text(at + 4, &file->finalName) || !Text(at + 8, &file->initName)
            || !Count(at + 16, &count) || !Spend(count, at + 16))
            return false;
        file->kind = int32_t(U32(at + 12));
        // The list is sized only after Spend accepts the count, so shared records cannot grow
        // lists without bound.
        file->SetFunctionCount(count);
        for (int32_t k = 0; k < count; ++k) {
            const uint32_t record = U32(at + 20 + 4 * uint64_t(k));
            // A zero offset leaves the function that SetFunctionCount made at its defaults.
            if (record != 0 && !Function(record, file->Function(k)))
                return false;
        }
        return true;
    }

    bool Package(uint32_t at, CExtensionPackage* package)
    {
        int32_t count = 0;
        if (!Inside(at, 16))
            return Fail("a package record lies outside the file", at);
        if (!Text(at, &package->name) || !Text(at + 4, &package->secondText) || !Text(at + 8, &package->thirdText)
            || !Count(at + 12, &count) || !Spend(count, at + 12))
            return false;
        package->SetFileCount(count);
        for (int32_t j = 0; j < count; ++j) {
            const uint32_t record = U32(at + 16 + 4 * uint64_t(j));
            if (record != 0 && !File(record, package->File(j)))
                return false;
        }
        return true;
    }

private:
    const uint8_t* image_;
    uint32_t size_;
    uint64_t budget_;
    std::string* error_;
};

}  // namespace

bool ExtensionReader_Read(const uint8_t* image, uint32_t imageSize, uint32_t payloadOffset, uint32_t payloadSize,
                          std::vector<std::unique_ptr<CExtensionPackage>>* packages, std::string* error)
{
    packages->clear();
    Reader reader(image, imageSize, error);
    // Inside is tested before the 4-byte minimum, so the count word read next lies in the image.
    if (!reader.Inside(payloadOffset, payloadSize) || payloadSize < 4)
        return reader.Fail("the chunk is too short for its package count", payloadOffset);
    const uint32_t count = reader.U32(payloadOffset);
    // Package offsets must fit in the payload, not only in the image: a 12-byte payload holds at
    // most 2.
    if (count > (payloadSize - 4) / 4)
        return reader.Fail("the package offsets run past the chunk", payloadOffset);
    if (!reader.Spend(int32_t(count), payloadOffset)) {
        packages->clear();
        return false;
    }
    packages->resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t record = reader.U32(payloadOffset + 4 + 4 * uint64_t(i));
        // A zero offset leaves that package entry null.
        if (record == 0)
            continue;
        (*packages)[i] = std::make_unique<CExtensionPackage>();
        if (!reader.Package(record, (*packages)[i].get())) {
            packages->clear();
            return false;
        }
    }
    return true;
}

bool Extension_Load(const WadChunk& chunk)
{
    std::vector<std::unique_ptr<CExtensionPackage>> packages;
    std::string error;
    // The whole image is passed because record and text offsets count from its start.
    if (!ExtensionReader_Read(Wad_Image, Wad_Length, chunk.offset, chunk.size, &packages, &error))
        return Wad_Fail(chunk.tag, "%s", error.c_str());
    Extension_SetPackages(std::move(packages));
    return true;
}

void Extension_Unload()
{
    Extension_Reset();
}
