#pragma once
// The drawing depths objects had in the older engine, kept as a table the
// game reads when it creates instances, and the draw defaults the game
// starts with.

struct RValue;
class CInstance;

// Fills the globals __objectDepths and __objectNames with the table (53
// rows) and __objectID2Depth with each depth at its object's index; names
// the data file does not define are skipped. Answers 0.
RValue& kwl_Script___global_object_depths(CInstance* self, CInstance* other, RValue& result, int argc,
                                          RValue** args);
// Forces the drawing depth to 0 and sets the draw colour to black.
RValue& kwl_Script___init_global(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
// (object) the old depth of the object; 0 for an index the table does not
// cover.
RValue& kwl_Script_object_get_depth(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
