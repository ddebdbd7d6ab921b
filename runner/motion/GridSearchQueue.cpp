/*
 * Indexes wrap by masking with the capacity minus one, which works because the capacity is a power
 * of two; Pop relies on its caller checking Empty first.
 */
#include "runner/motion/GridSearchQueue.h"

#include <utility>

namespace {

constexpr uint32_t kFirstCapacity = 4096;

}  // namespace

void GridSearchQueue::Reset()
{
    head_ = 0;
    tail_ = 0;
    count_ = 0;
}

void GridSearchQueue::Push(int32_t cell)
{
    if (buffer_.empty() || ((tail_ + 1) & (Capacity() - 1)) == head_)
        Grow();
    buffer_[tail_] = cell;
    tail_ = (tail_ + 1) & (Capacity() - 1);
    ++count_;
}

int32_t GridSearchQueue::Pop()
{
    const int32_t cell = buffer_[head_];
    head_ = (head_ + 1) & (Capacity() - 1);
    --count_;
    return cell;
}

void GridSearchQueue::Grow()
{
    const uint32_t capacity = buffer_.empty() ? kFirstCapacity : Capacity() * 2;
    std::vector<int32_t> grown(capacity);
    for (uint32_t i = 0; i < count_; ++i)
        grown[i] = buffer_[(head_ + i) & (Capacity() - 1)];
    buffer_ = std::move(grown);
    head_ = 0;
    tail_ = count_;
}

void GridSearchQueue::Free()
{
    std::vector<int32_t>().swap(buffer_);
    Reset();
}
