/*
 * The stack's operations keep the top index within 0 to 50, so every write stays inside the
 * 51-entry array and a refused push writes nothing.
 */
#include "runner/graphics/MatrixStack.h"

void MatrixStack::Clear()
{
    m_top = 0;
    Matrix_SetIdentity(m_entries[0]);
}

bool MatrixStack::Push()
{
    if (IsFull())
        return false;
    m_entries[m_top + 1] = m_entries[m_top];
    ++m_top;
    return true;
}

bool MatrixStack::PushMultiply(const Matrix4x4& m)
{
    if (IsFull())
        return false;
    Matrix_Multiply(m_entries[m_top + 1], m, m_entries[m_top]);
    ++m_top;
    return true;
}

void MatrixStack::Pop()
{
    if (m_top == 0) {
        Matrix_SetIdentity(m_entries[0]);
        return;
    }
    --m_top;
}
