/*
 * Keeps models in a table of slots, each holding its command list and a list of recordings keyed
 * by texture. Drawing looks for a recording made with the same texture and drops it if its texture
 * object has since changed. Otherwise it records anew by replaying every command through the 3-D
 * primitive builder while a fresh recorder is active. A reused recording is recoloured when its
 * colour key differs from the current draw colour, then played at the given offset.
 */
#include "runner/graphics/Model3D.h"

#include "runner/graphics/TexturePageEntry.h"
#include "runner/graphics/TexturePageHandles.h"
#include "runner/graphics/D3DPrimitive.h"
#include "runner/graphics/D3DShapes.h"
#include "runner/graphics/DrawState.h"
#include "runner/graphics/GraphicsRecorder.h"
#include "runner/graphics/TextureTable.h"

#include <list>
#include <memory>

namespace {

struct Model3D {
    std::vector<ModelCommand> commands;
    std::list<std::unique_ptr<GraphicsRecorder>> recordings;
};

std::vector<std::unique_ptr<Model3D>> g_models;

Model3D* Find(int32_t id)
{
    // Negative ids, ids past the table and destroyed slots all yield null, which every public
    // function treats as no model.
    return id >= 0 && static_cast<size_t>(id) < g_models.size() ? g_models[static_cast<size_t>(id)].get() : nullptr;
}

float F(const ModelCommand& c, int slot) { return c.values[slot].f; }
int32_t I(const ModelCommand& c, int slot) { return c.values[slot].i; }

D3DShapeBox Box(const ModelCommand& c) { return D3DShapeBox{F(c, 0), F(c, 1), F(c, 2), F(c, 3), F(c, 4), F(c, 5)}; }

// One command through the builder; `tookDrawColour` notes commands whose
// vertices follow the draw colour.
void Replay(const ModelCommand& c, int32_t texture, bool& tookDrawColour)
{
    const uint32_t drawColour = D3DPrimitive_DrawColour();
    // An own colour is an integer colour word in colourSlot followed by a float in the next slot,
    // as ModelCommand_IsInteger marks them.
    auto own = [&](int colourSlot) {
        return D3DPrimitive_OwnColour(static_cast<uint32_t>(I(c, colourSlot)), F(c, colourSlot + 1));
    };
    // Begin and end (0 and 1), the own-colour vertices (odd types 3 to 9) and unknown types return
    // without flagging; draw-colour vertices (2, 4, 6, 8) and the shapes (10 to 15) fall through
    // to set the flag.
    switch (c.type) {
    case 0: D3DPrimitive_Begin(ModelCommand_Truncate(F(c, 0)), texture); return;
    case 1: D3DPrimitive_End(); return;
    case 2: D3DPrimitive_Vertex(F(c, 0), F(c, 1), F(c, 2), 0, 0, 0, drawColour, 0, 0); break;
    case 3: D3DPrimitive_Vertex(F(c, 0), F(c, 1), F(c, 2), 0, 0, 0, own(3), 0, 0); return;
    case 4: D3DPrimitive_Vertex(F(c, 0), F(c, 1), F(c, 2), 0, 0, 0, drawColour, F(c, 3), F(c, 4)); break;
    case 5: D3DPrimitive_Vertex(F(c, 0), F(c, 1), F(c, 2), 0, 0, 0, own(5), F(c, 3), F(c, 4)); return;
    case 6: D3DPrimitive_Vertex(F(c, 0), F(c, 1), F(c, 2), F(c, 3), F(c, 4), F(c, 5), drawColour, 0, 0); break;
    case 7: D3DPrimitive_Vertex(F(c, 0), F(c, 1), F(c, 2), F(c, 3), F(c, 4), F(c, 5), own(6), 0, 0); return;
    case 8:
        D3DPrimitive_Vertex(F(c, 0), F(c, 1), F(c, 2), F(c, 3), F(c, 4), F(c, 5), drawColour, F(c, 6), F(c, 7));
        break;
    case 9: D3DPrimitive_Vertex(F(c, 0), F(c, 1), F(c, 2), F(c, 3), F(c, 4), F(c, 5), own(8), F(c, 6), F(c, 7)); return;
    case 10: D3DShape_Block(Box(c), texture, F(c, 6), F(c, 7)); break;
    case 11: D3DShape_Cylinder(Box(c), texture, F(c, 6), F(c, 7), I(c, 8) != 0, I(c, 9)); break;
    case 12: D3DShape_Cone(Box(c), texture, F(c, 6), F(c, 7), I(c, 8) != 0, I(c, 9)); break;
    case 13: D3DShape_Ellipsoid(Box(c), texture, F(c, 6), F(c, 7), I(c, 8)); break;
    case 14: D3DShape_Wall(Box(c), texture, F(c, 6), F(c, 7)); break;
    case 15: D3DShape_Floor(Box(c), texture, F(c, 6), F(c, 7)); break;
    default: return;
    }
    tookDrawColour = true;
}

GraphicsTexture* RecordedTexture(int32_t texture)
{
    if (texture == -1)
        return nullptr;
    if (texture >= TEXTURE_HANDLE_BASE) {
        const TexturePageEntry* entry = TexturePage_FromHandle(texture);
        return entry != nullptr ? D3DPrimitive_TextureObject(entry->texturePage) : nullptr;
    }
    return D3DPrimitive_TextureObject(texture);
}

// A recording made for the texture earlier still shows it: -1 and page
// entries always, a texture id while its object is the one recorded.
bool StillValid(const GraphicsRecorder& recording, int32_t texture)
{
    // Only plain texture ids can go stale: one whose slot was freed, or that now holds a different
    // object than the one recorded, fails the check.
    return texture == -1 || texture >= TEXTURE_HANDLE_BASE ||
           (Texture_Exists(texture) && Texture_GetObject(texture) == recording.textureObject);
}

GraphicsRecorder* Record(Model3D& model, int32_t texture)
{
    auto recording = std::make_unique<GraphicsRecorder>();
    // The key holds the draw colour at record time; if no command ended up using it, it is zeroed
    // below, as for a model made only of own-colour vertices.
    recording->colourKey = D3DPrimitive_DrawColour();
    recording->textureKey = texture;
    recording->textureObject = RecordedTexture(texture);
    GraphicsRecorder_SetActive(recording.get());
    bool tookDrawColour = false;
    for (const ModelCommand& command : model.commands)
        Replay(command, texture, tookDrawColour);
    GraphicsRecorder_SetActive(nullptr);
    if (!tookDrawColour)
        recording->colourKey = 0;
    model.recordings.push_back(std::move(recording));
    return model.recordings.back().get();
}

}  // namespace

int32_t Model_Create()
{
    // The first empty slot is reused, so a destroyed id comes back from a later create; only with
    // no gap does the table grow.
    for (size_t i = 0; i < g_models.size(); ++i)
        if (!g_models[i]) {
            g_models[i] = std::make_unique<Model3D>();
            return static_cast<int32_t>(i);
        }
    g_models.push_back(std::make_unique<Model3D>());
    return static_cast<int32_t>(g_models.size() - 1);
}

void Model_Clear(int32_t id)
{
    if (Model3D* model = Find(id)) {
        model->commands.clear();
        // Releases the command storage too, and dropping the recordings makes the next draw replay
        // the commands.
        model->commands.shrink_to_fit();
        model->recordings.clear();
    }
}

void Model_Destroy(int32_t id)
{
    if (Find(id) != nullptr)
        g_models[static_cast<size_t>(id)].reset();
}

bool Model_Exists(int32_t id) { return Find(id) != nullptr; }

void Model_AddCommand(int32_t id, const ModelCommand& command)
{
    if (Model3D* model = Find(id))
        model->commands.push_back(command);
}

const std::vector<ModelCommand>* Model_Commands(int32_t id)
{
    const Model3D* model = Find(id);
    return model != nullptr ? &model->commands : nullptr;
}

void Model_Draw(int32_t id, float x, float y, float z, int32_t texture)
{
    Model3D* model = Find(id);
    if (model == nullptr)
        return;
    GraphicsRecorder* recording = nullptr;
    // Only the first recording with this texture key is considered; a stale one is erased and the
    // loop ends at once, so the erased iterator is never advanced.
    for (auto it = model->recordings.begin(); it != model->recordings.end(); ++it) {
        if ((*it)->textureKey != texture)
            continue;
        if (StillValid(**it, texture))
            recording = it->get();
        else
            model->recordings.erase(it);
        break;
    }
    // With no usable recording one is made now, so each distinct texture a model is drawn with
    // adds one entry to the recording count.
    if (recording == nullptr) {
        recording = Record(*model, texture);
    } else if (recording->colourKey != D3DPrimitive_DrawColour()) {
        GraphicsRecorder_Recolour(*recording, Draw_GetColour());
    }
    GraphicsRecorder_Play(*recording, x, y, z);
}

int32_t Model_RecordingCount(int32_t id)
{
    const Model3D* model = Find(id);
    return model != nullptr ? static_cast<int32_t>(model->recordings.size()) : 0;
}

bool Model_LoadText(int32_t id, const char* text, size_t size)
{
    Model3D* model = Find(id);
    if (model == nullptr)
        return false;
    // The clear also drops recordings, so draws after a load replay the new commands; a failed
    // read leaves the model empty.
    Model_Clear(id);
    return ModelText_Read(text, size, model->commands);
}

std::string Model_FileText(int32_t id)
{
    std::string text;
    if (const Model3D* model = Find(id))
        for (const std::string& line : ModelText_Lines(model->commands, false))
            text += line;
    return text;
}

void Model_FreeAll() { g_models.clear(); }
