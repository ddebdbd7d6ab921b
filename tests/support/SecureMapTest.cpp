// The machine tag of secure maps and the reading of stored forms: a tag
// follows the identity it is made from, and only a form that starts with
// this machine's tag and carries a JSON object in Base64 gives a map.

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "runner/core/Base64.h"
#include "runner/support/DSMap.h"
#include "runner/support/DataStructures.h"
#include "runner/support/SecureMap.h"

namespace {

// Accepts only the digits 0-9 and the letters a-f. An empty string passes.
bool IsLowerHex(const std::string& text)
{
    for (char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c)) || std::isupper(static_cast<unsigned char>(c)))
            return false;
    return true;
}

TEST(SecureMapTag, FiveGroupsOfHexDigitsThatFollowTheIdentity)
{
    const std::string machine = "3f2a9c0e5b7d41e8a6c2f09b1d3e5a7c9b0d2f4e";
    std::string nearby = machine;
    nearby[39] = 'f';
    // "nearby" differs from "machine" only in its last character, which is 'e' in "machine" and
    // 'f' in "nearby".
    const std::string identities[] = {"", "NOT SUPPORTED", "a", machine, nearby};
    std::vector<std::string> tags;
    for (const std::string& identity : identities) {
        const std::string tag = SecureMap_MakeTag(identity);
        EXPECT_EQ(tag.size(), 80u) << identity;
        EXPECT_TRUE(IsLowerHex(tag)) << identity << ": " << tag;
        // Making the tag again from the same identity must give the same tag.
        EXPECT_EQ(SecureMap_MakeTag(identity), tag) << identity;
        tags.push_back(tag);
    }
    // The empty identity stands for the machine without one.
    EXPECT_EQ(tags[0], tags[1]);
    // The loop starts at 1 because tags[0] is expected to equal tags[1]. Every other pair must
    // differ.
    for (size_t i = 1; i < tags.size(); ++i)
        for (size_t j = i + 1; j < tags.size(); ++j)
            EXPECT_NE(tags[i], tags[j]) << identities[i] << " / " << identities[j];
    EXPECT_EQ(SecureMap_MachineTag().size(), 80u);
}

std::string Base64WithZero(const std::string& text)
{
    // The input is the text plus its zero byte: ((n + 1 + 2) / 3) * 4 characters, plus one spare.
    // For "[1, 2]" that is 7 bytes, giving 12 characters and 13 slots, trimmed back to 12.
    std::string out(((text.size() + 1 + 2) / 3) * 4 + 1, '\0');
    Base64_Encode(text.c_str(), text.size() + 1, out.data());
    out.resize(out.size() - 1);
    return out;
}

struct StoredCase {
    const char* what;
    std::string stored;
    bool givesMap;
};

TEST(SecureMapDecode, OnlyThisMachinesTagWithAJsonObjectGivesAMap)
{
    const std::string tag = SecureMap_MachineTag();
    const std::string object = Base64WithZero("{\"a\": 1, \"b\": \"two\"}");
    std::string changed = tag;
    // Changes one character at index 40, in the second half of the 80-character tag.
    changed[40] = changed[40] == '0' ? '1' : '0';
    const StoredCase cases[] = {
        {"this machine", tag + object, true},
        {"another machine", SecureMap_MakeTag("another machine") + object, false},
        {"a changed tag", changed + object, false},
        {"the tag alone", tag, false},
        {"79 characters", tag.substr(0, 79), false},
        {"a payload that is not Base64", tag + "!!!!", false},
        {"a payload cut in the middle", tag + object.substr(0, 8), false},
        {"a JSON array", tag + Base64WithZero("[1, 2]"), false},
        {"an empty object", tag + Base64WithZero("{ }"), true},
    };
    for (const StoredCase& c : cases) {
        // The result is a map index. A negative value means no map was made.
        const int32_t map = SecureMap_Decode(c.stored.c_str(), c.stored.size());
        EXPECT_EQ(map >= 0, c.givesMap) << c.what;
    }
    // Frees the maps made by the cases that succeeded.
    Ds_FreeAll();
}

}  // namespace
