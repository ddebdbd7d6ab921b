#pragma once
// The script priority queue: pairs of a value and a priority in two
// parallel blocks, searched linearly (adding is constant time, every find
// or delete scans the pairs). A deletion moves the last pair into the freed
// place. Among priorities that compare equal the pair with the lowest index
// wins. Main thread only; no lock.

#include <cstdint>

#include "runner/core/Value.h"
#include "runner/support/DataStructures.h"

class CDS_Priority {
public:
    CDS_Priority() = default;
    virtual ~CDS_Priority();
    CDS_Priority(const CDS_Priority&) = delete;
    CDS_Priority& operator=(const CDS_Priority&) = delete;

    static void* operator new(std::size_t size);
    static void operator delete(void* p);

    // Both blocks grow together by 16 pairs.
    void Add(const RValue* value, const RValue* priority);
    // The first pair whose value matches gets the new priority.
    void ChangePriority(const RValue* value, const RValue* priority);
    // The first pair whose value matches is overwritten with the last pair.
    void DeleteValue(const RValue* value);
    RValue* FindMax() const;
    RValue* FindMin() const;
    // `out` becomes real 0, then (when not empty) the best pair's value; the
    // last pair moves into its place.
    void DeleteMax(RValue* out);
    void DeleteMin(RValue* out);
    // The priority of the first pair whose value matches, or null.
    RValue* FindPriority(const RValue* value) const;
    int32_t GetSize() const { return m_count; }
    // Entry `i` in storage order: its value and its priority; null outside.
    RValue* ValueAt(int32_t i) const { return i >= 0 && i < m_count ? &m_values[i] : nullptr; }
    RValue* PriorityAt(int32_t i) const { return i >= 0 && i < m_count ? &m_priorities[i] : nullptr; }
    bool IsEmpty() const { return m_count == 0; }
    void Clear();
    // Becomes a copy of `source`; a queue copied onto itself is unchanged.
    void Assign(const CDS_Priority* source);

    void VisitValues(DsValueVisitor visit, void* context) const;
    // The text form (marks 501 and 502).
    void WriteToString(char** text) const;
    bool ReadFromString(const char* text, bool legacy);

private:
    bool GrowTo(int64_t capacity);
    // The index of the best pair (sign -1: largest, +1: smallest), -1 when empty.
    int32_t Best(int sign) const;
    int32_t FindValue(const RValue* value) const;
    void DeleteBest(int sign, RValue* out);

    int32_t m_count = 0;
    int32_t m_valueCapacity = 0;
    RValue* m_values = nullptr;
    int32_t m_priorityCapacity = 0;
    RValue* m_priorities = nullptr;
};

int32_t DsPriority_CountUsed();

extern const DsBuiltinGroup DsPriorityBuiltins;
