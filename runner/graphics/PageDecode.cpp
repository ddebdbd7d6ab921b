#include "runner/graphics/PageDecode.h"

#include "runner/core/MemoryManager.h"
#include "runner/graphics/Image.h"
#include "runner/graphics/TextureObject.h"

#include <malloc.h>
#include <sys/mman.h>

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
    // Where the pixels go: a block taken on the main thread (see
    // `PixelBlock`), handed over in `result` once decoded into, or null.
    // A job without PNG bytes only writes its block (`StartWarming`).
    uint8_t* block = nullptr;
    size_t blockCapacity = 0;  // the page's pixels at full size
    size_t blockSize = 0;      // the whole block, room to spare included
    State state = State::Queued;
    DecodedPNG result;
};

namespace {

void Release(PageDecodeJob* job);
void Forget(PageDecodeJob* job);

void Decode(PageDecodeJob* job)
{
    if (job->png.empty()) {
        std::memset(job->block, 0, job->blockSize);
        job->result.pixels = job->block;
        job->block = nullptr;
        return;
    }
    Image_DecodePNGInto(job->png.data(), uint32_t(job->png.size()), job->scale, job->block, job->blockCapacity,
                        &job->result);
    if (job->result.pixels != job->block)
        MemoryManager_Free(job->block);
    job->block = nullptr;
    std::vector<uint8_t>().swap(job->png);
}

// A page decodes on one core, so the pages of a file spread over a few
// workers; more would only crowd the cores the load itself runs on.
constexpr unsigned kMostWorkers = 4;

// The queue and its workers. Workers wait on the condition variable for
// work and live until the process ends; the object joins them then.
class DecodePool {
public:
    DecodePool()
    {
        // Page-sized blocks come from the heap rather than from mappings of
        // their own (glibc's largest threshold; refused, harmlessly, by
        // allocators that have none), so that a freed page is reused by
        // the next page-sized block instead of being unmapped.
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
    }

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
        MemoryManager_Free(carried);
    }

    // Decodes started before their texture objects exist, waiting to be
    // adopted by the object made for the same bytes.
    std::vector<PageDecodeJob*> prefetched;
    // Jobs made and not yet taken or dropped (main thread only).
    int32_t waiting = 0;
    // The block of the page uploaded last, kept for the next upload while
    // pages still wait for theirs (see `PageDecode_Recycle`); before the
    // first upload, a block written on a worker for the same purpose.
    uint8_t* carried = nullptr;
    PageDecodeJob* warming = nullptr;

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

// Frees the block kept for the next upload, waiting for it when it is
// still being written.
void DropCarried()
{
    DecodePool& pool = Pool();
    if (PageDecodeJob* job = pool.warming) {
        pool.warming = nullptr;
        MemoryManager_Free(pool.Claim(job) ? job->block : job->result.pixels);
        delete job;
    }
    MemoryManager_Free(pool.carried);
    pool.carried = nullptr;
}

// Deletes a job that has been taken or released.
void Forget(PageDecodeJob* job)
{
    delete job;
    if (--Pool().waiting == 0)
        DropCarried();
}

// Asks for huge pages for the whole 2 MiB stretches inside a block. The
// first touch of each 4 KiB page is what makes fresh memory expensive here
// (the decode writes every page of its block); a huge page is one touch
// for 512 of them. Only a hint: where huge pages are off or none is free,
// the block simply stays as it is.
void AdviseHugePages(uint8_t* block, size_t size)
{
    constexpr uintptr_t kHuge = uintptr_t{2} << 20;
    const uintptr_t first = (uintptr_t(block) + kHuge - 1) & ~(kHuge - 1);
    const uintptr_t end = (uintptr_t(block) + size) & ~(kHuge - 1);
    if (end > first)
        madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

// The block a page's pixels are decoded into, taken on the main thread.
//
// On drivers that keep textures in system memory (the software rasteriser
// of headless runs) every upload allocates a texture-sized block on the
// main thread and writes all of it, and fresh memory costs a page fault per
// 4 KiB: on a virtual machine that was most of the time spent making the
// pages' GPU copies at start-up. Blocks taken from the main thread's heap,
// with some room to spare, are written by the decode on a worker. Once a
// page is uploaded its block is kept until the next page is taken and freed
// right before that page's upload, so the driver's block for it is carved
// out of memory that is already mapped (freed any earlier, the block would
// be nibbled away by the small allocations in between, such as the
// driver's shader compiles). Null when the header gives no usable size: the
// decode then takes a block of its own.
uint8_t* PixelBlock(const uint8_t* png, uint32_t length, size_t* capacity, size_t* size)
{
    *capacity = *size = 0;
    constexpr uint32_t kHeaderEnd = 8 + 8 + 13;
    if (length < kHeaderEnd || std::memcmp(png + 12, "IHDR", 4) != 0)
        return nullptr;
    const uint32_t width = BigEndian32(png + 16), height = BigEndian32(png + 20);
    if (!Image_SizeIsSane(width, height))
        return nullptr;
    const uint64_t bytes = uint64_t(width) * height * 4;
    const uint64_t spare = std::max<uint64_t>(bytes / 16, 64 << 10);
    if (bytes + spare > UINT32_MAX)
        return nullptr;
    auto* block = static_cast<uint8_t*>(MemoryManager_AllocBlock(uint32_t(bytes + spare), __FILE__, __LINE__, false));
    if (block != nullptr) {
        *capacity = size_t(bytes);
        *size = size_t(bytes + spare);
        AdviseHugePages(block, *size);
    }
    return block;
}

// The first page of a load has no block of an earlier upload to hand on:
// one of the same size is written on a worker meanwhile, and serves the
// first upload the same way.
void StartWarming(const PageDecodeJob& page)
{
    DecodePool& pool = Pool();
    if (page.block == nullptr || pool.warming != nullptr || pool.carried != nullptr)
        return;
    auto* job = new PageDecodeJob();
    job->block = static_cast<uint8_t*>(MemoryManager_AllocBlock(uint32_t(page.blockSize), __FILE__, __LINE__, false));
    if (job->block == nullptr) {
        delete job;
        return;
    }
    job->blockSize = page.blockSize;
    AdviseHugePages(job->block, job->blockSize);
    pool.warming = job;
    pool.Queue(job);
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
    if (Pool().Claim(job))
        MemoryManager_Free(job->block);
    else
        MemoryManager_Free(job->result.pixels);
    Forget(job);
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
    DecodePool& pool = Pool();  // made first: it decides where blocks come from
    job->block = PixelBlock(source, length, &job->blockCapacity, &job->blockSize);
    pool.Queue(job);
    if (pool.waiting++ == 0)
        StartWarming(*job);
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
    t->decode = nullptr;
    // The driver's block for this page comes next: it may take the one
    // carried over from the last upload.
    DropCarried();
    Forget(job);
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

void PageDecode_Recycle(uint8_t* pixels)
{
    DropCarried();
    if (Pool().waiting > 0)
        Pool().carried = pixels;
    else
        MemoryManager_Free(pixels);
}
