/*
 * Turns each definition text into a constant of the value 0. Code_Constant_Prepare defines the
 * texts in order and stops at the first invalid name, which Code_Constant_Define reports in a
 * message box.
 */
#include "runner/data/ConstantNames.h"

#include <cstdio>
#include <string>

#include "runner/core/Constants.h"
#include "runner/core/SupportVarious.h"
#include "runner/platform/MessageBox.h"

bool Code_Constant_Define(const char* text)
{
    std::string name;
    // A null text is trimmed as an empty one.
    String_Trim(text != nullptr ? text : "", &name);
    const bool valid = Code_Constant_IsValidName(name.c_str());
    if (valid) {
        Code_Constant_AddReal(name.c_str(), 0.0);
    } else {
        char message[1024];
        std::snprintf(message, sizeof(message), "Constant name %s  is not valid.", name.c_str());
        ShowMessageBox(message);
    }
    return valid;
}

bool Code_Constant_Prepare(const char* const* definitions, int32_t count)
{
    // A count of zero or less defines nothing and answers true.
    for (int32_t i = 0; i < count; ++i) {
        if (!Code_Constant_Define(definitions[i]))
            return false;
    }
    return true;
}
