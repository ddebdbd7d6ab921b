#pragma once
// The game's own tween property setters: each writes one fixed game
// variable slot on whatever its target argument names, with the value as
// it was passed (a string stays a string). Called by the tween layer as
// (value, target) with the target's instance id; an object index writes
// every live instance of the object and its children, a target naming
// nothing writes nothing and reports nothing.

#include "runner/core/CodeLink.h"

// The group's heading script: answers 0.
RValue& kwl_Script_Custom_Setters(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);

RValue& kwl_Script_h__(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& kwl_Script_mOffset__(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& kwl_Script_mJawAngleOffset__(CInstance* self, CInstance* other, RValue& result, int argc,
                                     RValue** args);
RValue& kwl_Script_mMovementOffsetY__(CInstance* self, CInstance* other, RValue& result, int argc,
                                      RValue** args);
RValue& kwl_Script_mCurrentPercentage__(CInstance* self, CInstance* other, RValue& result, int argc,
                                        RValue** args);
RValue& kwl_Script_mDispX__(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& kwl_Script_mDispY__(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& kwl_Script_scrollSpeed__(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& kwl_Script_mT__(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& kwl_Script_mFadeAmt__(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& kwl_Script_mLength0__(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& kwl_Script_mLength1__(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& kwl_Script_mLength2__(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& kwl_Script_mOffset0__(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& kwl_Script_mOffset1__(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& kwl_Script_mOffset2__(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& kwl_Script_mRadius__(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& kwl_Script_mZoomAmt__(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& kwl_Script_mPosY__(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
