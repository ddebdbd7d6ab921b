#pragma once
// The checksum the probe library (tests/extension_probe) answers, computed
// here from the arguments a test meant to pass.

#include <string>
#include <vector>

struct ProbeArgument {
    bool isText;
    double number;
    const char* text;  // may be null
};

inline double ProbeWeight(const char* text)
{
    if (text == nullptr)
        return -1.0;
    double weight = 0.0;
    for (size_t i = 0; text[i] != 0; ++i)
        weight += double(static_cast<unsigned char>(text[i])) * double(i + 1);
    return weight;
}

inline double ProbeChecksum(const std::vector<ProbeArgument>& arguments)
{
    double checksum = 0.0;
    for (const ProbeArgument& a : arguments)
        checksum = checksum * 3.0 + (a.isText ? ProbeWeight(a.text) : a.number);
    return checksum;
}

inline std::string ProbeText(double checksum)
{
    char text[64];
    snprintf(text, sizeof text, "%.17g", checksum);
    return text;
}
