// The game interface's two shapes, measured from the groups' own rows and columns.
#include "content/hud_layout.h"

#include <algorithm>

#include "content/ui_kit.h"
#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "engine/core/time.h"
#include "engine/framework/player_options.h"
#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/layout_box.h"
#include "engine/ui/ui_system.h"

namespace railslide {

using engine::Vec2;
using namespace ui;

namespace {

constexpr float kMargin = 8;  // kept free at the window's edges
constexpr float kGap = 10;    // between the groups and what they leave free
// Portrait rows spread no wider than the phone screen they were drawn for.
constexpr float kRowWidth = 540;
// Landscape: the column takes at most this share of the width.
constexpr float kColumnShare = 0.42f;

engine::RectTransform* RectOf(engine::Node* n) {
  return n ? n->GetComponent<engine::RectTransform>() : nullptr;
}

void Place(engine::Node* n, Vec2 anchor, Vec2 offset, Vec2 size, float scale) {
  if (auto* r = RectOf(n)) r->Pin(anchor, offset, size);
  if (n) n->SetLocalScale({scale, scale, 1});
}

// The largest step of a tenth at which `wanted` x `scale` fits `room`, down to a third.
float StepToFit(Vec2 wanted, Vec2 room) {
  float s = 1;
  while (s > 0.35f && (wanted.x * s > room.x + 0.01f || wanted.y * s > room.y + 0.01f)) s -= 0.1f;
  return s;
}

engine::Node* Shown(const std::vector<engine::Node*>& nodes) {
  for (engine::Node* n : nodes) {
    if (n && n->ActiveSelf()) return n;
  }
  return nullptr;
}

}  // namespace

void HudLayout::OnCreate() {
  engine::PlayerOptions::Apply();
  Apply();
}

bool HudLayout::NotesShown(bool& tutorial, bool& tap) const {
  tutorial = Shown(tutorials) != nullptr;
  tap = overlay && overlay->ActiveSelf() && tapPanel && tapPanel->ActiveSelf();
  return tutorial || tap;
}

void HudLayout::OnUpdate() {
  // Resizes, fullscreen and a new interface scale all show up as a new canvas size; a tip or the
  // tap-to-play panel coming or going changes the board's room.
  const Frame f = Measure();
  bool tutorial = false, tap = false;
  NotesShown(tutorial, tap);
  const Vec2 money = moneyGroup ? engine::LayoutPreferred(*moneyGroup) : Vec2(0);
  auto* room = moneyRoom ? moneyRoom->GetComponent<engine::LayoutItem>() : nullptr;
  if (f.canvas != laidOutFor_ || f.scale != laidOutScale_ || tutorial != laidOutTutorial_ ||
      tap != laidOutTap_ || (banner && banner->ActiveSelf() != laidOutBanner_) ||
      (room && room->minSize != money)) {
    Apply();
    return;
  }
  FollowMoney();
  // A pop-up that opens at its full size (the settings panel does) gets its fitted size back.
  for (const PopUp& p : popUps) {
    if (p.node && p.node->ActiveSelf() && p.node->LocalScale().x == 1.0f && p.fitted != 1.0f) {
      p.node->SetLocalScale({p.fitted, p.fitted, 1});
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
  return f;
}

bool HudLayout::Landscape() const {
  return MakePlan().frame.landscape;
}

engine::ScreenRect HudLayout::BoardArea() const {
  // Worked out afresh, so the camera frames for this frame's window, not the last laid out one.
  const Plan p = MakePlan();
  return {p.area.min * p.frame.scale, p.area.max * p.frame.scale};
}

HudLayout::Plan HudLayout::MakePlan() const {
  // Asked for by the camera and the display several times a frame: worked out once per frame
  // and window, and again when a tip or the panel comes or goes.
  const engine::InputState& in = engine::Engine::Current().Input();
  bool tutorial = false, tap = false;
  NotesShown(tutorial, tap);
  const PlanKey key{engine::Time::frameCount(),
                    in.ScreenWidth(),
                    in.ScreenHeight(),
                    engine::Engine::Current().Ui().InterfaceScale(),
                    tutorial,
                    tap};
  if (planned_ && key == plannedFor_) return plan_;
  // The shape that leaves the board the larger square of room; a tie keeps the bars.
  const Plan bars = MakePlan(false), column = MakePlan(true);
  const auto side = [](const Plan& p) { return std::min(p.area.Size().x, p.area.Size().y); };
  const Plan& best = side(column) > side(bars) + 1 ? column : bars;
  plan_ = best.frame.landscape ? MakePlan(true) : MakePlan(false);
  plannedFor_ = key;
  planned_ = true;
  return plan_;
}

HudLayout::Plan HudLayout::MakePlan(bool landscape) const {
  Plan p;
  p.frame = Measure();
  p.frame.landscape = landscape;
  const Frame& f = p.frame;
  NotesShown(p.tutorial, p.tap);
  const auto wants = [](engine::Node* n) { return n ? engine::LayoutPreferred(*n) : Vec2(0); };
  // The rows turn into columns beside the board; measure them the way they will stand.
  for (engine::Node* n : buttonRows) {
    if (auto* box = n ? n->GetComponent<engine::LayoutBox>() : nullptr)
      box->axis = f.landscape ? engine::LayoutAxis::Column : engine::LayoutAxis::Row;
  }
  p.top = wants(topGroup);
  p.bottom = wants(bottomGroup);
  p.tip = p.tutorial ? Shown(tutorials) : nullptr;
  p.tipSize = wants(p.tip);
  p.tapSize = p.tap ? wants(tapPanel) : Vec2(0);
  const Vec2 room = f.canvas - Vec2(2 * kMargin);
  p.area = {{0, 0}, f.canvas};
  if (f.landscape) {
    // One column: the bar, the tip, the tap-to-play panel, then the buttons at the bottom.
    p.column = {std::max({p.top.x, p.bottom.x, p.tipSize.x, p.tapSize.x}), p.top.y + p.bottom.y};
    if (p.tip) p.column.y += p.tipSize.y + kGap;
    if (p.tap) p.column.y += p.tapSize.y + kGap;
    p.column.y += kGap;
    p.g = StepToFit(p.column, {f.canvas.x * kColumnShare, room.y});
    p.area.min.x = kMargin + p.column.x * p.g + kGap;
  } else {
    p.g = StepToFit({std::max(p.top.x, p.bottom.x), p.top.y + p.bottom.y}, {room.x, room.y * 0.5f});
    p.area.max.y = f.canvas.y - kMargin - p.top.y * p.g - kGap;
    p.area.min.y = kMargin + p.bottom.y * p.g + kGap;
    // A tip hangs under the bar and the panel stands on the buttons; the board keeps below and
    // above them.
    if (p.tip) {
      p.tipScale = std::min(p.g, StepToFit(p.tipSize, {room.x, room.y * 0.2f}));
      p.tipTop = p.area.max.y;
      p.area.max.y -= p.tipSize.y * p.tipScale + kGap;
    }
    if (p.tap) {
      p.tapScale = std::min(p.g, StepToFit(p.tapSize, {room.x, room.y * 0.2f}));
      p.tapBottom = p.area.min.y;
      p.area.min.y += p.tapSize.y * p.tapScale + kGap;
    }
  }
  return p;
}

void HudLayout::Apply() {
  const Plan p = MakePlan();
  const Frame& f = p.frame;
  laidOutFor_ = f.canvas;
  laidOutScale_ = f.scale;
  laidOutTutorial_ = p.tutorial;
  laidOutTap_ = p.tap;
  if (moneyGroup && moneyRoom) {
    if (auto* room = moneyRoom->GetComponent<engine::LayoutItem>())
      room->minSize = engine::LayoutPreferred(*moneyGroup);
  }
  const float g = p.g;
  const Vec2 room = f.canvas - Vec2(2 * kMargin);
  if (f.landscape) {
    const Vec2 column = p.column;
    Place(topGroup, kTopLeft, {kMargin, -kMargin}, {column.x, p.top.y}, g);
    Place(bottomGroup, kBottomLeft, {kMargin, kMargin}, {column.x, p.bottom.y}, g);
    if (p.tip) {
      Place(p.tip, kTopLeft,
            {kMargin + (column.x - p.tipSize.x) * g * 0.5f, -kMargin - (p.top.y + kGap) * g},
            p.tipSize, g);
    }
    if (p.tap) {
      Place(tapPanel, kBottomLeft,
            {kMargin + (column.x - p.tapSize.x) * g * 0.5f, kMargin + (p.bottom.y + kGap) * g},
            p.tapSize, g);
    }
  } else {
    const float width = std::min(room.x, kRowWidth) / g;
    Place(topGroup, kTop, {0, -kMargin}, {std::max(p.top.x, width), p.top.y}, g);
    Place(bottomGroup, kBottom, {0, kMargin}, {std::max(p.bottom.x, width), p.bottom.y}, g);
    if (p.tip) Place(p.tip, kTop, {0, -(f.canvas.y - p.tipTop)}, p.tipSize, p.tipScale);
    if (p.tap) Place(tapPanel, kBottom, {0, p.tapBottom}, p.tapSize, p.tapScale);
  }
  engine::ScreenRect area = p.area;
  if (auto* r = RectOf(overlay)) r->Stretch();
  // The banner hangs from the top of the board's part, its sparks included; a pop-up shown with
  // it stands below it. All are kept whole inside the board's part, clear of the groups.
  laidOutBanner_ = banner && banner->ActiveSelf();
  engine::ScreenRect popUpArea = area;
  if (auto* r = RectOf(banner)) {
    const Vec2 size = r->Size();
    const float s = std::min({1.0f, (area.Size().x - 20) / size.x, area.Size().y * 0.3f / size.y});
    banner->SetLocalScale({s, s, 1});
    const float sparks = 40 * s;
    const Vec2 at{area.Center().x - f.canvas.x * 0.5f,
                  area.max.y - f.canvas.y * 0.5f - sparks - size.y * s * 0.5f};
    r->Set({0.5f, 0.5f}, {0.5f, 0.5f}, r->Pivot(), at + (r->Pivot() - Vec2(0.5f)) * size * s, size);
    if (laidOutBanner_) popUpArea.max.y -= sparks + size.y * s + kGap;
  }
  const Vec2 areaSize = popUpArea.Size();
  const Vec2 areaCentre = popUpArea.Center() - f.canvas * 0.5f;
  for (PopUp& up : popUps) {
    auto* r = RectOf(up.node);
    if (!r) continue;
    const Vec2 size = r->Size();
    const float s = std::min({1.0f, (areaSize.x - 20) / size.x, (areaSize.y - 20) / size.y});
    up.node->SetLocalScale({s, s, 1});
    up.fitted = s;
    // Portrait keeps each window's authored height off the middle where the room allows it.
    const float spare = std::max(0.0f, (areaSize.y - 20 - size.y * s) * 0.5f);
    const float shift = f.landscape ? 0.0f : std::clamp(up.portraitY, -spare, spare);
    r->Set({0.5f, 0.5f}, {0.5f, 0.5f}, r->Pivot(),
           areaCentre + Vec2(0, shift) + (r->Pivot() - Vec2(0.5f)) * size * s, size);
  }
  // Settle the groups' rows now, so the star counter can follow its room in the same frame.
  const engine::InputState& in = engine::Engine::Current().Input();
  engine::Engine::Current().Ui().UpdateLayout(in.ScreenWidth(), in.ScreenHeight());
  FollowMoney();
}

void HudLayout::FollowMoney() {
  // The star counter follows its room in the bar, which the bar's row has placed.
  auto* r = RectOf(moneyGroup);
  if (!r || !moneyRoom || !canvas) return;
  const Frame f = Measure();
  const engine::ScreenRect at = moneyRoom->GetComponent<engine::RectTransform>()->GetScreenRect();
  const Vec2 centre = at.Center() / f.scale - f.canvas * 0.5f;
  const float g = topGroup ? topGroup->LocalScale().x : 1.0f;
  r->Pin({0.5f, 0.5f}, centre, engine::LayoutPreferred(*moneyGroup));
  moneyGroup->SetLocalScale({g, g, 1});
}

}  // namespace railslide
