#pragma once
// What the room-layer built-ins share: the argument-count report, the
// layer argument (a name or an id), element lookup by kind in the target
// room, removal of an element with its emptied dynamic layer, and arrays
// of ids. Main thread only.

#include <cstdint>
#include <vector>

#include "runner/room/Layer.h"

struct RValue;

namespace layer_builtins {

// False, after the non-fatal report "<name>() - wrong number of
// arguments", when `argc` is not `expected`.
bool CountIs(const char* name, int argc, int expected);
// The same with the built-in's own text.
bool CountIsOr(int argc, int expected, const char* text);
// The non-fatal report of a finished text.
void Report(const char* text);
// A line on the engine's console (not-found lines end in a line break).
void Line(const char* text);

// A string argument is a layer name (ignoring case), anything else an id.
CLayer* LayerArg(CRoom* room, const RValue* args, int index);

// The element with the id in the room when it is of `kind`; its layer
// through `layer` when asked.
CLayerElement* ElementOfKind(CRoom* room, int32_t id, uint32_t kind, CLayer** layer = nullptr);

// Whether the layer of argument 0 (name or id) in the target room holds the
// element of id argument 1, of `kind`.
bool LayerHoldsElement(const RValue* args, uint32_t kind);

template <typename T>
T* ElementArg(CRoom* room, const RValue* args, int index, uint32_t kind, CLayer** layer = nullptr);

// Removes the element with the id whatever its kind (instances kept) and
// destroys its layer when that is dynamic and now empty; nothing for an
// unknown id.
void DestroyElement(CRoom* room, int32_t id);

// A new one-row array of the numbers.
void SetNumberArray(RValue& result, const std::vector<double>& numbers);

}  // namespace layer_builtins
