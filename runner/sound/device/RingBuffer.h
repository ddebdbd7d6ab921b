#pragma once
// A byte ring between one writer thread and one reader thread. One byte is
// always kept free, so it holds at most size - 1 bytes; bytes that do not
// fit are dropped.

#include <cstdint>

#include "runner/core/Mutex.h"

class RingBuffer {
public:
    explicit RingBuffer(int size);
    ~RingBuffer();
    RingBuffer(const RingBuffer&) = delete;
    RingBuffer& operator=(const RingBuffer&) = delete;

    // Bytes written; with `unit` above 1 only whole units of that many bytes
    // go in, so that a full ring never splits a sample.
    int Write(const void* source, int bytes, int unit = 1);
    int Read(void* destination, int bytes);    // bytes read
    int Available();                           // bytes readable

private:
    CMutex m_lock;
    uint8_t* m_data;
    int m_size;
    int m_read = 0;
    int m_write = 0;
};
