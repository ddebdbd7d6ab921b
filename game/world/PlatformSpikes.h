#pragma once
// o_PlatformSpikes, the hidden spikes above one spike tile: once armed they
// show at once, wait the run controller's spike delay of game time, then
// rise and stay up.

class CInstance;

void kwl_Object_o_PlatformSpikes_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_PlatformSpikes_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_PlatformSpikes_Other_7(CInstance* self, CInstance* other);
void kwl_Object_o_PlatformSpikes_PreCreate_0(CInstance* self, CInstance* other);
