#pragma once
// The terrain objects without code of their own: o_Wall (the ground the
// player's queries ask for, parent of every tile), the slopes and the
// serialisable marker.

class CInstance;

void kwl_Object_o_Wall_PreCreate_0(CInstance* self, CInstance* other);
void kwl_Object_o_SlopeR_PreCreate_0(CInstance* self, CInstance* other);
void kwl_Object_o_SlopeL_PreCreate_0(CInstance* self, CInstance* other);
void kwl_Object_o_SerializableObject_PreCreate_0(CInstance* self, CInstance* other);
