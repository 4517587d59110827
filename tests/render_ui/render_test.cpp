// Camera conversions and handedness, mesh winding, shared materials, property blocks, trails.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/backend/headless/headless_runner.h"
#include "engine/core/engine.h"
#include "engine/framework/tween.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_world.h"
#include "engine/render/trail_renderer.h"

namespace engine {
namespace {

class RenderTest : public ::testing::Test {
 protected:
  RenderTest() { engine.Input().SetScreenSize(540, 960); }
  Camera* MakeCamera(Vec3 position, Vec3 euler) {
    Node* n = engine.ActiveScene().CreateNode("camera");
    n->SetPosition(position);
    n->SetEulerAngles(euler);
    return n->AddComponent<Camera>();
  }
  Engine engine;
  HeadlessRunner run{engine, 0.1};
};

TEST_F(RenderTest, ScreenAndWorldPointsRoundTrip) {
  Camera* cam = MakeCamera({2, 9, -4}, {55, 20, 0});
  for (const Vec3 screen :
       {Vec3(0, 0, 5), Vec3(540, 960, 12), Vec3(100, 700, 3.5f), Vec3(270, 480, 9)}) {
    const Vec3 world = cam->ScreenToWorldPoint(screen);
    const Vec3 back = cam->WorldToScreenPoint(world);
    EXPECT_NEAR(back.x, screen.x, 1e-2f);
    EXPECT_NEAR(back.y, screen.y, 1e-2f);
    EXPECT_NEAR(back.z, screen.z, 1e-4f);
  }
  // The screen centre lies on the view axis.
  const Vec3 centre = cam->ScreenToWorldPoint({270, 480, 10});
  const Vec3 expected = cam->node().Position() + cam->node().Forward() * 10.0f;
  EXPECT_NEAR(glm::distance(centre, expected), 0.0f, 1e-4f);
}

TEST_F(RenderTest, AShiftedLensMovesTheDrawnImageAndTheScreenPointsAlike) {
  Camera* cam = MakeCamera({1, 6, -5}, {30, 10, 0});
  for (const Vec2 shift : {Vec2(0, 0), Vec2(0.3f, -0.2f), Vec2(-0.5f, 0.4f)}) {
    SCOPED_TRACE(shift.x);
    cam->lensShift = shift;
    // Where the drawing puts a point, through the matrices the renderer uses.
    const Mat4 clip = cam->ProjectionMatrix(540.0f / 960.0f) * cam->ViewMatrix();
    for (const Vec3 world : {Vec3(0, 0, 0), Vec3(3, 1, 2), Vec3(-2, 0.5f, 4)}) {
      const glm::vec4 c = clip * glm::vec4(world, 1.0f);
      const Vec3 screen = cam->WorldToScreenPoint(world);
      EXPECT_NEAR(screen.x, (c.x / c.w + 1) * 270.0f, 1e-2f);
      EXPECT_NEAR(screen.y, (c.y / c.w + 1) * 480.0f, 1e-2f);
      const Vec3 back = cam->ScreenToWorldPoint(screen);
      EXPECT_NEAR(glm::distance(back, world), 0.0f, 1e-3f);
    }
    // The view's axis lands where the shift says.
    const Vec3 axis = cam->WorldToScreenPoint(cam->node().Position() + cam->node().Forward());
    EXPECT_NEAR(axis.x, (shift.x + 1) * 270.0f, 1e-2f);
    EXPECT_NEAR(axis.y, (shift.y + 1) * 480.0f, 1e-2f);
  }
}

TEST_F(RenderTest, CameraLookingDownSpansTheWidthItsFieldOfViewGives) {
  // A camera straight down at height h: the screen spans 2 h tan(fov / 2) x aspect across x.
  Camera* cam = MakeCamera({0, 10, 0}, {90, 0, 0});
  cam->fieldOfView = 60;
  const Vec3 p0 = cam->ScreenToWorldPoint({0, 0, 10});
  const Vec3 p1 = cam->ScreenToWorldPoint({540, 960, 10});
  const float width = 2 * 10 * std::tan(glm::radians(30.0f)) * 540.0f / 960.0f;
  EXPECT_NEAR(p1.x - p0.x, width, 1e-3f);
  EXPECT_NEAR(p0.y, 0.0f, 1e-4f);
  EXPECT_GT(p1.z, p0.z);  // screen up is world +z (grid up, away from the player)
}

TEST_F(RenderTest, BoardIsNotMirrored) {
  // A board camera behind and above, pitched down: grid +x is screen right, grid +y is screen up.
  Camera* cam = MakeCamera({2, 8, -3}, {60, 0, 0});
  const Vec3 origin = cam->WorldToScreenPoint({2, 0, 2});
  const Vec3 right = cam->WorldToScreenPoint({3, 0, 2});
  const Vec3 up = cam->WorldToScreenPoint({2, 0, 3});
  EXPECT_GT(right.x, origin.x + 1);
  EXPECT_NEAR(right.y, origin.y, 1.0f);
  EXPECT_GT(up.y, origin.y + 1);
  EXPECT_NEAR(up.x, origin.x, 1e-2f);
  // A positive turn about y carries the camera's view from +z towards +x.
  Camera* turned = MakeCamera({0, 0, 0}, {0, 90, 0});
  EXPECT_NEAR(turned->WorldToScreenPoint({5, 0, 0}).x, 270.0f, 1e-2f);
}

// Signed area on screen: positive when the corners run counter-clockwise (y up).
float ScreenArea(const Camera& cam, Vec3 a, Vec3 b, Vec3 c) {
  const Vec3 sa = cam.WorldToScreenPoint(a), sb = cam.WorldToScreenPoint(b),
             sc = cam.WorldToScreenPoint(c);
  return (sb.x - sa.x) * (sc.y - sa.y) - (sc.x - sa.x) * (sb.y - sa.y);
}

TEST_F(RenderTest, FacesTowardsTheCameraWindCounterClockwiseOnScreen) {
  // What a backend culls must be exactly the faces turned away from the viewer.
  Camera* cam = MakeCamera({1.5f, 4, -5}, {35, -10, 0});
  struct Case {
    const char* name;
    std::function<void(MeshBuilder&)> build;
  };
  const Case cases[] = {
      {"box",
       [](MeshBuilder& b) {
         b.Box({0, 0.5f, 0}, {1, 1, 2});
       }},
      {"cylinder",
       [](MeshBuilder& b) {
         b.Cylinder({0, 0, 0}, 0.5f, 1, 7);
       }},
      {"cone",
       [](MeshBuilder& b) {
         b.Cone({0, 0, 0}, 0.6f, 0.2f, 1, 6);
       }},
      {"sphere",
       [](MeshBuilder& b) {
         b.Sphere({0, 0, 0}, 0.7f, 5, 8);
       }},
      {"mirrored box",
       [](MeshBuilder& b) {
         b.SetTransform(glm::scale(Mat4(1), Vec3(-1, 1, 1))).Box({0, 0, 0}, {1, 1, 1});
       }},
  };
  for (const Case& c : cases) {
    MeshBuilder b(c.name);
    c.build(b);
    const MeshPtr mesh = b.Build();
    ASSERT_GT(mesh->TriangleCount(), 0u) << c.name;
    for (size_t i = 0; i < mesh->indices.size(); i += 3) {
      const MeshVertex& va = mesh->vertices[mesh->indices[i]];
      const Vec3 a = va.position, bb = mesh->vertices[mesh->indices[i + 1]].position,
                 cc = mesh->vertices[mesh->indices[i + 2]].position;
      const Vec3 toCamera = cam->node().Position() - (a + bb + cc) / 3.0f;
      const float facing = glm::dot(va.normal, toCamera);
      if (std::fabs(facing) < 1e-3f) continue;
      EXPECT_EQ(ScreenArea(*cam, a, bb, cc) > 0, facing > 0) << c.name << " triangle " << i / 3;
    }
  }
}

TEST_F(RenderTest, ArcRunsFromItsStartHeadingToItsEnd) {
  const MeshPtr arc = MeshBuilder().Arc({0, 0, 0}, 0.5f, 0.1f, 0.05f, 0, 90, 6).Build();
  Vec3 lo, hi;
  arc->Bounds(lo, hi);
  // A quarter from +z (0 degrees) to +x (90): only the +x, +z quadrant.
  EXPECT_NEAR(lo.x, 0, 1e-4f);
  EXPECT_NEAR(lo.z, 0, 1e-4f);
  EXPECT_NEAR(hi.x, 0.55f, 1e-4f);
  EXPECT_NEAR(hi.z, 0.55f, 1e-4f);
}

TEST_F(RenderTest, SharedMaterialRecoloursEveryUserAndBlocksStayPerRenderer) {
  const MaterialPtr path = MakeMaterial("path", {0.2f, 0.2f, 0.2f, 1});
  MeshRenderer* a = engine.ActiveScene().CreateNode("a")->AddComponent<MeshRenderer>();
  MeshRenderer* b = engine.ActiveScene().CreateNode("b")->AddComponent<MeshRenderer>();
  a->material = b->material = path;
  path->color = {0.9f, 0.5f, 0.1f, 0.5f};
  EXPECT_EQ(a->EffectiveColor(), path->color);
  EXPECT_EQ(b->EffectiveColor(), path->color);

  MaterialPropertyBlock block;
  a->GetPropertyBlock(block);
  EXPECT_TRUE(block.IsEmpty());
  block.SetColor("_EmissionColor", {0.8f, 0.8f, 0.8f, 1});
  EXPECT_EQ(a->EffectiveEmission(), (RGBA{0, 0, 0, 1}));  // not applied until written back
  a->SetPropertyBlock(block);
  EXPECT_EQ(a->EffectiveEmission(), (RGBA{0.8f, 0.8f, 0.8f, 1}));
  EXPECT_EQ(b->EffectiveEmission(), path->emission);
  EXPECT_EQ(path->emission, (RGBA{0, 0, 0, 1}));

  // Reading the block back and changing one value keeps the others.
  block.Clear();
  a->GetPropertyBlock(block);
  block.SetColor("_Color", {1, 0, 0, 1});
  a->SetPropertyBlock(block);
  EXPECT_EQ(a->EffectiveEmission(), (RGBA{0.8f, 0.8f, 0.8f, 1}));
  EXPECT_EQ(a->EffectiveColor(), (RGBA{1, 0, 0, 1}));
  EXPECT_EQ(path->color, (RGBA{0.9f, 0.5f, 0.1f, 0.5f}));
}

TEST_F(RenderTest, ComponentsAreInTheRenderWorldExactlyWhileActive) {
  RenderWorld& world = engine.Render();
  Node* parent = engine.ActiveScene().CreateNode("parent");
  Node* child = parent->CreateChild("child");
  MeshRenderer* r = child->AddComponent<MeshRenderer>();
  TrailRenderer* t = child->AddComponent<TrailRenderer>();
  child->AddComponent<Light>();
  EXPECT_EQ(world.MeshRenderers().size(), 1u);
  parent->SetActive(false);
  EXPECT_TRUE(world.MeshRenderers().empty());
  EXPECT_TRUE(world.Trails().empty());
  EXPECT_EQ(world.MainLight(), nullptr);
  parent->SetActive(true);
  r->SetEnabled(false);
  EXPECT_TRUE(world.MeshRenderers().empty());
  EXPECT_EQ(world.Trails().size(), 1u);
  EXPECT_EQ(world.Trails()[0], t);
  child->Destroy();
  run.Step();
  EXPECT_TRUE(world.Trails().empty());
  EXPECT_EQ(world.MainLight(), nullptr);

  Camera* first = MakeCamera({}, {});
  Camera* second = MakeCamera({}, {});
  EXPECT_EQ(world.MainCamera(), first);
  second->depth = -1;
  EXPECT_EQ(world.MainCamera(), second);
}

TEST_F(RenderTest, TrailRecordsMovementFadesWithAgeAndClears) {
  Node* rider = engine.ActiveScene().CreateNode("rider");
  TrailRenderer* trail = rider->AddComponent<TrailRenderer>();
  trail->time = 0.35f;
  trail->startColor = {1, 1, 1, 1};
  trail->endColor = {1, 1, 1, 0};
  Tweens::Move(*rider, {10, 0, 0}, 1.0f);  // one unit per 0.1 s frame
  run.Steps(3);
  ASSERT_EQ(trail->PositionCount(), 3u);
  EXPECT_EQ(trail->Points().front().position, Vec3(1, 0, 0));  // recorded after the tween moved it
  EXPECT_EQ(trail->Head(), Vec3(3, 0, 0));
  run.Steps(3);
  // Only points at most 0.35 s old remain: recorded at 0.3, 0.4, 0.5 and 0.6 s.
  ASSERT_EQ(trail->PositionCount(), 4u);
  EXPECT_EQ(trail->Points().front().position, Vec3(3, 0, 0));
  EXPECT_NEAR(trail->ColorAt(trail->AgeOf(trail->Points().front())).a, 1 - 0.3f / 0.35f, 1e-4f);
  EXPECT_NEAR(trail->ColorAt(trail->AgeOf(trail->Points().back())).a, 1, 1e-6f);

  trail->Clear();
  EXPECT_EQ(trail->PositionCount(), 0u);
  EXPECT_FALSE(trail->HasHead());
  run.Step();
  ASSERT_EQ(trail->PositionCount(), 1u);  // a new ribbon, not a line back to the old one
  EXPECT_EQ(trail->Points()[0].position, Vec3(7, 0, 0));

  // Standing still adds nothing, so the ribbon shrinks away behind a stopped rider.
  run.Steps(3);
  EXPECT_EQ(trail->PositionCount(), 4u);
  run.Steps(10);
  ASSERT_EQ(trail->PositionCount(), 1u);  // nothing but where it stands: a ribbon of no length
  EXPECT_EQ(trail->Points()[0].position, Vec3(10, 0, 0));
  EXPECT_LE(trail->AgeOf(trail->Points()[0]), trail->time);
}

}  // namespace
}  // namespace engine
