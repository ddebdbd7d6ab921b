/*
 * Loads a skeleton sprite and draws, hit-tests and lists its contents. LoadRecord reads a packed
 * record and LoadFiles reads an atlas and JSON pair; both build one texture per atlas page and
 * keep the atlas and skeleton data in shared pointers. The data holds the atlas, so page textures
 * stay alive while any instance still holds the data. Each draw entry point picks an instance's
 * own CSkeletonInstance or a temporary one, applies the animation and skin through Prepare, poses
 * it, then hands the skeleton to DrawSkeleton. DrawSkeleton walks the draw order into the vertex
 * batch. The tint-black uniform cache and the world-vertex scratch buffer are function-local
 * statics shared by every draw.
 */
#include "runner/data/SkeletonSprite.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "runner/core/Console.h"
#include "runner/core/MemoryManager.h"
#include "runner/data/SkeletonInstance.h"
#include "runner/data/Sprite.h"
#include "runner/data/SpriteDraw.h"
#include "runner/graphics/Batcher.h"
#include "runner/graphics/DrawDepth.h"
#include "runner/graphics/DrawState.h"
#include "runner/graphics/Image.h"
#include "runner/graphics/Primitive.h"
#include "runner/graphics/RenderState.h"
#include "runner/graphics/Shader.h"
#include "runner/graphics/ShaderProgram.h"
#include "runner/graphics/TextureQuads.h"
#include "runner/graphics/TextureTable.h"
#include "runner/skeleton/SkeletonClipping.h"
#include "runner/skeleton/SkeletonJson.h"
#include "runner/skeleton/TextScramble.h"
#include "runner/support/DSList.h"
#include "runner/support/DSMap.h"
#include "runner/support/LoadSave.h"

namespace {

// More pages than any atlas has; a record cannot make the loader loop long.
constexpr uint32_t kMaxPages = 4096;
// The primitive type and vertex format passed to VertexBatchReserve for every batch in
// DrawAttachment.
constexpr int kTriangleList = 4;
constexpr int32_t kTexturedFormat = 24;
// Render states of the colour and alpha blend factors.
constexpr int kBlendStates[4] = {6, 7, 34, 35};

// Where one page image sits in the record: bytes points into the caller's record data and is not
// owned, so a PageImage is only used inside LoadRecord while that data is alive.
struct PageImage {
    const uint8_t* bytes;
    uint32_t size;
    int32_t width, height;
};

// The four blend factors of a slot's blend mode (source, destination).
void BlendFactors(skel::BlendMode mode, uint32_t* source, uint32_t* destination)
{
    // Normal and any other mode take the default pair. DrawAttachment writes the same source and
    // destination to both the colour and the alpha blend states.
    switch (mode) {
    case skel::BlendMode::Additive:
        *source = 5, *destination = 2;
        break;
    case skel::BlendMode::Multiply:
        *source = 9, *destination = 6;
        break;
    case skel::BlendMode::Screen:
        *source = 2, *destination = 4;
        break;
    default:
        *source = 5, *destination = 6;
        break;
    }
}

// Clamps to [0,1], then scales and truncates: 0.5 gives 127, 1.3 gives 255 and -0.2 gives 0.
uint32_t PackChannel(float v) { return uint32_t(std::min(std::max(v, 0.0f), 1.0f) * 255.0f); }

// The dark ("tint black") colour uniform of the shader last drawn with,
// and the values last sent to it: sent again only when they change or the
// shader does.
struct TintBlack {
    // Null while no user shader is active, and then TintBlackSlot sends nothing.
    const GraphicsShader* shader = nullptr;
    // -1 when the shader's program has no such uniform.
    int32_t uniform = -1;
    float sent[4] = {};
    // Set on a shader change so the next slot sends its values even if they equal the old ones.
    bool fresh = false;
};

TintBlack& Tint()
{
    // A single cache shared by every sprite and skeleton; it lives for the whole program.
    static TintBlack tint;
    return tint;
}

// Looks the uniform up again when the active shader changed.
void TintBlackShader()
{
    TintBlack& tint = Tint();
    // Only a user shader counts, so built-in shaders never receive the tint-black colour.
    const GraphicsShader* active = Shader_IsUserShaderActive() ? Shader_Active() : nullptr;
    if (active == tint.shader)
        return;
    tint.shader = active;
    const ShaderProgram* program = active != nullptr ? Shader_Program(active) : nullptr;
    tint.uniform = program != nullptr ? ShaderProgram_FindUniform(*program, "kw_SpineTintBlackColour") : -1;
    tint.fresh = true;
}

// The slot's dark colour times the draw colour, with the draw alpha.
void TintBlackSlot(const skel::Slot& slot, float red, float green, float blue, float alpha)
{
    TintBlack& tint = Tint();
    if (tint.shader == nullptr || tint.uniform < 0)
        return;
    const float* dark = slot.data->dark;
    const float values[4] = {dark[0] * red, dark[1] * green, dark[2] * blue, alpha};
    // Unchanged values on the same shader cost no flush and no uniform upload.
    if (!tint.fresh && std::equal(values, values + 4, tint.sent))
        return;
    // The batch is flushed before the uniform changes, so vertices already queued are drawn with
    // the value that was current when they were added.
    VertexBatchFlush();
    Shader_ApplyPending();
    Shader_SetUniformFloats(tint.uniform, 4, values);
    std::copy(values, values + 4, tint.sent);
    tint.fresh = false;
}

// The scratch space of world vertices, kept between draws so that it only
// grows.
std::vector<float>& Scratch()
{
    // Shared by all skeleton draws; ComputeWorldVertices refills it for each attachment.
    static std::vector<float> scratch;
    return scratch;
}

}  // namespace

namespace {

// The texture of a page image, or -1 when the image does not decode.
int32_t PageTexture(const uint8_t* bytes, uint32_t size)
{
    int32_t width = 0, height = 0;
    // A null byte pointer skips decoding and yields -1.
    const uint8_t* pixels = bytes != nullptr ? Image_DecodePNG(bytes, size, &width, &height, false) : nullptr;
    const int32_t texture =
        pixels != nullptr ? Texture_CreateFromData(width, height, pixels, uint32_t(width) * uint32_t(height) * 4) : -1;
    // Called on every path, including a failed decode.
    Image_FreeDecoded();
    return texture;
}

std::shared_ptr<skel::Atlas> ShareSkeletonAtlas(std::unique_ptr<skel::Atlas> atlas)
{
    // The deleter frees each page texture that was created (textureId >= 0) before deleting the
    // atlas. Textures therefore live as long as the last holder of the atlas.
    return std::shared_ptr<skel::Atlas>(atlas.release(), [](skel::Atlas* owned) {
        for (skel::AtlasPage& page : owned->Pages())
            if (page.textureId >= 0)
                Texture_Free(page.textureId);
        delete owned;
    });
}

// The attachments of the data point into the atlas's regions: the data
// holds the atlas.
std::shared_ptr<const skel::SkeletonData> ShareSkeletonData(std::unique_ptr<skel::SkeletonData> data,
                                                            std::shared_ptr<skel::Atlas> atlas)
{
    // A failed read gives an empty pointer, which callers test as data_ == nullptr.
    if (data == nullptr)
        return nullptr;
    return std::shared_ptr<const skel::SkeletonData>(
        data.release(), [atlas = std::move(atlas)](const skel::SkeletonData* owned) { delete owned; });
}

}  // namespace

// Reads a record laid out as the JSON text, then the atlas text, then the page images. Versions 0
// and 1 carry one image of word0 bytes. Version 2 carries word0 pages, each a 12-byte header of
// three 32-bit words (width, height, byte count) followed by that many image bytes. On failure,
// error holds a message and false is returned.
bool CSkeletonSprite::LoadRecord(int32_t version, const uint8_t* data, uint32_t size, uint32_t jsonLength,
                                 uint32_t atlasLength, uint32_t word0, uint32_t word1, uint32_t word2,
                                 std::string* error)
{
    if (version < 0 || version > 2) {
        *error = "unknown skeleton record version " + std::to_string(version);
        return false;
    }
    // Summed in 64 bits so two large lengths cannot wrap: 0xFFFFFFF0 plus 0x20 would be 0x10 in 32
    // bits and pass the check.
    if (uint64_t(jsonLength) + atlasLength > size) {
        *error = "the description and atlas texts run past the record";
        return false;
    }
    std::vector<PageImage> pages;
    uint64_t at = uint64_t(jsonLength) + atlasLength;
    if (version < 2) {
        // at is 64-bit, so this bound cannot wrap either.
        if (at + word0 > size) {
            *error = "the page image runs past the record";
            return false;
        }
        pages.push_back(PageImage{data + at, word0, int32_t(word1), int32_t(word2)});
    } else {
        // Caps the page loop so that a corrupt count fails at once.
        if (word0 > kMaxPages) {
            *error = "the record names " + std::to_string(word0) + " pages";
            return false;
        }
        for (uint32_t p = 0; p < word0; ++p) {
            if (at + 12 > size) {
                *error = "page " + std::to_string(p) + " runs past the record";
                return false;
            }
            uint32_t words[3];
            // Copied rather than cast because the header may sit at any alignment; the words are
            // read in host byte order.
            std::memcpy(words, data + at, sizeof words);
            at += 12;
            if (at + words[2] > size) {
                *error = "the image of page " + std::to_string(p) + " runs past the record";
                return false;
            }
            pages.push_back(PageImage{data + at, words[2], int32_t(words[0]), int32_t(words[1])});
            at += words[2];
        }
    }
    // The texts are scrambled in copies, so the caller's record bytes are left as given.
    std::vector<uint8_t> json(data, data + jsonLength);
    std::vector<uint8_t> atlasText(data + jsonLength, data + jsonLength + atlasLength);
    Skeleton_ScrambleText(json.data(), json.size());
    Skeleton_ScrambleText(atlasText.data(), atlasText.size());
    atlas_ = ShareSkeletonAtlas(
        skel::Atlas::Parse(reinterpret_cast<const char*>(atlasText.data()), atlasText.size(), error));
    // Parse failure leaves its message in error.
    if (atlas_ == nullptr)
        return false;
    // Each atlas page takes the next record page; pages past the last
    // record page share it.
    // An image that does not decode leaves its page without a texture.
    for (size_t p = 0; p < atlas_->Pages().size() && !pages.empty(); ++p) {
        // With three atlas pages and one record page, all three decode that same image, each into
        // a texture of its own. When the record has no pages, the loop does not run at all.
        const PageImage& image = pages[std::min(p, pages.size() - 1)];
        atlas_->Pages()[p].textureId = PageTexture(image.bytes, image.size);
    }
    // On a JSON failure, data_ is null and false is returned, but atlas_ keeps the parsed atlas.
    data_ = ShareSkeletonData(
        skel::ReadSkeletonJson(reinterpret_cast<const char*>(json.data()), json.size(), atlas_.get(), error), atlas_);
    return data_ != nullptr;
}

namespace {

// A whole file's bytes; empty when it cannot be read.
std::string ReadSkeletonFileBytes(const std::string& path)
{
    // An empty file yields the same empty string as an unreadable one.
    uint32_t size = 0;
    char* data = LoadSave_LoadWholeFile(path.c_str(), &size);
    std::string bytes = data != nullptr ? std::string(data, size) : std::string();
    MemoryManager_Free(data);
    return bytes;
}

}  // namespace

bool CSkeletonSprite::LoadFiles(const std::string& name, const std::string& folder, std::string* error)
{
    // folder is joined directly to name, so it must already end with a path separator.
    const std::string atlasText = ReadSkeletonFileBytes(folder + name + ".atlas");
    const std::string json = ReadSkeletonFileBytes(folder + name + ".json");
    if (atlasText.empty() || json.empty()) {
        *error = "cannot read " + folder + name + (atlasText.empty() ? ".atlas" : ".json");
        MainConsole->Output("Error: %s\n", error->c_str());
        return false;
    }
    atlas_ = ShareSkeletonAtlas(skel::Atlas::Parse(atlasText.data(), atlasText.size(), error));
    if (atlas_ == nullptr) {
        MainConsole->Output("Error: %s\n", error->c_str());
        return false;
    }
    if (!atlas_->Regions().empty()) {
        const skel::AtlasRegion& first = atlas_->Regions().front();
        DebugConsole->Output("First region name: %s, x: %d, y: %d\n", first.name.c_str(), first.x, first.y);
    }
    for (skel::AtlasPage& page : atlas_->Pages()) {
        DebugConsole->Output("First page name: %s, size: %d, %d\n", page.name.c_str(), page.width, page.height);
        // Page image paths are the atlas's page names relative to folder. A missing image leaves
        // the page at -1 instead of failing the load.
        const std::string image = ReadSkeletonFileBytes(folder + page.name);
        page.textureId = image.empty() ? -1
                                       : PageTexture(reinterpret_cast<const uint8_t*>(image.data()),
                                                     uint32_t(image.size()));
    }
    data_ = ShareSkeletonData(skel::ReadSkeletonJson(json.data(), json.size(), atlas_.get(), error), atlas_);
    if (data_ == nullptr) {
        MainConsole->Output("Error: %s\n", error->c_str());
        return false;
    }
    DebugConsole->Output("Default skin name: %s\n",
                         data_->defaultSkin != nullptr ? data_->defaultSkin->name.c_str() : "");
    return true;
}

// Returns -1 without an atlas or pages. An index out of range falls back to page 0: asking for 5
// with two pages gives page 0's texture.
int32_t CSkeletonSprite::GetPageTexture(int32_t n) const
{
    if (atlas_ == nullptr || atlas_->Pages().empty())
        return -1;
    if (n < 0 || size_t(n) >= atlas_->Pages().size())
        n = 0;
    return atlas_->Pages()[size_t(n)].textureId;
}

namespace {

void AppendText(CDS_List* l, const char* text)
{
    RValue v;
    // Starting undefined gives Value_SetString no earlier value to replace.
    v.kind = VALUE_UNDEFINED;
    Value_SetString(&v, text);
    l->Add(&v);
    // Drops this function's own reference once the list has taken the value.
    Value_Release(&v);
}

template <typename Items, typename Name>
void AppendNames(int32_t list, const Items& items, Name name)
{
    // An invalid list id makes the call do nothing. Names are appended after any existing entries,
    // because the list is not cleared.
    CDS_List* l = DsList_GetChecked(list);
    if (l == nullptr)
        return;
    for (const auto& item : items)
        AppendText(l, name(item).c_str());
}

}  // namespace

void CSkeletonSprite::ListAnimations(int32_t list) const
{
    if (data_ != nullptr)
        AppendNames(list, data_->animations, [](const std::unique_ptr<skel::Animation>& a) { return a->name; });
}

void CSkeletonSprite::ListBones(int32_t list) const
{
    if (data_ != nullptr)
        AppendNames(list, data_->bones, [](const skel::BoneData& b) { return b.name; });
}

void CSkeletonSprite::ListSkins(int32_t list) const
{
    if (data_ != nullptr)
        AppendNames(list, data_->skins, [](const std::unique_ptr<skel::Skin>& s) { return s->name; });
}

void CSkeletonSprite::ListSlots(int32_t list) const
{
    if (data_ != nullptr)
        AppendNames(list, data_->slots, [](const skel::SlotData& s) { return s.name; });
}

// Adds one map per slot of the data. A slot with an empty setup attachment name gets "(none)"
// through AddSlotMap.
void CSkeletonSprite::ListSlotData(int32_t list) const
{
    if (data_ == nullptr || DsList_GetChecked(list) == nullptr)
        return;
    for (const skel::SlotData& slot : data_->slots)
        AddSlotMap(list, *data_, slot, slot.attachment.empty() ? nullptr : slot.attachment.c_str());
}

void CSkeletonSprite::AddSlotMap(int32_t list, const skel::SkeletonData& data, const skel::SlotData& slot,
                                 const char* attachment)
{
    // Three entries: the slot name, the name of the bone at the slot's bone index, and the
    // attachment name or "(none)".
    const int32_t map =
        DsMap_CreateWithEntries(3, "name", 0.0, slot.name.c_str(), "bone", 0.0,
                                data.bones[size_t(slot.bone)].name.c_str(), "attachment", 0.0,
                                attachment != nullptr ? attachment : "(none)");
    DsList_AddMap(list, map);
}

// A null name always calls the setter. A non-null name calls it only when it differs from the
// current one, so repeated draws with the same names make no call.
void CSkeletonSprite::Prepare(CSkeletonInstance* skeleton, const char* animation, const char* skin) const
{
    if (animation == nullptr || skeleton->GetAnimationName(0) != animation)
        skeleton->SetAnimation(animation);
    if (skin == nullptr || skeleton->GetSkinName() != skin)
        skeleton->SetSkin(skin);
}

void CSkeletonSprite::Draw(float frame, float x, float y, float xscale, float yscale, float angle, uint32_t colour,
                           float alpha)
{
    // When the instance being drawn has a skeleton, that skeleton is posed with the instance, so
    // its animation events reach it. It is drawn, and its collision bounds are drawn too when
    // drawCollision is set.
    CInstance* instance = Draw_CurrentInstance;
    CSkeletonInstance* skeleton = instance != nullptr ? Skeleton_InstanceLink.skeletonOf(instance) : nullptr;
    if (skeleton != nullptr && skeleton->HasSkeleton()) {
        skeleton->Pose(frame, x, y, xscale, yscale, angle, instance, nullptr);
        DrawSkeleton(*skeleton->Skeleton(), colour, alpha);
        if (skeleton->drawCollision)
            DrawBounds(skeleton->Bounds());
        return;
    }
    // Otherwise this draws a temporary skeleton with its default animation and skin, because no
    // instance is passed.
    DrawAnimation(nullptr, nullptr, frame, x, y, xscale, yscale, angle, colour, alpha, nullptr);
}

void CSkeletonSprite::DrawAnimation(const char* animation, const char* skin, float frame, float x, float y,
                                    float xscale, float yscale, float angle, uint32_t colour, float alpha,
                                    CInstance* instance)
{
    if (data_ == nullptr)
        return;
    // An instance's own skeleton is used when it has one; Prepare then changes that instance's
    // animation and skin for good. Otherwise a temporary is made and destroyed on return.
    CSkeletonInstance* own = instance != nullptr ? Skeleton_InstanceLink.skeletonOf(instance) : nullptr;
    std::unique_ptr<CSkeletonInstance> temporary;
    if (own == nullptr || !own->HasSkeleton()) {
        temporary = std::make_unique<CSkeletonInstance>(this);
        own = temporary.get();
    }
    Prepare(own, animation, skin);
    // Posed with no instance passed, unlike the pose in Draw.
    own->Pose(frame, x, y, xscale, yscale, angle, nullptr, nullptr);
    own->UpdateBounds();
    DrawSkeleton(*own->Skeleton(), colour, alpha);
}

void CSkeletonSprite::DrawTime(const char* animation, const char* skin, float time, float x, float y, float xscale,
                               float yscale, float angle, uint32_t colour, float alpha)
{
    if (data_ == nullptr)
        return;
    // Always a fresh skeleton, posed by animation time instead of by frame.
    CSkeletonInstance temporary(this);
    Prepare(&temporary, animation, skin);
    temporary.PoseAtTime(time, x, y, xscale, yscale, angle);
    temporary.UpdateBounds();
    DrawSkeleton(*temporary.Skeleton(), colour, alpha);
}

void CSkeletonSprite::DrawInstance(CSkeletonInstance* source, const char* animation, const char* skin, float frame,
                                   float x, float y, float xscale, float yscale, float angle, uint32_t colour,
                                   float alpha)
{
    if (data_ == nullptr || source == nullptr || !source->HasSkeleton())
        return;
    // Works on a copy, so neither the animation and skin set by Prepare nor the pose touch the
    // source.
    CSkeletonInstance copy(this);
    copy.CopyFrom(*source);
    Prepare(&copy, animation, skin);
    copy.Pose(frame, x, y, xscale, yscale, angle, nullptr, nullptr);
    // Done after Pose, so each slot of the copy ends up with the source's current attachment name
    // whatever the pose left there. Slots that are empty in the source are left as posed.
    const auto& slots = source->Skeleton()->Slots();
    for (size_t i = 0; i < slots.size(); ++i)
        if (slots[i].attachment != nullptr)
            copy.SetAttachment(slots[i].data->name.c_str(), slots[i].attachment->name.c_str(), true);
    copy.UpdateBounds();
    DrawSkeleton(*copy.Skeleton(), colour, alpha);
}

void CSkeletonSprite::DrawCollision(const char* animation, float frame, float x, float y, float xscale,
                                    float yscale, float angle, CSprite* sprite)
{
    if (data_ == nullptr)
        return;
    CSkeletonInstance temporary(this);
    // The animation is only set when it is null or is found in the data. An unknown name leaves
    // the temporary's starting animation.
    if (animation == nullptr || data_->FindAnimation(animation) != nullptr)
        temporary.SetAnimation(animation);
    temporary.Pose(frame, x, y, xscale, yscale, angle, nullptr, sprite);
    temporary.UpdateBounds();
    DrawBounds(temporary.Bounds());
}

void CSkeletonSprite::DrawBounds(const skel::SkeletonBounds& bounds)
{
    // Draws nothing without polygons. Otherwise it draws the box from minX/minY to maxX/maxY, then
    // each polygon's edges.
    if (bounds.Polygons().empty())
        return;
    Draw_Line(bounds.minX, bounds.minY, bounds.minX, bounds.maxY);
    Draw_Line(bounds.minX, bounds.maxY, bounds.maxX, bounds.maxY);
    Draw_Line(bounds.maxX, bounds.maxY, bounds.maxX, bounds.minY);
    Draw_Line(bounds.maxX, bounds.minY, bounds.minX, bounds.minY);
    for (const skel::BoundsPolygon& polygon : bounds.Polygons()) {
        const std::vector<float>& p = polygon.points;
        const size_t n = p.size() / 2;
        for (size_t i = 0; i < n; ++i) {
            // Wraps the last point to the first to close the polygon: with four points, i = 3
            // gives j = 0.
            const size_t j = (i + 1) % n;
            Draw_Line(p[2 * i], p[2 * i + 1], p[2 * j], p[2 * j + 1]);
        }
    }
}

namespace {

// One region or mesh attachment of a slot into the vertex batch, clipped
// by `clip` when given.
void DrawAttachment(const skel::Skeleton& skeleton, const skel::Slot& slot, const skel::Attachment& a, bool blending,
                    float red, float green, float blue, float alpha, float depth, const std::vector<float>* clip,
                    std::vector<float>* world, std::vector<float>* clippedXY, std::vector<float>* clippedUV)
{
    // The four region corners as two triangles, 0-1-2 and 2-3-0.
    static const uint16_t kQuad[6] = {0, 1, 2, 2, 3, 0};
    GraphicsTexture* object = Texture_GetObject(a.pageTexture);
    // Without a texture object nothing is changed: no tint upload and no blend states.
    if (object == nullptr)
        return;
    TintBlackSlot(slot, red, green, blue, alpha);
    if (blending) {
        uint32_t source = 0, destination = 0;
        BlendFactors(slot.data->blend, &source, &destination);
        RenderState_Set(kBlendStates[0], source);
        RenderState_Set(kBlendStates[1], destination);
        RenderState_Set(kBlendStates[2], source);
        RenderState_Set(kBlendStates[3], destination);
    }
    // Each channel is slot × attachment × draw colour, with red in the low byte and alpha in the
    // high byte. A slot and attachment at 1 with a draw red of 0.5 give 127 in the low byte.
    const uint32_t packed = PackChannel(slot.colour[0] * a.colour[0] * red) |
                            PackChannel(slot.colour[1] * a.colour[1] * green) << 8 |
                            PackChannel(slot.colour[2] * a.colour[2] * blue) << 16 |
                            PackChannel(slot.colour[3] * a.colour[3] * alpha) << 24;
    const bool region = a.kind == skel::AttachmentKind::Region;
    // Fills the shared scratch buffer with the attachment's world positions.
    skeleton.ComputeWorldVertices(slot, a, world);
    const float* xy = world->data();
    const float* uvs = region ? a.uvs : a.meshUVs.data();
    const uint16_t* indices = region ? kQuad : a.triangles.data();
    uint32_t count = region ? 6 : uint32_t(a.triangles.size());
    // Clipped output is a plain triangle list: every pair in clippedXY is one vertex, so no index
    // array is used and count is the number of vertices.
    if (clip != nullptr) {
        skel::Clip_Triangles(*clip, xy, uvs, indices, count, clippedXY, clippedUV);
        xy = clippedXY->data();
        uvs = clippedUV->data();
        indices = nullptr;
        count = uint32_t(clippedXY->size() / 2);
    }
    // Texture coordinates are scaled by the page texture's U and V extents: u = 1 with an extent
    // of 0.5 becomes 0.5.
    const float uScale = Texture_GetUExtent(a.pageTexture), vScale = Texture_GetVExtent(a.pageTexture);
    for (uint32_t done = 0; done < count;) {
        // Each reservation is rounded down to a multiple of three so that no triangle is split
        // across two batches. A maximum of 1000 vertices gives batches of 999.
        const uint32_t batch = std::min(count - done, VertexBatch_GetMaxVertices() / 3 * 3);
        auto* out = static_cast<TexturedVertex*>(VertexBatchReserve(kTriangleList, object, kTexturedFormat, batch));
        for (uint32_t k = 0; k < batch; ++k) {
            const size_t index = indices != nullptr ? indices[done + k] : done + k;
            out[k] = TexturedVertex{uvs[2 * index] * uScale, uvs[2 * index + 1] * vScale, packed, xy[2 * index],
                                    xy[2 * index + 1], depth};
        }
        done += batch;
    }
}

}  // namespace

void CSkeletonSprite::DrawSkeleton(const skel::Skeleton& skeleton, uint32_t colour, float alpha)
{
    // When slot blend modes are on, the four blend states are saved first and restored after the
    // last slot.
    const bool blending = Draw_SkeletonBlendModes;
    uint32_t saved[4] = {};
    if (blending)
        for (int i = 0; i < 4; ++i)
            saved[i] = RenderState_Get(kBlendStates[i]);
    // The draw colour holds red in the low byte: 0x0000FF gives red 1, green 0 and blue 0. Alpha
    // comes in separately.
    const float red = float(colour & 0xFF) / 255.0f, green = float((colour >> 8) & 0xFF) / 255.0f,
                blue = float((colour >> 16) & 0xFF) / 255.0f;
    const float depth = Graphics_GetDrawDepth();
    // The tint uniform is looked up once per skeleton, not once per slot.
    TintBlackShader();
    std::vector<float>& world = Scratch();
    // The clipping polygon in the room while a clipping attachment is
    // active, and the slot after which it ends.
    std::vector<float> clip, clippedXY, clippedUV;
    const skel::SlotData* clipEnd = nullptr;
    bool clipping = false;
    for (const int32_t index : skeleton.DrawOrder()) {
        const skel::Slot& slot = skeleton.Slots()[size_t(index)];
        const skel::Attachment* a = slot.attachment;
        // A clipping attachment is never drawn. It starts clipping for the slots that follow it in
        // draw order.
        if (a != nullptr && a->kind == skel::AttachmentKind::Clipping) {
            skeleton.ComputeWorldVertices(slot, *a, &clip);
            clipping = true;
            // A negative end slot leaves clipEnd null, so clipping then lasts to the end of the
            // draw order.
            clipEnd = a->endSlot >= 0 ? &skeleton.Data()->slots[size_t(a->endSlot)] : nullptr;
            continue;
        }
        // Only region and mesh attachments with a region are drawn. A skipped slot can still end
        // clipping below.
        if (a != nullptr && a->region != nullptr &&
            (a->kind == skel::AttachmentKind::Region || a->kind == skel::AttachmentKind::Mesh))
            DrawAttachment(skeleton, slot, *a, blending, red, green, blue, alpha, depth, clipping ? &clip : nullptr,
                           &world, &clippedXY, &clippedUV);
        // The check comes after drawing, so the end slot itself is still clipped.
        if (clipping && slot.data == clipEnd)
            clipping = false;
    }
    if (blending)
        for (int i = 0; i < 4; ++i)
            RenderState_Set(kBlendStates[i], saved[i]);
}

int32_t CSkeletonSprite::FindSlots(CInstance* instance, const char* animation, const char* skin, float frame,
                                   float x, float y, float xscale, float yscale, float angle, float px, float py,
                                   int32_t list)
{
    // Returns 0 without data or a valid list; in that case the list is not cleared.
    if (data_ == nullptr || DsList_GetChecked(list) == nullptr)
        return 0;
    DsList_Clear(list);
    CSkeletonInstance* own = instance != nullptr ? Skeleton_InstanceLink.skeletonOf(instance) : nullptr;
    std::unique_ptr<CSkeletonInstance> temporary;
    // A temporary skeleton gets Prepare's defaults. An instance's own skeleton changes animation
    // and skin only when a name is given, and a given name is set on every call without comparing
    // it to the current one.
    if (own == nullptr || !own->HasSkeleton()) {
        temporary = std::make_unique<CSkeletonInstance>(this);
        own = temporary.get();
        Prepare(own, animation, skin);
    } else {
        if (animation != nullptr)
            own->SetAnimation(animation);
        if (skin != nullptr)
            own->SetSkin(skin);
    }
    // The instance is passed only when its own skeleton is posed.
    own->Pose(frame, x, y, xscale, yscale, angle, temporary ? nullptr : instance, nullptr);
    own->UpdateBounds();
    std::vector<const char*> hits;
    std::vector<float> world;
    const skel::Skeleton& skeleton = *own->Skeleton();
    for (const int32_t index : skeleton.DrawOrder()) {
        const skel::Slot& slot = skeleton.Slots()[size_t(index)];
        const skel::Attachment* a = slot.attachment;
        if (a == nullptr)
            continue;
        bool hit = false;
        // Regions and bounding boxes are tested as one polygon. Meshes are tested triangle by
        // triangle, stopping at the first hit. Other kinds never hit.
        if (a->kind == skel::AttachmentKind::Region || a->kind == skel::AttachmentKind::BoundingBox) {
            skeleton.ComputeWorldVertices(slot, *a, &world);
            hit = skel::Polygon_ContainsPoint(world, px, py);
        } else if (a->kind == skel::AttachmentKind::Mesh) {
            skeleton.ComputeWorldVertices(slot, *a, &world);
            for (size_t t = 0; t + 2 < a->triangles.size() && !hit; t += 3) {
                std::vector<float> triangle;
                for (size_t k = 0; k < 3; ++k) {
                    triangle.push_back(world[2 * size_t(a->triangles[t + k])]);
                    triangle.push_back(world[2 * size_t(a->triangles[t + k]) + 1]);
                }
                hit = skel::Polygon_ContainsPoint(triangle, px, py);
            }
        }
        if (hit)
            hits.push_back(slot.data->name.c_str());
    }
    CDS_List* l = DsList_GetChecked(list);
    // Hits are appended in reverse draw order, so the slot drawn on top comes first in the list.
    // The names point into the skeleton's slot data, which lives until this function returns.
    for (auto it = hits.rbegin(); it != hits.rend(); ++it)
        AppendText(l, *it);
    return int32_t(hits.size());
}
