#pragma once
// The script map: an associative array from script values to script values,
// and the builders engine services use to hand results to the game.
//
// Keys are hashed with the engine's CRC-32 into a fixed array of buckets
// (256 unless the creator asks otherwise) and chained in insertion order
// within a bucket. Iteration walks the buckets from 0 up and each chain from
// head to tail; every walk (first, last, next, previous, copy, clear, the
// text form, the collector) follows that order, and games depend on it, so
// the hashing and the bucket layout are part of the contract.
//
// Most maps are small (a decoded JSON document is thousands of them), and a
// bucket array is 2 KB to clear for each. So a map of up to
// DS_MAP_LIST_ENTRIES entries keeps no buckets: its nodes form one list
// already in that order (a new key goes after the last node whose bucket is
// not above its own), and the buckets are built from the list when it grows
// past that. A list is searched by walking it; the lookup index comes with
// the buckets.
//
// Every operation on a published map runs under "DsMutex" (DataStructures.h);
// a builder may fill a map that is not yet in the table without it.

#include <cstdint>

#include "runner/core/Value.h"
#include "runner/support/DataStructures.h"

// An entry owns copies of its key and value. Values may carry the nesting
// marks; keys never do.
struct DsMapEntry {
    RValue key;
    RValue value;
};
static_assert(sizeof(DsMapEntry) == 32);

// Nodes link by number, not by pointer: a link is the node's number plus
// one, 0 for none. A large map is mostly its nodes, and every byte of them
// is a byte the system must clear before the map first touches it.
struct DsMapNode {
    uint32_t previous;
    uint32_t next;
    int32_t hash;     // the key's hash
    uint32_t number;  // where the node stands in its map's node store
};
static_assert(sizeof(DsMapNode) == 16);

// A node with its entry right after it.
struct DsMapCell {
    DsMapNode node;
    DsMapEntry entry;
};
static_assert(sizeof(DsMapCell) == 48);

struct DsMapBucket {
    uint32_t head;  // links, as a node's
    uint32_t tail;
};

// A slot of the lookup index: the node's number plus one (0: empty), and
// its hash beside it so that a probe passes other keys' slots without
// visiting their nodes.
struct DsMapSlot {
    uint32_t node;
    uint32_t hash;
};

// Nodes with their entries live in blocks owned by the map, each twice the
// one before, so a map allocates once per doubling rather than once per
// entry, and entries added one after another sit side by side. Node n is
// found from its number alone; freed nodes wait on a list for reuse. The
// blocks' bytes fit the allocator's 32-bit sizes.
constexpr int DS_MAP_NODE_BLOCKS = 23;
constexpr int DS_MAP_FIRST_BLOCK_NODES = 8;

// The chained hash behind a map, keyed by the key's hash. The buckets give
// the order; lookups go through a separate index on the whole hash that
// grows with the map, so a large map does not search long bucket chains.
//
// The first block lives in the map itself: a small map, which is most maps,
// is one allocation, its header and its entries on neighbouring cache lines.
// The later blocks' addresses wait for the map to outgrow the first.
struct DsMapHash {
    DsMapBucket* buckets;  // mask + 1 buckets; null while the map is a list
    DsMapBucket list;      // the list's ends while there are no buckets
    int32_t mask;          // bucket count - 1; a key's bucket is hash AND mask
    int32_t count;         // entries
    DsMapSlot* index;      // indexMask + 1 slots, open addressing, at most half full;
                           // null while the map is a list
    uint32_t indexMask;
    uint32_t indexShift;   // 32 - log2 of the index's 8-slot groups
    uint32_t freshNodes;   // nodes handed out from the blocks so far
    uint32_t freeNodes;    // link to the first released node; they link through `next`
    DsMapCell** laterBlocks;  // DS_MAP_NODE_BLOCKS - 1 blocks after the first; null until needed
};

constexpr int32_t DS_MAP_DEFAULT_BUCKETS = 256;
constexpr int32_t DS_MAP_LIST_ENTRIES = 8;

// The hash of a key: the CRC-32 register over the 8 bytes of a number (int32,
// int64 and bool keys converted to a number first, so they meet equal number
// keys), over a string's bytes, or over the payload of reference kinds; 0 for
// undefined. Null and iterator keys raise the number conversion's error.
uint32_t DsMap_HashKey(const RValue* key);

class CDS_Map {
public:
    CDS_Map();
    // A bucket count below 1, or one whose bucket array the allocator could
    // not size, gives the default 256.
    explicit CDS_Map(int32_t bucketCount);
    // Clears (nested structures destroyed) and frees the buckets.
    ~CDS_Map();
    CDS_Map(const CDS_Map&) = delete;
    CDS_Map& operator=(const CDS_Map&) = delete;

    static void* operator new(std::size_t size);
    static void operator delete(void* p);

    // The entry whose key matches: same hash and equal at `DsPrecision`.
    DsMapEntry* Find(const RValue* key) const;
    bool Exists(const RValue* key) const { return Find(key) != nullptr; }
    // Adds copies of key and value (marks kept) when the key is absent.
    bool Add(const RValue* key, const RValue* value);
    // Adds the string key with `string` when it is not null, else `number`.
    bool AddEntry(const char* key, double number, const char* string);
    // Present key: `previous` (when given) receives the old value, marks
    // included, and key and value are replaced. Absent: `previous` receives
    // a copy of `value` and the pair is appended.
    void Set(const RValue* key, const RValue* value, RValue* previous);
    // True when the key was present and its value replaced; otherwise the
    // pair is added and the answer is false.
    bool Replace(const RValue* key, const RValue* value);
    // Removes the key's entry; marks are not followed.
    void Delete(const RValue* key);
    // Under "DsMutex": every value goes through the nested-structure rule,
    // then everything is released.
    void Clear();
    // Becomes a copy of `source` in its iteration order, kind words whole.
    // The old entries are released without following marks. Assigning a map
    // to itself changes nothing.
    void Assign(const CDS_Map* source);

    DsMapEntry* FindFirst() const;
    DsMapEntry* FindLast() const;
    // The entry after (before) the first entry in iteration order whose key
    // equals `key` at `DsPrecision` (so 0.3 finds a stored 0.1 + 0.2, and
    // the text "5" the number 5); null when there is none.
    DsMapEntry* FindNext(const RValue* key) const;
    DsMapEntry* FindPrevious(const RValue* key) const;

    bool IsEmpty() const { return m_hash.count == 0; }
    int32_t GetSize() const { return m_hash.count; }
    int32_t BucketCount() const { return m_hash.mask + 1; }
    // True while `Clear` runs: the nested-structure rule leaves it alone.
    bool IsClearing() const { return m_clearing; }

    // Key then value of every entry, in iteration order.
    // The text form (marks 401 and 402); reading clears the map first and
    // also takes the older colon-separated text.
    void WriteToString(char** text) const;
    bool ReadFromString(const char* text);
    void VisitValues(DsValueVisitor visit, void* context) const;

private:
    DsMapNode* NodeAt(uint32_t number) const;
    // The node a link names; null for 0.
    DsMapNode* Linked(uint32_t link) const { return link != 0 ? NodeAt(link - 1) : nullptr; }
    static uint32_t LinkOf(const DsMapNode* node) { return node != nullptr ? node->number + 1 : 0; }
    static DsMapEntry* EntryOf(DsMapNode* node) { return &reinterpret_cast<DsMapCell*>(node)->entry; }
    DsMapNode* NewNode();
    bool AddBlock(int block);
    uint32_t Home(uint32_t hash) const;
    uint32_t HomeOfKey(const RValue* key, uint32_t hash) const;
    DsMapNode* FindNode(const RValue* key, uint32_t hash) const;
    static uint32_t BucketOf(uint32_t hash, int32_t mask) { return hash & uint32_t(mask); }
    void LinkIntoList(DsMapNode* node);
    void LinkIntoBucket(DsMapNode* node);
    bool BuildBuckets();
    DsMapNode* FirstNode() const;
    DsMapNode* LastNode() const;
    DsMapNode* FirstNodeFrom(int32_t bucket) const;
    DsMapNode* LastNodeBefore(int32_t bucket) const;
    DsMapNode* NextNode(const DsMapNode* node) const;
    DsMapNode* PreviousNode(const DsMapNode* node) const;
    DsMapNode* FindFirstEqual(const RValue* key) const;
    DsMapNode* FindNodeByWalk(const RValue* key) const;
    static void PlaceInIndex(DsMapSlot* index, uint32_t mask, uint32_t home, DsMapSlot slot);
    void UnindexNode(DsMapNode* node);
    void GrowIndex();
    bool Append(uint32_t hash, const RValue* key, const RValue* value);
    void FreeEntries(bool followMarks);

    DsMapHash m_hash;
    bool m_clearing = false;
    // Not cleared when the map is made: a node's bytes are written when it
    // is handed out.
    DsMapCell m_firstBlock[DS_MAP_FIRST_BLOCK_NODES];
};

// Table operations. `DsMap_NewIndex` reserves an id under "DsMutex";
// `DsMap_Get` reads the slot under it and answers null for anything that is
// not a live map.
int32_t DsMap_NewIndex();
CDS_Map* DsMap_Get(int32_t id);
// Takes the map out of its slot, then deletes it, so that nothing reached
// while it is torn down can find it again. Nothing for an empty slot.
void DsMap_DestroySlot(int32_t id);

// Builders and entry points for engine code and extensions.
//
// A new 256-bucket map holding `count` triples (key text, number, string or
// null): the string when it is not null, else the number; a repeated key
// keeps its first value. Built unpublished, then given an id, which is
// answered.
int32_t DsMap_CreateWithEntries(int32_t count, ...);
// Adds the string key with the number to a live map; false for a null key
// or an id that names no map, true otherwise (whether or not it was new).
bool DsMap_PutReal(int32_t id, const char* key, double number);
// Add a string or a number under a string key; false when the key was
// present or the id names no map.
bool DsMap_InsertString(int32_t id, const char* key, const char* string);
bool DsMap_InsertReal(int32_t id, const char* key, double number);
// The direct form of `ds_map_add` that compiled code calls: a bad id raises
// "Data structure with index %d, does not exist" and answers false.
bool DsMap_Add(int32_t id, const RValue* key, const RValue* value);
// `ds_map_add` with a string key and the value as stated: a number, an int32
// stored as a number, an int64 value, a string, a list id marked as a list.
void DsMap_AddReal(int32_t id, const char* key, double value);
void DsMap_AddInt(int32_t id, const char* key, int32_t value);
void DsMap_AddInt64(int32_t id, const char* key, int64_t value);
void DsMap_AddString(int32_t id, const char* key, const char* value);
void DsMap_AddList(int32_t id, const char* key, int32_t listId);
// `ds_map_clear`, `ds_map_destroy` by id.
void DsMap_Clear(int32_t id);
void DsMap_Destroy(int32_t id);
// A new empty 256-bucket map's id.
int32_t DsMap_Create();

// The registration rows of the map built-ins.
extern const DsBuiltinGroup DsMapBuiltins;
