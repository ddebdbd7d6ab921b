#pragma once
// Whether the boss has left the play area: the charges end on it.

struct RValue;
class CInstance;

// () true when no spiked segment's unrotated box overlaps the play area
// (a box touching its edge counts as inside), and when there is no segment.
RValue& kwl_Script_is_boss_out_of_view(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
