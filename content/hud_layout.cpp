// The game interface's two shapes. Portrait keeps the layout as authored on the 540 x 960 screen.
#include "content/hud_layout.h"

#include <algorithm>

#include "content/ui_kit.h"
#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "engine/framework/player_options.h"
#include "engine/input/input.h"
#include "engine/ui/canvas.h"

namespace railslide {

using engine::Vec2;
using namespace ui;

namespace {

// Portrait: the authored bar and button rows, on a reference screen this wide.
constexpr float kReferenceWidth = 540;
constexpr float kTopHeight = 150;     // the bar's lower edge sits at 148
constexpr float kBottomHeight = 100;  // the buttons' upper edge sits at 96
// Landscape: a column this wide, its two groups this tall; the column shrinks below this height.
constexpr float kColumnWidth = 250;
constexpr float kColumnTop = 200;
constexpr float kColumnBottom = 170;
constexpr float kColumnMinHeight = 380;
// The widest panel of the tap-to-play overlay.
constexpr float kOverlayWidth = 460;

engine::RectTransform* RectOf(engine::Node* n) {
  return n ? n->GetComponent<engine::RectTransform>() : nullptr;
}

void Place(engine::Node* n, Vec2 anchor, Vec2 offset, Vec2 size) {
  if (auto* r = RectOf(n)) r->Pin(anchor, offset, size);
}

void Scale(engine::Node* n, float s) {
  if (n) n->SetLocalScale({s, s, 1});
}

}  // namespace

void HudLayout::OnCreate() {
  engine::PlayerOptions::Apply();
  Apply();
}

void HudLayout::OnUpdate() {
  // Resizes, fullscreen and a new interface scale all show up as a new canvas size.
  const Frame f = Measure();
  if (f.canvas != laidOutFor_ || f.scale != laidOutScale_) {
    Apply();
    return;
  }
  // A pop-up that opens at its full size (the settings panel does) gets its fitted size back.
  for (const PopUp& p : popUps) {
    if (p.node && p.node->ActiveSelf() && p.node->LocalScale().x == 1.0f && p.fitted != 1.0f) {
      Scale(p.node, p.fitted);
    }
  }
}

HudLayout::Frame HudLayout::Measure() const {
  const engine::InputState& in = engine::Engine::Current().Input();
  Frame f{};
  f.scale = canvas ? canvas->ScaleFactor(in.ScreenWidth(), in.ScreenHeight()) : 1.0f;
  f.canvas = {static_cast<float>(in.ScreenWidth()) / f.scale,
              static_cast<float>(in.ScreenHeight()) / f.scale};
  f.landscape = f.canvas.x > f.canvas.y;
  f.groupScale = f.landscape ? std::min(1.0f, f.canvas.y / kColumnMinHeight)
                             : std::min(1.0f, f.canvas.x / kReferenceWidth);
  return f;
}

bool HudLayout::Landscape() const {
  return Measure().landscape;
}

engine::ScreenRect HudLayout::BoardArea() const {
  const Frame f = Measure();
  engine::ScreenRect area{{0, 0}, f.canvas};
  if (f.landscape) {
    area.min.x = kColumnWidth * f.groupScale;
  } else {
    area.min.y = kBottomHeight * f.groupScale;
    area.max.y -= kTopHeight * f.groupScale;
  }
  area.min *= f.scale;
  area.max *= f.scale;
  return area;
}

void HudLayout::Apply() {
  const Frame f = Measure();
  laidOutFor_ = f.canvas;
  laidOutScale_ = f.scale;
  const float g = f.groupScale;
  if (f.landscape) {
    Place(topGroup, kTopLeft, {0, 0}, {kColumnWidth, kColumnTop});
    Place(moneyGroup, kTopLeft, {0, 0}, {kColumnWidth, kColumnTop});
    Place(bottomGroup, kBottomLeft, {0, 0}, {kColumnWidth, kColumnBottom});
    Place(topBar, kTopLeft, {8, -8}, {234, 190});
    Place(levelText, kTopLeft, {24, -14}, {210, 56});
    Place(moneyIcon, kTopLeft, {24, -74}, {46, 46});
    Place(moneyText, kTopLeft, {80, -69}, {150, 56});
    Place(movesText, kTopLeft, {25, -126}, {200, 40});
    Place(movesSlider, kTopLeft, {25, -170}, {200, 16});
    Place(reloadButton, kBottomLeft, {16, 96}, {170, 66});
    Place(menuButton, kBottomLeft, {16, 16}, {170, 66});
    Place(settingsButton, kBottomLeft, {196, 16}, {48, 48});
    Place(hintButton, kBottomLeft, {16, 176}, {170, 66});
    Place(undoButton, kBottomLeft, {16, 256}, {170, 66});
  } else {
    // As wide as the canvas (wider than the reference never stretches the rows).
    const float width = std::max(kReferenceWidth, f.canvas.x);
    Place(topGroup, kTop, {0, 0}, {width, kTopHeight});
    Place(moneyGroup, kTop, {0, 0}, {width, kTopHeight});
    Place(bottomGroup, kBottom, {0, 0}, {width, kBottomHeight});
    Place(topBar, kTop, {0, -8}, {520, 140});
    Place(levelText, kTopLeft, {35, -17}, {260, 56});
    Place(moneyIcon, kTopRight, {-117, -22}, {46, 46});
    Place(moneyText, kTopRight, {-10, -17}, {100, 56});
    Place(movesText, kTop, {0, -80}, {200, 40});
    Place(movesSlider, kTop, {0, -127}, {360, 16});
    Place(reloadButton, kBottomLeft, {20, 25}, {170, 70});
    Place(menuButton, kBottomRight, {-20, 25}, {170, 70});
    Place(settingsButton, kBottom, {0, 24}, {72, 72});
    Place(hintButton, kBottomRight, {-20, 145}, {170, 64});
    Place(undoButton, kBottomLeft, {20, 145}, {170, 64});
  }
  Scale(topGroup, g);
  Scale(moneyGroup, g);
  Scale(bottomGroup, g);

  // The board's part of the canvas, in units from the canvas centre.
  const float left = f.landscape ? kColumnWidth * g : 0;
  const float bottom = f.landscape ? 0 : kBottomHeight * g;
  const float top = f.landscape ? f.canvas.y : f.canvas.y - kTopHeight * g;
  const Vec2 areaSize{f.canvas.x - left, top - bottom};
  const float centreX = left * 0.5f;

  if (auto* r = RectOf(overlay)) {
    // Covers the board's part of the screen; its texts shrink with it where they would not fit.
    const float s = std::min(1.0f, (areaSize.x - 20) / kOverlayWidth);
    r->Set({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {centreX, 0},
           Vec2(areaSize.x, f.canvas.y) / s);
    Scale(overlay, s);
  }
  for (PopUp& p : popUps) {
    auto* r = RectOf(p.node);
    if (!r) continue;
    const Vec2 size = r->Size();
    const float s = std::min({1.0f, (areaSize.x - 20) / size.x, (f.canvas.y - 20) / size.y});
    Scale(p.node, s);
    p.fitted = s;
    r->SetAnchoredPosition({centreX, f.landscape ? 0.0f : p.portraitY});
  }
  for (engine::Node* n : topNotes) {
    auto* r = RectOf(n);
    if (!r) continue;
    const Vec2 size = r->Size();
    const float s = std::min({1.0f, (areaSize.x - 20) / size.x, (f.canvas.y * 0.4f) / size.y});
    Scale(n, s);
    if (r->AnchorMin().y >= 1.0f) {
      // A tutorial hangs under the bar, or from the top of the screen beside the column.
      r->SetAnchoredPosition({centreX, f.landscape ? -10.0f : -(kTopHeight * g + 20)});
    } else {
      // The banner keeps its authored height above the centre while it fits on the screen.
      const float room = f.canvas.y * 0.5f - size.y * s * 0.5f - 10;
      r->SetAnchoredPosition({centreX, std::min(250.0f, room)});
    }
  }
  StackBannerOverWindow(f, centreX);
}

void HudLayout::StackBannerOverWindow(const Frame& f, float centreX) {
  auto* b = RectOf(banner);
  auto* w = RectOf(resultWindow);
  if (!b || !w) return;
  constexpr float kGap = 12, kMargin = 10;
  float sb = banner->LocalScale().x, sw = resultWindow->LocalScale().x;
  const float hb = b->Size().y, hw = w->Size().y;
  // Both shrink alike where the two and the gap do not fit the screen's height.
  const float k = std::min(1.0f, (f.canvas.y - 2 * kMargin - kGap) / (hb * sb + hw * sw));
  sb *= k;
  sw *= k;
  Scale(banner, sb);
  Scale(resultWindow, sw);
  for (PopUp& p : popUps) {
    if (p.node == resultWindow) p.fitted = sw;
  }
  float wy = w->AnchoredPosition().y;
  float by = wy + hw * sw * 0.5f + kGap + hb * sb * 0.5f;
  // The pair moves down together if the banner would leave the top of the screen.
  const float over = by + hb * sb * 0.5f - (f.canvas.y * 0.5f - kMargin);
  if (over > 0) {
    by -= over;
    wy -= over;
  }
  b->SetAnchoredPosition({centreX, by});
  w->SetAnchoredPosition({centreX, wy});
}

}  // namespace railslide
