/*
 * Lists every option with its JSON key, the OptionsDesc member that holds its value, and where
 * that value goes in each layout. Options_Fields hands the table out as a span, and the options
 * chunk writer walks it to place each value. A new option therefore needs only a row here to be
 * written.
 */
#include "tools/datafile/OptionTable.h"

namespace datafile {

namespace {

using O = OptionsDesc;

// Each row has exactly one of a flag bit or a flagged word. Flagged words lie between +16 and +56,
// ahead of the count at +60. Word offsets step by four, skipping +96 to +104, and the last five
// rows have no word-layout slot, so they exist only as flag bits.
constexpr OptionField kFields[] = {
    {"full_screen", &O::fullScreen, 0, -1, 0},
    {"flag1", &O::flag1, 1, -1, 4},
    {"audio_setting", &O::audioSetting, 2, -1, 8},
    {"flag3", &O::flag3, 3, -1, 12},
    {"show_cursor", &O::showCursor, 4, -1, 16},
    {"scale", &O::scale, -1, 16, 20},
    {"flag5", &O::flag5, 5, -1, 24},
    {"flag6", &O::flag6, 6, -1, 28},
    {"window_colour", &O::windowColour, -1, 20, 32},
    {"change_display_mode", &O::changeDisplayMode, 7, -1, 36},
    {"colour_depth", &O::colourDepth, -1, 24, 40},
    {"resolution", &O::resolution, -1, 28, 44},
    {"frequency", &O::frequency, -1, 32, 48},
    {"flag8", &O::flag8, 8, -1, 52},
    {"vertex_sync", &O::vertexSync, -1, 36, 56},
    {"alt_enter_full_screen", &O::altEnterFullScreen, 9, -1, 60},
    {"key_flag1", &O::keyFlag1, 10, -1, 64},
    {"key_flag2", &O::keyFlag2, 11, -1, 68},
    {"key_flag3", &O::keyFlag3, 12, -1, 72},
    {"key_flag4", &O::keyFlag4, 13, -1, 76},
    {"key_flag5", &O::keyFlag5, 14, -1, 80},
    {"priority", &O::priority, -1, 40, 84},
    {"freeze_when_inactive", &O::freezeWhenInactive, 15, -1, 88},
    {"progress_flag", &O::progressFlag, 16, -1, 92},
    {"flag17", &O::flag17, 17, -1, 108},
    {"loading_value", &O::loadingValue, -1, 56, 112},
    {"flag18", &O::flag18, 18, -1, 116},
    {"flag20", &O::flag20, 20, -1, 124},
    {"errors_fatal", &O::errorsFatal, 21, -1, 128},
    {"flag22", &O::flag22, 22, -1, 132},
    {"flag23", &O::flag23, 23, -1, 136},
    {"flag24", &O::flag24, 24, -1, -1},
    {"flag25", &O::flag25, 25, -1, -1},
    {"collision_tree", &O::collisionTree, 26, -1, -1},
    {"collision_flag2", &O::collisionFlag2, 27, -1, -1},
    {"file_access", &O::fileAccess, 28, -1, -1},
};

}  // namespace

std::span<const OptionField> Options_Fields()
{
    return kFields;
}

}  // namespace datafile
