// Maps: hashing and iteration order (checked against CRC-32 computed here
// with zlib), key identity, the set/replace/add forms, nested values, copies,
// the engine builders and the reports for missing maps.

#include <zlib.h>

#include <algorithm>
#include <set>
#include <thread>
#include <cstring>
#include <string>
#include <vector>

#include "runner/core/MemoryManager.h"
#include "runner/support/DSList.h"
#include "runner/support/DSMap.h"
#include "runner/support/Json.h"
#include "support/DsScriptTest.h"

namespace {

using Map = DsScriptTest;

// The bucket of a key among 256, computed independently: the CRC-32 register
// the map hashes with is the complement of zlib's result.
uint32_t BucketOfBytes(const void* data, size_t length)
{
    // zlib's crc32 started from 0 returns the finished checksum, so complementing it gives the
    // register the map keeps; masking with 255 keeps only the low 8 bits, which is the bucket for
    // the default 256-bucket layout alone.
    uint32_t crc = uint32_t(crc32(0L, static_cast<const Bytef*>(data), uInt(length)));
    return ~crc & 255u;
}
uint32_t BucketOf(const char* text) { return BucketOfBytes(text, std::strlen(text)); }
// A number key is hashed from the 8 bytes of the double as they lie in memory, so 0.0 and -0.0,
// whose bytes differ in the sign bit, are hashed from different input.
uint32_t BucketOf(double number) { return BucketOfBytes(&number, sizeof number); }

// The expected buckets show the number forms agreeing: Int32(2) sits with Real(2) in bucket 6 and
// Int64(1) with Real(1) in bucket 22, so an integer key hashes as the double of the same value.
TEST_F(Map, KeysLandInTheirWorkedBuckets)
{
    struct Case {
        RValue key;
        uint32_t bucket;
    } cases[] = {
        {Str("abc"), 61}, {Str("a"), 188}, {Str("b"), 6}, {Str("c"), 144},
        {Real(2), 6},     {Real(1), 22},   {Int32(2), 6}, {Int64(1), 22},
        {Str(""), 255},   {Undefined(), 0},
    };
    // Each case's key is released once its check has run, since the table owns the values built by
    // Str, Real and the rest.
    for (Case& c : cases) {
        EXPECT_EQ(DsMap_HashKey(&c.key) & 255u, c.bucket) << Show(c.key);
        Value_Release(&c.key);
    }
}

// Number keys take a hashing path of their own: all 32 bits of the register
// must match the bytewise CRC-32, not only the bucket's 8.
TEST_F(Map, NumberKeysHashToTheWholeRegister)
{
    // The numbers cover signed zeros, negatives, fractions, extreme exponents and 2^32, so that
    // the high bytes of the double vary as well as the low ones.
    const double numbers[] = {0.0, -0.0, 1.0, -1.0, 0.5, -123456.0, 1e300, -1e-300, 4294967296.0, 3.141592653589793};
    for (double number : numbers) {
        RValue key = Real(number);
        // The whole complemented CRC is the expected value, so a number-key hash that differs only
        // above the low byte still fails here.
        const uint32_t expected = ~uint32_t(crc32(0L, reinterpret_cast<const Bytef*>(&number), sizeof number));
        EXPECT_EQ(DsMap_HashKey(&key), expected) << number;
    }
}

// Walks the map both ways through the built-ins.
std::vector<std::string> WalkForward(DsScriptTest& t, double map)
{
    // Starts at ds_map_find_first and feeds each returned key back to ds_map_find_next until
    // undefined comes back; the cap of 1000 ends a walk that never reaches undefined, so the test
    // fails instead of hanging.
    std::vector<std::string> keys;
    RValue key = t.Call("ds_map_find_first", {Real(map)});
    while (Value_Kind(&key) != VALUE_UNDEFINED && keys.size() < 1000) {
        keys.push_back(Show(key));
        RValue next = t.Call("ds_map_find_next", {Real(map), key});
        Value_Release(&key);
        key = next;
        Value_Release(&next);
    }
    return keys;
}

std::vector<std::string> WalkBackward(DsScriptTest& t, double map)
{
    // The backward walk follows ds_map_find_previous from the last key and is reversed at the end,
    // so it equals a forward walk exactly when both directions agree on one order.
    std::vector<std::string> keys;
    RValue key = t.Call("ds_map_find_last", {Real(map)});
    while (Value_Kind(&key) != VALUE_UNDEFINED && keys.size() < 1000) {
        keys.push_back(Show(key));
        RValue previous = t.Call("ds_map_find_previous", {Real(map), key});
        Value_Release(&key);
        key = previous;
        Value_Release(&previous);
    }
    std::reverse(keys.begin(), keys.end());
    return keys;
}

// Fills a default map with 302 mixed keys and checks that both walks equal a model order worked
// out here: ascending bucket, then insertion order within a bucket.
TEST_F(Map, IterationFollowsBucketsThenInsertionOrder)
{
    double map = CallReal("ds_map_create");
    // Enough keys that several share a bucket ("b" and 2 share bucket 6).
    struct Key {
        std::string text;  // empty: a number key
        double number;
    };
    std::vector<Key> keys;
    // Every third i gives a number key i * 0.5 (0, 1.5, 3, ...) and the rest give strings "key1",
    // "key2", ..., so numbers and strings are interleaved across the buckets.
    for (int i = 0; i < 300; ++i) {
        if (i % 3 == 0)
            keys.push_back({"", double(i) * 0.5});
        else
            keys.push_back({"key" + std::to_string(i), 0});
    }
    // Neither "b" nor 2 is produced by the loop above, and adding them last means each must follow
    // every earlier occupant of bucket 6.
    keys.push_back({"b", 0});
    keys.push_back({"", 2});
    for (const Key& k : keys)
        Call("ds_map_add", {Real(map), k.text.empty() ? Real(k.number) : Str(k.text.c_str()), Real(1)});

    // order starts as the insertion order, index i being the i-th key added.
    std::vector<size_t> order(keys.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    auto bucket = [&](size_t i) { return keys[i].text.empty() ? BucketOf(keys[i].number) : BucketOf(keys[i].text.c_str()); };
    // stable_sort keeps insertion order among keys of equal bucket, which is the exact tie rule
    // the map is expected to follow.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return bucket(a) < bucket(b); });
    std::vector<std::string> expected;
    for (size_t i : order) {
        RValue key = keys[i].text.empty() ? Real(keys[i].number) : Str(keys[i].text.c_str());
        expected.push_back(Show(key));
        Value_Release(&key);
    }
    EXPECT_EQ(WalkForward(*this, map), expected);
    EXPECT_EQ(WalkBackward(*this, map), expected);
}

// The order every walk shows, worked out here from the buckets alone: a key
// joins the end of its bucket when added (again, after a deletion), keeps
// its place when its value is replaced, and the buckets run from 0 up. Maps
// of many sizes, small and large, of both bucket counts, through growth,
// deletions, re-adds and a clear; the text form and json_encode follow the
// same order.
TEST_F(Map, IterationOrderHoldsForEverySizeThroughDeletionsAndReAdds)
{
    // Live mirrors one key the map should currently hold; the model vector of these is the test's
    // record of contents and insertion order.
    struct Live {
        std::string text;  // empty: a number key
        double number;
    };
    // value builds a fresh RValue on every call; shown renders one and releases it, so the text
    // form can serve as a key identity for comparisons.
    auto value = [](const Live& k) { return k.text.empty() ? Real(k.number) : Str(k.text.c_str()); };
    auto shown = [&](const Live& k) {
        RValue v = value(k);
        std::string text = Show(v);
        Value_Release(&v);
        return text;
    };
    // Builds the expected walk from the model alone: keys sorted stably by bucket, bucket taken as
    // the low bits of the hash, for either layout.
    auto expected = [&](const std::vector<Live>& live, uint32_t buckets) {
        std::vector<Live> order = live;
        auto bucket = [&](const Live& k) {
            // Masking with buckets - 1 acts as a modulo because both counts used are powers of
            // two; for example "abc" falls in bucket 61 of 256, and 61 & 15 puts it in bucket 13
            // of 16.
            const uint32_t all = k.text.empty() ? BucketOfBytes(&k.number, sizeof k.number) : BucketOfBytes(k.text.data(), k.text.size());
            return all & (buckets - 1);
        };
        std::stable_sort(order.begin(), order.end(), [&](const Live& a, const Live& b) { return bucket(a) < bucket(b); });
        std::vector<std::string> keys;
        for (const Live& k : order)
            keys.push_back(shown(k));
        return keys;
    };
    // i % 4 == 1 gives a number key i * 0.75 (1 gives 0.75, 5 gives 3.75), the rest give "k" + i;
    // being a pure function of i, remove can rebuild the very key add used.
    auto keyOf = [](int i) { return i % 4 == 1 ? Live{"", double(i) * 0.75} : Live{"k" + std::to_string(i), 0}; };

    // 256 is reached through the no-argument create, 16 through an explicit bucket count.
    for (uint32_t buckets : {256u, 16u}) {
        // The sizes straddle powers of two (8 and 9, 16 and 17, 31 and 33) and include a case much
        // larger than either bucket count.
        for (int size : {1, 2, 5, 8, 9, 16, 17, 31, 33, 64, 300}) {
            SCOPED_TRACE("buckets " + std::to_string(buckets) + ", size " + std::to_string(size));
            const double map = buckets == 256 ? CallReal("ds_map_create") : CallReal("ds_map_create", {Real(buckets)});
            std::vector<Live> live;
            auto add = [&](int i) {
                live.push_back(keyOf(i));
                Call("ds_map_add", {Real(map), value(live.back()), Real(i)});
            };
            // The model is pruned by comparing rendered text, since Live has no equality of its
            // own; removing a key the model no longer holds changes nothing there, while
            // ds_map_delete is still called.
            auto remove = [&](int i) {
                const std::string key = shown(keyOf(i));
                std::erase_if(live, [&](const Live& k) { return shown(k) == key; });
                Call("ds_map_delete", {Real(map), value(keyOf(i))});
            };
            // Both walks are compared with the model at every stage, so the forward and backward
            // links are checked after each kind of change.
            auto check = [&](const char* stage) {
                SCOPED_TRACE(stage);
                EXPECT_EQ(WalkForward(*this, map), expected(live, buckets));
                EXPECT_EQ(WalkBackward(*this, map), expected(live, buckets));
            };
            for (int i = 0; i < size; ++i)
                add(i);
            check("filled");
            // Deletes i = 0, 3, 6, ..., which include both number and string keys from keyOf.
            for (int i = 0; i < size; i += 3)
                remove(i);
            check("every third deleted");
            // Replacing keeps the place; deleted keys come back at their buckets' ends.
            for (int i = 1; i < size; i += 3)
                Call("ds_map_replace", {Real(map), value(keyOf(i)), Real(-i)});
            // Re-adds i = 0, 6, 12, ...; the model appends them after all live keys, which
            // stable_sort turns into the end of each key's bucket.
            for (int i = 0; i < size; i += 6)
                add(i);
            check("replaced and re-added");
            // Growing well past the size it had.
            for (int i = size; i < 3 * size + 2; ++i)
                add(i);
            check("grown");
            // Removes every even i; some were already gone and some were re-added, and remove
            // handles both.
            for (int i = 0; i < 3 * size + 2; i += 2)
                remove(i);
            check("half deleted after growth");

            // The copy gets the same bucket count, and its walk must equal the model, so writing
            // and then reading the text must restore the within-bucket order as well as the keys.
            const double copy = buckets == 256 ? CallReal("ds_map_create") : CallReal("ds_map_create", {Real(buckets)});
            RValue text = Call("ds_map_write", {Real(map)});
            Call("ds_map_read", {Real(copy), text});
            Value_Release(&text);
            EXPECT_EQ(WalkForward(*this, copy), expected(live, buckets));

            // After a clear the keys go in from 2 * size down to size, so the within-bucket order
            // the walks must show is descending in i.
            Call("ds_map_clear", {Real(map)});
            live.clear();
            for (int i = 2 * size; i >= size; --i)
                add(i);
            check("refilled after a clear");
        }
    }

    // json_encode writes the string keys in the same order.
    const double map = CallReal("ds_map_create");
    // Forty string keys k0 to k39 in a default map, so the JSON must list them in bucket order
    // rather than as added.
    std::vector<Live> live;
    for (int i = 0; i < 40; ++i) {
        live.push_back(Live{"k" + std::to_string(i), 0});
        Call("ds_map_add", {Real(map), Str(live.back().text.c_str()), Real(i)});
    }
    char* json = nullptr;
    // The encoded text is handed back through the out pointer and is freed with MemoryManager_Free
    // once copied.
    DsMap_ToJsonString(int32_t(map), &json);
    ASSERT_NE(json, nullptr);
    const std::string encoded = json;
    MemoryManager_Free(json);
    // at moves past each key found, so each later key must appear further on; the closing quote in
    // the searched text keeps "k1": from matching inside "k10":.
    size_t at = 0;
    for (const std::string& key : expected(live, 256)) {
        const size_t found = encoded.find(key + ":", at);
        ASSERT_NE(found, std::string::npos) << key << " in " << encoded;
        at = found + key.size();
    }
}

// Lookups in a map far larger than its buckets: every key is found after
// the map has grown and lost some keys, and re-adding a present key fails.
TEST_F(Map, LargeMapsFindEveryKeyAfterGrowthAndDeletions)
{
    // Even i gives a number key and odd i a string key, 3000 in all.
    double map = CallReal("ds_map_create");
    auto key = [](int i) { return i % 2 == 0 ? Real(i) : Str(("k" + std::to_string(i)).c_str()); };
    for (int i = 0; i < 3000; ++i)
        EXPECT_EQ(CallReal("ds_map_add", {Real(map), key(i), Real(i)}), 1.0) << i;
    // Deletes every i divisible by 3, 1000 keys, which leaves the 2000 checked next.
    for (int i = 0; i < 3000; i += 3)
        Call("ds_map_delete", {Real(map), key(i)});
    EXPECT_EQ(CallReal("ds_map_size", {Real(map)}), 2000.0);
    // For each i, the add with -1 succeeds only where the key was deleted, so find_value reads -1
    // there and the original i elsewhere, showing that add never overwrites.
    for (int i = 0; i < 3000; ++i) {
        EXPECT_EQ(CallReal("ds_map_exists", {Real(map), key(i)}), i % 3 == 0 ? 0.0 : 1.0) << i;
        EXPECT_EQ(CallReal("ds_map_add", {Real(map), key(i), Real(-1)}), i % 3 == 0 ? 1.0 : 0.0) << i;
        EXPECT_EQ(CallReal("ds_map_find_value", {Real(map), key(i)}), i % 3 == 0 ? -1.0 : double(i)) << i;
    }
    // After the clear, key 4 is gone and can be added again.
    Call("ds_map_clear", {Real(map)});
    EXPECT_EQ(CallReal("ds_map_exists", {Real(map), key(4)}), 0.0);
    EXPECT_EQ(CallReal("ds_map_add", {Real(map), key(4), Real(4)}), 1.0);
    Call("ds_map_destroy", {Real(map)});
}

// Runs of number keys, the way games fill maps: every key is found again
// after growth and deletions, and integral ones also as int32 and int64
// keys, which hash the same number by another path.
TEST_F(Map, RunsOfNumberKeysAreFoundInEveryFormAfterGrowthAndDeletions)
{
    // integral marks the families whose keys are whole numbers and so can also be looked up as
    // int32 and int64 values.
    struct Family {
        const char* name;
        double (*key)(int i);
        bool integral;
    } families[] = {
        {"counting up from 0", [](int i) { return double(i); }, true},
        {"counting down from -1", [](int i) { return -1.0 - i; }, true},
        {"across 2^21", [](int i) { return double((1 << 21) - 1500 + i); }, true},
        {"multiples of 1024", [](int i) { return 1024.0 * i; }, true},
        {"halves", [](int i) { return 0.5 * i; }, false},
        {"tenths", [](int i) { return 0.1 * i; }, false},
    };
    constexpr int kKeys = 3000;
    for (const Family& family : families) {
        SCOPED_TRACE(family.name);
        // The map is used directly as a CDS_Map object rather than through an id and the
        // built-ins.
        CDS_Map map;
        auto add = [&](int i) {
            RValue key = Real(family.key(i));
            RValue value = Real(i);
            // Returns Add's result, true only when the key was not present.
            return map.Add(&key, &value);
        };
        for (int i = 0; i < kKeys; ++i)
            ASSERT_TRUE(add(i)) << i;
        // Deletes every third key, from i = 0.
        for (int i = 0; i < kKeys; i += 3) {
            RValue key = Real(family.key(i));
            map.Delete(&key);
        }
        for (int i = 0; i < kKeys; ++i) {
            const double key = family.key(i);
            std::vector<RValue> forms{Real(key)};
            // The int32 and int64 forms are built from the same number and must reach the same
            // entry as the double.
            if (family.integral) {
                forms.push_back(Int32(int32_t(key)));
                forms.push_back(Int64(int64_t(key)));
            }
            for (const RValue& form : forms) {
                const DsMapEntry* entry = map.Find(&form);
                // A deleted key must be missed in every form.
                if (i % 3 == 0) {
                    EXPECT_EQ(entry, nullptr) << i << " " << Show(form);
                    continue;
                }
                ASSERT_NE(entry, nullptr) << i << " " << Show(form);
                // value.val holds the stored double, which was i.
                EXPECT_EQ(entry->value.val, double(i)) << i;
            }
        }
        // Deleted keys come back (into the released nodes) and are found.
        for (int i = 0; i < kKeys; i += 3)
            EXPECT_TRUE(add(i)) << i;
        EXPECT_EQ(map.GetSize(), kKeys);
        for (int i = 0; i < kKeys; ++i) {
            RValue key = Real(family.key(i));
            const DsMapEntry* entry = map.Find(&key);
            ASSERT_NE(entry, nullptr) << i;
            EXPECT_EQ(entry->value.val, double(i)) << i;
        }
    }
}

// Map 0 takes "a", "b" and "c"; by the first test their buckets are 188, 6 and 144, so the walk
// runs b, c, a.
TEST_F(Map, WalksOfThreeKeys)
{
    Call("ds_map_create");
    for (const char* key : {"a", "b", "c"})
        Call("ds_map_add", {Real(0), Str(key), Real(0)});
    EXPECT_EQ(CallShow("ds_map_find_first", {Real(0)}), "\"b\"");
    EXPECT_EQ(CallShow("ds_map_find_next", {Real(0), Str("b")}), "\"c\"");
    EXPECT_EQ(CallShow("ds_map_find_next", {Real(0), Str("c")}), "\"a\"");
    // Next after the last key, previous before the first and next after an absent key all give
    // undefined.
    EXPECT_EQ(CallShow("ds_map_find_next", {Real(0), Str("a")}), "undefined");
    EXPECT_EQ(CallShow("ds_map_find_last", {Real(0)}), "\"a\"");
    EXPECT_EQ(CallShow("ds_map_find_previous", {Real(0), Str("b")}), "undefined");
    EXPECT_EQ(CallShow("ds_map_find_next", {Real(0), Str("zz")}), "undefined");
    // The number 2 shares "b"'s bucket and follows it.
    Call("ds_map_add", {Real(0), Real(2), Real(0)});
    // 2 shares bucket 6 with "b" and was added after it, so it now comes between "b" and "c".
    EXPECT_EQ(CallShow("ds_map_find_next", {Real(0), Str("b")}), "2");
    // The second map, id 1, is empty, so both ends answer undefined.
    Call("ds_map_create");
    EXPECT_EQ(CallShow("ds_map_find_first", {Real(1)}), "undefined");
    EXPECT_EQ(CallShow("ds_map_find_last", {Real(1)}), "undefined");
}

// find-next and find-previous go to the first entry equal to the key, as a
// walk in iteration order meets it, whether the key is one the index can
// find (a string that reads as no number and no truth value) or one that
// may equal keys of other hashes. Both the list form and the bucket form.
TEST_F(Map, FindNextAndPreviousAnswerAsAWalkForEveryKind)
{
    // The stored keys mix kinds: strings that read as a number, a truth value or nothing, a string
    // that reads as neither, reals, a sum with rounding error and an int32.
    const auto storedKeys = [] {
        return std::vector<RValue>{Str("alpha"), Real(5), Str("5"), Str("true"), Real(1), Real(0.1 + 0.2),
                                   Str(""), Int32(7), Str("x1")};
    };
    // With extra 40 the map holds 49 keys instead of 9.
    for (int extra : {0, 40}) {
        SCOPED_TRACE(extra);
        const int32_t id = DsMap_Create();
        CDS_Map* map = DsMap_Get(id);
        std::vector<RValue> keys = storedKeys();
        for (int i = 0; i < extra; ++i)
            keys.push_back(Str(("k" + std::to_string(i)).c_str()));
        for (RValue& key : keys) {
            RValue value = Real(0);
            map->Add(&key, &value);
        }
        // The iteration order, read without the walks under test.
        std::vector<RValue> order;
        // The visitor pushes each reported value into order; only even positions are kept next, so
        // each entry is taken to report its key and then its value.
        map->VisitValues(
            [](const RValue* value, void* context) { static_cast<std::vector<RValue>*>(context)->push_back(*value); },
            &order);
        std::vector<const RValue*> inOrder;
        for (size_t i = 0; i < order.size(); i += 2)
            inOrder.push_back(&order[i]);
        std::vector<RValue> probes = storedKeys();
        // The extra probes are absent keys or keys in another form of a stored one, such as "5.0",
        // 0.3 and Int64(5); "k3" is stored only when extra is 40.
        for (RValue extraProbe : {Str("5.0"), Real(0.3), Str("missing"), Int64(5), Str("1"), Str("k3")})
            probes.push_back(extraProbe);
        for (const RValue& probe : probes) {
            // first is the position of the first entry in walk order that Ds_Compare finds equal
            // to the probe; next and previous must be its neighbours, or none at either end.
            size_t first = 0;
            while (first < inOrder.size() && Ds_Compare(inOrder[first], &probe) != 0)
                ++first;
            const DsMapEntry* next = map->FindNext(&probe);
            const DsMapEntry* previous = map->FindPrevious(&probe);
            // With no equal entry, both lookups must return null.
            if (first == inOrder.size()) {
                EXPECT_EQ(next, nullptr) << Show(probe);
                EXPECT_EQ(previous, nullptr) << Show(probe);
                continue;
            }
            const std::string wantNext = first + 1 < inOrder.size() ? Show(*inOrder[first + 1]) : "none";
            const std::string wantPrevious = first > 0 ? Show(*inOrder[first - 1]) : "none";
            EXPECT_EQ(next != nullptr ? Show(next->key) : "none", wantNext) << Show(probe);
            EXPECT_EQ(previous != nullptr ? Show(previous->key) : "none", wantPrevious) << Show(probe);
        }
        // The keys and probes built here are released before the map is destroyed.
        for (RValue& key : keys)
            Value_Release(&key);
        for (RValue& probe : probes)
            Value_Release(&probe);
        DsMap_Destroy(id);
    }
}

// A single bucket leaves only insertion order, so the walk is a, b, c.
TEST_F(Map, BucketCountChoosesTheLayout)
{
    // One bucket: pure insertion order.
    double one = CallReal("ds_map_create", {Real(1)});
    for (const char* key : {"a", "b", "c"})
        Call("ds_map_add", {Real(one), Str(key), Real(0)});
    EXPECT_EQ(WalkForward(*this, one), (std::vector<std::string>{"\"a\"", "\"b\"", "\"c\""}));
    // No usable count: the default layout.
    for (double count : {0.0, -4.0, 1e9}) {
        double map = CallReal("ds_map_create", {Real(count)});
        // The map object is read straight from the table slot for its id to get its bucket count.
        EXPECT_EQ(static_cast<CDS_Map*>(DsMapTable.slots[int(map)])->BucketCount(), 256) << count;
    }
}

TEST_F(Map, AddSetAndReplaceDifferOnPresentAndAbsentKeys)
{
    Call("ds_map_create");
    // add returns 1 for a new key and 0 for a present one, keeping the old value 1.
    EXPECT_EQ(CallReal("ds_map_add", {Real(0), Str("k"), Real(1)}), 1.0);
    EXPECT_EQ(CallReal("ds_map_add", {Real(0), Str("k"), Real(2)}), 0.0);
    EXPECT_EQ(CallShow("ds_map_find_value", {Real(0), Str("k")}), "1");
    Call("ds_map_set", {Real(0), Str("k"), Str("set")});
    EXPECT_EQ(CallShow("ds_map_find_value", {Real(0), Str("k")}), "\"set\"");
    // replace returns 1 for a present key and 0 for an absent one, yet still stores the new key,
    // as the find that follows shows.
    EXPECT_EQ(CallReal("ds_map_replace", {Real(0), Str("k"), Real(3)}), 1.0);
    EXPECT_EQ(CallReal("ds_map_replace", {Real(0), Str("new"), Real(4)}), 0.0);
    EXPECT_EQ(CallShow("ds_map_find_value", {Real(0), Str("new")}), "4");
    // set_post answers with the value before the store, 3 here; for an absent key it answers with
    // the stored value, 6.
    EXPECT_EQ(CallShow("ds_map_set_post", {Real(0), Str("k"), Real(5)}), "3");
    EXPECT_EQ(CallShow("ds_map_set_post", {Real(0), Str("absent"), Real(6)}), "6");
    EXPECT_EQ(CallShow("ds_map_set_pre", {Real(0), Str("k"), Real(7)}), "7");
    EXPECT_EQ(CallShow("ds_map_find_value", {Real(0), Str("k")}), "7");
    // The map holds k, new and absent.
    EXPECT_EQ(CallReal("ds_map_size", {Real(0)}), 3.0);
    EXPECT_EQ(CallReal("ds_map_empty", {Real(0)}), 0.0);
    Call("ds_map_delete", {Real(0), Str("k")});
    // Deleting a key that is already gone is allowed.
    Call("ds_map_delete", {Real(0), Str("k")});
    EXPECT_EQ(CallReal("ds_map_exists", {Real(0), Str("k")}), 0.0);
    EXPECT_EQ(CallShow("ds_map_find_value", {Real(0), Str("k")}), "undefined");
    Call("ds_map_clear", {Real(0)});
    EXPECT_EQ(CallReal("ds_map_empty", {Real(0)}), 1.0);
}

TEST_F(Map, KeyIdentity)
{
    Call("ds_map_create");
    Call("ds_map_add", {Real(0), Real(5), Str("five")});
    Call("ds_map_add", {Real(0), Real(0.1 + 0.2), Str("sum")});
    struct Case {
        RValue key;
        const char* value;
    } cases[] = {
        {Int32(5), "\"five\""},
        {Int64(5), "\"five\""},
        {Str("5"), "undefined"},
        {Real(0.3), "undefined"},  // other bytes, other hash
        {Real(0.1 + 0.2), "\"sum\""},
    };
    for (Case& c : cases) {
        EXPECT_EQ(CallShow("ds_map_find_value", {Real(0), c.key}), c.value) << Show(c.key);
        Value_Release(&c.key);
    }
    // The walks compare without hashing: 0.3 finds the stored 0.1 + 0.2.
    RValue after = Call("ds_map_find_next", {Real(0), Real(0.3)});
    RValue afterSum = Call("ds_map_find_next", {Real(0), Real(0.1 + 0.2)});
    EXPECT_EQ(Show(after), Show(afterSum));
    Value_Release(&after);
    Value_Release(&afterSum);
}

TEST_F(Map, NestedValuesCarryTheirMarksOnlyWhereStored)
{
    // Maps 0 and 1 and list 0 are created; the list and map 1 are stored in map 0 with marks.
    Call("ds_map_create");
    Call("ds_map_create");
    Call("ds_list_create");
    EXPECT_EQ(CallReal("ds_map_add_list", {Real(0), Str("list"), Real(0)}), 1.0);
    EXPECT_EQ(CallReal("ds_map_add_map", {Real(0), Str("map"), Real(1)}), 1.0);
    EXPECT_EQ(CallShow("ds_map_find_value", {Real(0), Str("list")}), "0");
    // set_post hands back the old value with its list mark, showing the mark was stored on the
    // value even though find_value shows a plain 0.
    EXPECT_EQ(CallShow("ds_map_set_post", {Real(0), Str("list"), Real(0)}), "0 marks:list");
    // The overwrite dropped the mark and, as overwrites do, kept the list.
    EXPECT_EQ(CallReal("ds_exists", {Real(0), Real(DS_TYPE_LIST)}), 1.0);

    // Plain numbers only for the add forms; any id-like value for replace.
    EXPECT_EQ(CallReal("ds_map_add_list", {Real(0), Str("int"), Int32(0)}), 0.0);
    EXPECT_TRUE(OnlyReport("Invalid list index for value", false));
    EXPECT_EQ(CallReal("ds_map_add_map", {Real(0), Str("bad"), Real(9)}), 0.0);
    EXPECT_TRUE(OnlyReport("Invalid map index for value", false));
    // replace_list accepts the int32 id and stores it with the mark.
    EXPECT_EQ(CallReal("ds_map_replace_list", {Real(0), Str("list"), Int32(0)}), 1.0);
    EXPECT_EQ(CallShow("ds_map_set_post", {Real(0), Str("list"), Real(0)}), "int32:0 marks:list");
    // replace_list with a missing list 7 and replace_map with the target map itself both fail,
    // report, and leave the key absent.
    EXPECT_EQ(CallReal("ds_map_replace_list", {Real(0), Str("x"), Real(7)}), 0.0);
    EXPECT_TRUE(OnlyReport("Invalid list index for value", false));
    EXPECT_EQ(CallReal("ds_map_replace_map", {Real(0), Str("x"), Real(0)}), 0.0);
    EXPECT_TRUE(OnlyReport("Unable to use same map for replace", false));
    EXPECT_EQ(CallReal("ds_map_exists", {Real(0), Str("x")}), 0.0);

    // Deleting a marked value keeps the nested map; destroying the owner
    // does not.
    Call("ds_map_create");
    Call("ds_map_replace_map", {Real(0), Str("other"), Real(2)});
    Call("ds_map_delete", {Real(0), Str("other")});
    EXPECT_EQ(CallReal("ds_exists", {Real(2), Real(DS_TYPE_MAP)}), 1.0);
    // Destroying map 0 also destroys map 1, still marked under "map", but not map 2, whose entry
    // was deleted first.
    Call("ds_map_destroy", {Real(0)});
    EXPECT_EQ(CallReal("ds_exists", {Real(1), Real(DS_TYPE_MAP)}), 0.0);
    EXPECT_EQ(CallReal("ds_exists", {Real(2), Real(DS_TYPE_MAP)}), 1.0);
}

TEST_F(Map, CopyKeepsOrderAndMarksAndCopyOntoItselfKeepsTheMap)
{
    // Map 0 gets a, b, c and a marked list; map 1 starts with an entry of its own.
    Call("ds_map_create");
    Call("ds_map_create");
    Call("ds_list_create");
    for (const char* key : {"a", "b", "c"})
        Call("ds_map_add", {Real(0), Str(key), Str(key)});
    Call("ds_map_add_list", {Real(0), Str("list"), Real(0)});
    Call("ds_map_add", {Real(1), Str("old"), Str("dropped")});
    // Copying 0 onto 1 drops map 1's old key, keeps the order and carries the list mark over.
    Call("ds_map_copy", {Real(1), Real(0)});
    EXPECT_EQ(WalkForward(*this, 1), WalkForward(*this, 0));
    EXPECT_EQ(CallReal("ds_map_exists", {Real(1), Str("old")}), 0.0);
    EXPECT_EQ(CallShow("ds_map_set_post", {Real(1), Str("list"), Real(0)}), "0 marks:list");

    // Copying a map onto itself leaves its 4 entries and their values in place.
    Call("ds_map_copy", {Real(0), Real(0)});
    EXPECT_EQ(CallReal("ds_map_size", {Real(0)}), 4.0);
    EXPECT_EQ(CallShow("ds_map_find_value", {Real(0), Str("b")}), "\"b\"");

    // Copying from the missing map 9 gives a missing-map report.
    Call("ds_map_copy", {Real(0), Real(9)});
    EXPECT_TRUE(OnlyMissingReport());
}

TEST_F(Map, EveryBuiltinReportsAMissingMapAndKeepsItsPresetResult)
{
    // Map 0 is created and destroyed so id 0 is an emptied slot, tried alongside the out-of-range
    // ids -1 and 1e6.
    Call("ds_map_create");
    Call("ds_map_destroy", {Real(0)});
    struct Case {
        const char* name;
        int argc;
        const char* result;
    } cases[] = {
        {"ds_map_clear", 1, "undefined"},        {"ds_map_size", 1, "undefined"},
        {"ds_map_empty", 1, "undefined"},        {"ds_map_add", 3, "0"},
        {"ds_map_set", 3, "undefined"},          {"ds_map_set_pre", 3, "1"},
        {"ds_map_set_post", 3, "undefined"},     {"ds_map_add_list", 3, "0"},
        {"ds_map_add_map", 3, "0"},              {"ds_map_replace", 3, "0"},
        {"ds_map_replace_list", 3, "0"},         {"ds_map_replace_map", 3, "0"},
        {"ds_map_delete", 2, "undefined"},       {"ds_map_exists", 2, "undefined"},
        {"ds_map_find_value", 2, "undefined"},   {"ds_map_find_previous", 2, "undefined"},
        {"ds_map_find_next", 2, "undefined"},    {"ds_map_find_first", 1, "undefined"},
        {"ds_map_find_last", 1, "undefined"},    {"ds_map_destroy", 1, "undefined"},
    };
    for (const Case& c : cases) {
        for (double id : {-1.0, 0.0, 1e6}) {
            if (id == 0.0 && std::strcmp(c.name, "ds_map_destroy") == 0)
                continue;  // an emptied slot is no error for destroy
            // The arguments are the id, then "k" as the key and 1 as the value, as far as argc
            // asks.
            std::vector<RValue> args;
            Push(args, Real(id));
            if (c.argc >= 2)
                Push(args, Str("k"));
            if (c.argc >= 3)
                Push(args, Real(1));
            EXPECT_EQ(CallShow(c.name, std::move(args)), c.result) << c.name << " " << id;
            EXPECT_TRUE(OnlyMissingReport()) << c.name << " " << id;
        }
    }
    Call("ds_map_destroy", {Real(0)});
}

TEST_F(Map, BuildersFillMapsForEngineServices)
{
    // The entries come in triples of key, real and string-or-null; "status" appears twice, and the
    // map ends with 2 keys and status still 200.
    int32_t id = DsMap_CreateWithEntries(3, "status", 200.0, static_cast<const char*>(nullptr), "url", 0.0,
                                         "http://localhost/", "status", 404.0, static_cast<const char*>(nullptr));
    EXPECT_EQ(CallShow("ds_map_find_value", {Real(id), Str("status")}), "200");
    EXPECT_EQ(CallShow("ds_map_find_value", {Real(id), Str("url")}), "\"http://localhost/\"");
    EXPECT_EQ(CallReal("ds_map_size", {Real(id)}), 2.0);

    int32_t built = DsMap_Create();
    // Both PutReal calls on "a" return true, yet the check below expects 1.5, so the second value
    // does not replace the first; a null key or missing map 99 returns false.
    EXPECT_TRUE(DsMap_PutReal(built, "a", 1.5));
    EXPECT_TRUE(DsMap_PutReal(built, "a", 2.5));
    EXPECT_FALSE(DsMap_PutReal(built, nullptr, 1.0));
    EXPECT_FALSE(DsMap_PutReal(99, "a", 1.0));
    // Insert refuses a key already present and a missing map.
    EXPECT_TRUE(DsMap_InsertString(built, "s", "text"));
    EXPECT_FALSE(DsMap_InsertString(built, "s", "again"));
    EXPECT_TRUE(DsMap_InsertReal(built, "r", 3.0));
    EXPECT_FALSE(DsMap_InsertReal(99, "r", 3.0));
    // These builders return nothing; the int64 value 1 << 40 is shown as int64:1099511627776.
    DsMap_AddReal(built, "real", 0.25);
    DsMap_AddInt(built, "int", -3);
    DsMap_AddInt64(built, "int64", int64_t(1) << 40);
    DsMap_AddString(built, "string", "x");
    int32_t list = DsList_Create();
    DsMap_AddList(built, "list", list);
    struct Case {
        const char* key;
        const char* value;
    } cases[] = {
        {"a", "1.5"},      {"s", "\"text\""}, {"r", "3"},
        {"real", "0.25"},  {"int", "-3"},     {"int64", "int64:1099511627776"},
        {"string", "\"x\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CallShow("ds_map_find_value", {Real(built), Str(c.key)}), c.value) << c.key;
    // The list stored by DsMap_AddList carries the list mark.
    EXPECT_EQ(CallShow("ds_map_set_post", {Real(built), Str("list"), Real(double(list))}), "0 marks:list");

    RValue key = Str("k");
    RValue value = Real(1);
    // DsMap_Add on an id adds once and refuses the duplicate.
    EXPECT_TRUE(DsMap_Add(built, &key, &value));
    EXPECT_FALSE(DsMap_Add(built, &key, &value));
    bool added = true;
    // A missing map 77 makes DsMap_Add return false and raise the missing-structure report.
    Engine([&] { added = DsMap_Add(77, &key, &value); });
    EXPECT_FALSE(added);
    EXPECT_TRUE(OnlyReport("Data structure with index 77, does not exist", true));
    Value_Release(&key);

    // Clear empties the map; after destroy, its id and -1 both look up to null.
    DsMap_Clear(built);
    EXPECT_EQ(CallReal("ds_map_size", {Real(built)}), 0.0);
    DsMap_Destroy(built);
    EXPECT_EQ(DsMap_Get(built), nullptr);
    EXPECT_EQ(DsMap_Get(-1), nullptr);
}

TEST_F(Map, ProducersOnOtherThreadsBuildAndPublishMapsSafely)
{
    // Four threads each build 40 maps while the main thread creates 40 more through the built-in.
    constexpr int kThreads = 4;
    constexpr int kMapsEach = 40;
    std::vector<int32_t> ids[kThreads];
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // Each thread writes only ids[t], so the id vectors are not shared between threads.
        threads.emplace_back([t, &ids] {
            for (int i = 0; i < kMapsEach; ++i) {
                int32_t id = DsMap_CreateWithEntries(1, "thread", double(t), static_cast<const char*>(nullptr));
                DsMap_InsertReal(id, "index", double(i));
                DsMap_InsertString(id, "text", "done");
                ids[t].push_back(id);
            }
        });
    }
    for (int i = 0; i < kMapsEach; ++i)
        Call("ds_map_create");
    for (std::thread& thread : threads)
        thread.join();
    // After the joins, each map must hold its thread's number, its index and 3 entries, and all
    // 160 ids must differ.
    std::set<int32_t> distinct;
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kMapsEach; ++i) {
            int32_t id = ids[t][size_t(i)];
            distinct.insert(id);
            EXPECT_EQ(CallReal("ds_map_find_value", {Real(id), Str("thread")}), double(t));
            EXPECT_EQ(CallReal("ds_map_find_value", {Real(id), Str("index")}), double(i));
            EXPECT_EQ(CallReal("ds_map_size", {Real(id)}), 3.0);
        }
    }
    EXPECT_EQ(distinct.size(), size_t(kThreads * kMapsEach));
}

}  // namespace
