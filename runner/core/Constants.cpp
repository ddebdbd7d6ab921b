/*
 * Holds the script language's named constants in one growing table and registers the built-in set
 * at start-up. Code_Constant_RegisterBuiltins walks kBuiltinConstants in order. It works out each
 * row's value (NEXT continues the running number) and adds the rows whose condition holds for the
 * object model and the -steam choice. Every add grows two parallel arrays through the memory
 * manager and stores a copied name and value. Lookups search from the newest slot, so a name added
 * later hides an earlier one. Code_Constant_Free releases everything and leaves an empty table
 * that can be filled again.
 */
#include "runner/core/Constants.h"

#include <cstring>
#include <strings.h>

#include "runner/core/Console.h"
#include "runner/core/GCContext.h"
#include "runner/core/MemoryManager.h"
#include "runner/core/Value.h"


namespace {

// Parallel arrays: names[i] and values[i] describe constant i, and only the first count slots are
// in use. Both blocks belong to the table and are released by Code_Constant_Free.
struct ConstantTable {
    char** names = nullptr;
    RValue* values = nullptr;
    int32_t count = 0;
};
// One table for the whole process. It starts empty, so every lookup answers null until constants
// are added.
ConstantTable g_constants;

// When a row is registered.
enum Condition : uint8_t {
    ALWAYS,
    NEW_OBJECT_MODEL,  // only once a game has set the object-model flag
    OLD_OBJECT_MODEL,  // only while that flag is clear
    WITHOUT_STEAM,     // only when "-steam" was not given
};

// A row whose value is `NEXT` takes the previous row's value plus one, so a
// numbered family reads as its list of names.
constexpr double NEXT = -1.0e300;

// One row of the built-in list. `when` defaults to ALWAYS, so most rows give only a name and a
// value.
struct BuiltinConstant {
    const char* name;
    double value;
    Condition when = ALWAYS;
};

// π as the script language has always stored it: the single-precision
// value, widened.
constexpr double kSinglePi = static_cast<double>(3.14159265358979323846f);

// The twelve audio constants, registered twice (the second time near the
// end of the table); the repeat changes no answer but keeps the table's
// order and count.
#define AUDIO_CONSTANTS                                                                       \
    {"audio_falloff_none", 0}, {"audio_falloff_inverse_distance", NEXT},                     \
        {"audio_falloff_inverse_distance_clamped", NEXT},                                    \
        {"audio_falloff_linear_distance", NEXT}, {"audio_falloff_linear_distance_clamped", NEXT}, \
        {"audio_falloff_exponent_distance", NEXT},                                           \
        {"audio_falloff_exponent_distance_clamped", NEXT}, {"audio_old_system", 0},           \
        {"audio_new_system", 1}, {"audio_mono", 0}, {"audio_stereo", 1}, {"audio_3d", 2}

// Order matters here. A NEXT row takes the value of the row just above, and rows are registered in
// this order, which is the order Code_Constant_NameAt reports. Examples: vk_f1 is 112, so vk_f12
// is 123, and buffer_u8 is 1, so buffer_text is 13. Many names share a value, such as bm_add and
// bm_zero, and lookups never depend on values being unique.
constexpr BuiltinConstant kBuiltinConstants[] = {
    // Instance keywords (-6 is taken by nothing).
    {"self", -1}, {"other", -2}, {"all", -3}, {"noone", -4}, {"global", -5}, {"local", -7},
    // Logic and maths.
    {"true", 1}, {"false", 0}, {"pi", kSinglePi},
    // Primitive types.
    {"pr_pointlist", 1}, {"pr_linelist", NEXT}, {"pr_linestrip", NEXT}, {"pr_trianglelist", NEXT},
    {"pr_trianglestrip", NEXT}, {"pr_trianglefan", NEXT},
    // Colours: blue × 65536 + green × 256 + red.
    {"c_aqua", 16776960}, {"c_black", 0}, {"c_blue", 16711680}, {"c_dkgray", 4210752},
    {"c_fuchsia", 16711935}, {"c_gray", 8421504}, {"c_green", 32768}, {"c_lime", 65280},
    {"c_ltgray", 12632256}, {"c_maroon", 128}, {"c_navy", 8388608}, {"c_olive", 32896},
    {"c_purple", 8388736}, {"c_red", 255}, {"c_silver", 12632256}, {"c_teal", 8421376},
    {"c_white", 16777215}, {"c_yellow", 65535}, {"c_orange", 4235519},
    // Blend modes and factors (there is no bm_inv_dest_color).
    {"bm_normal", 0}, {"bm_add", 1}, {"bm_max", 2}, {"bm_subtract", 3},
    {"bm_zero", 1}, {"bm_one", 2}, {"bm_src_color", 3}, {"bm_src_colour", 3},
    {"bm_inv_src_color", 4}, {"bm_inv_src_colour", 4}, {"bm_src_alpha", 5},
    {"bm_inv_src_alpha", 6}, {"bm_dest_alpha", 7}, {"bm_inv_dest_alpha", 8},
    {"bm_dest_color", 9}, {"bm_dest_colour", 9}, {"bm_inv_dest_colour", 10},
    {"bm_src_alpha_sat", 11},
    // Texture filter and mip-mapping.
    {"tf_point", 0, NEW_OBJECT_MODEL}, {"tf_linear", 1, NEW_OBJECT_MODEL},
    {"tf_anisotropic", 2, NEW_OBJECT_MODEL},
    {"mip_off", 0, NEW_OBJECT_MODEL}, {"mip_on", 1, NEW_OBJECT_MODEL},
    {"mip_markedonly", 2, NEW_OBJECT_MODEL},
    // Audio, first time.
    AUDIO_CONSTANTS,
    // Text alignment and file attributes.
    {"fa_left", 0}, {"fa_center", 1}, {"fa_right", 2}, {"fa_top", 0}, {"fa_middle", 1},
    {"fa_bottom", 2}, {"fa_readonly", 1}, {"fa_hidden", 2}, {"fa_sysfile", 4},
    {"fa_volumeid", 8}, {"fa_directory", 16}, {"fa_archive", 32},
    // Mouse buttons.
    {"mb_any", -1}, {"mb_none", 0}, {"mb_left", 1}, {"mb_right", 2}, {"mb_middle", 3},
    // Keys: Windows virtual-key codes.
    {"vk_nokey", 0}, {"vk_anykey", 1}, {"vk_enter", 13}, {"vk_return", 13}, {"vk_shift", 16},
    {"vk_control", 17}, {"vk_alt", 18}, {"vk_escape", 27}, {"vk_space", 32},
    {"vk_backspace", 8}, {"vk_tab", 9}, {"vk_pause", 19}, {"vk_printscreen", 44},
    {"vk_left", 37}, {"vk_right", 39}, {"vk_up", 38}, {"vk_down", 40}, {"vk_home", 36},
    {"vk_end", 35}, {"vk_delete", 46}, {"vk_insert", 45}, {"vk_pageup", 33},
    {"vk_pagedown", 34},
    {"vk_f1", 112}, {"vk_f2", NEXT}, {"vk_f3", NEXT}, {"vk_f4", NEXT}, {"vk_f5", NEXT},
    {"vk_f6", NEXT}, {"vk_f7", NEXT}, {"vk_f8", NEXT}, {"vk_f9", NEXT}, {"vk_f10", NEXT},
    {"vk_f11", NEXT}, {"vk_f12", NEXT},
    {"vk_numpad0", 96}, {"vk_numpad1", NEXT}, {"vk_numpad2", NEXT}, {"vk_numpad3", NEXT},
    {"vk_numpad4", NEXT}, {"vk_numpad5", NEXT}, {"vk_numpad6", NEXT}, {"vk_numpad7", NEXT},
    {"vk_numpad8", NEXT}, {"vk_numpad9", NEXT},
    {"vk_divide", 111}, {"vk_multiply", 106}, {"vk_subtract", 109}, {"vk_add", 107},
    {"vk_decimal", 110}, {"vk_lshift", 160}, {"vk_lcontrol", 162}, {"vk_lalt", 164},
    {"vk_rshift", 161}, {"vk_rcontrol", 163}, {"vk_ralt", 165},
    // Gamepad inputs.
    {"gp_face1", 32769}, {"gp_face2", NEXT}, {"gp_face3", NEXT}, {"gp_face4", NEXT},
    {"gp_shoulderl", NEXT}, {"gp_shoulderr", NEXT}, {"gp_shoulderlb", NEXT},
    {"gp_shoulderrb", NEXT}, {"gp_select", NEXT}, {"gp_start", NEXT}, {"gp_stickl", NEXT},
    {"gp_stickr", NEXT}, {"gp_padu", NEXT}, {"gp_padd", NEXT}, {"gp_padl", NEXT},
    {"gp_padr", NEXT}, {"gp_axislh", NEXT}, {"gp_axislv", NEXT}, {"gp_axisrh", NEXT},
    {"gp_axisrv", NEXT},
    // Event types.
    {"ev_create", 0}, {"ev_destroy", 1}, {"ev_clean_up", 12}, {"ev_step", 3}, {"ev_alarm", 2},
    {"ev_keyboard", 5}, {"ev_mouse", 6}, {"ev_collision", 4}, {"ev_other", 7}, {"ev_draw", 8},
    {"ev_keypress", 9}, {"ev_keyrelease", 10}, {"ev_trigger", 11},
    {"ev_cleanup", 12, NEW_OBJECT_MODEL}, {"ev_gesture", 13, NEW_OBJECT_MODEL},
    {"ev_pre_create", 14, NEW_OBJECT_MODEL},
    // Mouse event numbers.
    {"ev_left_button", 0}, {"ev_right_button", NEXT}, {"ev_middle_button", NEXT},
    {"ev_no_button", NEXT}, {"ev_left_press", NEXT}, {"ev_right_press", NEXT},
    {"ev_middle_press", NEXT}, {"ev_left_release", NEXT}, {"ev_right_release", NEXT},
    {"ev_middle_release", NEXT}, {"ev_mouse_enter", NEXT}, {"ev_mouse_leave", NEXT},
    {"ev_global_press", NEXT}, {"ev_global_release", NEXT},
    {"ev_joystick1_left", 16}, {"ev_joystick1_right", NEXT}, {"ev_joystick1_up", NEXT},
    {"ev_joystick1_down", NEXT},
    {"ev_joystick1_button1", 21}, {"ev_joystick1_button2", NEXT}, {"ev_joystick1_button3", NEXT},
    {"ev_joystick1_button4", NEXT}, {"ev_joystick1_button5", NEXT}, {"ev_joystick1_button6", NEXT},
    {"ev_joystick1_button7", NEXT}, {"ev_joystick1_button8", NEXT},
    {"ev_joystick2_left", 31}, {"ev_joystick2_right", NEXT}, {"ev_joystick2_up", NEXT},
    {"ev_joystick2_down", NEXT},
    {"ev_joystick2_button1", 36}, {"ev_joystick2_button2", NEXT}, {"ev_joystick2_button3", NEXT},
    {"ev_joystick2_button4", NEXT}, {"ev_joystick2_button5", NEXT}, {"ev_joystick2_button6", NEXT},
    {"ev_joystick2_button7", NEXT}, {"ev_joystick2_button8", NEXT},
    {"ev_global_left_button", 50}, {"ev_global_right_button", NEXT},
    {"ev_global_middle_button", NEXT}, {"ev_global_left_press", NEXT},
    {"ev_global_right_press", NEXT}, {"ev_global_middle_press", NEXT},
    {"ev_global_left_release", NEXT}, {"ev_global_right_release", NEXT},
    {"ev_global_middle_release", NEXT},
    {"ev_mouse_wheel_up", 60}, {"ev_mouse_wheel_down", 61},
    // Other event numbers.
    {"ev_outside", 0}, {"ev_boundary", NEXT}, {"ev_game_start", NEXT}, {"ev_game_end", NEXT},
    {"ev_room_start", NEXT}, {"ev_room_end", NEXT}, {"ev_no_more_lives", NEXT},
    {"ev_animation_end", NEXT}, {"ev_end_of_path", NEXT}, {"ev_no_more_health", NEXT},
    {"ev_user0", 10}, {"ev_user1", NEXT}, {"ev_user2", NEXT}, {"ev_user3", NEXT},
    {"ev_user4", NEXT}, {"ev_user5", NEXT}, {"ev_user6", NEXT}, {"ev_user7", NEXT},
    {"ev_user8", NEXT}, {"ev_user9", NEXT}, {"ev_user10", NEXT}, {"ev_user11", NEXT},
    {"ev_user12", NEXT}, {"ev_user13", NEXT}, {"ev_user14", NEXT}, {"ev_user15", NEXT},
    {"ev_close_button", 30},
    // Step event numbers.
    {"ev_step_normal", 0}, {"ev_step_begin", 1}, {"ev_step_end", 2},
    // Gesture event numbers.
    {"ev_gesture_tap", 0, NEW_OBJECT_MODEL}, {"ev_gesture_double_tap", NEXT, NEW_OBJECT_MODEL},
    {"ev_gesture_drag_start", NEXT, NEW_OBJECT_MODEL},
    {"ev_gesture_dragging", NEXT, NEW_OBJECT_MODEL},
    {"ev_gesture_drag_end", NEXT, NEW_OBJECT_MODEL}, {"ev_gesture_flick", NEXT, NEW_OBJECT_MODEL},
    {"ev_gesture_pinch_start", NEXT, NEW_OBJECT_MODEL},
    {"ev_gesture_pinch_in", NEXT, NEW_OBJECT_MODEL},
    {"ev_gesture_pinch_out", NEXT, NEW_OBJECT_MODEL},
    {"ev_gesture_pinch_end", NEXT, NEW_OBJECT_MODEL},
    {"ev_gesture_rotate_start", NEXT, NEW_OBJECT_MODEL},
    {"ev_gesture_rotating", NEXT, NEW_OBJECT_MODEL},
    {"ev_gesture_rotate_end", NEXT, NEW_OBJECT_MODEL},
    {"ev_global_gesture_tap", 64, NEW_OBJECT_MODEL},
    {"ev_global_gesture_double_tap", NEXT, NEW_OBJECT_MODEL},
    {"ev_global_gesture_drag_start", NEXT, NEW_OBJECT_MODEL},
    {"ev_global_gesture_dragging", NEXT, NEW_OBJECT_MODEL},
    {"ev_global_gesture_drag_end", NEXT, NEW_OBJECT_MODEL},
    {"ev_global_gesture_flick", NEXT, NEW_OBJECT_MODEL},
    {"ev_global_gesture_pinch_start", NEXT, NEW_OBJECT_MODEL},
    {"ev_global_gesture_pinch_in", NEXT, NEW_OBJECT_MODEL},
    {"ev_global_gesture_pinch_out", NEXT, NEW_OBJECT_MODEL},
    {"ev_global_gesture_pinch_end", NEXT, NEW_OBJECT_MODEL},
    {"ev_global_gesture_rotate_start", NEXT, NEW_OBJECT_MODEL},
    {"ev_global_gesture_rotating", NEXT, NEW_OBJECT_MODEL},
    {"ev_global_gesture_rotate_end", NEXT, NEW_OBJECT_MODEL},
    // Asynchronous and GUI event numbers.
    {"ev_async", 62}, {"ev_dialog", 63}, {"ev_gui", 64}, {"ev_iap", 66}, {"ev_cloud", 67},
    {"ev_networking", 68}, {"ev_steam", 69}, {"ev_social", 70}, {"ev_push_notification", 71},
    {"ev_save_load", 72}, {"ev_audio_recording", 73}, {"ev_audio_playback", 74},
    {"ev_system_event", 75},
    // Value types.
    {"ty_real", 0}, {"ty_string", 1},
    // Calling conventions.
    {"dll_cdecl", 0, WITHOUT_STEAM}, {"dll_stdcall", 1, WITHOUT_STEAM},
    // Cursors (-5 is taken by nothing).
    {"cr_default", 0}, {"cr_none", -1}, {"cr_arrow", -2}, {"cr_cross", -3}, {"cr_beam", -4},
    {"cr_size_nesw", -6}, {"cr_size_ns", -7}, {"cr_size_nwse", -8}, {"cr_size_we", -9},
    {"cr_uparrow", -10}, {"cr_hourglass", -11}, {"cr_drag", -12}, {"cr_nodrop", -13},
    {"cr_hsplit", -14}, {"cr_vsplit", -15}, {"cr_multidrag", -16}, {"cr_sqlwait", -17},
    {"cr_no", -18}, {"cr_appstart", -19}, {"cr_help", -20}, {"cr_handpoint", -21},
    {"cr_size_all", -22},
    // Particle shapes.
    {"pt_shape_pixel", 0}, {"pt_shape_disk", NEXT}, {"pt_shape_square", NEXT},
    {"pt_shape_line", NEXT}, {"pt_shape_star", NEXT}, {"pt_shape_circle", NEXT},
    {"pt_shape_ring", NEXT}, {"pt_shape_sphere", NEXT}, {"pt_shape_flare", NEXT},
    {"pt_shape_spark", NEXT}, {"pt_shape_explosion", NEXT}, {"pt_shape_cloud", NEXT},
    {"pt_shape_smoke", NEXT}, {"pt_shape_snow", NEXT},
    // Particle systems.
    {"ps_distr_linear", 0}, {"ps_distr_gaussian", 1}, {"ps_distr_invgaussian", 2},
    {"ps_shape_rectangle", 0}, {"ps_shape_ellipse", 1}, {"ps_shape_diamond", 2},
    {"ps_shape_line", 3}, {"ps_force_constant", 0}, {"ps_force_linear", 1},
    {"ps_force_quadratic", 2}, {"ps_deflect_vertical", 0}, {"ps_deflect_horizontal", 1},
    {"ps_change_all", 0}, {"ps_change_shape", 1}, {"ps_change_motion", 2},
    // Effects.
    {"ef_explosion", 0}, {"ef_ring", NEXT}, {"ef_ellipse", NEXT}, {"ef_firework", NEXT},
    {"ef_smoke", NEXT}, {"ef_smokeup", NEXT}, {"ef_star", NEXT}, {"ef_spark", NEXT},
    {"ef_flare", NEXT}, {"ef_cloud", NEXT}, {"ef_rain", NEXT}, {"ef_snow", NEXT},
    // Display orientation.
    {"display_landscape", 0}, {"display_portrait", 1}, {"display_landscape_flipped", 2},
    {"display_portrait_flipped", 3},
    // Operating systems (19 is taken by nothing).
    {"os_unknown", -1}, {"os_win32", 0}, {"os_windows", 0}, {"os_macosx", 1},
    {"os_psp", 2, OLD_OBJECT_MODEL}, {"os_ios", 3}, {"os_android", 4}, {"os_symbian", 5},
    {"os_linux", 6}, {"os_winphone", 7}, {"os_tizen", 8}, {"os_win8native", 9}, {"os_wiiu", 10},
    {"os_3ds", 11}, {"os_psvita", 12}, {"os_bb10", 13}, {"os_ps4", 14}, {"os_xboxone", 15},
    {"os_ps3", 16}, {"os_xbox360", 17}, {"os_uwp", 18}, {"os_tvos", 20},
    // Physics joints.
    {"phy_joint_anchor_1_x", 0}, {"phy_joint_anchor_1_y", 1}, {"phy_joint_anchor_2_x", 2},
    {"phy_joint_anchor_2_y", 3}, {"phy_joint_reaction_force_x", 4},
    {"phy_joint_reaction_force_y", 5}, {"phy_joint_reaction_torque", 6}, {"phy_joint_angle", 8},
    {"phy_joint_motor_speed", 7}, {"phy_joint_motor_torque", 9},
    {"phy_joint_max_motor_torque", 10}, {"phy_joint_translation", 11}, {"phy_joint_speed", 12},
    {"phy_joint_motor_force", 13}, {"phy_joint_max_motor_force", 14},
    {"phy_joint_length_1", 15}, {"phy_joint_length_2", 16}, {"phy_joint_damping_ratio", 17},
    {"phy_joint_frequency", 18},
    // Physics debug drawing (bit flags).
    {"phy_debug_render_shapes", 1}, {"phy_debug_render_joints", 2},
    {"phy_debug_render_coms", 4}, {"phy_debug_render_aabb", 8}, {"phy_debug_render_obb", 16},
    {"phy_debug_render_core_shapes", 32}, {"phy_debug_render_collision_pairs", 64},
    // Audio, second time.
    AUDIO_CONSTANTS,
    // Matrices.
    {"matrix_view", 0}, {"matrix_projection", 1}, {"matrix_world", 2},
    // Steam overlay, leaderboards and workshop.
    {"ov_friends", 0}, {"ov_community", 1}, {"ov_players", 2}, {"ov_settings", 3},
    {"ov_gamegroup", 4}, {"ov_achievements", 5},
    {"lb_sort_none", 0}, {"lb_sort_ascending", 1}, {"lb_sort_descending", 2},
    {"lb_disp_none", 0}, {"lb_disp_numeric", 1}, {"lb_disp_time_sec", 2},
    {"lb_disp_time_ms", 3},
    {"ugc_result_success", 1}, {"ugc_filetype_community", 0}, {"ugc_filetype_microtrans", 1},
    {"ugc_visibility_public", 0}, {"ugc_visibility_friends_only", 1},
    {"ugc_visibility_private", 2},
    {"ugc_query_RankedByVote", 0}, {"ugc_query_RankedByPublicationDate", NEXT},
    {"ugc_query_AcceptedForGameRankedByAcceptanceDate", NEXT}, {"ugc_query_RankedByTrend", NEXT},
    {"ugc_query_FavoritedByFriendsRankedByPublicationDate", NEXT},
    {"ugc_query_CreatedByFriendsRankedByPublicationDate", NEXT},
    {"ugc_query_RankedByNumTimesReported", NEXT},
    {"ugc_query_CreatedByFollowedUsersRankedByPublicationDate", NEXT},
    {"ugc_query_NotYetRated", NEXT}, {"ugc_query_RankedByTotalVotesAsc", NEXT},
    {"ugc_query_RankedByVotesUp", NEXT}, {"ugc_query_RankedByTextSearch", NEXT},
    {"ugc_sortorder_CreationOrderDesc", 0}, {"ugc_sortorder_CreationOrderAsc", NEXT},
    {"ugc_sortorder_TitleAsc", NEXT}, {"ugc_sortorder_LastUpdatedDesc", NEXT},
    {"ugc_sortorder_SubscriptionDateDesc", NEXT}, {"ugc_sortorder_VoteScoreDesc", NEXT},
    {"ugc_sortorder_ForModeration", NEXT},
    {"ugc_list_Published", 0}, {"ugc_list_VotedOn", NEXT}, {"ugc_list_VotedUp", NEXT},
    {"ugc_list_VotedDown", NEXT}, {"ugc_list_WillVoteLater", NEXT}, {"ugc_list_Favorited", NEXT},
    {"ugc_list_Subscribed", NEXT}, {"ugc_list_UsedOrPlayed", NEXT}, {"ugc_list_Followed", NEXT},
    {"ugc_match_Items", 0}, {"ugc_match_Items_Mtx", NEXT}, {"ugc_match_Items_ReadyToUse", NEXT},
    {"ugc_match_Collections", NEXT}, {"ugc_match_Artwork", NEXT}, {"ugc_match_Videos", NEXT},
    {"ugc_match_Screenshots", NEXT}, {"ugc_match_AllGuides", NEXT},
    {"ugc_match_WebGuides", NEXT}, {"ugc_match_IntegratedGuides", NEXT},
    {"ugc_match_UsableInGame", NEXT}, {"ugc_match_ControllerBindings", NEXT},
    // Time zones.
    {"timezone_local", 0}, {"timezone_utc", 1},
    // Buffers.
    {"buffer_fixed", 0}, {"buffer_grow", 1}, {"buffer_wrap", 2}, {"buffer_fast", 3},
    {"buffer_vbuffer", 4},
    {"buffer_u8", 1}, {"buffer_s8", NEXT}, {"buffer_u16", NEXT}, {"buffer_s16", NEXT},
    {"buffer_u32", NEXT}, {"buffer_s32", NEXT}, {"buffer_f16", NEXT}, {"buffer_f32", NEXT},
    {"buffer_f64", NEXT}, {"buffer_bool", NEXT}, {"buffer_string", NEXT}, {"buffer_u64", NEXT},
    {"buffer_text", NEXT},
    {"buffer_seek_start", 0}, {"buffer_seek_relative", 1}, {"buffer_seek_end", 2},
    {"buffer_surface_copy", 0},
};

#undef AUDIO_CONSTANTS

// Decides whether a row's condition holds for this start-up. ALWAYS breaks out of the switch to
// the final true, as would any value not named in it.
bool ShouldRegister(Condition when, bool newObjectModel, bool steam)
{
    switch (when) {
    case NEW_OBJECT_MODEL: return newObjectModel;
    case OLD_OBJECT_MODEL: return !newObjectModel;
    case WITHOUT_STEAM: return !steam;
    case ALWAYS: break;
    }
    return true;
}

// Only ASCII letters and underscore can start a name. Bytes of 0x80 and above, such as UTF-8 text,
// fail both tests.
bool IsNameStart(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsNameByte(unsigned char c) { return IsNameStart(c) || (c >= '0' && c <= '9'); }

// Each name is copied into a memory-manager block the table owns, so the caller's string need not
// outlive the call. Code_Constant_Free releases the copy.
char* CopyName(const char* name)
{
    const size_t length = std::strlen(name);
    char* copy = static_cast<char*>(MemoryManager_Alloc(static_cast<uint32_t>(length + 1), __FILE__,
                                                        __LINE__, false));
    std::memcpy(copy, name, length + 1);
    return copy;
}

// The newest entry whose name matches; -1 when none.
int32_t FindNewest(const char* name, bool ignoreCase)
{
    if (name == nullptr)
        return -1;
    // Scanning from the last slot makes a name added later hide an earlier one, so the audio
    // constants registered twice resolve to their second copy. Each lookup is linear in the
    // table's size.
    for (int32_t i = g_constants.count - 1; i >= 0; --i) {
        const char* entry = g_constants.names[i];
        // The case-insensitive branch lets Code_Constant_Find match PI against pi, which
        // Code_Constant_FindExact does not.
        if (ignoreCase ? strcasecmp(entry, name) == 0 : std::strcmp(entry, name) == 0)
            return i;
    }
    return -1;
}

}  // namespace

namespace {

// The arrays grow one entry per constant, thousands of times at start-up:
// a block that has to move gets room to spare, so that it moves a few times
// instead of once per constant. False (the old block kept) on failure.
template <typename T>
bool GrowConstantArray(T*& array, uint32_t bytes)
{
    // On failure the caller's pointer is left as it was, so the old block stays owned by the table
    // and its entries stay readable.
    void* grown = MemoryManager_Grow(array, bytes, __FILE__, __LINE__);
    if (grown == nullptr)
        return false;
    array = static_cast<T*>(grown);
    return true;
}

}  // namespace

void Code_Constant_Add(const char* name, const RValue* value)
{
    // Both arrays are sized for newCount before count moves, so a failure in either leaves count
    // and every existing entry unchanged. The names block may then be one slot larger than values,
    // but no code reads past count. A grow can move the values block, so pointers from Find or
    // ValueAt can go stale on any add.
    const uint32_t newCount = static_cast<uint32_t>(g_constants.count) + 1;
    // A failed grow has gone through the out-of-memory handler already.
    if (!GrowConstantArray(g_constants.names, newCount * sizeof(char*)) ||
        !GrowConstantArray(g_constants.values, newCount * sizeof(RValue)))
        return;
    // count advances only here, after both arrays are large enough for the new slot.
    const int32_t slot = g_constants.count++;
    // A null name is stored as empty text, because FindNewest compares every entry as a string and
    // a null entry could not be compared.
    g_constants.names[slot] = CopyName(name != nullptr ? name : "");
    // The slot is new: whatever the block held there is not a value. The
    // table is engine-owned storage, so the write barrier records nothing.
    RValue* stored = &g_constants.values[slot];
    Value_SetUnset(stored);
    GCContextScope owner(nullptr);
    *stored = *value;
}

void Code_Constant_AddReal(const char* name, double number)
{
    // Only kind and val are set. Code_Constant_Add copies the value into the table by assignment,
    // so this local is not kept after the call.
    RValue value;
    value.kind = VALUE_NUMBER;
    value.val = number;
    Code_Constant_Add(name, &value);
}

bool Code_Constant_IsValidName(const char* text)
{
    // Example: _a1 and Pi2 pass, while 2pi fails at its first byte. An empty string fails because
    // its terminator is not a name start.
    if (text == nullptr || !IsNameStart(static_cast<unsigned char>(text[0])))
        return false;
    for (const char* p = text + 1; *p != '\0'; ++p) {
        if (!IsNameByte(static_cast<unsigned char>(*p)))
            return false;
    }
    return true;
}

RValue* Code_Constant_Find(const char* name)
{
    // Returns a pointer into the values block rather than a copy, so writes through it change the
    // stored constant. A later add can move the block and leave the pointer stale.
    const int32_t slot = FindNewest(name, true);
    return slot >= 0 ? &g_constants.values[slot] : nullptr;
}

const RValue* Code_Constant_FindExact(const char* name)
{
    // Same newest-first search, but the spelling must match exactly, including letter case.
    const int32_t slot = FindNewest(name, false);
    return slot >= 0 ? &g_constants.values[slot] : nullptr;
}

void Code_Constant_RegisterBuiltins(bool newObjectModel, bool steam)
{
    // previous starts at 0, so a NEXT in the very first row would give 1. It is updated on every
    // row, registered or not, so a NEXT row never depends on which rows the conditions kept.
    double previous = 0.0;
    for (const BuiltinConstant& row : kBuiltinConstants) {
        // Example: gp_face1 is 32769, so gp_face4 is 32772 and gp_axisrv, the twentieth gamepad
        // row, is 32788.
        const double value = row.value == NEXT ? previous + 1.0 : row.value;
        previous = value;
        // Rows whose condition fails are left out entirely, so lookups answer null for them. Under
        // the old object model these are the texture-filter, mip and gesture names. os_psp drops
        // out under the new model, and dll_cdecl and dll_stdcall drop out when steam is set.
        if (ShouldRegister(row.when, newObjectModel, steam))
            Code_Constant_AddReal(row.name, value);
    }
}

void Code_Constant_Free()
{
    // Each name and each value is released one by one before the two arrays that hold them.
    for (int32_t i = 0; i < g_constants.count; ++i) {
        MemoryManager_Free(g_constants.names[i]);
        Value_Release(&g_constants.values[i]);
    }
    MemoryManager_Free(g_constants.names);
    MemoryManager_Free(g_constants.values);
    // Resetting to an empty table means the next add starts again from count 0 with null blocks,
    // which is the same state as before the first add.
    g_constants = ConstantTable{};
}

int32_t Code_Constant_Count() { return g_constants.count; }

// Slots run from 0 to count - 1 in the order they were added, and any other index answers null.
// With Code_Constant_Count, a caller can list every constant, including hidden duplicates.
const char* Code_Constant_NameAt(int32_t index)
{
    return index >= 0 && index < g_constants.count ? g_constants.names[index] : nullptr;
}

const RValue* Code_Constant_ValueAt(int32_t index)
{
    // Same range rule. The pointer is into the table and goes stale when an add moves the values
    // block.
    return index >= 0 && index < g_constants.count ? &g_constants.values[index] : nullptr;
}
