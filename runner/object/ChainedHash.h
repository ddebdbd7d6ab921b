#pragma once
// The integer-keyed chained hash map behind the instance-id map and the
// object table: power-of-two buckets of doubly linked nodes {key, value}.
//
// The bucket of a key is key & mask (a negative key by its two's-complement
// bits). A new node goes to the tail of its bucket; duplicate keys are not
// refused, and lookups and deletes take the first match from the head, so of
// two nodes under one key the older one answers and goes first. Nodes come
// from the memory manager; a failed allocation is fatal there. Values are
// not owned unless `Clear` is asked to delete them. Main thread only.

#include <cstdint>

#include "runner/core/MemoryManager.h"

template <typename T>
class ChainedHash {
public:
    struct Node {
        Node* prev;
        Node* next;
        int32_t key;
        T* value;
    };
    struct Bucket {
        Node* head;
        Node* tail;
    };

    // What `Clear` does to each value.
    enum DeleteMode : int {
        KeepValues = 0,
        DeleteValues = 1,       // through the value's (virtual) destructor and delete
        FreeValues = 2,         // the memory only, through the memory manager
        DestructAndFree = 3,    // the destructor in place, then the memory manager
    };

    // `bucketCount` is rounded up to a power of two (at least 1). The zeroed
    // bucket array is made on the first insertion, so a map may be a global
    // constructed before the memory manager has started.
    explicit constexpr ChainedHash(int bucketCount) : mask(RoundBuckets(bucketCount) - 1) {}
    ~ChainedHash()
    {
        Clear(KeepValues);
        MemoryManager_Free(buckets);
    }
    ChainedHash(const ChainedHash&) = delete;
    ChainedHash& operator=(const ChainedHash&) = delete;

    int32_t BucketIndex(int32_t key) const
    {
        return static_cast<int32_t>(static_cast<uint32_t>(key) & static_cast<uint32_t>(mask));
    }

    // Appends a node at the tail of the key's bucket.
    void Insert(int32_t key, T* value)
    {
        Node* node = static_cast<Node*>(MemoryManager_Alloc(sizeof(Node), "Platform/Hash", __LINE__, false));
        if (node == nullptr)
            return;
        node->key = key;
        node->value = value;
        node->next = nullptr;
        if (buckets == nullptr && !AllocBuckets()) {
            MemoryManager_Free(node);
            return;
        }
        Bucket& bucket = buckets[BucketIndex(key)];
        node->prev = bucket.tail;
        if (bucket.tail != nullptr)
            bucket.tail->next = node;
        else
            bucket.head = node;
        bucket.tail = node;
        ++count;
    }

    // The first node under the key, or null.
    Node* FindNode(int32_t key) const
    {
        if (buckets == nullptr)
            return nullptr;
        for (Node* node = buckets[BucketIndex(key)].head; node != nullptr; node = node->next) {
            if (node->key == key)
                return node;
        }
        return nullptr;
    }

    // The value of the first node under the key, or null.
    T* Find(int32_t key) const
    {
        Node* node = FindNode(key);
        return node != nullptr ? node->value : nullptr;
    }

    // Removes and frees the first node under the key; false when none.
    bool Delete(int32_t key)
    {
        Node* node = FindNode(key);
        if (node == nullptr)
            return false;
        Unlink(node);
        return true;
    }

    // Removes and frees this very node, which must be in this map.
    void Unlink(Node* node)
    {
        Bucket& bucket = buckets[BucketIndex(node->key)];
        if (node->prev != nullptr)
            node->prev->next = node->next;
        else
            bucket.head = node->next;
        if (node->next != nullptr)
            node->next->prev = node->prev;
        else
            bucket.tail = node->prev;
        MemoryManager_Free(node);
        --count;
    }

    // Empties every bucket, from the highest index down to 0, doing to each
    // value what the mode says (null values are skipped).
    void Clear(int mode)
    {
        if (buckets == nullptr)
            return;
        for (int32_t i = mask; i >= 0; --i) {
            Bucket& bucket = buckets[i];
            Node* node = bucket.head;
            bucket.head = bucket.tail = nullptr;
            while (node != nullptr) {
                Node* next = node->next;
                DisposeValue(node->value, mode);
                MemoryManager_Free(node);
                --count;
                node = next;
            }
        }
    }

    int32_t BucketCount() const { return mask + 1; }
    int32_t Mask() const { return mask; }
    int32_t Count() const { return count; }
    // The bucket's nodes; null for every bucket of a map that has never held
    // a node.
    Node* BucketHead(int32_t index) const { return buckets != nullptr ? buckets[index].head : nullptr; }

private:
    static constexpr int RoundBuckets(int requested)
    {
        int n = 1;
        while (n < requested && n < (1 << 30))
            n <<= 1;
        return n;
    }

    bool AllocBuckets()
    {
        buckets = static_cast<Bucket*>(MemoryManager_Alloc(
            static_cast<uint32_t>(mask + 1) * sizeof(Bucket), "Platform/Hash", __LINE__, true));
        return buckets != nullptr;
    }

    static void DisposeValue(T* value, int mode)
    {
        if (value == nullptr)
            return;
        switch (mode) {
        case DeleteValues:
            delete value;
            break;
        case FreeValues:
            MemoryManager_Free(value);
            break;
        case DestructAndFree:
            value->~T();
            MemoryManager_Free(value);
            break;
        default:
            break;
        }
    }

    Bucket* buckets = nullptr;
    int32_t mask = 0;
    int32_t count = 0;
};

// Visits a map's values in bucket order and, within a bucket, from head to
// tail. The map must not change during the walk.
template <typename T>
struct ChainedHashIterator {
    explicit ChainedHashIterator(ChainedHash<T>* hash) : map(hash) {}

    // The first value of the walk (null for an empty map).
    T* First()
    {
        bucketIndex = -1;
        node = nullptr;
        return NextBucket();
    }

    // The next value, or null once the walk is over.
    T* Next()
    {
        if (bucketIndex < 0)
            return nullptr;
        if (node != nullptr && node->next != nullptr) {
            node = node->next;
            return node->value;
        }
        return NextBucket();
    }

    // Moves to the head of the next non-empty bucket and answers its value;
    // past the last bucket the index becomes -1 and the answer null.
    T* NextBucket()
    {
        for (int32_t i = bucketIndex + 1; i < map->BucketCount(); ++i) {
            if (map->BucketHead(i) != nullptr) {
                bucketIndex = i;
                node = map->BucketHead(i);
                return node->value;
            }
        }
        bucketIndex = -1;
        node = nullptr;
        return nullptr;
    }

    int32_t bucketIndex = -1;
    typename ChainedHash<T>::Node* node = nullptr;
    ChainedHash<T>* map;
};
