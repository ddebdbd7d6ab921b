#pragma once
// The skeleton animation built-ins: the animation, skin, attachment, bone
// and slot state of the calling instance's skeleton, the setup data of a
// skeleton sprite as lists, and the skeleton drawing calls.

void Skeleton_RegisterBuiltins();
