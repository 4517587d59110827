// The whole loop by keys alone: buy a vehicle, pick a level, play it, pause, and return.
#include <gtest/gtest.h>

#include "board/scene/level_controller.h"
#include "board/solver.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "flow/moves_counter.h"
#include "flow/scene_progress.h"
#include "flow/ui_controller.h"
#include "menu/level_button.h"
#include "menu/shop_pop_up.h"
#include "menu_fixture.h"
#include "rider/player_controller.h"

namespace railslide {
namespace {

using engine::GridPos;
using engine::Key;

class KeyboardTest : public MenuFixture {
 protected:
  void Press(Key k) {
    run.PressKey(k);
    run.Steps(3);
  }
  std::string FocusName() {
    const engine::Button* b = engine.Ui().Focused();
    return b ? b->node().name : "<none>";
  }
  LevelController& Board() { return *FindInScene<LevelController>(); }
};

TEST_F(KeyboardTest, BuyPickPlayPauseAndReturnWithoutAPointer) {
  std::vector<int32_t> open(8, 1), stars(7, 3);
  WriteSave(Progress(9, {1, 0, 0}, 0, open, stars));
  StartMenu();
  run.Steps(2);
  EXPECT_FALSE(engine.Ui().FocusVisible());  // a pointer player sees today's look

  Press(Key::Down);  // the first key shows the focus on the main button
  EXPECT_TRUE(engine.Ui().FocusVisible());
  EXPECT_EQ(FocusName(), "PlayButton");
  Press(Key::Down);
  EXPECT_EQ(FocusName(), "ContinueButton");
  Press(Key::Down);
  EXPECT_EQ(FocusName(), "ShopButton");
  Press(Key::Enter);
  ASSERT_TRUE(Menu().shopUI->ActiveSelf());
  EXPECT_EQ(FocusName(), "SelectButton");

  Press(Key::Right);
  ASSERT_EQ(FocusName(), "RightArrow");
  Press(Key::Space);  // the next vehicle
  Press(Key::Down);
  ASSERT_EQ(FocusName(), "SelectButton");
  Press(Key::Enter);  // offers it for sale
  ASSERT_TRUE(Menu().shopPopUp->node().ActiveSelf());
  EXPECT_EQ(FocusName(), "AcceptButton");
  Press(Key::Enter);
  EXPECT_EQ(Record().money, 0);
  EXPECT_EQ(Menu().selectButtonText->text, "selected");
  // The vehicle after it is too dear now: Esc closes the pop-up that says so.
  ASSERT_EQ(FocusName(), "SelectButton");
  Press(Key::Right);
  ASSERT_EQ(FocusName(), "RightArrow");
  Press(Key::Enter);
  Press(Key::Down);
  Press(Key::Enter);
  ASSERT_TRUE(Menu().shopPopUp->node().ActiveSelf());
  EXPECT_EQ(FocusName(), "CloseButton");
  Press(Key::Escape);
  EXPECT_FALSE(Menu().shopPopUp->node().ActiveSelf());
  EXPECT_TRUE(Menu().shopUI->ActiveSelf());
  Press(Key::Escape);  // leaves the shop
  EXPECT_FALSE(Menu().shopUI->ActiveSelf());
  EXPECT_EQ(FocusName(), "PlayButton");

  // The level selector, and back out of it, then in again to pick level 8.
  for (int i = 0; i < 20 && FocusName() != "LevelsButton"; ++i) Press(Key::Tab);
  ASSERT_EQ(FocusName(), "LevelsButton");
  Press(Key::Enter);
  ASSERT_TRUE(Menu().levelSelectorUI->ActiveSelf());
  Press(Key::Escape);
  ASSERT_FALSE(Menu().levelSelectorUI->ActiveSelf());
  for (int i = 0; i < 20 && FocusName() != "LevelsButton"; ++i) Press(Key::Tab);
  Press(Key::Enter);
  ASSERT_TRUE(Menu().levelSelectorUI->ActiveSelf());
  for (int i = 0; i < 30; ++i) {
    const engine::Button* b = engine.Ui().Focused();
    const auto* level = b ? b->node().GetComponent<LevelButton>() : nullptr;
    if (level && level->level == 7) break;
    Press(Key::Tab);
  }
  Press(Key::Enter);
  ASSERT_TRUE(RunUntilScene("Main"));
  run.Step();
  ASSERT_EQ(Board().currentLevel, &GameLevels().GetLevel(7));
  EXPECT_EQ(PlayerController::instance->node().name, "Locomotive");

  // Enter takes the tap-to-play overlay away; the arrows then slide tiles.
  UIController& hud = *FindInScene<UIController>();
  ASSERT_TRUE(hud.menuPanel->ActiveSelf());
  Press(Key::Enter);
  ASSERT_FALSE(hud.menuPanel->ActiveSelf());
  // The keys are the board's now: no button shows the focus, and Space presses none of them.
  EXPECT_FALSE(engine.Ui().FocusVisible());
  Press(Key::Space);
  EXPECT_EQ(Board().currentLevel, &GameLevels().GetLevel(7));
  EXPECT_FALSE(hud.menuPanel->ActiveSelf());
  const SolveResult solved = Solve(*Board().Model());
  ASSERT_EQ(solved.status, SolveStatus::Solved) << solved.message;
  for (const GridPos& m : solved.moves) PlayByKey(m);
  ASSERT_TRUE(
      run.RunUntil([&] { return Board().currentLevel == &GameLevels().GetLevel(8); }, 30 * 30));

  // Esc pauses; the settings open from the pause menu and Esc closes them again.
  Press(Key::Escape);
  ASSERT_TRUE(engine.ActiveScene().Find("Pause")->ActiveSelf());
  EXPECT_EQ(FocusName(), "Resume");
  Press(Key::Down);
  Press(Key::Down);
  ASSERT_EQ(FocusName(), "Settings");
  Press(Key::Enter);
  ASSERT_TRUE(engine.ActiveScene().Find("Canvas/Settings")->ActiveSelf());
  Press(Key::Escape);
  EXPECT_FALSE(engine.ActiveScene().Find("Canvas/Settings")->ActiveSelf());
  EXPECT_TRUE(engine.ActiveScene().Find("Pause")->ActiveSelf());
  Press(Key::Down);
  ASSERT_EQ(FocusName(), "Menu");
  Press(Key::Enter);
  ASSERT_TRUE(RunUntilScene("Menu"));
  run.Step();
  EXPECT_GT(Record().money, 0);
}

}  // namespace
}  // namespace railslide
