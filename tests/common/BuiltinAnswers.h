#pragma once
// Tables of built-in answers run through the real runner: each case is a
// label and code that leaves one value; the room's creation code prints
// "@@label", then the value, so the run's output holds, after each label,
// the lines the call wrote (console lines, reports) and then its answer.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/common/AsmCalls.h"

namespace builtin_answers {

// Starts a label line; reports draw their frames with '#'.
inline const std::string kMark = "@@";

struct Case {
    std::string label;
    std::string code;      // leaves one value
    std::string answer;    // as show_debug_message prints it
    std::string message;   // a text the call writes before answering; empty: none
};

inline std::string Code(const std::vector<Case>& cases)
{
    std::string code;
    for (const Case& c : cases)
        code += asm_calls::Print(asm_calls::Str(kMark + c.label)) + asm_calls::Print(c.code);
    // What the run writes after the last answer is not the last case's.
    return code + asm_calls::Print(asm_calls::Str(kMark + "end"));
}

// The lines after "@@label" up to the next label (or the end).
inline std::vector<std::string> LinesOf(const std::string& output, const std::string& label)
{
    std::istringstream in(output);
    std::vector<std::string> lines;
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
        if (line.rfind(kMark, 0) == 0) {
            if (inside)
                break;
            inside = line == kMark + label;
            continue;
        }
        if (inside)
            lines.push_back(line);
    }
    return lines;
}

// Every case answered as expected, with its message and without any other
// line when it expects none.
inline void Expect(const std::string& output, const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        const std::vector<std::string> lines = LinesOf(output, c.label);
        ASSERT_FALSE(lines.empty()) << c.label << " left no answer\n" << output;
        EXPECT_EQ(lines.back(), c.answer) << c.label;
        std::string written;
        for (size_t i = 0; i + 1 < lines.size(); ++i)
            written += lines[i] + "\n";
        if (c.message.empty())
            EXPECT_EQ(written, "") << c.label;
        else
            EXPECT_NE(written.find(c.message), std::string::npos) << c.label << " wrote:\n" << written;
    }
}

}  // namespace builtin_answers
