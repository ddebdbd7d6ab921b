/*
 * Keeps the shared options record and the process's argument list, and splits a command line given
 * as one string into tokens. CommandLine_SetArguments copies the list, so a pointer from
 * CommandLine_Argument stays valid only until the next call to it.
 */
#include "runner/core/CommandLineOptions.h"

CommandLineOptions CommandLine_Options;

namespace {

std::vector<std::string> g_arguments;

constexpr size_t kTokenLimit = 4095;

}  // namespace

void CommandLine_SetArguments(const std::vector<std::string>& arguments) { g_arguments = arguments; }

int32_t CommandLine_ArgumentCount()
{
    return int32_t(g_arguments.size());
}

const char* CommandLine_Argument(int32_t index)
{
    if (index < 0 || size_t(index) >= g_arguments.size())
        return nullptr;
    return g_arguments[size_t(index)].c_str();
}

size_t CommandLine_NextToken(size_t position, const char* text, std::string* token)
{
    token->clear();
    if (text == nullptr)
        return position;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    size_t at = position;
    // Leading bytes below '!' are skipped. If the end comes first there is no token, and the
    // unchanged position tells the caller so. For '  a"b c"d e' from 0, the token is 'ab cd' and
    // the answer is 9, the space before e.
    while (p[at] != 0 && p[at] < '!')
        ++at;
    if (p[at] == 0)
        return position;
    bool quoted = false;
    bool cut = false;
    for (; p[at] != 0 && (quoted || p[at] >= '!'); ++at) {
        if (p[at] == '"') {
            quoted = !quoted;
            continue;
        }
        // Quotes still toggle after the cut, so a quoted space further on does not split the
        // skipped tail into a new token.
        if (cut)
            continue;
        if (token->size() < kTokenLimit) {
            token->push_back(char(p[at]));
            continue;
        }
        // Full. A continuation byte here means the last character was
        // copied only in part: drop it whole.
        if ((p[at] & 0xC0) == 0x80) {
            // Trailing continuation bytes are popped, then their lead byte (0xC0 or above), so a
            // cut never leaves half a UTF-8 character.
            while (!token->empty() && (static_cast<unsigned char>(token->back()) & 0xC0) == 0x80)
                token->pop_back();
            if (!token->empty() && static_cast<unsigned char>(token->back()) >= 0xC0)
                token->pop_back();
        }
        cut = true;
    }
    return at;
}
