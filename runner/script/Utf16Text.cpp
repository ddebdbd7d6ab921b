/*
 * Converts UTF-8 text into UTF-16 code units, searches those units, builds text by appending, and
 * keeps a doubly linked list of value pairs. The UTF-16 constructor walks the UTF-8 twice: once to
 * count units, once to write them into a buffer of that exact size. Clearing the pair list
 * releases values and deletes nodes according to a mode.
 */
#include "runner/script/Utf16Text.h"

#include <cstring>

#include "runner/core/MemoryManager.h"
#include "runner/core/Utf8.h"

namespace {

// The units of `c`: one up to 0xFFFF, else a surrogate pair.
int32_t WriteUnits(uint32_t c, uint16_t* out)
{
    // Code points up to 0xFFFF take one unit. Above that, the 20 bits of c - 0x10000 are split
    // into a high and a low surrogate. Example: 0x1F600 gives 0xF600, which becomes 0xD83D then
    // 0xDE00. The low half can use c directly, because subtracting 0x10000 leaves its low 10 bits
    // unchanged.
    if (c <= 0xFFFF) {
        if (out != nullptr)
            out[0] = uint16_t(c);
        return 1;
    }
    if (out != nullptr) {
        out[0] = uint16_t(0xD800 | (((c - 0x10000) >> 10) & 0x3FF));
        out[1] = uint16_t(0xDC00 | (c & 0x3FF));
    }
    return 2;
}

}  // namespace

uint32_t UTF8Cursor::ReadChar() { return UTF8_ReadChar(&at); }

C_UTF16String::C_UTF16String(const char* utf8)
{
    // The first pass passes a null output, so it only counts units.
    UTF8Cursor count{utf8 != nullptr ? utf8 : ""};
    for (uint32_t c = count.ReadChar(); c != 0; c = count.ReadChar())
        m_count += WriteUnits(c, nullptr);
    // The buffer is at least one unit wide, so empty text still gets a real allocation.
    m_units = static_cast<uint16_t*>(
        MemoryManager_Alloc(uint32_t(m_count > 0 ? m_count : 1) * 2u, __FILE__, __LINE__, true));
    UTF8Cursor write{utf8 != nullptr ? utf8 : ""};
    int32_t at = 0;
    for (uint32_t c = write.ReadChar(); c != 0; c = write.ReadChar())
        at += WriteUnits(c, m_units + at);
}

C_UTF16String::~C_UTF16String() { MemoryManager_Free(m_units); }

int32_t C_UTF16String::IndexOf(const C_UTF16String& needle, int32_t start) const
{
    const int32_t n = needle.m_count;
    if (n == 0)
        return start < m_count ? start : m_count;
    if (start < 0)
        start = 0;
    if (start >= m_count)
        return -1;
    // The loop stops while at least n units still remain from k; memcmp compares n units as 2
    // bytes each.
    for (int32_t k = start; k + n <= m_count; ++k)
        if (std::memcmp(m_units + k, needle.m_units, size_t(n) * 2) == 0)
            return k;
    return -1;
}

int32_t TextAppender::Append(const char* text)
{
    const size_t n = text != nullptr ? std::strlen(text) : 0;
    m_text.append(text != nullptr ? text : "", n);
    // The byte count plus one, for the terminator.
    return int32_t(n + 1);
}

void TextAppender::AppendChar(char c) { m_text.push_back(c); }

ValuePairList::Node* ValuePairList::Add(const RValue* key, const RValue* value)
{
    auto* node = new Node;
    node->key = *key;
    node->value = *value;
    // Nodes are appended at the tail; the head is set only when the list was empty.
    node->previous = m_tail;
    if (m_tail != nullptr)
        m_tail->next = node;
    else
        m_head = node;
    m_tail = node;
    ++m_count;
    return node;
}

void ValuePairList::DestroyNode(Node* node)
{
    Value_Release(&node->key);
    Value_Release(&node->value);
}

void ValuePairList::ClearWithMode(int32_t mode)
{
    // Mode 0 just forgets the nodes without freeing them. Modes 1 and 3 release both values before
    // deleting a node; mode 2 deletes nodes without releasing their values.
    if (mode != 0) {
        for (Node* node = m_head; node != nullptr;) {
            Node* next = node->next;
            if (mode == 1 || mode == 3)
                DestroyNode(node);
            delete node;
            node = next;
        }
    }
    m_head = nullptr;
    m_tail = nullptr;
    m_count = 0;
}
