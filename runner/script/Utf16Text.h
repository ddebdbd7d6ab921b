#pragma once
// Text as the script runtime's string operations count it: UTF-16 code
// units beside the UTF-8 value, a cursor that reads UTF-8 one code point
// at a time, a growing text builder, and a list of value pairs.

#include <cstdint>
#include <string>

#include "runner/core/ScriptRuntime.h"
#include "runner/core/Value.h"

// An auxiliary object a value can own: a pointer value with the owned flag
// deletes it when released.
class COwnedObject : public CInstanceBase {};

// The UTF-16 form of a text. Units are not zero-terminated.
class C_UTF16String : public COwnedObject {
public:
    explicit C_UTF16String(const char* utf8);
    ~C_UTF16String() override;
    C_UTF16String(const C_UTF16String&) = delete;
    C_UTF16String& operator=(const C_UTF16String&) = delete;

    // The first position at or after `start` where `needle` occurs; -1
    // when none. An empty needle is found at min(start, count).
    int32_t IndexOf(const C_UTF16String& needle, int32_t start) const;

    const uint16_t* Units() const { return m_units; }
    int32_t Count() const { return m_count; }

private:
    uint16_t* m_units = nullptr;
    int32_t m_count = 0;
};

// Reads UTF-8 one code point at a time by the engine's one reading rule
// (`UTF8_ReadChar`): bytes are not validated, but a zero byte always ends
// the text, also inside a sequence: the cursor never passes it.
struct UTF8Cursor {
    const char* at;
    // The code point at the cursor (0 at the end), the cursor past it.
    uint32_t ReadChar();
};

// A text that grows as it is appended to.
class TextAppender {
public:
    // Appends `text`; the bytes appended, the terminator counted.
    int32_t Append(const char* text);
    void AppendChar(char c);
    const char* Text() const { return m_text.c_str(); }
    size_t Length() const { return m_text.size(); }

private:
    std::string m_text;
};

// A doubly linked list of (key, value) pairs; the mode says what clearing
// does with the nodes: 0 nothing (the nodes are someone else's), 1 release
// both values and delete the node, 2 delete the node only, 3 as 1.
class ValuePairList {
public:
    struct Node {
        RValue key;
        RValue value;
        Node* next = nullptr;
        Node* previous = nullptr;
    };

    explicit ValuePairList(int32_t mode = 3) : m_mode(mode) {}
    ~ValuePairList() { Clear(); }
    ValuePairList(const ValuePairList&) = delete;
    ValuePairList& operator=(const ValuePairList&) = delete;

    // Appends copies of `key` and `value` (strings and arrays gain a
    // reference).
    Node* Add(const RValue* key, const RValue* value);
    void Clear() { ClearWithMode(m_mode); }
    void ClearWithMode(int32_t mode);
    // Releases both values of a node and leaves them undefined.
    static void DestroyNode(Node* node);

    Node* Head() const { return m_head; }
    int32_t Count() const { return m_count; }

private:
    Node* m_head = nullptr;
    Node* m_tail = nullptr;
    int32_t m_count = 0;
    int32_t m_mode;
};
