// The menu's frame: the whole canvas in portrait, a centred column in landscape.
#include "content/menu_layout.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "engine/framework/player_options.h"
#include "engine/framework/settings_panel.h"
#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/layout_box.h"
#include "engine/ui/rect_transform.h"
#include "menu/game_menu.h"
#include "menu/shop_pop_up.h"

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
      if (!item) continue;
      if (!turn) {
        item->alignSelf.reset();
      } else if (i == first) {
        item->alignSelf = engine::LayoutAlign::Start;
      } else if (i == last) {
        item->alignSelf = engine::LayoutAlign::End;
      }
    }
  }
}

}  // namespace railslide
