/*
 * Tests the string-keyed table Hash and the hash functions beneath it. MurmurHash3_x86_32 is
 * checked against the SMHasher verification value, then Hash_String and Hash_Int are checked
 * against fixed results. The Hash tests insert, look up, erase and walk entries. They show that
 * Insert matches an existing entry by pointer while FindSlotByName matches by text, that the table
 * grows once the count passes sixty percent of capacity, and that bad slot numbers are ignored. A
 * final test drives random operations against std::unordered_map as a model.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "runner/core/Hash.h"
#include "runner/core/MurmurHash.h"

namespace {

// SMHasher's verification: hash the keys {}, {0}, {0,1}, ... {0..254} with
// seeds 256, 255, ... 1, then hash the 256 results (little-endian) with seed
// 0. The published value for MurmurHash3_x86_32 is 0xB0F57EE3.
TEST(MurmurHash, MatchesThePublishedVerificationValue)
{
    uint8_t key[256];
    uint8_t hashes[256 * 4];
    for (int i = 0; i < 256; ++i) {
        key[i] = static_cast<uint8_t>(i);
        // Key i is the first i bytes of key, so the loop covers lengths 0 to 255 with seeds 256
        // down to 1. Each 32-bit result is stored low byte first.
        const uint32_t h = MurmurHash3_x86_32(key, i, 256 - i);
        for (int b = 0; b < 4; ++b)
            hashes[i * 4 + b] = static_cast<uint8_t>(h >> (8 * b));
    }
    EXPECT_EQ(MurmurHash3_x86_32(hashes, sizeof hashes, 0), 0xB0F57EE3u);
}

TEST(MurmurHash, StringAndIntHashes)
{
    // The empty string and a null pointer both hash to 0. Any other text hashes as its bytes,
    // without the terminator, under seed 0.
    EXPECT_EQ(Hash_String(""), 0u);
    EXPECT_EQ(Hash_String(nullptr), 0u);
    EXPECT_EQ(Hash_String("abc"), MurmurHash3_x86_32("abc", 3, 0));

    // Every expected value equals key × 0x9E3779B1 + 1 modulo 2^32. For example, -1 gives 1 -
    // 0x9E3779B1, and 2 gives 0x3C6EF362 + 1.
    const struct {
        int32_t key;
        uint32_t expected;
    } cases[] = {
        {0, 1u},
        {1, 0x9E3779B2u},
        {-1, 1u - 0x9E3779B1u},
        {2, 0x3C6EF363u},  // 2 × 0x9E3779B1 wraps to 0x3C6EF362
    };
    for (const auto& c : cases)
        EXPECT_EQ(Hash_Int(c.key), c.expected) << c.key;
}

// Two names whose MurmurHash3 values agree in the low 31 bits.
constexpr const char* kCollidingA = "name17451";
constexpr const char* kCollidingB = "name56742";

TEST(Hash, NamesWithTheSameHashAreToldApartByTheirText)
{
    ASSERT_EQ(Hash::HashOf(kCollidingA), Hash::HashOf(kCollidingB));
    Hash table(8);
    table.Insert(kCollidingA, 1);
    // Only the hash matches here, so lookup must also compare the text, and B stays absent until
    // it is inserted.
    EXPECT_EQ(table.FindSlotByName(kCollidingB), -1);
    table.Insert(kCollidingB, 2);
    const int a = table.FindSlotByName(kCollidingA);
    const int b = table.FindSlotByText(kCollidingB);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_EQ(table.At(a).value, 1);
    EXPECT_EQ(table.At(b).value, 2);

    // Erasing A must leave B, which shares its hash, still reachable.
    table.EraseSlot(a);
    EXPECT_EQ(table.FindSlotByName(kCollidingA), -1);
    EXPECT_EQ(table.At(table.FindSlotByName(kCollidingB)).value, 2);
}

TEST(Hash, EmptyAndLongNamesAreOrdinaryKeys)
{
    const std::string longName(64, 'x');
    const std::string prefix(63, 'x');
    Hash table(4);
    table.Insert("", 10);
    table.Insert(longName.c_str(), 64);
    table.Insert(prefix.c_str(), 63);
    EXPECT_EQ(table.Count(), 3);
    // Hash_String gives 0 for the empty string, yet HashOf must give the empty name a nonzero
    // hash.
    EXPECT_NE(Hash::HashOf(""), 0u);
    EXPECT_EQ(table.At(table.FindSlotByName("")).value, 10);
    // Lookups use fresh strings at new addresses, so they match by text. A 64-character name is
    // compared in full, while 65 characters or a null pointer find nothing.
    EXPECT_EQ(table.At(table.FindSlotByName(std::string(64, 'x').c_str())).value, 64);
    EXPECT_EQ(table.At(table.FindSlotByName(std::string(63, 'x').c_str())).value, 63);
    EXPECT_EQ(table.FindSlotByName(std::string(65, 'x').c_str()), -1);
    EXPECT_EQ(table.FindSlotByName(nullptr), -1);
}

TEST(Hash, SamePointerReplacesAnotherCopyAddsAnEntry)
{
    const char* name = "speed";
    char copy[] = "speed";
    Hash table(16);
    // A second Insert with the same pointer replaces the value. A different array holding the same
    // text adds a second entry, which lookup by text reaches only after the first is erased.
    table.Insert(name, 1);
    table.Insert(name, 2);
    EXPECT_EQ(table.Count(), 1);
    EXPECT_EQ(table.At(table.FindSlotByName("speed")).value, 2);

    table.Insert(copy, 3);
    EXPECT_EQ(table.Count(), 2);
    const int first = table.FindSlotByName("speed");
    EXPECT_EQ(table.At(first).value, 2);
    table.EraseSlot(first);
    EXPECT_EQ(table.At(table.FindSlotByName("speed")).value, 3);
}

TEST(Hash, GrowsOnlyWhenTheCountPassesSixtyPercent)
{
    std::vector<std::string> names;
    for (int i = 0; i < 78; ++i)
        names.push_back("variable_" + std::to_string(i));
    Hash table(128);
    // Threshold is sixty percent of capacity rounded down: 128 × 0.6 = 76.8 gives 76, and 256 ×
    // 0.6 = 153.6 gives 153. Capacity stays 128 with 77 entries and doubles on the 78th insert.
    EXPECT_EQ(table.Threshold(), 76);
    for (int i = 0; i < 77; ++i)
        table.Insert(names[i].c_str(), i);
    EXPECT_EQ(table.Capacity(), 128);
    table.Insert(names[77].c_str(), 77);
    EXPECT_EQ(table.Capacity(), 256);
    EXPECT_EQ(table.Threshold(), 153);
    for (int i = 0; i < 78; ++i)
        EXPECT_EQ(table.At(table.FindSlotByName(names[i].c_str())).value, i);
}

TEST(Hash, GetNthUsedWalksEveryEntryOnce)
{
    const char* names[] = {"a", "b", "c", "d", "e"};
    Hash table(8);
    for (int i = 0; i < 5; ++i)
        table.Insert(names[i], i);
    std::vector<bool> seen(5, false);
    for (int n = 0; n < 5; ++n) {
        const char* key = nullptr;
        Hash::Slot* slot = table.GetNthUsed(n, &key);
        ASSERT_NE(slot, nullptr);
        // GetNthUsed also writes the entry's key through its second argument. Any n outside 0 to
        // Count() - 1 gives null.
        EXPECT_EQ(key, slot->key);
        EXPECT_FALSE(seen[slot->value]);
        seen[slot->value] = true;
    }
    const char* key = nullptr;
    EXPECT_EQ(table.GetNthUsed(5, &key), nullptr);
    EXPECT_EQ(table.GetNthUsed(-1, &key), nullptr);
}

TEST(Hash, EmptyTableAndBadErasesAreHarmless)
{
    Hash table(8);
    EXPECT_EQ(table.FindSlotByName("x"), -1);
    // On an empty table GetNthUsed returns null, even when given a null key pointer.
    EXPECT_EQ(table.GetNthUsed(0, nullptr), nullptr);
    table.EraseSlot(0);
    table.Insert("x", 1);
    table.EraseSlot(-1);
    table.EraseSlot(8);
    // The slot after x's, wrapped into the 8-slot range, holds no entry because x is the only one.
    // Erasing it, like erasing -1 or 8, must leave the count alone.
    table.EraseSlot((table.FindSlotByName("x") + 1) & 7);
    EXPECT_EQ(table.Count(), 1);
}

// Random inserts, replacements, lookups and erases against std::unordered_map,
// from a tiny table so that it grows many times on the way.
TEST(Hash, AgreesWithUnorderedMapOverManyRandomNames)
{
    std::mt19937 rng(20240613);
    // push_back on a deque keeps earlier elements at their addresses, so pointers taken with c_str
    // stay valid as names are added.
    std::deque<std::string> names;  // stable texts: one pointer per name
    std::uniform_int_distribution<int> length(0, 12);
    std::uniform_int_distribution<int> letter('a', 'e');
    std::unordered_map<std::string, const char*> interned;
    for (int i = 0; i < 6000; ++i) {
        std::string name;
        for (int n = length(rng); n > 0; --n)
            name.push_back(static_cast<char>(letter(rng)));
        // emplace succeeds only on a name's first draw, so each text gets one stored copy.
        // interned maps the text to that copy's pointer, which makes Insert replace an entry
        // rather than add a duplicate.
        if (interned.emplace(name, nullptr).second) {
            names.push_back(name);
            interned[name] = names.back().c_str();
        }
    }

    // Starting at capacity 1 forces many growths. The final check of more than 1024 slots confirms
    // they happened.
    Hash table(1);
    std::unordered_map<std::string, intptr_t> model;
    std::uniform_int_distribution<size_t> pick(0, names.size() - 1);
    std::uniform_int_distribution<int> action(0, 9);
    for (int step = 0; step < 60000; ++step) {
        const std::string& name = names[pick(rng)];
        const int slot = table.FindSlotByName(name.c_str());
        const auto it = model.find(name);
        ASSERT_EQ(slot >= 0, it != model.end()) << name;
        if (slot >= 0) {
            ASSERT_EQ(table.At(slot).value, it->second);
        }
        // Actions 0 to 5 (six in ten) insert or replace, 6 to 8 erase the name when present, and 9
        // only does the lookup above.
        const int a = action(rng);
        if (a < 6) {
            table.Insert(interned[name], step);
            model[name] = step;
        } else if (a < 9 && slot >= 0) {
            table.EraseSlot(slot);
            model.erase(it);
        }
        ASSERT_EQ(table.Count(), static_cast<int>(model.size()));
    }
    EXPECT_GT(table.Capacity(), 1024);
    for (const auto& [name, value] : model)
        ASSERT_EQ(table.At(table.FindSlotByName(name.c_str())).value, value);
}

}  // namespace
