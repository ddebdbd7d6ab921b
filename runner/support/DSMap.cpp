#include "runner/support/DSMap.h"

#include <cstdarg>
#include <cstring>
#include <new>

#include "runner/core/Crc32.h"
#include "runner/core/Error.h"
#include "runner/core/MemoryManager.h"
#include "runner/support/DataStructures.h"

namespace {

constexpr uint32_t kFirstIndexSlots = 16;

DsMapHash* NewHash(int32_t bucketCount)
{
    // The bucket array's bytes must fit the allocator's 32-bit sizes.
    uint64_t bytes = uint64_t(bucketCount) * sizeof(DsMapBucket);
    if (bucketCount < 1 || bytes > UINT32_MAX)
        bucketCount = DS_MAP_DEFAULT_BUCKETS;
    auto* hash = static_cast<DsMapHash*>(MemoryManager_Alloc(sizeof(DsMapHash), __FILE__, __LINE__, true));
    hash->buckets = static_cast<DsMapBucket*>(
        MemoryManager_Alloc(uint32_t(bucketCount) * uint32_t(sizeof(DsMapBucket)), __FILE__, __LINE__, true));
    hash->mask = bucketCount - 1;
    hash->count = 0;
    hash->indexMask = kFirstIndexSlots - 1;
    hash->index = static_cast<DsMapSlot*>(
        MemoryManager_Alloc(kFirstIndexSlots * uint32_t(sizeof(DsMapSlot)), __FILE__, __LINE__, true));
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

CDS_Map::CDS_Map(int32_t bucketCount) : m_hash(NewHash(bucketCount)) {}

CDS_Map::~CDS_Map()
{
    Clear();
    MemoryManager_Free(m_hash->buckets);
    MemoryManager_Free(m_hash->index);
    MemoryManager_Free(m_hash);
}

void* CDS_Map::operator new(std::size_t size)
{
    return MemoryManager_Alloc(uint32_t(size), __FILE__, __LINE__, true);
}

void CDS_Map::operator delete(void* p) { MemoryManager_Free(p); }

// The index probes linearly from the slot of the whole hash; nodes of one
// hash are met in the order they were indexed, which is the buckets' order,
// so the first equal key found is the one a bucket walk finds first.
DsMapNode* CDS_Map::FindNode(const RValue* key, uint32_t hash) const
{
    const uint32_t mask = m_hash->indexMask;
    const DsMapSlot* index = m_hash->index;
    for (uint32_t i = hash & mask; index[i].node != nullptr; i = (i + 1) & mask) {
        if (index[i].hash == hash && Ds_Compare(&index[i].node->entry->key, key) == 0)
            return index[i].node;
    }
    return nullptr;
}

DsMapEntry* CDS_Map::Find(const RValue* key) const
{
    DsMapNode* node = FindNode(key, DsMap_HashKey(key));
    return node != nullptr ? node->entry : nullptr;
}

void CDS_Map::PlaceInIndex(DsMapSlot* index, uint32_t mask, DsMapNode* node, uint32_t hash)
{
    uint32_t i = hash & mask;
    while (index[i].node != nullptr)
        i = (i + 1) & mask;
    index[i] = DsMapSlot{node, hash, 0};
}

void CDS_Map::IndexNode(DsMapNode* node)
{
    PlaceInIndex(m_hash->index, m_hash->indexMask, node, uint32_t(node->hash));
}

// Takes the node out and moves later nodes of its run back into the gap
// (none passes another, so the order of equal hashes stays).
void CDS_Map::UnindexNode(DsMapNode* node)
{
    const uint32_t mask = m_hash->indexMask;
    DsMapSlot* index = m_hash->index;
    uint32_t gap = uint32_t(node->hash) & mask;
    while (index[gap].node != nullptr && index[gap].node != node)
        gap = (gap + 1) & mask;
    if (index[gap].node == nullptr)
        return;
    for (uint32_t i = (gap + 1) & mask; index[i].node != nullptr; i = (i + 1) & mask) {
        const uint32_t home = index[i].hash & mask;
        // The node may fill the gap when its home slot is not after the gap
        // on its way to where it stands.
        if (((i - home) & mask) >= ((i - gap) & mask)) {
            index[gap] = index[i];
            gap = i;
        }
    }
    index[gap] = DsMapSlot{nullptr, 0, 0};
}

// Twice the slots once half are used, refilled from the old slots in one
// pass that starts after an empty slot: no probe run is cut there, so the
// nodes of one hash keep their order (and no node is visited).
void CDS_Map::GrowIndex()
{
    const uint64_t slots = (uint64_t(m_hash->indexMask) + 1) * 2;
    if (slots * sizeof(DsMapSlot) > UINT32_MAX)
        return;
    auto* index = static_cast<DsMapSlot*>(
        MemoryManager_Alloc(uint32_t(slots * sizeof(DsMapSlot)), __FILE__, __LINE__, true));
    const DsMapSlot* old = m_hash->index;
    const uint32_t oldMask = m_hash->indexMask;
    uint32_t start = 0;
    while (old[start].node != nullptr)
        ++start;
    for (uint32_t k = 1; k <= oldMask + 1; ++k) {
        const DsMapSlot& slot = old[(start + k) & oldMask];
        if (slot.node != nullptr)
            PlaceInIndex(index, uint32_t(slots - 1), slot.node, slot.hash);
    }
    MemoryManager_Free(m_hash->index);
    m_hash->index = index;
    m_hash->indexMask = uint32_t(slots - 1);
}

void CDS_Map::Append(uint32_t hash, const RValue* key, const RValue* value)
{
    // The node and its entry share one 64-byte cell; freeing the node frees both.
    static_assert(sizeof(DsMapNode) + sizeof(DsMapEntry) == 64);
    auto* node = static_cast<DsMapNode*>(
        MemoryManager_Alloc(sizeof(DsMapNode) + sizeof(DsMapEntry), __FILE__, __LINE__, false));
    auto* entry = reinterpret_cast<DsMapEntry*>(node + 1);
    new (&entry->key) RValue(*key);
    new (&entry->value) RValue(*value);
    node->hash = int32_t(hash);
    node->entry = entry;
    DsMapBucket& bucket = m_hash->buckets[hash & uint32_t(m_hash->mask)];
    node->previous = bucket.tail;
    node->next = nullptr;
    if (bucket.tail != nullptr)
        bucket.tail->next = node;
    else
        bucket.head = node;
    bucket.tail = node;
    ++m_hash->count;
    if (uint32_t(m_hash->count) > (m_hash->indexMask + 1) / 2)
        GrowIndex();
    IndexNode(node);
}

bool CDS_Map::Add(const RValue* key, const RValue* value)
{
    uint32_t hash = DsMap_HashKey(key);
    if (FindNode(key, hash) != nullptr)
        return false;
    Append(hash, key, value);
    return true;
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
        *previous = node->entry->value;
    // A matching key has the same hash, so the node stays in its bucket.
    node->entry->key = *key;
    node->entry->value = *value;
}

bool CDS_Map::Replace(const RValue* key, const RValue* value)
{
    uint32_t hash = DsMap_HashKey(key);
    DsMapNode* node = FindNode(key, hash);
    if (node == nullptr) {
        Append(hash, key, value);
        return false;
    }
    node->entry->value = *value;
    return true;
}

void CDS_Map::Delete(const RValue* key)
{
    uint32_t hash = DsMap_HashKey(key);
    DsMapNode* node = FindNode(key, hash);
    if (node == nullptr)
        return;
    DsMapBucket& bucket = m_hash->buckets[hash & uint32_t(m_hash->mask)];
    if (node->previous != nullptr)
        node->previous->next = node->next;
    else
        bucket.head = node->next;
    if (node->next != nullptr)
        node->next->previous = node->previous;
    else
        bucket.tail = node->previous;
    UnindexNode(node);
    Value_Release(&node->entry->key);
    Value_Release(&node->entry->value);
    MemoryManager_Free(node);
    --m_hash->count;
}

void CDS_Map::FreeEntries(bool followMarks)
{
    if (followMarks) {
        // Marked values may tear down other structures, which may lead back
        // here: while this runs the map is flagged, and the rule passes it by.
        m_clearing = true;
        for (DsMapNode* node = FirstNodeFrom(0); node != nullptr; node = NextNode(node))
            Ds_DestroyNestedValue(&node->entry->value);
        m_clearing = false;
    }
    for (int32_t b = m_hash->mask; b >= 0; --b) {
        DsMapBucket& bucket = m_hash->buckets[b];
        DsMapNode* node = bucket.head;
        while (node != nullptr) {
            DsMapNode* next = node->next;
            Value_Release(&node->entry->key);
            Value_Release(&node->entry->value);
            MemoryManager_Free(node);
            node = next;
        }
        bucket.head = nullptr;
        bucket.tail = nullptr;
    }
    std::memset(static_cast<void*>(m_hash->index), 0, (size_t(m_hash->indexMask) + 1) * sizeof(DsMapSlot));
    m_hash->count = 0;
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
    for (DsMapNode* node = source->FirstNodeFrom(0); node != nullptr; node = source->NextNode(node))
        Append(uint32_t(node->hash), &node->entry->key, &node->entry->value);
}

DsMapNode* CDS_Map::FirstNodeFrom(int32_t bucket) const
{
    for (int32_t b = bucket; b <= m_hash->mask; ++b)
        if (m_hash->buckets[b].head != nullptr)
            return m_hash->buckets[b].head;
    return nullptr;
}

DsMapNode* CDS_Map::LastNodeBefore(int32_t bucket) const
{
    for (int32_t b = bucket - 1; b >= 0; --b)
        if (m_hash->buckets[b].tail != nullptr)
            return m_hash->buckets[b].tail;
    return nullptr;
}

DsMapNode* CDS_Map::NextNode(const DsMapNode* node) const
{
    if (node->next != nullptr)
        return node->next;
    return FirstNodeFrom(int32_t(uint32_t(node->hash) & uint32_t(m_hash->mask)) + 1);
}

DsMapNode* CDS_Map::PreviousNode(const DsMapNode* node) const
{
    if (node->previous != nullptr)
        return node->previous;
    return LastNodeBefore(int32_t(uint32_t(node->hash) & uint32_t(m_hash->mask)));
}

DsMapNode* CDS_Map::FindNodeByWalk(const RValue* key) const
{
    for (DsMapNode* node = FirstNodeFrom(0); node != nullptr; node = NextNode(node))
        if (Ds_Compare(&node->entry->key, key) == 0)
            return node;
    return nullptr;
}

DsMapEntry* CDS_Map::FindFirst() const
{
    DsMapNode* node = FirstNodeFrom(0);
    return node != nullptr ? node->entry : nullptr;
}

DsMapEntry* CDS_Map::FindLast() const
{
    DsMapNode* node = LastNodeBefore(m_hash->mask + 1);
    return node != nullptr ? node->entry : nullptr;
}

DsMapEntry* CDS_Map::FindNext(const RValue* key) const
{
    DsMapNode* node = FindNodeByWalk(key);
    if (node == nullptr)
        return nullptr;
    node = NextNode(node);
    return node != nullptr ? node->entry : nullptr;
}

DsMapEntry* CDS_Map::FindPrevious(const RValue* key) const
{
    DsMapNode* node = FindNodeByWalk(key);
    if (node == nullptr)
        return nullptr;
    node = PreviousNode(node);
    return node != nullptr ? node->entry : nullptr;
}

void CDS_Map::VisitValues(DsValueVisitor visit, void* context) const
{
    for (DsMapNode* node = FirstNodeFrom(0); node != nullptr; node = NextNode(node)) {
        visit(&node->entry->key, context);
        visit(&node->entry->value, context);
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
    DsMapTable.slots[id] = nullptr;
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
