// Cameras: the view and projection matrices against hand-computed values,
// the view rectangle that applying a camera reports, following a target,
// the camera manager's slots, copies and room life, cameras made for the
// views of a loaded room, and the cameras of a saved game state.
#include <gmock/gmock.h>

#include "runner/graphics/Transform.h"
#include "runner/object/EventDispatch.h"
#include "runner/room/Camera.h"
#include "tests/room/LayerTestSupport.h"

using namespace layer_test;
using namespace room_test;

namespace {

// The z scale of the orthographic projection, expected in element 10, with its negative in element
// 14.
constexpr float kDepthScale = 1.0f / 31999.0f;  // 1 / (far - near)

// Each element is compared within 1e-5 of its own size but never tighter than 1e-5, so entries
// such as 16000 get a wider margin; a failure names the element.
void ExpectMatrix(const Matrix4x4& actual, const std::vector<float>& expected, const char* what)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual.m[i], expected[i], 1e-5f * std::max(1.0f, std::fabs(expected[i]))) << what << " [" << i << "]";
}

class CameraTest : public LayerFixture {
protected:
    // The camera comes from the manager, and BuildMatrices runs so it is returned already built
    // and not dirty.
    CCamera* Camera(float x, float y, float w, float h, float angle = 0.0f)
    {
        CCamera* c = CameraManager.CreateCamera();
        c->viewX = x;
        c->viewY = y;
        c->viewWidth = w;
        c->viewHeight = h;
        c->angle = angle;
        c->BuildMatrices();
        return c;
    }
};

TEST_F(CameraTest, ATwoDViewLooksDownTheZAxisWithAnOrthographicProjection)
{
    CCamera* c = Camera(0.0f, 0.0f, 640.0f, 480.0f);
    // Translation -(0 + 640/2), -(0 + 480/2), with the eye placed 16000 along z.
    ExpectMatrix(c->viewMat, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -320, -240, 16000, 1}, "view");
    ExpectMatrix(c->projMat,
                 {2.0f / 640, 0, 0, 0, 0, 2.0f / 480, 0, 0, 0, 0, kDepthScale, 0, 0, 0, -kDepthScale, 1},
                 "projection");
    // The inverse undoes the view: each translation entry negated.
    ExpectMatrix(c->invViewMat, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 320, 240, -16000, 1}, "inverse view");
    // The room's corner (0, 0) lands on clip (-1, -1), the far corner on (1, 1).
    const float corner[3] = {640.0f, 480.0f, 0.0f};
    float clip[3];
    Matrix_TransformPoint(c->viewProjMat, corner, clip);
    EXPECT_NEAR(clip[0], 1.0f, 1e-6f);
    EXPECT_NEAR(clip[1], 1.0f, 1e-6f);
    EXPECT_TRUE(c->Is2D());
    EXPECT_FALSE(c->IsDirty());
}

TEST_F(CameraTest, AnAngleTurnsTheUpVector)
{
    CCamera* c = Camera(100.0f, 50.0f, 200.0f, 100.0f, 90.0f);
    // Up is (sin -90, cos -90) = (-1, 0): the view's x axis is world +y and
    // its y axis world -x, centred on (200, 100).
    ExpectMatrix(c->viewMat, {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, -100, 200, 16000, 1}, "view");
    // The turn stays within the plane, so the view is still 2-D.
    EXPECT_TRUE(c->Is2D());
}

TEST_F(CameraTest, APerspectiveViewStandsBackByItsWidth)
{
    CCamera* c = Camera(0.0f, 0.0f, 640.0f, 480.0f);
    // The eye looks at (320, 240) from 640 away, the view width.
    c->BuildPerspectiveView(320.0f, 240.0f);
    ExpectMatrix(c->viewMat, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -320, -240, 640, 1}, "view");
    // Element 11 is 1 and element 15 is 0; x is scaled by 2 and y by -2 × 640/480, and z by
    // 32000/31999 with its negative as offset.
    ExpectMatrix(c->projMat,
                 {2, 0, 0, 0, 0, -2.0f * 640.0f / 480.0f, 0, 0, 0, 0, 32000.0f / 31999.0f, 1, 0, 0,
                  -32000.0f / 31999.0f, 0},
                 "projection");
    EXPECT_FALSE(c->Is2D());
    c->viewX = 10.0f;
    c->dirty = true;
    c->BuildMatrices();  // element 11 keeps it perspective
    // -(10 + 640/2) = -330 from the moved viewX.
    EXPECT_NEAR(c->viewMat.m[12], -330.0f, 1e-3f);
    EXPECT_EQ(c->projMat.m[11], 1.0f);
}

TEST_F(CameraTest, TheTwoDFlagSeesAnyTiltOrPerspectiveTerm)
{
    CCamera c;
    // Identity: no tilt or perspective term, so 2-D.
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    c.SetProjMat(m);
    EXPECT_TRUE(c.Is2D());
    for (int element : {11, 4, 8, 1, 9, 2, 6}) {
        float p[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        // Even a NaN counts as a term in each of these projection elements and clears the flag.
        p[element] = std::nanf("");
        c.SetProjMat(p);
        EXPECT_FALSE(c.Is2D()) << "projection " << element;
    }
    c.SetProjMat(m);
    for (int element : {2, 6}) {
        float v[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        // In the view matrix only elements 2 and 6 are tried; 0.5 in either clears the flag.
        v[element] = 0.5f;
        c.SetViewMat(v);
        EXPECT_FALSE(c.Is2D()) << "view " << element;
    }
}

TEST_F(CameraTest, ApplyingReportsTheViewRectangle)
{
    Camera(16.0f, 32.0f, 640.0f, 480.0f)->Apply();
    EXPECT_NEAR(Camera_ViewRect.x, 16.0f, 1e-3f);
    EXPECT_NEAR(Camera_ViewRect.y, 32.0f, 1e-3f);
    EXPECT_NEAR(Camera_ViewRect.width, 640.0f, 1e-3f);
    EXPECT_NEAR(Camera_ViewRect.height, 480.0f, 1e-3f);
    EXPECT_NEAR(Camera_ViewRect.angle, 0.0f, 1e-3f);
    const GraphicsRect& bounds = Graphics_GetViewBounds();
    // left is 16 - 1 = 15 and right is 16 + 640 = 656.
    EXPECT_EQ(bounds.left, 15);
    EXPECT_EQ(bounds.right, 656);

    CCamera* turned = Camera(0.0f, 0.0f, 640.0f, 480.0f, 30.0f);
    turned->Apply();
    // A turned view still reports its unturned size and corner.
    EXPECT_NEAR(Camera_ViewRect.width, 640.0f, 1e-2f);
    EXPECT_NEAR(Camera_ViewRect.height, 480.0f, 1e-2f);
    EXPECT_NEAR(Camera_ViewRect.x, 0.0f, 1e-2f);
    EXPECT_NEAR(Camera_ViewRect.y, 0.0f, 1e-2f);
    // The up vector (sin -30, cos -30) has a negative x: the angle is read
    // back as the full turn minus the acos of its y.
    EXPECT_NEAR(Camera_ViewRect.angle, 330.0f, 1e-2f);

    room_->width = 1000;
    room_->height = 700;
    CCamera* perspective = Camera(5.0f, 5.0f, 640.0f, 480.0f);
    perspective->BuildPerspectiveView(325.0f, 245.0f);
    perspective->dirty = true;  // rebuilt as perspective, by element 11
    perspective->Apply();
    // A perspective camera reports the whole room, 1000 by 700 from the origin, with no angle.
    EXPECT_EQ(Camera_ViewRect.x, 0.0f);
    EXPECT_EQ(Camera_ViewRect.width, 1000.0f);
    EXPECT_EQ(Camera_ViewRect.height, 700.0f);
    EXPECT_EQ(Camera_ViewRect.angle, 0.0f);
    Room_SetCurrent(nullptr);
    perspective->Apply();
    // Without a current room the reported width is 1.
    EXPECT_EQ(Camera_ViewRect.width, 1.0f);
    Room_SetCurrent(room_);
}

TEST_F(CameraTest, FollowingKeepsTheTargetInsideTheBordersRoomAndSpeed)
{
    struct Case {
        const char* what;
        float viewW, border, speed;
        int32_t roomW;
        float targetX, viewX, expected;
    };
    // With border 32 in a 300 view the target must lie within [viewX + 32, viewX + 268]: 10 needs
    // -22, clamped to 0; 995 needs 727, clamped to 1000 - 300 = 700; 500 needs 232, but speed 4
    // allows only 0 + 4; 10 from 200 allows 196. Border 64 twice exceeds 100, so the view centres:
    // 500 - 50 = 450. A 1200 view ends at 1000 - 1200 = -200. 299.9 is taken as 299: 299 - 268 =
    // 31.
    const Case cases[] = {
        {"too small for the borders: centred", 100, 64, -1, 1000, 500, 0, 450},
        {"near the left edge, clamped to the room", 300, 32, -1, 1000, 10, 200, 0},
        {"near the right edge, clamped to the room", 300, 32, -1, 1000, 995, 0, 700},
        {"inside the borders: stays", 300, 32, -1, 1000, 150, 0, 0},
        {"speed limit", 300, 32, 4, 1000, 500, 0, 4},
        {"speed limit backwards", 300, 32, 4, 1000, 10, 200, 196},
        {"wider than the room", 1200, 32, -1, 1000, 500, 0, -200},
        {"fraction of the target is dropped", 300, 32, -1, 1000, 299.9f, 0, 31},
    };
    // One instance is followed in every case; each case makes a new camera and sets the room
    // width.
    CInstance* target = MakeInstance(100001);
    for (const Case& c : cases) {
        room_->width = c.roomW;
        room_->height = 10000;
        CCamera* cam = Camera(c.viewX, 0.0f, c.viewW, 100.0f);
        cam->borderX = c.border;
        cam->speedX = c.speed;
        cam->speedY = -1.0f;
        cam->target = target->id;
        target->x = c.targetX;
        target->y = 50.0f;
        cam->Update();
        EXPECT_FLOAT_EQ(cam->viewX, c.expected) << c.what;
        // The matrix was rebuilt at the new position: -(viewX + width/2).
        EXPECT_NEAR(cam->viewMat.m[12], -(c.expected + c.viewW / 2.0f), 1e-2f) << c.what << ": rebuilt";
    }
}

TEST_F(CameraTest, WithoutALiveTargetOnlyTheDirtyRebuildHappens)
{
    CInstance* target = MakeInstance(100001);
    target->x = 900.0f;
    target->flags |= INSTANCE_DEACTIVATED;
    // A deactivated target, an id with no instance, and -1: none of them is followed.
    for (int32_t t : {target->id, 3, -1}) {
        CCamera* cam = Camera(10.0f, 0.0f, 300.0f, 200.0f);
        cam->target = t;
        cam->viewWidth = 100.0f;
        cam->dirty = true;
        cam->Update();
        EXPECT_EQ(cam->viewX, 10.0f) << t;
        EXPECT_FALSE(cam->IsDirty()) << t;
        // The dirty rebuild still takes the new width 100 into the projection: 2/100.
        EXPECT_NEAR(cam->projMat.m[0], 2.0f / 100.0f, 1e-7f) << t;
    }
}

TEST_F(CameraTest, AnUpdateScriptReplacesFollowing)
{
    CInstance* target = MakeInstance(100001);
    target->x = 900.0f;
    // BeginRoom sets up the manager's script instance and EndRoom clears it, as the copies test
    // checks.
    CameraManager.BeginRoom();
    CCamera* cam = Camera(0.0f, 0.0f, 300.0f, 200.0f);
    cam->target = target->id;
    cam->updateScript = 5;  // no such script: it runs nothing
    CurrentEvent_Object = 77;
    cam->Update();
    // With an update script set, the target is not followed: viewX stays 0 though the target is at
    // 900.
    EXPECT_EQ(cam->viewX, 0.0f);
    EXPECT_EQ(CurrentEvent_Object, 77);  // set to the camera id only while the script runs
    CurrentEvent_Object = -1;
    CameraManager.EndRoom();
}

// ---- the manager ----------------------------------------------------------------

TEST_F(CameraTest, SlotsAreReusedAndLookupsFollowDestruction)
{
    Camera_CreateDefault();
    // The default camera takes id 0, so cameras made after it start at 1.
    EXPECT_EQ(Camera_DefaultId, 0);
    CCamera* a = CameraManager.CreateCamera();
    CCamera* b = CameraManager.CreateCamera();
    EXPECT_EQ(a->id, 1);
    EXPECT_EQ(b->id, 2);
    EXPECT_EQ(CameraManager.Capacity(), 4);
    EXPECT_EQ(CameraManager.SetActiveCamera(1), a);
    CameraManager.DestroyCamera(1);
    // Destroying the active camera clears the active camera, and its id no longer finds it.
    EXPECT_EQ(CameraManager.GetActiveCamera(), nullptr);
    EXPECT_EQ(CameraManager.GetCamera(1), nullptr);
    // The freed slot 1 is the one the next camera takes.
    EXPECT_EQ(CameraManager.CreateCamera()->id, 1);
    CameraManager.DestroyCamera(Camera_DefaultId);
    EXPECT_EQ(CameraManager.GetCamera(Camera_DefaultId), nullptr);
    // -1 finds nothing, neither as a camera nor as an index.
    EXPECT_EQ(CameraManager.GetCamera(-1), nullptr);
    EXPECT_EQ(CameraManager.FindIndex(-1), -1);

    CCamera* placed = new CCamera();
    // AddCamera stamps the given id on the camera, and the slots grow to hold 40: capacity becomes
    // 56.
    CameraManager.AddCamera(placed, 40);
    EXPECT_EQ(placed->id, 40);
    EXPECT_EQ(CameraManager.Capacity(), 56);
    CCamera* replacement = new CCamera();
    CameraManager.AddCamera(replacement, 40);  // the camera there is destroyed
    EXPECT_EQ(CameraManager.GetCamera(40), replacement);
}

TEST_F(CameraTest, RoomCopiesAreTemporaryUnlessKept)
{
    CCamera* source = Camera(1.0f, 2.0f, 300.0f, 200.0f, 15.0f);
    source->speedX = 3.0f;
    source->borderY = 9.0f;
    source->target = 4;
    source->updateScript = 7;
    // The copy gets a new id, is temporary, and carries the rectangle, angle, following settings,
    // scripts and built matrices.
    CCamera* copy = CameraManager.CloneCamera(source->id);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->id, source->id);
    EXPECT_TRUE(copy->temporary);
    EXPECT_EQ(copy->viewWidth, 300.0f);
    EXPECT_EQ(copy->angle, 15.0f);
    EXPECT_EQ(copy->speedX, 3.0f);
    EXPECT_EQ(copy->borderY, 9.0f);
    EXPECT_EQ(copy->target, 4);
    EXPECT_EQ(copy->updateScript, 7);
    ExpectMatrix(copy->viewMat, std::vector<float>(source->viewMat.m, source->viewMat.m + 16), "copied view");
    // An id with no camera gives no copy.
    EXPECT_EQ(CameraManager.CloneCamera(99), nullptr);

    source->keep = true;
    CCamera* kept = CameraManager.CloneCamera(source->id);
    const int32_t copyId = copy->id;
    const int32_t keptId = kept->id;
    room_->views[2].cameraId = keptId;
    CameraManager.BeginRoom();
    // BeginRoom makes the script instance and EndRoom frees it.
    EXPECT_NE(CameraManager.scriptInstance, nullptr);
    CameraManager.EndRoom();
    EXPECT_EQ(CameraManager.scriptInstance, nullptr);
    EXPECT_EQ(CameraManager.GetCamera(copyId), nullptr);
    // EndRoom destroyed the temporary copy but neither the copy made after keep was set, which a
    // room view also names, nor the source.
    EXPECT_EQ(CameraManager.GetCamera(keptId), kept);
    EXPECT_EQ(CameraManager.GetCamera(source->id), source);
}

TEST_F(CameraTest, ALoadedRoomGetsACameraPerView)
{
    datafile::DataFileDesc desc;
    datafile::RoomDesc r;
    r.name = "r_views";
    r.views = {{.enabled = 1, .viewX = 10, .viewY = 20, .viewW = 320, .viewH = 240, .borderX = 5, .borderY = 6,
                .speedX = 7, .speedY = -1, .follow = 3},
               {.viewW = 100, .viewH = 50}};
    desc.rooms = {r};
    CameraManager.FreeAll();
    Camera_CreateDefault();
    // Loading gives each view of the room its own camera.
    ASSERT_TRUE(Load(desc)) << Wad_LoadError();
    CRoom* room = Room_Get(0);
    ASSERT_NE(room, nullptr);
    CCamera* c = CameraManager.GetCamera(room->views[0].cameraId);
    ASSERT_NE(c, nullptr);
    // The view's camera is a new one, not the default.
    EXPECT_NE(c->id, Camera_DefaultId);
    EXPECT_EQ(c->viewX, 10.0f);
    EXPECT_EQ(c->viewHeight, 240.0f);
    EXPECT_EQ(c->borderX, 5.0f);
    EXPECT_EQ(c->speedX, 7.0f);
    EXPECT_EQ(c->speedY, -1.0f);
    EXPECT_EQ(c->target, 3);
    // Built at the centre: -(10 + 320/2) = -170.
    EXPECT_NEAR(c->viewMat.m[12], -170.0f, 1e-3f);  // built at the centre
    // The second view, given only a size, gets a camera too.
    EXPECT_NE(CameraManager.GetCamera(room->views[1].cameraId), nullptr);
    const int32_t next = CameraManager.CreateCamera()->id;
    for (const RoomView& v : room->views)
        EXPECT_NE(next, v.cameraId);
    // Cameras made afterwards take ids past those the views took.
    EXPECT_GT(next, room->views[1].cameraId);
}

TEST_F(CameraTest, SavedCamerasComeBackAtTheirIds)
{
    Camera(1.0f, 2.0f, 300.0f, 200.0f, 10.0f);
    CCamera* second = Camera(5.0f, 6.0f, 64.0f, 32.0f);
    second->beginScript = 4;
    // Marked dirty before saving; the restored camera is dirty too.
    second->dirty = true;
    CameraManager.CreateCamera();
    // The state then holds an empty slot 0, the second camera in slot 1 and the third in slot 2.
    CameraManager.DestroyCamera(0);  // an empty slot
    TestBuffer buffer;
    ASSERT_TRUE(CameraManager.WriteState(&buffer));
    // The second camera's view matrix, kept to compare after the restore.
    std::vector<float> view(second->viewMat.m, second->viewMat.m + 16);

    CameraManager.FreeAll();
    // A camera made before reading is gone after it: slot 0 comes back empty.
    CameraManager.CreateCamera();
    ASSERT_TRUE(CameraManager.ReadState(&buffer));
    // Every byte of the state is consumed.
    EXPECT_EQ(buffer.BytesLeft(), 0);
    EXPECT_EQ(CameraManager.GetCamera(0), nullptr);
    CCamera* back = CameraManager.GetCamera(1);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->viewWidth, 64.0f);
    EXPECT_EQ(back->beginScript, 4);
    EXPECT_TRUE(back->IsDirty());
    ExpectMatrix(back->viewMat, view, "restored view");
    EXPECT_NE(CameraManager.GetCamera(2), nullptr);

    // Damaged states are refused and change nothing.
    std::vector<std::vector<uint8_t>> damaged;
    damaged.push_back(std::vector<uint8_t>(buffer.bytes.begin(), buffer.bytes.end() - 3));
    damaged.push_back(buffer.bytes);
    PutU32(damaged.back(), 0, 0x7FFFFFFF);  // slot count beyond the state
    damaged.push_back(buffer.bytes);
    PutU32(damaged.back(), 12, 1000);       // slot 1's camera claims id 1000
    for (size_t i = 0; i < damaged.size(); ++i) {
        TestBuffer bad;
        bad.bytes = damaged[i];
        // Each damaged state is refused and the cameras already read stay: slot 1 is still the
        // same camera object.
        EXPECT_FALSE(CameraManager.ReadState(&bad)) << i;
        EXPECT_EQ(CameraManager.GetCamera(1), back) << i;
    }
}

}  // namespace
