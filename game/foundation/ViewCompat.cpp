/*
 * Reads and writes view properties by number: the index of each entry in kProperties is its code.
 * PropertyOf turns a code into an entry, and Subject picks what the builtins take, the view's
 * current camera for codes 0-9 or the view for the rest. Setting a camera property whose setter
 * takes two values first reads the partner's current value and passes it along unchanged.
 * __view_set writes through __view_set_internal and then reads the value back through __view_get.
 */
#include "game/foundation/ViewCompat.h"

#include <iterator>

#include "game/GameApi.h"

// Each builtin named here is reached as bi::name in the table and calls below.
GAME_BUILTIN(camera_get_view_x)
GAME_BUILTIN(camera_get_view_y)
GAME_BUILTIN(camera_get_view_width)
GAME_BUILTIN(camera_get_view_height)
GAME_BUILTIN(camera_get_view_angle)
GAME_BUILTIN(camera_get_view_border_x)
GAME_BUILTIN(camera_get_view_border_y)
GAME_BUILTIN(camera_get_view_speed_x)
GAME_BUILTIN(camera_get_view_speed_y)
GAME_BUILTIN(camera_get_view_target)
GAME_BUILTIN(camera_set_view_pos)
GAME_BUILTIN(camera_set_view_size)
GAME_BUILTIN(camera_set_view_angle)
GAME_BUILTIN(camera_set_view_border)
GAME_BUILTIN(camera_set_view_speed)
GAME_BUILTIN(camera_set_view_target)
GAME_BUILTIN(view_get_visible)
GAME_BUILTIN(view_get_xport)
GAME_BUILTIN(view_get_yport)
GAME_BUILTIN(view_get_wport)
GAME_BUILTIN(view_get_hport)
GAME_BUILTIN(view_get_camera)
GAME_BUILTIN(view_get_surface_id)
GAME_BUILTIN(view_set_visible)
GAME_BUILTIN(view_set_xport)
GAME_BUILTIN(view_set_yport)
GAME_BUILTIN(view_set_wport)
GAME_BUILTIN(view_set_hport)
GAME_BUILTIN(view_set_camera)
GAME_BUILTIN(view_set_surface_id)

namespace {

// One property code. A camera property that the camera sets in pairs names
// the code of its partner and whether it comes first in the setter.
struct ViewProperty {
    // When true, the getter and setter take the camera that the view holds rather than the view.
    bool onCamera;
    const game::Builtin& getter;
    const game::Builtin& setter;
    int partner;  // -1: set alone
    // Whether this property's value is the setter's first value after the subject; only read when
    // `partner` is not -1.
    bool first;
};

// Row order is the code numbering, and partner fields point at rows by index (code 0's partner is
// 1), so inserting or reordering rows changes codes and breaks the pairs.
const ViewProperty kProperties[] = {
    {true, bi::camera_get_view_x, bi::camera_set_view_pos, 1, true},
    {true, bi::camera_get_view_y, bi::camera_set_view_pos, 0, false},
    {true, bi::camera_get_view_width, bi::camera_set_view_size, 3, true},
    {true, bi::camera_get_view_height, bi::camera_set_view_size, 2, false},
    {true, bi::camera_get_view_angle, bi::camera_set_view_angle, -1, true},
    {true, bi::camera_get_view_border_x, bi::camera_set_view_border, 6, true},
    {true, bi::camera_get_view_border_y, bi::camera_set_view_border, 5, false},
    {true, bi::camera_get_view_speed_x, bi::camera_set_view_speed, 8, true},
    {true, bi::camera_get_view_speed_y, bi::camera_set_view_speed, 7, false},
    {true, bi::camera_get_view_target, bi::camera_set_view_target, -1, true},
    {false, bi::view_get_visible, bi::view_set_visible, -1, true},
    {false, bi::view_get_xport, bi::view_set_xport, -1, true},
    {false, bi::view_get_yport, bi::view_set_yport, -1, true},
    {false, bi::view_get_wport, bi::view_set_wport, -1, true},
    {false, bi::view_get_hport, bi::view_set_hport, -1, true},
    {false, bi::view_get_camera, bi::view_set_camera, -1, true},
    {false, bi::view_get_surface_id, bi::view_set_surface_id, -1, true},
};

// The property whose code equals `code` within the game's margin, or null.
const ViewProperty* PropertyOf(const game::Value& code)
{
    // Codes are matched with game::Equal rather than turned into integers, so a code that matches
    // no index gives null.
    for (int k = 0; k < int(std::size(kProperties)); ++k)
        if (game::Equal(code, k))
            return &kProperties[k];
    return nullptr;
}

// What the property's calls take: the camera the view holds now, or the
// view.
game::Value Subject(const ViewProperty& property, const game::Value& view, CInstance* self, CInstance* other)
{
    // The camera is looked up again on every call, so a view that is given another camera is
    // followed at once.
    return property.onCamera ? game::Call(bi::view_get_camera, self, other, {view}) : view;
}

}  // namespace

RValue& kwl_Script___view_get(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    GAME_ROUTINE();
    const ViewProperty* property = PropertyOf(game::Arg(argc, args, 0));
    // An unknown code calls no builtin and answers -1.
    if (property == nullptr)
        return game::Return(result, -1);
    const game::Value subject = Subject(*property, game::Arg(argc, args, 1), self, other);
    return game::Return(result, game::Call(property->getter, self, other, {subject}));
}

RValue& kwl_Script___view_set_internal(CInstance* self, CInstance* other, RValue& result, int argc,
                                       RValue** args)
{
    GAME_ROUTINE();
    const ViewProperty* property = PropertyOf(game::Arg(argc, args, 0));
    // An unknown code writes nothing and answers 0.
    if (property == nullptr)
        return game::Return(result, 0);
    const game::Value subject = Subject(*property, game::Arg(argc, args, 1), self, other);
    const game::Value value = game::Arg(argc, args, 2);
    if (property->partner < 0) {
        game::Call(property->setter, self, other, {subject, value});
        return game::Return(result, 0);
    }
    // The partner is read from the same subject before the write. Code 1 with value 50 reads the
    // camera's x and calls camera_set_view_pos(camera, x, 50), so x is kept.
    const game::Value kept = game::Call(kProperties[property->partner].getter, self, other, {subject});
    if (property->first)
        game::Call(property->setter, self, other, {subject, value, kept});
    else
        game::Call(property->setter, self, other, {subject, kept, value});
    return game::Return(result, 0);
}

RValue& kwl_Script___view_set(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    GAME_ROUTINE();
    const game::Value code = game::Arg(argc, args, 0);
    const game::Value view = game::Arg(argc, args, 1);
    // Both steps go through game::Run with the code and view just read, so the answer for an
    // unknown code is __view_get's -1.
    game::Run(kwl_Script___view_set_internal, self, other, {code, view, game::Arg(argc, args, 2)});
    return game::Return(result, game::Run(kwl_Script___view_get, self, other, {code, view}));
}

// Does no work and takes no arguments.
RValue& kwl_Script___init_view(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    return game::Return(result, 0);
}
