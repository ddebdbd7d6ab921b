#pragma once
// Walking the names of an object's properties: its named properties in the
// variable map's order, then the elements of its element store, then (when
// asked) the properties of its prototypes that no nearer property hides.

#include <cstdint>

struct RValue;
class VXObjectBase;

class CPropertyIterator {
public:
    // `mask` 1 keeps enumerable properties only; 0 keeps all.
    explicit CPropertyIterator(VXObjectBase* object, uint32_t mask = 1);
    ~CPropertyIterator();
    CPropertyIterator(const CPropertyIterator&) = delete;
    CPropertyIterator& operator=(const CPropertyIterator&) = delete;

    // The longest name a walk gives, with its NUL.
    static constexpr int32_t kNameCapacity = 1024;

    // `out` becomes the next name (a string value): true; false at the end.
    bool Next(RValue* out);
    // The same walk, the name written into `name`: no string made for it.
    bool Next(char (&name)[kNameCapacity]);
    // Where the last name's value is stored, when it is a named property of
    // the object itself whose whole name fitted; null otherwise (elements,
    // prototypes' properties).
    const RValue* StoredOwnValue() const { return m_inner == nullptr ? m_storedOwn : nullptr; }

    VXObjectBase* Object() const { return m_object; }
    VXObjectBase* Root() const { return m_root; }
    const CPropertyIterator* Inner() const { return m_inner; }

    bool m_walkPrototypes = false;
    bool m_includeInternal = false;

private:
    enum : int32_t { kNamed = 0, kElements = 1, kDone = 2 };
    // The next raw (name, value) pair of this object, the value where it is
    // stored (null for none); false when it has no more.
    bool Step(char* name, int32_t nameCapacity, const RValue** value);
    bool Visible(const char* name, const RValue* value) const;
    bool Shadowed(const char* name) const;

    VXObjectBase* m_object;
    VXObjectBase* m_root = nullptr;
    CPropertyIterator* m_inner = nullptr;
    uint32_t m_mask;
    int32_t m_state = kNamed;
    int32_t m_index = 0;
    const RValue* m_storedOwn = nullptr;
};
