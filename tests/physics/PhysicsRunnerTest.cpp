// Physics rooms in the real runner, on writer-made data files whose code is
// byte code: bodies made from the objects' physics settings fall and raise
// collision events, and bad values take the error path instead of ending
// the process inside the physics library.

#include <gmock/gmock.h>

#include "tests/common/AsmCalls.h"
#include "tests/common/AsmGame.h"
#include "vm/VmTestSupport.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using namespace asm_calls;

constexpr int kFloor = 0;

// A box centred on its origin (half sizes in pixels), clockwise on the
// screen.
datafile::ObjectPhysicsDesc BoxPhysics(float density, float halfWidth = 8.0f)
{
    datafile::ObjectPhysicsDesc physics;
    physics.enabled = 1;
    physics.shapeKind = 1;
    physics.density = density;
    physics.points = {{-halfWidth, -8.0f}, {halfWidth, -8.0f}, {halfWidth, 8.0f}, {-halfWidth, 8.0f}};
    return physics;
}

// instance_create_depth(x, y, 0, object), its result dropped.
std::string CreateAt(int x, int y, int object)
{
    return Call("instance_create_depth", {Num(x), Num(y), Num(0), Num(object)}) + "popz.v\n";
}

// A physics room (gravity 10 down, 0.1 metres a pixel) whose floor object
// is object 0, a static box; the room's creation code is `roomCode`.
struct PhysicsGame {
    PhysicsGame()
    {
        datafile::SpriteDesc sprite;
        sprite.name = "s_box";
        sprite.originX = 8;
        sprite.originY = 8;
        game.desc.sprites.push_back(sprite);
        AddObject("o_floor", BoxPhysics(0.0f, 320.0f), {});
    }

    // An object whose physics box has the density, with a collision event
    // for each (other object, code) pair.
    int AddObject(const std::string& name, const datafile::ObjectPhysicsDesc& physics,
                  const std::vector<std::pair<int, std::string>>& collisions)
    {
        datafile::ObjectDesc object;
        object.name = name;
        object.sprite = 0;
        object.physics = physics;
        for (const auto& [other, code] : collisions)
            object.events.push_back(
                {4, other, game.AddCode("kwl_Object_" + name + "_Collision_" + std::to_string(other), code)});
        game.desc.objects.push_back(object);
        return int(game.desc.objects.size() - 1);
    }

    datafile::DataFileDesc Finish(const std::string& roomCode, uint32_t width = 640, uint32_t height = 480)
    {
        datafile::RoomDesc& room = game.AddRoom(roomCode);
        room.width = width;
        room.height = height;
        room.physics.enabled = 1;
        room.physics.gravityY = 10.0f;
        room.physics.pixelsToMetres = 0.1f;
        room.layers = {datafile::RoomLayerDesc{.name = "Instances", .id = 1, .kind = 2, .depth = 0}};
        game.desc.header.lastInstanceId = 100000;
        return game.Assemble();
    }

    AsmGame game;
};

TEST(PhysicsRunner, AFallingBoxLandsOnTheFloorAndRaisesItsCollisionEvent)
{
    // Resting on a box the contact has two points in each library step:
    // at twice the room speed a game step holds two manifolds.
    const struct {
        int updateSpeed;
        const char* points;
    } cases[] = {{60, "hit\n2\n"}, {120, "hit\n4\n"}};
    for (const auto& c : cases) {
        PhysicsGame game;
        const std::string onHit = Print(Str("hit")) + Print("push.v builtin.phy_collision_points\n");
        const int box = game.AddObject("o_box", BoxPhysics(1.0f), {{kFloor, onHit}});
        const std::string room = Call("physics_world_update_speed", {Num(c.updateSpeed)}) + "popz.v\n" +
                                 CreateAt(32, 10, box) + CreateAt(32, 60, kFloor);
        const auto result = vm_test::RunRunner(game.Finish(room), "physics_fall", "-noerrors --frames 90");
        EXPECT_EQ(result.exitCode, 0) << result.output;
        EXPECT_THAT(result.output, HasSubstr(c.points)) << c.updateSpeed;
    }
}

TEST(PhysicsRunner, ABoxWithoutCollisionPartnersFallsThroughTheFloor)
{
    // Neither object has a collision event: both get category and mask 0.
    PhysicsGame game;
    const int box = game.AddObject("o_box", BoxPhysics(1.0f), {});
    game.game.desc.objects[box]->events.push_back(
        {3, 0, game.game.AddCode("kwl_Object_o_box_Step_0",
                                 "push.v builtin.y\npush.i 200\nset.i.v gt\nbf inside\n" + Print(Str("fell through")) +
                                     Call("instance_destroy", {}) + "popz.v\ninside:\n")});
    const std::string room = CreateAt(320, 10, box) + CreateAt(320, 60, kFloor);
    const auto result = vm_test::RunRunner(game.Finish(room), "physics_through", "-noerrors --frames 150");
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_THAT(result.output, HasSubstr("fell through\n"));
}

TEST(PhysicsRunner, FixtureBuiltinsBindRemoveReadAndTestOverlapOnTheCaller)
{
    // An object without physics of its own gets its body from a script.
    PhysicsGame game;
    const std::string f = "push.v global.f\n";
    const std::string code =
        Call("physics_fixture_create", {}) + "pop.v.v global.f\n" +
        Call("physics_fixture_set_box_shape", {f, Num(8), Num(8)}) + "popz.v\n" +
        Call("physics_fixture_set_density", {f, Num(1)}) + "popz.v\n" +
        Print(Call("physics_fixture_bind", {f, Num(-1)})) + Print(Call("physics_fixture_bind", {f, Num(-1)})) +
        Print(Call("physics_remove_fixture", {Num(-1), Num(0)})) +
        Print(Call("physics_fixture_bind", {f, Num(-1)})) + Print(Call("physics_get_density", {Num(1)})) +
        Print(Call("physics_get_density", {Num(0)})) +
        Print(Call("physics_test_overlap", {"push.v builtin.x\n", "push.v builtin.y\n", Num(0), Num(-1)})) +
        Print(Call("physics_test_overlap", {Num(500), Num(400), Num(0), Num(-1)})) +
        Call("physics_fixture_delete", {f}) + "popz.v\n" + Print(Str("done"));
    datafile::ObjectDesc probe;
    probe.name = "o_probe";
    probe.sprite = 0;
    probe.events = {{0, 0, game.game.AddCode("kwl_Object_o_probe_Create_0", code)}};
    game.game.desc.objects.push_back(probe);
    const int probeIndex = int(game.game.desc.objects.size() - 1);
    const auto result =
        vm_test::RunRunner(game.Finish(CreateAt(100, 100, probeIndex)), "physics_builtins", "-noerrors --frames 2");
    EXPECT_EQ(result.exitCode, 0) << result.output;
    // Binding ids 0 and 1, the first removed, the next bind id 2; density
    // of a bound fixture and of an unbound id; overlap with itself where it
    // stands and not far away.
    EXPECT_THAT(result.output, HasSubstr("0\n1\n1\n2\n1\n0\n1\n0\ndone\n"));
}

TEST(PhysicsRunner, ParticleGroupsAndParticleDataThroughTheBuiltins)
{
    PhysicsGame game;
    const std::string room =
        Call("physics_particle_set_radius", {Num(2)}) + "popz.v\n" +
        Call("physics_particle_group_begin",
             {Num(0), Num(0), Num(100), Num(100), Num(0), Num(0), Num(0), Num(0), Num(255), Num(1), Num(1), Num(3)}) +
        "popz.v\n" + Call("physics_particle_group_box", {Num(0), Num(10), Num(0)}) + "popz.v\n" +
        Call("physics_particle_group_end", {}) + "pop.v.v global.g\n" + Print("push.v global.g\n") +
        Print(Call("physics_particle_group_count", {"push.v global.g\n"})) +
        Call("buffer_create", {Num(64), Num(0), Num(1)}) + "pop.v.v global.b\n" +
        Print(Call("physics_particle_create",
                   {Num(0), Num(10), Num(10), Num(0), Num(0), Num(255), Num(0.5), Num(1)})) +
        Print(Call("physics_particle_get_data_particle", {Num(7), "push.v global.b\n", Num(8)})) +
        Print(Call("buffer_peek", {"push.v global.b\n", Num(0), Num(5)})) +
        Print(Call("buffer_tell", {"push.v global.b\n"})) + Print(Call("physics_particle_count", {}));
    const auto result = vm_test::RunRunner(game.Finish(room), "physics_particles", "-noerrors --frames 3");
    EXPECT_EQ(result.exitCode, 0) << result.output;
    // A box of half size 0 by 10 is made 1 by 10: one column of seven on
    // a grid of 3 pixels. The red particle at half alpha reads as alpha
    // 127 and red 255 from the top byte down.
    EXPECT_THAT(result.output, HasSubstr("0\n7\n7\n-1\n2147418112\n0\n8\n"));
}

TEST(PhysicsRunner, TwentyObjectsInTwentyCategoriesAllRaiseTheirCollisionEvents)
{
    // With the floor's, 21 categories: more than a 16-bit filter holds.
    PhysicsGame game;
    std::string room = CreateAt(320, 100, kFloor);
    for (int i = 0; i < 20; ++i) {
        const std::string name = "o_b" + std::to_string(i);
        const int object = game.AddObject(name, BoxPhysics(1.0f), {{kFloor, Print(Str(name + " landed"))}});
        room += CreateAt(20 + 30 * i, 60, object);
    }
    const auto result = vm_test::RunRunner(game.Finish(room), "physics_twenty", "-noerrors --frames 60");
    EXPECT_EQ(result.exitCode, 0) << result.output;
    for (int i = 0; i < 20; ++i)
        EXPECT_THAT(result.output, HasSubstr("o_b" + std::to_string(i) + " landed\n")) << i;
}

TEST(PhysicsRunner, AnObjectChangeInsideACollisionEventLeavesTheOtherEventSafe)
{
    // Whichever instance's event runs first takes its body away; the
    // second event still reads the pair's contact.
    PhysicsGame game;
    datafile::ObjectDesc gone;
    gone.name = "o_gone";
    game.game.desc.objects.push_back(gone);
    const int goneIndex = int(game.game.desc.objects.size() - 1);
    const std::string onHit = Print("push.v builtin.phy_collision_points\n") +
                              Call("instance_change", {Num(goneIndex), Num(0)}) + "popz.v\n";
    const int box = game.AddObject("o_box", BoxPhysics(1.0f), {{kFloor, onHit}});
    game.game.desc.objects[kFloor]->events.push_back(
        {4, box, game.game.AddCode("kwl_Object_o_floor_Collision_1", onHit)});
    const std::string room = CreateAt(32, 10, box) + CreateAt(32, 60, kFloor);
    const auto result = vm_test::RunRunner(game.Finish(room), "physics_change", "-noerrors --frames 60");
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_THAT(result.output, HasSubstr("2\n2\n"));
    EXPECT_THAT(result.output, Not(HasSubstr("AddressSanitizer")));
}

TEST(PhysicsRunner, AWorldScaleOfZeroOrLessIsRefused)
{
    PhysicsGame game;
    const std::string room = Call("physics_world_create", {Num(0)}) + "popz.v\n" +
                             Call("physics_world_create", {Num(-1)}) + "popz.v\n" +
                             Call("physics_world_gravity", {Num(0), Num(5)}) + "popz.v\n";
    datafile::DataFileDesc desc = game.Finish(room);
    desc.rooms[0]->physics.enabled = 0;
    // Each report ends the run; the reports are what counts.
    const auto result = vm_test::RunRunner(desc, "physics_scale", "-noerrors --frames 2");
    EXPECT_THAT(result.output, HasSubstr("physics_world_create needs a scale above 0"));
    EXPECT_THAT(result.output, HasSubstr("The current room does not have a physics world representation"));
}

// Script-made fixtures bound to the floor; `points` are add_point calls.
std::string ScriptFixture(const std::string& shapeCall, const std::vector<std::pair<int, int>>& points)
{
    std::string code = Call("physics_fixture_create", {}) + "pop.v.v global.f\n" + shapeCall;
    for (const auto& [x, y] : points)
        code += Call("physics_fixture_add_point", {"push.v global.f\n", Num(x), Num(y)}) + "popz.v\n";
    return code;
}

TEST(PhysicsRunner, APolygonInALineIsAnErrorNotAnAbort)
{
    PhysicsGame game;
    const std::string room =
        CreateAt(320, 100, kFloor) +
        ScriptFixture(Call("physics_fixture_set_polygon_shape", {"push.v global.f\n"}) + "popz.v\n",
                      {{0, 0}, {10, 0}, {20, 0}}) +
        Print(Call("physics_fixture_bind", {"push.v global.f\n", Num(kFloor)}));
    const auto result = vm_test::RunRunner(game.Finish(room), "physics_line", "-noerrors --frames 2");
    EXPECT_EQ(result.exitCode, 1) << result.output;
    EXPECT_THAT(result.output, HasSubstr("has points in a line or too close together"));
}

TEST(PhysicsRunner, AChainFixtureBindsToManyInstances)
{
    PhysicsGame game;
    const std::string room =
        CreateAt(100, 100, kFloor) + CreateAt(300, 300, kFloor) +
        ScriptFixture(Call("physics_fixture_set_chain_shape", {"push.v global.f\n", Num(0)}) + "popz.v\n",
                      {{0, 0}, {10, 0}, {20, 10}}) +
        Print(Call("physics_fixture_bind", {"push.v global.f\n", Num(kFloor)})) + Print(Str("bound"));
    const auto result = vm_test::RunRunner(game.Finish(room), "physics_chain", "-noerrors --frames 2");
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_THAT(result.output, HasSubstr("1\nbound\n"));
}

TEST(PhysicsRunner, DeletingAJointDeletesTheGearJointsOverItFirst)
{
    PhysicsGame game;
    const int wheel = game.AddObject("o_wheel", BoxPhysics(1.0f), {});
    auto revolute = [](const std::string& a, const std::string& b, int x, int y) {
        return Call("physics_joint_revolute_create", {a, b, Num(x), Num(y), Num(0), Num(0), Num(0), Num(0), Num(0),
                                                      Num(0), Num(0)});
    };
    const std::string room =
        CreateAt(320, 200, kFloor) + Call("instance_create_depth", {Num(100), Num(100), Num(0), Num(wheel)}) +
        "pop.v.v global.a\n" + Call("instance_create_depth", {Num(200), Num(100), Num(0), Num(wheel)}) +
        "pop.v.v global.b\n" + revolute(Num(kFloor), "push.v global.a\n", 100, 100) + "pop.v.v global.j1\n" +
        revolute(Num(kFloor), "push.v global.b\n", 200, 100) + "pop.v.v global.j2\n" +
        Call("physics_joint_gear_create",
             {"push.v global.a\n", "push.v global.b\n", "push.v global.j1\n", "push.v global.j2\n", Num(1)}) +
        "pop.v.v global.g\n" + Print("push.v global.g\n") +
        Call("physics_joint_delete", {"push.v global.j1\n"}) + "popz.v\n" +
        Call("physics_joint_get_value", {"push.v global.g\n", Num(0)}) + "popz.v\n" +
        Call("physics_joint_delete", {"push.v global.j2\n"}) + "popz.v\n" + Print(Str("deleted"));
    // The report of the missing gear joint ends the run after the frame.
    const auto result = vm_test::RunRunner(game.Finish(room), "physics_gear", "-noerrors --frames 5");
    EXPECT_EQ(result.exitCode, 1) << result.output;
    EXPECT_THAT(result.output, HasSubstr("3\n"));
    EXPECT_THAT(result.output, HasSubstr("A joint does not exist"));
    EXPECT_THAT(result.output, HasSubstr("deleted\n"));
    EXPECT_THAT(result.output, Not(HasSubstr("AddressSanitizer")));
}

}  // namespace
