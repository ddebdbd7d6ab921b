#pragma once
// The splash: the logo at 1.25 times its size for 2.5 s of game time, then
// the intro when it is due on this first pass, else the title.

class CInstance;

void kwl_Object_o_SplashLogo_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_SplashLogo_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_SplashLogo_PreCreate_0(CInstance* self, CInstance* other);
