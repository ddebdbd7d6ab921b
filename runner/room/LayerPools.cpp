// The pools that layers, elements and background records come from. A pool
// hands out from the head of its free list; when it is empty it first
// allocates as many records as its refill size and then doubles that size.
// Records never go back to the memory manager while the program runs.
#include <new>

#include "runner/core/MemoryManager.h"
#include "runner/data/WadImage.h"
#include "runner/object/Instance.h"
#include "runner/room/Layer.h"

namespace {

// Every pooled record is reached through its first word while free.
struct FreeNode {
    // While a record is free, its storage holds this link. It overlaps the record's first bytes.
    FreeNode* next;
};

template <class T>
struct RecordPool {
    // This check guarantees that every record is large enough to hold the free-list link.
    static_assert(sizeof(T) >= sizeof(FreeNode));

    explicit constexpr RecordPool(int32_t first) : firstFill(first) {}

    T* Take()
    {
        // An empty pool refills before taking. Placement new then value-initialises the record, so
        // a taken record never keeps the fields of its last use.
        if (head == nullptr)
            Refill();
        FreeNode* node = head;
        head = node->next;
        --freeCount;
        return new (static_cast<void*>(node)) T();
    }

    // The destructor runs first, and then the record's storage becomes a free-list node. The
    // memory stays with the pool.
    void Give(T* record)
    {
        record->~T();
        FreeNode* node = reinterpret_cast<FreeNode*>(record);
        node->next = head;
        head = node;
        ++freeCount;
    }

    // The first refill allocates firstFill records and every later refill doubles the amount. For
    // the tile pool that is 1024, then 2048, then 4096. Each record is a separate block from the
    // memory manager.
    void Refill()
    {
        if (refill == 0)
            refill = firstFill;
        for (int32_t i = 0; i < refill; ++i) {
            void* block = MemoryManager_Alloc(sizeof(T), __FILE__, __LINE__, true);
            FreeNode* node = static_cast<FreeNode*>(block);
            node->next = head;
            head = node;
            ++freeCount;
        }
        refill *= 2;
    }

    // Frees only the records on the free list; a record still taken is not freed here. The refill
    // size is reset, so the next refill starts from firstFill again.
    void Release()
    {
        while (head != nullptr) {
            FreeNode* node = head;
            head = node->next;
            MemoryManager_Free(node);
        }
        freeCount = 0;
        refill = 0;
    }

    FreeNode* head = nullptr;
    int32_t freeCount = 0;
    int32_t refill = 0;
    int32_t firstFill;
};

// The first refill size of each pool, one pool per record kind.
RecordPool<CLayer> g_layers{32};
RecordPool<CLayerBackgroundElement> g_backgrounds{32};
RecordPool<CLayerInstanceElement> g_instances{256};
RecordPool<CLayerOldTilemapElement> g_oldTilemaps{32};
RecordPool<CLayerSpriteElement> g_sprites{64};
RecordPool<CLayerTilemapElement> g_tilemaps{32};
RecordPool<CLayerParticleElement> g_particles{32};
RecordPool<CLayerTileElement> g_tiles{1024};
bool g_poolsReady = false;

template <class T>
CLayerElement* TakeElement(RecordPool<T>& pool, uint32_t kind)
{
    // Take value-initialises the record, so the kind must be set here, after the take.
    T* element = pool.Take();
    element->kind = kind;
    return element;
}

}  // namespace

uint32_t TilemapGlobalMask = 0x7FFFFFFF;
CInstance* Layer_ScriptInstance = nullptr;

// Fills every pool once ahead of use and drops any script instance left from before.
void Layer_InitPools()
{
    g_layers.Refill();
    g_backgrounds.Refill();
    g_instances.Refill();
    g_oldTilemaps.Refill();
    g_sprites.Refill();
    g_tilemaps.Refill();
    g_particles.Refill();
    g_tiles.Refill();
    Layer_DeleteScriptInstance();
    g_poolsReady = true;
    TilemapGlobalMask = 0x7FFFFFFF;
}

bool Layer_PoolsReady()
{
    return g_poolsReady;
}

CLayer* Layer_AllocLayer()
{
    return g_layers.Take();
}

// Gives null for a kind that has no pool.
CLayerElement* Layer_AllocElement(uint32_t kind)
{
    switch (kind) {
    case LAYER_ELEMENT_BACKGROUND:
        return TakeElement(g_backgrounds, kind);
    case LAYER_ELEMENT_INSTANCE:
        return TakeElement(g_instances, kind);
    case LAYER_ELEMENT_OLDTILEMAP:
        return TakeElement(g_oldTilemaps, kind);
    case LAYER_ELEMENT_SPRITE:
        return TakeElement(g_sprites, kind);
    case LAYER_ELEMENT_TILEMAP:
        return TakeElement(g_tilemaps, kind);
    case LAYER_ELEMENT_PARTICLESYSTEM:
        return TakeElement(g_particles, kind);
    case LAYER_ELEMENT_TILE:
        return TakeElement(g_tiles, kind);
    default:
        return nullptr;
    }
}

CLayerParticleElement* Layer_AllocParticleElement()
{
    return static_cast<CLayerParticleElement*>(Layer_AllocElement(LAYER_ELEMENT_PARTICLESYSTEM));
}

LayerBackground* Layer_AllocBackground()
{
    // Background data is not pooled. It is its own memory-manager block, and ReleaseKindData frees
    // it.
    void* block = MemoryManager_Alloc(sizeof(LayerBackground), __FILE__, __LINE__, true);
    return new (block) LayerBackground();
}

void Layer_FreeLayer(CLayer* layer)
{
    if (layer == nullptr)
        return;
    // Only a name this code copied is freed; a name inside the wad image is left alone.
    if (!Wad_Contains(layer->name))
        MemoryManager_Free(const_cast<char*>(layer->name));
    g_layers.Give(layer);
}

void Layer_FreeElement(CLayerElement* element)
{
    if (element == nullptr)
        return;
    switch (element->kind) {
    case LAYER_ELEMENT_BACKGROUND:
        g_backgrounds.Give(static_cast<CLayerBackgroundElement*>(element));
        break;
    case LAYER_ELEMENT_INSTANCE:
        g_instances.Give(static_cast<CLayerInstanceElement*>(element));
        break;
    case LAYER_ELEMENT_OLDTILEMAP:
        g_oldTilemaps.Give(static_cast<CLayerOldTilemapElement*>(element));
        break;
    case LAYER_ELEMENT_SPRITE:
        g_sprites.Give(static_cast<CLayerSpriteElement*>(element));
        break;
    case LAYER_ELEMENT_TILEMAP:
        g_tilemaps.Give(static_cast<CLayerTilemapElement*>(element));
        break;
    case LAYER_ELEMENT_PARTICLESYSTEM:
        g_particles.Give(static_cast<CLayerParticleElement*>(element));
        break;
    case LAYER_ELEMENT_TILE:
        g_tiles.Give(static_cast<CLayerTileElement*>(element));
        break;
    // A record of unknown kind goes back to no pool.
    default:
        break;
    }
}

void Layer_FreePools()
{
    g_layers.Release();
    g_backgrounds.Release();
    g_instances.Release();
    g_oldTilemaps.Release();
    g_sprites.Release();
    g_tilemaps.Release();
    g_particles.Release();
    g_tiles.Release();
    g_poolsReady = false;
}

void Layer_EnsureScriptInstance()
{
    // All layers share a single script instance. It is created on first need, when a layer has a
    // begin or end script.
    if (Layer_ScriptInstance == nullptr)
        Layer_ScriptInstance = new CInstance(0.0f, 0.0f, 0, -1, false);
}

void Layer_DeleteScriptInstance()
{
    delete Layer_ScriptInstance;
    Layer_ScriptInstance = nullptr;
}
