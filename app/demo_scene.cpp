// The demonstration scene.
#include "app/demo_scene.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/trail_renderer.h"
#include "engine/ui/alpha_group.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"

namespace railslide {
namespace {

using engine::BlendMode;
using engine::MakeMaterial;
using engine::MaterialPtr;
using engine::MeshBuilder;
using engine::MeshPtr;
using engine::Node;
using engine::RGBA;
using engine::Vec2;
using engine::Vec3;

// Turns its node about y with game time, so a fixed-step run always shows the same pose.
class Spinner : public engine::Component {
 public:
  // At 40 degrees a second a full turn takes 9 seconds.
  float degreesPerSecond = 40;
  bool spinning = true;
  void Toggle() { spinning = !spinning; }
  void OnUpdate() override {
    // The angle grows by the frame's share of the speed: 40 degrees a second at a 1/30 s step adds
    // about 1.33 degrees. While stopped it keeps its value, so the next Toggle resumes from the
    // same pose without a jump.
    if (spinning) angle_ += degreesPerSecond * engine::Time::deltaTime();
    // Written even while stopped, and it sets all three angles, so a tilt given to this node
    // elsewhere lasts only until the next update.
    node().SetLocalEulerAngles({0, angle_, 0});
  }

 private:
  // The starting pose in degrees; with the default speed the node stands at 60 after one second.
  float angle_ = 20;
};

// Drives its node round a rounded square about `center`, facing along the way.
class Orbiter : public engine::Component {
 public:
  // The middle of the 4 x 4 board, whose tile centres run from 0 to 3 on x and z; y is the height
  // the node travels at.
  Vec3 center{1.5f, 0.35f, 1.5f};
  // Half the side of the square path. The outer tiles end 1.97 from the centre (3 + 0.47 - 1.5),
  // so at 2.6 the path runs outside the board.
  float radius = 2.6f;
  // Divides the time, so it must not be zero; a negative value reverses the direction.
  float secondsPerLap = 6;
  void OnUpdate() override {
    // Computed from total time and not summed per frame, so the position depends on the clock
    // alone. The 2.4 radians set the start: at time 0 the node is near x 3.55, z -0.67, just off a
    // corner of the board.
    const float a = static_cast<float>(engine::Time::time() / secondsPerLap) * 6.2831853f + 2.4f;
    // A superellipse: straight-ish sides like rails around a board, round corners.
    const float s = std::sin(a), c = std::cos(a);
    // The power is taken of the absolute value because a negative base with a fractional exponent
    // gives NaN; copysign then puts the side back. On the diagonal 0.707 becomes about 0.81, so
    // each axis reaches 2.11 where a circle would give 1.84, and that pushes the corners out.
    const float x = std::copysign(std::pow(std::fabs(s), 0.6f), s),
                z = std::copysign(std::pow(std::fabs(c), 0.6f), c);
    // Sets the whole position, so the place the node was created at lasts only until its first
    // update.
    node().SetPosition(center + Vec3(x, 0, z) * radius);
  }
};

// Mesh and material are shared pointers, so many nodes can draw the same ones, as the tiles do. A
// change to a shared material shows on all its users.
Node* Renderable(engine::Scene& scene, const char* name, const MeshPtr& mesh,
                 const MaterialPtr& material, Vec3 position, Node* parent = nullptr) {
  Node* n = scene.CreateNode(name, parent);
  n->SetLocalPosition(position);
  auto* r = n->AddComponent<engine::MeshRenderer>();
  r->mesh = mesh;
  r->material = material;
  return n;
}

// Returns the rectangle and not the node, since callers lay it out first; they reach the node
// through node() to add pictures, text or children.
engine::RectTransform* UiNode(Node* parent, const char* name) {
  return parent->CreateChild(name)->AddComponent<engine::RectTransform>();
}

}  // namespace

void BuildDemoScene(engine::Scene& scene) {
  Node* cam = scene.CreateNode("Camera");
  // Centred on the board's x. Looking 50 degrees down from a height of 7, the middle of the view
  // meets the ground 5.9 further on, at z of about 2.3, a little beyond the board's centre.
  cam->SetPosition({1.5f, 7.0f, -3.6f});
  cam->SetEulerAngles({50, 0, 0});
  auto* camera = cam->AddComponent<engine::Camera>();
  camera->fieldOfView = 60;
  camera->backgroundColor = {0.55f, 0.76f, 0.94f, 1};

  Node* sun = scene.CreateNode("Sun");
  sun->SetEulerAngles({50, -35, 0});
  auto* light = sun->AddComponent<engine::Light>();
  light->color = {1.0f, 0.96f, 0.88f, 1};
  light->intensity = 0.75f;
  light->ambientColor = {0.46f, 0.5f, 0.6f, 1};
  light->groundAmbientColor = {0.33f, 0.3f, 0.27f, 1};
  light->shadowStrength = 0.75f;

  // The meshes carry their own colours from SetColor, so this one white material serves everything
  // but the empty slot.
  const MaterialPtr white = MakeMaterial("plain", {1, 1, 1, 1});
  const MaterialPtr glass =
      MakeMaterial("empty slot", {0.85f, 0.95f, 1.0f, 0.35f}, BlendMode::Transparent);

  Node* ground = Renderable(
      scene, "Ground",
      MeshBuilder("ground").SetColor({0.42f, 0.6f, 0.36f, 1}).Plane({0, 0, 0}, {12, 12}).Build(),
      white, {1.5f, 0, 1.5f});
  // Nothing lies below the ground for it to shade; it is there to receive the shadows of the
  // others.
  ground->GetComponent<engine::MeshRenderer>()->castShadows = false;

  // A 4 x 4 board: sand path tiles and stone fixed tiles, one see-through empty slot.
  const MeshPtr sand = MeshBuilder("sand tile")
                           .SetColor({0.93f, 0.84f, 0.64f, 1})
                           .Box({0, 0.08f, 0}, {0.94f, 0.16f, 0.94f})
                           .Build();
  // Same box as the sand tile: 0.16 high with its base at 0, so things standing on the board are
  // placed at y 0.16. The 0.94 width on a grid of 1 leaves a gap of 0.06 between neighbours.
  const MeshPtr stone = MeshBuilder("stone tile")
                            .SetColor({0.62f, 0.58f, 0.55f, 1})
                            .Box({0, 0.08f, 0}, {0.94f, 0.16f, 0.94f})
                            .Build();
  for (int z = 0; z < 4; ++z) {
    for (int x = 0; x < 4; ++x) {
      const bool empty = x == 3 && z == 3;
      // Six of the sixteen tiles have x + z equal to 0, 3 or 6. The empty slot at 3, 3 is one of
      // them, so it is the stone mesh drawn in glass.
      const bool fixed = (x + z) % 3 == 0;
      Renderable(scene, "Tile", fixed ? stone : sand, empty ? glass : white,
                 {static_cast<float>(x), 0, static_cast<float>(z)});
    }
  }

  // A straight rail and a turn on the path tiles.
  MeshBuilder rail("rail");
  rail.SetColor({0.45f, 0.32f, 0.22f, 1});
  // Five sleepers at z -0.4, -0.2, 0, 0.2 and 0.4. Their centre at 0.18 and height of 0.04 rest
  // them exactly on the tile top at 0.16.
  for (int i = 0; i < 5; ++i)
    rail.Box({0, 0.18f, -0.4f + 0.2f * static_cast<float>(i)}, {0.7f, 0.04f, 0.08f});
  // The rails are a full unit long, more than the 0.94 tile, so rails on neighbouring tiles would
  // meet across the gap.
  rail.SetColor({0.75f, 0.77f, 0.8f, 1})
      .Box({-0.2f, 0.22f, 0}, {0.05f, 0.05f, 1})
      .Box({0.2f, 0.22f, 0}, {0.05f, 0.05f, 1});
  Renderable(scene, "Rail", rail.Build(), white, {1, 0, 0});
  MeshBuilder turn("turn");
  // Both arcs turn about the tile's corner at 0.5, 0.5. Radii 0.3 and 0.7 end 0.2 to either side
  // of the middle of an edge, the same spacing as the straight rails.
  turn.SetColor({0.75f, 0.77f, 0.8f, 1})
      .Arc({0.5f, 0.2f, 0.5f}, 0.3f, 0.05f, 0.05f, 180, 270, 8)
      .Arc({0.5f, 0.2f, 0.5f}, 0.7f, 0.05f, 0.05f, 180, 270, 10);
  Renderable(scene, "Turn", turn.Build(), white, {1, 0, 1});

  // The box the window test probes: a red cube with a clear top face.
  Renderable(scene, "ProbeBox",
             MeshBuilder("probe")
                 .SetColor({0.86f, 0.22f, 0.2f, 1})
                 .Box({0, 0.5f, 0}, {0.7f, 0.7f, 0.7f})
                 .Build(),
             white, {2, 0.16f, 1});
  // A tall tower whose shadow falls on the board and the grass.
  Renderable(scene, "Tower",
             MeshBuilder("tower")
                 .SetColor({0.7f, 0.72f, 0.78f, 1})
                 .Cylinder({0, 0.9f, 0}, 0.28f, 1.8f, 10)
                 .SetColor({0.3f, 0.45f, 0.75f, 1})
                 .Cone({0, 1.8f, 0}, 0.4f, 0, 0.5f, 10)
                 .Build(),
             white, {0, 0.16f, 2});
  Node* spinner = Renderable(scene, "Spinner",
                             MeshBuilder("crate")
                                 .SetColor({0.25f, 0.5f, 0.85f, 1})
                                 .Box({0, 0.25f, 0}, {0.5f, 0.5f, 0.5f})
                                 .Build(),
                             white, {3, 0.16f, 0});
  // Kept for the button at the end of the function, whose click calls Toggle on it; the crate must
  // therefore be built before the bottom bar.
  auto* spin = spinner->AddComponent<Spinner>();
  // A glowing gold bar: emission through the renderer's property block, the material untouched.
  Node* gold = Renderable(scene, "Gold",
                          MeshBuilder("gold")
                              .SetColor({0.95f, 0.75f, 0.2f, 1})
                              .Box({0, 0.1f, 0}, {0.5f, 0.2f, 0.25f})
                              .Build(),
                          white, {2, 0.16f, 3});
  // The white material is shared with the tiles and the other props, so emission set there would
  // light them all; the block limits it to this renderer.
  engine::MaterialPropertyBlock glow;
  glow.SetColor(engine::MaterialPropertyBlock::kEmissionColor, {0.25f, 0.18f, 0.0f, 1});
  gold->GetComponent<engine::MeshRenderer>()->SetPropertyBlock(glow);
  Renderable(scene, "Ball",
             MeshBuilder("ball")
                 .SetColor({0.95f, 0.95f, 0.95f, 1})
                 .Sphere({0, 0.25f, 0}, 0.25f, 8, 14)
                 .Build(),
             white, {0, 0.16f, 0});

  // The rider: a small cart with a light trail circling the board.
  Node* rider = Renderable(scene, "Rider",
                           MeshBuilder("cart")
                               .SetColor({0.95f, 0.35f, 0.6f, 1})
                               .Box({0, 0, 0}, {0.3f, 0.2f, 0.3f})
                               .Build(),
                           white, {0, 0.35f, 0});
  rider->AddComponent<Orbiter>();
  auto* trail = rider->AddComponent<engine::TrailRenderer>();
  // At the rider's 6 seconds a lap, 0.9 seconds of trail covers 15% of the way round.
  trail->time = 0.9f;
  trail->startWidth = 0.22f;
  trail->endWidth = 0.02f;
  trail->startColor = {0.35f, 0.95f, 1.0f, 0.95f};
  // Same colour as the start with alpha 0, so the tail fades out without changing hue.
  trail->endColor = {0.35f, 0.95f, 1.0f, 0.0f};

  // Interface.
  Node* canvasNode = scene.CreateNode("Canvas");
  canvasNode->AddComponent<engine::Canvas>();

  engine::RectTransform* panel = UiNode(canvasNode, "TopPanel");
  panel->Pin({0.5f, 1}, {0, -16}, {420, 130});
  auto* panelImage = panel->node().AddComponent<engine::Image>();
  panelImage->picture = "rounded";
  // Alpha must stay 1: AlphaPatch is blended over this colour, and a see-through panel would let
  // the scene behind alter the result.
  panelImage->color = {0.12f, 0.16f, 0.3f, 1};

  engine::RectTransform* title = UiNode(&panel->node(), "Title");
  // Anchored to both sides, so the width is the panel's less 150: 420 gives 270, which keeps the
  // text between the gear and the patch. It covers 12 to 76 below the top edge, and the subtitle
  // starts at 84.
  title->Set({0, 1}, {1, 1}, {0.5f, 1}, {0, -12}, {-150, 64});
  auto* titleText = title->node().AddComponent<engine::Text>();
  titleText->text = "Railslide";
  titleText->fontSize = 54;
  titleText->bold = true;
  titleText->color = {1, 0.97f, 0.85f, 1};

  engine::RectTransform* subtitle = UiNode(&panel->node(), "Subtitle");
  subtitle->Set({0, 0}, {1, 0}, {0.5f, 0}, {0, 12}, {-150, 34});
  auto* subtitleText = subtitle->node().AddComponent<engine::Text>();
  subtitleText->text = "renderer demo";
  subtitleText->fontSize = 24;
  subtitleText->color = {0.75f, 0.82f, 0.95f, 1};

  engine::RectTransform* gear = UiNode(&panel->node(), "Gear");
  gear->Pin({0, 0.5f}, {18, 0}, {60, 60});
  auto* gearImage = gear->node().AddComponent<engine::Image>();
  gearImage->picture = "gear";
  gearImage->color = {0.95f, 0.8f, 0.3f, 1};

  // A white patch at half alpha over the opaque panel: the blend the window test checks.
  engine::RectTransform* patch = UiNode(&panel->node(), "AlphaPatch");
  patch->Pin({1, 0.5f}, {-18, 0}, {60, 60});
  auto* patchImage = patch->node().AddComponent<engine::Image>();
  patchImage->color = {1, 1, 1, 0.5f};

  // Bottom bar: three stars, a moves slider and a button that stops the spinning crate.
  engine::RectTransform* bar = UiNode(canvasNode, "BottomBar");
  // Spans the canvas with 20 free on each side, whatever the window's width.
  bar->Set({0, 0}, {1, 0}, {0.5f, 0}, {0, 20}, {-40, 150});
  // Applies to the whole bar on top of each picture's own alpha: the background's 0.85 comes out
  // at about 0.78.
  bar->node().AddComponent<engine::AlphaGroup>()->alpha = 0.92f;
  auto* barImage = bar->node().AddComponent<engine::Image>();
  barImage->picture = "rounded";
  barImage->roundness = 0.25f;
  barImage->color = {1, 1, 1, 0.85f};
  for (int i = 0; i < 3; ++i) {
    engine::RectTransform* star = UiNode(&bar->node(), "Star");
    // Stars start at 24, 86 and 148; at 56 wide they leave gaps of 6 and end at 204, just before
    // MovesText at 210.
    star->Pin({0, 1}, {24 + 62.0f * static_cast<float>(i), -14}, {56, 56});
    auto* img = star->node().AddComponent<engine::Image>();
    img->picture = "star";
    // Two stars lit and the third grey, to show both states.
    img->color = i < 2 ? RGBA{1, 0.78f, 0.15f, 1} : RGBA{0.75f, 0.75f, 0.78f, 1};
  }
  engine::RectTransform* moves = UiNode(&bar->node(), "Moves");
  moves->Set({0, 0}, {1, 0}, {0.5f, 0}, {0, 22}, {-48, 26});
  // A fixed value that nothing links to the text below: 0.65 is 13/20, what remains when 7 is
  // taken from 20. Change both together.
  moves->node().AddComponent<engine::Slider>()->SetValue(0.65f);
  engine::RectTransform* label = UiNode(&bar->node(), "MovesText");
  label->Pin({0, 1}, {210, -20}, {150, 44});
  auto* movesText = label->node().AddComponent<engine::Text>();
  movesText->text = "7 / 20";
  movesText->fontSize = 30;
  movesText->color = {0.15f, 0.18f, 0.3f, 1};
  movesText->alignment = engine::TextAlignment::MiddleLeft;

  engine::RectTransform* button = UiNode(&bar->node(), "SpinButton");
  button->Pin({1, 1}, {-16, -14}, {120, 56});
  auto* buttonImage = button->node().AddComponent<engine::Image>();
  buttonImage->picture = "rounded";
  buttonImage->roundness = 0.5f;
  buttonImage->color = {0.28f, 0.62f, 0.38f, 1};
  button->node().AddComponent<engine::Button>()->onClick.Add(spin, &Spinner::Toggle);
  engine::RectTransform* buttonLabel = UiNode(&button->node(), "Label");
  // Fills the button, so the label follows when the button's size changes.
  buttonLabel->Stretch();
  auto* buttonText = buttonLabel->node().AddComponent<engine::Text>();
  buttonText->text = "Spin";
  buttonText->fontSize = 26;
  buttonText->bold = true;
}

void RegisterDemoScene(engine::Engine& engine) {
  // Hands over the builder without calling it; nodes are made when the scene is loaded under this
  // name.
  engine.RegisterScene(0, kDemoSceneName, BuildDemoScene);
}

}  // namespace railslide
