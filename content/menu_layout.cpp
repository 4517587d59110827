// The menu's frame: the whole canvas in portrait, a centred column in landscape.
#include "content/menu_layout.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "engine/framework/player_options.h"
#include "engine/framework/settings_panel.h"
#include "engine/input/input.h"
#include "engine/ui/canvas.h"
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
  if (canvas && canvas->Size() != laidOutFor_) Apply();
}

void MenuLayout::Apply() {
  auto* rect = node().GetComponent<engine::RectTransform>();
  if (!canvas || !rect) return;
  const engine::Vec2 c = canvas->Size();
  laidOutFor_ = c;
  const bool landscape = c.x > c.y;
  const float s = std::min({1.0f, c.x / minimumSize.x, landscape ? c.y / minimumSize.y : 1.0f});
  // Portrait fills the canvas as authored; landscape keeps the authored width.
  const engine::Vec2 size = landscape ? engine::Vec2(minimumSize.x, c.y / s) : c / s;
  rect->Set({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, size);
  node().SetLocalScale({s, s, 1});
}

}  // namespace railslide
