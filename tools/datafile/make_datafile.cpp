// make-datafile DESCRIPTION OUTPUT: writes the data file that a JSON
// description of a game's assets gives. The output is written to a
// temporary file beside it and renamed over it, so a failed run never
// leaves a half-written data file.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>

#include "tools/datafile/DataFileDesc.h"
#include "tools/datafile/DataFileWriter.h"
#include "tools/datafile/Description.h"

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

bool ReadWholeFile(const std::string& path, std::string& text)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, n);
    const bool ok = !std::ferror(file);  // a folder opens but fails to read
    const int readErrno = errno;
    std::fclose(file);
    errno = readErrno;
    return ok;
}

bool WriteFileSafely(const std::string& path, const std::vector<uint8_t>& bytes)
{
    const std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            std::remove(temp.c_str());
            return false;
        }
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

int Fail(const std::string& message)
{
    std::cerr << "make-datafile: " << message << "\n";
    return kExitFailure;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: make-datafile DESCRIPTION.json OUTPUT\n";
        return kExitUsage;
    }
    const std::string input = argv[1];
    const std::string output = argv[2];
    std::string text;
    if (!ReadWholeFile(input, text))
        return Fail(input + ": cannot read: " + std::strerror(errno));

    datafile::DataFileDesc desc;
    std::string error;
    const size_t inputSlash = input.find_last_of('/');
    const std::string baseDir = inputSlash == std::string::npos ? "" : input.substr(0, inputSlash + 1);
    if (!datafile::Description_Parse(text, desc, error, baseDir))
        return Fail(input + ": " + error);

    std::vector<uint8_t> bytes;
    try {
        bytes = datafile::DataFile_Build(desc);
    } catch (const std::exception& e) {
        return Fail(input + ": " + e.what());
    }
    if (!WriteFileSafely(output, bytes))
        return Fail(output + ": cannot write: " + std::strerror(errno));
    // The sound data of every audio group but the first goes into a file of
    // its own beside the data file.
    const size_t slash = output.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "" : output.substr(0, slash + 1);
    for (size_t group = 1; group < desc.audioGroups.size(); ++group) {
        const std::string path = folder + "audiogroup" + std::to_string(group) + ".dat";
        if (!WriteFileSafely(path, datafile::DataFile_BuildAudioGroup(desc, int32_t(group))))
            return Fail(path + ": cannot write: " + std::strerror(errno));
    }
    return 0;
}
