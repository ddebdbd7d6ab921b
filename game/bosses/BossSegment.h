#pragma once
// The body's segments (o_BossPart, and the spiked o_BossSpikePart every
// body is made of): they scroll with the level, take a grey tint when
// their grey level changes, and carry the head or their shells with them.

class CInstance;

void kwl_Object_o_BossPart_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_BossPart_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_BossPart_Step_2(CInstance* self, CInstance* other);
void kwl_Object_o_BossPart_PreCreate_0(CInstance* self, CInstance* other);

void kwl_Object_o_BossSpikePart_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_BossSpikePart_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_BossSpikePart_PreCreate_0(CInstance* self, CInstance* other);

namespace boss {
// `image_blend` becomes the grey of the integer part of `mColorVal`, only
// when it differs from the level last applied.
void ApplyGrey(CInstance* self);
}  // namespace boss
