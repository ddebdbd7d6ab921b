#pragma once
// View properties by number, the older way of reading and writing views:
// codes 0-9 reach the camera the view shows, 10-16 the view itself.

struct RValue;
class CInstance;

// (code, view) the property's value; -1 for a code outside 0-16.
RValue& kwl_Script___view_get(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
// (code, view, value) writes the property; a camera property set in pairs
// keeps the pair's other member. Answers 0.
RValue& kwl_Script___view_set_internal(CInstance* self, CInstance* other, RValue& result, int argc,
                                       RValue** args);
// (code, view, value) writes, then answers the property read back.
RValue& kwl_Script___view_set(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
// Nothing to set up; answers 0.
RValue& kwl_Script___init_view(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
