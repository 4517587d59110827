// The colour fade over shared materials, camera framing, and path markers.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/backend/headless/headless_runner.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/framework/animator.h"
#include "engine/framework/tween.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "presentation/camera_controller.h"
#include "presentation/colors_controller.h"
#include "presentation/path_highlight.h"

namespace railslide {
namespace {

using engine::GridPos;
using engine::Node;
using engine::RGBA;
using engine::Vec3;

// Checks each channel against an absolute tolerance of 1e-5, because blended colours carry
// rounding error. The checks are non-fatal, so one wrong channel still lets the others report, and
// `what` names the face that failed.
void ExpectColor(const RGBA& actual, const RGBA& expected, const char* what) {
  EXPECT_NEAR(actual.r, expected.r, 1e-5f) << what;
  EXPECT_NEAR(actual.g, expected.g, 1e-5f) << what;
  EXPECT_NEAR(actual.b, expected.b, 1e-5f) << what;
  EXPECT_NEAR(actual.a, expected.a, 1e-5f) << what;
}

// Blends all four channels linearly, alpha included, without clamping `c`: 0 gives `a` and 1 gives
// `b`. Red from 0.2 to 0.9 at c = 0.25 is 0.2 + 0.7 * 0.25 = 0.375.
RGBA Mix(const RGBA& a, const RGBA& b, float c) {
  return {a.r + (b.r - a.r) * c, a.g + (b.g - a.g) * c, a.b + (b.b - a.b) * c,
          a.a + (b.a - a.a) * c};
}

// 1/16 s steps are exact in binary, so the fade's timer lands on its end time exactly.
class ColorFadeTest : public ::testing::Test {
 protected:
  ColorFadeTest() {
    // Authored fields are set before the creation step, as a scene builder sets them.
    engine.BeginConstruction();
    Node* n = engine.ActiveScene().CreateNode("Colors");
    colors = n->AddComponent<ColorsController>();
    colors->groundColor = ground;
    colors->pathColor = path;
    colors->staticColor = stat;
    // All four materials start in magenta, which no test expects, so a colour that matches must
    // have been written by the controller.
    colors->groundMaterial = engine::MakeMaterial("ground", {1, 0, 1, 1});
    colors->pathCellMaterial = engine::MakeMaterial("path", {1, 0, 1, 1});
    colors->staticCellMaterial = engine::MakeMaterial("static", {1, 0, 1, 1});
    colors->invisibleCellMaterial = engine::MakeMaterial("invisible", {1, 0, 1, 1});
    engine.EndConstruction();
    run.Step();  // fades are started from inside a frame, whose duration they count
  }
  // These getters read the material at the moment of the call, so a test sees the colour as the
  // last step left it.
  RGBA Path() const { return colors->pathCellMaterial->color; }
  RGBA Static() const { return colors->staticCellMaterial->color; }
  RGBA Invisible() const { return colors->invisibleCellMaterial->color; }
  RGBA Ground() const { return colors->groundMaterial->color; }
  // Takes the colour by value, so the fixture's constants stay as they are.
  static RGBA Alpha(RGBA c, float a) {
    c.a = a;
    return c;
  }

  // Must be declared before `run`, whose initialiser takes a reference to it. All members are
  // initialised before the constructor body runs, so the body can use the colours declared further
  // down.
  engine::Engine engine;
  engine::HeadlessRunner run{engine, 1.0 / 16};
  const RGBA ground{0.2f, 0.3f, 0.4f, 1};
  const RGBA path{0.9f, 0.8f, 0.1f, 1};
  // The only target colour with an alpha below 1, so the fade of the static face also shows
  // whether alpha is blended: halfway from the ground's 1 it is 0.75.
  const RGBA stat{0.1f, 0.6f, 0.3f, 0.5f};
  ColorsController* colors = nullptr;
};

// No fade has been started here; these colours come from the creation step and the single frame in
// the fixture's constructor.
TEST_F(ColorFadeTest, CreationStartsEveryFaceInGroundColourWithTheEmptyFaceClear) {
  EXPECT_EQ(ColorsController::instance.Get(), colors);
  ExpectColor(Path(), ground, "path");
  ExpectColor(Static(), ground, "static");
  ExpectColor(Ground(), ground, "ground");
  ExpectColor(Invisible(), Alpha(ground, 0), "invisible");
}

TEST_F(ColorFadeTest, AppearingStepsFromTheTimerBeforeEachFrameThenEndsAFrameLater) {
  int done = 0;
  // A length of 0.25 s is four steps of 1/16 s. The callback holds a reference to `done`, which
  // has to outlive the fade.
  ColorsController::AppearingAnimation(0.25f, [&] { ++done; });
  // The first step ran inside the call.
  ExpectColor(Path(), ground, "path");
  ExpectColor(Static(), ground, "static");
  // The empty face was clear after creation and becomes opaque at once, since its alpha is 1 - c
  // and c is 0 in the first step.
  ExpectColor(Invisible(), ground, "invisible");
  EXPECT_EQ(done, 0);
  for (int k = 1; k <= 4; ++k) {  // timer 1/16 .. 4/16 = 0.25, which is not above the end
    run.Step();
    // At k = 1 the factor is 0.25 and the path's red is 0.375. At k = 4 it is 1, so the end
    // colours already show while the callback is still outstanding.
    const float c = static_cast<float>(k) / 4;
    ExpectColor(Path(), Mix(ground, path, c), "path");
    ExpectColor(Static(), Mix(ground, stat, c), "static");
    ExpectColor(Invisible(), Alpha(ground, 1 - c), "invisible");
    EXPECT_EQ(done, 0) << k;
  }
  // The fifth step takes the timer above 0.25, which is what ends the fade and runs the callback.
  run.Step();
  EXPECT_EQ(done, 1);
  ExpectColor(Path(), path, "path");
  ExpectColor(Static(), stat, "static");
  ExpectColor(Invisible(), Alpha(ground, 0), "invisible");
  // Further frames show that a finished fade neither calls back again nor moves the colours of the
  // ground.
  run.Steps(3);
  EXPECT_EQ(done, 1);
  ExpectColor(Ground(), ground, "ground");
}

TEST_F(ColorFadeTest, HidingRunsTheFadeBackwardsWithoutACallback) {
  ColorsController::AppearingAnimation(0.25f, nullptr);
  // Four steps reach the end colours and the fifth closes the fade, so hiding starts with no
  // appearing fade still running.
  run.Steps(5);
  ColorsController::HideAnimation(0.25f);
  // The hiding fade also takes its first step inside the call, with a factor of 0, so the faces
  // still have their fully appeared colours.
  ExpectColor(Path(), path, "path");
  ExpectColor(Invisible(), Alpha(ground, 0), "invisible");
  // Two steps are 0.125 s, half of the 0.25 s fade: the path's red is halfway from 0.9 to 0.2, at
  // 0.55.
  run.Steps(2);
  ExpectColor(Path(), Mix(path, ground, 0.5f), "path");
  ExpectColor(Static(), Mix(stat, ground, 0.5f), "static");
  ExpectColor(Invisible(), Alpha(ground, 0.5f), "invisible");
  // Makes five steps in all, the same number that the appearing fade needs to finish.
  run.Steps(3);
  ExpectColor(Path(), ground, "path");
  ExpectColor(Static(), ground, "static");
  ExpectColor(Invisible(), ground, "invisible");
  ExpectColor(Ground(), ground, "ground");
}

// Dividing a timer of 0 by a length of 0 would give NaN, and a NaN colour fails every EXPECT_NEAR.
// The end colours have to be there when the call returns, before any frame runs.
TEST_F(ColorFadeTest, AFadeOfNoLengthGivesEndColoursNotNaN) {
  int done = 0;
  ColorsController::AppearingAnimation(0, [&] { ++done; });
  ExpectColor(Path(), path, "path");
  ExpectColor(Invisible(), Alpha(ground, 0), "invisible");
  // The callback is only required to have run once by the end of the next frame; its count is not
  // checked before that.
  run.Step();
  EXPECT_EQ(done, 1);
  ColorsController::HideAnimation(-1);  // negative: straight to the end colours
  ExpectColor(Path(), ground, "path");
  ExpectColor(Invisible(), ground, "invisible");
}

TEST_F(ColorFadeTest, WithoutAControllerTheCallbackStillRuns) {
  // `colors` must not be used after this. One frame passes before the static handle is expected to
  // read empty.
  colors->node().Destroy();
  run.Step();
  EXPECT_FALSE(ColorsController::instance);
  int done = 0;
  ColorsController::AppearingAnimation(0.2f, [&] { ++done; });
  ColorsController::HideAnimation(0.2f);
  // No frame runs after the two calls, so the callback must have been made inside
  // AppearingAnimation. Callers that wait for it are not left hanging when there is no controller.
  EXPECT_EQ(done, 1);
}

// The camera looks along +z, tilted down by `pitch`, from `height`.
class CameraFramingTest : public ::testing::Test {
 protected:
  // Sets screen size, pose and field of view within the creation step, because the controller
  // derives its height-to-width factor from the camera and the aspect by the time this returns. A
  // test that wants another factor has to set it afterwards.
  CameraController* MakeCamera(float pitch, float height, int width = 600, int screenHeight = 900) {
    engine.Input().SetScreenSize(width, screenHeight);
    engine.BeginConstruction();
    Node* n = engine.ActiveScene().CreateNode("Camera");
    n->SetPosition({0, height, -5});
    n->SetEulerAngles({pitch, 0, 0});
    n->AddComponent<engine::Camera>()->fieldOfView = 60;
    auto* controller = n->AddComponent<CameraController>();
    engine.EndConstruction();
    return controller;
  }
  engine::Engine engine;
  engine::HeadlessRunner run{engine, 0.1};
};

TEST_F(CameraFramingTest, FactorIsHeightOverTheWidthSeenAtThatDistance) {
  CameraController* c = MakeCamera(60, 8, 600, 900);
  EXPECT_EQ(CameraController::instance.Get(), c);
  EXPECT_EQ(c->cameraRef, c->node().GetComponent<engine::Camera>());
  // Width seen at distance h: 2 h tan(fov / 2) aspect.
  const float expected = 1.0f / (2.0f * std::tan(glm::radians(30.0f)) * (600.0f / 900.0f));
  EXPECT_NEAR(CameraController::heightToWidthRelation, expected, 1e-4f);
}

TEST_F(CameraFramingTest, TargetHeightFollowsTheLongerSideAndTheViewMeetsTheGroundPastTheCentre) {
  MakeCamera(55, 8);
  // Replaces the factor computed at creation, so the expected heights below do not depend on the
  // screen or the field of view.
  CameraController::heightToWidthRelation = 1.25f;
  // The height is the longer side plus 1.5, times the factor. Both 5x7 and 7x5 give (7 + 1.5) *
  // 1.25 = 10.625, and 3x3 gives 4.5 * 1.25 = 5.625.
  const struct {
    GridPos size;
    float height;
  } cases[] = {{{5, 7}, 8.5f * 1.25f}, {{7, 5}, 8.5f * 1.25f}, {{3, 3}, 4.5f * 1.25f}};
  for (const auto& c : cases) {
    // Cells sit on whole coordinates, so five of them span 0 to 4 and their centre is 5 * 0.5 -
    // 0.5 = 2. The centre's y of 3 must not be added to the camera's height.
    const Vec3 centre{static_cast<float>(c.size.x) * 0.5f - 0.5f, 3,
                      static_cast<float>(c.size.y) * 0.5f - 0.5f};
    // With `false` the camera is placed inside the call, so its position can be read without
    // running a frame.
    CameraController::Init(centre, c.size, false);
    const Vec3 p = CameraController::instance->node().Position();
    EXPECT_NEAR(p.y, c.height, 1e-4f);
    EXPECT_NEAR(p.x, centre.x, 1e-4f);
    // Follow the view axis down to the ground: it lands 1.1 beyond the board's centre.
    const Vec3 f = CameraController::instance->node().Forward();
    // Solves p.y + t * f.y = 0 for t. The camera looks down, so f.y is negative and t comes out
    // positive.
    const Vec3 ground = p + f * (-p.y / f.y);
    EXPECT_NEAR(ground.z, centre.z + 1.1f, 1e-3f);
    EXPECT_NEAR(CameraController::instance->node().EulerAngles().x, 55.0f, 1e-3f);  // tilt kept
  }
}

TEST_F(CameraFramingTest, StraightDownFramesAboveTheCentrePlusTheMargin) {
  MakeCamera(90, 8);
  CameraController::heightToWidthRelation = 1;
  // With a vertical view axis the camera needs no setback, so only the margin shifts it: z is 3 +
  // 1.1 = 4.1, and the height is (7 + 1.5) * 1 = 8.5.
  CameraController::Init({2, 0, 3}, {5, 7}, false);
  const Vec3 p = CameraController::instance->node().Position();
  EXPECT_NEAR(p.x, 2, 1e-4f);
  EXPECT_NEAR(p.y, 8.5f, 1e-4f);
  EXPECT_NEAR(p.z, 4.1f, 1e-4f);
}

TEST_F(CameraFramingTest, GlideTakesOneUnitMoveTimePerUnitAndNothingMovesWhenAlreadyThere) {
  CameraController* c = MakeCamera(90, 8);
  // High enough that the whole board shows from the classic place.
  CameraController::heightToWidthRelation = 1.5f;
  // The place Init should choose for a 5x5 board around {2, 0, 2}: y is (5 + 1.5) * 1.5 = 9.75 and
  // z is 2 + 1.1 = 3.1.
  const Vec3 target{2, 9.75f, 3.1f};
  // Ten units to cover at 0.1 s per unit make a glide of 1 s, which is ten steps of this runner.
  c->node().SetPosition(target + Vec3(10, 0, 0));
  CameraController::Init({2, 0, 2}, {5, 5}, true);
  EXPECT_EQ(engine.Tweens().ActiveCount(), 1u);
  run.Steps(9);
  EXPECT_GT(c->node().Position().x, target.x + 0.5f);
  run.Step();
  EXPECT_NEAR(c->node().Position().x, target.x, 1e-4f);
  EXPECT_NEAR(c->node().Position().z, target.z, 1e-4f);

  // Starting exactly on the target leaves no distance to cover, so no tween may be created even
  // though a glide is asked for.
  c->node().SetPosition(target);
  run.Step();
  CameraController::Init({2, 0, 2}, {5, 5}, true);
  EXPECT_EQ(engine.Tweens().ActiveCount(), 0u);
}

TEST_F(CameraFramingTest, ACameraThatIsNotTiltedDownStaysWhereItIs) {
  // A level or upward view axis never meets the ground ahead of the camera, so there is no height
  // and setback that would frame the board.
  for (float pitch : {0.0f, -20.0f}) {
    CameraController* c = MakeCamera(pitch, 8);
    const Vec3 before = c->node().Position();
    CameraController::Init({2, 0, 2}, {5, 5}, false);
    // Exact equality is intended: the position must be left alone, not recomputed to nearly the
    // same value.
    EXPECT_EQ(c->node().Position(), before) << pitch;
  }
}

// MakeCamera is not called, so Init finds no controller and has to return without starting a
// tween.
TEST_F(CameraFramingTest, NoControllerNoFault) {
  CameraController::Init({2, 0, 2}, {5, 5}, true);
  EXPECT_EQ(engine.Tweens().ActiveCount(), 0u);
}

class PathMarkerTest : public ::testing::Test {
 protected:
  // Fills the renderer list before the creation step ends, so that the dim colour written at
  // creation reaches every part. All parts share one material, while each gets its own block with
  // a base colour, which shows whether a later emission write keeps the other values.
  PathHighlight* MakeMarker(int renderers) {
    engine.BeginConstruction();
    Node* n = engine.ActiveScene().CreateNode("Marker");
    n->AddComponent<engine::Animator>();
    auto* marker = n->AddComponent<PathHighlight>();
    for (int i = 0; i < renderers; ++i) {
      auto* r = n->CreateChild("part")->AddComponent<engine::MeshRenderer>();
      r->material = material;
      engine::MaterialPropertyBlock own;
      own.SetColor(engine::MaterialPropertyBlock::kColor, {0.1f, 0.2f, 0.3f, 1});
      r->SetPropertyBlock(own);
      marker->renderers.push_back(r);
    }
    engine.EndConstruction();
    return marker;
  }
  static RGBA Emission(const engine::MeshRenderer* r) {
    return r->PropertyBlock().GetColor(engine::MaterialPropertyBlock::kEmissionColor);
  }
  engine::Engine engine;
  engine::HeadlessRunner run{engine, 0.1};
  engine::MaterialPtr material = engine::MakeMaterial("marker", {1, 1, 1, 1});
};

TEST_F(PathMarkerTest, StartsDimAndLightsThroughEachRenderersOwnBlock) {
  PathHighlight* marker = MakeMarker(3);
  for (auto* r : marker->renderers)
    ExpectColor(Emission(r), {0.57f, 0.57f, 0.57f, 1}, "dim at creation");

  // Already dim: nothing is written, so a colour set since then survives.
  engine::MaterialPropertyBlock touched;
  touched.SetColor(engine::MaterialPropertyBlock::kEmissionColor, {0, 1, 0, 1});
  // Puts a green emission in place of the dim one, as a trace that any write by the next call
  // would wipe out.
  marker->renderers[0]->SetPropertyBlock(touched);
  marker->Highlight(false);
  ExpectColor(Emission(marker->renderers[0]), {0, 1, 0, 1}, "untouched");

  // Leaves this renderer with an empty block. Lighting must then add the emission alone; a block
  // copied from a neighbour would bring a base colour with it, which the HasColor check below
  // would catch.
  marker->renderers[0]->SetPropertyBlock({});
  marker->Highlight(true);
  for (auto* r : marker->renderers) ExpectColor(Emission(r), {0.8f, 0.8f, 0.8f, 1}, "lit");
  // Each renderer keeps its other values, and the shared material is not touched.
  ExpectColor(marker->renderers[2]->PropertyBlock().GetColor(engine::MaterialPropertyBlock::kColor),
              {0.1f, 0.2f, 0.3f, 1}, "own colour kept");
  EXPECT_FALSE(
      marker->renderers[0]->PropertyBlock().HasColor(engine::MaterialPropertyBlock::kColor));
  ExpectColor(material->color, {1, 1, 1, 1}, "material");
  ExpectColor(material->emission, {0, 0, 0, 1}, "material emission");
}

TEST_F(PathMarkerTest, IndexCutsTowardsZeroUnlikeCells) {
  // The index depends only on the node's position, so no renderers are needed.
  PathHighlight* marker = MakeMarker(0);
  const struct {
    Vec3 world;
    GridPos index;
  } cases[] = {{{-0.7f, 0, 2.9f}, {0, 2}}, {{3.9f, 5, -1.2f}, {3, -1}}, {{2.5f, 0, 3.5f}, {2, 3}}};
  // Dropping the fraction turns -0.7 into 0, where rounding down would give -1, and 2.9 into 2,
  // where the nearest cell would be 3. The height of 5 in the second case plays no part.
  for (const auto& c : cases) {
    marker->node().SetPosition(c.world);
    EXPECT_EQ(marker->IndexPosition(), c.index);
  }
}

TEST_F(PathMarkerTest, DisableSwitchesOff) {
  PathHighlight* marker = MakeMarker(1);
  marker->Disable();
  EXPECT_FALSE(marker->node().ActiveSelf());
}

}  // namespace
}  // namespace railslide
