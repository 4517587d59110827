// A screenshot of the demonstration scene, probed where the scene says its parts are; and the
// game's frames drawn only where they changed against the same frames drawn whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/demo_scene.h"
#include "engine/backend/headless/headless_runner.h"
#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/render_world.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "program.h"

namespace railslide::testing {
namespace {

// Compares pictures written by the real program with the same scene run headless inside the test.
// The suite runs the program once into a shared folder; each test then builds its own engine,
// steps it through as many frames, and asks it where things are and which colour they have. Two
// tests run the program again with other settings and compare the two pictures pixel by pixel.
// These constants have to agree with the size and time step spelled out as text in the program's
// arguments, or the probes would look at a different frame.
constexpr int kWidth = 540, kHeight = 960, kFrames = 30;
constexpr double kDt = 0.0333;

// Clamps first, so colours outside 0 to 1 still give a byte value; 0.5 becomes 127.5 and rounds to
// 128.
int Channel(float v) {
  return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

void ExpectNear(Pixel p, engine::RGBA expected, int tolerance, const char* what) {
  EXPECT_NEAR(p.r, Channel(expected.r), tolerance) << what;
  EXPECT_NEAR(p.g, Channel(expected.g), tolerance) << what;
  EXPECT_NEAR(p.b, Channel(expected.b), tolerance) << what;
}

// The demo scene run headless for the same frames, so the probes come from the scene itself.
class DemoScreenshot : public ::testing::Test {
 protected:
  // Runs once, before the first test of the suite. The results are static because googletest
  // builds a new fixture object for each test, and one run of the program is enough for them all.
  static void SetUpTestSuite() {
    shot_ = new TempFolder();
    std::vector<std::string> args = {"--demo",
                                     "--screenshot",
                                     shot_->File("demo.png"),
                                     "--frames",
                                     std::to_string(kFrames),
                                     "--dt",
                                     "0.0333",
                                     "--size",
                                     "540x960",
                                     "--data-dir",
                                     shot_->Path()};
    // Without an X server, Mesa renders through EGL with no display at all.
    if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // The child inherits the video driver chosen above, and so do the later runs that tests start
    // from this process.
    outcome_ = new Outcome(RunProgram(args));
  }
  static void TearDownTestSuite() {
    delete outcome_;
    delete shot_;
  }

  // Runs before each test. The screen size matches the program's window, so projected points and
  // interface rectangles come out in the picture's own pixels; the scene has to be registered
  // before it can be loaded by name.
  DemoScreenshot() {
    engine.Input().SetScreenSize(kWidth, kHeight);
    RegisterDemoScene(engine);
    engine.LoadSceneNow(kDemoSceneName);
    runner.Steps(kFrames);
  }
  // Drops the depth and keeps screen x and y, in the form PngImage::At takes.
  engine::Vec2 Project(engine::Vec3 world) {
    const engine::Vec3 s = engine.Render().MainCamera()->WorldToScreenPoint(world);
    return {s.x, s.y};
  }
  engine::Node* Find(const char* name) { return engine.ActiveScene().Find(name); }

  static TempFolder* shot_;
  static Outcome* outcome_;
  engine::Engine engine;
  // Declared after engine because it is built from a reference to it, and members are constructed
  // in the order they are declared.
  engine::HeadlessRunner runner{engine, kDt};
};
TempFolder* DemoScreenshot::shot_ = nullptr;
Outcome* DemoScreenshot::outcome_ = nullptr;

TEST_F(DemoScreenshot, IsWrittenAtTheWindowSize) {
  // Checked before the picture, so a failed run reports what the program printed instead of just a
  // missing file.
  ASSERT_EQ(outcome_->exitCode, 0) << outcome_->err;
  PngImage img(shot_->File("demo.png"));
  ASSERT_TRUE(img.Loaded());
  EXPECT_EQ(img.Width(), kWidth);
  EXPECT_EQ(img.Height(), kHeight);
}

TEST_F(DemoScreenshot, SkyIsTheCameraBackground) {
  PngImage img(shot_->File("demo.png"));
  ASSERT_TRUE(img.Loaded());
  const engine::RGBA sky = engine.Render().MainCamera()->backgroundColor;
  // At flips y: 955 is row 4 from the top, and the 780 of the next probe is row 179.
  ExpectNear(img.At({5, kHeight - 5.0f}), sky, 2, "top-left corner");
  ExpectNear(img.At({kWidth - 5.0f, kHeight - 180.0f}), sky, 2, "right, below the panel");
}

TEST_F(DemoScreenshot, BoxIsLitFromAboveAndCastsAShadow) {
  PngImage img(shot_->File("demo.png"));
  ASSERT_TRUE(img.Loaded());
  // A red cube of 0.7 standing on its tile: the sun is high, so the top face is brighter than
  // the face towards the viewer, and both read as red.
  const engine::Vec3 base = Find("ProbeBox")->Position();
  // The offsets fit a cube reaching from 0.15 to 0.85 above the node's position: this point is the
  // middle of its top, and the next is the middle of the face half a side, 0.35, towards the
  // viewer.
  const Pixel top = img.At(Project(base + engine::Vec3(0, 0.85f, 0)));
  const Pixel front = img.At(Project(base + engine::Vec3(0, 0.5f, -0.35f)));
  EXPECT_GT(top.r, top.g + 80) << "top face is red";
  EXPECT_GT(front.r, front.g + 60) << "front face is red";
  EXPECT_GT(top.r, front.r + 10) << "top face is lit more than the front";

  // The tower's shadow on the grass, found along the sun's direction, against open grass.
  const engine::Vec3 sun = engine.Render().MainLight()->node().Forward();
  const engine::Vec3 towerMid = Find("Tower")->Position() + engine::Vec3(0, 1.0f, 0);
  // Follows the sunlight from the tower's middle down to the ground at y = 0, which needs a sun
  // direction pointing downwards. With a height of 1 and sun.y of -0.8 the factor is 1.25, and 1 +
  // 1.25 * -0.8 = 0.
  const engine::Vec3 shadow = towerMid + sun * (towerMid.y / -sun.y);
  const Pixel shaded = img.At(Project(shadow));
  const Pixel open = img.At(Project({-1.3f, 0, 0.6f}));
  // The shaded spot must be at least a fifth darker: open grass of luma 120 gives a limit of 96.
  EXPECT_LT(shaded.Luma(), open.Luma() * 8 / 10) << "shadow at " << shadow.x << ", " << shadow.z;
  EXPECT_GT(shaded.g, shaded.r) << "still grass, only darker";
}

TEST_F(DemoScreenshot, TitleTextIsDrawnInItsRectangle) {
  PngImage img(shot_->File("demo.png"));
  ASSERT_TRUE(img.Loaded());
  const engine::ScreenRect r =
      Find("Title")->GetComponent<engine::RectTransform>()->GetScreenRect();
  const engine::RGBA ink = Find("Title")->GetComponent<engine::Text>()->color;
  const engine::RGBA paper = Find("TopPanel")->GetComponent<engine::Image>()->color;
  int inked = 0, blank = 0, total = 0;
  // Starts a pixel inside the rectangle and takes every second pixel both ways, about a quarter of
  // them all.
  for (int y = static_cast<int>(r.min.y) + 1; y < static_cast<int>(r.max.y); y += 2) {
    for (int x = static_cast<int>(r.min.x) + 1; x < static_cast<int>(r.max.x); x += 2) {
      const Pixel p = img.At({static_cast<float>(x), static_cast<float>(y)});
      // The three channel differences are added up, so a pixel may be off by 13 in each and still
      // match (39 is below 40). Smoothed glyph edges that lie between the two colours can match
      // neither, yet they count in total.
      auto close = [&](engine::RGBA c) {
        return std::abs(p.r - Channel(c.r)) + std::abs(p.g - Channel(c.g)) +
                   std::abs(p.b - Channel(c.b)) <
               40;
      };
      inked += close(ink);
      blank += close(paper);
      ++total;
    }
  }
  EXPECT_GT(inked, total / 10) << "glyphs cover part of the label";
  EXPECT_GT(blank, total / 5) << "and leave the panel showing between them";
}

TEST_F(DemoScreenshot, HalfTransparentImageBlendsHalfWay) {
  PngImage img(shot_->File("demo.png"));
  ASSERT_TRUE(img.Loaded());
  const engine::ScreenRect r =
      Find("AlphaPatch")->GetComponent<engine::RectTransform>()->GetScreenRect();
  const engine::RGBA over = Find("AlphaPatch")->GetComponent<engine::Image>()->color;
  const engine::RGBA under = Find("TopPanel")->GetComponent<engine::Image>()->color;
  // The plain average below is the right blend just for an alpha of one half, so another value in
  // the scene stops the test here. Red 1.0 over red 0.2 gives 0.6, which is 153 in the picture.
  ASSERT_FLOAT_EQ(over.a, 0.5f);
  const engine::RGBA expected{(over.r + under.r) / 2, (over.g + under.g) / 2,
                              (over.b + under.b) / 2, 1};
  ExpectNear(img.At(r.Center()), expected, 3, "patch centre");
  // Three tenths of the size right of the centre and below it, y being up; the edges are at five
  // tenths, so the probe is still on the patch.
  ExpectNear(img.At(r.Center() + engine::Vec2(r.Size().x * 0.3f, -r.Size().y * 0.3f)), expected, 3,
             "patch corner area");
}

TEST_F(DemoScreenshot, DesktopGlAndGlEsDrawTheSameFrame) {
  // One shader source serves both context kinds; only the version line differs.
  PngImage es(shot_->File("demo.png"));
  ASSERT_TRUE(es.Loaded());
  // The setting reaches the child through the environment it inherits from this process.
  setenv("RAILSLIDE_GL", "gl", 1);
  const Outcome o = RunProgram({"--demo", "--screenshot", shot_->File("gl.png"), "--frames",
                                std::to_string(kFrames), "--dt", "0.0333", "--size", "540x960",
                                "--data-dir", shot_->Path()});
  // Unset before the first check on the new run, because a failing ASSERT leaves the test at once
  // and would pass the setting on to later runs.
  unsetenv("RAILSLIDE_GL");
  ASSERT_EQ(o.exitCode, 0) << o.err;
  // Shows that the second run really had a desktop context; otherwise two pictures from the same
  // kind could agree and prove nothing.
  EXPECT_NE(o.err.find("Core Profile"), std::string::npos) << o.err;
  PngImage gl(shot_->File("gl.png"));
  ASSERT_TRUE(gl.Loaded());
  long diff = 0;
  // Every third pixel both ways gives 180 * 320 = 57600 samples, or 172800 channel values, so the
  // differences may add up to just under 172800.
  for (int y = 0; y < kHeight; y += 3) {
    for (int x = 0; x < kWidth; x += 3) {
      const Pixel a = es.At({static_cast<float>(x), static_cast<float>(y)});
      const Pixel b = gl.At({static_cast<float>(x), static_cast<float>(y)});
      diff += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
    }
  }
  EXPECT_LT(static_cast<double>(diff) / ((kWidth / 3) * (kHeight / 3) * 3), 1.0)
      << "mean difference per channel";
}

// Half the pixels for the 3-D scene: the same frame, a little softer, and not the same pixels.
TEST_F(DemoScreenshot, RenderScaleDrawsTheSameFrameSofter) {
  PngImage full(shot_->File("demo.png"));
  ASSERT_TRUE(full.Loaded());
  const Outcome o = RunProgram({"--demo", "--screenshot", shot_->File("half.png"), "--frames",
                                std::to_string(kFrames), "--dt", "0.0333", "--size", "540x960",
                                "--render-scale", "0.5", "--data-dir", shot_->Path()});
  ASSERT_EQ(o.exitCode, 0) << o.err;
  PngImage half(shot_->File("half.png"));
  ASSERT_TRUE(half.Loaded());
  ASSERT_EQ(half.Width(), kWidth);
  long diff = 0, differing = 0;
  for (int y = 0; y < kHeight; y += 3) {
    for (int x = 0; x < kWidth; x += 3) {
      const Pixel a = full.At({static_cast<float>(x), static_cast<float>(y)});
      const Pixel b = half.At({static_cast<float>(x), static_cast<float>(y)});
      const int d = std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
      diff += d;
      // Counts changed samples whatever the size of the change, which the mean alone could hide.
      differing += d > 0 ? 1 : 0;
    }
  }
  const double samples = (kWidth / 3) * (kHeight / 3);
  // The two limits work against each other: the pictures must stay close on average, yet more than
  // 0.5 % of the 57600 samples, 288, must differ, or the scale option had no visible effect.
  EXPECT_LT(static_cast<double>(diff) / (samples * 3), 4.0) << "mean difference per channel";
  EXPECT_GT(static_cast<double>(differing) / samples, 0.005) << "the scene was not drawn smaller";
  const Pixel sky = half.At({kWidth * 0.5f, kHeight - 5.0f});
  const Pixel fullSky = full.At({kWidth * 0.5f, kHeight - 5.0f});
  EXPECT_NEAR(sky.r, fullSky.r, 2);
  EXPECT_NEAR(sky.b, fullSky.b, 2);
}

TEST_F(DemoScreenshot, PicturesHaveTheirShapeNotTheirRectangle) {
  PngImage img(shot_->File("demo.png"));
  ASSERT_TRUE(img.Loaded());
  engine::Node* star = Find("Star");
  const engine::ScreenRect r = star->GetComponent<engine::RectTransform>()->GetScreenRect();
  const engine::RGBA fill = star->GetComponent<engine::Image>()->color;
  const Pixel centre = img.At(r.Center());
  // Eight hundredths of the way in from the rectangle's lower left corner, a place the star's
  // outline leaves uncovered.
  const Pixel corner = img.At(r.min + r.Size() * 0.08f);
  ExpectNear(centre, fill, 20, "inside the star (its bar is slightly see-through)");
  EXPECT_GT(std::abs(corner.b - Channel(fill.b)), 80)
      << "the rectangle's corner is outside the star";
}

// Rounded panels and pictures are drawn by different shader variants; each must still cut its
// corners and fill its edge.
TEST_F(DemoScreenshot, RoundedPanelsCutTheirCornersAndFillTheirEdges) {
  PngImage img(shot_->File("demo.png"));
  ASSERT_TRUE(img.Loaded());
  for (const char* name : {"TopPanel", "SpinButton"}) {
    // Names the element in each failure message, as both go through the same checks.
    SCOPED_TRACE(name);
    engine::Node* node = Find(name);
    ASSERT_NE(node, nullptr);
    const engine::ScreenRect r = node->GetComponent<engine::RectTransform>()->GetScreenRect();
    const engine::RGBA fill = node->GetComponent<engine::Image>()->color;
    // Scales with the shorter side: a panel 100 pixels high is probed 3 pixels in from its left
    // edge, half way up and so away from the rounded corners.
    const float inset = std::min(r.Size().x, r.Size().y) * 0.03f;
    const Pixel edge = img.At({r.min.x + inset, r.Center().y});
    // Just inside the rectangle's lower left corner, where the rounding should let the background
    // show.
    const Pixel corner = img.At(r.min + engine::Vec2(1.5f, 1.5f));
    ExpectNear(edge, fill, 12, "inside the panel's straight edge");
    EXPECT_GT(std::abs(corner.r - Channel(fill.r)) + std::abs(corner.g - Channel(fill.g)) +
                  std::abs(corner.b - Channel(fill.b)),
              60)
        << "the rectangle's corner is outside the rounded panel";
  }
}

// Autoplay on level 120, a 7 x 7 board: tiles have slid and one is sliding, the move counter has
// changed and the hint arrow pulses. A frame that redrew only what changed must show what drawing
// every pixel shows; the kept interface layer may round a blended pixel by one step.
TEST(KeptFrames, DrawWhatAFullRedrawDraws) {
  TempFolder dir;
  if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
  const auto shoot = [&](const char* name, bool full) {
    if (full) setenv("RAILSLIDE_FULL_REDRAW", "1", 1);
    const Outcome o = RunProgram({"--level", "120", "--autoplay", "--seed", "7", "--frames", "225",
                                  "--dt", "0.0333", "--size", "540x960", "--screenshot",
                                  dir.File(name), "--data-dir", dir.File(name) + ".data"});
    unsetenv("RAILSLIDE_FULL_REDRAW");
    EXPECT_EQ(o.exitCode, 0) << o.err;
  };
  shoot("kept.png", false);
  shoot("full.png", true);
  PngImage kept(dir.File("kept.png")), full(dir.File("full.png"));
  ASSERT_TRUE(kept.Loaded());
  ASSERT_TRUE(full.Loaded());
  int worst = 0, off = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const engine::Vec2 at{static_cast<float>(x), static_cast<float>(y)};
      const Pixel a = kept.At(at), b = full.At(at);
      const int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
      worst = std::max(worst, d);
      off += d > 1 ? 1 : 0;
    }
  }
  EXPECT_EQ(off, 0) << "pixels off by more than one step; the worst by " << worst;
}

}  // namespace
}  // namespace railslide::testing
