#pragma once
// The scripts' matrix stack: a base entry and up to 50 pushed entries.
// Every operation either succeeds completely or leaves the stack unchanged,
// so a script error never leaves a half-applied push behind.

#include "runner/graphics/Matrix.h"

class MatrixStack {
public:
    static constexpr int kMaxTop = 50;

    MatrixStack() { Clear(); }

    // Top index 0 and an identity base entry.
    void Clear();
    bool IsEmpty() const { return m_top == 0; }
    int TopIndex() const { return m_top; }
    bool IsFull() const { return m_top >= kMaxTop; }

    // The new top is a copy of the old top. False, unchanged, when full.
    bool Push();
    // The new top is `m` x old top, so `m` acts on points before everything
    // already on the stack. False, unchanged, when full.
    bool PushMultiply(const Matrix4x4& m);
    // Drops the top; at the base the base entry becomes the identity.
    void Pop();

    void SetTop(const Matrix4x4& m) { m_entries[m_top] = m; }
    const Matrix4x4& Top() const { return m_entries[m_top]; }

private:
    Matrix4x4 m_entries[kMaxTop + 1];
    int m_top = 0;
};
