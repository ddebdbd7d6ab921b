// The built-in variables of every instance: getters read the instance's
// fields (or its path and timeline record, sprite, physics body), setters
// convert the value and store it or call the instance's own setter, which
// does the recomputations (speeds, bounding box, collision tree).
#include "runner/functions/VariableBuiltInGroups.h"

#include <cmath>

#include "runner/core/Arguments.h"
#include "runner/core/Error.h"
#include "runner/core/RefArray.h"
#include "runner/core/Value.h"
#include "runner/data/GameHeader.h"
#include "runner/data/Sprite.h"
#include "runner/data/SpriteTable.h"
#include "runner/graphics/Device.h"
#include "runner/object/Collision.h"
#include "runner/object/Instance.h"
#include "runner/object/Object.h"
#include "runner/object/VariableBuiltIn.h"
#include "runner/object/PendingLists.h"
#include "runner/functions/VariableBuiltInRules.h"
#include "runner/physics/PhysicsBody.h"
#include "runner/room/Layer.h"
#include "runner/room/Room.h"
#include "runner/core/StepClock.h"
#include "runner/support/DataStructures.h"

namespace instance_vars {
namespace {

using Self = CInstance*;
using Out = RValue*;
using In = const RValue*;

// A plain narrowing to float for the float fields, so the fraction survives and only precision
// beyond float is lost; writing 10.25 to xstart stores 10.25.
float Narrow(In value) { return static_cast<float>(BuiltinVar_Real(value)); }
// Integer-valued variables go through the instance's own rounding rule, Instance_RoundToInt,
// rather than truncation.
int32_t Round(In value) { return Instance_RoundToInt(BuiltinVar_Real(value)); }
// A boolean write is true only when the value rounds to a nonzero integer, so a small fraction
// that rounds to 0 counts as false even though it is not exactly 0.
bool NonZero(In value) { return Round(value) != 0; }
// The getters pass this bool straight to BuiltinVar_SetReal as the variable's value.
bool Flag(Self self, uint32_t bit) { return (self->flags & bit) != 0; }
// Changes only the given bit and leaves every other flag as it was; a mask of several bits would
// be set or cleared together.
void SetFlag(Self self, uint32_t bit, bool on)
{
    if (on)
        self->flags |= bit;
    else
        self->flags &= ~bit;
}

// An alarm read with an index outside the twelve reads alarm 0.
int32_t AlarmReadIndex(int32_t index) { return index >= 0 && index < INSTANCE_ALARM_COUNT ? index : 0; }

// Writing solid: a solid instance must be found by the next search, so its
// box is refreshed; a non-solid one leaves the tree unless something else
// keeps it there.
void WriteSolid(Self self, bool solid)
{
    if (solid) {
        // The box is marked dirty together with the solid bit, so the next bounding-box read
        // recomputes it, and the collision structure is told that this instance needs refreshing.
        self->flags |= INSTANCE_SOLID | INSTANCE_BBOX_DIRTY;
        Collision_MarkDirty(self);
        return;
    }
    // Clearing the bit alone changes nothing in the tree; the instance is removed only when the
    // global all-in-tree setting is off and its object asks for neither collision nor tree
    // membership.
    self->flags &= ~INSTANCE_SOLID;
    // An instance with no object counts as having no object flags, so clearing solid can remove it
    // from the tree.
    const uint32_t objectFlags = self->object != nullptr ? self->object->flags : 0;
    if (!Collision_AllInstancesInTree && (objectFlags & (OBJECT_HAS_COLLISION | OBJECT_IN_TREE)) == 0)
        Collision_RemoveInstance(self);
}

bool ReadLayer(Self self, Out out)
{
    // The answer stays -1 when the instance is not on a layer, there is no current room, its layer
    // id no longer resolves, or that layer is dynamic.
    int32_t answer = -1;
    CRoom* room = Room_GetCurrent();
    if (Flag(self, INSTANCE_ON_LAYER) && room != nullptr) {
        CLayer* layer = Layer_FindById(room, self->layerId);
        if (layer != nullptr && !layer->dynamic)
            answer = layer->id;
    }
    return BuiltinVar_SetReal(out, answer);
}

bool WriteLayer(Self self, In value)
{
    CRoom* room = Room_GetCurrent();
    // The instance leaves its old layer before the id changes; if the new id matches no layer, it
    // ends on no layer while layerId still holds the new number.
    Layer_RemoveInstance(room, self);
    // Truncation toward zero: 3.9 becomes layer 3 and -1.5 becomes -1.
    self->layerId = static_cast<int32_t>(std::trunc(BuiltinVar_Real(value)));
    CLayer* layer = room != nullptr ? Layer_FindById(room, self->layerId) : nullptr;
    if (layer != nullptr)
        Layer_AddInstance(room, layer, self);
    // Reports success in every case, even when no layer matched.
    return true;
}

bool ReadBBox(Self self, Out out, const int32_t CInstance::*edge)
{
    // Edges are computed lazily: a box marked dirty, for example by a solid write, is recomputed
    // before the edge is read, so the value matches the current position and scale.
    if (Flag(self, INSTANCE_BBOX_DIRTY))
        Instance_ComputeBoundingBox(self, true);
    // edge points at one of the four bbox members, which lets one helper serve bbox_left,
    // bbox_right, bbox_top and bbox_bottom.
    return BuiltinVar_SetReal(out, self->*edge);
}

// Width, height and origins scale with the instance; no sprite reads 0.
bool ReadSpriteMeasure(Self self, Out out, int32_t CSprite::*field, bool vertical)
{
    // For example, a 32-wide sprite with image_xscale -2 gives sprite_width -64, because the
    // scale's sign is kept.
    CSprite* sprite = Sprite_Get(self->sprite_index);
    if (sprite == nullptr)
        return BuiltinVar_SetReal(out, 0.0);
    // vertical selects image_yscale for the height and y-origin rows, and image_xscale for the
    // width and x-origin rows.
    const float scale = vertical ? self->image_yscale : self->image_xscale;
    return BuiltinVar_SetReal(out, static_cast<float>(sprite->*field) * scale);
}

void WriteImageSingle(Self self, In value)
{
    const double frame = BuiltinVar_Real(value);
    // Any negative frame resumes animation at speed 1 and leaves image_index where it was, so
    // image_single then reads -1.
    if (frame < 0.0) {
        self->image_speed = 1.0f;
        return;
    }
    // A frame of 0 or more freezes animation on that frame: writing 3 sets image_speed to 0 and
    // image_index to 3, and image_single then reads the current image index.
    self->image_speed = 0.0f;
    self->image_index = static_cast<float>(frame);
}

// Path and timeline record fields: a default without a record.
template <typename T>
bool ReadRecord(Self self, Out out, T CPathTimelineState::*field, double absent)
{
    // Reading never touches a missing record; path_index and the three timeline values then read
    // -1, and the other path values read 0.
    return BuiltinVar_SetReal(out, self->pathTimeline != nullptr ? double(self->pathTimeline->*field) : absent);
}

bool WriteRecordFloat(Self self, In value, float CPathTimelineState::*field)
{
    // Writes go through PathTimeline() instead of the raw pointer that the getters test for null.
    self->PathTimeline()->*field = Narrow(value);
    return true;
}

// Physics rows: the room must have a world (for the rows scaled by it) and
// the instance a body.
bool ReadPhysics(Self self, Out out, PhysicsProperty property, bool scaled)
{
    // The world is looked up first because it is passed on even for unscaled properties, where it
    // may be null.
    CPhysicsWorld* world = Room_PhysicsWorld(Room_GetCurrent());
    // A missing body always reads undefined, but a missing world does so only for scaled rows such
    // as positions and linear velocities, so phy_rotation can still be read without a world.
    if (self->physicsObject == nullptr || (scaled && world == nullptr))
        return BuiltinVar_SetUndefined(out);
    return BuiltinVar_SetReal(out, PhysicsObject_Get(world, self->physicsObject, property));
}

bool WritePhysics(Self self, In value, PhysicsProperty property, bool scaled)
{
    CPhysicsWorld* world = Room_PhysicsWorld(Room_GetCurrent());
    // Unlike reads, a failed write raises an error and returns false instead of quietly doing
    // nothing; the world check comes before the body check, so a room without physics reports that
    // first.
    if (scaled && world == nullptr) {
        Error_Raise("Can not set any physics properties as physics has not been in this room.");
        return false;
    }
    if (self->physicsObject == nullptr) {
        // The message names the object, or "<undefined>" when the instance has no object or the
        // object has no name.
        Error_Raise("Can not set the physics property for object \"%s\", as physics have not been enabled for "
                    "this object.",
                    self->object != nullptr && self->object->name != nullptr ? self->object->name : "<undefined>");
        return false;
    }
    // The value is passed as a double, without narrowing to float.
    PhysicsObject_Set(world, self->physicsObject, property, BuiltinVar_Real(value));
    return true;
}

bool ReadContact(Self self, int32_t arrayIndex, Out out, PhysicsProperty property)
{
    CPhysicsWorld* world = Room_PhysicsWorld(Room_GetCurrent());
    // Without a world every contact row reads undefined.
    if (world == nullptr)
        return BuiltinVar_SetUndefined(out);
    // When the world reports no contact for this property and index, out is left as it was and
    // true is still returned.
    double value = 0.0;
    // arrayIndex picks which contact point is read, so phy_collision_x[1] asks for the second
    // point's x.
    if (PhysicsWorld_GetContact(world, self, property, arrayIndex, &value))
        BuiltinVar_SetReal(out, value);
    return true;
}

// Both macros build captureless lambdas, which convert to the plain getter and setter function
// pointers; the void casts silence unused parameters, and SET always reports success.
#define GET(expr) [](Self self, int32_t index, Out out) -> bool { (void)self; (void)index; return expr; }
#define SET(stmt) [](Self self, int32_t index, In value) -> bool { (void)self; (void)index; (void)value; stmt; return true; }
// PHY expands to a getter and a setter, filling two fields of a Row, and PHY_R expands to a getter
// followed by nullptr, so that row has no setter.
#define PHY(prop, scaled)                                                                     \
    [](Self self, int32_t, Out out) -> bool { return ReadPhysics(self, out, prop, scaled); }, \
        [](Self self, int32_t, In value) -> bool { return WritePhysics(self, value, prop, scaled); }
#define PHY_R(prop, scaled) [](Self self, int32_t, Out out) -> bool { return ReadPhysics(self, out, prop, scaled); }, nullptr
// Suited only to float fields that need no follow-up work after a write, unlike x or speed, whose
// setters update related state.
#define FIELD_FLOAT(field) GET(BuiltinVar_SetReal(out, self->field)), SET(self->field = Narrow(value))

// One registration entry; rows without a setter pass nullptr through to Variable_BuiltIn_Add
// unchanged.
struct Row {
    const char* name;
    BuiltinVariableGetter getter;
    BuiltinVariableSetter setter;
};

// Registration order fixes every index: 0 is x, 86 is layer.
const Row kRows[] = {
    {"x", GET(BuiltinVar_SetReal(out, self->x)), SET(self->SetPosition(Narrow(value), self->y))},
    {"y", GET(BuiltinVar_SetReal(out, self->y)), SET(self->SetPosition(self->x, Narrow(value)))},
    {"xprevious", FIELD_FLOAT(xprevious)},
    {"yprevious", FIELD_FLOAT(yprevious)},
    {"xstart", FIELD_FLOAT(xstart)},
    {"ystart", FIELD_FLOAT(ystart)},
    {"hspeed", GET(BuiltinVar_SetReal(out, self->hspeed)), SET(self->SetHSpeed(Narrow(value)))},
    {"vspeed", GET(BuiltinVar_SetReal(out, self->vspeed)), SET(self->SetVSpeed(Narrow(value)))},
    {"direction", GET(BuiltinVar_SetReal(out, self->direction)), SET(self->SetDirection(Narrow(value)))},
    {"speed", GET(BuiltinVar_SetReal(out, self->speed)), SET(self->SetSpeed(Narrow(value)))},
    {"friction", FIELD_FLOAT(friction)},
    {"gravity", FIELD_FLOAT(gravity)},
    {"gravity_direction", FIELD_FLOAT(gravity_direction)},
    {"in_collision_tree", GET(BuiltinVar_SetReal(out, Flag(self, INSTANCE_IN_TREE))), nullptr},
    {"object_index", GET(BuiltinVar_SetReal(out, self->object_index)), nullptr},
    {"id", GET(BuiltinVar_SetReal(out, self->id)), nullptr},
    {"alarm", GET(BuiltinVar_SetReal(out, self->GetAlarm(AlarmReadIndex(index)))),
     // No index is alarm 0; any other index outside the twelve names no
     // alarm, and the write is dropped rather than landing on alarm 0.
     SET(self->SetAlarm(index == ARRAY_INDEX_NONE ? 0 : index,
                        static_cast<int32_t>(std::floor(Narrow(value)))))},
    {"solid", GET(BuiltinVar_SetReal(out, Flag(self, INSTANCE_SOLID))), SET(WriteSolid(self, NonZero(value)))},
    {"visible", GET(BuiltinVar_SetReal(out, Flag(self, INSTANCE_VISIBLE))),
     SET(SetFlag(self, INSTANCE_VISIBLE, NonZero(value)))},
    {"persistent", GET(BuiltinVar_SetReal(out, Flag(self, INSTANCE_PERSISTENT))),
     SET(SetFlag(self, INSTANCE_PERSISTENT, NonZero(value)))},
    {"depth", GET(BuiltinVar_SetReal(out, self->depth)), SET(if (Narrow(value) != self->depth) {
         // Only a changed depth is stored and queued for the layer's depth reordering, so writing
         // the same depth again does nothing.
         self->depth = Narrow(value);
         // The change is handed to Layer_QueueDepthChange instead of reordering the instance here.
         Layer_QueueDepthChange(self);
     })},
    {"bbox_left", GET(ReadBBox(self, out, &CInstance::bbox_left)), nullptr},
    {"bbox_right", GET(ReadBBox(self, out, &CInstance::bbox_right)), nullptr},
    {"bbox_top", GET(ReadBBox(self, out, &CInstance::bbox_top)), nullptr},
    {"bbox_bottom", GET(ReadBBox(self, out, &CInstance::bbox_bottom)), nullptr},
    {"sprite_index", GET(BuiltinVar_SetReal(out, self->sprite_index)),
     SET(self->SetSpriteIndex(Value_ToInt32(value)))},
    {"image_index", GET(BuiltinVar_SetReal(out, self->GetImageIndex())), SET(self->image_index = Narrow(value))},
    {"image_single", GET(BuiltinVar_SetReal(out, self->image_speed == 0.0f ? self->GetImageIndex() : -1.0)),
     SET(WriteImageSingle(self, value))},
    {"image_number", GET(BuiltinVar_SetReal(out, self->GetImageNumber())), nullptr},
    {"sprite_width", GET(ReadSpriteMeasure(self, out, &CSprite::width, false)), nullptr},
    {"sprite_height", GET(ReadSpriteMeasure(self, out, &CSprite::height, true)), nullptr},
    {"sprite_xoffset", GET(ReadSpriteMeasure(self, out, &CSprite::xOrigin, false)), nullptr},
    {"sprite_yoffset", GET(ReadSpriteMeasure(self, out, &CSprite::yOrigin, true)), nullptr},
    {"image_xscale", GET(BuiltinVar_SetReal(out, self->image_xscale)), SET(self->SetImageXScale(Narrow(value)))},
    {"image_yscale", GET(BuiltinVar_SetReal(out, self->image_yscale)), SET(self->SetImageYScale(Narrow(value)))},
    {"image_angle", GET(BuiltinVar_SetReal(out, self->image_angle)), SET(self->SetImageAngle(Narrow(value)))},
    {"image_alpha", GET(BuiltinVar_SetReal(out, self->image_alpha)), SET(self->image_alpha = Narrow(value);
                                                                          self->UpdateUntransformed())},
    {"image_blend", GET(BuiltinVar_SetReal(out, self->image_blend)), SET(self->image_blend = VXGU32(value, 0);
                                                                          self->UpdateUntransformed())},
    {"image_speed", FIELD_FLOAT(image_speed)},
    {"mask_index", GET(BuiltinVar_SetReal(out, self->mask_index)), SET(self->SetMaskIndex(Round(value)))},
    {"path_index", GET(ReadRecord(self, out, &CPathTimelineState::path_index, -1.0)), nullptr},
    {"path_position", GET(ReadRecord(self, out, &CPathTimelineState::path_position, 0.0)),
     SET(self->SetPathPosition(Narrow(value)))},
    {"path_positionprevious", GET(ReadRecord(self, out, &CPathTimelineState::path_positionprevious, 0.0)),
     SET(self->SetPathPositionPrevious(Narrow(value)))},
    {"path_speed", GET(ReadRecord(self, out, &CPathTimelineState::path_speed, 0.0)),
     SET(WriteRecordFloat(self, value, &CPathTimelineState::path_speed))},
    {"path_scale", GET(ReadRecord(self, out, &CPathTimelineState::path_scale, 0.0)),
     SET(WriteRecordFloat(self, value, &CPathTimelineState::path_scale))},
    {"path_orientation", GET(ReadRecord(self, out, &CPathTimelineState::path_orientation, 0.0)),
     SET(WriteRecordFloat(self, value, &CPathTimelineState::path_orientation))},
    {"path_endaction", GET(ReadRecord(self, out, &CPathTimelineState::path_endaction, 0.0)),
     SET(self->SetPathEndAction(Round(value)))},
    {"timeline_index", GET(ReadRecord(self, out, &CPathTimelineState::timeline_index, -1.0)),
     SET(self->SetTimelineIndex(Round(value)))},
    {"timeline_position", GET(ReadRecord(self, out, &CPathTimelineState::timeline_position, -1.0)),
     SET(WriteRecordFloat(self, value, &CPathTimelineState::timeline_position))},
    {"timeline_speed", GET(ReadRecord(self, out, &CPathTimelineState::timeline_speed, -1.0)),
     SET(WriteRecordFloat(self, value, &CPathTimelineState::timeline_speed))},
    {"timeline_running", GET(BuiltinVar_SetReal(out, Flag(self, INSTANCE_TIMELINE_RUNNING))),
     SET(SetFlag(self, INSTANCE_TIMELINE_RUNNING, BuiltinVar_PositiveFlag(value)))},
    {"timeline_loop", GET(BuiltinVar_SetReal(out, Flag(self, INSTANCE_TIMELINE_LOOPS))),
     SET(SetFlag(self, INSTANCE_TIMELINE_LOOPS, BuiltinVar_PositiveFlag(value)))},
    {"async_load", GET(BuiltinVar_SetReal(out, AsyncLoadMap.asyncLoad)), nullptr},
    {"event_data", GET(BuiltinVar_SetReal(out, AsyncLoadMap.eventData)), nullptr},
    {"iap_data", GET(BuiltinVar_SetReal(out, AsyncLoadMap.iapData)), nullptr},
    {"phy_rotation", PHY(PHYSICS_ROTATION, false)},
    {"phy_position_x", PHY(PHYSICS_POSITION_X, true)},
    {"phy_position_y", PHY(PHYSICS_POSITION_Y, true)},
    {"phy_angular_velocity", PHY(PHYSICS_ANGULAR_VELOCITY, false)},
    {"phy_linear_velocity_x", PHY(PHYSICS_LINEAR_VELOCITY_X, true)},
    {"phy_linear_velocity_y", PHY(PHYSICS_LINEAR_VELOCITY_Y, true)},
    {"phy_speed_x", PHY(PHYSICS_SPEED_X, true)},
    {"phy_speed_y", PHY(PHYSICS_SPEED_Y, true)},
    {"phy_angular_damping", PHY(PHYSICS_ANGULAR_DAMPING, false)},
    {"phy_linear_damping", PHY(PHYSICS_LINEAR_DAMPING, false)},
    {"phy_bullet", PHY(PHYSICS_BULLET, false)},
    {"phy_fixed_rotation", PHY(PHYSICS_FIXED_ROTATION, false)},
    {"phy_active", PHY(PHYSICS_ACTIVE, false)},
    {"phy_mass", PHY_R(PHYSICS_MASS, false)},
    {"phy_inertia", PHY_R(PHYSICS_INERTIA, false)},
    {"phy_com_x", PHY_R(PHYSICS_COM_X, true)},
    {"phy_com_y", PHY_R(PHYSICS_COM_Y, true)},
    {"phy_speed", PHY_R(PHYSICS_SPEED, true)},
    {"phy_dynamic", PHY_R(PHYSICS_DYNAMIC, false)},
    {"phy_kinematic", PHY_R(PHYSICS_KINEMATIC, false)},
    {"phy_sleeping", PHY_R(PHYSICS_SLEEPING, false)},
    {"phy_position_xprevious", PHY_R(PHYSICS_POSITION_XPREVIOUS, true)},
    {"phy_position_yprevious", PHY_R(PHYSICS_POSITION_YPREVIOUS, true)},
    {"phy_collision_points", GET(ReadContact(self, index, out, PHYSICS_CONTACT_COUNT)), nullptr},
    {"phy_collision_x", GET(ReadContact(self, index, out, PHYSICS_CONTACT_X)), nullptr},
    {"phy_collision_y", GET(ReadContact(self, index, out, PHYSICS_CONTACT_Y)), nullptr},
    {"phy_col_normal_x", GET(ReadContact(self, index, out, PHYSICS_CONTACT_NORMAL_X)), nullptr},
    {"phy_col_normal_y", GET(ReadContact(self, index, out, PHYSICS_CONTACT_NORMAL_Y)), nullptr},
    {"display_aa", GET(BuiltinVar_SetReal(out, Display_GetAntialiasLevels())), nullptr},
    {"delta_time", GET(BuiltinVar_SetReal(out, double(Step_DeltaTime))), nullptr},
    {"webgl_enabled", GET(BuiltinVar_SetReal(out, 1.0)), nullptr},
    {"layer", GET(ReadLayer(self, out)), [](Self self, int32_t, In value) { return WriteLayer(self, value); }},
};

#undef GET
#undef SET
#undef PHY
#undef PHY_R
#undef FIELD_FLOAT

}  // namespace
}  // namespace instance_vars

// Rows are added in kRows order, so a row's position is its index; inserting a row shifts every
// later instance index and the first global index.
void Variable_BuiltIn_RegisterInstanceGroup()
{
    // Each name goes in with its getter and its setter, which may be null.
    for (const instance_vars::Row& row : instance_vars::kRows)
        Variable_BuiltIn_Add(row.name, row.getter, row.setter);
}
