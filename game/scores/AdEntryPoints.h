#pragma once
// Where the game meets the ad manager: the no-ads flag (always on here),
// the coin-video query, the interstitial hand-over that either sends a
// running room change through the reward room after an interstitial or
// changes room at once, and the "sponsor" message (o_AdLoadingMessage)
// shown while an interstitial is about to start.

#include "runner/core/CodeLink.h"

// True, always: this build shows no ads.
RValue& kwl_Script_is_no_ads_enabled(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
// Whether the first ad manager has a rewarded video loaded.
RValue& kwl_Script_is_ready_for_coin_ads(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
// (target room): 0. Removes every loading message; then, from the play
// room with an interstitial due and ads on, redirects the running room
// change to the reward room and shows the interstitial; otherwise goes to
// the target room at once. Nothing more without an ad manager.
RValue& kwl_Script_do_interstitial_ads(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);

void kwl_Object_o_AdLoadingMessage_Create_0(CInstance* self, CInstance* other);
// The text flashes every 0.02 s of real time, at most once a step.
void kwl_Object_o_AdLoadingMessage_Step_0(CInstance* self, CInstance* other);
// Empty: the message draws on the GUI layer only.
void kwl_Object_o_AdLoadingMessage_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_AdLoadingMessage_Draw_64(CInstance* self, CInstance* other);
void kwl_Object_o_AdLoadingMessage_PreCreate_0(CInstance* self, CInstance* other);
