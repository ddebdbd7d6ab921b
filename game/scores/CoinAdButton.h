#pragma once
// o_CoinAdButton: the select screen's button that plays a rewarded video
// for 100 coins; it pulses with an additive shine and works once.

class CInstance;

void kwl_Object_o_CoinAdButton_Create_0(CInstance* self, CInstance* other);
// Nothing while hidden or while the options panel is open; a press asks
// every ad manager for the coin video and hides the button.
void kwl_Object_o_CoinAdButton_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_CoinAdButton_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_CoinAdButton_PreCreate_0(CInstance* self, CInstance* other);
