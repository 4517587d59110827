// Canvas scaling, anchored rectangles, resizes, re-parenting and the grid layout.
#include <gtest/gtest.h>

#include "engine/backend/headless/headless_runner.h"
#include "engine/core/engine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/grid_layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace engine {
namespace {

// Places rectangles under one canvas on a 540 x 960 screen and compares the resulting screen
// rectangles with worked numbers. Elements are made as children of the canvas or of each other,
// given anchors, pivot, position and size, and then read back in pixels, with y growing upwards.
// Most results are read straight after the change or after Resize; the reparenting and grid tests
// step the runner first so that a whole frame has run.
class UiLayoutTest : public ::testing::Test {
 protected:
  UiLayoutTest() {
    engine.Input().SetScreenSize(540, 960);
    Node* n = engine.ActiveScene().CreateNode("canvas");
    canvas = n->AddComponent<Canvas>();
  }
  RectTransform* Element(Node* parent, const char* name = "e") {
    return parent->CreateChild(name)->AddComponent<RectTransform>();
  }
  // Updates the input's screen size and runs the layout at once, so rectangles can be read without
  // stepping a frame.
  void Resize(int w, int h) {
    engine.Input().SetScreenSize(w, h);
    engine.Ui().UpdateLayout(w, h);
  }
  static void ExpectRect(const ScreenRect& r, Vec2 min, Vec2 max, const char* what) {
    EXPECT_NEAR(r.min.x, min.x, 1e-3f) << what;
    EXPECT_NEAR(r.min.y, min.y, 1e-3f) << what;
    EXPECT_NEAR(r.max.x, max.x, 1e-3f) << what;
    EXPECT_NEAR(r.max.y, max.y, 1e-3f) << what;
  }
  Engine engine;
  HeadlessRunner run{engine};
  Canvas* canvas = nullptr;
};

TEST_F(UiLayoutTest, AnchorsPivotAndSizePlaceTheRectangle) {
  struct Case {
    const char* name;
    Vec2 anchorMin, anchorMax, pivot, position, sizeDelta;
    Vec2 min, max;  // expected on 540 x 960
  };
  // Size is the parent's size times the anchor span, plus sizeDelta, and the pivot lands on the
  // anchor point plus position. For the top bar the width is 540 - 20 = 520 and the height 0 +
  // 100; its pivot, the middle of its top edge, is at (270, 960), giving 10..530 x 860..960.
  const Case cases[] = {
      {"centred",
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {0, 0},
       {100, 50},
       {220, 455},
       {320, 505}},
      {"top-right corner", {1, 1}, {1, 1}, {1, 1}, {-10, -20}, {80, 40}, {450, 900}, {530, 940}},
      {"bottom-left, pivot centre",
       {0, 0},
       {0, 0},
       {0.5f, 0.5f},
       {60, 30},
       {100, 40},
       {10, 10},
       {110, 50}},
      {"top bar stretched", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {-20, 100}, {10, 860}, {530, 960}},
      {"full with inset", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -40}, {20, 20}, {520, 940}},
  };
  for (const Case& c : cases) {
    RectTransform* r = Element(&canvas->node(), c.name);
    r->Set(c.anchorMin, c.anchorMax, c.pivot, c.position, c.sizeDelta);
    ExpectRect(r->GetScreenRect(), c.min, c.max, c.name);
    EXPECT_NEAR(glm::distance(r->AnchoredPosition(), c.position), 0, 1e-3f) << c.name;
  }
}

TEST_F(UiLayoutTest, ChildRectanglesFollowTheirParentAndItsScale) {
  RectTransform* panel = Element(&canvas->node(), "panel");
  panel->Pin({0.5f, 0.5f}, {0, 100}, {300, 200});  // 120..420 x 480..680
  RectTransform* label = Element(&panel->node(), "label");
  // Stretched along the panel's top edge: the width is 300 - 20 = 280, the top is at 680 - 10 =
  // 670 and the bottom 40 lower.
  label->Set({0, 1}, {1, 1}, {0.5f, 1}, {0, -10}, {-20, 40});
  ExpectRect(label->GetScreenRect(), {130, 630}, {410, 670}, "label");
  // Scaling the panel about its pivot (a punch or a pop-in) scales the child with it.
  panel->node().SetLocalScale({0.5f, 0.5f, 1});
  // Distances from the panel's centre (270, 580) are halved: the left edge goes from 130 to 270 -
  // 70 = 200 and the top from 670 to 580 + 45 = 625.
  ExpectRect(label->GetScreenRect(), {200, 605}, {340, 625}, "scaled label");
  panel->node().SetLocalScale({0, 0, 1});
  // At zero scale the label collapses onto the panel's centre, the very point tested, and still
  // must not count as hit.
  EXPECT_FALSE(label->ContainsScreenPoint({270, 580}));
}

TEST_F(UiLayoutTest, ScreenSizeScalesTheCanvasAndElementsFollowTheirAnchors) {
  RectTransform* corner = Element(&canvas->node(), "corner");
  corner->Pin({1, 1}, {-10, -10}, {80, 40});
  Resize(1080, 1920);  // twice the reference: two pixels per unit
  EXPECT_FLOAT_EQ(canvas->ScaleFactor(1080, 1920), 2.0f);
  // Offset and size both double: the right edge is 1080 - 20 = 1060 and the left 1060 - 160 = 900.
  ExpectRect(corner->GetScreenRect(), {900, 1820}, {1060, 1900}, "2x");
  // A wider screen than the reference: the corner element stays in the corner.
  Resize(960, 960);
  // Taken from the canvas, so the checks below hold for whatever factor it picks at this aspect
  // ratio.
  const float s = canvas->ScaleFactor(960, 960);
  const ScreenRect r = corner->GetScreenRect();
  EXPECT_NEAR(r.max.x, 960 - 10 * s, 1e-2f);
  EXPECT_NEAR(r.max.y, 960 - 10 * s, 1e-2f);
  EXPECT_NEAR(r.Size().x, 80 * s, 1e-2f);
  // The anchored position is in canvas units, so it stays the same when the scale changes.
  EXPECT_NEAR(glm::distance(corner->AnchoredPosition(), Vec2(-10, -10)), 0, 1e-3f);
}

TEST_F(UiLayoutTest, ReparentingKeepsTheScreenPlace) {
  // A currency icon: made at a world (screen) point outside the canvas, then put under it.
  Node* icon = engine.ActiveScene().CreateNode("icon");
  icon->AddComponent<RectTransform>()->SetSizeDelta({40, 40});
  icon->SetPosition({100, 200, 0});
  // The flag asks for the world position to be kept, and the step after it shows that a frame's
  // layout does not move the icon away.
  icon->SetParent(&canvas->node(), true);
  run.Step();
  EXPECT_NEAR(
      glm::distance(icon->GetComponent<RectTransform>()->GetScreenRect().Center(), Vec2(100, 200)),
      0, 1e-3f);
}

TEST_F(UiLayoutTest, GridPutsChildrenInRowsFromTheTop) {
  RectTransform* page = Element(&canvas->node(), "page");
  page->Pin({0.5f, 0.5f}, {0, 0}, {400, 400});  // 70..470 x 280..680
  GridLayout* grid = page->node().AddComponent<GridLayout>();
  grid->cellSize = {100, 80};
  grid->spacing = {20, 10};
  grid->columns = 3;
  std::vector<RectTransform*> buttons;
  for (int i = 0; i < 5; ++i) buttons.push_back(Element(&page->node()));
  buttons[4]->node().SetActive(false);  // inactive children take no cell
  run.Step();
  // Three columns of 100 with 20 between: 340 wide, centred; two rows of 80 with 10 between.
  ExpectRect(buttons[0]->GetScreenRect(), {100, 485}, {200, 565}, "first");
  // Columns start 100 + 20 apart, so the third begins at 100 + 2 * 120 = 340. The two rows are 170
  // high and centred on y 480, which puts the top at 565 and the second row's top at 565 - 90 =
  // 475.
  ExpectRect(buttons[2]->GetScreenRect(), {340, 485}, {440, 565}, "third");
  ExpectRect(buttons[3]->GetScreenRect(), {100, 395}, {200, 475}, "fourth, next row");
}

}  // namespace
}  // namespace engine
