// Presses through the headless runner: hit order, buttons, pointer-down handlers, groups, fades.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/backend/headless/headless_runner.h"
#include "engine/core/engine.h"
#include "engine/ui/alpha_group.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/pointer_down_handler.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_fade.h"
#include "engine/ui/ui_system.h"

namespace engine {
namespace {

// Feeds simulated mouse and touch input to a headless engine and checks which UI element reacts,
// in what order and on which frame. Buttons, tap areas and an update probe append lines to the
// vector that g_log points at. The fixture sets g_log to its own log before it builds nodes and
// resets it on destruction, so the pointer is valid only while a fixture lives. Tests queue input,
// step the runner, then read the log; the last two look at draw items and fading alpha instead.
std::vector<std::string>* g_log = nullptr;

// Clicks, presses and updates go to one shared log, so tests see their order.
class Recorder : public Component {
 public:
  void Clicked() { g_log->push_back(node().name + " click"); }
};

// Logs on the press itself, while a button's Recorder logs a click on release. The suffix tells
// them apart when both kinds share a log.
class TapArea : public Component, public PointerDownHandler {
 public:
  void OnPointerDown() override { g_log->push_back(node().name + " down"); }
};

// Logs from the update phase when the input reports a mouse press, so the place of its line shows
// whether the UI reacted earlier in the frame.
class UpdateProbe : public Component {
 public:
  void OnUpdate() override {
    if (Engine::Current().Input().MouseButtonDown()) g_log->push_back("update");
  }
};

class UiInputTest : public ::testing::Test {
 protected:
  UiInputTest() {
    g_log = &log;
    engine.Input().SetScreenSize(540, 960);
    canvasNode = engine.ActiveScene().CreateNode("canvas");
    canvasNode->AddComponent<Canvas>();
  }
  ~UiInputTest() override { g_log = nullptr; }

  // A 200 x 100 button centred at `center` (screen pixels on the reference screen).
  Button* MakeButton(Node* parent, const std::string& name, Vec2 center) {
    Node* n = parent->CreateChild(name);
    // The anchor is the middle of the 540 x 960 canvas, so the pixel centre becomes an offset from
    // (270, 480). A centre of (270, 200) gives (0, -280) and covers 170..370 x 150..250.
    n->AddComponent<RectTransform>()->Pin({0.5f, 0.5f}, center - Vec2(270, 480), {200, 100});
    n->AddComponent<Image>();
    Button* b = n->AddComponent<Button>();
    // The Recorder sits on the button's own node, so the logged name is the button's.
    b->onClick.Add(n->AddComponent<Recorder>(), &Recorder::Clicked);
    return b;
  }
  Node* MakeTapArea(Node* parent, const std::string& name, Vec2 center) {
    Node* n = parent->CreateChild(name);
    n->AddComponent<RectTransform>()->Pin({0.5f, 0.5f}, center - Vec2(270, 480), {200, 100});
    // There is no Image here: the handler alone has to make the rectangle take presses.
    n->AddComponent<TapArea>();
    return n;
  }

  std::vector<std::string> log;
  Engine engine;
  // Built from the engine, so it must be declared after it: members are constructed in declaration
  // order and destroyed in reverse.
  HeadlessRunner run{engine};
  Node* canvasNode = nullptr;
};

TEST_F(UiInputTest, TapClicksTheButtonOnRelease) {
  MakeButton(canvasNode, "play", {270, 480});
  // A tap takes two frames, the press in the first and the release in the second.
  run.Tap({300, 500});
  run.Step();
  EXPECT_TRUE(log.empty());  // press only
  run.Step();
  EXPECT_EQ(log, (std::vector<std::string>{"play click"}));
  run.Steps(3);
  EXPECT_EQ(log.size(), 1u);
}

TEST_F(UiInputTest, ReleaseElsewhereOrOnAnotherButtonDoesNotClick) {
  MakeButton(canvasNode, "a", {270, 480});
  MakeButton(canvasNode, "b", {270, 200});
  // MouseDrag returns the number of frames to run, which goes straight to Steps. Button a covers y
  // 430..530 and b covers 150..250, so y 800 is outside both.
  run.Steps(run.MouseDrag({270, 480}, {270, 800}));  // dragged off
  run.Steps(run.MouseDrag({270, 480}, {270, 200}));  // dragged onto the other button
  EXPECT_TRUE(log.empty());
  run.Steps(run.MouseDrag({200, 470}, {330, 500}));  // moved but released inside
  EXPECT_EQ(log, (std::vector<std::string>{"a click"}));
}

TEST_F(UiInputTest, TopmostElementTakesThePress) {
  // Later siblings draw over earlier ones; a higher canvas over both; a label inside a button
  // passes the press to the button.
  MakeTapArea(canvasNode, "under", {270, 480});
  // Covers x 200..400 while the area below covers 170..370, so x 290 hits both and x 190 only the
  // lower one.
  Button* over = MakeButton(canvasNode, "over", {300, 480});
  Node* label = over->node().CreateChild("label");
  label->AddComponent<RectTransform>()->Stretch();
  // The label fills the button and is made a hit target, so the press lands on it first and has to
  // be passed up to the parent.
  label->AddComponent<Text>()->raycastTarget = true;
  run.Tap({290, 480});
  run.Steps(2);
  run.Tap({190, 480});  // only the lower one is there
  run.Steps(2);
  EXPECT_EQ(log, (std::vector<std::string>{"over click", "under down"}));

  log.clear();
  Node* top = engine.ActiveScene().CreateNode("top canvas");
  // The higher sorting order has to win over everything on the first canvas, whatever the order of
  // siblings there.
  top->AddComponent<Canvas>()->sortingOrder = 1;
  MakeTapArea(top, "overlay", {270, 480});
  canvasNode->GetComponent<Canvas>()->sortingOrder = 0;
  run.Tap({290, 480});
  run.Steps(2);
  EXPECT_EQ(log, (std::vector<std::string>{"overlay down"}));
}

TEST_F(UiInputTest, PointerDownFiresOnThePressFrameBeforeUpdates) {
  MakeTapArea(canvasNode, "tap", {270, 480});
  engine.ActiveScene().CreateNode("probe")->AddComponent<UpdateProbe>();
  // Only the press is queued, so one step covers it and both log lines come from the same frame.
  run.MouseDown({270, 480});
  run.Step();
  EXPECT_EQ(log, (std::vector<std::string>{"tap down", "update"}));
}

TEST_F(UiInputTest, TouchesPressLikeTheMouse) {
  MakeButton(canvasNode, "b", {270, 480});
  run.Steps(run.TouchDrag({250, 470}, {260, 490}, 2, 7));
  EXPECT_EQ(log, (std::vector<std::string>{"b click"}));
  // A finger down and up within one frame is still a tap.
  run.TouchBegin(8, {270, 480});
  // No step lies between begin and end, so a single frame has to handle both the press and the
  // release.
  run.TouchEnd(8, {270, 480});
  run.Step();
  EXPECT_EQ(log, (std::vector<std::string>{"b click", "b click"}));
}

TEST_F(UiInputTest, GroupsGateAndPassPresses) {
  MakeTapArea(canvasNode, "behind", {270, 480});
  Node* panel = canvasNode->CreateChild("panel");
  panel->AddComponent<RectTransform>()->Stretch();
  AlphaGroup* group = panel->AddComponent<AlphaGroup>();
  // The panel is a later sibling of the tap area, so this button lies in front of it at the same
  // place.
  Button* button = MakeButton(panel, "front", {270, 480});

  struct Case {
    const char* name;
    float alpha;
    bool groupInteractable, buttonInteractable;
    std::vector<std::string> expected;
  };
  // An empty list means the press was blocked, not passed on. Zero alpha takes the group out of
  // the hit test and the area behind gets the press, while a group or button that is merely not
  // interactable still stops it.
  const Case cases[] = {
      {"visible and interactable", 1, true, true, {"front click"}},
      {"half faded still works", 0.5f, true, true, {"front click"}},
      {"transparent lets it through", 0, true, true, {"behind down"}},
      {"group not interactable swallows", 1, false, true, {}},
      {"locked button swallows", 1, true, false, {}},
  };
  for (const Case& c : cases) {
    log.clear();
    group->alpha = c.alpha;
    group->interactable = c.groupInteractable;
    button->interactable = c.buttonInteractable;
    run.Tap({270, 480});
    run.Steps(2);
    EXPECT_EQ(log, c.expected) << c.name;
  }
  // Pressed while accepting, released after the group shut: no click.
  log.clear();
  group->alpha = 1;
  group->interactable = true;
  // The last case left the button locked, so it is unlocked before the press.
  button->interactable = true;
  run.MouseDown({270, 480});
  run.Step();
  EXPECT_TRUE(button->IsPressed());
  // Whether the click is accepted is decided again at release. The pressed state must end even
  // though no click follows.
  group->interactable = false;
  run.MouseUp({270, 480});
  run.Step();
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(button->IsPressed());
}

TEST_F(UiInputTest, InactiveOrDisabledElementsAreNotThere) {
  MakeTapArea(canvasNode, "behind", {270, 480});
  Button* b = MakeButton(canvasNode, "front", {270, 480});
  b->node().SetActive(false);
  run.Tap({270, 480});
  run.Steps(2);
  b->node().SetActive(true);
  // The button is active again, so only the disabled canvas can stop the second tap. It hides the
  // area behind as well, which leaves one line in the log.
  canvasNode->GetComponent<Canvas>()->SetEnabled(false);
  run.Tap({270, 480});
  run.Steps(2);
  EXPECT_EQ(log, (std::vector<std::string>{"behind down"}));
}

TEST_F(UiInputTest, DrawListCarriesGroupAlphaInDrawOrder) {
  Node* panel = canvasNode->CreateChild("panel");
  panel->AddComponent<RectTransform>()->Stretch();
  panel->AddComponent<AlphaGroup>()->alpha = 0.5f;
  Image* back = panel->AddComponent<Image>();
  back->color = {1, 0, 0, 0.8f};
  Node* star = panel->CreateChild("star");
  star->AddComponent<RectTransform>()->Pin({0.5f, 0.5f}, {0, 0}, {50, 50});
  star->AddComponent<Image>()->picture = "star";
  Text* caption = star->AddComponent<Text>();
  caption->text = "3";
  std::vector<UiDrawItem> items;
  engine.Ui().CollectDrawList(items);
  ASSERT_EQ(items.size(), 3u);
  // Group alpha multiplies the element's own: 0.5 * 0.8 = 0.4 for the panel image, and 0.5 for the
  // caption, whose own alpha is 1.
  EXPECT_FLOAT_EQ(items[0].color.a, 0.4f);
  EXPECT_EQ(items[1].picture, "star");
  EXPECT_EQ(items[2].kind, UiDrawItem::Kind::Text);
  EXPECT_FLOAT_EQ(items[2].color.a, 0.5f);
  // A 50 x 50 square centred on (270, 480) spans 245..295 x 455..505. Corner 0 is the bottom left
  // and corner 2 the one diagonally opposite.
  EXPECT_EQ(items[1].corners[0], Vec2(245, 455));
  EXPECT_EQ(items[1].corners[2], Vec2(295, 505));
}

TEST_F(UiInputTest, FadesTweenImageAndGroupAlpha) {
  Node* n = canvasNode->CreateChild("banner");
  n->AddComponent<RectTransform>();
  Image* image = n->AddComponent<Image>();
  AlphaGroup* group = n->AddComponent<AlphaGroup>();
  image->color = {0.2f, 0.4f, 0.6f, 0};
  group->alpha = 1;
  // Linear easing makes the values plain fractions: after 0.1 s the image is at 0.1 / 0.2 = 0.5
  // and the group at 1 - 0.1 / 0.4 = 0.75.
  Tween2::Fade(*image, 1, 0.2f).SetEase(Ease::Linear);
  Tween2::Fade(*group, 0, 0.4f).SetEase(Ease::Linear);
  run.SetDt(0.1);
  run.Step();
  EXPECT_NEAR(image->color.a, 0.5f, 1e-4f);
  EXPECT_NEAR(group->alpha, 0.75f, 1e-4f);
  // Brings the total to 0.4 s, the end of the group's fade. The image finished at 0.2 s and has to
  // hold its final alpha.
  run.Steps(3);
  EXPECT_FLOAT_EQ(image->color.a, 1);
  EXPECT_FLOAT_EQ(image->color.r, 0.2f);  // colour kept
  EXPECT_FLOAT_EQ(group->alpha, 0);
}

}  // namespace
}  // namespace engine
