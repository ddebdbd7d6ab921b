#pragma once
// The older room backgrounds (slots 0-7 and a background colour) on room
// layers: slot n lives on a layer named "Compatibility_Background_<n>" or
// "Compatibility_Foreground_<n>" holding one background element, the colour
// on "Compatibility_Colour". Slot layers sit behind every other layer
// (backgrounds) or in front of them (foregrounds), the colour layer behind
// all of them; each is made when first asked for.
//
// Background info: the array [element, layer, foreground flag], all -1
// when nothing was found or made.

struct RValue;
class CInstance;

// Neither does anything; both answer 0.
RValue& kwl_Script_macros(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& kwl_Script___init_background(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
// () [element, layer] of the colour layer, made (invisible, black) when
// missing.
RValue& kwl_Script___background_get_colour_element(CInstance* self, CInstance* other, RValue& result, int argc,
                                                   RValue** args);
// (colour) sets the colour; answers it, or 0 when there is no colour
// element.
RValue& kwl_Script___background_set_colour(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
// (slot) the slot's background info, made (invisible, white) when missing.
RValue& kwl_Script___background_get_element(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
// (slot, visible, foreground, sprite, x, y, htiled, vtiled, xscale, yscale,
// stretch, hspeed, vspeed, blend, alpha) remakes the slot's layer (slot -1:
// the colour layer) and puts every compatibility layer at its depth;
// answers [element, layer] of the new layer.
RValue& kwl_Script___background_set_element(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
// (property, slot, info) the property's value, or -1.
RValue& kwl_Script___background_get_internal(CInstance* self, CInstance* other, RValue& result, int argc,
                                             RValue** args);
// (property, slot, value, info) writes the property; answers 0.
RValue& kwl_Script___background_set_internal(CInstance* self, CInstance* other, RValue& result, int argc,
                                             RValue** args);
// (property, slot, value) writes, then answers the property read back.
RValue& kwl_Script___background_set(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
