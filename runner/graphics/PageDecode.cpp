#include "runner/graphics/PageDecode.h"

#include "runner/core/MemoryManager.h"
#include "runner/graphics/Image.h"
#include "runner/graphics/TextureObject.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

struct PageDecodeJob {
    enum class State { Queued, Running, Done };
    std::vector<uint8_t> png;  // the page's own PNG bytes, freed once decoded
    const uint8_t* source = nullptr;  // where those bytes lie in the data image
    uint32_t length = 0;              // and how many there are
    int32_t scale = 1;
    State state = State::Queued;
    DecodedPNG result;
};

namespace {

void Release(PageDecodeJob* job);

void Decode(PageDecodeJob* job)
{
    Image_DecodePNGOwned(job->png.data(), uint32_t(job->png.size()), job->scale, &job->result);
    std::vector<uint8_t>().swap(job->png);
}

// A page decodes on one core, so the pages of a file spread over a few
// workers; more would only crowd the cores the load itself runs on.
constexpr unsigned kMostWorkers = 4;

// The queue and its workers. Workers wait on the condition variable for
// work and live until the process ends; the object joins them then.
class DecodePool {
public:
    ~DecodePool()
    {
        {
            std::lock_guard lock(mutex);
            quit = true;
        }
        wake.notify_all();
        for (std::thread& worker : workers)
            worker.join();
        for (PageDecodeJob* job : prefetched)
            Release(job);
    }

    // Decodes started before their texture objects exist, waiting to be
    // adopted by the object made for the same bytes.
    std::vector<PageDecodeJob*> prefetched;

    void Queue(PageDecodeJob* job)
    {
        {
            std::lock_guard lock(mutex);
            queue.push_back(job);
            if (workers.size() < WorkerLimit() && workers.size() < queue.size() + busy)
                workers.emplace_back([this] { Work(); });
        }
        wake.notify_one();
    }

    // Takes the job out of the queue when no worker has begun it (true), or
    // waits until a worker has finished it (false).
    bool Claim(PageDecodeJob* job)
    {
        std::unique_lock lock(mutex);
        if (job->state == PageDecodeJob::State::Queued) {
            queue.erase(std::find(queue.begin(), queue.end(), job));
            return true;
        }
        done.wait(lock, [job] { return job->state == PageDecodeJob::State::Done; });
        return false;
    }

private:
    static unsigned WorkerLimit()
    {
        const unsigned cores = std::thread::hardware_concurrency();
        return std::clamp(cores > 1 ? cores - 1 : 1u, 1u, kMostWorkers);
    }

    void Work()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return quit || !queue.empty(); });
            if (quit)
                return;
            PageDecodeJob* job = queue.front();
            queue.pop_front();
            job->state = PageDecodeJob::State::Running;
            ++busy;
            lock.unlock();
            Decode(job);
            lock.lock();
            --busy;
            job->state = PageDecodeJob::State::Done;
            done.notify_all();
        }
    }

    std::mutex mutex;
    std::condition_variable wake;  // work queued, or quit
    std::condition_variable done;  // a job finished
    std::deque<PageDecodeJob*> queue;
    std::vector<std::thread> workers;
    size_t busy = 0;
    bool quit = false;
};

DecodePool& Pool()
{
    static DecodePool pool;
    return pool;
}

uint32_t BigEndian32(const uint8_t* at)
{
    return uint32_t{at[0]} << 24 | uint32_t{at[1]} << 16 | uint32_t{at[2]} << 8 | at[3];
}

// The length of the PNG stream at the start of `data`: the signature and
// every chunk up to and including IEND. 0 when it is not a PNG or a chunk
// runs past `size`: such data is left to the decode at first use, which
// reports it.
uint32_t PngLength(const uint8_t* data, uint32_t size)
{
    static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (data == nullptr || size < 8 || std::memcmp(data, kSignature, 8) != 0)
        return 0;
    constexpr uint32_t kFraming = 12;  // length, type, CRC
    for (uint32_t at = 8; size - at >= kFraming;) {
        const uint32_t length = BigEndian32(data + at);
        if (length > size - at - kFraming)
            return 0;
        const bool end = std::memcmp(data + at + 4, "IEND", 4) == 0;
        at += kFraming + length;
        if (end)
            return at;
    }
    return 0;
}

// Runs a job no worker has begun, or waits for the worker's result.
void Finish(PageDecodeJob* job)
{
    if (Pool().Claim(job))
        Decode(job);
}

// A queued job never runs; a running one is waited for; the pixels and the
// job go.
void Release(PageDecodeJob* job)
{
    if (!Pool().Claim(job))
        MemoryManager_Free(job->result.pixels);
    delete job;
}

PageDecodeJob* NewJob(const uint8_t* source, uint32_t length, int32_t scale)
{
    // The worker reads a copy of the compressed page, never the data image,
    // whose owner may free or reuse it while a decode runs.
    auto* job = new PageDecodeJob();
    job->png.assign(source, source + length);
    job->source = source;
    job->length = length;
    job->scale = scale;
    Pool().Queue(job);
    return job;
}

// The prefetched decode of exactly these bytes at this scale, taken out of
// the waiting list; null when there is none.
PageDecodeJob* Adopt(const uint8_t* source, uint32_t length, int32_t scale)
{
    std::vector<PageDecodeJob*>& waiting = Pool().prefetched;
    for (auto it = waiting.begin(); it != waiting.end(); ++it) {
        PageDecodeJob* job = *it;
        if (job->source == source && job->length == length && job->scale == scale) {
            waiting.erase(it);
            return job;
        }
    }
    return nullptr;
}

}  // namespace

void PageDecode_Start(GraphicsTexture* t)
{
    if (t == nullptr || t->decode != nullptr)
        return;
    const uint32_t length = PngLength(t->source, t->sourceSize);
    if (length == 0)
        return;
    const int32_t scale = (t->flags & TextureFlag_NoDownscale) ? 1 : Texture_GlobalScale;
    PageDecodeJob* job = Adopt(t->source, length, scale);
    t->decode = job != nullptr ? job : NewJob(t->source, length, scale);
}

void PageDecode_Prefetch(const uint8_t* data, uint32_t size)
{
    const uint32_t length = PngLength(data, size);
    if (length != 0)
        Pool().prefetched.push_back(NewJob(data, length, Texture_GlobalScale));
}

int32_t PageDecode_PrefetchedCount() { return int32_t(Pool().prefetched.size()); }

void PageDecode_DropPrefetched()
{
    for (PageDecodeJob* job : Pool().prefetched)
        Release(job);
    Pool().prefetched.clear();
}

bool PageDecode_Take(GraphicsTexture* t, int32_t scale, DecodedPNG* out)
{
    if (t == nullptr || t->decode == nullptr)
        return false;
    PageDecodeJob* job = t->decode;
    if (job->scale != scale) {
        PageDecode_Drop(t);
        return false;
    }
    Finish(job);
    *out = job->result;
    delete job;
    t->decode = nullptr;
    return true;
}

void PageDecode_Drop(GraphicsTexture* t)
{
    if (t == nullptr || t->decode == nullptr)
        return;
    Release(t->decode);
    t->decode = nullptr;
}

void PageDecode_DropAll()
{
    for (GraphicsTexture* t = GraphicsTexture_First(); t != nullptr; t = t->next)
        PageDecode_Drop(t);
}

bool PageDecode_Pending(const GraphicsTexture* t) { return t != nullptr && t->decode != nullptr; }
