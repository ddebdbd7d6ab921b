/*
 * A byte ring guarded by its own lock. One slot always stays empty, so read equal to write means
 * empty, and the buffer holds at most m_size - 1 bytes. Read and Write each copy in up to two
 * pieces, the second starting at the beginning of storage after a wrap.
 */
#include "runner/sound/device/RingBuffer.h"

#include <cstring>

#include "runner/core/MemoryManager.h"

RingBuffer::RingBuffer(int size)
    : m_lock("VXRingBufferMutex"),
      m_data(static_cast<uint8_t*>(MemoryManager_Alloc(static_cast<uint32_t>(size > 0 ? size : 1), __FILE__, __LINE__, true))),
      m_size(size > 0 ? size : 1)
{
}

RingBuffer::~RingBuffer()
{
    MemoryManager_Free(m_data);
}

int RingBuffer::Available()
{
    m_lock.Lock();
    // For size 8, read 6 and write 2, this gives (2 - 6 + 8) % 8 = 4 bytes waiting.
    const int available = (m_write - m_read + m_size) % m_size;
    m_lock.Unlock();
    return available;
}

int RingBuffer::Read(void* destination, int bytes)
{
    m_lock.Lock();
    const int available = (m_write - m_read + m_size) % m_size;
    // A negative request becomes 0, and no more than is waiting is taken.
    const int n = bytes < available ? (bytes > 0 ? bytes : 0) : available;
    const int first = n < m_size - m_read ? n : m_size - m_read;
    std::memcpy(destination, m_data + m_read, static_cast<size_t>(first));
    std::memcpy(static_cast<uint8_t*>(destination) + first, m_data, static_cast<size_t>(n - first));
    m_read = (m_read + n) % m_size;
    m_lock.Unlock();
    return n;
}

int RingBuffer::Write(const void* source, int bytes, int unit)
{
    m_lock.Lock();
    const int space = (m_read - m_write - 1 + m_size) % m_size;
    int n = bytes < space ? (bytes > 0 ? bytes : 0) : space;
    // Rounded down to whole units, so a sample is never split; with space 7 and unit 2, 6 bytes
    // are written.
    if (unit > 1) n -= n % unit;
    // The first piece runs up to the end of storage and the rest wraps to its start.
    const int first = n < m_size - m_write ? n : m_size - m_write;
    std::memcpy(m_data + m_write, source, static_cast<size_t>(first));
    std::memcpy(m_data, static_cast<const uint8_t*>(source) + first, static_cast<size_t>(n - first));
    m_write = (m_write + n) % m_size;
    m_lock.Unlock();
    return n;
}
