#pragma once
// The reveal effect over a newly opened level's button, one object per
// world (`o_LevelButtonAppear` for world 1, `o_LevelButtonAppear2` to
// `o_LevelButtonAppear6`; only their sprites differ): invisible for half a
// second of real time, it bounces to full size in a quarter of a second
// and then hands the level to the map (`show_level_button`). While it
// lives it stays on the new button and holds the map's selection there.

class CInstance;

#define LEVEL_BUTTON_APPEAR_EVENTS(object)                                      \
    void kwl_Object_##object##_Create_0(CInstance* self, CInstance* other);     \
    void kwl_Object_##object##_Step_0(CInstance* self, CInstance* other);       \
    /* Pre-create: the parent's pre-create event, nothing of its own. */        \
    void kwl_Object_##object##_PreCreate_0(CInstance* self, CInstance* other);

LEVEL_BUTTON_APPEAR_EVENTS(o_LevelButtonAppear)
LEVEL_BUTTON_APPEAR_EVENTS(o_LevelButtonAppear2)
LEVEL_BUTTON_APPEAR_EVENTS(o_LevelButtonAppear3)
LEVEL_BUTTON_APPEAR_EVENTS(o_LevelButtonAppear4)
LEVEL_BUTTON_APPEAR_EVENTS(o_LevelButtonAppear5)
LEVEL_BUTTON_APPEAR_EVENTS(o_LevelButtonAppear6)

#undef LEVEL_BUTTON_APPEAR_EVENTS
