#pragma once
// What one view of the current room shows, and in which order. A room with
// layers is drawn by walking its layers from the greatest depth to the
// least, each with its shader and begin and end scripts; a room without
// layers is drawn the legacy way: background slots, then instances,
// particle systems and tiles merged by depth, then foreground slots. The
// draw-type events (Draw Begin and End, Pre- and Post-Draw, the GUI events)
// go through the same layer walk, so layer shaders and scripts wrap them
// too. Main thread only.

#include <cstdint>

class CInstance;
class CRoom;
struct CLayer;
struct CLayerElement;
struct GraphicsRect;

// Draw-type events (type 8).
enum : int32_t {
    DrawEvent_Type = 8,
    DrawEvent_Draw = 0,
    DrawEvent_GUI = 64,
    DrawEvent_Begin = 72,
    DrawEvent_End = 73,
    DrawEvent_GUIBegin = 74,
    DrawEvent_GUIEnd = 75,
    DrawEvent_PreDraw = 76,
    DrawEvent_PostDraw = 77,
};

// Visible, neither destroyed nor deactivated.
bool Instance_IsDrawable(const CInstance* instance);

// One view of the current room into the current target.
void DrawTheRoom(const GraphicsRect& view);

void Room_DrawLayers(CRoom* room, const GraphicsRect& view);
void Room_DrawByDepth(CRoom* room, const GraphicsRect& view);
void Room_DrawInstances(CRoom* room);
void Room_DrawInstancesAndParticles(CRoom* room, const GraphicsRect& view);

// Element drawers.
void Layer_DrawBackground(const GraphicsRect& view, CLayer* layer, CLayerElement* element);
// True when the element's instance is deactivated (the layer's walk ends).
bool Layer_DrawInstance(const GraphicsRect& view, CLayer* layer, CLayerElement* element);
void Layer_DrawTile(const GraphicsRect& view, CLayer* layer, CLayerElement* element);

// An instance by its Draw event when its object has one, else by its sprite.
void Instance_Draw(CInstance* instance);

// A draw-type event on every drawable instance that has it, in layer order.
void Room_DispatchDrawEvent(const GraphicsRect& view, int32_t type, int32_t number);
// Pre-Draw: `clear` is called just before the first handler runs; answers
// whether it was called.
bool Room_DispatchPreDraw(const GraphicsRect& view, int32_t type, int32_t number, void (*clear)());

// A layer's begin or end script, with the layer as the event object.
void Layer_RunScript(int32_t layerId, int32_t script, int32_t type, int32_t number);
void Layer_SetShader(int32_t shader);
