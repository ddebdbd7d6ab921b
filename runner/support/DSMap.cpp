#include "runner/support/DSMap.h"

#include <bit>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/mman.h>
#include <utility>

#include "runner/core/Crc32.h"
#include "runner/core/Error.h"
#include "runner/core/MemoryManager.h"
#include "runner/support/DataStructures.h"

namespace {

constexpr uint32_t kFirstIndexSlots = 16;
constexpr uint32_t kFirstBlockNodes = DS_MAP_FIRST_BLOCK_NODES;
constexpr uint32_t kLargePage = 2u << 20;

// A large map's node blocks and index are touched page after page (or, for
// the index, anywhere), and faulting in 4 KB pages dominated filling one;
// from 2 MB up they are aligned for the system's 2 MB pages and asked to
// have them. Without such pages the advice changes nothing.
void* AllocLarge(uint32_t bytes, bool clear)
{
    if (bytes < kLargePage)
        return MemoryManager_Alloc(bytes, __FILE__, __LINE__, clear);
    void* block = MemoryManager_AllocAligned(bytes, kLargePage, __FILE__, __LINE__, false);
    if (block == nullptr)
        return MemoryManager_Alloc(bytes, __FILE__, __LINE__, clear);
    madvise(block, bytes & ~(kLargePage - 1), MADV_HUGEPAGE);
    if (clear)
        std::memset(block, 0, bytes);
    return block;
}

// The buckets wait until the map outgrows its list.
DsMapHash EmptyHash(int32_t bucketCount)
{
    // The bucket array's bytes must fit the allocator's 32-bit sizes.
    uint64_t bytes = uint64_t(bucketCount) * sizeof(DsMapBucket);
    if (bucketCount < 1 || bytes > UINT32_MAX)
        bucketCount = DS_MAP_DEFAULT_BUCKETS;
    DsMapHash hash{};
    hash.mask = bucketCount - 1;
    return hash;
}

// The CRC-32 register over a number's 8 bytes, as CRC32_Buffer makes it,
// eight bytes a step (slicing by 8): the hash of every number key, and
// map inserts of number keys hash far more often than anything else.
struct CrcSlices {
    uint32_t table[8][256];
};

CrcSlices MakeSlices()
{
    CrcSlices slices{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t entry = i;
        for (int bit = 0; bit < 8; ++bit)
            entry = (entry & 1) ? (entry >> 1) ^ 0xEDB88320u : entry >> 1;
        slices.table[0][i] = entry;
    }
    for (int k = 1; k < 8; ++k)
        for (uint32_t i = 0; i < 256; ++i)
            slices.table[k][i] = (slices.table[k - 1][i] >> 8) ^ slices.table[0][slices.table[k - 1][i] & 0xFF];
    return slices;
}

uint32_t HashOfReal(double number)
{
    static const CrcSlices slices = MakeSlices();
    const auto& t = slices.table;
    uint8_t bytes[8];
    std::memcpy(bytes, &number, sizeof bytes);
    const uint32_t low = (uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                          uint32_t(bytes[3]) << 24) ^ 0xFFFFFFFFu;
    return t[7][low & 0xFF] ^ t[6][(low >> 8) & 0xFF] ^ t[5][(low >> 16) & 0xFF] ^ t[4][low >> 24] ^
           t[3][bytes[4]] ^ t[2][bytes[5]] ^ t[1][bytes[6]] ^ t[0][bytes[7]];
}

// Where a hash starts its probe in the index. The hash alone decides it, so
// nodes of one hash always meet in the order they were indexed, whatever
// their keys. But CRC-32 is linear and any 32 consecutive bits of its input
// come back from its register: each hash is the hash of exactly one double
// whose low four bytes are zero, and this recovers that double's high word.
// Small integers are such doubles; their homes follow the integer (eight
// consecutive numbers share an 8-slot group, one cache line), so a map
// filled with a run of integer keys touches its index in order rather than
// at random. Any other hash keeps its own low bits.
struct HighWordTables {
    uint32_t zeroHash;  // the hash of 0.0
    uint32_t table[4][256];
};

HighWordTables MakeHighWordTables()
{
    HighWordTables tables{};
    tables.zeroHash = HashOfReal(0.0);
    // Column j: what high-word bit j adds to the hash. Elimination turns the
    // columns into the unit vectors, carrying the high words that make them.
    uint32_t column[32];
    uint32_t word[32];
    for (int j = 0; j < 32; ++j) {
        double number;
        const uint64_t bits = uint64_t(1) << (32 + j);
        std::memcpy(&number, &bits, sizeof number);
        column[j] = HashOfReal(number) ^ tables.zeroHash;
        word[j] = 1u << j;
    }
    for (int bit = 0; bit < 32; ++bit) {
        int pivot = bit;
        while (pivot < 32 && (column[pivot] >> bit & 1) == 0)
            ++pivot;
        // Cannot happen: no multiple of the CRC polynomial fits in 32 bits.
        if (pivot == 32)
            std::abort();
        std::swap(column[bit], column[pivot]);
        std::swap(word[bit], word[pivot]);
        for (int j = 0; j < 32; ++j)
            if (j != bit && (column[j] >> bit & 1) != 0) {
                column[j] ^= column[bit];
                word[j] ^= word[bit];
            }
    }
    for (int b = 0; b < 4; ++b)
        for (uint32_t byte = 0; byte < 256; ++byte)
            for (int bit = 0; bit < 8; ++bit)
                if ((byte >> bit & 1) != 0)
                    tables.table[b][byte] ^= word[b * 8 + bit];
    return tables;
}

uint32_t HighWordOfHash(uint32_t hash)
{
    static const HighWordTables tables = MakeHighWordTables();
    const uint32_t h = hash ^ tables.zeroHash;
    return tables.table[0][h & 0xFF] ^ tables.table[1][(h >> 8) & 0xFF] ^ tables.table[2][(h >> 16) & 0xFF] ^
           tables.table[3][h >> 24];
}

// The home of a hash whose double (with four zero low bytes) has high word
// `high`, in an index of mask + 1 slots, `shift` = 32 - log2(slots / 8).
uint32_t HomeOfHighWord(uint32_t high, uint32_t hash, uint32_t mask, uint32_t shift)
{
    const uint32_t exponent = (high >> 20) & 0x7FF;
    int32_t integer;
    if ((high & 0x7FFFFFFFu) == 0) {
        integer = 0;
    } else if (exponent >= 1023 && exponent <= 1023 + 20) {
        // Integers below 2^21 in size: the fraction's bits below the point are zero.
        const uint32_t fraction = 20 - (exponent - 1023);
        const uint32_t mantissa = (high & 0xFFFFF) | 0x100000;
        if ((mantissa & ((1u << fraction) - 1)) != 0)
            return hash & mask;
        integer = int32_t(mantissa >> fraction);
        if ((high & 0x80000000u) != 0)
            integer = -integer;
    } else {
        return hash & mask;
    }
    const uint32_t group = (uint32_t(integer >> 3) * 0x9E3779B1u) >> shift;
    return ((group << 3) | (uint32_t(integer) & 7)) & mask;
}

uint32_t ShiftOfSlots(uint32_t slots) { return 32 - uint32_t(std::countr_zero(slots / 8)); }

}  // namespace

uint32_t DsMap_HashKey(const RValue* key)
{
    switch (Value_Kind(key)) {
    case VALUE_NUMBER:
        return HashOfReal(key->val);
    case VALUE_STRING:
        return CRC32_String(key->pString != nullptr ? key->pString->text : nullptr);
    case VALUE_ARRAY:
    case VALUE_PTR:
    case VALUE_VEC3:
    case VALUE_OBJECT:
    case VALUE_VEC4:
    case VALUE_VEC44:
    case VALUE_ACCESSOR:
        return CRC32_Buffer(&key->v64, sizeof(key->v64));
    case VALUE_UNDEFINED:
    case VALUE_UNSET:
        return 0;
    default:
        // int32, int64 and bool meet the number keys of the same value; null
        // and iterator raise the conversion's error.
        return HashOfReal(Value_ToReal(key));
    }
}

CDS_Map::CDS_Map() : CDS_Map(DS_MAP_DEFAULT_BUCKETS) {}

CDS_Map::CDS_Map(int32_t bucketCount) : m_hash(EmptyHash(bucketCount)) {}

// Clearing frees everything the map holds outside itself.
CDS_Map::~CDS_Map() { Clear(); }

// Block k holds kFirstBlockNodes << k cells, numbered on from the blocks before it.
DsMapNode* CDS_Map::NodeAt(uint32_t number) const
{
    // In 64 bits the sum cannot wrap, so the block is never below 0.
    const uint64_t n = uint64_t(number) + kFirstBlockNodes;
    const int block = std::bit_width(n) - std::bit_width(uint64_t(kFirstBlockNodes));
    const DsMapCell* cells = block == 0 ? m_firstBlock : m_hash.laterBlocks[block - 1];
    return const_cast<DsMapNode*>(&cells[n - (uint64_t(kFirstBlockNodes) << block)].node);
}

// A node with room for its entry right after it. Null, with the
// allocator's error raised, when no block can be had.
DsMapNode* CDS_Map::NewNode()
{
    if (DsMapNode* node = Linked(m_hash.freeNodes)) {
        m_hash.freeNodes = node->next;
        return node;
    }
    const uint32_t number = m_hash.freshNodes;
    const uint32_t n = number + kFirstBlockNodes;
    const int block = std::bit_width(n) - std::bit_width(kFirstBlockNodes);
    if (n == (kFirstBlockNodes << block)) {
        // The last block is the largest the allocator's 32-bit sizes allow.
        if (block >= DS_MAP_NODE_BLOCKS) {
            Error_Raise("Memory allocation failed: Attempting to allocate %llu bytes\n",
                        static_cast<unsigned long long>(kFirstBlockNodes) * sizeof(DsMapCell) << block);
            return nullptr;
        }
        if (block > 0 && !AddBlock(block))
            return nullptr;
    }
    ++m_hash.freshNodes;
    DsMapNode* node = NodeAt(number);
    node->number = number;
    return node;
}

// Block `block` (1 or later), and the list of later blocks with the first of them.
bool CDS_Map::AddBlock(int block)
{
    if (m_hash.laterBlocks == nullptr) {
        m_hash.laterBlocks = static_cast<DsMapCell**>(MemoryManager_Alloc(
            uint32_t(sizeof(DsMapCell*)) * (DS_MAP_NODE_BLOCKS - 1), __FILE__, __LINE__, true));
        if (m_hash.laterBlocks == nullptr)
            return false;
    }
    const uint32_t bytes = (kFirstBlockNodes << block) * uint32_t(sizeof(DsMapCell));
    m_hash.laterBlocks[block - 1] = static_cast<DsMapCell*>(AllocLarge(bytes, false));
    return m_hash.laterBlocks[block - 1] != nullptr;
}

uint32_t CDS_Map::Home(uint32_t hash) const
{
    return HomeOfHighWord(HighWordOfHash(hash), hash, m_hash.indexMask, m_hash.indexShift);
}

// A number key with four zero low bytes is the double its hash stands for,
// so its high word needs no recovering.
uint32_t CDS_Map::HomeOfKey(const RValue* key, uint32_t hash) const
{
    if (Value_Kind(key) == VALUE_NUMBER) {
        uint64_t bits;
        std::memcpy(&bits, &key->val, sizeof bits);
        if (uint32_t(bits) == 0)
            return HomeOfHighWord(uint32_t(bits >> 32), hash, m_hash.indexMask, m_hash.indexShift);
    }
    return Home(hash);
}

// The constructor sets every field; the first block's cells are written as
// they are handed out.
void* CDS_Map::operator new(std::size_t size)
{
    return MemoryManager_Alloc(uint32_t(size), __FILE__, __LINE__, false);
}

void CDS_Map::operator delete(void* p) { MemoryManager_Free(p); }

// The index probes linearly from the hash's home; nodes of one hash are
// met in the order they were indexed, which is the buckets' order,
// so the first equal key found is the one a bucket walk finds first.
DsMapNode* CDS_Map::FindNode(const RValue* key, uint32_t hash) const
{
    if (m_hash.index == nullptr) {
        // A list is short enough to search; its order is the buckets'.
        for (DsMapNode* node = Linked(m_hash.list.head); node != nullptr; node = Linked(node->next))
            if (uint32_t(node->hash) == hash && Ds_Compare(&EntryOf(node)->key, key) == 0)
                return node;
        return nullptr;
    }
    const uint32_t mask = m_hash.indexMask;
    const DsMapSlot* index = m_hash.index;
    for (uint32_t i = HomeOfKey(key, hash); index[i].node != 0; i = (i + 1) & mask) {
        if (index[i].hash == hash) {
            DsMapNode* node = NodeAt(index[i].node - 1);
            if (Ds_Compare(&EntryOf(node)->key, key) == 0)
                return node;
        }
    }
    return nullptr;
}

DsMapEntry* CDS_Map::Find(const RValue* key) const
{
    DsMapNode* node = FindNode(key, DsMap_HashKey(key));
    return node != nullptr ? EntryOf(node) : nullptr;
}

void CDS_Map::PlaceInIndex(DsMapSlot* index, uint32_t mask, uint32_t home, DsMapSlot slot)
{
    uint32_t i = home;
    while (index[i].node != 0)
        i = (i + 1) & mask;
    index[i] = slot;
}

// Takes the node out and moves later nodes of its run back into the gap
// (none passes another, so the order of equal hashes stays).
void CDS_Map::UnindexNode(DsMapNode* node)
{
    const uint32_t mask = m_hash.indexMask;
    DsMapSlot* index = m_hash.index;
    const uint32_t wanted = node->number + 1;
    uint32_t gap = HomeOfKey(&EntryOf(node)->key, uint32_t(node->hash));
    while (index[gap].node != 0 && index[gap].node != wanted)
        gap = (gap + 1) & mask;
    if (index[gap].node == 0)
        return;
    for (uint32_t i = (gap + 1) & mask; index[i].node != 0; i = (i + 1) & mask) {
        const uint32_t home = Home(index[i].hash);
        // The node may fill the gap when its home slot is not after the gap
        // on its way to where it stands.
        if (((i - home) & mask) >= ((i - gap) & mask)) {
            index[gap] = index[i];
            gap = i;
        }
    }
    index[gap] = DsMapSlot{0, 0};
}

// Twice the slots once half are used, refilled from the old slots in one
// pass that starts after an empty slot: no probe run is cut there, so the
// nodes of one hash keep their order (and no node is visited).
void CDS_Map::GrowIndex()
{
    const uint64_t slots = (uint64_t(m_hash.indexMask) + 1) * 2;
    if (slots * sizeof(DsMapSlot) > UINT32_MAX)
        return;
    // Without memory for more slots the old ones serve on, fuller.
    auto* fresh = static_cast<DsMapSlot*>(AllocLarge(uint32_t(slots) * uint32_t(sizeof(DsMapSlot)), true));
    if (fresh == nullptr)
        return;
    DsMapSlot* old = m_hash.index;
    const uint32_t oldMask = m_hash.indexMask;
    m_hash.index = fresh;
    m_hash.indexMask = uint32_t(slots) - 1;
    m_hash.indexShift = ShiftOfSlots(uint32_t(slots));
    uint32_t start = 0;
    while (old[start].node != 0)
        ++start;
    for (uint32_t k = 1; k <= oldMask + 1; ++k) {
        const DsMapSlot& slot = old[(start + k) & oldMask];
        if (slot.node != 0)
            PlaceInIndex(m_hash.index, m_hash.indexMask, Home(slot.hash), slot);
    }
    MemoryManager_Free(old);
}

// After the last node whose bucket is not above the node's own: the end of
// that bucket's run, so the list stays in bucket order.
void CDS_Map::LinkIntoList(DsMapNode* node)
{
    const uint32_t bucket = BucketOf(uint32_t(node->hash), m_hash.mask);
    DsMapNode* after = Linked(m_hash.list.tail);
    while (after != nullptr && BucketOf(uint32_t(after->hash), m_hash.mask) > bucket)
        after = Linked(after->previous);
    node->previous = LinkOf(after);
    if (after != nullptr) {
        node->next = after->next;
        after->next = LinkOf(node);
    } else {
        node->next = m_hash.list.head;
        m_hash.list.head = LinkOf(node);
    }
    if (DsMapNode* next = Linked(node->next))
        next->previous = LinkOf(node);
    else
        m_hash.list.tail = LinkOf(node);
}

void CDS_Map::LinkIntoBucket(DsMapNode* node)
{
    DsMapBucket& bucket = m_hash.buckets[BucketOf(uint32_t(node->hash), m_hash.mask)];
    node->previous = bucket.tail;
    node->next = 0;
    if (DsMapNode* tail = Linked(bucket.tail))
        tail->next = LinkOf(node);
    else
        bucket.head = LinkOf(node);
    bucket.tail = LinkOf(node);
}

// The buckets and the lookup index, for the nodes so far and one more.
// The list is in bucket order, so appending its nodes in turn gives each
// bucket its chain in the same order, and indexes nodes of one hash in that
// order too. Without memory for either the map stays a list: slower to
// use, but whole.
bool CDS_Map::BuildBuckets()
{
    const uint32_t bytes = uint32_t(m_hash.mask + 1) * uint32_t(sizeof(DsMapBucket));
    uint32_t slots = kFirstIndexSlots;
    while (uint32_t(m_hash.count) + 1 > slots / 2)
        slots *= 2;
    auto* buckets = static_cast<DsMapBucket*>(MemoryManager_Alloc(bytes, __FILE__, __LINE__, true));
    auto* index = buckets != nullptr ? static_cast<DsMapSlot*>(AllocLarge(slots * uint32_t(sizeof(DsMapSlot)), true))
                                     : nullptr;
    if (index == nullptr) {
        MemoryManager_Free(buckets);
        return false;
    }
    DsMapNode* node = Linked(m_hash.list.head);
    m_hash.buckets = buckets;
    m_hash.list = DsMapBucket{0, 0};
    m_hash.index = index;
    m_hash.indexMask = slots - 1;
    m_hash.indexShift = ShiftOfSlots(slots);
    while (node != nullptr) {
        DsMapNode* next = Linked(node->next);
        LinkIntoBucket(node);
        const uint32_t hash = uint32_t(node->hash);
        PlaceInIndex(index, m_hash.indexMask, HomeOfKey(&EntryOf(node)->key, hash), DsMapSlot{node->number + 1, hash});
        node = next;
    }
    return true;
}

bool CDS_Map::Append(uint32_t hash, const RValue* key, const RValue* value)
{
    if (m_hash.index != nullptr && uint32_t(m_hash.count) + 1 > (m_hash.indexMask + 1) / 2) {
        GrowIndex();
        // A probe stops only at an empty slot, so the last one must stay
        // empty: when the index could not grow and is that full, the add fails.
        if (uint32_t(m_hash.count) + 1 >= m_hash.indexMask + 1) {
            Error_Raise("Memory allocation failed: Attempting to allocate %llu bytes\n",
                        static_cast<unsigned long long>(m_hash.indexMask + 1ULL) * 2 * sizeof(DsMapSlot));
            return false;
        }
    }
    DsMapNode* node = NewNode();
    if (node == nullptr)
        return false;
    DsMapEntry* entry = EntryOf(node);
    new (&entry->key) RValue(*key);
    new (&entry->value) RValue(*value);
    node->hash = int32_t(hash);
    if (m_hash.buckets == nullptr && m_hash.count >= DS_MAP_LIST_ENTRIES)
        BuildBuckets();
    if (m_hash.buckets != nullptr)
        LinkIntoBucket(node);
    else
        LinkIntoList(node);
    ++m_hash.count;
    if (m_hash.index == nullptr)
        return true;
    PlaceInIndex(m_hash.index, m_hash.indexMask, HomeOfKey(key, hash), DsMapSlot{node->number + 1, hash});
    return true;
}

bool CDS_Map::Add(const RValue* key, const RValue* value)
{
    uint32_t hash = DsMap_HashKey(key);
    if (FindNode(key, hash) != nullptr)
        return false;
    return Append(hash, key, value);
}

bool CDS_Map::AddEntry(const char* key, double number, const char* string)
{
    RValue keyValue = Ds_TextValue(key);
    RValue value = string != nullptr ? Ds_TextValue(string) : Ds_NumberValue(number);
    bool added = Add(&keyValue, &value);
    Value_Release(&keyValue);
    Value_Release(&value);
    return added;
}

void CDS_Map::Set(const RValue* key, const RValue* value, RValue* previous)
{
    uint32_t hash = DsMap_HashKey(key);
    DsMapNode* node = FindNode(key, hash);
    if (node == nullptr) {
        if (previous != nullptr)
            *previous = *value;
        Append(hash, key, value);
        return;
    }
    if (previous != nullptr)
        *previous = EntryOf(node)->value;
    // A matching key has the same hash, so the node stays in its bucket.
    EntryOf(node)->key = *key;
    EntryOf(node)->value = *value;
}

bool CDS_Map::Replace(const RValue* key, const RValue* value)
{
    uint32_t hash = DsMap_HashKey(key);
    DsMapNode* node = FindNode(key, hash);
    if (node == nullptr) {
        Append(hash, key, value);
        return false;
    }
    EntryOf(node)->value = *value;
    return true;
}

void CDS_Map::Delete(const RValue* key)
{
    uint32_t hash = DsMap_HashKey(key);
    DsMapNode* node = FindNode(key, hash);
    if (node == nullptr)
        return;
    DsMapBucket& bucket = m_hash.buckets != nullptr ? m_hash.buckets[BucketOf(hash, m_hash.mask)] : m_hash.list;
    if (DsMapNode* previous = Linked(node->previous))
        previous->next = node->next;
    else
        bucket.head = node->next;
    if (DsMapNode* next = Linked(node->next))
        next->previous = node->previous;
    else
        bucket.tail = node->previous;
    if (m_hash.index != nullptr)
        UnindexNode(node);
    Value_Release(&EntryOf(node)->key);
    Value_Release(&EntryOf(node)->value);
    node->next = m_hash.freeNodes;
    m_hash.freeNodes = LinkOf(node);
    --m_hash.count;
}

void CDS_Map::FreeEntries(bool followMarks)
{
    if (followMarks) {
        // Marked values may tear down other structures, which may lead back
        // here: while this runs the map is flagged, and the rule passes it by.
        m_clearing = true;
        for (DsMapNode* node = FirstNode(); node != nullptr; node = NextNode(node))
            Ds_DestroyNestedValue(&EntryOf(node)->value);
        m_clearing = false;
    }
    for (DsMapNode* node = FirstNode(); node != nullptr; node = NextNode(node)) {
        Value_Release(&EntryOf(node)->key);
        Value_Release(&EntryOf(node)->value);
    }
    // An emptied map is a list again, without buckets or index.
    MemoryManager_Free(m_hash.buckets);
    m_hash.buckets = nullptr;
    m_hash.list = DsMapBucket{0, 0};
    if (m_hash.laterBlocks != nullptr) {
        for (int block = 0; block < DS_MAP_NODE_BLOCKS - 1; ++block)
            MemoryManager_Free(m_hash.laterBlocks[block]);
        MemoryManager_Free(m_hash.laterBlocks);
        m_hash.laterBlocks = nullptr;
    }
    m_hash.freshNodes = 0;
    m_hash.freeNodes = 0;
    m_hash.count = 0;
    MemoryManager_Free(m_hash.index);
    m_hash.index = nullptr;
    m_hash.indexMask = 0;
}

void CDS_Map::Clear()
{
    DsLock lock;
    FreeEntries(true);
}

void CDS_Map::Assign(const CDS_Map* source)
{
    if (source == this)
        return;
    FreeEntries(false);
    for (DsMapNode* node = source->FirstNode(); node != nullptr; node = source->NextNode(node))
        Append(uint32_t(node->hash), &EntryOf(node)->key, &EntryOf(node)->value);
}

DsMapNode* CDS_Map::FirstNode() const
{
    return m_hash.buckets != nullptr ? FirstNodeFrom(0) : Linked(m_hash.list.head);
}

DsMapNode* CDS_Map::LastNode() const
{
    return m_hash.buckets != nullptr ? LastNodeBefore(m_hash.mask + 1) : Linked(m_hash.list.tail);
}

DsMapNode* CDS_Map::FirstNodeFrom(int32_t bucket) const
{
    for (int32_t b = bucket; b <= m_hash.mask; ++b)
        if (m_hash.buckets[b].head != 0)
            return Linked(m_hash.buckets[b].head);
    return nullptr;
}

DsMapNode* CDS_Map::LastNodeBefore(int32_t bucket) const
{
    for (int32_t b = bucket - 1; b >= 0; --b)
        if (m_hash.buckets[b].tail != 0)
            return Linked(m_hash.buckets[b].tail);
    return nullptr;
}

DsMapNode* CDS_Map::NextNode(const DsMapNode* node) const
{
    if (node->next != 0 || m_hash.buckets == nullptr)
        return Linked(node->next);
    return FirstNodeFrom(int32_t(BucketOf(uint32_t(node->hash), m_hash.mask)) + 1);
}

DsMapNode* CDS_Map::PreviousNode(const DsMapNode* node) const
{
    if (node->previous != 0 || m_hash.buckets == nullptr)
        return Linked(node->previous);
    return LastNodeBefore(int32_t(BucketOf(uint32_t(node->hash), m_hash.mask)));
}

// A string that reads as no number and no truth value equals only strings
// of its own text, all of one hash, and the map holds one at most: the
// index finds it where a walk would. Any other key may equal keys of other
// hashes (numbers within the precision, the text "5" and the number 5), and
// the walk decides. Games step through a map with find-next, so a walk per
// step made a full pass over the map quadratic.
DsMapNode* CDS_Map::FindFirstEqual(const RValue* key) const
{
    // A list is as short to walk as the text is to read.
    const char* text = m_hash.index != nullptr ? Value_GetCString(key) : nullptr;
    if (text != nullptr && text[0] != 0) {
        bool notNumber = false, notInteger = false, notTruth = false;
        VM_StringToReal(text, false, &notNumber);
        VM_StringToInt64(text, false, &notInteger);
        VM_StringToBool(text, false, &notTruth);
        if (notNumber && notInteger && notTruth)
            return FindNode(key, DsMap_HashKey(key));
    }
    return FindNodeByWalk(key);
}

DsMapNode* CDS_Map::FindNodeByWalk(const RValue* key) const
{
    for (DsMapNode* node = FirstNode(); node != nullptr; node = NextNode(node))
        if (Ds_Compare(&EntryOf(node)->key, key) == 0)
            return node;
    return nullptr;
}

DsMapEntry* CDS_Map::FindFirst() const
{
    DsMapNode* node = FirstNode();
    return node != nullptr ? EntryOf(node) : nullptr;
}

DsMapEntry* CDS_Map::FindLast() const
{
    DsMapNode* node = LastNode();
    return node != nullptr ? EntryOf(node) : nullptr;
}

DsMapEntry* CDS_Map::FindNext(const RValue* key) const
{
    DsMapNode* node = FindFirstEqual(key);
    if (node == nullptr)
        return nullptr;
    node = NextNode(node);
    return node != nullptr ? EntryOf(node) : nullptr;
}

DsMapEntry* CDS_Map::FindPrevious(const RValue* key) const
{
    DsMapNode* node = FindFirstEqual(key);
    if (node == nullptr)
        return nullptr;
    node = PreviousNode(node);
    return node != nullptr ? EntryOf(node) : nullptr;
}

void CDS_Map::VisitValues(DsValueVisitor visit, void* context) const
{
    for (DsMapNode* node = FirstNode(); node != nullptr; node = NextNode(node)) {
        visit(&EntryOf(node)->key, context);
        visit(&EntryOf(node)->value, context);
    }
}

int32_t DsMap_NewIndex()
{
    DsLock lock;
    return DsTable_Reserve(&DsMapTable);
}

CDS_Map* DsMap_Get(int32_t id)
{
    DsLock lock;
    return static_cast<CDS_Map*>(DsTable_Get(&DsMapTable, id));
}

void DsMap_DestroySlot(int32_t id)
{
    DsLock lock;
    CDS_Map* map = static_cast<CDS_Map*>(DsTable_Get(&DsMapTable, id));
    if (map == nullptr)
        return;
    DsTable_Free(&DsMapTable, id);
    delete map;
}

namespace {

int32_t Publish(CDS_Map* map)
{
    DsLock lock;
    int32_t id = DsTable_Reserve(&DsMapTable);
    DsMapTable.slots[id] = map;
    return id;
}

}  // namespace

int32_t DsMap_Create() { return Publish(new CDS_Map()); }

int32_t DsMap_CreateWithEntries(int32_t count, ...)
{
    auto* map = new CDS_Map();
    va_list triples;
    va_start(triples, count);
    for (int32_t i = 0; i < count; ++i) {
        const char* key = va_arg(triples, const char*);
        double number = va_arg(triples, double);
        const char* string = va_arg(triples, const char*);
        map->AddEntry(key, number, string);
    }
    va_end(triples);
    return Publish(map);
}

bool DsMap_PutReal(int32_t id, const char* key, double number)
{
    CDS_Map* map = DsMap_Get(id);
    if (key == nullptr || map == nullptr)
        return false;
    map->AddEntry(key, number, nullptr);
    return true;
}

bool DsMap_InsertString(int32_t id, const char* key, const char* string)
{
    DsLock lock;
    CDS_Map* map = DsMap_Get(id);
    if (map == nullptr)
        return false;
    RValue keyValue = Ds_TextValue(key);
    RValue value = Ds_TextValue(string);
    bool added = map->Add(&keyValue, &value);
    Value_Release(&keyValue);
    Value_Release(&value);
    return added;
}

bool DsMap_InsertReal(int32_t id, const char* key, double number)
{
    DsLock lock;
    CDS_Map* map = DsMap_Get(id);
    if (map == nullptr)
        return false;
    RValue keyValue = Ds_TextValue(key);
    RValue value = Ds_NumberValue(number);
    bool added = map->Add(&keyValue, &value);
    Value_Release(&keyValue);
    return added;
}

bool DsMap_Add(int32_t id, const RValue* key, const RValue* value)
{
    DsLock lock;
    CDS_Map* map = DsMap_Get(id);
    if (map == nullptr) {
        Error_Raise("Data structure with index %d, does not exist", id);
        return false;
    }
    return map->Add(key, value);
}
