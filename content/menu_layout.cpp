// The menu's frame: the whole canvas in portrait, a centred column in landscape.
#include "content/menu_layout.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "engine/framework/player_options.h"
#include "engine/framework/settings_panel.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/layout_box.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "menu/game_menu.h"
#include "menu/shop_pop_up.h"
#include "menu/train_data.h"

namespace railslide {

void MenuBackKey::OnUpdate() {
  if (!menu || !engine::Input::GetKeyDown(engine::Key::Escape)) return;
  if (engine::SettingsPanel* settings = engine::SettingsPanel::Instance();
      settings && settings->IsOpen()) {
    settings->Hide(true);
  } else if (ShopPopUp* popUp = menu->shopPopUp; popUp && popUp->node().ActiveSelf()) {
    popUp->ClosePopUp();
  } else if (menu->shopUI && menu->shopUI->ActiveSelf()) {
    menu->CloseShop();
  } else if (menu->levelSelectorUI && menu->levelSelectorUI->ActiveSelf()) {
    menu->CloseLevelSelector();
  }
}

void MenuLayout::OnCreate() {
  engine::PlayerOptions::Apply();
  Apply();
}

void MenuLayout::OnUpdate() {
  Apply();
}

namespace {

// The share of its wanted size the frame gets in its room (1 when it fits whole).
float Fit(const engine::Node& frame, engine::Vec2 room) {
  const engine::Vec2 wanted = engine::LayoutPreferred(frame);
  return std::min({1.0f, room.x / std::max(1.0f, wanted.x), room.y / std::max(1.0f, wanted.y)});
}

}  // namespace

void MenuLayout::Apply() {
  const auto* root = node().GetComponent<engine::LayoutRoot>();
  const engine::Node* parent = node().Parent();
  if (!root || !parent) return;
  const engine::Vec2 room = engine::UiRectSize(*parent) - 2.0f * root->margin;
  for (engine::Node* screen : turning) {
    auto* box = screen ? screen->GetComponent<engine::LayoutBox>() : nullptr;
    if (!box || !screen->ActiveSelf()) continue;
    box->axis = engine::LayoutAxis::Column;
    const float column = Fit(node(), room);
    box->axis = engine::LayoutAxis::Row;
    const float row = Fit(node(), room);
    // A tie keeps the column, the shape every screen was first drawn in.
    const bool turn = row > column + 0.01f;
    box->axis = turn ? engine::LayoutAxis::Row : engine::LayoutAxis::Column;
    size_t first = screen->ChildCount(), last = 0;
    for (size_t i = 0; i < screen->ChildCount(); ++i) {
      if (!screen->Child(i)->ActiveSelf()) continue;
      first = std::min(first, i);
      last = i;
    }
    for (size_t i = 0; i < screen->ChildCount(); ++i) {
      auto* item = screen->Child(i)->GetComponent<engine::LayoutItem>();
      if (!item && turn && (i == first || i == last))
        item = screen->Child(i)->AddComponent<engine::LayoutItem>();
      // Only the ends hang and stand; the items between keep their own alignment.
      if (!item || (i != first && i != last)) continue;
      if (!turn) {
        item->alignSelf.reset();
      } else {
        item->alignSelf = i == first ? engine::LayoutAlign::Start : engine::LayoutAlign::End;
      }
    }
  }
}

namespace {

// The widest lens the framing may take: past it a vehicle reads as a toy far away.
constexpr float kWidestFieldOfView = 70.0f;
// Room kept between the vehicle and the gap's edges, as a share of the gap's shorter side.
constexpr float kStagePadShare = 0.04f;

// The least shift that moves [lo, hi] inside [from, to]; centred when it cannot fit.
float LeastShift(float lo, float hi, float from, float to) {
  if (hi - lo > to - from) return (from + to - lo - hi) * 0.5f;
  if (lo < from) return from - lo;
  if (hi > to) return to - hi;
  return 0.0f;
}

}  // namespace

void ShowroomFraming::OnCreate() {
  if (camera) authoredFieldOfView_ = camera->fieldOfView;
  engine::Engine::Current().Ui().boardOnScreen =
      [self = engine::Handle<ShowroomFraming>(this)]() -> std::optional<engine::ScreenRect> {
    const ShowroomFraming* f = self.Get();
    return f ? f->VehicleOnScreen() : std::nullopt;
  };
}

void ShowroomFraming::OnStart() {
  Measure();
  Frame();
}

void ShowroomFraming::OnLateUpdate() {
  Frame();
}

void ShowroomFraming::Measure() {
  points_.clear();
  if (!menu) return;
  for (const TrainData* train : menu->trains) {
    if (!train) continue;
    const engine::Node* row = train->node().Parent();
    const float x = train->node().Position().x;
    std::vector<engine::MeshRenderer*> renderers;
    train->node().GetComponentsInChildren(renderers, true);
    // The vehicle's own piece of track stands beside it in the row, at its x.
    if (row) {
      for (size_t i = 0; i < row->ChildCount(); ++i) {
        engine::Node* piece = row->Child(i);
        auto* r = piece->GetComponent<engine::MeshRenderer>();
        if (r && piece != &train->node() && std::fabs(piece->Position().x - x) < 1e-3f)
          renderers.push_back(r);
      }
    }
    for (const engine::MeshRenderer* r : renderers) {
      if (!r->mesh) continue;
      const engine::Mat4 m = r->node().LocalToWorld();
      for (const engine::MeshVertex& v : r->mesh->vertices) {
        engine::Vec3 w = engine::Vec3(m * glm::vec4(v.position, 1.0f));
        w.x -= x;
        points_.push_back(w);
      }
    }
  }
}

void ShowroomFraming::Frame() {
  if (!camera || points_.empty()) return;
  const engine::Node* stage = nullptr;
  for (const engine::Node* s : stages) {
    if (s && s->ActiveInHierarchy()) {
      stage = s;
      break;
    }
  }
  // Screens without a stage cover the vehicle; the framing stays as it was.
  const auto* rect = stage ? stage->GetComponent<engine::RectTransform>() : nullptr;
  if (!rect) return;
  const engine::InputState& input = engine::Engine::Current().Input();
  const engine::Vec2 screen{static_cast<float>(std::max(1, input.ScreenWidth())),
                            static_cast<float>(std::max(1, input.ScreenHeight()))};
  engine::ScreenRect gap = rect->GetScreenRect();
  const float pad = kStagePadShare * std::min(gap.Size().x, gap.Size().y);
  gap.min += engine::Vec2(pad);
  gap.max -= engine::Vec2(pad);
  if (gap.Size().x < 1 || gap.Size().y < 1) return;
  const engine::Vec2 from = 2.0f * gap.min / screen - 1.0f;
  const engine::Vec2 to = 2.0f * gap.max / screen - 1.0f;

  // The shown vehicle stands under the camera once its glide ends; frame it from there, as
  // tangents of the angles off the view's axis.
  const engine::Vec3 eye{0.0f, camera->node().Position().y, camera->node().Position().z};
  const engine::Quat back = glm::inverse(camera->node().Rotation());
  engine::Vec2 lo(1e9f), hi(-1e9f);
  for (const engine::Vec3& p : points_) {
    const engine::Vec3 local = back * (p - eye);
    if (local.z <= 1e-3f) return;
    lo = glm::min(lo, engine::Vec2(local) / local.z);
    hi = glm::max(hi, engine::Vec2(local) / local.z);
  }
  const float aspect = screen.x / screen.y;
  const float authored = std::tan(glm::radians(authoredFieldOfView_) * 0.5f);
  const float widest = std::tan(glm::radians(kWidestFieldOfView) * 0.5f);
  const float t = std::clamp(std::max({authored, (hi.x - lo.x) / (aspect * (to.x - from.x)),
                                       (hi.y - lo.y) / (to.y - from.y)}),
                             authored, widest);
  camera->fieldOfView = glm::degrees(2.0f * std::atan(t));
  camera->lensShift = {LeastShift(lo.x / (t * aspect), hi.x / (t * aspect), from.x, to.x),
                       LeastShift(lo.y / t, hi.y / t, from.y, to.y)};
}

std::optional<engine::ScreenRect> ShowroomFraming::VehicleOnScreen() const {
  if (!camera || !menu || points_.empty() || menu->selectedTrain < 0 ||
      static_cast<size_t>(menu->selectedTrain) >= menu->trains.size())
    return std::nullopt;
  bool onStage = false;
  for (const engine::Node* s : stages) onStage = onStage || (s && s->ActiveInHierarchy());
  const TrainData* train = menu->trains[static_cast<size_t>(menu->selectedTrain)];
  if (!onStage || !train) return std::nullopt;
  const float x = train->node().Position().x;
  engine::ScreenRect out{engine::Vec2(1e9f), engine::Vec2(-1e9f)};
  for (const engine::Vec3& p : points_) {
    const engine::Vec3 s = camera->WorldToScreenPoint({p.x + x, p.y, p.z});
    if (s.z <= 0) return std::nullopt;
    out.min = glm::min(out.min, engine::Vec2(s));
    out.max = glm::max(out.max, engine::Vec2(s));
  }
  return out;
}

}  // namespace railslide
