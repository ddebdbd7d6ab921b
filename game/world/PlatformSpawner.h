#pragma once
// The platform spawner `o_PlatformSpawner`: the level generator's state.
// Its Create sets the generator's defaults, runs the level set-up, dresses
// the background for the level and pre-scrolls the level so that the first
// frame already shows platforms and the player; its step advances the
// difficulty stage with the scrolled distance and runs the level's
// generator script once.

class CInstance;

void kwl_Object_o_PlatformSpawner_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_PlatformSpawner_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_PlatformSpawner_PreCreate_0(CInstance* self, CInstance* other);
