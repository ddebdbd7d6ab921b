#pragma once
// The extension model read from the data file: packages of files, each file
// naming a native library, the functions it holds and two optional hooks
// (run when the game starts and when it ends).
//
// Texts are owned copies; the empty text stands for "none".

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CExtensionPackage;

constexpr int32_t EXTENSION_ARGUMENT_SLOTS = 16;
constexpr int32_t EXTENSION_KIND_STRING = 1;
constexpr int32_t EXTENSION_CALL_CDECL = 12;

class CExtensionFunction {
public:
    std::string name;          // what scripts call it
    std::string externalName;  // the library's symbol
    int32_t callKind = 0;      // 12: the C convention; only passed on
    int32_t id = 0;
    int32_t argumentCount = -1;
    int32_t resultKind = 2;    // 1: a string, anything else a number
    CExtensionPackage* package = nullptr;

    // Kind 1 is a string, anything else a number; slots past 15 are not
    // kept and read as 2.
    void SetArgumentKind(int32_t index, int32_t kind);
    int32_t ArgumentKind(int32_t index) const;

private:
    int32_t argumentKinds_[EXTENSION_ARGUMENT_SLOTS] = {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
};

class CExtensionConstant {
public:
    std::string name;
    std::string value;
};

class CExtensionFile {
public:
    std::string fileName;  // the library, as written in the data file
    int32_t kind = 0;      // kept, never read: every file is prepared alike
    std::string initName;
    std::string finalName;

    // Resizes to `count` (negative counts as 0): entries past it are
    // deleted, new ones made with their defaults.
    void SetFunctionCount(int32_t count);
    void SetConstantCount(int32_t count);
    int32_t FunctionCount() const { return int32_t(functions_.size()); }
    int32_t ConstantCount() const { return int32_t(constants_.size()); }
    // Null for an index outside the list.
    CExtensionFunction* Function(int32_t index) const;
    CExtensionConstant* Constant(int32_t index) const;

private:
    std::vector<std::unique_ptr<CExtensionFunction>> functions_;
    std::vector<std::unique_ptr<CExtensionConstant>> constants_;
};

class CExtensionPackage {
public:
    std::string name;
    std::string secondText;  // kept, never read
    std::string thirdText;   // kept, never read

    void SetFileCount(int32_t count);
    int32_t FileCount() const { return int32_t(files_.size()); }
    CExtensionFile* File(int32_t index) const;
    // The first function named exactly `name`, files and functions in
    // order; null when none.
    CExtensionFunction* FindFunction(const char* name) const;

private:
    std::vector<std::unique_ptr<CExtensionFile>> files_;
};
