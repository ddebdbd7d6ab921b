#pragma once
// Texture pages decoded ahead of their first use.
//
// Decoding the PNG pages of a data file is most of the start-up time, and
// a page is otherwise decoded only when it is first drawn. The page reader
// queues each page here as it makes its texture object; a few worker
// threads decode them while the rest of the file loads and the window is
// made. When the device makes the page's GPU copy it takes the pixels
// (waiting for a decode still running), uploads them on the main thread
// and frees them: the decoded page exists once, as before. A later copy of
// the same page (after a device reset or a flush) decodes it again there.
//
// Every function is for the main thread; only the decodes run elsewhere.
// A decode reads its own copy of the page's compressed bytes (dropped as
// soon as it is decoded), so the data image may go while decodes run.

#include <cstdint>

struct DecodedPNG;
struct GraphicsTexture;

// Queues a decode of the object's PNG source at the current texture scale
// (when the object allows downscaling). Nothing for objects without a PNG
// source or with a decode already queued.
void PageDecode_Start(GraphicsTexture* texture);

// Starts decoding a PNG page of the data image before its texture object
// exists (the file's first pass, while the window and device are made).
// `PageDecode_Start` adopts the decode for an object made for the same
// bytes at the same scale; a page no object adopts is decoded for nothing
// and freed by `PageDecode_DropPrefetched`. Nothing when `data` does not
// hold a whole PNG within `size` bytes.
void PageDecode_Prefetch(const uint8_t* data, uint32_t size);
void PageDecode_DropPrefetched();
// Prefetched decodes no object has adopted yet.
int32_t PageDecode_PrefetchedCount();

// Hands over the decoded pixels of the object's queued decode, waiting for
// it when it is running (a decode no worker has begun is run here at once).
// False when there is none to hand over: no decode was queued, or the
// texture scale changed since (the caller decodes as usual). True with
// `out` holding the pixels, or the reason they could not be decoded.
bool PageDecode_Take(GraphicsTexture* texture, int32_t scale, DecodedPNG* out);

// Gives back the pixels of a page once its GPU copy is made (in place of
// freeing them). While other pages still wait for their upload the block is
// kept, as memory, until the next page is taken: its copy is made right
// after, and the driver's block for it then reuses memory that is already
// mapped (see the note at `PixelBlock`). Otherwise the block is freed.
void PageDecode_Recycle(uint8_t* pixels);

// Forgets the object's decode: a queued one never runs, a running one is
// waited for, and its pixels are freed.
void PageDecode_Drop(GraphicsTexture* texture);

// Drops the decodes of every texture object.
void PageDecode_DropAll();

// True while the object has a decode queued, running or done but not yet
// taken.
bool PageDecode_Pending(const GraphicsTexture* texture);
